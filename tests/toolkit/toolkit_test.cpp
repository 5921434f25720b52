// The toolkit layer: component names and removal notices, the published-property
// helper, the canvas's pixel conventions, bitmaps, and the host's z-order and mouse routing.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>
#include <algorithm>
#include <climits>
#include <thread>

#include "component.h"
#include "controls.h"
#include "graphics.h"
#include "props.h"
#include "registry.h"
#include "tstrings.h"

namespace {

class TWatcher : public TComponent {
 public:
  using TComponent::TComponent;
  QList<TComponent*> removed;
  void Notification(TComponent* c, TOperation op) override {
    if (op == opRemove) removed.append(c);
  }
};

class TProbe : public TComponent {
  Q_OBJECT
  Q_CLASSINFO("ColorProps", "Tint")
  Q_PROPERTY(int Count READ Count WRITE SetCount)
  Q_PROPERTY(int Tint MEMBER fTint)
  Q_PROPERTY(bool Flag MEMBER fFlag)
  Q_PROPERTY(vcl::TPenStyle Style MEMBER fStyle)
  Q_PROPERTY(vcl::TFontStyles Styles MEMBER fStyles)
  Q_PROPERTY(QString Caption MEMBER fCaption)
  Q_PROPERTY(TPen* Pen READ Pen)
  Q_PROPERTY(TStrings* Lines READ Lines WRITE SetLines)
  Q_PROPERTY(TProbe* Buddy MEMBER fBuddy)
 public:
  Q_INVOKABLE explicit TProbe(QObject* owner) : TComponent(owner) {}
  int Count() const { return fCount; }
  // Refuses negative values, as many setters refuse what is out of range.
  void SetCount(int v) { if (v >= 0) fCount = v; }
  TPen* Pen() { return &fPen; }
  TStrings* Lines() { return &fLines; }
  void SetLines(TStrings* l) { fLines.Assign(l); }
  int fCount = 0;
  int fTint = 0;
  bool fFlag = false;
  TPenStyle fStyle = psSolid;
  TFontStyles fStyles;
  QString fCaption;
  TPen fPen;
  TStrings fLines;
  TProbe* fBuddy = nullptr;
};

// Redeclares Count with another type and adds a property of its own.
class TProbeChild : public TProbe {
  Q_OBJECT
  Q_PROPERTY(QString Count READ Text WRITE SetText)
  Q_PROPERTY(int Extra MEMBER fExtra)
 public:
  using TProbe::TProbe;
  QString Text() const { return fText; }
  void SetText(const QString& t) { fText = t; }
  QString fText;
  int fExtra = 0;
};

// A control that fills its rectangle and, when asked, answers the hit test with "no".
class TPatch : public TControl {
 public:
  TPatch(QObject* owner, TColor c) : TControl(owner), fill(c) {}
  TColor fill;
  bool transparent = false;
  QStringList log;
  void Paint() override {
    Canvas()->Brush()->SetColor(fill);
    Canvas()->FillRect(ClientRect());
  }
  bool HitTest(int, int) override { return !transparent; }
  void MouseDown(TMouseButton, TShiftState s, int x, int y) override {
    log << QStringLiteral("down %1,%2%3").arg(x).arg(y).arg(s.testFlag(ssDouble) ? " dbl" : "");
  }
  void MouseMove(TShiftState, int x, int y) override { log << QStringLiteral("move %1,%2").arg(x).arg(y); }
  void MouseUp(TMouseButton, TShiftState, int x, int y) override { log << QStringLiteral("up %1,%2").arg(x).arg(y); }
  void DblClick() override { log << "dblclick"; }
};

TColor Px(const QImage& img, int x, int y) {
  QRgb v = img.pixel(x, y);
  return RGB(qRed(v), qGreen(v), qBlue(v));
}

}  // namespace

TEST(Component, NamesAreIdentifiersUniqueWithoutRegardToCase) {
  QObject owner;
  TComponent a(&owner), b(&owner);
  a.SetName("Rectangle1");
  EXPECT_THROW(b.SetName("rectangle1"), EToolkitError);
  EXPECT_THROW(b.SetName("1abc"), EToolkitError);
  EXPECT_THROW(b.SetName("a b"), EToolkitError);
  EXPECT_TRUE(b.Name().isEmpty());
  b.SetName("Rectangle2");
  a.SetName("RECTANGLE1");  // renaming itself is no clash
  EXPECT_EQ(a.Name(), "RECTANGLE1");
  EXPECT_TRUE(TComponent::NameTaken(&owner, "rectangle2"));
  EXPECT_EQ(TComponent::ComponentsOf(&owner).size(), 2);
}

TEST(Component, RemovalIsAnnouncedOnceToThoseWhoAsked) {
  QObject owner;
  TWatcher watcher(&owner), bystander(&owner);
  auto* dying = new TComponent(&owner);
  dying->FreeNotification(&watcher);
  dying->FreeNotification(&watcher);
  delete dying;
  ASSERT_EQ(watcher.removed.size(), 1);
  EXPECT_TRUE(bystander.removed.isEmpty());

  auto* other = new TComponent(&owner);
  other->FreeNotification(&watcher);
  other->RemoveFreeNotification(&watcher);
  delete other;
  EXPECT_EQ(watcher.removed.size(), 1);
}

TEST(Props, KindsNamesAndTextValues) {
  QObject owner;
  TProbe p(&owner);
  struct Case { const char* name; TPropKind kind; const char* type; };
  for (const Case& c : {Case{"count", TPropKind::Integer, "Integer"}, Case{"Tint", TPropKind::Color, "TColor"},
                        Case{"flag", TPropKind::Boolean, "Boolean"}, Case{"Style", TPropKind::Enumeration, "TPenStyle"},
                        Case{"Styles", TPropKind::Set, "TFontStyles"}, Case{"Caption", TPropKind::String, "string"},
                        Case{"Pen", TPropKind::Pen, "TPen"}, Case{"Lines", TPropKind::StringList, "TStrings"},
                        Case{"Buddy", TPropKind::Reference, "TProbe"}, Case{"Name", TPropKind::String, "string"}}) {
    SCOPED_TRACE(c.name);
    TPropInfo info;
    ASSERT_TRUE(FindPropInfo(&p, c.name, &info));
    EXPECT_EQ(info.Kind, c.kind);
    EXPECT_EQ(info.TypeName, c.type);
  }
  TPropInfo none;
  EXPECT_FALSE(FindPropInfo(&p, "objectName", &none)) << "Qt's own name stays hidden";

  auto set = [&](const char* name, const QString& text) {
    TPropInfo info;
    FindPropInfo(&p, name, &info);
    SetPropText(&p, info, text);
    return GetPropText(&p, info);
  };
  EXPECT_EQ(set("Count", "42"), "42");
  EXPECT_EQ(set("Count", "$1F"), "31");
  EXPECT_EQ(set("Count", "-5"), "31") << "the setter's own rule applies";
  EXPECT_EQ(set("Tint", "$000000FF"), "$000000FF");
  EXPECT_EQ(set("Flag", "true"), "True");
  EXPECT_EQ(set("Style", "PSDASH"), "psDash");
  EXPECT_EQ(set("Styles", "[fsItalic,fsBold]"), "fsBold,fsItalic");
  EXPECT_EQ(set("Styles", ""), "");
  EXPECT_EQ(set("Caption", " two words "), " two words ");
  TPropInfo count;
  FindPropInfo(&p, "Count", &count);
  EXPECT_THROW(SetPropText(&p, count, "abc"), EToolkitError);
  EXPECT_THROW(SetPropText(&p, count, "99999999999"), EToolkitError);
  TPropInfo style;
  FindPropInfo(&p, "Style", &style);
  EXPECT_THROW(SetPropText(&p, style, "psWavy"), EToolkitError);
  EXPECT_EQ(EnumNames(style).first(), "psSolid");

  // The reader's way: the same parsing, a false answer instead of the exception, and nothing
  // written when the text does not fit.
  struct TryCase {
    const char* name;
    const char* text;
    bool fits;
    const char* after;
  };
  for (const TryCase& c : {TryCase{"Count", "7", true, "7"}, TryCase{"Count", "abc", false, "7"},
                           TryCase{"Count", "99999999999", false, "7"}, TryCase{"Flag", "False", true, "False"},
                           TryCase{"Flag", "yes", false, "False"}, TryCase{"Style", "psDot", true, "psDot"},
                           TryCase{"Style", "psWavy", false, "psDot"},
                           TryCase{"Styles", " [ fsBold , fsUnderline ] ", true, "fsBold,fsUnderline"},
                           TryCase{"Styles", "fsBold,fsHeavy", false, "fsBold,fsUnderline"},
                           TryCase{"Caption", "", true, ""}}) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.text);
    TPropInfo info;
    ASSERT_TRUE(FindPropInfo(&p, c.name, &info));
    EXPECT_EQ(TrySetPropText(&p, info, QString::fromLatin1(c.text)), c.fits);
    EXPECT_EQ(GetPropText(&p, info), c.after);
  }
  EXPECT_TRUE(TrySetPropText(&p, count, u"-5")) << "a setter that ignores a value still took it";

  TPropInfo buddy;
  FindPropInfo(&p, "Buddy", &buddy);
  TProbe q(&owner);
  SetObjectProp(&p, buddy, &q);
  EXPECT_EQ(GetObjectProp(&p, buddy), &q);
  TComponent notAProbe(&owner);
  EXPECT_THROW(SetObjectProp(&p, buddy, &notAProbe), EToolkitError);
  EXPECT_EQ(PropObjectClass(buddy), &TProbe::staticMetaObject);
}

// The pen, font and lines an object holds are plain values inside it, reached through the
// owner's property and read and written like the owner's own, each change told to the owner.
TEST(Props, HeldValuesAreReadAndWrittenThroughTheirOwner) {
  QObject owner;
  TProbe p(&owner);
  int penChanges = 0;
  p.fPen.OwnerChanged = [&] { ++penChanges; };
  TPropInfo penInfo, linesInfo, buddyInfo;
  ASSERT_TRUE(FindPropInfo(&p, "pen", &penInfo));
  ASSERT_TRUE(FindPropInfo(&p, "Lines", &linesInfo));
  ASSERT_TRUE(FindPropInfo(&p, "Buddy", &buddyInfo));

  const TPropTarget pen = GetHeldProp(&p, penInfo);
  ASSERT_TRUE(pen);
  EXPECT_TRUE(pen.IsGadget());
  EXPECT_EQ(pen.As<TPen>(), &p.fPen);
  EXPECT_EQ(pen.As<TFont>(), nullptr);
  EXPECT_EQ(GetHeldProp(&p, linesInfo).As<TStrings>(), &p.fLines);
  EXPECT_EQ(GetObjectProp(&p, penInfo), nullptr) << "a held value is no QObject";
  EXPECT_FALSE(GetHeldProp(&p, buddyInfo)) << "an empty reference holds nothing";

  QStringList names;
  for (const TPropInfo& i : GetPropList(pen)) names << i.Name;
  EXPECT_EQ(names, QStringList({"Color", "Style", "Width"}));

  struct Case {
    const char* name;
    const char* text;
    bool fits;
    const char* after;
  };
  for (const Case& c : {Case{"color", "$000000FF", true, "$000000FF"}, Case{"Width", "5", true, "5"},
                        Case{"WIDTH", "-3", true, "0"}, Case{"Width", "wide", false, "0"},
                        Case{"Style", "psDot", true, "psDot"}, Case{"Style", "psWavy", false, "psDot"}}) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.text);
    const TPropInfo* info = FindProp(pen, QString::fromLatin1(c.name));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(TrySetPropText(pen, *info, QString::fromLatin1(c.text)), c.fits);
    EXPECT_EQ(GetPropText(pen, *info), c.after);
  }
  EXPECT_EQ(p.fPen.Color(), 0x000000FF);
  EXPECT_EQ(p.fPen.Style(), psDot);
  EXPECT_EQ(penChanges, 4) << "each value that changed, and only those";
  EXPECT_TRUE(WriteProp(pen, *FindProp(pen, u"Width"), 7));
  EXPECT_EQ(ReadProp(pen, *FindProp(pen, u"Width")).toInt(), 7);

  // Setting a held value copies it in; a value of another class is refused.
  TStrings lines;
  lines.SetText("one\ntwo");
  SetObjectProp(&p, linesInfo, &lines);
  EXPECT_EQ(p.fLines.List(), QStringList({"one", "two"}));
  TPen otherPen;
  EXPECT_THROW(SetObjectProp(&p, linesInfo, &otherPen), EToolkitError);
  EXPECT_THROW(SetObjectProp(&p, buddyInfo, &otherPen), EToolkitError);
  // The owner carries no QObject for what it holds, nor for its name.
  p.SetName("Probe1");
  EXPECT_TRUE(p.children().isEmpty());
  EXPECT_EQ(p.Name(), "Probe1");
}

TEST(Props, IntegerTextIsDecimalOrDollarHexWithinThirtyTwoBits) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"42", true, 42},
      {"-42", true, -42},
      {" 42 ", true, 42},
      {"+7", true, 7},
      {"007", true, 7},
      {"999999999", true, 999999999},
      {"2147483647", true, INT_MAX},
      {"-2147483648", true, INT_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999", false, 0},
      {"$FF", true, 255},
      {"$000000ff", true, 255},
      {"$FFFFFFFF", true, -1},
      {"$100000000", false, 0},
      {"0x1f", true, 31},
      {"", false, 0},
      {"-", false, 0},
      {"12a", false, 0},
      {"1 2", false, 0},
      {"1.5", false, 0},
      {"\u0663", false, 0},  // an Arabic-Indic three is not a digit of a document
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    int v = 12345;
    EXPECT_EQ(ParseIntText(text, &v), c.ok);
    if (c.ok) EXPECT_EQ(v, c.value);
    int w = 12345;
    EXPECT_EQ(ParseIntText(QStringView(text).sliced(0), &w), c.ok) << "the view and the string agree";
    if (c.ok) EXPECT_EQ(w, c.value);
  }
}

TEST(Props, EachClassLooksUpItsOwnPropertiesAndTheMostDerivedDeclarationWins) {
  QObject owner;
  TProbe base(&owner);
  TProbeChild child(&owner);
  TPropInfo info;
  // The base's table is made first; the derived class must not share it.
  ASSERT_TRUE(FindPropInfo(&base, "COUNT", &info));
  EXPECT_EQ(info.Kind, TPropKind::Integer);
  EXPECT_FALSE(FindPropInfo(&base, "extra", nullptr));
  ASSERT_TRUE(FindPropInfo(&child, "extra", &info));
  EXPECT_EQ(info.Name, "Extra");
  ASSERT_TRUE(FindPropInfo(&child, "count", &info));
  EXPECT_EQ(info.Kind, TPropKind::String);
  SetPropText(&child, info, "-5");
  EXPECT_EQ(child.Text(), "-5") << "the redeclared setter takes the text";
  EXPECT_EQ(child.Count(), 0);
  EXPECT_FALSE(FindPropInfo(&child, "Coun", nullptr));
  EXPECT_FALSE(FindPropInfo(&child, "", nullptr));

  // Listed once, where the base declared it, with the derived declaration.
  const QList<TPropInfo> baseList = GetPropList(&base), childList = GetPropList(&child);
  ASSERT_EQ(childList.size(), baseList.size() + 1);
  for (qsizetype i = 0; i < baseList.size(); ++i) EXPECT_EQ(childList[i].Name, baseList[i].Name);
  const auto count = std::find_if(childList.begin(), childList.end(), [](const TPropInfo& p) { return p.Name == "Count"; });
  ASSERT_NE(count, childList.end());
  EXPECT_EQ(count->Kind, TPropKind::String);
  EXPECT_EQ(childList.back().Name, "Extra");
}

TEST(Registry, CreatesClassesByNameWithoutRegardToCase) {
  RegisterComponentClass<TProbe>();
  const TRegisteredClass* cls = FindRegisteredClass("tprobe");
  ASSERT_NE(cls, nullptr);
  QObject owner;
  TComponent* made = cls->Create(&owner);
  EXPECT_NE(qobject_cast<TProbe*>(made), nullptr);
  EXPECT_EQ(made->Owner(), &owner);
  EXPECT_EQ(FindRegisteredClass("TNothing"), nullptr);
}

TEST(Strings, ReportEveryChangeAndBatchThem) {
  TStrings s;
  int changes = 0;
  s.OwnerChanged = [&] { ++changes; };
  s.Add("a");
  s.Add("b");
  s.Set(0, "a");  // the same text is no change
  EXPECT_EQ(changes, 2);
  s.BeginUpdate();
  s.Clear();
  s.Add("x");
  s.EndUpdate();
  EXPECT_EQ(changes, 3);
  s.SetText("one\r\ntwo\rthree\n");
  EXPECT_EQ(s.List(), QStringList({"one", "two", "three"}));
  EXPECT_EQ(s.Text(), "one\ntwo\nthree\n");
}

TEST(Canvas, KeepsTheDesktopPixelConventions) {
  TBitmap bmp;
  bmp.SetSize(40, 40);
  TCanvas* c = bmp.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect(0, 0, 40, 40));
  c->Pen()->SetColor(clRed);
  c->Pen()->SetWidth(1);
  c->Brush()->SetColor(clBlue);
  c->Rectangle(10, 10, 20, 20);
  EXPECT_EQ(bmp.Pixel(10, 10), clRed);
  EXPECT_EQ(bmp.Pixel(19, 19), clRed) << "the last pixel inside is the outline";
  EXPECT_EQ(bmp.Pixel(20, 15), clWhite) << "right edge excluded";
  EXPECT_EQ(bmp.Pixel(15, 20), clWhite) << "bottom edge excluded";
  EXPECT_EQ(bmp.Pixel(15, 15), clBlue);

  // Polygons fill with the alternate rule: the middle of a doubly wound star stays empty.
  c->Brush()->SetColor(clGreen);
  c->Pen()->SetStyle(psClear);
  c->Polygon({TPoint(0, 30), TPoint(39, 30), TPoint(39, 39), TPoint(20, 39), TPoint(20, 25), TPoint(30, 25),
              TPoint(30, 35), TPoint(0, 35)});
  EXPECT_EQ(bmp.Pixel(25, 32), clWhite);
  EXPECT_EQ(bmp.Pixel(5, 32), clGreen);
}

TEST(Canvas, TextIsPlacedByItsTopLeftCornerAndCountsWhatFits) {
  TBitmap bmp;
  bmp.SetSize(200, 40);
  TCanvas* c = bmp.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect(0, 0, 200, 40));
  c->Font()->SetName("Tahoma");
  c->Font()->SetHeight(-20);
  c->Font()->SetColor(clBlack);
  c->Brush()->SetStyle(bsClear);
  c->TextOut(10, 5, "HHHH");
  const int w = c->TextWidth("HHHH"), h = c->TextHeight("Yy");
  int top = -1, left = -1;
  const QImage& img = bmp.Image();
  for (int y = 0; y < 40 && top < 0; ++y)
    for (int x = 0; x < 200; ++x)
      if (Px(img, x, y) == clBlack) { top = y; break; }
  for (int x = 0; x < 200 && left < 0; ++x)
    for (int y = 0; y < 40; ++y)
      if (Px(img, x, y) == clBlack) { left = x; break; }
  EXPECT_GE(top, 5);
  EXPECT_LT(top, 5 + h);
  EXPECT_GE(left, 10);
  EXPECT_LT(left, 10 + w / 4);

  const int one = c->TextWidth("H");
  EXPECT_EQ(c->TextFitCount("HHHH", one * 2), 2);
  EXPECT_EQ(c->TextFitCount("HHHH", one * 2 - 1), 1);
  EXPECT_EQ(c->TextFitCount("HHHH", 0), 0);
  EXPECT_EQ(c->TextFitCount("HHHH", 1000), 4);
}

// Canvases remember the widths they measured. Whatever the font, on whatever canvas or thread,
// and however often it changes, a width must be what Qt measures for that font now.
TEST(Canvas, RememberedTextWidthsFollowTheFont) {
  struct Case {
    const char* name;
    int height;
    TFontStyles style;
  };
  const Case cases[] = {{"Tahoma", -11, {}}, {"Tahoma", -20, {}}, {"Tahoma", -20, fsBold},
                        {"Tahoma", -20, fsItalic}, {"DejaVu Sans", -20, {}}, {"Tahoma", -11, fsUnderline}};
  const QStringList texts = {"Wide WWW", "iiii", "Wide", "", QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC")};
  const auto check = [&](TCanvas& canvas) {
    // Twice round, so the second round answers from what was remembered.
    for (int round = 0; round < 2; ++round)
      for (const Case& k : cases) {
        canvas.Font()->SetName(k.name);
        canvas.Font()->SetHeight(k.height);
        canvas.Font()->SetStyle(k.style);
        const QFontMetrics fm(canvas.Font()->ToQFont());
        for (const QString& text : texts) {
          SCOPED_TRACE(testing::Message() << k.name << " " << k.height << " " << text.toStdString());
          EXPECT_EQ(canvas.TextWidth(text), fm.horizontalAdvance(text));
          for (const int room : {0, 5, 20, 40})
            for (int n = 0; n <= text.size(); ++n)
              if (fm.horizontalAdvance(text.left(n)) <= room)
                EXPECT_GE(canvas.TextFitCount(text, room), n);
              else
                EXPECT_LT(canvas.TextFitCount(text, room), n);
        }
      }
  };
  TBitmap bmp;
  bmp.SetSize(10, 10);
  check(*bmp.Canvas());
  TCanvas other;
  check(other);
  std::thread worker([&] {
    TCanvas own;
    check(own);
  });
  worker.join();

  // Past what it may remember (more texts than it keeps, and texts too long to keep), the
  // canvas still measures what Qt measures.
  other.Font()->SetName("Tahoma");
  other.Font()->SetHeight(-13);
  other.Font()->SetStyle({});
  const QFontMetrics fm(other.Font()->ToQFont());
  const QString longText = QString("Wide words ").repeated(40);
  for (int i = 0; i < 40000; ++i) {
    const QString text = QString::number(i * 7919);
    const int w = other.TextWidth(text);
    if (i % 997 == 0) {
      EXPECT_EQ(w, fm.horizontalAdvance(text)) << text.toStdString();
      EXPECT_EQ(other.TextWidth(longText), fm.horizontalAdvance(longText));
      EXPECT_EQ(other.TextWidth("Wide WWW"), fm.horizontalAdvance("Wide WWW"));
    }
  }
}

TEST(Bitmap, TransparentColourIsLeftOutWhenDrawn) {
  TBitmap src;
  src.SetSize(10, 10);
  src.Canvas()->Brush()->SetColor(clYellow);
  src.Canvas()->FillRect(TRect(0, 0, 10, 10));
  src.Canvas()->Brush()->SetColor(clRed);
  src.Canvas()->FillRect(TRect(0, 0, 5, 10));
  src.Transparent = true;
  src.TransparentColor = clYellow;
  TBitmap dst;
  dst.SetSize(10, 10);
  dst.Canvas()->Brush()->SetColor(clBlue);
  dst.Canvas()->FillRect(TRect(0, 0, 10, 10));
  dst.Canvas()->Draw(0, 0, &src);
  EXPECT_EQ(dst.Pixel(2, 2), clRed);
  EXPECT_EQ(dst.Pixel(7, 2), clBlue);
  // An absurd size leaves the bitmap empty instead of exhausting memory.
  TBitmap huge;
  huge.SetSize(1000000, 1000000);
  EXPECT_TRUE(huge.Empty());
  huge.Canvas()->Rectangle(0, 0, 10, 10);  // drawing on it is harmless
  // Damaged picture data is refused, not half-read.
  TBitmap bad;
  EXPECT_FALSE(bad.LoadFromData(QByteArray("BM\x10\x00garbage", 11)));
  EXPECT_TRUE(bad.Empty());
  // A round trip through BMP keeps the pixels.
  TBitmap again;
  ASSERT_TRUE(again.LoadFromData(src.SaveToBmpData()));
  EXPECT_EQ(again.Pixel(2, 2), clRed);
  EXPECT_EQ(again.Pixel(7, 2), clYellow);
}

TEST(Host, PaintsBottomFirstAndRoutesTheMouseTopFirst) {
  QObject owner;
  TControlHost host;
  host.resize(200, 200);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  auto* below = new TPatch(&owner, clRed);
  auto* above = new TPatch(&owner, clBlue);
  below->SetParent(&host);
  above->SetParent(&host);
  below->SetBounds(10, 10, 100, 100);
  above->SetBounds(50, 50, 100, 100);
  QImage img = host.grab().toImage();
  EXPECT_EQ(Px(img, 20, 20), clRed);
  EXPECT_EQ(Px(img, 60, 60), clBlue);
  EXPECT_EQ(Px(img, 180, 20), ColorToRGB(clBtnFace));

  QStringList surface;
  host.OnMouseDown = [&](QObject*, TMouseButton, TShiftState, int x, int y) {
    surface << QStringLiteral("down %1,%2").arg(x).arg(y);
  };
  QTest::mousePress(&host, Qt::LeftButton, {}, QPoint(60, 60));
  // While the button is held, moves go to the pressed control even outside it.
  QTest::mouseMove(&host, QPoint(190, 5));
  QTest::mouseRelease(&host, Qt::LeftButton, {}, QPoint(190, 5));
  EXPECT_EQ(above->log, QStringList({"down 10,10", "move 140,-45", "up 140,-45"}));
  EXPECT_TRUE(below->log.isEmpty());

  // A control that declines the hit test lets the press through to the one beneath.
  above->log.clear();
  above->transparent = true;
  QTest::mousePress(&host, Qt::LeftButton, {}, QPoint(60, 60));
  QTest::mouseRelease(&host, Qt::LeftButton, {}, QPoint(60, 60));
  EXPECT_EQ(below->log.first(), "down 50,50");
  EXPECT_TRUE(above->log.isEmpty());

  // The bare surface gets its own events.
  QTest::mousePress(&host, Qt::LeftButton, {}, QPoint(180, 20));
  QTest::mouseRelease(&host, Qt::LeftButton, {}, QPoint(180, 20));
  EXPECT_EQ(surface, QStringList({"down 180,20"}));

  // The double click comes before the press that belongs to it.
  below->log.clear();
  QTest::mouseDClick(&host, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(below->log, QStringList({"dblclick", "down 10,10 dbl"}));

  // Z-order changes the painting.
  below->BringToFront();
  EXPECT_EQ(host.IndexOf(below), 1);
  img = host.grab().toImage();
  EXPECT_EQ(Px(img, 60, 60), clRed);
  delete above;
  EXPECT_EQ(host.ControlCount(), 1);
}

TEST(Host, ACaptureWhoseReleaseWentElsewhereEndsWithTheNextPressOrWhenTheGrabIsLost) {
  QObject owner;
  TControlHost host;
  host.resize(200, 200);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  auto* left = new TPatch(&owner, clRed);
  auto* right = new TPatch(&owner, clBlue);
  left->SetParent(&host);
  right->SetParent(&host);
  left->SetBounds(0, 0, 100, 200);
  right->SetBounds(100, 0, 100, 200);
  // A popup standing in for any window that takes the mouse while the button is down.
  QWidget popup;
  popup.resize(50, 50);
  popup.show();

  QTest::mousePress(&host, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseRelease(&popup, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_EQ(host.CaptureControl(), left);
  // The next press goes where it lands, and the control that held the mouse gets its release.
  QTest::mousePress(&host, Qt::LeftButton, {}, QPoint(150, 20), 1000);
  EXPECT_EQ(left->log, QStringList({"down 10,10", "up 150,20"}));
  EXPECT_EQ(right->log, QStringList({"down 50,20"}));
  QTest::mouseMove(&host, QPoint(20, 30));
  QTest::mouseRelease(&host, Qt::LeftButton, {}, QPoint(20, 30));
  EXPECT_EQ(right->log, QStringList({"down 50,20", "move -80,30", "up -80,30"}));
  EXPECT_EQ(host.CaptureControl(), nullptr);

  // A second button pressed while the first is held still belongs to the capture.
  right->log.clear();
  QTest::mousePress(&host, Qt::LeftButton, {}, QPoint(150, 20), 1000);
  QTest::mousePress(&host, Qt::RightButton, {}, QPoint(20, 20), 1000);
  EXPECT_EQ(host.CaptureControl(), right);
  EXPECT_EQ(left->log.size(), 2) << "the left patch heard nothing new";

  // Losing the grab ends the capture at once, with a release for the control that held it.
  QEvent ungrab(QEvent::UngrabMouse);
  QCoreApplication::sendEvent(&host, &ungrab);
  EXPECT_EQ(host.CaptureControl(), nullptr);
  ASSERT_FALSE(right->log.isEmpty());
  EXPECT_TRUE(right->log.last().startsWith("up ")) << right->log.join("|").toStdString();
  QTest::mouseRelease(&popup, Qt::RightButton, {}, QPoint(5, 5));
  QTest::mouseRelease(&popup, Qt::LeftButton, {}, QPoint(5, 5));
}

#include "toolkit_test.moc"

// Hooks hold what std::function holds: small captures inline, larger ones on the heap, each
// copy its own, and an empty function or null as nothing at all.
TEST(Callback, HoldsCallsCopiesAndEmptiesLikeAFunction) {
  int calls = 0;
  int* counter = &calls;
  TCallback<int(int)> small = [counter](int x) { return *counter += x; };
  const std::string tag(40, 'x');  // a capture too large to sit inline
  TCallback<int(int)> large = [counter, tag](int x) { return *counter += x + static_cast<int>(tag.size()); };
  EXPECT_TRUE(small);
  EXPECT_EQ(small(2), 2);
  EXPECT_EQ(large(1), 43);

  TCallback<int(int)> copy = large;
  large = nullptr;
  EXPECT_FALSE(large);
  EXPECT_EQ(copy(0), 83) << "a copy outlives the original";
  TCallback<int(int)> moved = std::move(copy);
  EXPECT_FALSE(copy);
  EXPECT_EQ(moved(0), 123);
  moved = small;
  EXPECT_EQ(moved(1), 124);

  const std::function<int(int)> none;
  TCallback<int(int)> fromNone = none;
  EXPECT_FALSE(fromNone) << "an empty function is no hook";
  const std::function<int(int)> some = [](int x) { return x * 2; };
  fromNone = some;
  EXPECT_EQ(fromNone(21), 42);
  const std::function<int(int)> back = small;  // and a hook passes where a function is wanted
  EXPECT_EQ(back(0), 124);
}
