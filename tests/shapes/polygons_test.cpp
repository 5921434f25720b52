// The polygon family: vertex layouts, the button count rules, splitting and removing
// vertices, mirroring, the regular lock, star and arrow dragging, connection points,
// drawing and the property text.
//
// Every object starts as the 100 x 100 base object with a margin of 6, so the default
// pentagon has radius 44 about (50, 50): (94,50) (64,8) (14,24) (14,76) (64,92).
#include <gtest/gtest.h>

#include <QSet>
#include <cmath>
#include <numbers>

#include "Glyphon2.h"
#include "props.h"
#include "registry.h"
#include "surface_fixture.h"
#include "test_support.h"

namespace {

using Pts = std::vector<TPoint>;

const Pts kPentagon = {{94, 50}, {64, 8}, {14, 24}, {14, 76}, {64, 92}};
// The arrow of a new object: tip, upper head corner, shaft corners, lower head corner.
const Pts kArrow = {{94, 50}, {23, 6}, {23, 35}, {6, 35}, {6, 64}, {23, 64}, {23, 94}};

double Dist(TPoint a, TPoint b) { return std::hypot(double(a.X) - b.X, double(a.Y) - b.Y); }

// The buttons of o as they lie on its surface.
Pts OnSurfacePts(const TDrawObject& o) {
  Pts out;
  for (const TPoint& p : o.Buttons()) out.push_back(o.ClientToParent(p));
  return out;
}

QStringList TextOf(TDrawObject& o) {
  o.SaveToPropStrings();
  return o.PropStrings();
}

// A fresh object of the same class read from text, as a document read or a paste does.
template <class T>
T* ReadBack(QObject& owner, const QStringList& text) {
  auto* o = new T(&owner);
  o->PropStrings() = text;
  o->LoadFromPropStrings();
  return o;
}

class PolygonSurface : public SurfaceTest {
 protected:
  template <class T>
  T* Add(int left = 0, int top = 0) {
    auto* o = new T(&owner);
    o->SetParent(&host);
    o->SetBounds(left, top, o->Width(), o->Height());
    return o;
  }
  // Moves a button to a point given on the surface, as the inspector and the editor do.
  bool MoveBtn(TDrawObject* o, int i, TPoint surfacePt) { return o->MoveBtnTo(i, Screen(surfacePt)); }
};

}  // namespace

// ---- layouts ----

TEST(PolygonLayout, RegularPointsStartRightAndGoCounterClockwise) {
  EXPECT_EQ(RegularPolygonPts({50, 50}, 10, 4), Pts({{60, 50}, {50, 40}, {40, 50}, {50, 60}}));
  EXPECT_EQ(RegularPolygonPts({50, 50}, 44, 5), kPentagon);
  EXPECT_TRUE(RegularPolygonPts({50, 50}, 10, 0).empty());
  EXPECT_EQ(PolarPt(10, std::numbers::pi / 2), TPoint(0, -10));
}

TEST(PolygonLayout, EachClassStartsWithItsOwnShape) {
  QObject owner;
  TPolygon poly(&owner);
  EXPECT_EQ(poly.Buttons(), kPentagon);
  EXPECT_FALSE(poly.Regular());

  TSolidArrow arrow(&owner);
  EXPECT_EQ(arrow.Buttons(), kArrow);

  TRandomPoly random(&owner);
  ASSERT_EQ(random.ButtonCount(), 5);
  for (const TPoint& p : random.Buttons()) {
    EXPECT_TRUE(p.X >= 6 && p.X < 94) << p.X;
    EXPECT_TRUE(p.Y >= 6 && p.Y < 94) << p.Y;
  }

  // Nine tips on the outer circle (radius 44) at the odd buttons, nine valleys on the inner
  // one (radius 100 div 4 - 6 = 19) at the even buttons, in the same angular steps.
  TStar star(&owner);
  ASSERT_EQ(star.ButtonCount(), 18);
  EXPECT_EQ(star.Button(0), TPoint(69, 50));
  EXPECT_EQ(star.Button(1), TPoint(91, 35));
  for (int i = 0; i < 18; ++i) EXPECT_NEAR(Dist(star.Button(i), {50, 50}), i % 2 ? 44 : 19, 1) << i;
}

// ---- button count ----

TEST(PolygonButtonCount, EachClassRoundsItsOwnWay) {
  struct Case {
    const char* cls;
    int value;
    int want;
  };
  const Case cases[] = {
      {"TPolygon", 2, 5},    {"TPolygon", 4, 4}, {"TPolygon", 0, 5},       {"TRandomPoly", 2, 3},
      {"TRandomPoly", 7, 7}, {"TStar", 13, 12},  {"TStar", 9, 10},         {"TStar", 11, 10},
      {"TStar", 24, 24},     {"TStar", -4, 10},  {"TPolygon", 1 << 30, 5},
  };
  RegisterGlyphonClasses();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cls << " " << c.value);
    QObject owner;
    auto* o = qobject_cast<TPolygon*>(FindRegisteredClass(c.cls)->Create(&owner));
    ASSERT_NE(o, nullptr);
    o->SetButtonCount(c.value);
    EXPECT_EQ(o->ButtonCount(), c.want);
    EXPECT_EQ(o->Buttons().size(), size_t(c.want));
  }
}

TEST_F(PolygonSurface, APolygonsCountIsLaidOutAfreshEvenWhenUnchanged) {
  auto* poly = Add<TPolygon>();
  MoveBtn(poly, 0, {70, 70});
  ASSERT_EQ(poly->Button(0), TPoint(70, 70));
  poly->SetButtonCount(5);
  EXPECT_EQ(poly->Buttons(), kPentagon);

  // The random polygon and the star keep their vertices when the count does not change.
  auto* random = Add<TRandomPoly>();
  const Pts before = random->Buttons();
  random->SetButtonCount(5);
  EXPECT_EQ(random->Buttons(), before);
  auto* star = Add<TStar>();
  MoveBtn(star, 1, {50, 10});
  const Pts dragged = star->Buttons();
  star->SetButtonCount(19);
  EXPECT_EQ(star->Buttons(), dragged);
}

// ---- splitting, removing, mirroring ----

TEST(PolygonVertices, SplitAndRemoveClampTheirIndex) {
  struct Case {
    const char* name;
    bool split;
    int idx;
    Pts want;
  };
  const Case cases[] = {
      {"split the last", true, 4, {{94, 50}, {64, 8}, {14, 24}, {14, 76}, {63, 91}, {65, 93}}},
      {"split beyond the end", true, 99, {{94, 50}, {64, 8}, {14, 24}, {14, 76}, {63, 91}, {65, 93}}},
      {"split below 0", true, -3, {{93, 49}, {95, 51}, {64, 8}, {14, 24}, {14, 76}, {64, 92}}},
      {"split a middle one", true, 2, {{94, 50}, {64, 8}, {13, 23}, {15, 25}, {14, 76}, {64, 92}}},
      {"remove one", false, 1, {{94, 50}, {14, 24}, {14, 76}, {64, 92}}},
      {"remove beyond the end", false, 99, {{94, 50}, {64, 8}, {14, 24}, {14, 76}}},
      {"remove below 0", false, -1, {{64, 8}, {14, 24}, {14, 76}, {64, 92}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QObject owner;
    TPolygon poly(&owner);
    c.split ? poly.DuplicateButton(c.idx) : poly.RemoveButton(c.idx);
    EXPECT_EQ(poly.Buttons(), c.want);
    EXPECT_EQ(poly.ButtonCount(), int(c.want.size()));
    EXPECT_TRUE(poly.IsReSizeNeeded());
  }
}

TEST(PolygonVertices, TrianglesAndStarsKeepTheirVertices) {
  QObject owner;
  TPolygon triangle(&owner);
  triangle.SetButtonCount(3);
  const Pts three = triangle.Buttons();
  triangle.RemoveButton(0);
  EXPECT_EQ(triangle.Buttons(), three);

  TStar star(&owner);
  const Pts before = star.Buttons();
  star.DuplicateButton(3);
  star.RemoveButton(3);
  EXPECT_EQ(star.Buttons(), before);
  EXPECT_EQ(star.ButtonCount(), 18);
}

TEST(PolygonVertices, MirrorAndFlipWithinTheControl) {
  QObject owner;
  TPolygon poly(&owner);
  poly.Mirror();
  EXPECT_EQ(poly.Buttons(), Pts({{6, 50}, {36, 8}, {86, 24}, {86, 76}, {36, 92}}));
  poly.Mirror();
  EXPECT_EQ(poly.Buttons(), kPentagon);
  poly.Flip();
  EXPECT_EQ(poly.Buttons(), Pts({{94, 50}, {64, 92}, {14, 76}, {14, 24}, {64, 8}}));
}

// ---- the regular polygon ----

TEST_F(PolygonSurface, ARegularPolygonMovesWholeButItsVerticesCannotBeGrabbed) {
  auto* free = Add<TPolygon>(0, 0);
  auto* regular = Add<TPolygon>(300, 100);
  regular->SetRegular(true);
  Paint();
  const Pts regularBefore = regular->Buttons();
  const TPoint regularLeftTop(regular->Left(), regular->Top());
  const Pts freeBefore = OnSurfacePts(*free);

  for (TDrawObject* o : {static_cast<TDrawObject*>(free), static_cast<TDrawObject*>(regular)}) {
    Click(o->ClientToParent(o->ObjectMidPoint()));
    ASSERT_TRUE(o->Focused());
    const TPoint v0 = OnSurface(o, 0);
    Drag(v0, TPoint(v0.X + 30, v0.Y + 20));
  }
  // The free polygon's vertex follows the pointer ...
  Pts freeWant = freeBefore;
  freeWant[0] = TPoint(freeBefore[0].X + 30, freeBefore[0].Y + 20);
  EXPECT_EQ(OnSurfacePts(*free), freeWant);
  // ... while the regular one is dragged as a whole.
  EXPECT_EQ(regular->Buttons(), regularBefore);
  EXPECT_EQ(TPoint(regular->Left(), regular->Top()), TPoint(regularLeftTop.X + 30, regularLeftTop.Y + 20));

  // Resizing still scales it.
  regular->SetBounds(regular->Left(), regular->Top(), regular->Width() * 2, regular->Height());
  EXPECT_NE(regular->Buttons(), regularBefore);
}

TEST_F(PolygonSurface, TurningRegularOnLaysTheVerticesOutAgain) {
  auto* poly = Add<TPolygon>();
  MoveBtn(poly, 2, {0, 0});
  poly->SetRegular(true);
  EXPECT_EQ(poly->Buttons(), kPentagon);
  // Turning it off keeps the shape.
  poly->SetRegular(false);
  EXPECT_EQ(poly->Buttons(), kPentagon);
}

TEST_F(PolygonSurface, MovingAVertexOfAnEvenRegularPolygonSetsTheRadius) {
  auto* hex = Add<TPolygon>();
  hex->SetButtonCount(6);
  hex->SetRegular(true);
  // Vertex 2 dragged 30 pixels below the centre: every vertex at radius 30, vertex 0 to the
  // right again.
  ASSERT_TRUE(MoveBtn(hex, 2, {50, 80}));
  EXPECT_EQ(hex->Buttons(), Pts({{80, 50}, {65, 24}, {35, 24}, {20, 50}, {35, 76}, {65, 76}}));
}

TEST_F(PolygonSurface, AnOddRegularPolygonBecomesTheSquareAroundItsCircle) {
  auto* poly = Add<TPolygon>();
  poly->SetRegular(true);
  auto* line = Add<TLine>(300, 300);
  line->SetConnection1(poly);

  ASSERT_TRUE(MoveBtn(poly, 3, {50, 90}));
  // Radius 40 and margin 6: a square of 92 around the same centre.
  EXPECT_EQ(poly->BoundsRect(), TRect(4, 4, 96, 96));
  EXPECT_EQ(poly->Buttons(), Pts({{86, 46}, {58, 8}, {14, 22}, {14, 70}, {58, 84}}));
  EXPECT_EQ(poly->ClientToParent(poly->ObjectMidPoint()), TPoint(50, 50));
  // The attached end sits on the vertex nearest to the line's other end, as laid out now.
  EXPECT_EQ(OnSurface(line, 0), OnSurface(poly, 4));
  // A second drag turns about the same centre.
  ASSERT_TRUE(MoveBtn(poly, 0, {50, 6}));
  EXPECT_EQ(poly->BoundsRect(), TRect(0, 0, 100, 100));
  EXPECT_EQ(poly->Buttons(), kPentagon);
}

// ---- the star ----

TEST_F(PolygonSurface, DraggingATipTwistsAllTipsAboutTheCentreTakenAtThePress) {
  auto* star = Add<TStar>();
  Click({50, 50});
  ASSERT_TRUE(star->Focused());
  const Pts before = OnSurfacePts(*star);

  // Grab tip 1 and pull it straight up in two steps, with a repaint (which refits the
  // bounds) in between. The centre is the middle of the bounds at the press.
  Press(before[1]);
  ASSERT_EQ(star->PressedBtnIdx(), 1);
  const TPoint C = star->ClientToParent(star->ObjectMidPoint());
  const TRect atPress = star->BoundsRect();
  MoveTo({60, 20});
  Paint();
  ASSERT_NE(star->BoundsRect(), atPress);
  MoveTo({50, 10});
  Release({50, 10});
  Paint();

  const Pts after = OnSurfacePts(*star);
  EXPECT_EQ(after[1], TPoint(50, 10));
  // Tip 3 is one step (40 degrees) further on about the centre of the press.
  const TPoint tip3 = RotatePt(after[1], C, -40 * std::numbers::pi / 180);
  EXPECT_NEAR(after[3].X, tip3.X, 1);
  EXPECT_NEAR(after[3].Y, tip3.Y, 1);
  for (int i = 0; i < 18; ++i) {
    if (i % 2)
      EXPECT_NEAR(Dist(after[i], C), Dist({50, 10}, C), 1) << i;
    else
      EXPECT_EQ(after[i], before[i]) << i;
  }
}

TEST_F(PolygonSurface, DraggingAValleyOfARegularStarChangesOnlyTheRadius) {
  auto* star = Add<TStar>();
  star->SetRegular(true);
  const Pts before = star->Buttons();
  // Valley 0 pulled to 30 pixels below the centre: all valleys at radius 30, at their own
  // regular angles (valley 0 stays to the right of the centre).
  ASSERT_TRUE(MoveBtn(star, 0, {50, 80}));
  EXPECT_EQ(star->Button(0), TPoint(80, 50));
  for (int i = 0; i < 18; ++i) {
    if (i % 2)
      EXPECT_EQ(star->Button(i), before[i]) << i;
    else
      EXPECT_NEAR(Dist(star->Button(i), {50, 50}), 30, 1) << i;
  }
  // The star's Regular does not lock its buttons.
  EXPECT_TRUE(star->IsValidBtnDown(1));

  // A pointer exactly on the centre changes nothing.
  const Pts now = star->Buttons();
  ASSERT_TRUE(MoveBtn(star, 1, {50, 50}));
  EXPECT_EQ(star->Buttons(), now);
}

TEST(StarProperties, RegularIsTheStarsOwnAndLaysTheStarOutAgain) {
  QObject owner;
  TStar star(&owner);
  const Pts fresh = star.Buttons();
  star.SetButtonCount(10);
  star.SetButtonCount(18);
  star.DragStarPoints(1, TPoint(50, 0));
  ASSERT_NE(star.Buttons(), fresh);

  // Through the published property table, as the inspector and the reader set it.
  TPropInfo info;
  ASSERT_TRUE(FindPropInfo(&star, QStringLiteral("regular"), &info));
  SetPropText(&star, info, QStringLiteral("True"));
  EXPECT_TRUE(star.Regular());
  EXPECT_FALSE(star.TPolygon::Regular());
  EXPECT_EQ(star.Buttons(), fresh);
  int listed = 0;
  for (const TPropInfo& p : GetPropList(&star)) listed += p.Name == QLatin1String("Regular");
  EXPECT_EQ(listed, 1);
}

// ---- the block arrow ----

TEST_F(PolygonSurface, AnUnturnedArrowStaysSymmetricWhileDragged) {
  struct Case {
    int btn;
    TPoint to;
    Pts want;
  };
  const Case cases[] = {
      // The tip moves only horizontally.
      {0, {120, 10}, {{120, 50}, {23, 6}, {23, 35}, {6, 35}, {6, 64}, {23, 64}, {23, 94}}},
      // The upper head corner stops one pixel above the tip's line; the lower one mirrors it.
      {1, {40, 70}, {{94, 50}, {40, 49}, {40, 35}, {6, 35}, {6, 64}, {40, 64}, {40, 51}}},
      {2, {30, 20}, {{94, 50}, {30, 6}, {30, 20}, {6, 20}, {6, 80}, {30, 80}, {30, 94}}},
      {3, {0, 60}, {{94, 50}, {23, 6}, {23, 49}, {0, 49}, {0, 51}, {23, 51}, {23, 94}}},
      {4, {10, 40}, {{94, 50}, {23, 6}, {23, 49}, {10, 49}, {10, 51}, {23, 51}, {23, 94}}},
      {5, {35, 70}, {{94, 50}, {35, 6}, {35, 30}, {6, 30}, {6, 70}, {35, 70}, {35, 94}}},
      {6, {15, 20}, {{94, 50}, {15, 49}, {15, 35}, {6, 35}, {6, 64}, {15, 64}, {15, 51}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.btn);
    auto* arrow = Add<TSolidArrow>();
    ASSERT_TRUE(MoveBtn(arrow, c.btn, c.to));
    EXPECT_EQ(arrow->Buttons(), c.want);
    delete arrow;
  }
}

TEST_F(PolygonSurface, ATurnedArrowMovesEveryButtonFreely) {
  auto* arrow = Add<TSolidArrow>();
  // A failed turn is no turn.
  EXPECT_THROW(arrow->Rotate(90), EToolkitError);
  EXPECT_FALSE(arrow->WasRotated());
  arrow->BeginTransform();
  arrow->Rotate(0);
  arrow->EndTransform();
  EXPECT_TRUE(arrow->WasRotated());
  ASSERT_TRUE(MoveBtn(arrow, 0, {120, 10}));
  EXPECT_EQ(arrow->Button(0), TPoint(120, 10));
  EXPECT_EQ(arrow->Button(6), kArrow[6]);
}

TEST_F(PolygonSurface, AReopenedTurnedArrowKeepsItsShapeWhenDragged) {
  auto* arrow = Add<TSolidArrow>();
  arrow->BeginTransform();
  arrow->Rotate(90);
  arrow->EndTransform();
  Paint();
  const QStringList text = TextOf(*arrow);

  auto* reopened = ReadBack<TSolidArrow>(owner, text);
  reopened->SetParent(&host);
  const Pts turned = reopened->Buttons();
  // The upper head corner of an arrow pointing down is free to go anywhere; the others stay.
  const TPoint to(turned[1].X + 7, turned[1].Y + 9);
  ASSERT_TRUE(reopened->MoveBtnTo(1, reopened->ClientToScreen(to)));
  Pts want = turned;
  want[1] = to;
  EXPECT_EQ(reopened->Buttons(), want);

  // An unturned arrow read back keeps its rules.
  auto* plain = ReadBack<TSolidArrow>(owner, TextOf(*Add<TSolidArrow>()));
  plain->SetParent(&host);
  ASSERT_TRUE(MoveBtn(plain, 0, {120, 10}));
  EXPECT_EQ(plain->Button(0), TPoint(120, 50));
}

// ---- connection points ----

TEST_F(PolygonSurface, LinesEndOnTheNearestVertex) {
  auto* poly = Add<TPolygon>(0, 0);
  auto* moved = Add<TPolygon>(200, 100);
  struct Case {
    TDrawObject* o;
    TPoint from;  // on the surface
    TPoint want;  // on the surface
  };
  const Case cases[] = {
      {poly, {200, 50}, {94, 50}},
      {poly, {64, -50}, {64, 8}},
      // (14,24) and (14,76) are equally far: the lower index wins.
      {poly, {0, 50}, {14, 24}},
      // Squared distances beyond 32 bits: (14,76) is farther than (64,92) even though its
      // square no longer fits.
      {poly, {64, 46432}, {64, 92}},
      {moved, {0, 0}, {214, 124}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.X << "," << c.from.Y);
    auto* solid = static_cast<TSolid*>(c.o);
    EXPECT_EQ(solid->ClosestScreenPt(Screen(c.from)), Screen(c.want));
  }
  // A line attached to the polygon ends on the vertex nearest to its other end.
  auto* line = Add<TLine>(300, 300);
  line->SetConnection1(poly);
  EXPECT_EQ(OnSurface(line, 0), TPoint(64, 92));
}

TEST_F(PolygonSurface, LinesEndOnTheArrowsOutline) {
  auto* arrow = Add<TSolidArrow>();
  struct Case {
    const char* name;
    TPoint from;
    TPoint want;
  };
  const Case cases[] = {
      {"from the right: the tip", {300, 50}, {94, 50}},
      {"from below: the lower head corner, not the shaft", {50, 300}, {23, 94}},
      {"from above: the upper head corner, not above the head", {50, -100}, {23, 6}},
      {"from the left: the nearer tail corner", {-100, 50}, {6, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(arrow->ClosestScreenPt(Screen(c.from)), Screen(c.want));
  }
  auto* line = Add<TLine>(0, 250);
  line->SetConnection2(arrow);
  EXPECT_EQ(OnSurface(line, 1), TPoint(23, 94));
}

// ---- drawing ----

TEST(PolygonDrawing, OneFilledPolygonThroughTheButtonsInOrder) {
  QObject owner;
  TStar star(&owner);
  star.SetColor(clYellow);
  star.SetShadowSize(0);
  const QImage img = Render(star);
  EXPECT_EQ(PixelOf(img, star.ObjectMidPoint().X, star.ObjectMidPoint().Y), clYellow);
  // Right of valley 0, between the tips on either side of it: not filled.
  const TPoint valley = star.Button(0);
  EXPECT_EQ(PixelOf(img, valley.X + 11, valley.Y), clSilver);
  // The middle of tip 1, between valleys 0 and 2: filled.
  const TPoint tip((star.Button(0).X + star.Button(1).X + star.Button(2).X) / 3,
                   (star.Button(0).Y + star.Button(1).Y + star.Button(2).Y) / 3);
  EXPECT_EQ(PixelOf(img, tip.X, tip.Y), clYellow);

  TSolidArrow arrow(&owner);
  arrow.SetColor(clRed);
  const QImage a = Render(arrow);
  EXPECT_EQ(PixelOf(a, 15, 50), clRed);     // in the shaft
  EXPECT_EQ(PixelOf(a, 15, 15), clSilver);  // beside the shaft, under the head's overhang
  EXPECT_EQ(PixelOf(a, 40, 30), clRed);     // in the head
}

// ---- property text ----

TEST(PolygonPropertyText, RegularIsWrittenOnlyWhenOn) {
  QObject owner;
  TPolygon poly(&owner);
  EXPECT_EQ(TextOf(poly).last(), "UseHitTest=True");
  poly.SetRegular(true);
  EXPECT_EQ(TextOf(poly).last(), "Regular=True");
  EXPECT_EQ(TextOf(poly).first(), "[TPolygon:]");

  TStar star(&owner);
  EXPECT_EQ(TextOf(star).last(), "UseHitTest=True");
  star.SetRegular(true);
  EXPECT_EQ(TextOf(star).last(), "Regular=True");

  TSolidArrow arrow(&owner);
  EXPECT_EQ(TextOf(arrow).last(), "UseHitTest=True");
  EXPECT_EQ(TextOf(arrow).first(), "[TSolidArrow:]");
}

TEST(PolygonPropertyText, ReadingRestoresTheStoredShape) {
  QObject owner;
  // A pentagon of radius 40, fitted to its 84 x 88 box, saved regular.
  TPolygon poly(&owner);
  poly.SetBounds(0, 0, 92, 92);
  poly.SetButtonCount(5);
  poly.PreparePaint();
  ASSERT_EQ(TRect(0, 0, poly.Width(), poly.Height()), TRect(0, 0, 84, 88));
  QStringList text = TextOf(poly);
  text << QStringLiteral("Regular=True");

  auto* back = ReadBack<TPolygon>(owner, text);
  EXPECT_TRUE(back->Regular());
  EXPECT_EQ(back->Buttons(), poly.Buttons());
  EXPECT_EQ(back->Width(), 84);
  EXPECT_EQ(back->Height(), 88);
  EXPECT_EQ(TextOf(*back), text);

  // A regular random polygon opens with the same vertices every time.
  TRandomPoly random(&owner);
  random.SetRegular(true);
  const QStringList randomText = TextOf(random);
  auto* first = ReadBack<TRandomPoly>(owner, randomText);
  auto* second = ReadBack<TRandomPoly>(owner, randomText);
  EXPECT_EQ(first->Buttons(), random.Buttons());
  EXPECT_EQ(second->Buttons(), random.Buttons());
  EXPECT_TRUE(second->Regular());

  // A twisted star keeps its twist, and a regular one its flag.
  TStar star(&owner);
  star.DragStarPoints(3, TPoint(10, 40));
  star.SetRegular(false);
  auto* twisted = ReadBack<TStar>(owner, TextOf(star));
  EXPECT_EQ(twisted->Buttons(), star.Buttons());
  star.SetButtonCount(12);
  star.SetRegular(true);
  star.DragStarPoints(1, TPoint(50, 2));
  auto* regular = ReadBack<TStar>(owner, TextOf(star));
  EXPECT_TRUE(regular->Regular());
  EXPECT_EQ(regular->ButtonCount(), 12);
  EXPECT_EQ(regular->Buttons(), star.Buttons());
}

TEST(PolygonPropertyText, AnOddStarCountInTextIsRoundedAndTheListFillsWhatFits) {
  QObject owner;
  TStar star(&owner);
  QStringList text = TextOf(star);
  text.replaceInStrings(QStringLiteral("ButtonCount=18"), QStringLiteral("ButtonCount=13"));
  auto* back = ReadBack<TStar>(owner, text);
  EXPECT_EQ(back->ButtonCount(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(back->Button(i), star.Button(i)) << i;
}

TEST(PolygonRegistration, ClassesAreCreatedByName) {
  RegisterGlyphonClasses();
  for (const char* name : {"TPolygon", "TRandomPoly", "TStar", "TSolidArrow"}) {
    SCOPED_TRACE(name);
    const TRegisteredClass* cls = FindRegisteredClass(QString::fromLatin1(name));
    ASSERT_NE(cls, nullptr);
    QObject owner;
    TComponent* made = cls->Create(&owner);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->metaObject()->className(), name);
  }
}

// ---- a document of the whole family ----

TEST(PolygonDocument, FixtureLoadsAttachedAndSurvivesAWriteAndARead) {
  const TFixtureDocument doc("polygons.vlmx", 900, 700);
  ASSERT_TRUE(doc.Loaded()) << doc.Error.toStdString();
  const auto find = [&doc](const QString& name) { return doc.Find(name); };
  QSet<QString> classes;
  for (TDrawObject* o : doc.Objects) classes.insert(QString::fromLatin1(o->metaObject()->className()));
  EXPECT_EQ(classes, QSet<QString>({"TPolygon", "TRandomPoly", "TStar", "TSolidArrow", "TLine"}));
  auto* line = qobject_cast<TLine*>(find("Line1"));
  auto* arrow = qobject_cast<TSolidArrow*>(find("SolidArrow1"));
  auto* turned = qobject_cast<TSolidArrow*>(find("SolidArrow2"));
  auto* hex = qobject_cast<TPolygon*>(find("Polygon1"));
  ASSERT_TRUE(line && arrow && turned && hex);
  EXPECT_TRUE(hex->Regular());
  EXPECT_EQ(line->Connection1(), arrow);
  EXPECT_EQ(line->Connection2(), turned);
  // Both ends lie on vertices of their arrows.
  const auto onVertex = [](TDrawObject* solid, TPoint screenPt) {
    for (const TPoint& v : solid->Buttons())
      if (solid->ClientToScreen(v) == screenPt) return true;
    return false;
  };
  EXPECT_TRUE(onVertex(arrow, line->ClientToScreen(line->Button(0))));
  EXPECT_TRUE(onVertex(turned, line->ClientToScreen(line->Button(1))));

  EXPECT_EQ(doc.Saved(), doc.Lines);
}
