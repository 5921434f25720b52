// The property text of diagram objects and the document text built from it.
#pragma once
#include <QList>
#include <QStringList>
#include <functional>
#include <vector>

#include "types.h"

class QObject;
class TControlHost;
class TDrawObject;

// Formats a button list as documents hold it: "(x,y) " for each button.
QString BtnPointsToText(const std::vector<TPoint>& pts);
// Colours as "$" followed by 8 upper-case hex digits of 0x00BBGGRR (system colours resolved).
QString ColorToPropText(int color);
QString BoolToPropText(bool b);

// The document writer: every object's property text in list order, each followed by one empty line.
void SaveObjectsToStrings(const QList<TDrawObject*>& Objects, QStringList& Strings);
// The document reader: creates the objects of every section on Parent, owned by Owner, resolves
// references among them and calls OnObjectLoaded for each.
void LoadObjectsFromStrings(const QStringList& Strings, QObject* Owner, TControlHost* Parent,
                            const std::function<void(TDrawObject*)>& OnObjectLoaded);
