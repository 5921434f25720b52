// The property text of diagram objects and the document text built from it.
#pragma once
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <vector>

#include "types.h"

class QObject;
class TControlHost;
class TDrawObject;

// ---- Limits a document may not exceed ----
// The reader meets untrusted text (files, the clipboard). Values beyond these limits are
// treated like values that do not parse: the line is lost and the rest of the section applies.

// The largest button count a document may set.
inline constexpr int kMaxDocButtonCount = 100000;
// The largest absolute coordinate (Left, Top, a button's X or Y) and the largest Width or Height.
inline constexpr int kMaxDocCoordinate = 1000000;
inline bool IsDocCoordinate(qint64 v) { return v >= -kMaxDocCoordinate && v <= kMaxDocCoordinate; }
// Whether a button may stand at p: the reader leaves out objects with buttons beyond the
// coordinates, so nothing the editor does may put one there.
inline bool IsDocPoint(TPoint p) { return IsDocCoordinate(p.X) && IsDocCoordinate(p.Y); }
// The widest pen a document may set (the pen's width widens the object's margin).
inline constexpr int kMaxDocPenWidth = 1000;
// What one document read may claim together, in bytes: every object, its buttons, its text
// lines and data. A document beyond it is refused whole. It holds some 120,000 boxes with text.
inline constexpr qint64 kMaxDocMemory = qint64(768) << 20;
// What an object costs besides its buttons: the object with its pen, font, brush, string lists
// and name (about 6 KiB measured per object of a large document of boxes and lines).
inline constexpr qint64 kObjectMemory = 6144;
// The largest font size or height, in points or pixels, a document may set; larger ones are
// clamped to it.
inline constexpr int kMaxDocFontSize = 2000;

// Formats a button list as documents hold it: "(x,y) " for each button.
QString BtnPointsToText(const std::vector<TPoint>& pts);
// Colours as "$" followed by 8 upper-case hex digits of 0x00BBGGRR (system colours resolved).
QString ColorToPropText(int color);
QString BoolToPropText(bool b);

// The document writer: every object's property text in list order, each followed by one empty line.
void SaveObjectsToStrings(const QList<TDrawObject*>& Objects, QStringList& Strings);
// The same document as one text, every line ended by CR LF.
QString SaveObjectsToText(const QList<TDrawObject*>& Objects);
// The same text as the UTF-8 bytes a file holds (without a byte-order mark): no conversion
// for those who write it out anyway.
QByteArray SaveObjectsToUtf8(const QList<TDrawObject*>& Objects);
// The document reader: creates the objects of every section on Parent, owned by Owner, resolves
// references among them and calls OnObjectLoaded for each.
// Objects that lie beyond the coordinates a document may use are left out with a warning on
// standard error; a document that would need more than kMaxDocMemory is refused whole with an
// EToolkitError, and none of its objects stays.
void LoadObjectsFromStrings(const QStringList& Strings, QObject* Owner, TControlHost* Parent,
                            const std::function<void(TDrawObject*)>& OnObjectLoaded);
// The same reader on the whole text of a document, its lines ended by CR, LF or CR LF; the
// lines are read where they stand, never copied into a list.
void LoadObjectsFromText(QStringView Text, QObject* Owner, TControlHost* Parent,
                         const std::function<void(TDrawObject*)>& OnObjectLoaded);

// Whether a document is being read on this thread: what the read attaches must keep the
// document's stacking order and the like, which a user's attaching may change.
bool DocumentReadInProgress();

// Reads the document file at path onto Parent (owned by Owner), calling OnObjectLoaded for each
// object. False with an English message naming the file in *error when the file cannot be read
// or is too large to read; otherwise it loads what it can.
bool LoadDocumentFile(const QString& path, QObject* Owner, TControlHost* Parent,
                      const std::function<void(TDrawObject*)>& OnObjectLoaded, QString* error);
// Writes the objects as a document file, replacing any previous file only when complete.
// False with an English message naming the file in *error on failure.
bool SaveDocumentFile(const QString& path, const QList<TDrawObject*>& Objects, QString* error);

// The pixels of the bitmap an object needs once its bounds are fitted to its buttons.
qint64 RefitPixels(const TDrawObject& Obj);

// The diagram objects on a surface in child order (its z-order, bottom first).
QList<TDrawObject*> DrawObjectsOf(const TControlHost* Parent);
