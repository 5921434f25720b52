#include "props.h"

#include <QMetaEnum>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "component.h"
#include "graphics.h"
#include "tstrings.h"
#include "types.h"

namespace {

bool IsColorProperty(const QMetaObject* mo, const QString& name) {
  for (; mo; mo = mo->superClass())
    for (int i = mo->classInfoOffset(); i < mo->classInfoCount(); ++i) {
      QMetaClassInfo ci = mo->classInfo(i);
      if (qstrcmp(ci.name(), "ColorProps") == 0 &&
          QString::fromLatin1(ci.value()).split(QLatin1Char(','), Qt::SkipEmptyParts).contains(name))
        return true;
    }
  return false;
}

TPropInfo MakeInfo(const QMetaObject* mo, const QMetaProperty& p) {
  TPropInfo info;
  info.Prop = p;
  info.Name = QString::fromLatin1(p.name());
  const QMetaType mt = p.metaType();
  info.Declaring = p.enclosingMetaObject();
  info.RelativeIndex = p.relativePropertyIndex();
  info.Type = mt;
  info.CanWrite = p.isWritable();
  if (p.isFlagType()) {
    info.Kind = TPropKind::Set;
    info.TypeName = QString::fromLatin1(p.enumerator().name());
  } else if (p.isEnumType()) {
    info.Kind = TPropKind::Enumeration;
    info.TypeName = QString::fromLatin1(p.enumerator().name());
  } else if (mt.id() == QMetaType::Bool) {
    info.Kind = TPropKind::Boolean;
    info.TypeName = QStringLiteral("Boolean");
  } else if (mt.id() == QMetaType::Int) {
    if (IsColorProperty(mo, info.Name)) {
      info.Kind = TPropKind::Color;
      info.TypeName = QStringLiteral("TColor");
    } else {
      info.Kind = TPropKind::Integer;
      info.TypeName = QStringLiteral("Integer");
    }
  } else if (mt.id() == QMetaType::QString) {
    info.Kind = TPropKind::String;
    info.TypeName = QStringLiteral("string");
  } else if (mt.flags() & (QMetaType::PointerToQObject | QMetaType::PointerToGadget)) {
    const QMetaObject* cls = mt.metaObject();
    info.TypeName = cls ? QString::fromLatin1(cls->className()) : QStringLiteral("TObject");
    if (cls && cls->inherits(&TFont::staticMetaObject))
      info.Kind = TPropKind::Font;
    else if (cls && cls->inherits(&TPen::staticMetaObject))
      info.Kind = TPropKind::Pen;
    else if (cls && cls->inherits(&TStrings::staticMetaObject))
      info.Kind = TPropKind::StringList;
    else if (cls && cls->inherits(&TComponent::staticMetaObject))
      info.Kind = TPropKind::Reference;
    else
      info.Kind = TPropKind::Object;
  } else {
    info.Kind = TPropKind::Other;
    info.TypeName = QString::fromLatin1(mt.name());
  }
  return info;
}

// The published properties of one class, worked out once: the list in declaration order and
// a hash of the case-folded names. Reading a document asks for a property by name on every
// line, and a scan comparing every name without regard to case made a good part of the read.
struct TClassProps {
  QList<TPropInfo> List;
  // Looked up by a view of a folded name in a buffer of the caller's, without making a string.
  struct THash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, qsizetype, THash, std::equal_to<>> ByName;  // case-folded name -> index into List
};

// The case-folded form of a property name. Published names are ASCII identifiers, so a name
// that folds to anything else matches none (false). out has room for name.size() characters.
Q_NEVER_INLINE bool FoldName(QStringView name, char* out) {
  char* d = out;
  for (QChar c : name) {
    char16_t u = c.unicode();
    // Property names are ASCII; only other characters need Unicode's folding (which may
    // still fold into ASCII, as the Kelvin sign does).
    if (u >= 0x80) u = static_cast<char16_t>(QChar::toCaseFolded(static_cast<char32_t>(u)));
    if (u > 0x7F) return false;
    *d++ = static_cast<char>(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
  }
  return true;
}

TClassProps BuildClassProps(const QMetaObject* mo) {
  TClassProps props;
  // QObject's own properties are not published; a gadget has none of them.
  const int first = mo->inherits(&QObject::staticMetaObject) ? QObject::staticMetaObject.propertyCount() : 0;
  for (int i = first; i < mo->propertyCount(); ++i) {
    const QMetaProperty p = mo->property(i);
    std::string folded;
    const QString name = QString::fromLatin1(p.name());
    folded.resize(size_t(name.size()));
    if (!FoldName(name, folded.data())) continue;  // no name a look-up could give
    // A redeclared property (same name lower in the chain) is listed once, where it was first
    // declared, with the most derived declaration, which wins a look-up.
    const auto it = props.ByName.find(folded);
    if (it != props.ByName.end()) {
      props.List[it->second] = MakeInfo(mo, p);
      continue;
    }
    props.ByName.emplace(std::move(folded), props.List.size());
    props.List.append(MakeInfo(mo, p));
  }
  return props;
}

// The table of the object's class, built on first use. Classes live as long as the program,
// so their tables do too.
const TClassProps& ClassProps(const QMetaObject* mo) {
  static std::shared_mutex lock;
  static std::unordered_map<const QMetaObject*, std::unique_ptr<const TClassProps>> tables;
  // A reader asks for one class line after line: remember the last table without the lock.
  thread_local const QMetaObject* lastClass = nullptr;
  thread_local const TClassProps* lastTable = nullptr;
  if (mo == lastClass) return *lastTable;
  {
    std::shared_lock read(lock);
    const auto it = tables.find(mo);
    if (it != tables.end()) {
      lastClass = mo;
      lastTable = it->second.get();
      return *lastTable;
    }
  }
  auto built = std::make_unique<const TClassProps>(BuildClassProps(mo));
  std::unique_lock write(lock);
  auto& slot = tables[mo];
  if (!slot) slot = std::move(built);
  lastClass = mo;
  lastTable = slot.get();
  return *slot;
}

}  // namespace

QList<TPropInfo> GetPropList(TPropTarget obj) {
  if (!obj) return {};
  return ClassProps(obj.Class()).List;
}

bool FindPropInfo(TPropTarget obj, const QString& name, TPropInfo* out) {
  return FindPropInfo(obj, QStringView(name), out);
}

bool FindPropInfo(TPropTarget obj, QStringView name, TPropInfo* out) {
  const TPropInfo* info = FindProp(obj, name);
  if (info && out) *out = *info;
  return info;
}

namespace {
// The answers of recent look-ups by class and name as spelt. A reader asks for the same few
// names of the same few classes line after line; an exact match of the spelling skips the
// folding and hashing of the name, which cost most of a look-up.
constexpr qsizetype kMaxRecentName = 64;
// The name is kept in place: a look-up that misses must not allocate.
struct TRecentLookup {
  const QMetaObject* Class = nullptr;
  qsizetype Size = 0;
  char16_t Name[kMaxRecentName];
  const TPropInfo* Info = nullptr;
  bool Is(const QMetaObject* mo, QStringView name) const {
    return Class == mo && Size == name.size() &&
           std::memcmp(Name, name.utf16(), size_t(Size) * sizeof(char16_t)) == 0;
  }
};
TRecentLookup& RecentLookup(const QMetaObject* mo, QStringView name) {
  thread_local TRecentLookup recent[256];
  size_t h = reinterpret_cast<quintptr>(mo) >> 4;
  h = h * 31 + size_t(name.size());
  h = h * 31 + name.front().unicode();
  h = h * 31 + name.back().unicode();
  if (name.size() > 2) h = h * 31 + name[name.size() / 2].unicode();
  return recent[h % 256];
}
const TPropInfo* FindPropUncached(const QMetaObject* mo, QStringView name);
}  // namespace

const TPropInfo* FindProp(TPropTarget obj, QStringView name) {
  if (!obj || name.isEmpty()) return nullptr;
  const QMetaObject* mo = obj.Class();
  // Long names (no published one is) are not kept: hostile text could pin much memory here.
  if (name.size() > kMaxRecentName) return FindPropUncached(mo, name);
  TRecentLookup& recent = RecentLookup(mo, name);
  if (recent.Is(mo, name)) return recent.Info;
  const TPropInfo* info = FindPropUncached(mo, name);
  recent.Class = mo;
  recent.Size = name.size();
  std::memcpy(recent.Name, name.utf16(), size_t(name.size()) * sizeof(char16_t));
  recent.Info = info;
  return info;
}

namespace {
const TPropInfo* FindPropUncached(const QMetaObject* mo, QStringView name) {
  const TClassProps& props = ClassProps(mo);
  // Property names are short; a longer one is folded into a string of its own.
  char buffer[64];
  std::string longer;
  char* folded = buffer;
  if (name.size() > qsizetype(sizeof buffer)) {
    longer.resize(size_t(name.size()));
    folded = longer.data();
  }
  if (!FoldName(name, folded)) return nullptr;
  const auto it = props.ByName.find(std::string_view(folded, size_t(name.size())));
  return it == props.ByName.end() ? nullptr : &props.List.at(it->second);
}
}  // namespace

bool ParseIntText(const QString& text, int* out) { return ParseIntText(QStringView(text), out); }

bool ParseIntText(QStringView text, int* out) {
  // Most values are plain decimals: read those without making a string.
  {
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text.front() == u'-';
    if (negative) ++i;
    const qsizetype digits = text.size() - i;
    if (digits > 0 && digits <= 9) {
      int v = 0;
      for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9') break;
        v = v * 10 + (c - u'0');
      }
      if (i == text.size()) {
        *out = negative ? -v : v;
        return true;
      }
    }
    // And colours, "$" and up to eight hexadecimal digits.
    if (!text.isEmpty() && text.front() == u'$' && text.size() >= 2 && text.size() <= 9) {
      quint32 h = 0;
      for (i = 1; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        int d;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else break;
        h = h * 16 + quint32(d);
      }
      if (i == text.size()) {
        *out = static_cast<int>(h);
        return true;
      }
    }
  }
  const QStringView t = text.trimmed();
  bool ok = false;
  qlonglong v;
  if (t.startsWith(QLatin1Char('$'))) {
    v = t.mid(1).toLongLong(&ok, 16);
    if (ok && v <= 0xFFFFFFFFLL && v >= 0) { *out = static_cast<int>(static_cast<quint32>(v)); return true; }
    return false;
  }
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    v = t.mid(2).toLongLong(&ok, 16);
    if (ok && v <= 0xFFFFFFFFLL && v >= 0) { *out = static_cast<int>(static_cast<quint32>(v)); return true; }
    return false;
  }
  v = t.toLongLong(&ok, 10);
  if (!ok || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

QString ColorToText(int color) {
  // "$" and eight upper-case hexadecimal digits; documents hold one per colour property.
  char16_t text[9];
  text[0] = u'$';
  quint32 v = static_cast<quint32>(ColorToRGB(color));
  for (int i = 8; i >= 1; --i, v >>= 4) text[i] = u"0123456789ABCDEF"[v & 15];
  return QString(reinterpret_cast<const QChar*>(text), 9);
}

QVariant ReadProp(TPropTarget obj, const TPropInfo& info) {
  if (!obj) return {};
  return obj.IsGadget() ? info.Prop.readOnGadget(obj.Pointer()) : info.Prop.read(obj.Object());
}

QString GetPropText(TPropTarget obj, const TPropInfo& info) {
  QVariant v = ReadProp(obj, info);
  switch (info.Kind) {
    case TPropKind::Integer: return QString::number(v.toInt());
    case TPropKind::Color: return ColorToText(v.toInt());
    case TPropKind::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TPropKind::Enumeration: {
      const char* key = info.Prop.enumerator().valueToKey(v.toInt());
      return key ? QString::fromLatin1(key) : QString::number(v.toInt());
    }
    case TPropKind::Set: {
      QMetaEnum me = info.Prop.enumerator();
      int value = v.toInt();
      QStringList names;
      for (int i = 0; i < me.keyCount(); ++i)
        if (me.value(i) != 0 && (value & me.value(i)) == me.value(i)) names << QString::fromLatin1(me.key(i));
      return names.join(QLatin1Char(','));
    }
    case TPropKind::String: return v.toString();
    default: return QString();
  }
}

void SetPropText(TPropTarget obj, const TPropInfo& info, const QString& text) {
  SetPropText(obj, info, QStringView(text));
}

namespace {

bool ParseBoolText(QStringView text, bool* out) {
  const QStringView t = text.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) *out = true;
  else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) *out = false;
  else return false;
  return true;
}

// An enumeration's identifier, or a set's identifiers joined by commas (in brackets or not), as
// the value's bits.
bool ParseEnumText(const TPropInfo& info, QStringView text, int* out) {
  const QMetaEnum me = info.Prop.enumerator();
  QStringView t = text.trimmed();
  if (info.Kind == TPropKind::Enumeration) {
    for (int i = 0; i < me.keyCount(); ++i)
      if (t.compare(QLatin1String(me.key(i)), Qt::CaseInsensitive) == 0) {
        *out = me.value(i);
        return true;
      }
    return false;
  }
  if (t.startsWith(u'[')) t = t.sliced(1);
  if (t.endsWith(u']')) t.chop(1);
  int bits = 0;
  for (const QStringView part : t.split(u',', Qt::SkipEmptyParts)) {
    const QStringView name = part.trimmed();
    if (name.isEmpty()) continue;
    bool ok = false;
    for (int i = 0; i < me.keyCount(); ++i)
      if (name.compare(QLatin1String(me.key(i)), Qt::CaseInsensitive) == 0) { bits |= me.value(i); ok = true; break; }
    if (!ok) return false;
  }
  *out = bits;
  return true;
}

// The value the text stands for, as the property's kind takes it; false when it does not parse.
bool ParsePropText(const TPropInfo& info, QStringView text, QVariant* value) {
  switch (info.Kind) {
    case TPropKind::Integer:
    case TPropKind::Color: {
      int n;
      if (!ParseIntText(text, &n)) return false;
      *value = n;
      return true;
    }
    case TPropKind::Boolean: {
      bool b;
      if (!ParseBoolText(text, &b)) return false;
      *value = b;
      return true;
    }
    case TPropKind::Enumeration:
    case TPropKind::Set: {
      int bits;
      if (!ParseEnumText(info, text, &bits)) return false;
      *value = bits;
      return true;
    }
    case TPropKind::String: *value = text.toString(); return true;
    default: return false;
  }
}

// A value of the property's own type (or, for our enumerations, all held in an int, their bits)
// written through the declaring class's static property call, which is what QMetaProperty::write
// ends in once it has converted the value: its checks and conversions cost several times the
// setter on every line read. False when the property has no setter.
bool WriteRaw(TPropTarget obj, const TPropInfo& info, void* value) {
  // Worked out with the class table, or asked of the property where the info was made by hand.
  const bool known = info.Declaring != nullptr;
  const QMetaObject* declaring = known ? info.Declaring : info.Prop.enclosingMetaObject();
  if (!obj || !(known ? info.CanWrite : info.Prop.isWritable()) || !declaring || !declaring->d.static_metacall)
    return false;
  int status = -1, flags = 0;
  void* argv[] = {value, nullptr, &status, &flags};
  declaring->d.static_metacall(static_cast<QObject*>(obj.Pointer()), QMetaObject::WriteProperty,
                               known ? info.RelativeIndex : info.Prop.relativePropertyIndex(), argv);
  return true;
}

// Why the text does not parse for the property, as SetPropText reports it.
QString ParseError(const TPropInfo& info, QStringView text) {
  switch (info.Kind) {
    case TPropKind::Integer:
    case TPropKind::Color: return QStringLiteral("'%1' is not a valid integer value").arg(text.toString());
    case TPropKind::Boolean: return QStringLiteral("'%1' is not a valid Boolean value").arg(text.toString());
    case TPropKind::Enumeration:
    case TPropKind::Set: return QStringLiteral("Invalid property value '%1'").arg(text.toString());
    default: return QStringLiteral("Property %1 cannot be set from text").arg(info.Name);
  }
}

// The property's own write through a converted QVariant.
bool WriteConverted(TPropTarget obj, const TPropInfo& info, const QVariant& value) {
  if (!obj) return false;
  return obj.IsGadget() ? info.Prop.writeOnGadget(obj.Pointer(), value)
                        : info.Prop.write(obj.Object(), value);
}

// Writes a parsed value through the setter; false when the property refuses it.
bool WriteParsed(TPropTarget obj, const TPropInfo& info, const QVariant& value) {
  const QMetaType type = info.Declaring ? info.Type : info.Prop.metaType();
  const bool enumeration = info.Kind == TPropKind::Enumeration || info.Kind == TPropKind::Set;
  // A value of the property's own type (or, for our enumerations, all held in an int, their
  // bits) goes straight to the class's property call.
  if (value.metaType() == type || (enumeration && type.sizeOf() == sizeof(int) && value.metaType().id() == QMetaType::Int))
    return WriteRaw(obj, info, const_cast<void*>(value.constData()));
  if (enumeration) {
    QVariant typed(info.Prop.metaType());
    QVariant iv = value;
    if (iv.convert(info.Prop.metaType())) typed = iv;
    else typed = QVariant(info.Prop.metaType(), iv.constData());
    return WriteConverted(obj, info, typed) || WriteConverted(obj, info, value);
  }
  return WriteConverted(obj, info, value);
}

}  // namespace

void SetPropText(TPropTarget obj, const TPropInfo& info, QStringView text) {
  QVariant value;
  if (!ParsePropText(info, text, &value)) throw EToolkitError(ParseError(info, text));
  if (!WriteParsed(obj, info, value)) throw EToolkitError(QStringLiteral("Property %1 could not be written").arg(info.Name));
}

bool TrySetPropText(TPropTarget obj, const TPropInfo& info, QStringView text) {
  // The kinds a document sets on nearly every line go without a QVariant.
  if (info.Declaring) {
    switch (info.Kind) {
      case TPropKind::Integer:
      case TPropKind::Color:
        if (info.Type.id() == QMetaType::Int) {
          int n;
          return ParseIntText(text, &n) && WriteRaw(obj, info, &n);
        }
        break;
      case TPropKind::Boolean:
        if (info.Type.id() == QMetaType::Bool) {
          bool b;
          return ParseBoolText(text, &b) && WriteRaw(obj, info, &b);
        }
        break;
      case TPropKind::Enumeration:
      case TPropKind::Set:
        if (info.Type.sizeOf() == sizeof(int)) {
          int bits;
          return ParseEnumText(info, text, &bits) && WriteRaw(obj, info, &bits);
        }
        break;
      default: break;
    }
  }
  QVariant value;
  return ParsePropText(info, text, &value) && WriteParsed(obj, info, value);
}

bool TrySetPropInt(TPropTarget obj, const TPropInfo& info, int value) {
  return (info.Kind == TPropKind::Integer || info.Kind == TPropKind::Color) && WriteParsed(obj, info, QVariant(value));
}

bool WriteProp(TPropTarget obj, const TPropInfo& info, const QVariant& value) {
  return WriteConverted(obj, info, value);
}

TPropTarget GetHeldProp(TPropTarget obj, const TPropInfo& info) {
  const QMetaType mt = info.Declaring ? info.Type : info.Prop.metaType();
  if (!obj || !(mt.flags() & (QMetaType::PointerToQObject | QMetaType::PointerToGadget))) return {};
  if (info.Declaring && info.Declaring->d.static_metacall) {
    // The pointer straight from the getter through the declaring class's property call, as
    // QMetaProperty::read ends in, without a QVariant around it.
    void* held = nullptr;
    int status = -1;
    void* argv[] = {&held, nullptr, &status};
    info.Declaring->d.static_metacall(static_cast<QObject*>(obj.Pointer()), QMetaObject::ReadProperty,
                                      info.RelativeIndex, argv);
    if (mt.flags() & QMetaType::PointerToGadget) return TPropTarget::Gadget(held, mt.metaObject());
    return TPropTarget(static_cast<QObject*>(held));
  }
  const QVariant v = ReadProp(obj, info);
  if (v.metaType() != mt) return {};
  void* held = *static_cast<void* const*>(v.constData());
  if (mt.flags() & QMetaType::PointerToGadget) return TPropTarget::Gadget(held, mt.metaObject());
  return TPropTarget(static_cast<QObject*>(held));
}

QObject* GetObjectProp(const QObject* obj, const TPropInfo& info) {
  if (!(info.Prop.metaType().flags() & QMetaType::PointerToQObject)) return nullptr;
  QVariant v = info.Prop.read(obj);
  return v.value<QObject*>();
}

void SetObjectProp(QObject* obj, const TPropInfo& info, TPropTarget value) {
  const QMetaObject* cls = PropObjectClass(info);
  const bool gadgetProp = info.Prop.metaType().flags() & QMetaType::PointerToGadget;
  if (value && ((cls && !value.Inherits(cls)) || value.IsGadget() != gadgetProp))
    throw EToolkitError(QStringLiteral("Invalid class for property %1").arg(info.Name));
  void* ptr = value.Pointer();
  if (WriteRaw(obj, info, &ptr)) return;
  QVariant v(info.Prop.metaType(), &ptr);
  if (!info.Prop.write(obj, v)) throw EToolkitError(QStringLiteral("Property %1 could not be written").arg(info.Name));
}

const QMetaObject* PropObjectClass(const TPropInfo& info) {
  QMetaType mt = info.Prop.metaType();
  return (mt.flags() & (QMetaType::PointerToQObject | QMetaType::PointerToGadget)) ? mt.metaObject()
                                                                                   : nullptr;
}

QStringList EnumNames(const TPropInfo& info) {
  QStringList out;
  if (info.Kind == TPropKind::Boolean) return {QStringLiteral("False"), QStringLiteral("True")};
  if (info.Kind != TPropKind::Enumeration && info.Kind != TPropKind::Set) return out;
  QMetaEnum me = info.Prop.enumerator();
  for (int i = 0; i < me.keyCount(); ++i) out << QString::fromLatin1(me.key(i));
  return out;
}
