#include "proptext.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <exception>
#include <memory>

#include "component.h"
#include "controls.h"
#include "docfile.h"
#include "drawobject.h"
#include "props.h"
#include "registry.h"
#include "tstrings.h"

namespace {

// The longest text line a string-list block keeps.
constexpr int kMaxTextLineLength = 512;
// The longest sub-property name a "Object.Property" key may carry.
constexpr int kMaxSubPropertyName = 255;

// State that exists only while LoadObjectsFromStrings runs. Its presence tells the property
// reader to defer object references instead of ignoring them.
struct TDocumentRead {
  std::vector<TObjPropInfo> Pending;
  // Memory already claimed by the objects loaded so far (bitmaps and buttons).
  qint64 Claimed = 0;
};
thread_local TDocumentRead* tDocumentRead = nullptr;

// Removes the characters up to `limit` (inclusive) from both ends.
QString TrimLow(const QString& s, char16_t limit) {
  qsizetype b = 0, e = s.size();
  while (b < e && s.at(b).unicode() <= limit) ++b;
  while (e > b && s.at(e - 1).unicode() <= limit) --e;
  return s.mid(b, e - b);
}

// The bitmap an object needs once its bounds are fitted to these buttons, in pixels.
qint64 RefitPixels(const std::vector<TPoint>& pts, int margin) {
  if (pts.empty()) return 0;
  qint64 l = pts[0].X, r = l, t = pts[0].Y, b = t;
  for (const TPoint& p : pts) {
    l = std::min<qint64>(l, p.X), r = std::max<qint64>(r, p.X);
    t = std::min<qint64>(t, p.Y), b = std::max<qint64>(b, p.Y);
  }
  return (r - l + 2 * qint64(margin)) * (b - t + 2 * qint64(margin));
}

// What an object claims: its bitmap (32 bits a pixel) at the larger of its size and the size
// its next refit gives, and its buttons with their snapshot.
qint64 ObjectMemory(qint64 pixels, qint64 buttons) { return pixels * 4 + buttons * 2 * qint64(sizeof(TPoint)); }

qint64 ObjectMemory(const TDrawObject& o) {
  const qint64 pixels = std::max(qint64(o.Width()) * o.Height(), RefitPixels(o.Buttons(), o.Margin()));
  return ObjectMemory(pixels, o.ButtonCount());
}

bool IsDocCoordinate(qint64 v) { return v >= -kMaxDocCoordinate && v <= kMaxDocCoordinate; }

// A button coordinate as the list holds it; anything that does not parse, or lies beyond the
// coordinates a document may use, counts as 0.
int ParseCoordinate(const QString& text) {
  int v;
  return ParseIntText(text, &v) && IsDocCoordinate(v) ? v : 0;
}

QString DocClassName(const QObject* obj) { return QString::fromLatin1(obj->metaObject()->className()); }

// A new object of the given class owned by owner: through the class registry when the class is
// registered there, else through its invokable constructor. Null when neither works.
TDrawObject* CreateDrawObject(const QMetaObject* meta, QObject* owner) {
  if (!meta || !meta->inherits(&TDrawObject::staticMetaObject)) return nullptr;
  QObject* made = nullptr;
  const TRegisteredClass* reg = FindRegisteredClass(QString::fromLatin1(meta->className()));
  if (reg && reg->Meta == meta && reg->Create)
    made = reg->Create(owner);
  else
    made = meta->newInstance(Q_ARG(QObject*, owner));
  if (!made) return nullptr;
  auto* obj = qobject_cast<TDrawObject*>(made);
  if (!obj) delete made;
  return obj;
}

}  // namespace

// ---- Value formatting ----

QString BtnPointsToText(const std::vector<TPoint>& pts) {
  QString out;
  for (const TPoint& p : pts) out += QStringLiteral("(%1,%2) ").arg(p.X).arg(p.Y);
  return out;
}

QString ColorToPropText(int color) { return ColorToText(color); }

QString BoolToPropText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// ---- Writing one object ----

void TDrawObject::AddPropString(const QString& Key, const QString& Value) {
  fPropStrings.append(Key.isEmpty() ? Value : QStringLiteral("%1=%2").arg(Key, Value));
}

void TDrawObject::SaveToPropStrings() {
  fPropStrings.clear();
  fPropStrings.append(QStringLiteral("[%1:%2]").arg(DocClassName(this), Name()));
  AddPropString(QStringLiteral("ButtonCount"), QString::number(ButtonCount()));
  AddPropString(QStringLiteral("ButtonSize"), QString::number(ButtonSize()));
  AddPropString(QStringLiteral("BtnPoints"), BtnPointsToText(BtnPoints));
  AddPropString(QStringLiteral("Color"), ColorToPropText(Color()));
  AddPropString(QStringLiteral("ColorShadow"), ColorToPropText(ColorShadow()));
  AddPropString(QStringLiteral("Height"), QString::number(Height()));
  AddPropString(QStringLiteral("Left"), QString::number(Left()));
  AddPropString(QStringLiteral("Pen.Color"), ColorToPropText(fPen->Color()));
  TPropInfo style;
  FindPropInfo(fPen, QStringLiteral("Style"), &style);
  AddPropString(QStringLiteral("Pen.Style"), GetPropText(fPen, style));
  AddPropString(QStringLiteral("Pen.Width"), QString::number(fPen->Width()));
  AddPropString(QStringLiteral("ShadowSize"), QString::number(ShadowSize()));
  AddPropString(QStringLiteral("Top"), QString::number(Top()));
  AddPropString(QStringLiteral("Width"), QString::number(Width()));
  AddPropString(QStringLiteral("UseHitTest"), BoolToPropText(UseHitTest()));
  if (!fStreamID.isEmpty()) AddPropString(QStringLiteral("ObjId"), fStreamID);
  if (fDataStream) {
    AddPropString(QStringLiteral("Data"), QStringLiteral("{"));
    fPropStrings.append(EncodeDataBlock(fDataStream->Data()));
    AddPropString(QString(), QStringLiteral("}"));
  }
}

// ---- Reading one object ----

// Applies one section of property text to an object. A friend of TDrawObject: the reader
// works on the object's private state (the resize block, the identifier, the data stream).
class TPropTextReader {
 public:
  explicit TPropTextReader(TDrawObject& obj) : fObj(obj), fLines(obj.fPropStrings) {}

  void Load() {
    if (fLines.isEmpty()) return;
    fObj.fBlockResize = true;
    // The block is never left set, whatever happens below.
    const auto unblock = qScopeGuard([this] {
      fObj.fBlockResize = false;
      fObj.fReSizeNeeded = false;
    });
    if (!HeaderMatches()) return;
    for (int i = 1; i < fLines.size(); ++i) {
      try {
        ApplyLine(i);
      } catch (const std::exception&) {
        // Only this line is lost; the rest of the section still applies.
      }
    }
    fObj.fBlockResize = false;
    fObj.fReSizeNeeded = false;
    fObj.fBitmap->SetSize(fObj.Width(), fObj.Height());
    fObj.UpdateNeeded();
    fObj.SaveSizeInfo();
  }

 private:
  bool HeaderMatches() const {
    const QString& h = fLines.first();
    const qsizetype colon = h.indexOf(QLatin1Char(':'));
    if (!h.startsWith(QLatin1Char('[')) || colon < 0) return false;
    return h.mid(1, colon - 1).compare(DocClassName(&fObj), Qt::CaseInsensitive) == 0;
  }

  // Applies the line at i; block readers leave i on the last line they consumed.
  void ApplyLine(int& i) {
    const QString& line = fLines.at(i);
    if (line.isEmpty()) return;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return;
    const QString key = TrimLow(line.left(eq), u' ');
    const QString value = TrimLow(line.mid(eq + 1), u'\x1F');
    if (key.isEmpty()) return;

    if (key.indexOf(QLatin1Char('.'), 1) > 0) {
      ApplySubObjectKey(key, value);
      return;
    }
    TPropInfo info;
    if (FindPropInfo(&fObj, key, &info)) {
      ApplyPropertyKey(info, value, i);
      return;
    }
    if (key.compare(QLatin1String("BtnPoints"), Qt::CaseInsensitive) == 0)
      ReadBtnPoints(value);
    else if (key.compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0)
      ReadDataBlock(i);
    else if (key.compare(QLatin1String("ObjId"), Qt::CaseInsensitive) == 0)
      fObj.fStreamID = value;
  }

  static bool IsTextKind(TPropKind k) {
    switch (k) {
      case TPropKind::Integer:
      case TPropKind::Color:
      case TPropKind::Boolean:
      case TPropKind::Enumeration:
      case TPropKind::Set:
      case TPropKind::String: return true;
      default: return false;
    }
  }

  static bool IsObjectKind(TPropKind k) {
    switch (k) {
      case TPropKind::Font:
      case TPropKind::Pen:
      case TPropKind::StringList:
      case TPropKind::Reference:
      case TPropKind::Object: return true;
      default: return false;
    }
  }

  // "Pen.Color=$000000FF": a property of the object held in a published object property.
  void ApplySubObjectKey(const QString& key, const QString& value) {
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    TPropInfo outer;
    if (!FindPropInfo(&fObj, key.left(dot), &outer) || !IsObjectKind(outer.Kind)) return;
    QObject* held = GetObjectProp(&fObj, outer);
    TPropInfo inner;
    if (!held || !FindPropInfo(held, key.mid(dot + 1).left(kMaxSubPropertyName), &inner)) return;
    if (!IsTextKind(inner.Kind)) return;
    if (qobject_cast<TPen*>(held) && inner.Name == QLatin1String("Width")) {
      int v;
      if (ParseIntText(value, &v) && v > kMaxDocPenWidth) Refuse(key, value);
    }
    SetPropText(held, inner, value);
  }

  void ApplyPropertyKey(const TPropInfo& info, const QString& value, int& i) {
    if (IsTextKind(info.Kind)) {
      CheckDocumentLimits(info, value);
      SetPropText(&fObj, info, value);
    } else if (info.Kind == TPropKind::Reference) {
      const QMetaObject* cls = PropObjectClass(info);
      // An empty value names no object (objects without an ObjId have an empty identifier).
      if (tDocumentRead && cls && cls->inherits(&TDrawObject::staticMetaObject) && !value.isEmpty())
        tDocumentRead->Pending.push_back(TObjPropInfo{&fObj, info.Name, value});
    } else if (info.Kind == TPropKind::StringList) {
      ReadTextLines(qobject_cast<TStrings*>(GetObjectProp(&fObj, info)), i);
    }
  }

  [[noreturn]] static void Refuse(const QString& key, const QString& value) {
    throw EToolkitError(QStringLiteral("%1=%2 is beyond what a document may hold").arg(key, value));
  }

  // Whether an object of this many bitmap pixels and buttons stays within what one object,
  // and the whole read, may claim.
  static bool WithinClaim(qint64 pixels, qint64 buttons) {
    const qint64 claimed = tDocumentRead ? tDocumentRead->Claimed : 0;
    return pixels <= kMaxDocObjectPixels && claimed + ObjectMemory(pixels, buttons) <= kMaxDocMemory;
  }

  // Sizes and counts that would make the object (or the whole read) claim unreasonable memory
  // are refused like values that do not parse.
  void CheckDocumentLimits(const TPropInfo& info, const QString& value) const {
    const bool count = info.Name == QLatin1String("ButtonCount");
    const bool width = info.Name == QLatin1String("Width"), height = info.Name == QLatin1String("Height");
    const bool pos = info.Name == QLatin1String("Left") || info.Name == QLatin1String("Top");
    if (!count && !width && !height && !pos) return;
    int v;
    if (!ParseIntText(value, &v)) return;  // the setter refuses it
    if (pos) {
      if (!IsDocCoordinate(v)) Refuse(info.Name, value);
      return;
    }
    if (count && v > kMaxDocButtonCount) Refuse(info.Name, value);
    if ((width || height) && (v < 0 || v > kMaxDocCoordinate)) Refuse(info.Name, value);
    const qint64 w = width ? v : fObj.Width(), h = height ? v : fObj.Height();
    const qint64 n = count ? std::max(v, fObj.ButtonCount()) : fObj.ButtonCount();
    if (!WithinClaim(std::max(w * h, RefitPixels(fObj.BtnPoints, fObj.fMargin)), n)) Refuse(info.Name, value);
  }

  // The lines of a string-list block, from the line after i up to a line that is exactly "}".
  void ReadTextLines(TStrings* list, int& i) {
    if (!fLines.at(i).contains(QLatin1String("={"))) return;
    QStringList read;
    int j = i + 1;
    for (; j < fLines.size() && fLines.at(j) != QLatin1String("}"); ++j)
      read.append(fLines.at(j).mid(2, kMaxTextLineLength));
    i = std::min<int>(j, fLines.size() - 1);
    if (!list) return;
    // One change notification for the whole block, however many lines it has.
    list->BeginUpdate();
    const auto done = qScopeGuard([list] { list->EndUpdate(); });
    for (const QString& s : read) list->Add(s);
  }

  void ReadBtnPoints(const QString& value) {
    std::vector<TPoint> pts = fObj.BtnPoints;
    qsizetype pos = 0;
    for (int idx = 0; idx < fObj.fBtnCount && pos < value.size(); ++idx) {
      const qsizetype open = value.indexOf(QLatin1Char('('), pos);
      if (open < 0) break;
      qsizetype comma = value.indexOf(QLatin1Char(','), open + 1);
      if (comma < 0) comma = value.size();
      qsizetype close = value.indexOf(QLatin1Char(')'), comma + 1);
      if (close < 0) close = value.size();
      pts[idx] = TPoint(ParseCoordinate(value.mid(open + 1, comma - open - 1)),
                        ParseCoordinate(value.mid(comma + 1, close - comma - 1)));
      pos = close + 1;
    }
    // Buttons spread so far apart that the next refit would need a huge bitmap are refused.
    const qint64 pixels = std::max(qint64(fObj.Width()) * fObj.Height(), RefitPixels(pts, fObj.fMargin));
    if (!WithinClaim(pixels, fObj.fBtnCount)) Refuse(QStringLiteral("BtnPoints"), value.left(80));
    fObj.BtnPoints = std::move(pts);
  }

  // The hexadecimal lines of a data block: every following line of at least 4 characters.
  void ReadDataBlock(int& i) {
    int end = i + 1;
    while (end < fLines.size() && fLines.at(end).size() >= 4) ++end;
    const int first = i + 1;
    i = end < fLines.size() ? end - 1 : fLines.size() - 1;
    TMemoryStream* stream = fObj.fDataStream;
    if (!stream) return;
    stream->Clear();
    QByteArray packed;
    for (int j = first; j < end; ++j) {
      const QByteArray bytes = HexLineToBytes(fLines.at(j));
      if (bytes.isEmpty()) return;  // a damaged line: the data stays empty
      packed.append(bytes);
    }
    if (packed.isEmpty()) return;
    QByteArray raw;
    const qint64 claimed = tDocumentRead ? tDocumentRead->Claimed : 0;
    const qint64 limit = std::clamp<qint64>(kMaxDocMemory - claimed, 0, kMaxDataBlockSize);
    if (!InflateDataBlock(packed, &raw, limit))
      throw EToolkitError("The data block is damaged");
    stream->Write(raw);
    stream->SetPosition(0);
    if (tDocumentRead) tDocumentRead->Claimed += raw.size();
    fObj.BinaryDataLoaded();
  }

  TDrawObject& fObj;
  // A copy: a setter may write the object's own list while we read it.
  const QStringList fLines;
};

void TDrawObject::LoadFromPropStrings() { TPropTextReader(*this).Load(); }

// ---- Clone ----

TDrawObject* TDrawObject::Clone() {
  if (!Owner()) return nullptr;
  SaveToPropStrings();
  std::unique_ptr<TDrawObject> copy(CreateDrawObject(metaObject(), Owner()));
  if (!copy) return nullptr;
  copy->fPropStrings = fPropStrings;
  copy->LoadFromPropStrings();
  copy->SetBounds(copy->Left() + 10, copy->Top() + 10, copy->Width(), copy->Height());
  copy->SetParent(Parent());
  return copy.release();
}

// ---- The document writer ----

void SaveObjectsToStrings(const QList<TDrawObject*>& Objects, QStringList& Strings) {
  // Each object once, in list order.
  QList<TDrawObject*> objects;
  QSet<TDrawObject*> seen;
  for (TDrawObject* o : Objects)
    if (o && !seen.contains(o)) {
      seen.insert(o);
      objects.append(o);
    }
  // Identifiers are numbered per write: unique within the document and the same for the same
  // drawing, so saving twice gives the same file. They all stay set until the last object is
  // written, so a line written after its solid still finds the solid's identifier.
  const auto clearIds = qScopeGuard([&objects] {
    for (TDrawObject* o : objects) o->fStreamID.clear();
  });
  for (int n = 0; n < objects.size(); ++n)
    objects[n]->fStreamID = QStringLiteral("%1").arg(n + 1, 8, 16, QLatin1Char('0')).toUpper();
  for (TDrawObject* o : objects) {
    o->SaveToPropStrings();
    Strings.append(o->PropStrings());
    Strings.append(QString());
  }
}

// ---- The document reader ----

namespace {

// Names the objects of one read as AssignUniqueName would: a taken, empty or invalid name
// becomes the class name without its first letter and the first free number. The search for
// the free number resumes where the last one for that class stopped, so pasting thousands of
// copies of one object does not try every taken number again for each copy.
class TNameIndex {
 public:
  explicit TNameIndex(QObject* owner) : fOwner(owner) {}

  void Name(TDrawObject* obj, const QString& wanted) {
    if (!Taken(wanted) && TComponent::IsValidIdent(wanted)) {
      obj->SetName(wanted);
      return;
    }
    const QString base = QString::fromLatin1(obj->metaObject()->className()).mid(1);
    int& next = fNext[base.toLower()];
    next = std::max(next, 1);
    while (Taken(base + QString::number(next))) ++next;
    obj->SetName(base + QString::number(next));
  }

  // A section may rename its object through a Name line; the name it had may be the first
  // free one again.
  void Renamed(const QString& before, const QString& after) {
    if (before.compare(after, Qt::CaseInsensitive) != 0) fNext.clear();
  }

 private:
  bool Taken(const QString& name) const { return name.isEmpty() || TComponent::NameTaken(fOwner, name); }

  QObject* fOwner;
  QHash<QString, int> fNext;
};

// Where each section begins: a non-empty line whose first character is "[".
QList<int> SectionStarts(const QStringList& lines) {
  QList<int> starts;
  for (int i = 0; i < lines.size(); ++i)
    if (lines.at(i).startsWith(QLatin1Char('['))) starts.append(i);
  return starts;
}

// Creates the object a section header names; null when the class is unknown, not a diagram
// object, or cannot be made.
TDrawObject* CreateFromHeader(const QString& className, QObject* owner) {
  const TRegisteredClass* reg = FindRegisteredClass(className);
  if (!reg || !reg->Meta || !reg->Meta->inherits(&TDrawObject::staticMetaObject) || !reg->Create) return nullptr;
  try {
    QObject* made = reg->Create(owner);
    auto* obj = qobject_cast<TDrawObject*>(made);
    if (!obj) delete made;
    return obj;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

void LoadObjectsFromStrings(const QStringList& Strings, QObject* Owner, TControlHost* Parent,
                            const std::function<void(TDrawObject*)>& OnObjectLoaded) {
  if (!Owner || !Parent) return;
  TDocumentRead read;
  TDocumentRead* outer = tDocumentRead;
  tDocumentRead = &read;
  QList<QPointer<TDrawObject>> loaded;
  // Identifiers mean nothing after the read; the pending list ends with it.
  const auto end = qScopeGuard([&] {
    for (const QPointer<TDrawObject>& o : loaded)
      if (o) o->SetStreamID(QString());
    tDocumentRead = outer;
  });

  TNameIndex names(Owner);
  const QList<int> starts = SectionStarts(Strings);
  for (int s = 0; s < starts.size(); ++s) {
    const int first = starts[s];
    const int last = s + 1 < starts.size() ? starts[s + 1] : static_cast<int>(Strings.size());
    const QString& header = Strings.at(first);
    const qsizetype colon = header.indexOf(QLatin1Char(':'));
    if (colon < 0) continue;
    TDrawObject* obj = CreateFromHeader(header.mid(1, colon - 1), Owner);
    if (!obj) continue;
    loaded.append(obj);
    obj->SetParent(Parent);
    // A header name that is taken, empty or not a valid identifier gets a fresh name: refusing
    // it would lose the rest of the document.
    QString wanted = header.mid(colon + 1);
    wanted.chop(1);
    names.Name(obj, wanted);
    const QString named = obj->Name();
    obj->PropStrings() = Strings.mid(first, last - first);
    obj->LoadFromPropStrings();
    obj->PropStrings().clear();
    names.Renamed(named, obj->Name());
    // A Name line may have cleared the name; every loaded object keeps one.
    if (obj->Name().isEmpty()) names.Name(obj, QString());
    read.Claimed += ObjectMemory(*obj);
  }

  // Each identifier names the first object that bears it, in load order.
  QHash<QString, QPointer<TDrawObject>> byId;
  for (const QPointer<TDrawObject>& o : loaded)
    if (o && !o->StreamID().isEmpty() && !byId.contains(o->StreamID())) byId.insert(o->StreamID(), o);
  for (const TObjPropInfo& ref : read.Pending) {
    if (!ref.fOwner) continue;
    TDrawObject* target = byId.value(ref.fPropVal);
    TPropInfo info;
    if (!target || !FindPropInfo(ref.fOwner, ref.fProperty, &info)) continue;
    const QMetaObject* cls = PropObjectClass(info);
    if (!cls || !target->metaObject()->inherits(cls)) continue;
    try {
      SetObjectProp(ref.fOwner, info, target);
    } catch (const std::exception&) {
      // The reference is dropped; the end stays where the text put it.
    }
  }

  for (const QPointer<TDrawObject>& o : loaded) {
    if (!o) continue;
    o->SetStreamID(QString());
    if (OnObjectLoaded) OnObjectLoaded(o);
  }
}

// ---- Document files ----

bool LoadDocumentFile(const QString& path, QObject* Owner, TControlHost* Parent,
                      const std::function<void(TDrawObject*)>& OnObjectLoaded, QString* error) {
  QStringList lines;
  if (!ReadDocumentFile(path, &lines, error)) return false;
  LoadObjectsFromStrings(lines, Owner, Parent, OnObjectLoaded);
  return true;
}

bool SaveDocumentFile(const QString& path, const QList<TDrawObject*>& Objects, QString* error) {
  QStringList lines;
  SaveObjectsToStrings(Objects, lines);
  return WriteDocumentFile(path, lines, error);
}

qint64 RefitPixels(const TDrawObject& Obj) { return RefitPixels(Obj.Buttons(), Obj.Margin()); }

QList<TDrawObject*> DrawObjectsOf(const TControlHost* Parent) {
  QList<TDrawObject*> out;
  if (!Parent) return out;
  for (TControl* c : Parent->Controls())
    if (auto* o = qobject_cast<TDrawObject*>(c)) out.append(o);
  return out;
}
