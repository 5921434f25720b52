// The text boxes: breaking text into rows, the three layouts, outline points, connection
// points, fitting the box to the text, rotation rules, drawing and the property text.
//
// Every object here starts as the 100 x 100 base object: margin 6, button 0 at (6, 6) and
// button 1 at (94, 94), pen width 2, so with the default padding of 4 the text sits
// 4 + 1 = 5 pixels inside the outline. Expected text positions come from the metrics of
// the font the objects draw with (Tahoma, 11 pixels).
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <numbers>

#include "surface_fixture.h"
#include "Glyphon2.h"
#include "connector.h"
#include "geometry.h"
#include "props.h"
#include "registry.h"
#include "tstrings.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Text measurement with an object's font and pen, as its drawing uses.
struct Metrics {
  TCanvas canvas;
  int H = 0;
  explicit Metrics(TDrawObject& o) {
    canvas.Font()->Assign(o.Font());
    canvas.Pen()->Assign(o.Pen());
    H = canvas.TextHeight(QStringLiteral("Yy"));
  }
  int W(const QString& s) { return canvas.TextWidth(s); }
};

QStringList Texts(const std::vector<TTextPiece>& pieces) {
  QStringList out;
  for (const TTextPiece& p : pieces) out << p.Text;
  return out;
}

// Gives the object new bounds at (0, 0); the buttons scale with them.
void Resize(TDrawObject& o, int w, int h) { o.SetBounds(0, 0, w, h); }

}  // namespace

// ---- BreakTextLine ----

TEST(BreakTextLine, CutsAtSpacesOrInsideAWordThatDoesNotFit) {
  TCanvas c;
  struct Case {
    const char* name;
    QString piece;
    QString fitsWidthOf;  // MaxWidth is the width of this text
    int extra;            // added to that width
    QString wantPiece;
    QString wantRest;
    bool wantFitted;
  };
  const Case cases[] = {
      {"everything fits", "Hello world", "Hello world", 0, "Hello world", "", true},
      {"break at the last space that fits", "Hello big world", "Hello big wo", 0, "Hello big", "world", true},
      {"a word ending exactly at the limit waits for its space", "Hello big world", "Hello big", 0, "Hello",
       "big world", true},
      {"a long word is cut after the last character that fits", "Abcdefghij", "Abcd", 0, "Abcd", "efghij",
       true},
      {"one pixel short of the next character", "Abcdefghij", "Abcde", -1, "Abcd", "efghij", true},
      {"spaces at the cut are dropped on both sides", "abc    def", "abc  ", 0, "abc", "def", true},
      {"a rest of only spaces keeps its last one", "abc   ", "abc ", 0, "abc", " ", true},
      {"a control character at the cut stays with the piece", "ab\tcdef", "ab\tcd", 0, "ab\t", "cdef", true},
      {"nothing fits", "Wide", "", 0, "", "Wide", false},
      {"leading spaces alone fit: empty piece, but progress", "   abcdef", "   a", 0, "", "abcdef", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    QString piece = k.piece, rest = QStringLiteral("stale");
    const bool fitted = BreakTextLine(&c, piece, rest, c.TextWidth(k.fitsWidthOf) + k.extra);
    EXPECT_EQ(piece, k.wantPiece);
    EXPECT_EQ(rest, k.wantRest);
    EXPECT_EQ(fitted, k.wantFitted);
  }
}

TEST(BreakTextLine, EmptyPieceAndFailedMeasurement) {
  TCanvas c;
  QString piece, rest = QStringLiteral("stale");
  BreakTextLine(&c, piece, rest, 100);
  EXPECT_TRUE(piece.isEmpty());
  EXPECT_TRUE(rest.isEmpty());

  // Without a canvas nothing can be measured: piece and rest are both dropped.
  piece = QStringLiteral("some text");
  EXPECT_FALSE(BreakTextLine(nullptr, piece, rest, 100));
  EXPECT_TRUE(piece.isEmpty());
  EXPECT_TRUE(rest.isEmpty());
}

// ---- Rectangle layout ----

TEST(RectangleLayout, RowsAreCentredVerticallyAndAnEmptyLineTakesARow) {
  QObject owner;
  TRectangle r(&owner);
  Metrics m(r);
  r.Strings()->SetText(QStringLiteral("One\n\nTwo"));
  // Measured from button 0 + padding the block ends three rows lower; the space left above
  // the bottom inset is shared above and below the block.
  const int free = (94 - 5) - (6 + 4 + 3 * m.H);
  const int top = 6 + 5 + free / 2;
  const std::vector<TTextPiece> want = {{"One", 50 - m.W("One") / 2, top},
                                        {"Two", 50 - m.W("Two") / 2, top + 2 * m.H}};
  EXPECT_EQ(r.TextLayout(), want);
}

TEST(RectangleLayout, WrapsToTheTextWidthCentredOrLeftAligned) {
  QObject owner;
  TRectangle r(&owner);
  Metrics m(r);
  // The text width between the insets is exactly that of "alpha beta " (the break needs
  // the space to fit as well).
  Resize(r, m.W("alpha beta ") + 2 * 5 + 2 * 6, 100);
  r.Strings()->SetText(QStringLiteral("alpha beta gamma"));
  const int cx = (6 + r.Button(1).X) / 2;
  std::vector<TTextPiece> got = r.TextLayout();
  ASSERT_EQ(Texts(got), QStringList({"alpha beta", "gamma"}));
  EXPECT_EQ(got[0].X, cx - m.W("alpha beta") / 2);
  EXPECT_EQ(got[1].X, cx - m.W("gamma") / 2);
  EXPECT_EQ(got[1].Y - got[0].Y, m.H);

  r.SetCentered(false);
  got = r.TextLayout();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].X, 6 + 4 + 2);  // button 0 + padding + pen width
  EXPECT_EQ(got[1].X, 6 + 4 + 2);
}

TEST(RectangleLayout, StopsAtTheFirstRowThatCannotHoldOneCharacter) {
  QObject owner;
  TRectangle r(&owner);
  Metrics m(r);
  ASSERT_LT(m.W("i"), m.W("W"));
  Resize(r, m.W("i") + 2 * 5 + 2 * 6, 160);
  r.Strings()->SetText(QStringLiteral("i\nW\ni"));
  const std::vector<TTextPiece> got = r.TextLayout();
  ASSERT_EQ(Texts(got), QStringList({"i"}));
  // The measured block ended there too, so the one row is centred on its own.
  const int free = (154 - 5) - (6 + 4 + m.H);
  EXPECT_EQ(got[0].Y, 6 + 5 + free / 2);
}

TEST(RectangleLayout, RowsEndAboveTheBottomInset) {
  QObject owner;
  TRectangle r(&owner);
  Metrics m(r);
  QStringList many;
  for (int i = 0; i < 20; ++i) many << QStringLiteral("row %1").arg(i);
  r.Strings()->SetList(many);
  const std::vector<TTextPiece> got = r.TextLayout();
  ASSERT_FALSE(got.empty());
  EXPECT_LT(got.size(), 20u);
  EXPECT_EQ(got.front().Text, "row 0");
  EXPECT_LE(got.back().Y + m.H, 94 - 5);
}

TEST(RectangleLayout, LeadingSpacesThatFitAloneDoNotEndTheText) {
  QObject owner;
  TRectangle r(&owner);
  Metrics m(r);
  // The row holds the leading spaces and one more letter, never the whole first word: the
  // spaces make a blank row and the words follow below.
  Resize(r, m.W("   a") + 2 * 5 + 2 * 6, 200);
  r.Strings()->SetText(QStringLiteral("   ab ab"));
  const std::vector<TTextPiece> got = r.TextLayout();
  EXPECT_EQ(Texts(got).join(QString()), "abab");
}

// ---- Diamond layout ----

TEST(DiamondLayout, ARowTooNarrowStaysEmptyAndTheTextMovesOnBelow) {
  QObject owner;
  TDiamond d(&owner);
  Metrics m(d);
  // A thin diamond, two pixels wider than a "W" at its middle: only the rows nearest the
  // middle hold one, the rows further up stay empty.
  Resize(d, m.W("W") + 2 + 2 * 5 + 2 * 6, 120);
  d.Strings()->SetText(QStringLiteral("W\ni"));
  const std::vector<TTextPiece> got = d.TextLayout();
  // Nothing is dropped (a rectangle would stop, an ellipse would drop the "W" line)...
  ASSERT_EQ(Texts(got), QStringList({"W", "i"}));
  EXPECT_EQ(got[0].X, (6 + d.Button(1).X) / 2 - m.W("W") / 2);
  EXPECT_EQ(got[1].Y - got[0].Y, m.H);
  // ...and the two rows sit lower than a centred block of two rows would: the empty rows
  // above them belong to the block.
  const int cy = (6 + d.Button(1).Y) / 2;
  EXPECT_GT(got[0].Y, cy - m.H);
}

TEST(DiamondLayout, EmptyLineTakesARowAndTheBlockIsCentred) {
  QObject owner;
  TDiamond d(&owner);
  Metrics m(d);
  Resize(d, 200, 160);
  d.Strings()->SetText(QStringLiteral("Top\n\nEnd"));
  const std::vector<TTextPiece> got = d.TextLayout();
  ASSERT_EQ(Texts(got), QStringList({"Top", "End"}));
  EXPECT_EQ(got[1].Y - got[0].Y, 2 * m.H);
  const int cy = (6 + d.Button(1).Y) / 2;
  // Three rows about the centre line.
  EXPECT_NEAR(got[0].Y + 3 * m.H / 2.0, cy, 1);
}

TEST(DiamondLayout, AFlatDiamondStillDrawsItsOutline) {
  QObject owner;
  TDiamond d(&owner);
  // Buttons 8 pixels apart vertically: the padding of 4 above and below the centre leaves
  // a zero divisor for the row widths.
  Resize(d, 100, 8 + 2 * 6);
  ASSERT_EQ(d.Button(1).Y - d.Button(0).Y, 8);
  d.Strings()->SetText(QStringLiteral("Some text"));
  EXPECT_TRUE(d.TextLayout().empty());
  d.Pen()->SetColor(clBlue);
  const QImage img = Render(d);
  // The left and right vertices sit on the middle row.
  const int cy = d.Button(2).Y;
  EXPECT_EQ(PixelOf(img, d.Button(2).X + 1, cy), clBlue);
  EXPECT_EQ(PixelOf(img, d.Button(4).X - 1, cy), clBlue);
}

// ---- Ellipse layout ----

TEST(EllipseLayout, EmptyLineTakesARowAndTheBlockIsCentred) {
  QObject owner;
  TEllipse e(&owner);
  Metrics m(e);
  Resize(e, 200, 120);
  e.Strings()->SetText(QStringLiteral("Top\n\nEnd"));
  const std::vector<TTextPiece> got = e.TextLayout();
  ASSERT_EQ(Texts(got), QStringList({"Top", "End"}));
  EXPECT_EQ(got[0].X, 100 - m.W("Top") / 2);
  EXPECT_EQ(got[1].Y - got[0].Y, 2 * m.H);
  EXPECT_NEAR(got[0].Y + 3 * m.H / 2.0, 6 + (e.Button(1).Y - 6) / 2, 1);
}

TEST(EllipseLayout, WrapsNarrowerTowardsTheTopAndBottom) {
  QObject owner;
  TEllipse e(&owner);
  Metrics m(e);
  Resize(e, 160, 160);
  e.Strings()->SetText(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
  const std::vector<TTextPiece> got = e.TextLayout();
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(Texts(got).join(' '), "one two three four five six seven eight nine ten eleven twelve");
  const int cx = 6 + (e.Button(1).X - 6) / 2, cy = 6 + (e.Button(1).Y - 6) / 2;
  for (const TTextPiece& p : got) {
    SCOPED_TRACE(p.Text.toStdString());
    // Each row lies inside the ellipse at its narrower edge, less the inset.
    const int dist = p.Y >= cy ? p.Y + m.H - cy : cy - p.Y;
    int hw = 0;
    ASSERT_TRUE(EllipseHalfWidthAt(cx - 6, cy - 6, dist, hw));
    EXPECT_LE(m.W(p.Text), (hw - 5) * 2);
    EXPECT_EQ(p.X, cx - m.W(p.Text) / 2);
  }
}

TEST(EllipseLayout, ARowTooNarrowDropsTheRestOfItsLineAndTheNextLineContinues) {
  QObject owner;
  TEllipse e(&owner);
  e.SetPadding(0);
  Metrics m(e);
  // A tall, thin ellipse whose rows near the middle hold an "i" but never a "W".
  const int ax = (m.W("W") + 1) / 2;
  ASSERT_LT((ax - 1) * 2, m.W("W"));
  Resize(e, 2 * ax + 2 * 6, 300 + 2 * 6);
  e.Strings()->SetText(QStringLiteral("i\nW i\ni"));
  const std::vector<TTextPiece> got = e.TextLayout();
  // The " i" after the "W" is dropped with it; the next line's "i" comes on the next row.
  ASSERT_EQ(Texts(got), QStringList({"i", "i"}));
  EXPECT_EQ(got[1].Y - got[0].Y, m.H);
}

// ---- outline points ----

TEST(OutlinePoints, FollowTheCornerButtons) {
  QObject owner;
  TRectangle r(&owner);
  r.DoBtnMove(1, TPoint(150, 80));
  EXPECT_EQ(std::vector<TPoint>(r.Buttons().begin() + 2, r.Buttons().end()),
            (std::vector<TPoint>{{6, 6}, {150, 6}, {150, 80}, {6, 80}}));

  TDiamond d(&owner);
  EXPECT_EQ(std::vector<TPoint>(d.Buttons().begin() + 2, d.Buttons().end()),
            (std::vector<TPoint>{{6, 50}, {50, 6}, {94, 50}, {50, 94}}));

  // The ellipse's box runs one pixel inside button 1: L = T = 6, R = D = 93, centre 49,
  // Bezier offset Round(87 x 0.27614236) = 24.
  TEllipse e(&owner);
  ASSERT_EQ(e.ButtonCount(), 15);
  EXPECT_EQ(std::vector<TPoint>(e.Buttons().begin() + 2, e.Buttons().end()), (std::vector<TPoint>{{6, 49},
                                                                                                  {6, 25},
                                                                                                  {25, 6},
                                                                                                  {49, 6},
                                                                                                  {73, 6},
                                                                                                  {93, 25},
                                                                                                  {93, 49},
                                                                                                  {93, 73},
                                                                                                  {73, 93},
                                                                                                  {49, 93},
                                                                                                  {25, 93},
                                                                                                  {6, 73},
                                                                                                  {6, 49}}));
}

TEST(OutlinePoints, TurnWithTheAngleWhileTheCornerButtonsStay) {
  QObject owner;
  TRectangle r(&owner);
  r.SetAngle(90);
  const TPoint b0 = r.Button(0), b1 = r.Button(1);
  const TPoint c = MidPt(b0, b1);
  EXPECT_EQ(r.Button(2), RotatePt(b0, c, kPi / 2));
  EXPECT_EQ(r.Button(4), RotatePt(b1, c, kPi / 2));

  // A wide ellipse turned a quarter stands upright: its outline spans the box's width in height.
  TEllipse e(&owner);
  Resize(e, 200, 100);
  e.SetAngle(90);
  int top = INT32_MAX, bottom = INT32_MIN;
  for (int i = 2; i < 15; ++i) top = std::min(top, e.Button(i).Y), bottom = std::max(bottom, e.Button(i).Y);
  EXPECT_NEAR(bottom - top, e.Button(1).X - e.Button(0).X, 1);
}

// ---- connection points ----

TEST(ClosestScreenPt, OnTheOutlineTowardsTheOtherEnd) {
  QObject owner;
  TRectangle rect(&owner);
  TDiamond diamond(&owner);
  TEllipse circle(&owner);
  TEllipse wide(&owner);
  Resize(wide, 200, 100);  // buttons (6, 6) and (194, 94), centre (100, 50)
  const int diag = 50 + Round(44 / std::sqrt(2.0));
  struct Case {
    const char* name;
    TSolid* solid;
    TPoint from;
    TPoint want;
  };
  const Case cases[] = {
      {"rectangle right", &rect, {200, 50}, {94, 50}},
      {"rectangle top", &rect, {50, -100}, {50, 6}},
      {"rectangle left", &rect, {-100, 50}, {6, 50}},
      {"rectangle bottom", &rect, {50, 300}, {50, 94}},
      {"rectangle corner", &rect, {200, 200}, {94, 94}},
      {"rectangle off-axis", &rect, {200, 80}, {94, 59}},
      {"diamond right vertex", &diamond, {200, 50}, {94, 50}},
      {"diamond top vertex", &diamond, {50, -100}, {50, 6}},
      {"diamond lower right edge", &diamond, {200, 200}, {72, 72}},
      {"diamond upper left edge", &diamond, {-100, -100}, {28, 28}},
      {"circle right", &circle, {200, 50}, {94, 50}},
      {"circle top", &circle, {50, -100}, {50, 6}},
      {"circle lower right", &circle, {200, 200}, {diag, diag}},
      {"circle upper left", &circle, {-100, -100}, {100 - diag, 100 - diag}},
      {"wide ellipse right", &wide, {400, 50}, {194, 50}},
      {"wide ellipse top", &wide, {100, -100}, {100, 6}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.solid->ClosestScreenPt(k.from), k.want);
  }
}

TEST(ClosestScreenPt, RoundedCornersBringTheEndOntoTheCornerArc) {
  QObject owner;
  TRectangle r(&owner);
  r.SetRounded(true);
  // Corner radius 88 div 4 = 22: the corner circles are centred 22 pixels inside the box.
  const double off = 22 / std::sqrt(2.0);
  struct Case {
    const char* name;
    TPoint from;
    TPoint want;
  };
  const Case cases[] = {
      {"bottom right", {200, 200}, {Round(72 + off), Round(72 + off)}},
      {"top left", {-100, -100}, {Round(28 - off), Round(28 - off)}},
      {"top right", {200, -100}, {Round(72 + off), Round(28 - off)}},
      {"bottom left", {-100, 200}, {Round(28 - off), Round(72 + off)}},
      {"straight side", {200, 50}, {94, 50}},
      {"side outside the corner zone", {200, 95}, {94, 63}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(r.ClosestScreenPt(k.from), k.want);
  }
}

TEST(ClosestScreenPt, TurnedEllipseOffersItsTurnedOutline) {
  QObject owner;
  for (int angle : {90, -90}) {
    SCOPED_TRACE(angle);
    TEllipse e(&owner);
    Resize(e, 200, 100);  // semi-axes 94 and 44
    e.SetAngle(angle);
    e.PreparePaint();
    // The turned outline reaches above the box, so the bounds moved: work on the screen.
    const TPoint m = e.ClientToScreen(e.ObjectMidPoint());
    // Standing upright, the narrow side faces left and right and the long one up and down.
    EXPECT_EQ(e.ClosestScreenPt(TPoint(m.X + 500, m.Y)), TPoint(m.X + 44, m.Y));
    EXPECT_EQ(e.ClosestScreenPt(TPoint(m.X, m.Y - 500)), TPoint(m.X, m.Y - 94));
  }
}

TEST(ClosestScreenPt, ScreenCoordinatesFollowThePosition) {
  QObject owner;
  TDiamond d(&owner);
  d.SetBounds(300, 200, 100, 100);
  EXPECT_EQ(d.ClosestScreenPt(TPoint(1000, 250)), TPoint(394, 250));
}

TEST(EllipseHelpers, PointsAndHalfWidths) {
  TPoint p;
  EXPECT_TRUE(EllipsePtAtAngle(40, 20, 0, p));
  EXPECT_EQ(p, TPoint(40, 0));
  EXPECT_TRUE(EllipsePtAtAngle(40, 20, kPi / 2, p));
  EXPECT_EQ(p, TPoint(0, -20));
  EXPECT_TRUE(EllipsePtAtAngle(40, 20, kPi, p));
  EXPECT_EQ(p, TPoint(-40, 0));
  EXPECT_TRUE(EllipsePtAtAngle(40, 20, 3 * kPi / 2, p));
  EXPECT_EQ(p, TPoint(0, 20));
  EXPECT_FALSE(EllipsePtAtAngle(40, 0, 1, p));
  EXPECT_FALSE(EllipsePtAtAngle(40, 20, -0.1, p));
  EXPECT_FALSE(EllipsePtAtAngle(40, 20, 7, p));

  int hw = -1;
  EXPECT_TRUE(EllipseHalfWidthAt(40, 20, 0, hw));
  EXPECT_EQ(hw, 40);
  EXPECT_TRUE(EllipseHalfWidthAt(40, 20, 12, hw));
  EXPECT_EQ(hw, 32);  // sqrt(1 - 0.36) x 40
  EXPECT_FALSE(EllipseHalfWidthAt(40, 20, 20, hw));
  EXPECT_FALSE(EllipseHalfWidthAt(0, 20, 5, hw));
  EXPECT_FALSE(EllipseHalfWidthAt(40, 0, -5, hw));

  EXPECT_EQ(NearestPtIndex({{0, 0}, {10, 0}, {10, 10}}, TPoint(6, 1)), 1);
  EXPECT_EQ(NearestPtIndex({{0, 0}, {10, 0}}, TPoint(5, 0)), 0);  // a tie goes to the first
  EXPECT_TRUE(PtInSegmentRect(TPoint(5, 99), TPoint(0, 3), TPoint(10, 3)));
  EXPECT_FALSE(PtInSegmentRect(TPoint(11, 3), TPoint(0, 3), TPoint(10, 3)));
}

// ---- fitting the box to the text ----

TEST(ResizeObjectToFitText, EachShapeGrowsItsOwnWay) {
  QObject owner;
  TRectangle rect(&owner);
  TDiamond diamond(&owner);
  TEllipse ellipse(&owner);
  Metrics m(rect);
  const QString text = QStringLiteral("Short\nA longer line");
  const int W = m.W("A longer line"), H = m.H;
  const int E = 6 + 2 / 2 + 4 + 1;  // margin + half the pen + padding + 1
  struct Case {
    const char* name;
    TSolidWithText* obj;
    int wantW, wantH;
  };
  const Case cases[] = {
      {"rectangle: the exact text box", &rect, W + 2 * E, 2 * H + 2 * E},
      {"diamond: the text box doubled", &diamond, 2 * W + 2 * E, 2 * H * 3 + 2 * E},
      {"ellipse: the text box x 1.42", &ellipse, Round(W * 1.42) + 2 * E, Round(H * 3 * 1.42) + 2 * E},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.obj->SetBounds(30, 40, 100, 100);
    k.obj->Strings()->SetText(text);
    EXPECT_TRUE(k.obj->ResizeObjectToFitText());
    EXPECT_EQ(k.obj->BoundsRect(), TRect(30, 40, 30 + k.wantW, 40 + k.wantH));
  }
  // The fitted rectangle holds both lines unbroken.
  EXPECT_EQ(Texts(rect.TextLayout()), QStringList({"Short", "A longer line"}));

  // Without lines the rectangle keeps its size; the diamond still fits to nothing.
  rect.Strings()->Clear();
  EXPECT_FALSE(rect.ResizeObjectToFitText());
  EXPECT_EQ(rect.Width(), W + 2 * E);
  diamond.Strings()->Clear();
  EXPECT_TRUE(diamond.ResizeObjectToFitText());
  EXPECT_EQ(diamond.Width(), 2 * E);
}

TEST(PlainText, WithoutLinesShowsTheDefaultLineAndKeepsItsSize) {
  QObject owner;
  TText t(&owner);
  EXPECT_EQ(t.Padding(), 0);
  EXPECT_EQ(t.ShadowSize(), -1);
  EXPECT_FALSE(t.CanConnect());
  EXPECT_EQ(Texts(t.TextLayout()), QStringList({"Text Object"}));
  EXPECT_EQ(t.Strings()->Count(), 0);
  EXPECT_FALSE(t.ResizeObjectToFitText());
  EXPECT_EQ(t.BoundsRect(), TRect(0, 0, 100, 100));

  // Its text is actually drawn: some pixel of the row is in the font's colour.
  t.Font()->SetColor(clBlue);
  const QImage img = Render(t);
  const TTextPiece row = t.TextLayout().front();
  Metrics m(t);
  bool inked = false;
  for (int y = row.Y; y < row.Y + m.H && !inked; ++y)
    for (int x = row.X; x < row.X + m.W(row.Text) && !inked; ++x) inked = PixelOf(img, x, y) == clBlue;
  EXPECT_TRUE(inked);
}

TEST(PlainText, SettingTheLinesFitsTheBox) {
  QObject owner;
  TText t(&owner);
  Metrics m(t);
  TStrings lines;
  lines.SetText(QStringLiteral("Plain\ntext"));
  t.SetStrings(&lines);
  const int E = 6 + 1 + 0 + 1;
  EXPECT_EQ(t.Width(), m.W("Plain") + 2 * E);
  EXPECT_EQ(t.Height(), 2 * m.H + 2 * E);

  // The published property goes through the same setter.
  TPropInfo info;
  ASSERT_TRUE(FindPropInfo(&t, QStringLiteral("Strings"), &info));
  lines.SetText(QStringLiteral("A much longer single line"));
  SetObjectProp(&t, info, &lines);
  EXPECT_EQ(t.Width(), m.W("A much longer single line") + 2 * E);
}

TEST(PlainText, CastsItsTextAsShadowAndLeavesTheBrushAsItFoundIt) {
  QObject owner;
  TText t(&owner);
  t.SetShadowSize(3);
  t.SetColorShadow(clRed);
  t.Font()->SetColor(clBlack);
  const QImage img = Render(t);
  int red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) red += PixelOf(img, x, y) == clRed;
  EXPECT_GT(red, 0);

  // A rectangle drawn next on the same canvas is still filled.
  TBitmap bmp;
  bmp.SetSize(100, 100);
  TCanvas* c = bmp.Canvas();
  t.Draw(c, 0, 0);
  EXPECT_EQ(c->Brush()->Style(), bsSolid);
}

// ---- rotation and the own properties ----

TEST(TextBoxRotation, TurningClearsRoundedForGood) {
  QObject owner;
  TRectangle r(&owner);
  r.SetRounded(true);
  r.SetAngle(30);
  EXPECT_FALSE(r.Rounded());
  r.SetRounded(true);  // ignored while turned
  EXPECT_FALSE(r.Rounded());
  r.SetAngle(0);
  EXPECT_FALSE(r.Rounded());
  r.SetRounded(true);
  EXPECT_TRUE(r.Rounded());

  // A rotation by the transform (the rotate command) has the same effect.
  r.BeginTransform();
  r.Rotate(-45);
  r.EndTransform();
  EXPECT_EQ(r.Angle(), -45);
  EXPECT_FALSE(r.Rounded());
  EXPECT_THROW(r.Rotate(10), EToolkitError);
}

TEST(TextBoxRotation, ATurnedEllipseHasNoBalloonPointer) {
  QObject owner;
  TEllipse e(&owner);
  e.SetBalloonPoint(bpTopLeft);
  e.SetAngle(45);
  EXPECT_EQ(e.BalloonPoint(), bpNone);
  e.SetBalloonPoint(bpTopRight);
  EXPECT_EQ(e.BalloonPoint(), bpNone);
  e.SetAngle(0);
  e.SetBalloonPoint(bpTopRight);
  EXPECT_EQ(e.BalloonPoint(), bpTopRight);

  // Turned by the rotate command instead, it loses the pointer the same way.
  e.BeginTransform();
  e.Rotate(90);
  e.EndTransform();
  EXPECT_EQ(e.BalloonPoint(), bpNone);
}

TEST(TextBoxRotation, ARegularEllipseIsASquareCircleThatNeverTurns) {
  QObject owner;
  TEllipse e(&owner);
  Resize(e, 200, 100);
  e.SetAngle(30);
  e.SetRegular(true);
  EXPECT_EQ(e.Angle(), 0);
  EXPECT_EQ(e.Button(1).Y - e.Button(0).Y, e.Button(1).X - e.Button(0).X);
  EXPECT_EQ(e.Button(8), TPoint(e.Button(1).X - 1, e.Button(0).Y + (e.Button(1).X - 1 - e.Button(0).X) / 2));

  e.SetBalloonPoint(bpBottomLeft);
  e.SetAngle(0);
  EXPECT_EQ(e.BalloonPoint(), bpBottomLeft);  // a zero angle leaves the pointer alone
  e.SetAngle(45);
  EXPECT_EQ(e.Angle(), 0);
  // A non-zero angle drops the pointer before the circle declines to turn, as for any ellipse.
  EXPECT_EQ(e.BalloonPoint(), bpNone);
  e.BeginTransform();
  e.Rotate(90);
  e.EndTransform();
  EXPECT_EQ(e.Angle(), 0);

  // Dragging a corner keeps the circle, whatever the pointer's Y; corners never pass.
  const TPoint b0 = e.Button(0);
  e.DoBtnMove(1, TPoint(b0.X + 60, b0.Y + 5));
  EXPECT_EQ(e.Button(1), TPoint(b0.X + 60, b0.Y + 60));
  e.DoBtnMove(1, TPoint(b0.X - 30, 0));
  EXPECT_EQ(e.Button(1), b0);
  const TPoint b1(b0.X + 80, b0.Y + 80);
  e.DoBtnMove(1, b1);
  e.DoBtnMove(0, TPoint(b0.X + 20, 999));
  EXPECT_EQ(e.Button(0), TPoint(b0.X + 20, b1.Y - 60));

  // No longer regular: the corners move freely again.
  e.SetRegular(false);
  e.DoBtnMove(1, TPoint(b1.X + 40, b1.Y));
  EXPECT_EQ(e.Button(1), TPoint(b1.X + 40, b1.Y));
}

TEST(TextBoxProperties, RoundedAsksForARelayoutOnlyWithConnectorsAttached) {
  QObject owner;
  TControlHost host;
  TRectangle r(&owner);
  r.SetParent(&host);
  r.PreparePaint();
  r.SetRounded(true);
  EXPECT_FALSE(r.IsReSizeNeeded());

  auto* line = new TConnector(&owner);
  line->SetParent(&host);
  line->SetConnection1(&r);
  ASSERT_TRUE(r.ConnectorList() && r.ConnectorList()->size() == 1);
  r.PreparePaint();
  r.SetRounded(false);
  EXPECT_TRUE(r.IsReSizeNeeded());
}

// ---- drawing ----

TEST(TextBoxDrawing, RoundedCornersAndBalloonPointers) {
  QObject owner;
  TRectangle r(&owner);
  r.SetShadowSize(0);
  r.Pen()->SetColor(clBlue);
  EXPECT_EQ(PixelOf(Render(r), 6, 6), clBlue);  // the square corner is outlined
  r.SetRounded(true);
  EXPECT_EQ(PixelOf(Render(r), 6, 6), clSilver);  // the rounded one is cut away

  TEllipse e(&owner);
  e.SetShadowSize(0);
  e.Pen()->SetColor(clBlue);
  e.SetColor(clYellow);
  EXPECT_EQ(PixelOf(Render(e), 8, 8), clSilver);  // outside the ellipse
  e.SetBalloonPoint(bpTopLeft);
  QImage img = Render(e);
  EXPECT_EQ(PixelOf(img, 6, 6), clBlue);  // the pointer's sides meet at the corner
  // Inside the pointer, between its sides, the fill runs on into the ellipse.
  EXPECT_EQ(PixelOf(img, 18, 18), clYellow);

  e.SetBalloonPoint(bpBottomRight);
  img = Render(e);
  EXPECT_EQ(PixelOf(img, 6, 6), clSilver);
  EXPECT_EQ(PixelOf(img, 93, 93), clBlue);
}

TEST(TextBoxDrawing, TurnedTextIsDrawnTurned) {
  QObject owner;
  TRectangle r(&owner);
  r.SetShadowSize(0);
  r.Pen()->SetColor(clWhite);
  r.Font()->SetColor(clBlue);
  r.Strings()->SetText(QStringLiteral("MMMMMMMM"));
  // Upright, the ink lies in one band of rows; turned a quarter, in one band of columns.
  const auto inkBox = [](const QImage& img) {
    TRect box(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (PixelOf(img, x, y) == clBlue)
          box = TRect(std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                      std::max(box.Bottom, y + 1));
    return box;
  };
  const TRect upright = inkBox(Render(r));
  EXPECT_GT(upright.Width(), upright.Height());
  r.SetAngle(90);
  const TRect turned = inkBox(Render(r));
  EXPECT_GT(turned.Height(), turned.Width());
  EXPECT_NEAR(turned.Height(), upright.Width(), 2);
}

// ---- property text and registration ----

TEST(TextBoxPropertyText, OwnKeysFollowTheTextSolidKeys) {
  QObject owner;
  const auto tail = [](TDrawObject& o, int n) {
    o.SaveToPropStrings();
    return o.PropStrings().mid(o.PropStrings().size() - n);
  };
  TRectangle r(&owner);
  EXPECT_EQ(tail(r, 2), QStringList({"Angle=0", "Centered=True"}));
  r.SetRounded(true);
  r.SetCentered(false);
  EXPECT_EQ(tail(r, 3), QStringList({"Angle=0", "Centered=False", "Rounded=True"}));

  TText t(&owner);
  EXPECT_EQ(tail(t, 2), QStringList({"Angle=0", "Centered=True"}));
  EXPECT_EQ(t.PropStrings().front(), "[TText:]");

  TDiamond d(&owner);
  EXPECT_EQ(tail(d, 1), QStringList({"Angle=0"}));

  TEllipse e(&owner);
  EXPECT_EQ(tail(e, 2), QStringList({"Angle=0", "BalloonPoint=bpNone"}));
  e.SetBalloonPoint(bpBottomRight);
  e.SetRegular(true);
  EXPECT_EQ(tail(e, 3), QStringList({"Angle=0", "BalloonPoint=bpBottomRight", "Regular=True"}));
}

TEST(TextBoxPropertyText, ReadBackThroughThePublishedProperties) {
  QObject owner;
  TEllipse e(&owner);
  e.SetBalloonPoint(bpTopRight);
  e.SetRegular(true);
  e.Strings()->SetText(QStringLiteral("Hi"));
  e.SaveToPropStrings();
  TEllipse copy(&owner);
  copy.PropStrings() = e.PropStrings();
  copy.LoadFromPropStrings();
  EXPECT_EQ(copy.BalloonPoint(), bpTopRight);
  EXPECT_TRUE(copy.Regular());
  EXPECT_EQ(copy.Buttons(), e.Buttons());

  // A turned rounded rectangle comes back without its corners: Angle is read first.
  TRectangle r(&owner);
  r.SetCentered(false);
  r.SaveToPropStrings();
  QStringList text = r.PropStrings();
  text.replaceInStrings(QStringLiteral("Angle=0"), QStringLiteral("Angle=30"));
  text << QStringLiteral("Rounded=True");
  TRectangle back(&owner);
  back.PropStrings() = text;
  back.LoadFromPropStrings();
  EXPECT_EQ(back.Angle(), 30);
  EXPECT_FALSE(back.Centered());
  EXPECT_FALSE(back.Rounded());
}

TEST(TextBoxRegistration, ClassesAreCreatedByName) {
  RegisterGlyphonClasses();
  for (const char* name : {"TRectangle", "TText", "TDiamond", "TEllipse"}) {
    SCOPED_TRACE(name);
    const TRegisteredClass* cls = FindRegisteredClass(QString::fromLatin1(name));
    ASSERT_NE(cls, nullptr);
    QObject owner;
    TComponent* made = cls->Create(&owner);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->metaObject()->className(), name);
  }
  QObject owner;
  TEllipse e(&owner);
  TPropInfo info;
  ASSERT_TRUE(FindPropInfo(&e, QStringLiteral("BalloonPoint"), &info));
  EXPECT_EQ(info.Kind, TPropKind::Enumeration);
  EXPECT_EQ(EnumNames(info),
            QStringList({"bpNone", "bpTopLeft", "bpTopRight", "bpBottomLeft", "bpBottomRight"}));
}
