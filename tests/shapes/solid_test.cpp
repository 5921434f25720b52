// Solids: the outline point a line end meets, side middles, the connector list, and the
// text solid's angle, corner-button rule, property text and rotated text output.
#include <gtest/gtest.h>

#include "connector.h"
#include "props.h"
#include "surface_fixture.h"

namespace {

class SolidOnSurface : public SurfaceTest {};

// A solid with a single button, as junction points are.
class TOneButtonSolid : public TSolid {
 public:
  explicit TOneButtonSolid(QObject* owner) : TSolid(owner) { SetBtnCount(1); }
};

// A text box with a third, inner button that is the shape's own and no handle.
class TThreeButtonBox : public TTestBox {
 public:
  explicit TThreeButtonBox(QObject* owner) : TTestBox(owner) {
    SetBtnCount(3);
    BtnPoints[2] = TPoint(50, 50);
  }
};

// Counts the transforms opened on it and lets the tests draw rotated text.
class TTextProbe : public TTestBox {
 public:
  using TSolidWithText::TextOutRotated;
  using TTestBox::TTestBox;
  void BeginTransform() override {
    ++Begins;
    TTestBox::BeginTransform();
  }
  int Begins = 0;
};

bool IsRed(const QImage& img, TPoint p) { return img.pixel(p.X, p.Y) == qRgb(255, 0, 0); }

// The bounding box of the pixels that are not white; empty when there are none.
QRect InkBox(const QImage& img) {
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace

TEST_F(SolidOnSurface, ClosestScreenPtMeetsTheBoxOfTheCornerButtonsOnTheLineFromItsCentre) {
  // Away from the surface origin, so a mix-up of client and screen points shows.
  TSolid* s = new TSolid(&owner);
  s->SetParent(&host);
  s->SetBounds(40, 30, 100, 100);
  ASSERT_EQ(s->Button(0), TPoint(6, 6));
  ASSERT_EQ(s->Button(1), TPoint(94, 94));
  struct Case {
    TPoint from, expected;  // client points of the solid; its centre is (50, 50)
  } cases[] = {
      {{200, 50}, {94, 50}},   // right
      {{50, -100}, {50, 6}},   // up
      {{-100, 50}, {6, 50}},   // left
      {{50, 300}, {50, 94}},   // down
      {{50, 50}, {50, 50}},    // the centre itself
      {{60, 50}, {94, 50}},    // inside the box: still the outline beyond it
      {{200, 100}, {94, 65}},  // slope 1/3 to the right: 50 + 44/3 rounds to 65
      {{-50, 0}, {6, 28}},     // slope 1/2 up to the left: 50 - 44/2
      {{70, -200}, {54, 6}},   // steep, top side: 50 + 44 * 20/250 rounds to 54
  };
  for (const Case& c : cases)
    EXPECT_EQ(s->ClosestScreenPt(s->ClientToScreen(c.from)), s->ClientToScreen(c.expected))
        << "from (" << c.from.X << "," << c.from.Y << ")";
}

TEST_F(SolidOnSurface, QuadScreenPtIsTheOutlinePointTowardsEachSideMiddle) {
  TSolid* s = new TSolid(&owner);
  s->SetParent(&host);
  s->SetBounds(40, 30, 100, 100);
  Paint();
  s->SetWidth(200);  // a wide box: the buttons follow the new width
  ASSERT_EQ(s->Button(1), TPoint(194, 94));
  EXPECT_EQ(s->QuadScreenPt(qcLeft), s->ClientToScreen({6, 50}));
  EXPECT_EQ(s->QuadScreenPt(qcTop), s->ClientToScreen({100, 6}));
  EXPECT_EQ(s->QuadScreenPt(qcRight), s->ClientToScreen({194, 50}));
  EXPECT_EQ(s->QuadScreenPt(qcBottom), s->ClientToScreen({100, 94}));
}

TEST_F(SolidOnSurface, DegenerateSolidsAnswerTheirMidpoint) {
  auto* one = new TOneButtonSolid(&owner);
  one->SetParent(&host);
  one->SetBounds(40, 30, 60, 80);
  const TPoint mid = one->ClientToScreen({30, 40});
  for (TPoint from : {TPoint(500, 500), TPoint(-10, 35), TPoint(70, 70)})
    EXPECT_EQ(one->ClosestScreenPt(from), mid);
  EXPECT_EQ(one->QuadScreenPt(qcRight), mid);

  // Both corners on the centre: there is no box to meet.
  auto* flat = new TTestBox(&owner);
  flat->SetParent(&host);
  flat->DoBtnMove(1, TPoint(50, 50));
  flat->DoBtnMove(0, TPoint(50, 50));
  EXPECT_EQ(flat->ClosestScreenPt(flat->ClientToScreen({300, 10})), flat->ClientToScreen({50, 50}));
}

TEST_F(SolidOnSurface, ConnectorListExistsFromTheFirstAttachmentAndHoldsEachConnectorOnce) {
  TTestBox* a = AddBox(0, 0);
  TTestBox* b = AddBox(300, 0);
  EXPECT_EQ(a->ConnectorList(), nullptr);

  auto* c1 = new TConnector(&owner);
  c1->SetParent(&host);
  auto* c2 = new TConnector(&owner);
  c2->SetParent(&host);
  c1->SetConnection1(a);
  ASSERT_NE(a->ConnectorList(), nullptr);
  a->AddConnector(c1);
  EXPECT_EQ(*a->ConnectorList(), QList<TConnector*>({c1}));
  c2->SetConnection2(a);
  EXPECT_EQ(*a->ConnectorList(), QList<TConnector*>({c1, c2}));

  // Moving the end to another solid takes it off the first one's list.
  c1->SetConnection1(b);
  EXPECT_EQ(*a->ConnectorList(), QList<TConnector*>({c2}));
  EXPECT_EQ(*b->ConnectorList(), QList<TConnector*>({c1}));
  c2->SetConnection2(nullptr);
  ASSERT_NE(a->ConnectorList(), nullptr);
  EXPECT_TRUE(a->ConnectorList()->isEmpty());
}

TEST(TextSolid, AngleIsStoredAsZeroTo359AndShownAsMinus179To180) {
  TTestBox box(nullptr);
  struct Case {
    int set, stored, shown;
  } cases[] = {{-90, 270, -90}, {180, 180, 180}, {190, 190, -170}, {-180, 180, 180},
               {450, 90, 90},   {360, 0, 0},     {-359, 1, 1},     {181, 181, -179}};
  for (const Case& c : cases) {
    // Through the published property, as the inspector and the document reader set it.
    ASSERT_TRUE(box.setProperty("Angle", c.set));
    EXPECT_EQ(box.SavedSizeInfo().AngleInDegrees, c.stored) << c.set;
    EXPECT_EQ(box.property("Angle").toInt(), c.shown) << c.set;
  }
}

TEST(TextSolid, SettingAnAngleTurnsThroughOneClosedTransformAndKeepsTheButtons) {
  TTextProbe box(nullptr);
  box.SetAngle(0);
  EXPECT_EQ(box.Begins, 0) << "the current angle opens no transform";
  box.SetAngle(-45);
  EXPECT_EQ(box.Begins, 1);
  EXPECT_FALSE(box.SavedSizeInfo().isTransforming);
  EXPECT_EQ(box.Angle(), -45);
  EXPECT_EQ(box.Buttons(), std::vector<TPoint>({{6, 6}, {94, 94}}));
  box.SetAngle(315);  // the same angle written the other way
  EXPECT_EQ(box.Begins, 1);
}

TEST(TextSolid, RotateNeedsAnOpenTransformButNoParent) {
  TTestBox box(nullptr);
  try {
    box.Rotate(30);
    FAIL() << "Rotate outside a transform must fail";
  } catch (const EToolkitError& e) {
    EXPECT_EQ(e.Message(), "Error: Rotate() without BeginTransform().");
  }
  EXPECT_EQ(box.Angle(), 0);
  box.BeginTransform();
  box.Rotate(-30);
  box.EndTransform();
  EXPECT_EQ(box.Angle(), -30);
  EXPECT_EQ(box.Buttons(), std::vector<TPoint>({{6, 6}, {94, 94}}));
}

TEST_F(SolidOnSurface, CornerButtonsCannotBeDraggedPastEachOther) {
  TTestBox* box = AddBox(100, 100);
  Paint();
  Click({150, 150});  // the first press only selects
  ASSERT_TRUE(box->Focused());

  Drag(OnSurface(box, 0), {300, 120});
  EXPECT_EQ(OnSurface(box, 0), TPoint(194, 120)) << "stops at the other corner's X";
  EXPECT_EQ(OnSurface(box, 1), TPoint(194, 194));
  Paint();

  Drag(OnSurface(box, 1), {150, 50});
  EXPECT_EQ(OnSurface(box, 1), TPoint(194, 120)) << "stops at the other corner on both axes";
  EXPECT_EQ(OnSurface(box, 0), TPoint(194, 120));
}

TEST_F(SolidOnSurface, OnlyTheCornerButtonsAreHandles) {
  auto* box = new TThreeButtonBox(&owner);
  box->SetParent(&host);
  box->SetBounds(100, 100, 100, 100);
  box->SetFocused(true);
  const QImage img = Paint();
  // The handles' outlines are red on a focused object; the inner button draws none.
  EXPECT_TRUE(IsRed(img, {102, 102}));
  EXPECT_TRUE(IsRed(img, {190, 190}));
  EXPECT_FALSE(IsRed(img, {146, 146}));

  // A press on the inner button moves the whole box instead of grabbing the button.
  Drag({150, 150}, {170, 160});
  EXPECT_EQ(box->Left(), 120);
  EXPECT_EQ(box->Top(), 110);
  EXPECT_EQ(box->Button(2), TPoint(50, 50));
}

TEST_F(SolidOnSurface, TextAndPaddingRequestARedrawAndTheSurfaceFontIsUsedUntilOneIsSet) {
  host.HostFont()->SetName("DejaVu Sans");
  TTestBox* box = AddBox(0, 0);
  EXPECT_EQ(box->Font()->Name(), "DejaVu Sans");
  Paint();
  ASSERT_FALSE(box->IsUpdateNeeded());
  box->Strings()->Add("Hello");
  EXPECT_TRUE(box->IsUpdateNeeded());
  Paint();
  box->SetPadding(4);
  EXPECT_FALSE(box->IsUpdateNeeded()) << "the same padding changes nothing";
  box->SetPadding(9);
  EXPECT_TRUE(box->IsUpdateNeeded());

  TFont own;
  own.SetName("Tahoma");
  ASSERT_TRUE(box->setProperty("Font", QVariant::fromValue(&own)));
  EXPECT_FALSE(box->ParentFont());
  host.HostFont()->SetName("Liberation Sans");
  EXPECT_EQ(box->Font()->Name(), "Tahoma");
}

TEST(TextSolid, PropertyTextAppendsTextBlockActionFontAndAngle) {
  TTestBox box(nullptr);
  box.Strings()->SetList({"Start", "of process"});
  TFont* f = box.Font();
  f->SetName("Tahoma");
  f->SetSize(10);
  f->SetStyle(fsBold);
  f->SetColor(0x00112233);
  box.SaveToPropStrings();
  QStringList lines = box.PropStrings();
  const qsizetype tail = lines.indexOf("UseHitTest=True") + 1;
  ASSERT_GT(tail, 0);
  EXPECT_EQ(lines.mid(tail), QStringList({"Strings={", "  Start", "  of process", "}", "Padding=4",
                                          "Font.Charset=1", "Font.Color=$00112233", "Font.Name=Tahoma",
                                          "Font.Size=10", "Font.Style=fsBold", "Angle=0"}));

  box.Strings()->Clear();
  box.SetAction("open");
  box.SetPadding(7);
  f->SetStyle(fsBold | fsItalic);
  box.SetAngle(-90);
  box.SaveToPropStrings();
  lines = box.PropStrings();
  EXPECT_EQ(lines.mid(lines.indexOf("UseHitTest=True") + 1),
            QStringList({"Action=open", "Padding=7", "Font.Charset=1", "Font.Color=$00112233",
                         "Font.Name=Tahoma", "Font.Size=10", "Font.Style=fsBold,fsItalic", "Angle=-90"}));

  f->SetStyle({});
  box.SaveToPropStrings();
  EXPECT_TRUE(box.PropStrings().contains("Font.Style="));
}

TEST(TextSolid, TextOutRotatedTurnsAnchorAndGlyphsClockwiseAboutTheBoxCentre) {
  TTextProbe box(nullptr);  // corners (6, 6) and (94, 94): the centre is (50, 50)
  TBitmap bmp;
  bmp.SetSize(200, 200);
  TCanvas* c = bmp.Canvas();
  c->Font()->SetName("Tahoma");
  c->Font()->SetColor(clBlack);
  c->Brush()->SetStyle(bsClear);
  const QString text = "Wxyz Wxyz";
  const int w = c->TextWidth(text), h = c->TextHeight(text);
  ASSERT_GT(w, 2 * h);

  auto draw = [&](const QString& s) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, 200, 200));
    c->Brush()->SetStyle(bsClear);
    box.TextOutRotated(c, 70, 50, s);
    return InkBox(bmp.Image());
  };

  QRect ink = draw(text);
  EXPECT_TRUE(QRect(70, 50, w, h).contains(ink)) << "unturned text lies right of and below its anchor";
  EXPECT_GT(ink.width(), ink.height());

  box.SetAngle(90);
  ink = draw(text);
  // The anchor (70, 50) turns to (50, 70); the text then runs downwards with its glyphs
  // standing to the left of the anchor.
  EXPECT_TRUE(QRect(50 - h, 70, h + 1, w + 1).contains(ink))
      << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
  EXPECT_GT(ink.height(), ink.width());
  EXPECT_EQ(c->Font()->Orientation(), 0) << "the canvas font is restored";

  EXPECT_TRUE(draw("").isEmpty());
}
