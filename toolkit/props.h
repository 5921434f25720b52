// Published properties on Qt's meta-object system: list them, tell their kind, and
// read or write them as text by name without regard to case.
#pragma once
#include <QList>
#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <type_traits>

enum class TPropKind { Integer, Color, Boolean, Enumeration, Set, String, Font, Pen, StringList, Reference, Object, Other };

struct TPropInfo {
  QMetaProperty Prop;
  QString Name;
  TPropKind Kind = TPropKind::Other;
  // The type as the inspector shows it ("Integer", "TColor", "TPenStyle", "TSolid", ...).
  QString TypeName;
  // Worked out once with the class's table, for writes that skip Qt's look-ups (a document
  // read writes a property for nearly every line): the class that declares the property, its
  // index there, its type and whether it has a setter. Declaring is null where not worked out.
  const QMetaObject* Declaring = nullptr;
  int RelativeIndex = -1;
  QMetaType Type;
  bool CanWrite = false;
  bool IsValid() const { return Prop.isValid(); }
  bool Writable() const { return Prop.isWritable(); }
};

// What published properties are read from and written to: a QObject, or a value an object holds
// inside itself (its pen, font, margins, lines of text), which is a gadget: a class described by
// a meta-object of its own without being a QObject, so that it costs its owner only its fields.
class TPropTarget {
 public:
  TPropTarget() = default;
  TPropTarget(const QObject* obj)  // NOLINT: every QObject is a target
      : fPtr(const_cast<QObject*>(obj)), fClass(obj ? obj->metaObject() : nullptr), fGadget(false) {}
  template <class G,
            std::enable_if_t<!std::is_base_of_v<QObject, G>, decltype(&G::staticMetaObject)> = nullptr>
  TPropTarget(const G* gadget)  // NOLINT: so is every gadget
      : fPtr(const_cast<G*>(gadget)), fClass(gadget ? &G::staticMetaObject : nullptr), fGadget(true) {}
  // A gadget of a class known only by its meta-object.
  static TPropTarget Gadget(void* ptr, const QMetaObject* cls) {
    TPropTarget t;
    t.fPtr = ptr;
    t.fClass = ptr ? cls : nullptr;
    t.fGadget = true;
    return t;
  }
  explicit operator bool() const { return fPtr != nullptr; }
  bool IsGadget() const { return fGadget; }
  // The QObject, or null for a gadget.
  QObject* Object() const { return fGadget ? nullptr : static_cast<QObject*>(fPtr); }
  void* Pointer() const { return fPtr; }
  const QMetaObject* Class() const { return fClass; }
  // Whether this is an object or gadget of cls or of a class derived from it.
  bool Inherits(const QMetaObject* cls) const { return fClass && fClass->inherits(cls); }
  // The gadget as its class, or null when it is none of that class.
  template <class G>
  G* As() const {
    return fGadget && Inherits(&G::staticMetaObject) ? static_cast<G*>(fPtr) : nullptr;
  }
  bool operator==(const TPropTarget& o) const { return fPtr == o.fPtr && fClass == o.fClass; }

 private:
  void* fPtr = nullptr;
  const QMetaObject* fClass = nullptr;
  bool fGadget = false;
};

// The published properties of an object, base classes first (QObject's own left out).
QList<TPropInfo> GetPropList(TPropTarget obj);
// Finds a published property by name, case ignored, through a table of the class's
// properties built on first use.
bool FindPropInfo(TPropTarget obj, const QString& name, TPropInfo* out);
bool FindPropInfo(TPropTarget obj, QStringView name, TPropInfo* out);
// The same without a copy: the class's own entry, which lives as long as the program; null
// when there is no such property.
const TPropInfo* FindProp(TPropTarget obj, QStringView name);

// The value through the property's getter, and a value through its setter (false when the
// property refuses it or it does not convert).
QVariant ReadProp(TPropTarget obj, const TPropInfo& info);
bool WriteProp(TPropTarget obj, const TPropInfo& info, const QVariant& value);

// The value as a document writes it (integers decimal, colours "$" and 8 hex digits,
// Booleans True/False, enumeration identifiers, sets "a,b", strings as they are).
QString GetPropText(TPropTarget obj, const TPropInfo& info);
// Sets the value from text through the property's setter: integers decimal or "$" hex,
// enumerations by identifier (case ignored), sets with or without brackets. Throws
// EToolkitError when the text does not fit the property.
void SetPropText(TPropTarget obj, const TPropInfo& info, const QString& text);
void SetPropText(TPropTarget obj, const TPropInfo& info, QStringView text);
// The same without the exception: false when the text does not fit the property or the
// property refuses to be written (a setter may still throw its own errors). For readers of
// hostile text, where values that do not parse are common and only skipped.
bool TrySetPropText(TPropTarget obj, const TPropInfo& info, QStringView text);
// The same for a number already parsed, on an integer or colour property.
bool TrySetPropInt(TPropTarget obj, const TPropInfo& info, int value);

// What an object property holds: the referenced QObject, or the pen, font, margins or lines
// the object keeps inside itself. Null when the property holds nothing (or is no such property).
TPropTarget GetHeldProp(TPropTarget obj, const TPropInfo& info);
// The QObject a reference property holds (null for a property that holds a gadget).
QObject* GetObjectProp(const QObject* obj, const TPropInfo& info);
// Sets an object property: a reference to a QObject, or a pen, font or lines the object copies.
void SetObjectProp(QObject* obj, const TPropInfo& info, TPropTarget value);
// The class a reference or object property declares (nullptr when it is none).
const QMetaObject* PropObjectClass(const TPropInfo& info);
// The identifiers of an enumeration or set property.
QStringList EnumNames(const TPropInfo& info);

// Parses an integer as the document reader does: decimal or "$" followed by hex digits.
bool ParseIntText(const QString& text, int* out);
bool ParseIntText(QStringView text, int* out);
QString ColorToText(int color);
