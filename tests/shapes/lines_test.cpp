// Straight and orthogonal connectors: arrow heads, the vertices of a straight line, the
// routing of the Z and L lines between solids, the hand-placed middle segment of a Z line
// dragged with the mouse, and the property text of the three classes.
#include "lines.h"

#include <gtest/gtest.h>

#include <QTest>

#include "geometry.h"
#include "props.h"
#include "proptext.h"
#include "surface_fixture.h"

namespace {

class LinesTest : public ::testing::Test {
 protected:
  LinesTest() {
    host.resize(640, 520);
    host.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
  }

  // A new object of the default size (100 x 100) with its top-left corner at (left, top).
  template <class T>
  T* Add(int left, int top) {
    auto* o = new T(&owner);
    o->SetParent(&host);
    o->SetBounds(left, top, o->Width(), o->Height());
    return o;
  }
  // Puts a button at a client point of its object, as a drag of that button would.
  static void SetBtn(TDrawObject* o, int i, TPoint client) { o->MoveBtnTo(i, o->ClientToScreen(client)); }
  // One paint of the surface: objects fit their bounds to their buttons and redraw.
  void Paint() { host.grab(); }
  // Where a client point of an object lies on the host widget, for the mouse.
  QPoint OnHost(const TControl* o, TPoint client) const {
    return ToQ(host.ScreenToClient(o->ClientToScreen(client)));
  }
  TPoint ScreenBtn(const TDrawObject* o, int i) const { return o->ClientToScreen(o->Button(i)); }

  QObject owner;
  TControlHost host;
};

// Whether the pixel at (x, y) or one next to it has the colour c.
bool InkNear(TBitmap* bmp, TPoint p, TColor c) {
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (bmp->Pixel(p.X + dx, p.Y + dy) == c) return true;
  return false;
}

// A canvas on a white bitmap of the given size.
TCanvas* WhiteCanvas(TBitmap& bmp, int w, int h) {
  bmp.SetSize(w, h);
  TCanvas* c = bmp.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect(0, 0, w, h));
  return c;
}

QStringList KeysOf(const QStringList& propText) {
  QStringList keys;
  for (const QString& line : propText.mid(1)) keys.append(line.section(QLatin1Char('='), 0, 0));
  return keys;
}

QString ValueOf(const QStringList& propText, const QString& key) {
  for (const QString& line : propText)
    if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1);
  return QStringLiteral("<missing>");
}

const char* SideName(TQuadConnection q) {
  static const char* names[] = {"qcLeft", "qcTop", "qcRight", "qcBottom"};
  return names[q];
}

}  // namespace

// ---- arrow heads ----

TEST(ArrowHead, PullBackPtStepsBackAlongTheLine) {
  struct Case {
    TPoint from, to;
    int dist;
    TPoint expect;
  };
  // clang-format off
  const Case cases[] = {
      {{0, 0}, {10, 0}, 6, {4, 0}},
      {{10, 0}, {0, 0}, 6, {6, 0}},
      {{0, 0}, {30, 40}, 5, {27, 36}},
      {{0, 0}, {20, 20}, 6, {16, 16}},     // 4.24 rounds to 4
      {{0, 0}, {0, -50}, 7, {0, -43}},
      {{12, 34}, {12, 34}, 6, {12, 34}},   // no direction: the end itself
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(PullBackPt(c.from, c.to, c.dist), c.expect) << c.to.X << "," << c.to.Y;
  EXPECT_EQ(ArrowPullBackDist(2), 6);
  EXPECT_EQ(ArrowPullBackDist(1), 5);
  EXPECT_EQ(ArrowPullBackDist(9), 11);
}

TEST(ArrowHead, FilledDartWithItsTipOnTheEnd) {
  TBitmap bmp;
  TCanvas* c = WhiteCanvas(bmp, 80, 60);
  c->Pen()->SetColor(clBlue);
  c->Pen()->SetWidth(2);
  c->Brush()->SetColor(clYellow);
  // Pointing right, tip at (50, 30): size 5 + 2 * 2 div 3 = 6, so the wings end at x 50 - 10
  // (10.5 rounded to even), 6 above and below the axis, and the notch lies at x 44.
  DrawArrowHead(c, TPoint(10, 30), TPoint(50, 30), true, 5);
  EXPECT_EQ(c->Brush()->Color(), clYellow) << "the brush colour is given back";
  c->Release();
  EXPECT_EQ(bmp.Pixel(49, 30), clBlue) << "the tip";
  EXPECT_EQ(bmp.Pixel(46, 30), clBlue) << "between notch and tip: filled with the pen colour";
  EXPECT_EQ(bmp.Pixel(45, 27), clBlue) << "inside the upper wing";
  EXPECT_EQ(bmp.Pixel(45, 33), clBlue) << "inside the lower wing";
  EXPECT_EQ(bmp.Pixel(40, 24), clBlue) << "the upper wing's end";
  EXPECT_EQ(bmp.Pixel(40, 36), clBlue) << "the lower wing's end";
  EXPECT_EQ(bmp.Pixel(41, 30), clWhite) << "the notch between the wings stays open";
  EXPECT_EQ(bmp.Pixel(53, 30), clWhite) << "nothing beyond the tip";
  EXPECT_EQ(bmp.Pixel(40, 20), clWhite) << "nothing beyond the wings";
  EXPECT_EQ(bmp.Pixel(20, 30), clWhite) << "the head is only the head";
}

TEST(ArrowHead, OpenHeadAndWidePens) {
  TBitmap bmp;
  TCanvas* c = WhiteCanvas(bmp, 80, 60);
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetWidth(2);
  DrawArrowHead(c, TPoint(10, 30), TPoint(50, 30), false, 5);
  // A wide pen is drawn at most 2 pixels wide: it would blunt the point otherwise.
  // Pen 6: size 5 + 4 = 9; tip (20, 50) pointing down, wings end 16 above it.
  c->Pen()->SetWidth(6);
  DrawArrowHead(c, TPoint(20, 10), TPoint(20, 50), true, 5);
  EXPECT_EQ(c->Pen()->Width(), 6) << "the pen width is given back";
  c->Release();
  // Open head: two strokes, nothing filled between them.
  EXPECT_EQ(bmp.Pixel(40, 24), clBlack);
  EXPECT_EQ(bmp.Pixel(49, 30), clBlack);
  EXPECT_EQ(bmp.Pixel(46, 30), clWhite);
  // The wide-pen head: its wings end 9 either side of the axis, and a 2-pixel outline.
  EXPECT_EQ(bmp.Pixel(20, 49), clBlack);
  EXPECT_EQ(bmp.Pixel(11, 34), clBlack);
  EXPECT_EQ(bmp.Pixel(29, 34), clBlack);
  EXPECT_EQ(bmp.Pixel(20, 52), clWhite) << "a 6-pixel outline would reach past the tip";
}

TEST(ArrowHead, NoDirectionDrawsNothing) {
  TBitmap bmp;
  TCanvas* c = WhiteCanvas(bmp, 40, 40);
  c->Release();
  const QImage before = bmp.Image().copy();
  c->Pen()->SetWidth(4);
  DrawArrowHead(c, TPoint(20, 20), TPoint(20, 20), true, 5);
  EXPECT_EQ(c->Pen()->Width(), 4);
  c->Release();
  EXPECT_EQ(bmp.Image(), before);
}

TEST_F(LinesTest, LineEndsCarryArrowHeads) {
  auto* line = Add<TLine>(20, 20);
  line->SetShadowSize(0);
  SetBtn(line, 0, TPoint(10, 30));
  SetBtn(line, 1, TPoint(110, 30));
  line->SetArrow1(true);
  line->SetArrow2(true);
  Paint();
  EXPECT_EQ(line->Margin(), 7) << "room for the heads: pen width + 5";
  TBitmap* bmp = line->Bitmap();
  const TPoint a = line->Button(0), b = line->Button(1);
  ASSERT_EQ(a.Y, b.Y);
  // The wings of each head, 6 pixels either side of the line and 10 back from the tip.
  for (const TPoint wing : {TPoint(b.X - 10, b.Y - 6), TPoint(b.X - 10, b.Y + 6), TPoint(a.X + 10, a.Y - 6),
                            TPoint(a.X + 10, a.Y + 6)})
    EXPECT_TRUE(InkNear(bmp, wing, clBlack)) << wing.X << "," << wing.Y;
  EXPECT_TRUE(InkNear(bmp, TPoint((a.X + b.X) / 2, a.Y), clBlack)) << "the line between the heads";
  EXPECT_FALSE(InkNear(bmp, TPoint((a.X + b.X) / 2, a.Y - 6), clBlack)) << "no wings along the line";
}

TEST(ArrowHead, NonSolidPensLeaveTheHeadHollowAndTheCanvasBrushAlone) {
  QObject owner;
  for (const TPenStyle style : {psSolid, psDash}) {
    TLine line(&owner);
    line.SetShadowSize(0);
    line.MoveBtnTo(0, line.ClientToScreen(TPoint(10, 30)));
    line.MoveBtnTo(1, line.ClientToScreen(TPoint(70, 30)));
    line.SetArrow2(true);
    line.Pen()->SetStyle(style);
    TBitmap bmp;
    TCanvas* c = WhiteCanvas(bmp, 100, 60);
    line.Draw(c, 0, 0);
    // The next object drawn on the same canvas (an export, a printed page) fills as usual.
    EXPECT_EQ(c->Brush()->Style(), bsSolid);
    c->Release();
    // Between the notch (x 64) and the tip (x 70), inside the head and clear of its outline.
    EXPECT_EQ(bmp.Pixel(66, 30), style == psSolid ? clBlack : clWhite) << "pen style " << style;
    EXPECT_EQ(bmp.Pixel(69, 30), clBlack) << "the outline reaches the tip either way";
  }
}

TEST_F(LinesTest, ArrowAtAnEndThatMeetsItsNeighbourDrawsNothing) {
  // Two lines alike but for Arrow2, whose last button coincides with the one before it:
  // their pictures are the same. Both carry Arrow1 so their margins match.
  TLine* lines[2];
  for (int i = 0; i < 2; ++i) {
    lines[i] = Add<TLine>(20, 20 + 150 * i);
    lines[i]->SetArrow1(true);
    ASSERT_TRUE(lines[i]->Grow(false));
    SetBtn(lines[i], 0, TPoint(10, 10));
    SetBtn(lines[i], 1, TPoint(80, 60));
    SetBtn(lines[i], 2, TPoint(80, 60));
  }
  lines[1]->SetArrow2(true);
  Paint();
  EXPECT_EQ(lines[0]->Bitmap()->Image(), lines[1]->Bitmap()->Image());
}

// ---- the vertices of a straight line ----

TEST_F(LinesTest, GrowStopsWhereTheNewEndWouldLieBeyondTheDocumentCoordinates) {
  using Pts = std::vector<TPoint>;
  auto* line = Add<TLine>(0, 0);
  SetBtn(line, 0, TPoint(10, 10));
  SetBtn(line, 1, TPoint(400010, 10));
  const Pts before = line->Buttons();
  ASSERT_TRUE(line->Grow(false));  // the new end at 800,010 x is still inside
  const Pts grown = line->Buttons();
  EXPECT_FALSE(line->Grow(false));  // the next one, at 1,200,010, is not
  EXPECT_EQ(line->Buttons(), grown);
  EXPECT_EQ(grown.size(), before.size() + 1);
}

TEST_F(LinesTest, GrowExtendsTheLineBySegmentsOfTheSameLength) {
  using Pts = std::vector<TPoint>;
  auto* top = Add<TLine>(0, 0);
  SetBtn(top, 0, TPoint(10, 10));
  SetBtn(top, 1, TPoint(30, 10));
  EXPECT_TRUE(top->Grow(true));
  EXPECT_EQ(top->Buttons(), (Pts{{-10, 10}, {10, 10}, {30, 10}}));
  EXPECT_EQ(top->GetButtonCount(), 3);

  auto* bottom = Add<TLine>(0, 0);
  SetBtn(bottom, 0, TPoint(10, 10));
  SetBtn(bottom, 1, TPoint(30, 10));
  EXPECT_TRUE(bottom->Grow(false));
  EXPECT_EQ(bottom->Buttons(), (Pts{{10, 10}, {30, 10}, {50, 10}}));
  // A bend is continued in the direction of the last segment.
  SetBtn(bottom, 2, TPoint(40, 30));
  EXPECT_TRUE(bottom->Grow(false));
  EXPECT_EQ(bottom->Button(3), TPoint(50, 50));

  // Shrinking drops a vertex at the chosen end, down to two.
  EXPECT_TRUE(bottom->Shrink(true));
  EXPECT_EQ(bottom->Buttons(), (Pts{{30, 10}, {40, 30}, {50, 50}}));
  EXPECT_TRUE(bottom->Shrink(false));
  EXPECT_EQ(bottom->Buttons(), (Pts{{30, 10}, {40, 30}}));
  EXPECT_FALSE(bottom->Shrink(false));
  EXPECT_FALSE(bottom->Shrink(true));
  EXPECT_EQ(bottom->Buttons(), (Pts{{30, 10}, {40, 30}}));

  // The next paint fits the bounds to the new vertex; no button moves on the surface.
  const TPoint firstOnScreen = ScreenBtn(top, 0);
  Paint();
  EXPECT_EQ(ScreenBtn(top, 0), firstOnScreen);
  EXPECT_EQ(top->Width(), 40 + 2 * top->Margin());
}

TEST_F(LinesTest, ButtonCountGrowsAndShrinksAtTheLastButton) {
  auto* line = Add<TLine>(0, 0);
  SetBtn(line, 0, TPoint(10, 10));
  SetBtn(line, 1, TPoint(20, 15));
  line->SetButtonCount(5);
  EXPECT_EQ(line->Buttons(), (std::vector<TPoint>{{10, 10}, {20, 15}, {30, 20}, {40, 25}, {50, 30}}));
  line->SetButtonCount(3);
  EXPECT_EQ(line->GetButtonCount(), 3);
  EXPECT_EQ(line->Button(2), TPoint(30, 20));
  // Below two becomes two, whichever way the value comes.
  line->SetButtonCount(0);
  EXPECT_EQ(line->GetButtonCount(), 2);
  line->SetButtonCount(4);
  EXPECT_TRUE(line->setProperty("ButtonCount", -3));
  EXPECT_EQ(line->GetButtonCount(), 2);
  // A count no one could place is ignored rather than eating the memory.
  line->SetButtonCount(kMaxDocButtonCount + 1);
  EXPECT_EQ(line->GetButtonCount(), 2);
}

TEST_F(LinesTest, AnAttachedLineKeepsItsVertices) {
  auto* solid = Add<TTestBox>(300, 100);
  auto* line = Add<TLine>(20, 20);
  line->SetButtonCount(3);
  line->SetConnection2(solid);
  ASSERT_TRUE(line->IsConnected());
  const std::vector<TPoint> before = line->Buttons();
  EXPECT_FALSE(line->Grow(true));
  EXPECT_FALSE(line->Grow(false));
  EXPECT_FALSE(line->Shrink(true));
  EXPECT_FALSE(line->Shrink(false));
  line->SetButtonCount(5);
  line->SetButtonCount(2);
  EXPECT_EQ(line->Buttons(), before);
  // Freed, it may change again.
  line->SetConnection2(nullptr);
  EXPECT_TRUE(line->Shrink(false));
}

TEST_F(LinesTest, OnlyTheStraightLineTurns) {
  auto* line = Add<TLine>(20, 20);
  auto* z = Add<TZLine>(200, 20);
  auto* l = Add<TLLine>(400, 20);
  Paint();
  for (TDrawObject* o : std::initializer_list<TDrawObject*>{line, z, l}) {
    const std::vector<TPoint> before = o->Buttons();
    o->BeginTransform();
    o->Rotate(90);
    o->EndTransform();
    const bool turned = o->Buttons() != before;
    EXPECT_EQ(turned, o == line) << o->metaObject()->className();
  }
}

// ---- Z lines ----

TEST(ZLine, NewLineIsACentredHorizontalZ) {
  QObject owner;
  TZLine z(&owner);
  EXPECT_EQ(z.Buttons(), (std::vector<TPoint>{{6, 6}, {50, 6}, {50, 94}, {94, 94}}));
  EXPECT_EQ(z.Orientation(), oHorizontal);
  EXPECT_TRUE(z.AutoCenter());
  EXPECT_TRUE(z.AutoOrientation());
  EXPECT_FALSE(z.IsValidBtnDown(1));
  EXPECT_FALSE(z.IsValidBtnDown(2));
  EXPECT_TRUE(z.IsValidBtnDown(3));
  // The count of a Z line is fixed.
  z.SetButtonCount(6);
  EXPECT_EQ(z.ButtonCount(), 4);
  EXPECT_FALSE(z.Grow(true));
}

TEST_F(LinesTest, ZLineRoutesBetweenSolidsByTheirOverlap) {
  struct Case {
    const char* name;
    TPoint at1, at2;  // top-left corners of the two 100 x 100 solids
    TOrientation start;
    bool autoOrientation;
    TOrientation expect;
    TQuadConnection side1, side2;
  };
  // clang-format off
  const Case cases[] = {
      {"side by side, end to the right", {20, 150}, {300, 180}, oVertical, true, oHorizontal, qcRight, qcLeft},
      {"side by side, end to the left", {300, 150}, {20, 180}, oVertical, true, oHorizontal, qcLeft, qcRight},
      {"stacked, end below", {100, 20}, {130, 300}, oHorizontal, true, oVertical, qcBottom, qcTop},
      {"stacked, end above", {130, 300}, {100, 20}, oHorizontal, true, oVertical, qcTop, qcBottom},
      {"touching edges overlap", {20, 20}, {120, 300}, oHorizontal, true, oVertical, qcBottom, qcTop},
      {"diagonal keeps vertical", {20, 20}, {300, 300}, oVertical, true, oVertical, qcBottom, qcTop},
      {"diagonal keeps horizontal", {20, 20}, {300, 300}, oHorizontal, true, oHorizontal, qcRight, qcLeft},
      {"overlapping both ways keeps", {100, 100}, {150, 150}, oHorizontal, true, oHorizontal, qcRight, qcLeft},
      {"fixed orientation", {20, 150}, {300, 180}, oVertical, false, oVertical, qcBottom, qcTop},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* s1 = Add<TTestBox>(c.at1.X, c.at1.Y);
    auto* s2 = Add<TTestBox>(c.at2.X, c.at2.Y);
    auto* z = Add<TZLine>(0, 0);
    // Attach with a fixed orientation first: with one end free the automatic choice would
    // look at the free button instead of the second solid.
    z->SetAutoOrientation(false);
    z->SetConnection1(s1);
    z->SetConnection2(s2);
    z->SetZOrientation(c.start);
    z->SetAutoOrientation(c.autoOrientation);
    EXPECT_EQ(z->Orientation(), c.expect);
    EXPECT_EQ(ScreenBtn(z, 0), s1->QuadScreenPt(c.side1)) << "start on " << SideName(c.side1);
    EXPECT_EQ(ScreenBtn(z, 3), s2->QuadScreenPt(c.side2)) << "end on " << SideName(c.side2);
    // Three straight segments meeting at right angles, the middle one centred.
    const TPoint b0 = z->Button(0), b1 = z->Button(1), b2 = z->Button(2), b3 = z->Button(3);
    if (c.expect == oHorizontal) {
      EXPECT_EQ(b1, TPoint((b0.X + b3.X) / 2, b0.Y));
      EXPECT_EQ(b2, TPoint((b0.X + b3.X) / 2, b3.Y));
    } else {
      EXPECT_EQ(b1, TPoint(b0.X, (b0.Y + b3.Y) / 2));
      EXPECT_EQ(b2, TPoint(b3.X, (b0.Y + b3.Y) / 2));
    }
    delete z;
    delete s1;
    delete s2;
  }
}

TEST_F(LinesTest, ZLineFollowsAMovedSolidAndTurnsWithIt) {
  auto* s1 = Add<TTestBox>(20, 150);
  auto* s2 = Add<TTestBox>(300, 150);
  auto* z = Add<TZLine>(0, 0);
  z->SetConnection1(s1);
  z->SetConnection2(s2);
  Paint();
  EXPECT_EQ(z->Orientation(), oHorizontal);
  EXPECT_EQ(ScreenBtn(z, 3), s2->QuadScreenPt(qcLeft));

  // Moved below the first solid, the second one gets a vertical Z into its top.
  s2->SetBounds(40, 360, 100, 100);
  EXPECT_EQ(z->Orientation(), oVertical);
  EXPECT_EQ(ScreenBtn(z, 0), s1->QuadScreenPt(qcBottom));
  EXPECT_EQ(ScreenBtn(z, 3), s2->QuadScreenPt(qcTop));
  Paint();
  // Refitting the bounds keeps every button where it was on the surface.
  EXPECT_EQ(ScreenBtn(z, 0), s1->QuadScreenPt(qcBottom));
  EXPECT_EQ(ScreenBtn(z, 3), s2->QuadScreenPt(qcTop));
  EXPECT_EQ(z->Button(1).Y, z->Button(2).Y);
  EXPECT_FALSE(z->IsValidBtnDown(0)) << "attached ends belong to the solids";
  EXPECT_FALSE(z->IsValidBtnDown(3));
}

TEST_F(LinesTest, ZLineWithOneFreeEndComparesTheSolidWithTheFreeButton) {
  auto* s1 = Add<TTestBox>(200, 200);
  auto* z = Add<TZLine>(0, 0);
  z->SetZOrientation(oVertical);
  // The free end lies right of the solid, within its height.
  SetBtn(z, 3, z->ScreenToClient(s1->ClientToScreen(TPoint(300, 30))));
  z->SetConnection1(s1);
  EXPECT_EQ(z->Orientation(), oHorizontal);
  EXPECT_EQ(ScreenBtn(z, 0), s1->QuadScreenPt(qcRight));
  EXPECT_EQ(ScreenBtn(z, 3), s1->ClientToScreen(TPoint(300, 30))) << "the free end stays";
}

TEST_F(LinesTest, FreeZLineReroutesWhenItsOrientationChanges) {
  auto* z = Add<TZLine>(20, 20);
  z->SetZOrientation(oVertical);
  EXPECT_EQ(z->Buttons(), (std::vector<TPoint>{{6, 6}, {6, 50}, {94, 50}, {94, 94}}));
  // Through the published property too, by its identifier.
  TPropInfo info;
  ASSERT_TRUE(FindPropInfo(z, QStringLiteral("orientation"), &info));
  EXPECT_EQ(info.Kind, TPropKind::Enumeration);
  EXPECT_EQ(EnumNames(info), (QStringList{QStringLiteral("oHorizontal"), QStringLiteral("oVertical")}));
  SetPropText(z, info, QStringLiteral("oHorizontal"));
  EXPECT_EQ(z->Buttons(), (std::vector<TPoint>{{6, 6}, {50, 6}, {50, 94}, {94, 94}}));
}

TEST_F(LinesTest, DraggedMiddleSegmentKeepsClearOfTheEnds) {
  struct Case {
    const char* name;
    TOrientation orientation;
    TPoint endOffset;  // last button relative to the first
    int dragTo;        // where button 1 is dragged, along the routing axis, from the first button
    int expect;        // where the middle segment ends up, the same way
  };
  // clang-format off
  const Case cases[] = {
      {"5 px from the start", oHorizontal, {100, 50}, 5, 20},
      {"3 px from the end", oHorizontal, {100, 50}, 97, 80},
      {"free placement", oHorizontal, {100, 50}, 35, 35},
      {"beyond the start", oHorizontal, {100, 50}, -30, 20},
      {"ends 30 apart snap to the midpoint", oHorizontal, {30, 50}, 5, 15},
      {"ends 30 apart, near the end", oHorizontal, {30, 50}, 28, 15},
      {"end to the left", oHorizontal, {-100, 50}, -5, -20},
      {"vertical", oVertical, {50, 100}, 5, 20},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool h = c.orientation == oHorizontal;
    auto* z = Add<TZLine>(60, 60);
    z->SetZOrientation(c.orientation);
    const TPoint b0(6 + std::max(0, -c.endOffset.X), 6);
    SetBtn(z, 0, b0);
    SetBtn(z, 3, TPoint(b0.X + c.endOffset.X, b0.Y + c.endOffset.Y));
    z->SetAutoCenter(false);
    Paint();
    const TPoint start = z->Button(0), b1 = z->Button(1), b2 = z->Button(2);

    // The first press on the line only selects it; the second grabs the bend.
    const QPoint onMiddle = OnHost(z, h ? TPoint(b1.X, (b1.Y + b2.Y) / 2) : TPoint((b1.X + b2.X) / 2, b1.Y));
    QTest::mousePress(&host, Qt::LeftButton, {}, onMiddle);
    QTest::mouseRelease(&host, Qt::LeftButton, {}, onMiddle);
    ASSERT_TRUE(z->Focused());
    QTest::mousePress(&host, Qt::LeftButton, {}, OnHost(z, b1));
    ASSERT_EQ(z->PressedBtnIdx(), 1);
    const TPoint target = h ? TPoint(start.X + c.dragTo, b1.Y) : TPoint(b1.X, start.Y + c.dragTo);
    QTest::mouseMove(&host, OnHost(z, target));
    QTest::mouseRelease(&host, Qt::LeftButton, {}, OnHost(z, target));
    Paint();

    const TPoint p0 = z->Button(0), p1 = z->Button(1), p2 = z->Button(2), p3 = z->Button(3);
    if (h) {
      EXPECT_EQ(p1.X - p0.X, c.expect);
      EXPECT_EQ(p2.X, p1.X);
      EXPECT_EQ(p1.Y, p0.Y);
      EXPECT_EQ(p2.Y, p3.Y);
    } else {
      EXPECT_EQ(p1.Y - p0.Y, c.expect);
      EXPECT_EQ(p2.Y, p1.Y);
      EXPECT_EQ(p1.X, p0.X);
      EXPECT_EQ(p2.X, p3.X);
    }
    delete z;
  }
}

TEST_F(LinesTest, AutoCenterHidesTheMiddleButtonsAndCentresAtOnce) {
  auto* z = Add<TZLine>(40, 40);
  z->SetShadowSize(0);
  SetBtn(z, 0, TPoint(6, 6));
  SetBtn(z, 3, TPoint(106, 56));
  z->SetAutoCenter(false);
  SetBtn(z, 1, TPoint(26, 6));
  ASSERT_EQ(z->Button(1).X, 26);
  z->SetFocused(true);
  Paint();
  // Button squares are outlined in red; look at the left edge of button 1's square.
  const TPoint edge = TPoint(z->Button(1).X - z->ButtonSize(), z->Button(1).Y - 2);
  QImage img = host.grab().toImage();
  auto pixel = [&](TPoint client) {
    const QRgb v = img.pixel(OnHost(z, client));
    return RGB(qRed(v), qGreen(v), qBlue(v));
  };
  EXPECT_EQ(pixel(edge), clRed);
  EXPECT_TRUE(z->IsValidBtnDown(1));

  z->SetAutoCenter(true);
  EXPECT_EQ(z->Button(1), TPoint(56, 6)) << "centred without waiting for a paint";
  EXPECT_EQ(z->Button(2), TPoint(56, 56));
  EXPECT_FALSE(z->IsValidBtnDown(1));
  EXPECT_FALSE(z->IsValidBtnDown(2));
  img = host.grab().toImage();
  EXPECT_NE(pixel(edge), clRed);
  EXPECT_NE(pixel(TPoint(56 - z->ButtonSize(), 56 - 2)), clRed) << "button 2 hidden";
  EXPECT_EQ(pixel(TPoint(106 - z->ButtonSize(), 56 - 2)), clGreen) << "the last button still shows";
}

// ---- L lines ----

TEST_F(LinesTest, LLineBendsByOrientationAndDirection) {
  struct Case {
    const char* name;
    TOrientation orientation;
    TPoint from, to;
    bool horizontalFirst;
  };
  // clang-format off
  const Case cases[] = {
      {"horizontal, left to right", oHorizontal, {6, 6}, {106, 86}, true},
      {"horizontal, right to left", oHorizontal, {106, 6}, {6, 86}, false},
      {"vertical with the end to the right bends vertically first", oVertical, {6, 6}, {106, 86}, false},
      {"vertical, right to left", oVertical, {106, 6}, {6, 86}, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* l = Add<TLLine>(30, 30);
    l->SetShadowSize(0);
    l->setProperty("Orientation", QVariant::fromValue(c.orientation));
    ASSERT_EQ(l->Orientation(), c.orientation);
    SetBtn(l, 0, c.from);
    SetBtn(l, 1, c.to);
    Paint();
    const TPoint a = l->Button(0), b = l->Button(1);
    const TPoint bend = c.horizontalFirst ? TPoint(b.X, a.Y) : TPoint(a.X, b.Y);
    const TPoint other = c.horizontalFirst ? TPoint(a.X, b.Y) : TPoint(b.X, a.Y);
    EXPECT_EQ(TLLine::BendPoint(a, b, c.orientation), bend);
    TBitmap* bmp = l->Bitmap();
    EXPECT_TRUE(InkNear(bmp, MidPt(a, bend), clBlack));
    EXPECT_TRUE(InkNear(bmp, MidPt(bend, b), clBlack));
    EXPECT_FALSE(InkNear(bmp, MidPt(a, other), clBlack));
    EXPECT_FALSE(InkNear(bmp, MidPt(other, b), clBlack));
    EXPECT_EQ(l->Buttons(), (std::vector<TPoint>{a, b})) << "drawing leaves the buttons alone";
    delete l;
  }
}

TEST_F(LinesTest, LLineAttachesToTheSidesItLeavesAndEnters) {
  struct Case {
    const char* name;
    TPoint at1, at2;
    TOrientation orientation;
    TQuadConnection side1, side2;
  };
  // clang-format off
  const Case cases[] = {
      {"horizontal, end right and below", {20, 20}, {300, 300}, oHorizontal, qcRight, qcTop},
      {"horizontal, end left and below", {300, 20}, {20, 300}, oHorizontal, qcBottom, qcRight},
      {"vertical, end right and below", {20, 20}, {300, 300}, oVertical, qcBottom, qcLeft},
      {"vertical, end left and above", {300, 300}, {20, 20}, oVertical, qcLeft, qcBottom},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* s1 = Add<TTestBox>(c.at1.X, c.at1.Y);
    auto* s2 = Add<TTestBox>(c.at2.X, c.at2.Y);
    auto* l = Add<TLLine>(0, 0);
    l->SetOrientation(c.orientation);
    l->SetConnection1(s1);
    l->SetConnection2(s2);
    EXPECT_EQ(ScreenBtn(l, 0), s1->QuadScreenPt(c.side1)) << "start on " << SideName(c.side1);
    EXPECT_EQ(ScreenBtn(l, 1), s2->QuadScreenPt(c.side2)) << "end on " << SideName(c.side2);
    // Drawn, the bend meets both attached ends square on.
    const TPoint bend = TLLine::BendPoint(l->Button(0), l->Button(1), c.orientation);
    const bool leavesHorizontally = c.side1 == qcLeft || c.side1 == qcRight;
    EXPECT_EQ(leavesHorizontally ? bend.Y : bend.X, leavesHorizontally ? l->Button(0).Y : l->Button(0).X);
    delete l;
    delete s1;
    delete s2;
  }
}

// ---- property text ----

TEST_F(LinesTest, PropertyTextKeysInOrder) {
  const QStringList base = {"ButtonCount", "ButtonSize", "BtnPoints", "Color",     "ColorShadow",
                            "Height",      "Left",       "Pen.Color", "Pen.Style", "Pen.Width",
                            "ShadowSize",  "Top",        "Width",     "UseHitTest"};
  auto* line = Add<TLine>(10, 10);
  line->SetArrow2(true);
  line->SaveToPropStrings();
  EXPECT_EQ(line->PropStrings().first(), QStringLiteral("[TLine:]"));
  EXPECT_EQ(KeysOf(line->PropStrings()), base + QStringList{"Arrow2"});

  auto* z = Add<TZLine>(10, 150);
  z->SetZOrientation(oVertical);
  z->SetAutoCenter(false);
  z->SaveToPropStrings();
  EXPECT_EQ(KeysOf(z->PropStrings()), (base + QStringList{"Orientation", "AutoCenter", "AutoOrientation"}));
  EXPECT_EQ(ValueOf(z->PropStrings(), "Orientation"), QStringLiteral("oVertical"));
  EXPECT_EQ(ValueOf(z->PropStrings(), "AutoCenter"), QStringLiteral("False"));
  EXPECT_EQ(ValueOf(z->PropStrings(), "AutoOrientation"), QStringLiteral("True"));

  auto* l = Add<TLLine>(10, 300);
  l->SetArrow1(true);
  l->SaveToPropStrings();
  EXPECT_EQ(KeysOf(l->PropStrings()), (base + QStringList{"Arrow1", "Orientation"}));
  EXPECT_EQ(ValueOf(l->PropStrings(), "Orientation"), QStringLiteral("oHorizontal"));
}

TEST_F(LinesTest, ZLineReadBackKeepsItsHandPlacedMiddle) {
  auto* z = Add<TZLine>(10, 10);
  z->SetZOrientation(oVertical);
  z->SetAutoCenter(false);
  SetBtn(z, 1, TPoint(6, 30));
  z->SetAutoOrientation(false);
  Paint();
  const std::vector<TPoint> before = z->Buttons();
  ASSERT_EQ(before[1].Y, 30);
  auto* copy = qobject_cast<TZLine*>(z->Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Orientation(), oVertical);
  EXPECT_FALSE(copy->AutoCenter());
  EXPECT_FALSE(copy->AutoOrientation());
  EXPECT_EQ(copy->Buttons(), before) << "reading the keys does not re-route the document's buttons";

  auto* line = Add<TLine>(10, 200);
  line->SetButtonCount(4);
  SetBtn(line, 2, TPoint(70, 10));
  auto* lineCopy = qobject_cast<TLine*>(line->Clone());
  ASSERT_NE(lineCopy, nullptr);
  EXPECT_EQ(lineCopy->Buttons(), line->Buttons());
}
