// The Bezier family: the 3k + 1 buttons and how they grow and shrink, the smoothing of a
// dragged button, fill against arrow heads, attached ends aimed at their control points,
// the band with its border, mirror and flip, text laid along the curve, and the property
// text of the three classes.
#include "bezier.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "Glyphon2.h"
#include "docfile.h"
#include "proptext.h"
#include "registry.h"
#include "surface_fixture.h"
#include "test_support.h"

namespace {

constexpr TColor kBlue = 0x00FF0000;
constexpr TColor kYellow = 0x0000FFFF;
constexpr TColor kGray = 0x00808080;

class BezierTest : public SurfaceTest {
 protected:
  BezierTest() { EXPECT_TRUE(QTest::qWaitForWindowExposed(&host)); }

  template <class T>
  T* Add(int left, int top) {
    auto* o = new T(&owner);
    o->SetParent(&host);
    o->SetBounds(left, top, o->Width(), o->Height());
    return o;
  }

  // Gives the curve exactly these buttons (client coordinates), placed one by one without
  // the smoothing rules.
  static void Shape(TBezier* b, const std::vector<TPoint>& pts) {
    const bool smooth = b->Smooth();
    b->SetSmooth(false);
    b->SetButtonCount(static_cast<int>(pts.size()));
    ASSERT_EQ(b->ButtonCount(), static_cast<int>(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i)
      ASSERT_TRUE(b->MoveBtnTo(static_cast<int>(i), b->ClientToScreen(pts[i])));
    b->SetSmooth(smooth);
  }

  // The object, its bounds first fitted to its buttons, drawn alone on a white bitmap of its size.
  void Render(TDrawObject* o, TBitmap& bmp) {
    Paint();
    bmp.SetSize(o->Width(), o->Height());
    TCanvas* c = bmp.Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, o->Width(), o->Height()));
    o->Draw(c, 0, 0);
    bmp.Image();
  }

  static bool HasColor(TBitmap& bmp, TColor c, TRect r) {
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, bmp.Height()); ++y)
      for (int x = std::max(r.Left, 0); x < std::min(r.Right, bmp.Width()); ++x)
        if (bmp.Pixel(x, y) == c) return true;
    return false;
  }
  static bool HasColor(TBitmap& bmp, TColor c) {
    return HasColor(bmp, c, TRect(0, 0, bmp.Width(), bmp.Height()));
  }
};

// A canvas with the default diagram font, for laying text out.
struct TextCanvas {
  TBitmap bmp;
  TCanvas* c;
  TextCanvas() {
    bmp.SetSize(8, 8);
    c = bmp.Canvas();
  }
};

const std::vector<TPoint> kStraight = {{10, 50}, {110, 50}, {210, 50}, {310, 50}};

}  // namespace

// ---- creation and the number of buttons ----

TEST_F(BezierTest, NewCurvesStartOnTheDiagonal) {
  const std::vector<TPoint> diagonal = {{6, 6}, {35, 35}, {64, 64}, {94, 94}};
  auto* b = Add<TBezier>(0, 0);
  EXPECT_EQ(b->Buttons(), diagonal);
  EXPECT_TRUE(b->Smooth());
  EXPECT_FALSE(b->Filled());
  EXPECT_TRUE(b->UseHitTest());

  auto* band = Add<TSolidBezier>(0, 0);
  EXPECT_EQ(band->Buttons(), diagonal);
  EXPECT_EQ(band->Pen()->Width(), 20);
  EXPECT_EQ(band->BorderWidth(), 3);
  EXPECT_EQ(band->Margin(), 12) << "the wide pen widens the margin";
  EXPECT_FALSE(band->UseHitTest());
  band->SetUseHitTest(true);
  EXPECT_FALSE(band->UseHitTest());

  auto* text = Add<TTextBezier>(0, 0);
  EXPECT_TRUE(text->ParentFont());
  EXPECT_TRUE(text->Text().isEmpty());
  EXPECT_EQ(text->Outline(), foNone);
  EXPECT_FALSE(text->UseHitTest());

  RegisterGlyphonClasses();
  for (const char* name : {"TBezier", "TSolidBezier", "TTextBezier"}) {
    const TRegisteredClass* cls = FindRegisteredClass(QString::fromLatin1(name));
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_STREQ(cls->Create(&owner)->metaObject()->className(), name);
  }
}

TEST_F(BezierTest, ButtonCountIsRoundedToWholeSegments) {
  const struct {
    int from, value, expected;
  } cases[] = {{4, 5, 4},   {4, 6, 7},   {4, 8, 7},  {4, 2, 4},
               {4, 12, 13}, {4, 14, 13}, {10, 5, 4}, {13, 11, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " buttons set to " << c.value);
    auto* b = Add<TBezier>(10, 10);
    b->SetButtonCount(c.from);
    ASSERT_EQ(b->ButtonCount(), c.from);
    const std::vector<TPoint> before = b->Buttons();
    b->SetButtonCount(c.value);
    EXPECT_EQ(b->ButtonCount(), c.expected);
    EXPECT_EQ(b->property("ButtonCount").toInt(), c.expected);
    // Segments come and go at the end; the rest of the curve stays.
    const size_t kept = static_cast<size_t>(std::min(c.from, c.expected));
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + kept, b->Buttons().begin()));
  }
}

TEST_F(BezierTest, GrowAndShrinkBySegmentAtEitherEnd) {
  const std::vector<TPoint> start = {{10, 10}, {20, 10}, {30, 20}, {40, 20}};
  auto* b = Add<TBezier>(100, 100);
  Shape(b, start);

  ASSERT_TRUE(b->Grow(false));
  // The end is pushed on along its tangent; the new control points lie on the way there.
  EXPECT_EQ(b->Buttons(),
            (std::vector<TPoint>{{10, 10}, {20, 10}, {30, 20}, {40, 20}, {50, 20}, {55, 20}, {60, 20}}));
  ASSERT_TRUE(b->Shrink(false));
  EXPECT_EQ(b->Buttons(), start);

  ASSERT_TRUE(b->Grow(true));
  EXPECT_EQ(b->Buttons(),
            (std::vector<TPoint>{{-10, 10}, {-5, 10}, {0, 10}, {10, 10}, {20, 10}, {30, 20}, {40, 20}}));
  ASSERT_TRUE(b->Shrink(true));
  EXPECT_EQ(b->Buttons(), start);

  EXPECT_FALSE(b->Shrink(true)) << "one segment always remains";
  EXPECT_FALSE(b->Shrink(false));
  EXPECT_EQ(b->Buttons(), start);
}

TEST_F(BezierTest, AnAttachedCurveKeepsItsSegments) {
  TTestBox* box = AddBox(20, 20);
  auto* b = Add<TBezier>(300, 20);
  b->SetButtonCount(7);
  b->SetConnection2(box);
  ASSERT_TRUE(b->IsConnected());
  const std::vector<TPoint> before = b->Buttons();
  EXPECT_FALSE(b->Grow(false));
  EXPECT_FALSE(b->Grow(true));
  EXPECT_FALSE(b->Shrink(false));
  b->SetButtonCount(13);
  b->SetButtonCount(4);
  EXPECT_EQ(b->Buttons(), before);
}

// ---- dragging buttons ----

TEST_F(BezierTest, DraggedAnchorCarriesItsControlPoints) {
  auto* b = Add<TBezier>(50, 50);
  Shape(b, {{10, 50}, {30, 20}, {60, 20}, {80, 50}, {100, 80}, {130, 80}, {150, 50}});
  b->SetFocused(true);
  Paint();
  std::vector<TPoint> before;
  for (int i = 0; i < 7; ++i) before.push_back(OnSurface(b, i));

  const TPoint to(before[3].X + 12, before[3].Y - 7);
  Drag(before[3], to);
  Paint();
  EXPECT_EQ(OnSurface(b, 3), to);
  EXPECT_EQ(OnSurface(b, 2), TPoint(before[2].X + 12, before[2].Y - 7));
  EXPECT_EQ(OnSurface(b, 4), TPoint(before[4].X + 12, before[4].Y - 7));
  for (int i : {0, 1, 5, 6}) EXPECT_EQ(OnSurface(b, i), before[i]) << "button " << i;
}

TEST_F(BezierTest, DraggedControlPointTurnsItsPartnerAcrossTheAnchor) {
  const std::vector<TPoint> pts = {{10, 50}, {30, 20}, {60, 20}, {80, 50}, {100, 80}, {130, 80}, {150, 50}};
  struct Case {
    int moved;
    TPoint to;
    std::vector<TPoint> expected;
  };
  const Case cases[] = {
      // Button 4 lands on the line through button 3, at its own distance (36) from it.
      {2, {60, 30}, {{10, 50}, {30, 20}, {60, 30}, {80, 50}, {105, 75}, {130, 80}, {150, 50}}},
      {4, {80, 80}, {{10, 50}, {30, 20}, {80, 14}, {80, 50}, {80, 80}, {130, 80}, {150, 50}}},
      // The control points next to the ends have no partner.
      {1, {40, 5}, {{10, 50}, {40, 5}, {60, 20}, {80, 50}, {100, 80}, {130, 80}, {150, 50}}},
      {5, {140, 90}, {{10, 50}, {30, 20}, {60, 20}, {80, 50}, {100, 80}, {140, 90}, {150, 50}}},
      // Moving a control point onto its anchor leaves the partner where it is.
      {2, {80, 50}, {{10, 50}, {30, 20}, {80, 50}, {80, 50}, {100, 80}, {130, 80}, {150, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.moved);
    auto* b = Add<TBezier>(50, 50);
    Shape(b, pts);
    ASSERT_TRUE(b->MoveBtnTo(c.moved, b->ClientToScreen(c.to)));
    EXPECT_EQ(b->Buttons(), c.expected);
  }

  // Without smoothing every button moves alone.
  auto* rough = Add<TBezier>(50, 50);
  Shape(rough, pts);
  rough->SetSmooth(false);
  ASSERT_TRUE(rough->MoveBtnTo(3, rough->ClientToScreen(TPoint(90, 60))));
  ASSERT_TRUE(rough->MoveBtnTo(2, rough->ClientToScreen(TPoint(60, 30))));
  std::vector<TPoint> expected = pts;
  expected[3] = TPoint(90, 60);
  expected[2] = TPoint(60, 30);
  EXPECT_EQ(rough->Buttons(), expected);
}

TEST(BezierHelpers, AlignControlPtReflectsAtThePartnersDistance) {
  const struct {
    TPoint partner, newPt, anchor, expected;
  } cases[] = {
      {{20, 0}, {0, -10}, {0, 0}, {0, 20}},
      {{3, 4}, {-10, 0}, {0, 0}, {5, 0}},
      {{7, 7}, {0, 0}, {0, 0}, {7, 7}},  // no direction: unchanged
      // Distances beyond 46340 pixels would wrap if squared in 32 bits.
      {{60000, 0}, {0, -50000}, {0, 0}, {0, 60000}},
      {{100000, 100000}, {-100000, 100000}, {0, 0}, {100000, -100000}},
  };
  for (const auto& c : cases) EXPECT_EQ(AlignControlPt(c.partner, c.newPt, c.anchor), c.expected);
  EXPECT_EQ(ReflectPt(TPoint(3, -4), TPoint(10, 10)), TPoint(17, 24));
}

// ---- fill, arrows and drawing ----

TEST_F(BezierTest, FillAndArrowHeadsExcludeEachOther) {
  auto* b = Add<TBezier>(10, 10);
  b->SetArrow1(true);
  b->SetArrow2(true);
  EXPECT_EQ(b->Margin(), 7);
  b->SetFilled(true);
  EXPECT_TRUE(b->Filled());
  EXPECT_FALSE(b->Arrow1());
  EXPECT_FALSE(b->Arrow2());
  EXPECT_EQ(b->Margin(), 6) << "the room for the heads is given back";
  b->SetArrow2(true);
  EXPECT_FALSE(b->Filled());
  EXPECT_TRUE(b->Arrow2());
  b->SetFilled(true);
  b->setProperty("Arrow1", true);
  EXPECT_FALSE(b->Filled());

  // The band and the text take neither.
  auto* band = Add<TSolidBezier>(10, 10);
  auto* text = Add<TTextBezier>(10, 10);
  for (TBezier* o : std::initializer_list<TBezier*>{band, text}) {
    o->SetFilled(true);
    o->SetArrow1(true);
    o->setProperty("Arrow2", true);
    EXPECT_FALSE(o->Filled());
    EXPECT_FALSE(o->Arrow1());
    EXPECT_FALSE(o->Arrow2());
  }
}

TEST_F(BezierTest, FilledCurveIsClosedByItsChord) {
  auto* b = Add<TBezier>(10, 10);
  // A U open at the top: the chord from the last anchor back to the first closes it.
  Shape(b, {{10, 10}, {10, 90}, {90, 90}, {90, 10}});
  b->SetShadowSize(0);
  b->Pen()->SetColor(kBlue);
  b->SetColor(kYellow);
  TBitmap bmp;
  Render(b, bmp);
  const TPoint start = b->Button(0);
  EXPECT_FALSE(HasColor(bmp, kYellow));
  EXPECT_EQ(bmp.Pixel(start.X + 40, start.Y + 30), clWhite);

  b->SetFilled(true);
  Render(b, bmp);
  EXPECT_EQ(bmp.Pixel(start.X + 40, start.Y + 30), kYellow);
  EXPECT_EQ(bmp.Pixel(start.X + 40, start.Y), kBlue) << "the chord is stroked";
  EXPECT_EQ(bmp.Pixel(start.X + 40, start.Y - 4), clWhite);
}

TEST_F(BezierTest, ArrowHeadFollowsTheEndTangent) {
  auto* b = Add<TBezier>(10, 10);
  // The curve arrives at (90, 10) going straight up from its control point (90, 90).
  Shape(b, {{10, 10}, {10, 90}, {90, 90}, {90, 10}});
  b->SetShadowSize(0);
  b->Pen()->SetColor(kBlue);
  TBitmap bmp;
  Render(b, bmp);
  TPoint tip = b->Button(3);
  EXPECT_EQ(bmp.Pixel(tip.X + 3, tip.Y + 7), clWhite);
  b->SetArrow2(true);
  Render(b, bmp);
  tip = b->Button(3);
  // Inside either half of the dart whose tip is the end and whose wings lie 10 below it.
  EXPECT_EQ(bmp.Pixel(tip.X + 3, tip.Y + 7), kBlue);
  EXPECT_EQ(bmp.Pixel(tip.X - 3, tip.Y + 7), kBlue);
  EXPECT_EQ(bmp.Pixel(tip.X, tip.Y - 2), clWhite);
}

TEST_F(BezierTest, WideDashedPenDashesInProportion) {
  auto* b = Add<TBezier>(10, 10);
  Shape(b, kStraight);
  b->SetShadowSize(0);
  b->Pen()->SetWidth(4);
  b->Pen()->SetStyle(psDash);
  TBitmap bmp;
  Render(b, bmp);
  // Along the middle of the line: dashes of 3 widths, gaps of 1.5 widths.
  std::vector<int> runs;
  bool ink = false;
  const int y = b->Button(0).Y;
  for (int x = b->Button(0).X + 10; x < b->Button(3).X - 10; ++x) {
    const bool now = bmp.Pixel(x, y) != clWhite;
    if (now && !ink) runs.push_back(0);
    if (now) ++runs.back();
    ink = now;
  }
  ASSERT_GE(runs.size(), 10u);
  for (size_t i = 1; i + 1 < runs.size(); ++i) {
    EXPECT_GE(runs[i], 11);
    EXPECT_LE(runs[i], 13);
  }
}

TEST_F(BezierTest, SelectedCurveJoinsAnchorsToTheirControlPoints) {
  auto* b = Add<TBezier>(20, 20);
  // The control line from (10, 50) up to (10, 10) stays clear of the curve.
  Shape(b, {{10, 50}, {10, 10}, {90, 10}, {90, 50}});
  auto redOnControlLine = [&] {
    const QImage img = host.grab().toImage();
    for (int y = b->Button(1).Y + 12; y <= b->Button(1).Y + 20; ++y) {
      const TPoint p = b->ClientToParent(TPoint(b->Button(1).X, y));
      if (img.pixelColor(p.X, p.Y) == QColor(Qt::red)) return true;
    }
    return false;
  };
  EXPECT_FALSE(redOnControlLine());
  b->SetFocused(true);
  EXPECT_TRUE(redOnControlLine());
}

// ---- attachment ----

TEST_F(BezierTest, AttachedEndFacesTheNeighbouringControlPoint) {
  TTestBox* box = AddBox(20, 20);
  auto* b = Add<TBezier>(250, 20);
  b->SetConnection1(box);
  Paint();
  auto expectFacing = [&] {
    const TPoint expected = box->ClosestScreenPt(b->ClientToScreen(b->Button(1)));
    EXPECT_EQ(b->ClientToScreen(b->Button(0)), expected);
  };
  expectFacing();
  EXPECT_EQ(OnSurface(b, 0).X, 114) << "on the side facing the curve";

  // Dragging control point 1 below the box swings the end round to the bottom side.
  b->SetFocused(true);
  Paint();
  Drag(OnSurface(b, 1), TPoint(70, 250));
  Paint();
  expectFacing();
  EXPECT_EQ(OnSurface(b, 0).Y, 114);
  EXPECT_FALSE(b->IsValidBtnDown(0));
}

TEST_F(BezierTest, BandAndTextNeverAttach) {
  TTestBox* box = AddBox(20, 20);
  auto* band = Add<TSolidBezier>(250, 20);
  auto* text = Add<TTextBezier>(250, 200);
  for (TBezier* o : std::initializer_list<TBezier*>{band, text}) {
    const std::vector<TPoint> before = o->Buttons();
    o->setProperty("Connection1", QVariant::fromValue(static_cast<TSolid*>(box)));
    o->setProperty("Connection2", QVariant::fromValue(static_cast<TSolid*>(box)));
    EXPECT_FALSE(o->IsConnected());
    EXPECT_EQ(o->property("Connection1").value<TSolid*>(), nullptr);
    EXPECT_EQ(o->Buttons(), before);
    EXPECT_TRUE(o->Grow(false)) << "a free curve can still grow";
    // Attaching through the connector itself is undone at once.
    TConnector* asConnector = o;
    asConnector->SetConnection1(box);
    EXPECT_EQ(asConnector->Connection1(), nullptr);
  }
  EXPECT_TRUE(box->ConnectorList() == nullptr || box->ConnectorList()->isEmpty());
}

// ---- the band ----

TEST_F(BezierTest, BorderWidthStaysWithinHalfThePen) {
  const struct { int value, expected; } cases[] = {{15, 10}, {10, 10}, {9, 9}, {-1, 0}, {0, 0}, {3, 3}};
  for (const auto& c : cases) {
    auto* band = Add<TSolidBezier>(10, 10);
    band->SetBorderWidth(c.value);
    EXPECT_EQ(band->BorderWidth(), c.expected) << c.value;
  }

  // A narrower pen narrows the border with it, so a document whose pen width comes after
  // the border reads back the same after a write.
  auto* band = Add<TSolidBezier>(10, 10);
  band->SetBorderWidth(8);
  band->Pen()->SetWidth(21);
  EXPECT_EQ(band->BorderWidth(), 8);
  band->Pen()->SetWidth(11);
  EXPECT_EQ(band->BorderWidth(), 5);

  RegisterGlyphonClasses();
  const QStringList doc = {"[TSolidBezier:SolidBezier1]", "BorderWidth=10", "Pen.Width=4", ""};
  QObject owner2;
  TControlHost host2;
  LoadObjectsFromStrings(doc, &owner2, &host2, nullptr);
  QList<TDrawObject*> read = DrawObjectsOf(&host2);
  ASSERT_EQ(read.size(), 1);
  EXPECT_EQ(qobject_cast<TSolidBezier*>(read[0])->BorderWidth(), 2);
  QStringList first, second;
  SaveObjectsToStrings(read, first);
  QObject owner3;
  TControlHost host3;
  LoadObjectsFromStrings(first, &owner3, &host3, nullptr);
  SaveObjectsToStrings(DrawObjectsOf(&host3), second);
  EXPECT_EQ(second, first);
}

TEST_F(BezierTest, BandIsEdgedOnBothSidesByTheBorder) {
  auto* band = Add<TSolidBezier>(10, 10);
  Shape(band, kStraight);
  band->SetShadowSize(0);
  band->Pen()->SetColor(kBlue);
  band->SetColor(kYellow);
  band->SetBorderWidth(4);
  TBitmap bmp;
  int x = 0;
  auto column = [&](TColor c) {
    int n = 0;
    for (int y = 0; y < bmp.Height(); ++y) n += bmp.Pixel(x, y) == c;
    return n;
  };
  Render(band, bmp);
  x = (band->Button(0).X + band->Button(3).X) / 2;
  const int y = band->Button(0).Y;
  EXPECT_NEAR(column(kYellow), 12, 1);
  EXPECT_NEAR(column(kBlue), 8, 1);
  EXPECT_EQ(bmp.Pixel(x, y), kYellow);
  EXPECT_EQ(bmp.Pixel(x, y - 8), kBlue);
  EXPECT_EQ(bmp.Pixel(x, y + 7), kBlue);

  // A border of half the pen leaves no inside at all.
  band->SetBorderWidth(10);
  Render(band, bmp);
  EXPECT_EQ(column(kYellow), 0);
  EXPECT_NEAR(column(kBlue), 20, 1);

  // The shadow pass draws the whole band in the shadow colour and nothing else.
  band->SetBorderWidth(4);
  band->SetShadowSize(20);
  band->SetColorShadow(kGray);
  Render(band, bmp);
  x = (band->Button(0).X + band->Button(3).X) / 2;
  EXPECT_NEAR(column(kGray), 20, 1) << "the shadow lies 20 pixels below, clear of the band";
}

TEST_F(BezierTest, MirrorAndFlipTurnTheBandOverInItsRectangle) {
  auto* band = Add<TSolidBezier>(10, 10);
  band->Mirror();
  EXPECT_EQ(band->Buttons(), (std::vector<TPoint>{{94, 6}, {65, 35}, {36, 64}, {6, 94}}));
  band->Mirror();
  band->Flip();
  EXPECT_EQ(band->Buttons(), (std::vector<TPoint>{{6, 94}, {35, 65}, {64, 36}, {94, 6}}));
}

// ---- text along the curve ----

TEST(BezierText, CharactersSpreadAlongTheWholeCurve) {
  TextCanvas tc;
  const int wW = tc.c->TextWidth("W");
  // One character: centred half its width from the start, no gap.
  auto one = LayoutTextAlongBezier(tc.c, kStraight, -10, "W");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].Centre, TPoint(10 + wW / 2, 50));
  EXPECT_EQ(one[0].HalfWidth, wW / 2);
  EXPECT_EQ(one[0].Degrees, 1) << "a level character is turned by the smallest step";
  EXPECT_EQ(one[0].Anchor, TPoint(10, 40)) << "half a character back, 10 pixels above";

  const QString text = "ABCDE";
  auto five = LayoutTextAlongBezier(tc.c, kStraight, -10, text);
  ASSERT_EQ(five.size(), 5u);
  EXPECT_EQ(five.front().Centre.X, 10 + tc.c->TextWidth("A") / 2);
  // The last character ends at the end of the curve, give or take the rounding of the gaps
  // and a pixel per character of odd width (each advances by twice its half width).
  const int end = five.back().Centre.X + five.back().HalfWidth;
  EXPECT_LE(end, 311);
  EXPECT_GE(end, 310 - 5 - 1);
  for (size_t i = 0; i < five.size(); ++i) {
    EXPECT_EQ(five[i].Char, text.mid(static_cast<qsizetype>(i), 1));
    EXPECT_EQ(five[i].Centre.Y, 50);
    if (i) EXPECT_GT(five[i].Centre.X, five[i - 1].Centre.X + 40);
  }

  // Going down the screen the characters turn a quarter clockwise and stand off to the right.
  const std::vector<TPoint> down = {{50, 10}, {50, 110}, {50, 210}, {50, 310}};
  auto turned = LayoutTextAlongBezier(tc.c, down, -10, "W");
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_EQ(turned[0].Degrees, -90);
  EXPECT_EQ(turned[0].Centre, TPoint(50, 10 + wW / 2));
  EXPECT_EQ(turned[0].Anchor, TPoint(60, 10));
}

TEST(BezierText, CharactersBeyondTheWidthTableAreMeasuredAlone) {
  TextCanvas tc;
  const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
  const QString text = QStringLiteral("a") + QChar(0x20AC) + smile + QStringLiteral("\xE9");
  auto places = LayoutTextAlongBezier(tc.c, kStraight, 0, text);
  ASSERT_EQ(places.size(), 4u) << "a surrogate pair is one character";
  EXPECT_EQ(places[1].HalfWidth, tc.c->TextWidth(QString(QChar(0x20AC))) / 2);
  EXPECT_EQ(places[2].Char, smile);
  EXPECT_EQ(places[2].HalfWidth, tc.c->TextWidth(smile) / 2);
  EXPECT_EQ(places[3].HalfWidth, tc.c->TextWidth(QStringLiteral("\xE9")) / 2);
}

TEST(BezierText, NothingIsLaidOutWithoutTextOrCurve) {
  TextCanvas tc;
  EXPECT_TRUE(LayoutTextAlongBezier(tc.c, kStraight, 0, "").empty());
  EXPECT_TRUE(LayoutTextAlongBezier(tc.c, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, 0, "x").empty());
  EXPECT_TRUE(LayoutTextAlongBezier(tc.c, {}, 0, "x").empty());
  // A curve shrunk to one point flattens to a single point: there is no direction.
  EXPECT_TRUE(LayoutTextAlongBezier(tc.c, {{5, 5}, {5, 5}, {5, 5}, {5, 5}}, 0, "x").empty());
  // A curve far longer than 46340 pixels is measured without wrapping.
  auto far = LayoutTextAlongBezier(tc.c, {{0, 0}, {40000, 0}, {80000, 0}, {120000, 0}}, 0, "ab");
  ASSERT_EQ(far.size(), 2u);
  EXPECT_NEAR(far[1].Centre.X + far[1].HalfWidth, 120000, 3);
}

TEST_F(BezierTest, TextMarginFollowsTheFontHeight) {
  auto* text = Add<TTextBezier>(10, 10);
  EXPECT_EQ(text->Margin(), std::max(6, std::abs(text->Font()->Height()) * 2 / 3));
  TFont big;
  big.SetName("Tahoma");
  big.SetHeight(-33);
  text->SetFont(&big);
  EXPECT_FALSE(text->ParentFont());
  EXPECT_EQ(text->Margin(), 22);
  text->Font()->SetHeight(-6);
  text->SetButtonSize(8);
  EXPECT_EQ(text->Margin(), 10);
  // A damaged document's giant font leaves a margin the bounds can still be computed from.
  text->Font()->SetHeight(-2000000000);
  EXPECT_EQ(text->Margin(), kMaxDocCoordinate * 2 / 3);
}

TEST_F(BezierTest, TextIsPaintedInTheChosenOutlineMode) {
  auto* text = Add<TTextBezier>(10, 10);
  Shape(text, kStraight);
  text->SetText("MMM");
  TFont font;
  font.SetName("Tahoma");
  font.SetHeight(-30);
  font.SetColor(clBlack);
  text->SetFont(&font);
  text->Pen()->SetColor(kBlue);
  text->SetColor(kYellow);
  text->SetShadowSize(0);
  TBitmap bmp;
  const struct {
    TFontOutline mode;
    bool black, blue, yellow;
  } cases[] = {
      {foNone, true, false, false},
      {foClear, false, true, false},
      {foColored, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    text->SetOutline(c.mode);
    Render(text, bmp);
    EXPECT_EQ(HasColor(bmp, clBlack), c.black);
    EXPECT_EQ(HasColor(bmp, kBlue), c.blue);
    EXPECT_EQ(HasColor(bmp, kYellow), c.yellow);
  }

  // The letters stand on the curve: ink above it, little below.
  text->SetOutline(foNone);
  Render(text, bmp);
  const int curveY = text->Button(0).Y;
  EXPECT_TRUE(HasColor(bmp, clBlack, TRect(0, curveY - 18, bmp.Width(), curveY - 5)));
  EXPECT_FALSE(HasColor(bmp, clBlack, TRect(0, curveY + 12, bmp.Width(), bmp.Height())));

  // The shadow pass paints the letters in the shadow colour.
  text->SetShadowSize(4);
  text->SetColorShadow(kGray);
  Render(text, bmp);
  EXPECT_TRUE(HasColor(bmp, kGray));
}

TEST_F(BezierTest, TextWithoutWordsShowsTheDefaultCaption) {
  auto* text = Add<TTextBezier>(10, 10);
  EXPECT_EQ(text->DrawnText(), QStringLiteral("Text Object"));
  TBitmap bmp;
  text->SetShadowSize(0);
  Render(text, bmp);
  EXPECT_TRUE(HasColor(bmp, ColorToRGB(text->Font()->Color())));

  // A curve carries one line: line breaks become spaces.
  text->SetText("two\r\nlines");
  EXPECT_EQ(text->Text(), QStringLiteral("two  lines"));
}

// ---- property text ----

TEST_F(BezierTest, PropertyTextOfEachClass) {
  auto* b = Add<TBezier>(10, 10);
  b->SetFilled(true);
  b->SetSmooth(false);
  b->SaveToPropStrings();
  QStringList keys;
  for (const QString& l : b->PropStrings().mid(1)) keys << l.section('=', 0, 0);
  EXPECT_EQ(keys.mid(keys.size() - 2), (QStringList{"Filled", "Smooth"}));
  EXPECT_TRUE(b->PropStrings().contains("Filled=True"));
  EXPECT_TRUE(b->PropStrings().contains("Smooth=False"));

  auto* plain = Add<TBezier>(10, 10);
  plain->SaveToPropStrings();
  EXPECT_FALSE(plain->PropStrings().join('\n').contains("Filled"));
  EXPECT_FALSE(plain->PropStrings().join('\n').contains("Smooth"));

  auto* band = Add<TSolidBezier>(10, 10);
  band->SaveToPropStrings();
  EXPECT_EQ(band->PropStrings().last(), QStringLiteral("BorderWidth=3"));

  auto* text = Add<TTextBezier>(10, 10);
  text->SetOutline(foClear);
  text->SaveToPropStrings();
  const QStringList t = text->PropStrings();
  const qsizetype at = t.indexOf("Text=");
  ASSERT_GE(at, 0) << "written also when empty";
  QStringList tail;
  for (const QString& l : t.mid(at)) tail << l.section('=', 0, 0);
  EXPECT_EQ(tail, (QStringList{"Text", "Font.Charset", "Font.Color", "Font.Name", "Font.Size", "Font.Style",
                               "Outline"}));
  EXPECT_EQ(t.last(), QStringLiteral("Outline=foClear"));
}

TEST_F(BezierTest, EveryClassSurvivesAWriteAndARead) {
  RegisterGlyphonClasses();
  auto* box = Add<TRectangle>(400, 300);
  box->SetName("Rectangle1");

  auto* curve = Add<TBezier>(10, 10);
  curve->SetName("Bezier1");
  Shape(curve, {{10, 50}, {30, 20}, {60, 20}, {80, 50}, {100, 80}, {130, 80}, {150, 50}});
  curve->SetSmooth(false);
  curve->SetFilled(true);

  auto* attached = Add<TBezier>(250, 250);
  attached->SetName("Bezier2");
  attached->SetArrow2(true);
  attached->SetConnection2(box);

  auto* band = Add<TSolidBezier>(10, 200);
  band->SetName("SolidBezier1");
  band->Pen()->SetWidth(16);
  band->SetBorderWidth(7);
  band->Flip();

  auto* text = Add<TTextBezier>(200, 10);
  text->SetName("TextBezier1");
  text->SetText(" a=b, [c] ");
  text->SetOutline(foColored);
  TFont font;
  font.SetName("Tahoma");
  font.SetSize(14);
  font.SetColor(kBlue);
  font.SetStyle(TFontStyles() | fsBold);
  text->SetFont(&font);
  Paint();

  const QList<TDrawObject*> objects = DrawObjectsOf(&host);
  QStringList first;
  SaveObjectsToStrings(objects, first);

  QObject owner2;
  TControlHost host2;
  host2.resize(800, 600);
  LoadObjectsFromStrings(first, &owner2, &host2, nullptr);
  const QList<TDrawObject*> read = DrawObjectsOf(&host2);
  ASSERT_EQ(read.size(), objects.size());
  for (int i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(objects[i]->Name().toStdString());
    EXPECT_STREQ(read[i]->metaObject()->className(), objects[i]->metaObject()->className());
    EXPECT_EQ(read[i]->Buttons(), objects[i]->Buttons()) << "the stored shape is restored, not re-laid out";
  }
  QStringList second;
  SaveObjectsToStrings(read, second);
  EXPECT_EQ(second, first);

  auto* text2 = qobject_cast<TTextBezier*>(read[4]);
  ASSERT_NE(text2, nullptr);
  EXPECT_EQ(text2->Text(), text->Text());
  EXPECT_EQ(text2->Outline(), foColored);
  EXPECT_TRUE(text2->Font()->SameAs(text->Font()));
  auto* attached2 = qobject_cast<TBezier*>(read[2]);
  ASSERT_NE(attached2, nullptr);
  EXPECT_EQ(attached2->Connection2(), read[0]);
  EXPECT_TRUE(qobject_cast<TBezier*>(read[1])->Filled());
  EXPECT_FALSE(qobject_cast<TBezier*>(read[1])->Smooth());
  EXPECT_EQ(qobject_cast<TSolidBezier*>(read[3])->BorderWidth(), 7);
}

TEST(BezierFixture, DocumentSurvivesAWriteAndARead) {
  const TFixtureDocument doc("bezier.vlmx", 900, 700);
  ASSERT_TRUE(doc.Loaded()) << doc.Error.toStdString();
  QSet<QString> classes;
  for (TDrawObject* o : doc.Objects) classes.insert(QString::fromLatin1(o->metaObject()->className()));
  EXPECT_TRUE(classes.contains("TBezier") && classes.contains("TSolidBezier") &&
              classes.contains("TTextBezier"));
  EXPECT_EQ(doc.Saved(), doc.Lines);
}
