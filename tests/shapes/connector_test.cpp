// Lines and connectors: margins and arrow keys, ends that attach to solids and follow
// them through real mouse drags, removal, refusals, and the scaled dash patterns.
#include "connector.h"

#include <gtest/gtest.h>

#include "geometry.h"
#include "props.h"
#include "surface_fixture.h"

namespace {

class ConnectorOnSurface : public SurfaceTest {
 protected:
  // A straight connector from one surface point to another.
  TConnector* AddLine(TPoint from, TPoint to) {
    auto* c = new TConnector(&owner);
    c->SetParent(&host);
    c->DoBtnMove(0, from);
    c->DoBtnMove(1, to);
    return c;
  }
  static TPoint LastEnd(const TConnector* c) { return OnSurface(c, c->ButtonCount() - 1); }

  struct Bridge {
    TTestBox* a;
    TTestBox* b;
    TConnector* c;
  };
  // Two boxes side by side, centres (50, 50) and (350, 50), their boxes spanning 6..94 and
  // 306..394, and a line attached to both.
  Bridge AddBridge() {
    Bridge r{AddBox(0, 0), AddBox(300, 0), AddLine({100, 200}, {250, 200})};
    r.c->SetConnection1(r.a);
    r.c->SetConnection2(r.b);
    return r;
  }
};

// Ends on side middles, with a middle button rebuilt after every recomputation, as the
// orthogonal lines do it.
class TQuadLine : public TConnector {
 public:
  explicit TQuadLine(QObject* owner) : TConnector(owner) {
    fQuadPtConnect = true;
    SetBtnCount(3);
  }
  void UpdateMidPoints() override { BtnPoints[1] = MidPt(BtnPoints[0], BtnPoints[2]); }
};

// Publishes the orientation as the orthogonal lines do and counts the recomputations.
class TOrientedLine : public TConnector {
  Q_OBJECT
  Q_PROPERTY(TConnector::TOrientation Orientation READ Orientation WRITE SetOrientation)
  Q_PROPERTY(bool AutoOrientation READ AutoOrientation WRITE SetAutoOrientation)
 public:
  using TConnector::TConnector;
  void UpdateConnectionPoints(TSolid* Connection) override {
    ++Updates;
    TConnector::UpdateConnectionPoints(Connection);
  }
  int Updates = 0;
};

}  // namespace

TEST(BaseLine, MarginLeavesRoomForArrowHeads) {
  struct Case {
    int penWidth;
    bool arrow1, arrow2;
    int margin;
  } cases[] = {
      {2, false, false, 6}, {2, true, false, 7}, {1, false, false, 6},
      {4, false, true, 9},  {9, true, true, 14}, {1, true, true, 6},
  };
  for (const Case& c : cases) {
    TBaseLine line(nullptr);
    line.Pen()->SetWidth(c.penWidth);
    line.SetArrow1(c.arrow1);
    line.SetArrow2(c.arrow2);
    EXPECT_EQ(line.Margin(), c.margin) << "pen " << c.penWidth << " arrows " << c.arrow1 << c.arrow2;
  }
  // Dropping the arrows gives the room back.
  TBaseLine line(nullptr);
  line.SetArrow1(true);
  line.SetArrow1(false);
  EXPECT_EQ(line.Margin(), 6);
}

TEST(BaseLine, KeepsItsTwoButtonsAndCannotGrowOrShrink) {
  TBaseLine line(nullptr);
  ASSERT_TRUE(line.setProperty("ButtonCount", 5));
  EXPECT_EQ(line.ButtonCount(), 2);
  EXPECT_EQ(line.property("ButtonCount").toInt(), 2);
  EXPECT_FALSE(line.Grow(true));
  EXPECT_FALSE(line.Grow(false));
  EXPECT_FALSE(line.Shrink(true));
  EXPECT_FALSE(line.Shrink(false));
  EXPECT_EQ(line.Buttons(), std::vector<TPoint>({{6, 6}, {94, 94}}));
}

TEST_F(ConnectorOnSurface, TheLastButtonOfASelectedLineIsOutlinedInGreen) {
  auto* line = new TBaseLine(&owner);
  line->SetParent(&host);
  line->SetFocused(true);
  const QImage img = Paint();
  EXPECT_EQ(img.pixel(2, 2), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(90, 90), qRgb(0, 128, 0));
}

TEST(BaseLine, PropertyTextNamesOnlyTheArrowsThatAreSet) {
  TConnector line(nullptr);
  auto tail = [&] {
    line.SaveToPropStrings();
    const QStringList& l = line.PropStrings();
    return l.mid(l.indexOf("UseHitTest=True") + 1);
  };
  EXPECT_TRUE(tail().isEmpty());
  line.SetArrow2(true);
  EXPECT_EQ(tail(), QStringList({"Arrow2=True"}));
  line.SetArrow1(true);
  EXPECT_EQ(tail(), QStringList({"Arrow1=True", "Arrow2=True"}));
}

TEST_F(ConnectorOnSurface, PropertyTextRefersToTheAttachedSolidsByTheirIdentifiers) {
  auto [a, b, c] = AddBridge();
  c->SetArrow2(true);
  a->SetStreamID("0281B2A0");
  b->SetStreamID("0281BD10");
  c->SaveToPropStrings();
  QStringList lines = c->PropStrings();
  EXPECT_EQ(lines.mid(lines.indexOf("UseHitTest=True") + 1),
            QStringList({"Arrow2=True", "Connection1=0281B2A0", "Connection2=0281BD10"}));

  // Outside a document write the solids have no identifier to refer to.
  a->SetStreamID({});
  c->SaveToPropStrings();
  lines = c->PropStrings();
  EXPECT_EQ(lines.mid(lines.indexOf("UseHitTest=True") + 1),
            QStringList({"Arrow2=True", "Connection2=0281BD10"}));
}

TEST_F(ConnectorOnSurface, BothEndsFaceTheOtherSolidsCentreAndFollowADraggedSolid) {
  auto [a, b, c] = AddBridge();
  EXPECT_EQ(OnSurface(c, 0), TPoint(94, 50));
  EXPECT_EQ(LastEnd(c), TPoint(306, 50));
  Paint();
  EXPECT_EQ(OnSurface(c, 0), TPoint(94, 50));
  EXPECT_EQ(LastEnd(c), TPoint(306, 50));

  Click({350, 50});  // selects b
  ASSERT_TRUE(b->Focused());
  Drag({350, 50}, {350, 150});
  ASSERT_EQ(b->Top(), 100);
  // The centres are now (50, 50) and (350, 150): slope 1/3, so each end lies 44/3 pixels
  // off the middle of its side, towards the other solid.
  EXPECT_EQ(OnSurface(c, 0), TPoint(94, 65));
  EXPECT_EQ(LastEnd(c), TPoint(306, 135));
  Paint();
  EXPECT_EQ(OnSurface(c, 0), TPoint(94, 65));
  EXPECT_EQ(LastEnd(c), TPoint(306, 135));
}

TEST_F(ConnectorOnSurface, AResizedSolidOrAMovedLineKeepsTheEndsOnTheOutline) {
  auto [a, b, c] = AddBridge();
  Paint();

  a->SetWidth(200);  // the box now spans 6..194, its centre is (100, 50)
  EXPECT_EQ(OnSurface(c, 0), TPoint(194, 50));
  EXPECT_EQ(LastEnd(c), TPoint(306, 50));
  Paint();

  c->SetBounds(c->Left() + 40, c->Top() + 30, c->Width(), c->Height());
  EXPECT_EQ(OnSurface(c, 0), TPoint(194, 50));
  EXPECT_EQ(LastEnd(c), TPoint(306, 50));
}

TEST_F(ConnectorOnSurface, DraggingTheFreeEndTurnsTheAttachedEndRoundTheOutline) {
  TTestBox* a = AddBox(100, 100);  // centre (150, 150), box 106..194
  TConnector* c = AddLine({300, 150}, {500, 150});
  c->SetConnection1(a);
  EXPECT_EQ(OnSurface(c, 0), TPoint(194, 150));
  Paint();
  Click({400, 150});  // on the drawn line: selects it
  ASSERT_TRUE(c->Focused());

  struct Step {
    TPoint dragTo, firstEnd;
  } steps[] = {
      {{150, 400}, {150, 194}}, {{0, 150}, {106, 150}}, {{150, 0}, {150, 106}}, {{400, 180}, {194, 155}}};
  for (const Step& s : steps) {
    Drag(LastEnd(c), s.dragTo);
    EXPECT_EQ(LastEnd(c), s.dragTo);
    EXPECT_EQ(OnSurface(c, 0), s.firstEnd) << "towards (" << s.dragTo.X << "," << s.dragTo.Y << ")";
    Paint();
  }

  // The same for the last end, turned by dragging the first button.
  TConnector* d = AddLine({150, 450}, {150, 350});
  d->SetConnection2(a);
  EXPECT_EQ(LastEnd(d), TPoint(150, 194));
  Paint();
  Click({150, 300});
  ASSERT_TRUE(d->Focused());
  Drag(OnSurface(d, 0), {450, 150});
  EXPECT_EQ(LastEnd(d), TPoint(194, 150));
}

TEST_F(ConnectorOnSurface, DeletingASolidFreesItsEndWhereItIs) {
  auto [a, b, c] = AddBridge();
  Paint();

  delete a;
  EXPECT_EQ(c->Connection1(), nullptr);
  EXPECT_TRUE(c->IsConnected());
  EXPECT_EQ(OnSurface(c, 0), TPoint(94, 50));
  EXPECT_EQ(*b->ConnectorList(), QList<TConnector*>({c}));

  // The remaining end still follows its solid, now facing the free end.
  b->SetBounds(300, 300, 100, 100);
  EXPECT_EQ(OnSurface(c, 0), TPoint(94, 50));
  // On the top side, on the line from the centre (350, 350) to the free end (94, 50):
  // 350 - 44 * 256/300 rounds to 312.
  EXPECT_EQ(LastEnd(c), TPoint(312, 306));

  delete b;
  EXPECT_FALSE(c->IsConnected());
  c->SetFocused(true);
  EXPECT_TRUE(c->CanMove());
}

TEST_F(ConnectorOnSurface, DeletingAConnectorTakesItOffItsSolids) {
  auto [a, b, c] = AddBridge();
  TConnector* keep = AddLine({100, 300}, {250, 300});
  keep->SetConnection1(a);
  delete c;
  EXPECT_EQ(*a->ConnectorList(), QList<TConnector*>({keep}));
  EXPECT_TRUE(b->ConnectorList()->isEmpty());
  // Moving the solids afterwards reaches only the live connector.
  a->SetBounds(0, 100, 100, 100);
  b->SetBounds(300, 100, 100, 100);
  // Facing the free end at (250, 300) from the centre (50, 150): 150 + 44 * 3/4.
  EXPECT_EQ(OnSurface(keep, 0), TPoint(94, 183));
}

TEST_F(ConnectorOnSurface, BothEndsNeverAttachToOneSolid) {
  TTestBox* a = AddBox(0, 0);
  TTestBox* b = AddBox(300, 0);
  TConnector* c = AddLine({100, 200}, {250, 200});
  c->SetConnection1(a);
  const TPoint last = LastEnd(c);
  c->SetConnection2(a);
  EXPECT_EQ(c->Connection2(), nullptr);
  EXPECT_EQ(LastEnd(c), last);
  EXPECT_EQ(*a->ConnectorList(), QList<TConnector*>({c}));

  c->SetConnection2(b);
  c->SetConnection1(b);
  EXPECT_EQ(c->Connection1(), a);
  EXPECT_EQ(c->Connection2(), b);
}

TEST_F(ConnectorOnSurface, ASolidThatTakesNoConnectionsLeavesTheEndFree) {
  TTestBox* a = AddBox(0, 0);
  TTestBox* plain = AddBox(300, 0, false);
  TConnector* c = AddLine({100, 200}, {250, 200});
  c->SetConnection1(a);
  const TPoint first = OnSurface(c, 0);
  c->SetConnection1(plain);
  EXPECT_EQ(c->Connection1(), nullptr);
  EXPECT_FALSE(c->IsConnected());
  EXPECT_TRUE(a->ConnectorList()->isEmpty());
  EXPECT_EQ(plain->ConnectorList(), nullptr);
  EXPECT_EQ(OnSurface(c, 0), first) << "a freed end stays where it was";
}

TEST_F(ConnectorOnSurface, AConnectedLineCannotBeDraggedOrRotatedUntilBothEndsAreFree) {
  auto [a, b, c] = AddBridge();
  Paint();
  Click({200, 50});
  ASSERT_TRUE(c->Focused());
  EXPECT_FALSE(c->CanMove());

  const TRect bounds = c->BoundsRect();
  Drag({200, 50}, {200, 150});
  EXPECT_EQ(c->BoundsRect(), bounds);
  // The attached ends cannot be grabbed either.
  Press({94, 50});
  EXPECT_EQ(c->PressedBtnIdx(), -1);
  MoveTo({94, 250});
  Release({94, 250});
  EXPECT_EQ(OnSurface(c, 0), TPoint(94, 50));
  EXPECT_EQ(LastEnd(c), TPoint(306, 50));
  c->BeginTransform();
  EXPECT_NO_THROW(c->Rotate(90));
  c->EndTransform();
  EXPECT_EQ(OnSurface(c, 0), TPoint(94, 50));
  EXPECT_EQ(LastEnd(c), TPoint(306, 50));

  c->SetConnection1(nullptr);
  c->SetConnection2(nullptr);
  EXPECT_TRUE(c->CanMove());
  Drag({200, 50}, {200, 150});
  EXPECT_EQ(OnSurface(c, 0), TPoint(94, 150));
  EXPECT_EQ(LastEnd(c), TPoint(306, 150));
  // Turned a quarter clockwise about its centre (200, 150).
  c->BeginTransform();
  c->Rotate(90);
  c->EndTransform();
  EXPECT_EQ(OnSurface(c, 0), TPoint(200, 44));
  EXPECT_EQ(LastEnd(c), TPoint(200, 256));
}

TEST_F(ConnectorOnSurface, NothingIsRecomputedOffTheSurface) {
  TTestBox* a = AddBox(0, 0);
  TConnector loose(nullptr);
  loose.SetConnection1(a);
  EXPECT_EQ(loose.Connection1(), a);
  EXPECT_EQ(*a->ConnectorList(), QList<TConnector*>({&loose}));
  EXPECT_EQ(loose.Buttons(), std::vector<TPoint>({{6, 6}, {94, 94}}));

  TTestBox offSurface(nullptr);
  TConnector* c = AddLine({200, 200}, {250, 200});
  c->SetConnection1(&offSurface);
  EXPECT_EQ(c->Connection1(), &offSurface);
  EXPECT_EQ(OnSurface(c, 0), TPoint(200, 200));
  // Leaving the test destroys both stack objects while the other side still refers to them.
}

TEST_F(ConnectorOnSurface, QuadConnectionsUseTheMiddlesOfTheFacingSides) {
  TTestBox* a = AddBox(0, 0);
  TTestBox* b = AddBox(300, 20);
  auto* c = new TQuadLine(&owner);
  c->SetParent(&host);
  c->SetConnection1(a);
  c->SetConnection2(b);
  EXPECT_EQ(OnSurface(c, 0), TPoint(94, 50));
  EXPECT_EQ(OnSurface(c, 2), TPoint(306, 70));
  EXPECT_EQ(OnSurface(c, 1), TPoint(200, 60)) << "the middle button is rebuilt after the ends";

  b->SetBounds(20, 300, 100, 100);  // now below a
  EXPECT_EQ(OnSurface(c, 0), TPoint(50, 94));
  EXPECT_EQ(OnSurface(c, 2), TPoint(70, 306));
  b->SetBounds(-400, 0, 100, 100);  // now left of a
  EXPECT_EQ(OnSurface(c, 0), TPoint(6, 50));
  EXPECT_EQ(OnSurface(c, 2), TPoint(-306, 50));
}

TEST_F(ConnectorOnSurface, PublishedReferencesAndOrientationUseTheirTypesAndIdentifiers) {
  TTestBox* a = AddBox(0, 0);
  auto* c = new TOrientedLine(&owner);
  c->SetParent(&host);

  TPropInfo conn;
  ASSERT_TRUE(FindPropInfo(c, "connection1", &conn));
  EXPECT_EQ(conn.Kind, TPropKind::Reference);
  EXPECT_EQ(conn.TypeName, "TSolid");
  SetObjectProp(c, conn, a);
  EXPECT_EQ(c->Connection1(), a);
  EXPECT_EQ(GetObjectProp(c, conn), a);

  TPropInfo orient;
  ASSERT_TRUE(FindPropInfo(c, "Orientation", &orient));
  EXPECT_EQ(orient.Kind, TPropKind::Enumeration);
  EXPECT_EQ(orient.TypeName, "TOrientation");
  EXPECT_EQ(EnumNames(orient), QStringList({"oHorizontal", "oVertical"}));
  EXPECT_EQ(GetPropText(c, orient), "oHorizontal");

  // A change of orientation recomputes the ends of a connected line and redraws it.
  Paint();
  const int before = c->Updates;
  SetPropText(c, orient, "OVERTICAL");
  EXPECT_EQ(c->Orientation(), oVertical);
  EXPECT_EQ(GetPropText(c, orient), "oVertical");
  EXPECT_EQ(c->Updates, before + 1);
  EXPECT_TRUE(c->IsUpdateNeeded());
  c->SetOrientation(oVertical);
  c->SetAutoOrientation(true);
  EXPECT_EQ(c->Updates, before + 2);

  c->SetConnection1(nullptr);
  c->SetOrientation(oHorizontal);
  c->SetAutoOrientation(false);
  EXPECT_EQ(c->Updates, before + 2) << "a free line has no ends to recompute";
}

// ---- dashed lines ----

namespace {

// Draws a horizontal line across a white strip and returns the lengths of the alternating
// runs of drawn and blank pixels along its middle row, starting with the first drawn run.
std::vector<int> DrawnRuns(TPenStyle style, int width, int length = 300) {
  TBitmap bmp;
  bmp.SetSize(length + 20, 20);
  TCanvas* c = bmp.Canvas();
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetStyle(style);
  c->Pen()->SetWidth(width);
  PolylineStyled(c, {{10, 10}, {10 + length, 10}});
  EXPECT_FALSE(c->HasOverridePen());
  const QImage& img = bmp.Image();
  std::vector<int> runs;
  bool inInk = false;
  for (int x = 0; x < img.width(); ++x) {
    const bool ink = (img.pixel(x, 10) & 0xFFFFFF) != 0xFFFFFF;
    if (runs.empty() && !ink) continue;
    if (runs.empty() || ink != inInk) {
      runs.push_back(0);
      inInk = ink;
    }
    ++runs.back();
  }
  if (!runs.empty() && !inInk) runs.pop_back();  // the blank after the line
  return runs;
}

}  // namespace

TEST(DashedLines, PatternsAreScaledToThePenWidth) {
  struct Case {
    const char* name;
    TPenStyle style;
    int width;
    std::vector<int> cycle;  // drawn, blank, drawn, ...
  } cases[] = {
      {"dash 4", psDash, 4, {12, 6}},
      {"dot 4", psDot, 4, {4, 6}},
      {"dash-dot 4", psDashDot, 4, {12, 6, 4, 6}},
      {"dash-dot-dot 2", psDashDotDot, 2, {6, 3, 2, 3, 2, 3}},
      {"dash 6", psDash, 6, {18, 9}},
      // One-pixel pens keep the canvas's own dash.
      {"dash 1", psDash, 1, {18, 6}},
  };
  for (const Case& c : cases) {
    const std::vector<int> runs = DrawnRuns(c.style, c.width);
    ASSERT_GT(runs.size(), 2 * c.cycle.size()) << c.name;
    // Every complete run matches the cycle; the last one may be cut by the line's end.
    for (size_t i = 0; i + 1 < runs.size(); ++i)
      EXPECT_EQ(runs[i], c.cycle[i % c.cycle.size()]) << c.name << " run " << i;
  }
}

TEST(DashedLines, SolidAndUnpatternedStylesUseTheCanvasPen) {
  EXPECT_EQ(DrawnRuns(psSolid, 4).size(), 1u) << "a wide solid line is one run";
  EXPECT_EQ(DrawnRuns(psInsideFrame, 4).size(), 1u);
  EXPECT_TRUE(DrawnRuns(psClear, 4).empty()) << "a clear pen draws nothing";
  TPen pen;
  pen.SetWidth(4);
  for (TPenStyle s : {psSolid, psClear, psInsideFrame, psUserStyle, psAlternate}) {
    pen.SetStyle(s);
    EXPECT_FALSE(CreateUserStylePen(&pen).has_value()) << s;
  }
}

TEST(DashedLines, AnOverridePenSetBeforeIsRestored) {
  TBitmap bmp;
  bmp.SetSize(50, 20);
  TCanvas* c = bmp.Canvas();
  QPen red(Qt::red);
  c->SetOverridePen(red);
  c->Pen()->SetStyle(psDash);
  c->Pen()->SetWidth(4);
  PolylineStyled(c, {{0, 10}, {40, 10}});
  ASSERT_TRUE(c->HasOverridePen());
  EXPECT_EQ(c->MakeQPen(), red);
}

#include "connector_test.moc"
