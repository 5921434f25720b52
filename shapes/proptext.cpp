#include "proptext.h"

#include <QHash>
#include <QIODevice>
#include <QMetaEnum>
#include <QDir>
#include <QScopeGuard>
#include <QSet>
#include <QStringEncoder>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <iterator>
#include <memory>

#include "component.h"
#include "connector.h"
#include "controls.h"
#include "docfile.h"
#include "drawobject.h"
#include "largepages.h"
#include "props.h"
#include "registry.h"
#include "tstrings.h"

namespace {

// The longest text line a string-list block keeps.
constexpr int kMaxTextLineLength = 512;
// The longest sub-property name a "Object.Property" key may carry.
constexpr int kMaxSubPropertyName = 255;

// Thrown when a read would claim more memory than kMaxDocMemory. Not a std::exception, so the
// per-line error handling lets it through: the whole document is refused, not one line.
struct TReadBudgetExceeded {};

// An object identifier of one read as a number: the eight upper-case hexadecimal digits the
// writer makes are their value; any other text is numbered in order of appearance, above
// every such value. Identifiers compare as their exact text, so equal keys mean equal text.
class TIdKeys {
 public:
  static constexpr quint64 kNone = ~quint64(0);
  quint64 Key(QStringView id) {
    if (id.size() == 8) {
      quint64 v = 0;
      qsizetype i = 0;
      for (; i < 8; ++i) {
        const char16_t c = id[i].unicode();
        if (c >= u'0' && c <= u'9')
          v = v * 16 + (c - u'0');
        else if (c >= u'A' && c <= u'F')
          v = v * 16 + (c - u'A' + 10);
        else
          break;
      }
      if (i == 8) return v;
    }
    // Rare: only documents written by something else hold other identifiers.
    const QString text = id.toString();
    auto it = fOthers.constFind(text);
    if (it == fOthers.constEnd()) it = fOthers.insert(text, (quint64(1) << 32) + quint64(fOthers.size()));
    return *it;
  }

 private:
  QHash<QString, quint64> fOthers;
};

// A reference read and waiting for the object it names: the object whose property refers, the
// property, and the identifier's key.
struct TPendingRef {
  TDrawObject* Owner;
  const TPropInfo* Prop;
  quint64 Id;
};

// State that exists only while a document is read. Its presence tells the property reader to
// defer object references instead of ignoring them.
struct TDocumentRead {
  // A deque: a list of a hundred thousand grows without copying what it holds.
  std::deque<TPendingRef> Pending;
  TIdKeys Ids;
  // The identifier of the object being read (its last ObjId line), or none.
  quint64 ObjectId = TIdKeys::kNone;
  // Memory already claimed by what the read made so far: objects, their bitmaps, buttons,
  // text lines, data and pending references.
  qint64 Claimed = 0;
  void Claim(qint64 bytes) {
    Claimed += bytes;
    if (Claimed > kMaxDocMemory) throw TReadBudgetExceeded{};
  }
};
thread_local TDocumentRead* tDocumentRead = nullptr;

void Claim(qint64 bytes) {
  if (tDocumentRead) tDocumentRead->Claim(bytes);
}

// What one text line kept in a string list costs: the list's entry, the characters and the
// allocation around them.
qint64 TextLineMemory(qsizetype chars) { return qint64(sizeof(QString)) + 2 * qint64(chars) + 32; }

// A pending reference.
constexpr qint64 kPendingMemory = sizeof(TPendingRef);

// The lines of a document or of one object's property text, walked forward without copying
// them. A line whose first character is "[" starts a section.
class TDocLines {
 public:
  virtual ~TDocLines() = default;
  virtual bool AtEnd() const = 0;
  virtual QStringView Current() const = 0;
  virtual void Next() = 0;
  // The current line's number, from 1.
  virtual qint64 LineNumber() const = 0;
  bool AtSectionStart() const { return !AtEnd() && Current().startsWith(u'['); }
  bool InSection() const { return !AtEnd() && !Current().startsWith(u'['); }
};

class TListLines final : public TDocLines {
 public:
  explicit TListLines(const QStringList& lines) : fLines(lines) {}
  bool AtEnd() const override { return fIndex >= fLines.size(); }
  QStringView Current() const override { return fLines.at(fIndex); }
  void Next() override { ++fIndex; }
  qint64 LineNumber() const override { return fIndex + 1; }

 private:
  const QStringList& fLines;
  qsizetype fIndex = 0;
};

// Lines found already, held as views of the text they lie in.
class TViewLines final : public TDocLines {
 public:
  TViewLines(const std::vector<QStringView>& lines, qint64 firstLine) : fLines(lines), fFirst(firstLine) {}
  bool AtEnd() const override { return fIndex >= fLines.size(); }
  QStringView Current() const override { return fLines[fIndex]; }
  void Next() override { ++fIndex; }
  qint64 LineNumber() const override { return fFirst + qint64(fIndex); }
  // Back to the first line.
  void Restart() { fIndex = 0; }

 private:
  const std::vector<QStringView>& fLines;
  qint64 fFirst;
  size_t fIndex = 0;
};

// The lines of one text; CR, LF and CR LF each end a line, and a break at the very end does
// not add an empty line.
class TTextLines final : public TDocLines {
 public:
  explicit TTextLines(QStringView text, qint64 firstLine = 1) : fText(text), fLine(firstLine) { Find(); }
  bool AtEnd() const override { return fStart >= fText.size(); }
  QStringView Current() const override { return fText.sliced(fStart, fEnd - fStart); }
  void Next() override {
    fStart = fNext;
    ++fLine;
    Find();
  }
  qint64 LineNumber() const override { return fLine; }

 private:
  // Where the line that starts at fStart ends. A plain loop: lines are short (a key and a
  // value), and on them two calls of Qt's search, one for each line-end character, cost
  // several times the loop.
  Q_NEVER_INLINE void Find() {
    const qsizetype n = fText.size();
    const char16_t* p = fText.utf16();
    qsizetype e = fStart;
    // Four characters at a time while none of them lies below 0x0E, as both line ends do
    // (a word holds a unit below k exactly when (w - k in every unit) & ~w has a top bit set).
    constexpr quint64 kOnes = 0x0001000100010001ull, kTops = 0x8000800080008000ull;
    for (; e + 4 <= n; e += 4) {
      quint64 w;
      std::memcpy(&w, p + e, sizeof w);
      if ((w - kOnes * 0x0E) & ~w & kTops) break;
    }
    // Both line ends lie below the space: one comparison passes every other character.
    while (e < n && (p[e] > u'\r' || (p[e] != u'\n' && p[e] != u'\r'))) ++e;
    fEnd = e;
    fNext = e + 1 < n && p[e] == u'\r' && p[e + 1] == u'\n' ? e + 2 : e + 1;
    if (fStart >= n) fEnd = fNext = fStart;
  }

  QStringView fText;
  qsizetype fStart = 0, fEnd = 0, fNext = 0;
  qint64 fLine = 1;
};

// The lines of a document's bytes (UTF-8 or Windows-1252), decoded a window at a time into a
// buffer that is reused: the whole text never exists beside the bytes, which take half its
// memory. A window holds whole sections (it ends where a line starts with "[", or at the end),
// and the window before stays decoded too: the lines of a section, taken as the cursor passes
// them, can still be read once the cursor has moved into the next window.
class TEncodedLines final : public TDocLines {
 public:
  // Lines of bytes held whole.
  TEncodedLines(QByteArrayView bytes, bool utf8) : fWhole(bytes), fUtf8(utf8), fEnd(true) { Window(0, 1); }
  // Lines of a file read as they are wanted: only the bytes around the window being decoded are
  // held, never the whole file beside the objects made of it. head holds the bytes read so far
  // (a byte-order mark taken off). A failure to read throws TDocumentReadFailed.
  TEncodedLines(TDocumentFileReader* file, QByteArray head, bool utf8)
      : fFile(file), fHeld(std::move(head)), fUtf8(utf8), fEnd(false) {
    // Room for what a window needs at least: the bytes of the last read not yet decoded, and
    // the next read.
    fHeld.reserve(2 * kReadBytes + kWindowBytes);
    Window(0, 1);
  }
  bool AtEnd() const override { return fLines.AtEnd(); }
  QStringView Current() const override { return fLines.Current(); }
  void Next() override {
    fLines.Next();
    if (fLines.AtEnd() && (fWin[fCurrent].To < Available() || !fEnd))
      Window(fWin[fCurrent].To, fLines.LineNumber());
  }
  qint64 LineNumber() const override { return fLines.LineNumber(); }

 private:
  // How many bytes a window decodes at least (unless the bytes end first).
  static constexpr qsizetype kWindowBytes = 64 * 1024;
  // How many bytes of a file are read at a time.
  static constexpr qsizetype kReadBytes = 256 * 1024;

  // The bytes at hand, and the offset of the first of them in the document.
  QByteArrayView Bytes() const { return fFile ? QByteArrayView(fHeld) : fWhole; }
  qsizetype Available() const { return fBase + Bytes().size(); }
  // Reads the next bytes of the file; at its end, marks the end.
  void More() {
    QString error;
    const qsizetype n = fFile->Read(&fHeld, kReadBytes, &error);
    if (n < 0) throw TDocumentReadFailed{error};
    if (n == 0) fEnd = true;
  }

  // Makes the window that starts at byte from (a line start) the current one, decoding it into
  // the buffer not in use.
  void Window(qsizetype from, qint64 firstLine) {
    const int other = fCurrent ^ 1;
    if (fFile) {
      // Bytes before the window are decoded already (the window before stays decoded): let
      // them go once they fill a read.
      if (from - fBase >= kReadBytes) {
        // Moved down within the buffer, which keeps its room: removing them from the front
        // would leave the room there, and the next read would copy everything into a new one.
        const qsizetype drop = from - fBase, keep = fHeld.size() - drop;
        std::memmove(fHeld.data(), fHeld.constData() + drop, size_t(keep));
        fHeld.truncate(keep);
        fBase = from;
      }
      while (!fEnd && Available() < from + kWindowBytes) More();
    }
    // The window ends at the first section header after its least size, or with the bytes.
    qsizetype to = -1;
    qsizetype i = std::min(from + kWindowBytes, Available());
    while (to < 0) {
      const QByteArrayView bytes = Bytes();
      for (; i < Available(); ++i) {
        const char* at = bytes.data() + (i - fBase);
        const char* open = static_cast<const char*>(std::memchr(at, '[', size_t(Available() - i)));
        if (!open) {
          i = Available();
          break;
        }
        i += open - at;
        const char before = bytes[i - 1 - fBase];
        if (before == '\n' || before == '\r') {
          to = i;
          break;
        }
      }
      if (to >= 0) break;
      if (fEnd) {
        to = Available();
        break;
      }
      More();
    }
    TWindow& w = fWin[other];
    DecodeDocumentBytes(Bytes().sliced(from - fBase, to - from), fUtf8, &w.Text);
    w.From = from;
    w.To = to;
    w.FirstLine = firstLine;
    Use(other);
  }
  void Use(int buffer) {
    fCurrent = buffer;
    fLines = TTextLines(fWin[buffer].Text, fWin[buffer].FirstLine);
  }

  struct TWindow {
    QString Text;
    qsizetype From = -1, To = -1;  // bytes
    qint64 FirstLine = 1;
  };
  QByteArrayView fWhole;
  TDocumentFileReader* fFile = nullptr;
  QByteArray fHeld;
  qsizetype fBase = 0;
  bool fUtf8;
  // Whether every byte of the document is at hand.
  bool fEnd;
  TWindow fWin[2];
  int fCurrent = 1;
  TTextLines fLines{QStringView()};
};

// Where c first occurs in s at or after from, or -1. A plain loop: the lines it searches are
// short, and Qt's general search costs more than the search itself on them. This and the other
// character scanners stay out of line, so that the fuzz build can leave their loops out of its
// comparison tracing (fuzz/coverage_ignore.txt), which inlined copies would not.
Q_NEVER_INLINE qsizetype Find(QStringView s, char16_t c, qsizetype from = 0) {
  const char16_t* p = s.utf16();
  for (qsizetype i = from; i < s.size(); ++i)
    if (p[i] == c) return i;
  return -1;
}

// Whether a line opens a block of lines ("Strings={").
Q_NEVER_INLINE bool OpensBlock(QStringView line) {
  for (qsizetype i = Find(line, u'='); i >= 0 && i + 1 < line.size(); i = Find(line, u'=', i + 1))
    if (line.at(i + 1) == u'{') return true;
  return false;
}

// Removes the characters up to `limit` (inclusive) from both ends.
Q_NEVER_INLINE QStringView TrimLow(QStringView s, char16_t limit) {
  qsizetype b = 0, e = s.size();
  while (b < e && s.at(b).unicode() <= limit) ++b;
  while (e > b && s.at(e - 1).unicode() <= limit) --e;
  return s.sliced(b, e - b);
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

// What an object claims beyond kObjectMemory: its buttons with their snapshot. Its image is
// not made by reading (only a paint makes it, and a huge object is painted without one), so
// its size claims nothing.
qint64 ObjectMemory(const TDrawObject& o) { return qint64(o.ButtonCount()) * 2 * qint64(sizeof(TPoint)); }

// A button coordinate as the list holds it; anything that does not parse, or lies beyond the
// coordinates a document may use, counts as 0.
int ParseCoordinate(QStringView text) {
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

namespace {
// Appends v in decimal to the characters at out; returns the end.
char* AppendDecimal(char* out, int v) {
  unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
  if (v < 0) *out++ = '-';
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  while (n) *out++ = digits[--n];
  return out;
}

// Appends "(x,y) " for each button (at most 26 characters each); returns the end.
char* AppendPoints(char* out, const std::vector<TPoint>& pts) {
  for (const TPoint& p : pts) {
    *out++ = '(';
    out = AppendDecimal(out, p.X);
    *out++ = ',';
    out = AppendDecimal(out, p.Y);
    *out++ = ')';
    *out++ = ' ';
  }
  return out;
}
}  // namespace

QString BtnPointsToText(const std::vector<TPoint>& pts) {
  // Built as Latin-1 bytes in one buffer: a large polyline has thousands of buttons.
  QByteArray text(qsizetype(pts.size()) * 26, Qt::Uninitialized);
  const char* end = AppendPoints(text.data(), pts);
  return QString::fromLatin1(text.constData(), end - text.constData());
}

QString ColorToPropText(int color) { return ColorToText(color); }

QString BoolToPropText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// ---- Writing one object ----

namespace {
// The text a document is written into, as the UTF-8 bytes of the file: the document is built
// once in the encoding it is saved in, never as UTF-16 text that is then encoded into a second
// buffer of its own size. A line is a handful of short pieces, and QByteArray's append checks
// sharing and capacity for each one; this writes them into room made ahead.
class TDocText {
 public:
  TDocText(qsizetype expected, QByteArrayView prefix)
      : fText(std::max<qsizetype>(expected, 64), Qt::Uninitialized), fData(fText.data()), fRoom(fText.size()) {
    AppendAscii(prefix.data(), prefix.size());
  }
  void Append(QStringView s) {
    // Nearly every piece is ASCII, which is its own UTF-8; the rest goes through Qt's encoder.
    const char16_t* p = s.utf16();
    const qsizetype n = s.size();
    Reserve(n);
    char* d = fData + fLength;
    qsizetype i = 0;
    for (; i < n && p[i] < 0x80; ++i) d[i] = static_cast<char>(p[i]);
    fLength += i;
    if (i < n) AppendEncoded(s.sliced(i));
  }
  void AppendAscii(const char* s, qsizetype n) {
    if (n <= 0) return;
    Reserve(n);
    char* d = fData + fLength;
    // Most pieces are a few characters: a call to copy them costs more than the copy.
    if (n <= 16)
      for (qsizetype i = 0; i < n; ++i) d[i] = s[i];
    else
      std::memcpy(d, s, size_t(n));
    fLength += n;
  }
  void Append(char c) {
    Reserve(1);
    fData[fLength++] = c;
  }
  void EndLine() {
    Reserve(2);
    char* d = fData + fLength;
    d[0] = '\r';
    d[1] = '\n';
    fLength += 2;
    if (fSink && fLength >= kSinkPiece) Flush();
  }
  QByteArray Take() {
    fText.truncate(fLength);
    return std::move(fText);
  }
  // Sends the text to sink in pieces of about kSinkPiece bytes as it is written, so that only
  // one piece is ever held. The device keeps its own record of a failed write.
  void SendTo(QIODevice* sink) { fSink = sink; }
  void Flush() {
    if (!fSink) return;
    if (fLength > 0) fSink->write(fText.constData(), fLength);
    fLength = 0;
  }
  // As large as the file's own buffer, so that a piece goes to the file without a copy there.
  static constexpr qsizetype kSinkPiece = qsizetype(256) << 10;

 private:
  Q_NEVER_INLINE void AppendEncoded(QStringView s) {
    Reserve(fEncoder.requiredSpace(s.size()));
    char* end = fEncoder.appendToBuffer(fData + fLength, s);
    fLength = end - fData;
  }
  void Reserve(qsizetype n) {
    if (fLength + n <= fRoom) return;
    fText.resize(std::max(fRoom * 2, fLength + n));
    fData = fText.data();
    fRoom = fText.size();
  }
  QByteArray fText;  // its size is the room made; fLength of it is written
  // Its characters and size, kept at hand: asking the array for them checks its sharing.
  char* fData;
  qsizetype fRoom;
  qsizetype fLength = 0;
  QIODevice* fSink = nullptr;
  // Stateless: each piece is encoded on its own, as the whole text would be.
  QStringEncoder fEncoder{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
};

// While a document is written, the text its objects' lines go to (each ended by CR LF) in
// place of their own lists: one buffer instead of a string per line.
thread_local TDocText* tDocumentText = nullptr;
}  // namespace

void TDrawObject::AddPropString(const QString& Key, QStringView Value) {
  if (tDocumentText) {
    if (!Key.isEmpty()) {
      tDocumentText->Append(Key);
      tDocumentText->Append('=');
    }
    tDocumentText->Append(Value);
    tDocumentText->EndLine();
    return;
  }
  if (Key.isEmpty()) {
    fPropStrings.append(Value.toString());
    return;
  }
  QString line;
  line.reserve(Key.size() + 1 + Value.size());
  line.append(Key).append(QLatin1Char('=')).append(Value);
  fPropStrings.append(std::move(line));
}

void TDrawObject::AddPropAscii(const QString& Key, const char* Value, qsizetype Length) {
  if (!tDocumentText) {
    QString line;
    line.reserve(Key.size() + 1 + Length);
    line.append(Key).append(QLatin1Char('=')).append(QLatin1StringView(Value, Length));
    fPropStrings.append(std::move(line));
    return;
  }
  tDocumentText->Append(Key);
  tDocumentText->Append('=');
  tDocumentText->AppendAscii(Value, Length);
  tDocumentText->EndLine();
}

void TDrawObject::AddPropNumber(const QString& Key, int Value) {
  char digits[16];
  AddPropAscii(Key, digits, AppendDecimal(digits, Value) - digits);
}

void TDrawObject::AddPropColor(const QString& Key, TColor Value) {
  // "$" and eight upper-case hexadecimal digits of the resolved colour, as ColorToText.
  char text[9];
  text[0] = '$';
  quint32 v = static_cast<quint32>(ColorToRGB(Value));
  for (int i = 8; i >= 1; --i, v >>= 4) text[i] = "0123456789ABCDEF"[v & 15];
  AddPropAscii(Key, text, 9);
}

void TDrawObject::AddPropFont(const TFont* Font) {
  AddPropNumber(QStringLiteral("Font.Charset"), Font->Charset());
  AddPropColor(QStringLiteral("Font.Color"), Font->Color());
  AddPropString(QStringLiteral("Font.Name"), Font->Name());
  AddPropNumber(QStringLiteral("Font.Size"), Font->Size());
  // The set's identifiers joined by commas, as the property text of a set reads.
  const QMetaEnum styles = QMetaEnum::fromType<TFontStyles>();
  const int value = static_cast<int>(Font->Style());
  char text[128];
  qsizetype n = 0;
  for (int i = 0; i < styles.keyCount(); ++i) {
    const int bit = styles.value(i);
    if (bit == 0 || (value & bit) != bit) continue;
    const qsizetype len = qsizetype(std::strlen(styles.key(i)));
    if (n + len + 1 > qsizetype(sizeof text)) break;
    if (n) text[n++] = ',';
    std::memcpy(text + n, styles.key(i), size_t(len));
    n += len;
  }
  AddPropAscii(QStringLiteral("Font.Style"), text, n);
}

void TDrawObject::AddPropTextLine(QStringView Line) {
  // A line of a text block, indented by two spaces.
  if (!tDocumentText) {
    fPropStrings.append(QStringLiteral("  ").append(Line));
    return;
  }
  tDocumentText->AppendAscii("  ", 2);
  tDocumentText->Append(Line);
  tDocumentText->EndLine();
}

void TDrawObject::SaveToPropStrings() {
  fPropStrings.clear();
  if (!tDocumentText) fPropStrings.reserve(32);
  const char* className = metaObject()->className();
  const QString name = Name();
  QString header;
  header.reserve(qsizetype(std::strlen(className)) + name.size() + 3);
  header.append(QLatin1Char('[')).append(QLatin1String(className)).append(QLatin1Char(':')).append(name).append(QLatin1Char(']'));
  AddPropString(QString(), header);
  AddPropNumber(QStringLiteral("ButtonCount"), ButtonCount());
  AddPropNumber(QStringLiteral("ButtonSize"), ButtonSize());
  {
    // Written from one buffer kept between objects: a large polyline has thousands of buttons.
    thread_local QByteArray points;
    points.resize(qsizetype(BtnPoints.size()) * 26);
    AddPropAscii(QStringLiteral("BtnPoints"), points.constData(), AppendPoints(points.data(), BtnPoints) - points.constData());
  }
  AddPropColor(QStringLiteral("Color"), Color());
  AddPropColor(QStringLiteral("ColorShadow"), ColorShadow());
  AddPropNumber(QStringLiteral("Height"), Height());
  AddPropNumber(QStringLiteral("Left"), Left());
  AddPropColor(QStringLiteral("Pen.Color"), fPen.Color());
  const char* style = QMetaEnum::fromType<TPenStyle>().valueToKey(fPen.Style());
  if (style)
    AddPropAscii(QStringLiteral("Pen.Style"), style, qsizetype(std::strlen(style)));
  else
    AddPropNumber(QStringLiteral("Pen.Style"), fPen.Style());
  AddPropNumber(QStringLiteral("Pen.Width"), fPen.Width());
  AddPropNumber(QStringLiteral("ShadowSize"), ShadowSize());
  AddPropNumber(QStringLiteral("Top"), Top());
  AddPropNumber(QStringLiteral("Width"), Width());
  AddPropString(QStringLiteral("UseHitTest"), BoolToPropText(UseHitTest()));
  if (!fStreamID.isEmpty()) AddPropString(QStringLiteral("ObjId"), fStreamID);
  if (fDataStream) {
    AddPropString(QStringLiteral("Data"), QStringLiteral("{"));
    for (const QString& line : EncodeDataBlock(fDataStream->Data())) AddPropString(QString(), line);
    AddPropString(QString(), QStringLiteral("}"));
  }
}

// ---- Reading one object ----

namespace {
thread_local std::vector<QStringView> tSpareBody;
}  // namespace

// Applies one section of property text to an object. A friend of TDrawObject: the reader
// works on the object's private state (the resize block, the identifier, the data stream).
class TPropTextReader {
 public:
  explicit TPropTextReader(TDrawObject& obj) : fObj(obj) {}

  // Reads the section that starts at the cursor's line (its header) and leaves the cursor on
  // the next section's header or at the end.
  void Load(TDocLines& lines) {
    if (lines.AtEnd()) return;
    fObj.fBlockResize = true;
    // The block is never left set, whatever happens below.
    const auto unblock = qScopeGuard([this] {
      fObj.fBlockResize = false;
      fObj.SetLayoutPending(false);
    });
    const bool matches = HeaderMatches(lines.Current());
    lines.Next();
    if (!matches) {
      while (lines.InSection()) lines.Next();
      return;
    }
    // The section's lines are found once, and both passes below walk them. They stay where
    // the cursor found them: a section never spans two of its windows, and the window before
    // the cursor's stays as it is.
    std::vector<QStringView> body;
    body.swap(tSpareBody);  // a buffer kept from section to section (a nested read makes its own)
    const auto keep = qScopeGuard([&body] {
      body.clear();
      if (body.capacity() > tSpareBody.capacity()) tSpareBody.swap(body);
    });
    const qint64 firstLine = lines.LineNumber();
    for (; lines.InSection(); lines.Next()) body.push_back(lines.Current());
    TViewLines section(body, firstLine);
    // The buttons first, then the rest in order, as we write them: keys that derive buttons
    // from others (an angle, a regular outline, text that fits its box) must see the buttons
    // of the text, or a button list after them would leave buttons the next read derives anew.
    for (TPass pass : {TPass::Buttons, TPass::Rest}) {
      fPass = pass;
      section.Restart();
      while (section.InSection()) {
        const QStringView line = section.Current();
        section.Next();
        try {
          ApplyLine(line, section);
        } catch (const std::exception&) {
          // Only this line is lost; the rest of the section still applies.
        }
      }
    }
    fObj.fBlockResize = false;
    fObj.SetLayoutPending(false);
    fObj.fBitmap.SetSize(fObj.Width(), fObj.Height());
    fObj.UpdateNeeded();
    fObj.SaveSizeInfo();
  }

  // While a document's references are attached, a line must not route itself after each one:
  // routed with one end attached and the other still where the text put it, an orthogonal line
  // may pick its orientation from that loose end, and the next read (from the ends the first
  // one wrote) would pick differently.
  static void HoldRouting(TDrawObject& obj, bool hold) { obj.fBlockResize = hold; }

 private:
  bool HeaderMatches(QStringView h) const {
    const qsizetype colon = h.indexOf(u':');
    if (!h.startsWith(u'[') || colon < 0) return false;
    return h.sliced(1, colon - 1).compare(QLatin1String(fObj.metaObject()->className()), Qt::CaseInsensitive) == 0;
  }

  // Applies one line; block readers go on reading from the cursor, which stands on the line
  // after this one.
  void ApplyLine(QStringView line, TDocLines& lines) {
    if (line.isEmpty()) return;
    if (fPass == TPass::Buttons && !MayMatterToButtons(line)) return;
    const qsizetype eq = Find(line, u'=');
    if (eq < 0) return;
    const QStringView key = TrimLow(line.first(eq), u' ');
    if (key.isEmpty()) return;

    const bool buttonKey = IsKey(key, QLatin1String("BtnPoints")) || IsKey(key, QLatin1String("ButtonCount"));
    if (fPass == TPass::Buttons && !buttonKey) {
      SkipBlock(key, line, lines);
      return;
    }
    if (fPass == TPass::Rest && buttonKey) return;
    const QStringView value = TrimLow(line.sliced(eq + 1), u'\x1F');

    if (Find(key, u'.', 1) > 0) {
      ApplySubObjectKey(key, value);
      return;
    }
    fHeldName = QStringView();  // what follows may replace what a property holds
    if (const TPropInfo* info = FindProp(&fObj, key)) {
      ApplyPropertyKey(*info, line, value, lines);
      return;
    }
    if (IsKey(key, QLatin1String("BtnPoints")))
      ReadBtnPoints(value);
    else if (IsKey(key, QLatin1String("Data")))
      ReadDataBlock(lines);
    else if (IsKey(key, QLatin1String("ObjId"))) {
      // A document's identifiers live in the read, not in every object.
      if (tDocumentRead)
        tDocumentRead->ObjectId = value.isEmpty() ? TIdKeys::kNone : tDocumentRead->Ids.Key(value);
      else
        fObj.fStreamID = value.toString();
    }
  }

  // Whether the buttons pass must look at a line: a button key ("BtnPoints", "ButtonCount"),
  // or a line that may open a block ("Data", or "={" anywhere), whose lines the pass steps
  // over so that none of them is taken for a key. No other character folds to "b" or "d".
  static bool MayMatterToButtons(QStringView line) {
    const char16_t* p = line.utf16();
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n && p[i] <= u' ') ++i;
    if (i < n && ((p[i] | 0x20) == u'b' || (p[i] | 0x20) == u'd')) return true;
    return Find(line, u'{', i) >= 0;
  }

  // A key of the text against a name, case folded; most keys differ in length already.
  static bool IsKey(QStringView key, QLatin1String name) {
    if (key.size() != name.size()) return false;
    const auto lower = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (qsizetype i = 0; i < key.size(); ++i) {
      char32_t k = key[i].unicode();
      // Other characters fold as Unicode folds them (the Kelvin sign is a "k").
      if (k >= 0x80) k = QChar::toCaseFolded(k);
      if (lower(k) != lower(char32_t(uchar(name[i].toLatin1())))) return false;
    }
    return true;
  }

  // A published property's name, exactly (names are ASCII and spelt one way).
  template <qsizetype N>
  static bool IsName(const TPropInfo& info, const char (&name)[N]) {
    if (info.Name.size() != N - 1) return false;
    const QChar* p = info.Name.constData();
    for (qsizetype i = 0; i < N - 1; ++i)
      if (p[i].unicode() != char16_t(name[i])) return false;
    return true;
  }

  // Steps over the block lines a key begins, as the pass that applies them will read them.
  void SkipBlock(QStringView key, QStringView line, TDocLines& lines) const {
    const bool dotted = Find(key, u'.', 1) > 0;
    const bool data = !dotted && IsKey(key, QLatin1String("Data"));
    const bool text = !dotted && OpensBlock(line);
    if (!data && !text) return;  // most lines: no block, and no look-up needed
    const TPropInfo* info = dotted ? nullptr : FindProp(&fObj, key);
    if (info) {
      if (info->Kind == TPropKind::StringList && text) {
        while (lines.InSection() && lines.Current() != QLatin1String("}")) lines.Next();
        if (lines.InSection()) lines.Next();
      }
      return;
    }
    if (data)
      while (lines.InSection() && lines.Current().size() >= 4) lines.Next();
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
  void ApplySubObjectKey(QStringView key, QStringView value) {
    const qsizetype dot = Find(key, u'.');
    const TPropTarget held = HeldObject(key.first(dot));
    const TPropInfo* found = held ? FindProp(held, key.sliced(dot + 1).left(kMaxSubPropertyName)) : nullptr;
    if (!found || !IsTextKind(found->Kind)) return;
    const TPropInfo& inner = *found;
    if (held.As<TPen>() && IsName(inner, "Width")) {
      int v;
      if (ParseIntText(value, &v) && v > kMaxDocPenWidth) Refuse(key, value);
    }
    if (held.As<TFont>() && (IsName(inner, "Size") || IsName(inner, "Height"))) {
      // An absurd font size is clamped: the text stays, drawn at the largest size we allow.
      int v;
      if (ParseIntText(value, &v)) {
        TrySetPropInt(held, inner, std::clamp(v, -kMaxDocFontSize, kMaxDocFontSize));
        return;
      }
    }
    // A value that does not fit is skipped, as the line is lost when a setter throws.
    TrySetPropText(held, inner, value);
  }

  // The object a published object property holds ("Pen" of "Pen.Color"), or null. The keys of
  // one held object follow one another, so the last one is remembered.
  TPropTarget HeldObject(QStringView name) {
    if (!fHeldName.isNull() && name == fHeldName) {
      // A referenced object may be gone; what the object holds inside itself lives with it.
      if (!fHeld.IsGadget() && !fHeldGuard) fHeld = TPropTarget();
      return fHeld;
    }
    fHeldName = name;
    fHeld = TPropTarget();
    const TPropInfo* outer = FindProp(&fObj, name);
    if (outer && IsObjectKind(outer->Kind)) fHeld = GetHeldProp(&fObj, *outer);
    fHeldGuard = fHeld.Object();
    return fHeld;
  }

  void ApplyPropertyKey(const TPropInfo& info, QStringView line, QStringView value, TDocLines& lines) {
    if (IsTextKind(info.Kind)) {
      QString clamped;
      TrySetPropText(&fObj, info, CheckDocumentLimits(info, value, clamped));
    } else if (info.Kind == TPropKind::Reference) {
      const QMetaObject* cls = PropObjectClass(info);
      // An empty value names no object (objects without an ObjId have an empty identifier).
      if (tDocumentRead && cls && cls->inherits(&TDrawObject::staticMetaObject) && !value.isEmpty()) {
        tDocumentRead->Claim(kPendingMemory);
        tDocumentRead->Pending.push_back(TPendingRef{&fObj, &info, tDocumentRead->Ids.Key(value)});
      }
    } else if (info.Kind == TPropKind::StringList) {
      ReadTextLines(GetHeldProp(&fObj, info).As<TStrings>(), line, lines);
    }
  }

  [[noreturn]] static void Refuse(QStringView key, QStringView value) {
    throw EToolkitError(
        QStringLiteral("%1=%2 is beyond what a document may hold").arg(key.toString(), value.left(80).toString()));
  }

  // Counts, sizes and places beyond what a document may use are refused like values that do
  // not parse; a padding beyond the coordinates is clamped to them. How many pixels an object
  // covers is no reason: the editor makes objects of any size, and a document it wrote must
  // read back as written. Returns the
  // text to set: value itself, or the clamped value made in storage.
  QStringView CheckDocumentLimits(const TPropInfo& info, QStringView value, QString& storage) const {
    const bool count = IsName(info, "ButtonCount");
    const bool width = IsName(info, "Width"), height = IsName(info, "Height");
    const bool pos = IsName(info, "Left") || IsName(info, "Top");
    const bool padding = IsName(info, "Padding");
    if (!count && !width && !height && !pos && !padding) return value;
    int v;
    if (!ParseIntText(value, &v)) return value;  // the setter refuses it
    if (padding) return storage = QString::number(std::clamp(v, -kMaxDocCoordinate, kMaxDocCoordinate));
    if (pos) {
      if (!IsDocCoordinate(v)) Refuse(info.Name, value);
      return value;
    }
    if (count && v > kMaxDocButtonCount) Refuse(info.Name, value);
    if ((width || height) && (v < 0 || v > kMaxDocCoordinate)) Refuse(info.Name, value);
    return value;
  }

  // The lines of a string-list block, from the cursor up to a line that is exactly "}" (which
  // is consumed) or the end of the section.
  void ReadTextLines(TStrings* list, QStringView line, TDocLines& lines) {
    if (!OpensBlock(line)) return;
    QStringList read;
    for (; lines.InSection() && lines.Current() != QLatin1String("}"); lines.Next()) {
      const QStringView text = lines.Current().mid(2, kMaxTextLineLength);
      Claim(TextLineMemory(text.size()));
      if (list) read.append(text.toString());
    }
    if (lines.InSection()) lines.Next();
    if (!list) return;
    // One change notification for the whole block, however many lines it has.
    list->BeginUpdate();
    const auto done = qScopeGuard([list] { list->EndUpdate(); });
    for (const QString& s : read) list->Add(s);
  }

  void ReadBtnPoints(QStringView value) {
    std::vector<TPoint> pts = fObj.BtnPoints;
    qsizetype pos = 0;
    for (int idx = 0; idx < fObj.fBtnCount && pos < value.size(); ++idx) {
      const qsizetype open = Find(value, u'(', pos);
      if (open < 0) break;
      qsizetype comma = Find(value, u',', open + 1);
      if (comma < 0) comma = value.size();
      qsizetype close = Find(value, u')', comma + 1);
      if (close < 0) close = value.size();
      pts[idx] = TPoint(ParseCoordinate(value.mid(open + 1, comma - open - 1)),
                        ParseCoordinate(value.mid(comma + 1, close - comma - 1)));
      pos = close + 1;
    }
    fObj.BtnPoints = std::move(pts);
  }

  // The hexadecimal lines of a data block: every following line of at least 4 characters. The
  // shorter line that ends the block is read as a line of its own.
  void ReadDataBlock(TDocLines& lines) {
    TMemoryStream* stream = fObj.fDataStream;
    if (stream) stream->Clear();
    // However the block ends (whole, damaged, empty or refused), the object is told what its
    // data now is: a picture decoded from an earlier block must not stay on show while the
    // data that a save writes is gone.
    const auto told = qScopeGuard([&] {
      if (!stream) return;
      stream->SetPosition(0);
      fObj.BinaryDataLoaded();
    });
    QByteArray packed;
    bool damaged = false;
    for (; lines.InSection() && lines.Current().size() >= 4; lines.Next()) {
      if (!stream || damaged) continue;
      const QByteArray bytes = HexLineToBytes(lines.Current());
      if (bytes.isEmpty())
        damaged = true;  // the data stays empty
      else
        packed.append(bytes);
    }
    if (!stream || damaged || packed.isEmpty()) return;
    QByteArray raw;
    const qint64 claimed = tDocumentRead ? tDocumentRead->Claimed : 0;
    const qint64 limit = std::clamp<qint64>(kMaxDocMemory - claimed, 0, kMaxDataBlockSize);
    bool overLimit = false;
    if (!InflateDataBlock(packed, &raw, limit, &overLimit)) {
      // Beyond what the read may still claim: the document is too large, not damaged.
      if (overLimit && limit < kMaxDataBlockSize) throw TReadBudgetExceeded{};
      throw EToolkitError("The data block is damaged");
    }
    Claim(raw.size());
    stream->Write(raw);
  }

  enum class TPass { Buttons, Rest };
  TDrawObject& fObj;
  TPass fPass = TPass::Rest;
  // The last held object looked up, by its name as the text spells it. A setter may replace
  // what a property holds, so a referenced object is guarded.
  QStringView fHeldName;
  TPropTarget fHeld;
  QPointer<QObject> fHeldGuard;
};

void TDrawObject::LoadFromPropStrings() {
  // A copy: a setter may write the object's own list while we read it.
  const QStringList lines = fPropStrings;
  TListLines cursor(lines);
  TPropTextReader(*this).Load(cursor);
}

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

namespace {

// Writes each object once, in list order, through write.
void WriteObjects(const QList<TDrawObject*>& Objects, const std::function<void(TDrawObject*)>& write) {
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
  // The identifiers' text is held in one buffer for the write, which every object's
  // identifier refers to instead of a string of its own.
  std::unique_ptr<char16_t[]> ids(new char16_t[size_t(objects.size()) * 8]);
  const auto clearIds = qScopeGuard([&objects] {
    for (TDrawObject* o : objects) o->SetStreamID(QString());
  });
  for (int n = 0; n < objects.size(); ++n) {
    // Eight upper-case hexadecimal digits.
    char16_t* id = ids.get() + size_t(n) * 8;
    for (int i = 7, v = n + 1; i >= 0; --i, v >>= 4) id[i] = u"0123456789ABCDEF"[v & 15];
    objects[n]->SetStreamID(QString::fromRawData(reinterpret_cast<const QChar*>(id), 8));
  }
  for (TDrawObject* o : objects) write(o);
}

}  // namespace

void SaveObjectsToStrings(const QList<TDrawObject*>& Objects, QStringList& Strings) {
  Strings.reserve(Strings.size() + Objects.size() * 32);
  WriteObjects(Objects, [&Strings](TDrawObject* o) {
    o->SaveToPropStrings();
    Strings.append(o->PropStrings());
    Strings.append(QString());
    // The object's own copy is not needed once the document holds the lines.
    o->PropStrings().clear();
  });
}

namespace {
// The document as UTF-8 bytes after prefix, every line ended by CR LF; sent to sink as it is
// written when one is given (the result is then empty).
QByteArray WriteDocumentUtf8(const QList<TDrawObject*>& Objects, QByteArrayView prefix, QIODevice* sink = nullptr) {
  // A box with a line of text takes about 420 bytes, a glued line about 380.
  qsizetype expected = qsizetype(Objects.size()) * 448;
  if (sink) expected = std::min(expected, TDocText::kSinkPiece + TDocText::kSinkPiece / 4);
  TDocText text(expected, prefix);
  text.SendTo(sink);
  TDocText* outer = tDocumentText;
  tDocumentText = &text;
  const auto restore = qScopeGuard([outer] { tDocumentText = outer; });
  WriteObjects(Objects, [&text](TDrawObject* o) {
    o->SaveToPropStrings();
    text.EndLine();
  });
  text.Flush();
  return text.Take();
}
}  // namespace

QString SaveObjectsToText(const QList<TDrawObject*>& Objects) { return QString::fromUtf8(SaveObjectsToUtf8(Objects)); }

QByteArray SaveObjectsToUtf8(const QList<TDrawObject*>& Objects) { return WriteDocumentUtf8(Objects, {}); }

// ---- The document reader ----

namespace {

// Names the objects of one read as AssignUniqueName would: a taken, empty or invalid name
// becomes the class name without its first letter and the first free number. The search for
// the free number resumes where the last one for that class stopped, so pasting thousands of
// copies of one object does not try every taken number again for each copy.
class TNameIndex {
 public:
  // Names an object that has no name yet.
  void Name(TDrawObject* obj, QStringView wanted) {
    if (!wanted.isEmpty() && obj->SetNameIfFree(wanted.toString())) return;
    TNext& next = fNext[obj->metaObject()];
    if (next.Base.isEmpty()) next.Base = QString::fromLatin1(obj->metaObject()->className()).mid(1);
    next.Number = std::max(next.Number, 1);
    // Candidates are built on the stack; stems beyond it take a string each.
    char16_t buffer[128];
    const qsizetype stem = next.Base.size();
    const bool onStack = stem + 12 <= qsizetype(std::size(buffer));
    if (onStack) std::copy_n(reinterpret_cast<const char16_t*>(next.Base.constData()), stem, buffer);
    for (;; ++next.Number) {
      char digits[16];
      const qsizetype length = AppendDecimal(digits, next.Number) - digits;
      QString name;
      if (onStack) {
        std::copy_n(digits, length, buffer + stem);
        name = QString(reinterpret_cast<const QChar*>(buffer), stem + length);
      } else {
        name = next.Base + QLatin1String(digits, length);
      }
      if (obj->SetNameIfFree(name)) {
        ++next.Number;  // taken now: the next search starts after it
        return;
      }
    }
  }

  // A section may rename its object through a Name line; the name it had may be the first
  // free one again.
  void Renamed(const QString& before, const QString& after) {
    if (before.compare(after, Qt::CaseInsensitive) != 0) fNext.clear();
  }

 private:
  // Per class: the stem of its names (the class name without its first letter) and where the
  // search for a free number resumes.
  struct TNext {
    QString Base;
    int Number = 0;
  };
  QHash<const QMetaObject*, TNext> fNext;
};

// Creates the object a section header names; null when the class is unknown, not a diagram
// object, or cannot be made.
TDrawObject* CreateFromHeader(QStringView className, QObject* owner) {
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


// Why an object read from a document cannot be kept (a place or size beyond what documents
// may hold, as a line grown button by button far past the coordinates would have), or an
// empty text when it can.
QString DamageOf(const TDrawObject& o) {
  for (const TPoint& p : o.Buttons())
    if (!IsDocCoordinate(p.X) || !IsDocCoordinate(p.Y))
      return QStringLiteral("a button lies at (%1,%2), beyond the coordinates a document may use").arg(p.X).arg(p.Y);
  if (!IsDocCoordinate(o.Left()) || !IsDocCoordinate(o.Top()))
    return QStringLiteral("it is placed at (%1,%2), beyond the coordinates a document may use")
        .arg(o.Left())
        .arg(o.Top());
  return QString();
}

// Leaves a damaged object out of the read, saying so on standard error: the rest of the
// document is kept.
void DropDamaged(TDrawObject* obj, const QString& section, qint64 lineNumber, const QString& why) {
  std::fprintf(stderr, "vellumo: the object of section %s (line %lld) is damaged and left out: %s\n",
               qPrintable(section.left(200)), static_cast<long long>(lineNumber), qPrintable(why));
  delete obj;
}

QString TooLargeMessage() {
  return QStringLiteral("The document is too large to read: its objects would need more than %1 MiB of memory.")
      .arg(kMaxDocMemory / (1024 * 1024));
}

void LoadObjects(TDocLines& lines, QObject* Owner, TControlHost* Parent,
                 const std::function<void(TDrawObject*)>& OnObjectLoaded) {
  if (!Owner || !Parent) return;
  TDocumentRead read;
  TDocumentRead* outer = tDocumentRead;
  tDocumentRead = &read;
  const auto end = qScopeGuard([&] { tDocumentRead = outer; });
  // What the read made, in order: plain pointers, as only the read itself deletes its objects
  // until they are handed over, and a deque, which grows without copying what it holds.
  struct TLoaded {
    TDrawObject* Obj;
    qint64 Line;  // of its section header
    quint64 Id;
  };
  std::deque<TLoaded> loaded;
  // The header of the section being read, in one buffer kept from section to section.
  QString headerText;

  try {
    TNameIndex names;
    while (!lines.AtEnd() && !lines.AtSectionStart()) lines.Next();
    while (!lines.AtEnd()) {
      const QStringView header = lines.Current();
      const qint64 headerLine = lines.LineNumber();
      const qsizetype colon = Find(header, u':');
      TDrawObject* obj = colon < 0 ? nullptr : CreateFromHeader(header.sliced(1, colon - 1), Owner);
      if (!obj) {
        lines.Next();
        while (lines.InSection()) lines.Next();
        continue;
      }
      headerText.resize(0);
      headerText.append(header);
      loaded.push_back(TLoaded{obj, headerLine, TIdKeys::kNone});
      // Every object counts, however little its text asks for.
      read.Claim(kObjectMemory);
      obj->SetParent(Parent);
      // A header name that is taken, empty or not a valid identifier gets a fresh name: refusing
      // it would lose the rest of the document.
      QStringView wanted = QStringView(headerText).sliced(colon + 1);
      if (!wanted.isEmpty()) wanted.chop(1);  // the closing bracket
      names.Name(obj, wanted);
      const QString named = obj->Name();
      const size_t pendingBefore = read.Pending.size();
      read.ObjectId = TIdKeys::kNone;
      TPropTextReader(*obj).Load(lines);
      names.Renamed(named, obj->Name());
      // A Name line may have cleared the name; every loaded object keeps one.
      if (obj->Name().isEmpty()) names.Name(obj, QStringView());
      const QString damage = DamageOf(*obj);
      if (!damage.isEmpty()) {
        loaded.pop_back();
        // Its references go with it.
        read.Pending.resize(pendingBefore);
        DropDamaged(obj, headerText, headerLine, damage);
        continue;
      }
      loaded.back().Id = read.ObjectId;
      read.Claim(ObjectMemory(*obj));
      // A large document grows the heap many times over while it is read.
      if (loaded.size() % 256 == 0) KeepHeapOnLargePages();
    }
  } catch (const TReadBudgetExceeded&) {
    // Nothing of a document that cannot be read whole stays behind.
    for (const TLoaded& l : loaded) delete l.Obj;
    loaded.clear();
    throw EToolkitError(TooLargeMessage());
  } catch (const TDocumentReadFailed&) {
    for (const TLoaded& l : loaded) delete l.Obj;
    loaded.clear();
    throw;
  }

  // Each identifier names the first object that bears it, in load order: the identifiers
  // sorted with their place in the list, stably, so the first of equal ones is the earliest.
  std::vector<std::pair<quint64, TDrawObject*>> byId;
  byId.reserve(loaded.size());
  for (const TLoaded& l : loaded)
    if (l.Id != TIdKeys::kNone) byId.emplace_back(l.Id, l.Obj);
  std::stable_sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto objectOf = [&byId](quint64 id) -> TDrawObject* {
    const auto it = std::lower_bound(byId.begin(), byId.end(), id, [](const auto& e, quint64 v) { return e.first < v; });
    return it != byId.end() && it->first == id ? it->second : nullptr;
  };
  QSet<TDrawObject*> attached;
  for (const TPendingRef& ref : read.Pending) {
    TDrawObject* target = objectOf(ref.Id);
    if (!target) continue;
    const QMetaObject* cls = PropObjectClass(*ref.Prop);
    if (!cls || !target->metaObject()->inherits(cls)) continue;
    TPropTextReader::HoldRouting(*ref.Owner, true);
    try {
      SetObjectProp(ref.Owner, *ref.Prop, target);
      attached.insert(ref.Owner);
    } catch (const std::exception&) {
      // The reference is dropped; the end stays where the text put it.
    }
    TPropTextReader::HoldRouting(*ref.Owner, false);
  }
  read.Pending = {};
  byId = {};
  // Each attached line is routed once, with all its ends in place.
  for (const TLoaded& l : loaded)
    if (auto* line = qobject_cast<TConnector*>(l.Obj); line && attached.contains(line) && line->IsConnected())
      line->UpdateConnectionPoints(nullptr);

  for (const TLoaded& l : loaded) {
    // A line attached to solids far apart may now reach beyond the coordinates.
    if (attached.contains(l.Obj)) {
      const QString damage = DamageOf(*l.Obj);
      if (!damage.isEmpty()) {
        DropDamaged(l.Obj, QStringLiteral("[%1:%2]").arg(DocClassName(l.Obj), l.Obj->Name()), l.Line, damage);
        continue;
      }
    }
    if (OnObjectLoaded) OnObjectLoaded(l.Obj);
  }
}

}  // namespace

void LoadObjectsFromStrings(const QStringList& Strings, QObject* Owner, TControlHost* Parent,
                            const std::function<void(TDrawObject*)>& OnObjectLoaded) {
  TListLines lines(Strings);
  LoadObjects(lines, Owner, Parent, OnObjectLoaded);
}

void LoadObjectsFromText(QStringView Text, QObject* Owner, TControlHost* Parent,
                         const std::function<void(TDrawObject*)>& OnObjectLoaded) {
  TTextLines lines(Text);
  LoadObjects(lines, Owner, Parent, OnObjectLoaded);
}

bool DocumentReadInProgress() { return tDocumentRead != nullptr; }

// ---- Document files ----

bool LoadDocumentFile(const QString& path, QObject* Owner, TControlHost* Parent,
                      const std::function<void(TDrawObject*)>& OnObjectLoaded, QString* error) {
  TDocumentFileReader file;
  if (!file.Open(path, error)) return false;
  // The first bytes tell the encoding; a byte-order mark is never split.
  QByteArray head;
  while (head.size() < 3) {
    const qsizetype n = file.Read(&head, 64 * 1024, error);
    if (n < 0) return false;
    if (n == 0) break;
  }
  try {
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
      // UTF-16 (which the editor never writes) is decoded whole.
      TDocumentContent content;
      if (!ReadDocumentContent(path, &content, error)) return false;
      if (content.Bytes.isEmpty()) {
        LoadObjectsFromText(content.Text, Owner, Parent, OnObjectLoaded);
      } else {
        TEncodedLines lines(content.Bytes, content.Utf8);
        LoadObjects(lines, Owner, Parent, OnObjectLoaded);
      }
    } else {
      const bool utf8 = head.startsWith(kUtf8ByteOrderMark);
      if (utf8) head.remove(0, kUtf8ByteOrderMark.size());
      TEncodedLines lines(&file, std::move(head), utf8);
      LoadObjects(lines, Owner, Parent, OnObjectLoaded);
    }
  } catch (const TDocumentReadFailed& failed) {
    if (error) *error = failed.Message;
    return false;
  } catch (const EToolkitError& e) {
    // A header name the toolkit refuses cannot reach here (such names are replaced), so this
    // is a document too large to read.
    if (error) *error = QStringLiteral("Cannot open the document \"%1\": %2").arg(QDir::toNativeSeparators(path), e.Message());
    return false;
  }
  return true;
}

bool SaveDocumentFile(const QString& path, const QList<TDrawObject*>& Objects, QString* error) {
  return WriteDocumentStream(
      path, [&Objects](QIODevice& out) { WriteDocumentUtf8(Objects, kUtf8ByteOrderMark, &out); }, error);
}

qint64 RefitPixels(const TDrawObject& Obj) { return RefitPixels(Obj.Buttons(), Obj.Margin()); }

QList<TDrawObject*> DrawObjectsOf(const TControlHost* Parent) {
  QList<TDrawObject*> out;
  if (!Parent) return out;
  for (TControl* c : Parent->Controls())
    if (auto* o = qobject_cast<TDrawObject*>(c)) out.append(o);
  return out;
}
