// Property text and documents: every value kind through the writer and the reader, the
// reader's rules for damaged and hostile text, the document reader's naming and reference
// fix-ups, Clone, and the document file helpers.
#include "proptext.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "controls.h"
#include "docfile.h"
#include "drawobject.h"
#include "props.h"
#include "registry.h"
#include "tstrings.h"

// Test-only diagram classes (registered under their own names below).

// A line-like object with a published property of every kind the reader handles.
class TProbe : public TDrawObject {
  Q_OBJECT
  Q_CLASSINFO("ColorProps", "Tint")
  Q_PROPERTY(int ButtonCount READ ButtonCount WRITE SetButtonCount)
  Q_PROPERTY(int Count MEMBER fCount)
  Q_PROPERTY(int Tint MEMBER fTint)
  Q_PROPERTY(bool Flag MEMBER fFlag)
  Q_PROPERTY(vcl::TBrushStyle Hatch MEMBER fHatch)
  Q_PROPERTY(vcl::TFontStyles Styles MEMBER fStyles)
  Q_PROPERTY(QString Caption MEMBER fCaption)
  Q_PROPERTY(TStrings* Lines READ Lines)
  Q_PROPERTY(TFont* Font READ Font)
  Q_PROPERTY(TProbe* Link READ Link WRITE SetLink)

 public:
  // The lines list calls OwnerChanged on each change, so LinesChanges lets a test tell whether a
  // text block arrived as one change or as one per line.
  Q_INVOKABLE explicit TProbe(QObject* owner) : TDrawObject(owner) {
    fLines.OwnerChanged = [this] { ++LinesChanges; };
  }
  // Gives the published ButtonCount property a writer, so the reader can set the button count by
  // name through SetBtnCount.
  void SetButtonCount(int n) { SetBtnCount(n); }
  // Writes one button point in place; the tests first size the buttons with SetButtonCount, so i
  // stays below the count.
  void SetBtn(int i, TPoint p) { BtnPoints[i] = p; }
  // Hands out the probe's own list, so lines read from a block land in fLines and fire
  // OwnerChanged.
  TStrings* Lines() { return &fLines; }
  TProbe* Link() const { return fLink; }
  void SetLink(TProbe* p) { fLink = p; }

  // The base writes the header and the common lines first; each probe property then adds one key
  // line. Hatch and Styles go through the generic property-info path, so their text comes from the
  // enum and set types, e.g. "Styles=fsBold,fsStrikeOut". An empty Lines list writes no block.
  // Link is written only when its target has a StreamID, so outside a document write the reference
  // is dropped.
  void SaveToPropStrings() override {
    TDrawObject::SaveToPropStrings();
    AddPropString(QStringLiteral("Count"), QString::number(fCount));
    AddPropString(QStringLiteral("Tint"), ColorToPropText(fTint));
    AddPropString(QStringLiteral("Flag"), BoolToPropText(fFlag));
    for (const char* name : {"Hatch", "Styles"}) {
      TPropInfo info;
      FindPropInfo(this, QLatin1String(name), &info);
      AddPropString(QLatin1String(name), GetPropText(this, info));
    }
    AddPropString(QStringLiteral("Caption"), fCaption);
    // The block opens with "Lines={", indents each item by two spaces and closes with a lone "}",
    // so items that look like keys or braces stay text.
    if (fLines.Count() > 0) {
      AddPropString(QStringLiteral("Lines"), QStringLiteral("{"));
      for (const QString& s : fLines.List()) AddPropString(QString(), QStringLiteral("  ") + s);
      AddPropString(QString(), QStringLiteral("}"));
    }
    // Sub-object properties are written as dotted keys, which the reader matches as Font.Name and
    // Font.Size.
    AddPropString(QStringLiteral("Font.Name"), Font()->Name());
    AddPropString(QStringLiteral("Font.Size"), QString::number(Font()->Size()));
    if (fLink && !fLink->StreamID().isEmpty()) AddPropString(QStringLiteral("Link"), fLink->StreamID());
  }

  // Public so tests can set and check the values directly, without going through property names.
  int fCount = 0;
  int fTint = 0;
  bool fFlag = false;
  vcl::TBrushStyle fHatch = bsSolid;
  vcl::TFontStyles fStyles;
  QString fCaption;
  // Counts OwnerChanged calls on fLines; set in the constructor, never by the reader.
  int LinesChanges = 0;

 private:
  TStrings fLines;
  // A QPointer reads as null once the linked probe is destroyed, so Link() never returns a
  // dangling pointer.
  QPointer<TProbe> fLink;
};

// An object that carries binary data, like a picture.
class TDataProbe : public TDrawObject {
  Q_OBJECT
 public:
  // Installs the member stream as the object's data stream, so a Data block has somewhere to go.
  // The destructor clears it before fStream, a member, is destroyed after the destructor body.
  Q_INVOKABLE explicit TDataProbe(QObject* owner) : TDrawObject(owner) { SetDataStream(&fStream); }
  ~TDataProbe() override { SetDataStream(nullptr); }
  // Records each notice and the bytes present at that moment, so tests can check that damaged
  // blocks also cause exactly one notice, with empty data.
  void BinaryDataLoaded() override {
    ++Loads;
    LoadedBytes = DataStream()->Data();
  }
  int Loads = 0;
  QByteArray LoadedBytes;

 private:
  TMemoryStream fStream;
};

// A registered component that is not a diagram object.
class TNotShape : public TComponent {
  Q_OBJECT
 public:
  // Registered but not a TDrawObject, so a section naming it must produce no object.
  explicit TNotShape(QObject* owner) : TComponent(owner) {}
};

namespace {

// Splits on '\n' only, so "a\nb" gives {"a", "b"} and a trailing newline gives a final empty line.
QStringList Lines(const QString& text) { return text.split(QLatin1Char('\n')); }

// Bytes that zlib cannot shrink much.
QByteArray NoisyBytes(int n) {
  // A linear congruential generator with a fixed seed, so the same n always gives the same bytes.
  // The multiply wraps modulo 2^32, and the shift keeps the high bits, whose period is far longer
  // than that of the low ones.
  QByteArray out(n, Qt::Uninitialized);
  uint32_t seed = 777;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    out[i] = static_cast<char>(seed >> 23);
  }
  return out;
}

// Each test gets a fresh owner, which owns the objects, and a fresh host, which is their parent on
// the surface.
class PropTextTest : public ::testing::Test {
 protected:
  // The reader creates objects from the class name in a section header, so the probe classes must
  // be registered before any test reads text.
  static void SetUpTestSuite() {
    RegisterComponentClass<TProbe>();
    RegisterComponentClass<TDataProbe>();
    RegisterComponentClass<TNotShape>();
  }

  // Creates an object with the fixture's owner and parent; the name is set only when one is given.
  template <class T>
  T* Add(const QString& name = QString()) {
    auto* o = new T(&owner);
    o->SetParent(&host);
    if (!name.isEmpty()) o->SetName(name);
    return o;
  }

  // Loads document text onto the surface; returns the objects in the order of the callback.
  QList<TDrawObject*> Load(const QStringList& lines) {
    QList<TDrawObject*> got;
    LoadObjectsFromStrings(lines, &owner, &host, [&](TDrawObject* o) { got.append(o); });
    return got;
  }
  QList<TDrawObject*> Load(const QString& text) { return Load(Lines(text)); }

  // A failed cast records a non-fatal failure and returns null.
  template <class T>
  static T* As(TDrawObject* o) {
    auto* t = qobject_cast<T*>(o);
    EXPECT_NE(t, nullptr);
    return t;
  }

  // Applies one section to an object outside a document read.
  static void Apply(TDrawObject* o, const QString& text) {
    o->PropStrings() = Lines(text);
    o->LoadFromPropStrings();
  }

  QObject owner;
  TControlHost host;
};

// ---- every kind through writer and reader ----

TEST_F(PropTextTest, EveryValueKindSurvivesWriteAndRead) {
  auto* a = Add<TProbe>(QStringLiteral("Probe7"));
  // Left, top, width, height: the loaded BoundsRect must be (-33, 44, -33+140=107, 44+170=214).
  a->SetBounds(-33, 44, 140, 170);
  a->SetButtonCount(3);
  a->SetBtn(0, TPoint(6, 6));
  a->SetBtn(1, TPoint(-20, 150));
  a->SetBtn(2, TPoint(94, 40));
  a->SetButtonSize(7);
  a->SetColor(0x123456);
  a->SetColorShadow(clBtnFace);  // a system colour is written as its RGB value
  a->Pen()->SetColor(0x00ABCDEF);
  a->Pen()->SetStyle(psDashDot);
  a->Pen()->SetWidth(5);
  a->SetShadowSize(9);
  a->SetUseHitTest(false);
  a->fCount = -12345;
  a->fTint = 0x00FF8000;
  a->fFlag = true;
  a->fHatch = bsDiagCross;
  a->fStyles = fsBold | fsStrikeOut;
  a->fCaption = QStringLiteral("  spaced \u00e9 text = [x]");
  a->Lines()->SetList({QStringLiteral("first"), QString(), QStringLiteral("  third")});
  a->Font()->SetName(QStringLiteral("DejaVu Sans"));
  a->Font()->SetSize(14);

  a->SaveToPropStrings();
  const QStringList text = a->PropStrings();
  // The header line names the class and the object's name.
  EXPECT_EQ(text.first(), QStringLiteral("[TProbe:Probe7]"));
  // Each pair is followed by a space, including the last.
  EXPECT_TRUE(text.contains(QStringLiteral("BtnPoints=(6,6) (-20,150) (94,40) ")));
  // A colour is "$" followed by eight upper-case hex digits, zero-padded.
  EXPECT_TRUE(text.contains(
      QStringLiteral("ColorShadow=$") + QStringLiteral("%1").arg(ColorToRGB(clBtnFace), 8, 16, QLatin1Char('0')).toUpper()));
  EXPECT_TRUE(text.contains(QStringLiteral("Pen.Style=psDashDot")));
  EXPECT_TRUE(text.contains(QStringLiteral("Styles=fsBold,fsStrikeOut")));
  EXPECT_FALSE(text.join(QLatin1Char('\n')).contains(QLatin1String("ObjId")));  // only while a document is written

  // The copy gets no parent and no name; it only reads the text.
  auto* b = new TProbe(&owner);
  b->PropStrings() = text;
  b->LoadFromPropStrings();
  EXPECT_EQ(b->ButtonCount(), 3);
  EXPECT_EQ(b->Buttons(), a->Buttons());
  EXPECT_EQ(b->BoundsRect(), TRect(-33, 44, 107, 214));
  EXPECT_EQ(b->ButtonSize(), 7);
  EXPECT_EQ(b->Color(), 0x123456);
  EXPECT_EQ(b->ColorShadow(), ColorToRGB(clBtnFace));
  EXPECT_EQ(b->Pen()->Color(), 0x00ABCDEF);
  EXPECT_EQ(b->Pen()->Style(), psDashDot);
  EXPECT_EQ(b->Pen()->Width(), 5);
  EXPECT_EQ(b->ShadowSize(), 9);
  EXPECT_FALSE(b->UseHitTest());
  EXPECT_EQ(b->fCount, -12345);
  EXPECT_EQ(b->fTint, 0x00FF8000);
  EXPECT_TRUE(b->fFlag);
  EXPECT_EQ(b->fHatch, bsDiagCross);
  EXPECT_EQ(b->fStyles, fsBold | fsStrikeOut);
  EXPECT_EQ(b->fCaption, a->fCaption);
  EXPECT_EQ(b->Lines()->List(), a->Lines()->List());
  EXPECT_EQ(b->LinesChanges, 1);  // the whole block is one change
  EXPECT_EQ(b->Font()->Name(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(b->Font()->Size(), 14);

  // The loaded object keeps the bounds and buttons of the text: no refit is pending and the
  // snapshot is of the loaded geometry.
  EXPECT_FALSE(b->IsReSizeNeeded());
  EXPECT_TRUE(b->IsUpdateNeeded());
  // The snapshot bitmap is sized to the loaded width and height.
  EXPECT_EQ(b->Bitmap()->Width(), 140);
  EXPECT_EQ(b->Bitmap()->Height(), 170);
  EXPECT_EQ(b->SavedSizeInfo().SavedPts, a->Buttons());
  EXPECT_EQ(b->SavedSizeInfo().SavedLeft, -33);

  // Writing the loaded object gives the same text.
  b->SaveToPropStrings();
  // The header is skipped because b has no name, so only its header line can differ.
  EXPECT_EQ(b->PropStrings().mid(1), text.mid(1));
}

// Keys are trimmed and matched without case, and Caption keeps the spaces around its value. The
// lines after Tint must change nothing. ".Count=7" must not reach Count, or the 42 check fails,
// and neither dotted keys into the list or the reference, nor lines without a key or an '=', may
// disturb the values checked below.
TEST_F(PropTextTest, KeysAndValuesAreTrimmedAsDocumentedAndMatchedWithoutCase) {
  auto* p = Add<TProbe>();
  Apply(p, QStringLiteral("[tprobe:x]\n"
                          "  count \t= 42 \n"
                          "CAPTION=  keeps spaces  \n"
                          "flag=true\n"
                          "hatch=BSCROSS\n"
                          "styles=[fsItalic, fsUnderline]\n"
                          "pen.color=$000000FF\n"
                          "Tint=\t$00010203\t\n"
                          "no equals sign here\n"
                          "=orphan value\n"
                          "\n"
                          "Bogus=1\n"
                          ".Count=7\n"
                          "Pen.Bogus=3\n"
                          "Lines.Count=5\n"
                          "Link.Count=5"));
  EXPECT_EQ(p->fCount, 42);
  EXPECT_EQ(p->fCaption, QStringLiteral("  keeps spaces  "));
  EXPECT_TRUE(p->fFlag);
  EXPECT_EQ(p->fHatch, bsCross);
  EXPECT_EQ(p->fStyles, fsItalic | fsUnderline);
  EXPECT_EQ(p->Pen()->Color(), 0x000000FF);
  // The tab-padded "$" value still reads as hex.
  EXPECT_EQ(p->fTint, 0x00010203);
}

// ---- damaged lines ----

TEST_F(PropTextTest, ABadLineIsLostAndTheRestApplies) {
  // Each case is one bad line and the value its field must hold after reading it.
  struct Case {
    const char* line;
    std::function<void(TProbe*)> check;
  };
  // Plain damage comes first: text where a number belongs, values out of range, unknown enum or
  // set members, an int that overflows, and a zero count. The hostile cases after it would ask for
  // huge counts or sizes.
  const Case cases[] = {
      {"Left=abc", [](TProbe* p) { EXPECT_EQ(p->Left(), 0); }},
      {"ButtonSize=20", [](TProbe* p) { EXPECT_EQ(p->ButtonSize(), 4); }},
      {"ShadowSize=-99", [](TProbe* p) { EXPECT_EQ(p->ShadowSize(), -50); }},
      {"Hatch=bsNoSuchStyle", [](TProbe* p) { EXPECT_EQ(p->fHatch, bsSolid); }},
      {"Styles=fsBold,fsHeavy", [](TProbe* p) { EXPECT_EQ(p->fStyles, TFontStyles()); }},
      {"Flag=maybe", [](TProbe* p) { EXPECT_FALSE(p->fFlag); }},
      {"Tint=99999999999", [](TProbe* p) { EXPECT_EQ(p->fTint, 0); }},
      {"ButtonCount=0", [](TProbe* p) { EXPECT_EQ(p->ButtonCount(), 2); }},
      // Hostile values: refused, instead of allocating or overflowing.
      {"ButtonCount=2000000000", [](TProbe* p) { EXPECT_EQ(p->ButtonCount(), 2); }},
      {"ButtonCount=100001", [](TProbe* p) { EXPECT_EQ(p->ButtonCount(), 2); }},
      {"Width=2000000", [](TProbe* p) { EXPECT_EQ(p->Width(), 100); }},
      {"Width=-5", [](TProbe* p) { EXPECT_EQ(p->Width(), 100); }},
      {"Left=-2147483648", [](TProbe* p) { EXPECT_EQ(p->Left(), 0); }},
      {"Pen.Width=5000", [](TProbe* p) { EXPECT_EQ(p->Pen()->Width(), 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto* p = Add<TProbe>();
    // Top before and Count after bracket the bad line, so both must apply however that line is
    // treated.
    Apply(p, QStringLiteral("[TProbe:P]\nTop=5\n%1\nCount=3").arg(QLatin1String(c.line)));
    c.check(p);
    EXPECT_EQ(p->Top(), 5);
    EXPECT_EQ(p->fCount, 3) << "the line after the bad one applies";
    // A refused geometry line must not leave a refit pending either.
    EXPECT_FALSE(p->IsReSizeNeeded());
  }
}

TEST_F(PropTextTest, LargeButtonCountsAndSizesWithinTheLimitsLoad) {
  auto* p = Add<TProbe>();
  // Together with the refused 100001, this shows 100000 as the largest accepted count. Only two
  // pairs are listed, so the other buttons keep their values.
  Apply(p, QStringLiteral("[TProbe:P]\nButtonCount=100000\nHeight=4000\nWidth=8000\nBtnPoints=(1,2) (3,4) "));
  EXPECT_EQ(p->ButtonCount(), 100000);
  EXPECT_EQ(p->Button(1), TPoint(3, 4));
  EXPECT_EQ(p->Bitmap()->Width(), 8000);
  // However many pixels an object covers, it loads as written.
  Apply(p, QStringLiteral("[TProbe:P]\nHeight=900000\nWidth=900000\nBtnPoints=(0,0) (899000,899000) "));
  EXPECT_EQ(p->Height(), 900000);
  EXPECT_EQ(p->Width(), 900000);
  EXPECT_EQ(p->Button(1), TPoint(899000, 899000));
}

// The same probe is reused, so each header is also checked against what earlier iterations may
// have left. Another class's header, a missing '[', a missing colon and a longer class name must
// each leave the whole section unapplied.
TEST_F(PropTextTest, AHeaderForAnotherClassAppliesNothing) {
  auto* p = Add<TProbe>();
  for (const char* header : {"[TDataProbe:P]", "TProbe:P]", "[TProbe P]", "[TProbeX:P]"}) {
    SCOPED_TRACE(header);
    Apply(p, QStringLiteral("%1\nCount=9\nLeft=50").arg(QLatin1String(header)));
    EXPECT_EQ(p->fCount, 0);
    EXPECT_EQ(p->Left(), 0);
    EXPECT_FALSE(p->IsReSizeNeeded());
  }
}

TEST_F(PropTextTest, ButtonListFillsOnlyTheButtonsItNames) {
  struct Case {
    const char* list;
    std::vector<TPoint> expected;
  };
  // Buttons start as (1,1), (2,2), (3,3), so unnamed ones show through. Extra pairs are dropped. A
  // coordinate that is not a number reads as 0, but the pair still counts. Spaces inside a pair
  // and no gap between pairs are fine. A coordinate of magnitude 5000000 reads as 0, e.g.
  // (5000000,1) gives (0,1). Text without pairs changes nothing, and an unclosed "(4" still sets x
  // to 4.
  const Case cases[] = {
      {"(10,20) ", {{10, 20}, {2, 2}, {3, 3}}},
      {"(10,20) (30,40) (50,60) (70,80) ", {{10, 20}, {30, 40}, {50, 60}}},
      {"(x,20) (30,) (,)", {{0, 20}, {30, 0}, {0, 0}}},
      {"( 7 , 8 )(9,10)", {{7, 8}, {9, 10}, {3, 3}}},
      {"(5000000,1) (1,-5000000) ", {{0, 1}, {1, 0}, {3, 3}}},
      {"no pairs at all", {{1, 1}, {2, 2}, {3, 3}}},
      {"(4", {{4, 0}, {2, 2}, {3, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    auto* p = Add<TProbe>();
    p->SetButtonCount(3);
    for (int i = 0; i < 3; ++i) p->SetBtn(i, TPoint(i + 1, i + 1));
    Apply(p, QStringLiteral("[TProbe:P]\nBtnPoints=%1").arg(QLatin1String(c.list)));
    EXPECT_EQ(p->Buttons(), c.expected);
  }
}

// ---- blocks ----

TEST_F(PropTextTest, TextLinesKeepAnythingAndAreCutAt512Characters) {
  auto* a = Add<TProbe>(QStringLiteral("A"));
  const QString longLine = QString(600, QLatin1Char('x'));
  // The list imitates section syntax: a header, a key, a closing brace, a block opener, an empty
  // line and an indented line. Each must come back as text, and the 600-character line must come
  // back cut to its first 512.
  const QStringList text = {QStringLiteral("[TProbe:Evil]"),
                            QStringLiteral("Count=99"),
                            QStringLiteral("}"),
                            QStringLiteral("Data={"),
                            QString(),
                            QStringLiteral("  indented"),
                            longLine};
  a->Lines()->SetList(text);
  QStringList doc;
  SaveObjectsToStrings({a}, doc);
  QList<TDrawObject*> got = Load(doc);
  ASSERT_EQ(got.size(), 1);
  auto* b = As<TProbe>(got[0]);
  QStringList expected = text;
  expected.last() = longLine.left(512);
  EXPECT_EQ(b->Lines()->List(), expected);
  // Count stays 0, so "Count=99" inside the block was never read as a key.
  EXPECT_EQ(b->fCount, 0);
}

TEST_F(PropTextTest, TextBlockRules) {
  auto* p = Add<TProbe>();
  p->Lines()->SetList({QStringLiteral("kept")});
  // Appended to what the list holds; a block without its "}" runs to the end of the section.
  Apply(p, QStringLiteral("[TProbe:P]\nLines={\n  one\n  two"));
  EXPECT_EQ(p->Lines()->List(), (QStringList{"kept", "one", "two"}));
  // Only "={" opens a block: anything else leaves the lines to the key reader.
  auto* q = Add<TProbe>();
  // With spaces before "={" no block opens: "  Count=5" is read, trimmed, as a key, and the lone
  // "}" is ignored.
  Apply(q, QStringLiteral("[TProbe:P]\nLines = {\n  Count=5\n}\nCaption=after"));
  EXPECT_EQ(q->Lines()->Count(), 0);
  EXPECT_EQ(q->fCount, 5);
  EXPECT_EQ(q->fCaption, QStringLiteral("after"));
}

TEST_F(PropTextTest, DataBlockRoundTripsIncludingAShortLastLine) {
  // Find a payload whose compressed form is 33 bytes: one full line and one of a single byte.
  QByteArray payload;
  // A full data line holds 32 bytes as 64 hex digits after two spaces. A 33-byte compressed form
  // therefore gives a second line of 2+2 characters. Noisy bytes barely compress, so a length
  // below 64 that lands on 33 is searched for.
  for (int n = 1; n < 64 && payload.isEmpty(); ++n) {
    const QStringList block = EncodeDataBlock(NoisyBytes(n));
    if (block.size() == 2 && block[1].size() == 4) payload = NoisyBytes(n);
  }
  ASSERT_FALSE(payload.isEmpty());

  auto* a = Add<TDataProbe>(QStringLiteral("Pic1"));
  a->DataStream()->Write(payload);
  a->SaveToPropStrings();
  const QStringList text = a->PropStrings();
  // indexOf returns a qsizetype.
  const int open = static_cast<int>(text.indexOf(QStringLiteral("Data={")));
  ASSERT_GE(open, 0);
  // "Data={", the two data lines and "}" are the last four lines of the section.
  EXPECT_EQ(text.size(), open + 4);
  EXPECT_EQ(text[open + 1].size(), 2 + 64);
  EXPECT_EQ(text[open + 2].size(), 2 + 2);
  EXPECT_EQ(text.last(), QStringLiteral("}"));

  auto* b = Add<TDataProbe>();
  b->PropStrings() = text;
  // A key after the block checks that reading continues past its "}".
  b->PropStrings().append(QStringLiteral("Left=77"));
  b->LoadFromPropStrings();
  EXPECT_EQ(b->Loads, 1);
  EXPECT_EQ(b->LoadedBytes, payload);
  EXPECT_EQ(b->DataStream()->Data(), payload);
  EXPECT_EQ(b->Left(), 77);
}

// Three kinds of damage are tried: the last line cut to two spaces and two digits, a non-hex line
// put first, and valid hex that is not zlib data. Each starts from a stream holding "old", so
// emptying is told apart from keeping the old bytes.
TEST_F(PropTextTest, DamagedDataBlocksLeaveTheDataEmptyAndLoseNothingElse) {
  const QStringList good = EncodeDataBlock(QByteArray(5000, 'a'));
  QStringList truncated = good;
  truncated.last() = truncated.last().left(4);
  QStringList badHex = good;
  badHex.insert(0, QStringLiteral("  zz"));
  QStringList notZlib = {QStringLiteral("  0102030405")};
  for (const QStringList& block : {truncated, badHex, notZlib}) {
    auto* p = Add<TDataProbe>();
    p->DataStream()->Write("old");
    QStringList text = {QStringLiteral("[TDataProbe:P]"), QStringLiteral("Top=3"), QStringLiteral("Data={")};
    text << block << QStringLiteral("}") << QStringLiteral("Left=8");
    p->PropStrings() = text;
    p->LoadFromPropStrings();
    // Told once that its data is now empty: what it shows from the old data must go, as the
    // data a save would write has gone.
    EXPECT_EQ(p->Loads, 1);
    EXPECT_TRUE(p->LoadedBytes.isEmpty());
    EXPECT_TRUE(p->DataStream()->Data().isEmpty());
    EXPECT_EQ(p->Top(), 3);
    EXPECT_EQ(p->Left(), 8);
  }
  // An object without a data stream skips the block.
  auto* q = Add<TProbe>();
  QStringList text = {QStringLiteral("[TProbe:P]"), QStringLiteral("Data={")};
  text << good << QStringLiteral("}") << QStringLiteral("Count=4");
  Apply(q, text.join(QLatin1Char('\n')));
  EXPECT_EQ(q->fCount, 4);
}

// ---- the document reader ----

TEST_F(PropTextTest, UnknownAndForeignClassesAreSkippedAndLaterSectionsLoad) {
  // Lines before the first header are ignored. Sections whose class is unregistered, not a draw
  // object, or whose header lacks a colon create nothing. Empty lines inside a section are fine,
  // and the class name matches without case.
  QList<TDrawObject*> got = Load(QStringLiteral(
      "leading text is ignored\n"
      "Count=1\n"
      "[TSolid:Solid1]\nLeft=1\n\n"
      "[TUnknown:X1]\nLeft=2\n\n"
      "[TNotShape:N1]\nLeft=3\n\n"
      "[no colon]\nLeft=4\n\n"
      "[TProbe:Probe1]\n\nLeft=5\n\nCount=6\n\n"
      "[tprobe:Probe2]\nLeft=7"));
  ASSERT_EQ(got.size(), 2);
  EXPECT_EQ(got[0]->Name(), QStringLiteral("Probe1"));
  EXPECT_EQ(got[0]->Left(), 5);
  EXPECT_EQ(As<TProbe>(got[0])->fCount, 6);
  EXPECT_EQ(got[1]->Name(), QStringLiteral("Probe2"));
  EXPECT_EQ(got[1]->Left(), 7);
  // Objects are parented in the order their sections appear.
  EXPECT_EQ(host.Controls(), (QList<TControl*>{got[0], got[1]}));
  for (TDrawObject* o : got) {
    EXPECT_EQ(o->Owner(), &owner);
    // Each loaded object's section text is cleared once it has been applied.
    EXPECT_TRUE(o->PropStrings().isEmpty());
  }
  EXPECT_EQ(TComponent::ComponentsOf(&owner).size(), 2);  // nothing else was left behind
}

// A null owner or a null parent stops the read before any object is created, so the callback never
// runs.
TEST_F(PropTextTest, NothingHappensWithoutOwnerOrParent) {
  int calls = 0;
  const QStringList doc = Lines(QStringLiteral("[TProbe:P1]\nLeft=1"));
  LoadObjectsFromStrings(doc, nullptr, &host, [&](TDrawObject*) { ++calls; });
  LoadObjectsFromStrings(doc, &owner, nullptr, [&](TDrawObject*) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(host.ControlCount(), 0);
  EXPECT_TRUE(owner.children().isEmpty());
  // Without a callback the objects still load.
  LoadObjectsFromStrings(doc, &owner, &host, nullptr);
  EXPECT_EQ(host.ControlCount(), 1);
}

// Names are checked without case, and the lowest free number is used. "PROBE1" is taken by Probe1,
// and probe2 takes 2, so it gets Probe3. The empty name gets Probe4. "Probe9" is free and kept. "9
// lives" is invalid and gets Probe5. "probe9" is now taken and gets Probe6. "Free" belongs only to
// a plain QObject, so it stays.
TEST_F(PropTextTest, TakenEmptyAndInvalidNamesGetTheNextFreeNumber) {
  Add<TProbe>(QStringLiteral("Probe1"));
  Add<TProbe>(QStringLiteral("probe2"));
  QObject notAComponent(&owner);  // the owner's other children keep names of another kind
  notAComponent.setObjectName(QStringLiteral("Free"));
  QList<TDrawObject*> got = Load(QStringLiteral(
      "[TProbe:PROBE1]\n[TProbe:]\n[TProbe:Probe9]\n[TProbe:9 lives]\n[TProbe:probe9]\n[TProbe:Free]"));
  QStringList names;
  for (TDrawObject* o : got) names << o->Name();
  EXPECT_EQ(names, (QStringList{"Probe3", "Probe4", "Probe9", "Probe5", "Probe6", "Free"}));
}

// The first section renames its object to Other, which frees Probe1 for the second. The third gets
// Probe2. "Name=" clears Keep's name, so it gets Probe3.
TEST_F(PropTextTest, ANameLineInASectionRenamesItsObject) {
  QList<TDrawObject*> got =
      Load(QStringLiteral("[TProbe:Probe1]\nName=Other\n[TProbe:Probe1]\n[TProbe:Probe1]\n[TProbe:Keep]\nName="));
  QStringList names;
  for (TDrawObject* o : got) names << o->Name();
  // A cleared name is replaced: every loaded object has one.
  EXPECT_EQ(names, (QStringList{"Other", "Probe1", "Probe2", "Probe3"}));
}

// References resolve after the whole read, and the first section with a matching ObjId wins. A
// gets C1, not C2. C1's target is a TDataProbe, which the property refuses. C2 fails on a case
// mismatch, D on an empty value, E on a missing target. F finds A, G finds F through ObjId "A",
// and H finds G. The Existing object outside the read is never matched.
TEST_F(PropTextTest, ReferencesResolveAmongTheObjectsOfOneReadFirstMatchFirst) {
  Add<TProbe>(QStringLiteral("Existing"));
  QList<TDrawObject*> got = Load(QStringLiteral(
      "[TProbe:A]\nObjId=0000000A\nLink=0000000C\n"
      "[TDataProbe:B]\nObjId=0000000B\n"
      "[TProbe:C1]\nObjId=0000000C\nLink=0000000B\n"  // a class the property does not take
      "[TProbe:C2]\nObjId=0000000C\nLink=0000000a\n"  // identifiers compare exactly
      "[TProbe:D]\nLink=\n"                           // an empty value resolves to nothing
      "[TProbe:E]\nLink=0000000F\n"                   // not in the document
      "[TProbe:F]\nObjId=A\nLink=0000000A\n"           // "A" and "0000000A" are two identifiers
      "[TProbe:G]\nObjId=0000000G\nLink=A\n"
      "[TProbe:H]\nLink=0000000G\n"));                // not hexadecimal, but an identifier all the same
  ASSERT_EQ(got.size(), 9);
  EXPECT_EQ(As<TProbe>(got[0])->Link(), got[2]);
  EXPECT_EQ(As<TProbe>(got[2])->Link(), nullptr);
  EXPECT_EQ(As<TProbe>(got[3])->Link(), nullptr);
  EXPECT_EQ(As<TProbe>(got[4])->Link(), nullptr);
  EXPECT_EQ(As<TProbe>(got[5])->Link(), nullptr);
  EXPECT_EQ(As<TProbe>(got[6])->Link(), got[0]);
  EXPECT_EQ(As<TProbe>(got[7])->Link(), got[6]);
  EXPECT_EQ(As<TProbe>(got[8])->Link(), got[7]);
}

TEST_F(PropTextTest, ReferencesAreIgnoredOutsideADocumentRead) {
  auto* a = Add<TProbe>(QStringLiteral("A"));
  auto* b = Add<TProbe>(QStringLiteral("B"));
  // The identifier matches the Link value below, so only the missing document read can explain a
  // null Link.
  b->SetStreamID(QStringLiteral("0000000B"));
  Apply(a, QStringLiteral("[TProbe:A]\nLink=0000000B"));
  EXPECT_EQ(a->Link(), nullptr);
}

// A's link points to B, a later section, so the callback must run only after every section is read
// and resolved. Every StreamID must already be empty by then.
TEST_F(PropTextTest, TheCallbackSeesResolvedReferencesAndNoIdentifiers) {
  QStringList seen;
  LoadObjectsFromStrings(Lines(QStringLiteral("[TProbe:A]\nObjId=1\nLink=2\n[TProbe:B]\nObjId=2\nLink=1")), &owner,
                         &host, [&](TDrawObject* o) {
                           auto* p = qobject_cast<TProbe*>(o);
                           seen << QStringLiteral("%1->%2 id'%3'").arg(o->Name(), p->Link()->Name(), o->StreamID());
                         });
  EXPECT_EQ(seen, (QStringList{"A->B id''", "B->A id''"}));
}

// ---- the document writer ----

TEST_F(PropTextTest, WriterNumbersObjectsAndLinksReferencesWhereverTheyStand) {
  // The writer appends after what doc holds and writes each object once, skipping the duplicate a
  // and the null. It gives each object an eight-digit hex ObjId and writes links in either
  // direction. It drops the link to an object outside the written set and clears every StreamID
  // when done.
  auto* a = Add<TProbe>(QStringLiteral("A"));
  auto* b = Add<TProbe>(QStringLiteral("B"));
  auto* c = Add<TProbe>(QStringLiteral("C"));
  auto* outside = Add<TProbe>(QStringLiteral("Outside"));
  a->SetLink(b);  // written after a
  c->SetLink(a);  // written before c
  b->SetLink(outside);
  QStringList doc;
  doc << QStringLiteral("kept");
  SaveObjectsToStrings({a, b, c, a, nullptr}, doc);
  EXPECT_EQ(doc.first(), QStringLiteral("kept"));
  EXPECT_EQ(doc.count(QString()), 3);  // each object once, each section ends with an empty line
  EXPECT_TRUE(doc.last().isEmpty());
  const QStringList ids = doc.filter(QRegularExpression(QStringLiteral("^ObjId=[0-9A-F]{8}$")));
  ASSERT_EQ(ids.size(), 3);
  EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 3);
  // Links appear in document order: a's points to b (ids[1]) and c's to a (ids[0]).
  EXPECT_EQ(doc.filter(QStringLiteral("Link=")),
            (QStringList{QStringLiteral("Link=") + ids[1].mid(6), QStringLiteral("Link=") + ids[0].mid(6)}))
      << "the object outside has no identifier";
  for (TProbe* p : {a, b, c, outside}) EXPECT_TRUE(p->StreamID().isEmpty());

  // The same drawing gives the same text.
  QStringList again;
  SaveObjectsToStrings({a, b, c}, again);
  // Identifiers are given the same way each time, so a second write matches the first without
  // "kept".
  EXPECT_EQ(again, doc.mid(1));

  // And it reads back linked.
  QList<TDrawObject*> got = Load(doc);
  ASSERT_EQ(got.size(), 3);
  EXPECT_EQ(As<TProbe>(got[0])->Link(), got[1]);
  EXPECT_EQ(As<TProbe>(got[1])->Link(), nullptr);
  EXPECT_EQ(As<TProbe>(got[2])->Link(), got[0]);
}

// ---- Clone ----

TEST_F(PropTextTest, CloneCopiesTheObjectTenPixelsOnWithoutNameOrConnections) {
  auto* a = Add<TProbe>(QStringLiteral("A"));
  auto* b = Add<TProbe>(QStringLiteral("B"));
  a->SetBounds(30, 40, 120, 90);
  a->SetBtn(0, TPoint(6, 50));
  a->fCaption = QStringLiteral("hello");
  a->Pen()->SetWidth(4);
  a->SetLink(b);
  TDrawObject* c = a->Clone();
  ASSERT_NE(c, nullptr);
  auto* copy = As<TProbe>(c);
  EXPECT_EQ(copy->Owner(), &owner);
  EXPECT_EQ(copy->Parent(), &host);
  EXPECT_TRUE(copy->Name().isEmpty());
  EXPECT_EQ(copy->BoundsRect(), TRect(40, 50, 160, 140));
  EXPECT_EQ(copy->Buttons(), a->Buttons());
  EXPECT_EQ(copy->fCaption, QStringLiteral("hello"));
  EXPECT_EQ(copy->Pen()->Width(), 4);
  EXPECT_EQ(copy->Link(), nullptr);
  EXPECT_FALSE(copy->IsReSizeNeeded());
  EXPECT_FALSE(a->PropStrings().isEmpty());  // the original keeps the text it wrote

  // An object without an owner cannot be cloned; Clone returns null.
  TProbe orphan(nullptr);
  EXPECT_EQ(orphan.Clone(), nullptr);
}

// The data travels through the copy's text, so the copy is told once that its data loaded.
TEST_F(PropTextTest, CloneKeepsTheDataOfObjectsThatCarryIt) {
  auto* a = Add<TDataProbe>();
  a->DataStream()->Write(NoisyBytes(3000));
  auto* copy = As<TDataProbe>(a->Clone());
  EXPECT_EQ(copy->DataStream()->Data(), a->DataStream()->Data());
  EXPECT_EQ(copy->Loads, 1);
}

// ---- document files ----

TEST_F(PropTextTest, DocumentFilesRoundTripAndReportUnreadableFiles) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("drawing.vlmx"));
  auto* a = Add<TProbe>(QStringLiteral("A"));
  // Non-Latin characters and a self link test the file encoding and how a reference to the writing
  // object itself resolves.
  a->Lines()->SetList({QStringLiteral("Gr\u00fc\u00dfe \u20ac")});
  a->SetLink(a);
  QString error;
  ASSERT_TRUE(SaveDocumentFile(path, {a}, &error)) << error.toStdString();

  QObject owner2;
  TControlHost host2;
  QList<TDrawObject*> got;
  ASSERT_TRUE(LoadDocumentFile(path, &owner2, &host2, [&](TDrawObject* o) { got << o; }, &error));
  ASSERT_EQ(got.size(), 1);
  EXPECT_EQ(got[0]->Name(), QStringLiteral("A"));
  EXPECT_EQ(As<TProbe>(got[0])->Lines()->List(), a->Lines()->List());
  EXPECT_EQ(As<TProbe>(got[0])->Link(), got[0]);
  // The surface holds the loaded objects in callback order.
  EXPECT_EQ(DrawObjectsOf(&host2), got);

  const QString missing = dir.filePath(QStringLiteral("missing.vlmx"));
  EXPECT_FALSE(LoadDocumentFile(missing, &owner2, &host2, nullptr, &error));
  // A failed read reports an error naming the file's path.
  EXPECT_TRUE(error.contains(missing)) << error.toStdString();
  EXPECT_FALSE(SaveDocumentFile(dir.filePath(QStringLiteral("no/such/folder/x.vlmx")), {a}, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("x.vlmx"))) << error.toStdString();
}

// A document larger than the pieces files are read and written in, in every encoding and with
// every kind of line end a file may have, reads back to the same objects.
TEST_F(PropTextTest, LargeDocumentFilesReadTheSameInEveryEncodingAndLineEnd) {
  QList<TDrawObject*> objects;
  TProbe* previous = nullptr;
  // Every i with i % 500 == 7 (7, 507, …, 2007) adds a data probe before its line probe. Each line
  // probe links to the one before it, and the first links to itself.
  for (int i = 0; i < 2400; ++i) {
    if (i % 500 == 7) {
      auto* d = Add<TDataProbe>(QStringLiteral("D%1").arg(i));
      d->DataStream()->Write(NoisyBytes(1000 + i));
      objects << d;
    }
    auto* p = Add<TProbe>(QStringLiteral("P%1").arg(i));
    // Sections of different lengths, so that the pieces end at every place within them.
    QStringList lines{QStringLiteral("Gr\u00fc\u00dfe \u20ac %1 ").arg(i) + QString(i % 470, QLatin1Char('x'))};
    for (int k = 0; k < i % 4; ++k) lines << QStringLiteral("line %1").arg(k);
    p->Lines()->SetList(lines);
    p->fCaption = QStringLiteral("caption %1").arg(i);
    // Cycles the hatch through values 0 to 7.
    p->fHatch = static_cast<vcl::TBrushStyle>(i % 8);
    p->SetLink(previous ? previous : p);
    previous = p;
    objects << p;
  }
  const QString text = SaveObjectsToText(objects);
  ASSERT_GT(text.size(), 1100000);
  // The written text uses CR LF, so replacing it gives the LF-only and CR-only forms.
  QString lf = text, cr = text;
  lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  cr.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  // Windows-1252 holds every character of the text, the euro sign at 0x80.
  QByteArray cp1252 = text.toLatin1();
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] == QChar(0x20AC)) cp1252[i] = char(0x80);
  // UTF-16 little-endian with its byte order mark; the text holds no surrogate pairs, so each
  // QChar is two bytes, low byte first.
  QByteArray utf16("\xFF\xFE", 2);
  for (QChar c : text) utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));

  QTemporaryDir dir;
  const QString written = dir.filePath(QStringLiteral("written.vlmx"));
  QString error;
  ASSERT_TRUE(SaveDocumentFile(written, objects, &error)) << error.toStdString();
  QFile file(written);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The saved file is the UTF-8 text with a byte order mark.
  EXPECT_TRUE(file.readAll() == QByteArray("\xEF\xBB\xBF") + text.toUtf8());

  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"UTF-8, LF", QByteArray("\xEF\xBB\xBF") + lf.toUtf8()},
      {"UTF-8, CR", QByteArray("\xEF\xBB\xBF") + cr.toUtf8()},
      {"Windows-1252, CR LF", cp1252},
      {"UTF-16 LE, CR LF", utf16},
  };
  QString path = written;
  // Round -1 reads the file as written; the later rounds read each re-encoded form.
  for (int c = -1; c < int(std::size(cases)); ++c) {
    const char* name = c < 0 ? "as written" : cases[c].name;
    if (c >= 0) {
      path = dir.filePath(QString::number(c));
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      ASSERT_EQ(out.write(cases[c].bytes), cases[c].bytes.size());
    }
    QObject owner2;
    TControlHost host2;
    ASSERT_TRUE(LoadDocumentFile(path, &owner2, &host2, nullptr, &error)) << name;
    // Writing the loaded objects again and comparing the whole text covers names, values, data and
    // links at once.
    const QString back = SaveObjectsToText(DrawObjectsOf(&host2));
    EXPECT_TRUE(back == text) << name;
  }
}

}  // namespace

#include "proptext_test.moc"
