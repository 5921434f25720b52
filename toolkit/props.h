// Published properties on Qt's meta-object system: list them, tell their kind, and
// read or write them as text by name without regard to case.
#pragma once
#include <QList>
#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

enum class TPropKind { Integer, Color, Boolean, Enumeration, Set, String, Font, Pen, StringList, Reference, Object, Other };

struct TPropInfo {
  QMetaProperty Prop;
  QString Name;
  TPropKind Kind = TPropKind::Other;
  // The type as the inspector shows it ("Integer", "TColor", "TPenStyle", "TSolid", ...).
  QString TypeName;
  bool IsValid() const { return Prop.isValid(); }
  bool Writable() const { return Prop.isWritable(); }
};

// The published properties of an object, base classes first (QObject's own left out).
QList<TPropInfo> GetPropList(const QObject* obj);
// Finds a published property by name, case ignored, through a table of the class's
// properties built on first use.
bool FindPropInfo(const QObject* obj, const QString& name, TPropInfo* out);
bool FindPropInfo(const QObject* obj, QStringView name, TPropInfo* out);
// The same without a copy: the class's own entry, which lives as long as the program; null
// when there is no such property.
const TPropInfo* FindProp(const QObject* obj, QStringView name);

// The value as a document writes it (integers decimal, colours "$" and 8 hex digits,
// Booleans True/False, enumeration identifiers, sets "a,b", strings as they are).
QString GetPropText(const QObject* obj, const TPropInfo& info);
// Sets the value from text through the property's setter: integers decimal or "$" hex,
// enumerations by identifier (case ignored), sets with or without brackets. Throws
// EToolkitError when the text does not fit the property.
void SetPropText(QObject* obj, const TPropInfo& info, const QString& text);
void SetPropText(QObject* obj, const TPropInfo& info, QStringView text);
// The same without the exception: false when the text does not fit the property or the
// property refuses to be written (a setter may still throw its own errors). For readers of
// hostile text, where values that do not parse are common and only skipped.
bool TrySetPropText(QObject* obj, const TPropInfo& info, QStringView text);
// The same for a number already parsed, on an integer or colour property.
bool TrySetPropInt(QObject* obj, const TPropInfo& info, int value);

QObject* GetObjectProp(const QObject* obj, const TPropInfo& info);
void SetObjectProp(QObject* obj, const TPropInfo& info, QObject* value);
// The class a reference or object property declares (nullptr when it is none).
const QMetaObject* PropObjectClass(const TPropInfo& info);
// The identifiers of an enumeration or set property.
QStringList EnumNames(const TPropInfo& info);

// Parses an integer as the document reader does: decimal or "$" followed by hex digits.
bool ParseIntText(const QString& text, int* out);
bool ParseIntText(QStringView text, int* out);
QString ColorToText(int color);
