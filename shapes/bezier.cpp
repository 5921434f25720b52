#include "bezier.h"

#include <QFontMetrics>
#include <QMetaEnum>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "geometry.h"
#include "lines.h"
#include "props.h"
#include "proptext.h"
#include "textboxes.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Every line's arrow heads have this size; the pen width adds to it.
constexpr int kArrowSize = 5;

// The character widths known from one table; others are measured one by one.
constexpr int kFirstTableChar = 32;
constexpr int kLastTableChar = 255;

int32_t ClampToInt(double v) {
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(std::nearbyint(v), lo, hi));
}

int32_t ClampToInt(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// 3 A - 2 B: the anchor A pushed outward along the direction from its control point B,
// twice their distance.
TPoint PushedOut(TPoint A, TPoint B) {
  return TPoint(ClampToInt(3 * int64_t{A.X} - 2 * int64_t{B.X}),
                ClampToInt(3 * int64_t{A.Y} - 2 * int64_t{B.Y}));
}

// The length of the segment from A to B; the squares are taken in 64 bits so distances
// across large drawings do not wrap.
double PtDistance(TPoint A, TPoint B) {
  const int64_t dx = int64_t{B.X} - A.X, dy = int64_t{B.Y} - A.Y;
  return std::sqrt(static_cast<double>(dx * dx + dy * dy));
}

// On each axis P0's coordinate when both agree, else P0 + Round((P1 - P0) x T).
TPoint PtBetween(TPoint P0, TPoint P1, double T) {
  auto along = [T](int32_t a, int32_t b) {
    return a == b ? a : ClampToInt(a + (static_cast<double>(b) - a) * T);
  };
  return TPoint(along(P0.X, P1.X), along(P0.Y, P1.Y));
}

// P moved R pixels in the direction Theta (radians, counter-clockwise on the screen).
TPoint PolarOffsetPt(TPoint P, double R, double Theta) {
  return TPoint(ClampToInt(P.X + std::nearbyint(R * std::cos(Theta))),
                ClampToInt(P.Y - std::nearbyint(R * std::sin(Theta))));
}

// Degrees of a font turned to Angle: -179..180, never 0, because a font without any turn
// would not be drawn as an outline-capable turned font.
int FontDegrees(double Angle) {
  int d = Round(Angle * 180 / kPi);
  if (d > 180) d -= 360;
  return d == 0 ? 1 : d;
}

// Text split into characters; a surrogate pair stays one character.
QStringList Characters(const QString& Text) {
  QStringList out;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const qsizetype n =
        Text.at(i).isHighSurrogate() && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate() ? 2 : 1;
    out.append(Text.mid(i, n));
    i += n - 1;
  }
  return out;
}

// Advance widths of the characters on the canvas: a table for the common codes, filled as
// they occur, and the rest measured individually, so no character reads outside the table.
std::vector<int> CharWidths(TCanvas* Canvas, const QStringList& Chars) {
  std::array<int, kLastTableChar - kFirstTableChar + 1> table;
  table.fill(-1);
  std::vector<int> widths;
  widths.reserve(Chars.size());
  for (const QString& ch : Chars) {
    const int code = ch.size() == 1 ? ch.at(0).unicode() : -1;
    if (code < kFirstTableChar || code > kLastTableChar) {
      widths.push_back(Canvas->TextWidth(ch));
      continue;
    }
    int& w = table[code - kFirstTableChar];
    if (w < 0) w = Canvas->TextWidth(ch);
    widths.push_back(w);
  }
  return widths;
}

// The outline of one turned character, stroked with the canvas pen.
void StrokeCharOutline(TCanvas* Canvas, const TCharPlacement& Place) {
  QPainter* painter = Canvas->Painter();
  if (!painter) return;
  const QFont& font = Canvas->Font()->ToQFont();
  QPainterPath path;
  path.addText(0, QFontMetrics(font).ascent(), font, Place.Char);
  painter->save();
  painter->translate(Place.Anchor.X, Place.Anchor.Y);
  painter->rotate(-Place.Degrees);
  painter->strokePath(path, Canvas->MakeQPen());
  painter->restore();
}

// One character in its turned font: the glyph (foNone, foColored) and its outline in the
// pen (foClear, foColored).
void DrawRotatedChar(TCanvas* Canvas, const TCharPlacement& Place, TFontOutline Mode) {
  TFont* font = Canvas->Font();
  const int orientation = font->Orientation();
  font->SetOrientation(Place.Degrees * 10);
  if (Mode != foClear) Canvas->TextOut(Place.Anchor.X, Place.Anchor.Y, Place.Char);
  if (Mode != foNone) StrokeCharOutline(Canvas, Place);
  font->SetOrientation(orientation);
}

// A poly-Bezier in the canvas pen; wide dashed pens draw the flattened curve with the dash
// pattern scaled to the width, as every line does.
void PolyBezierStyled(TCanvas* Canvas, const std::vector<TPoint>& Points) {
  const TPen* pen = Canvas->Pen();
  if (pen->Width() > 1 && pen->Style() != psSolid)
    PolylineStyled(Canvas, FlattenBezier(Points));
  else
    Canvas->PolyBezier(Points);
}

// Non-solid pens leave the curve unfilled, arrow heads included; the canvas gets its
// brush style back afterwards.
class TBrushStyleKeeper {
 public:
  explicit TBrushStyleKeeper(TCanvas* Canvas) : fCanvas(Canvas), fSaved(Canvas->Brush()->Style()) {}
  ~TBrushStyleKeeper() { fCanvas->Brush()->SetStyle(fSaved); }
  TBrushStyleKeeper(const TBrushStyleKeeper&) = delete;
  TBrushStyleKeeper& operator=(const TBrushStyleKeeper&) = delete;

 private:
  TCanvas* fCanvas;
  TBrushStyle fSaved;
};

bool IsBezierCount(size_t n) { return n >= 4 && (n - 1) % 3 == 0; }

}  // namespace

// ---- helpers ----

TPoint ReflectPt(TPoint NewPt, TPoint Anchor) {
  return TPoint(ClampToInt(2 * int64_t{Anchor.X} - NewPt.X), ClampToInt(2 * int64_t{Anchor.Y} - NewPt.Y));
}

TPoint AlignControlPt(TPoint Partner, TPoint NewPt, TPoint Anchor) {
  if (NewPt == Anchor) return Partner;
  const double scale = PtDistance(Partner, Anchor) / PtDistance(NewPt, Anchor);
  const double dx = static_cast<double>(Anchor.X) - NewPt.X, dy = static_cast<double>(Anchor.Y) - NewPt.Y;
  return TPoint(ClampToInt(Anchor.X + dx * scale), ClampToInt(Anchor.Y + dy * scale));
}

std::vector<TPoint> FlattenBezier(const std::vector<TPoint>& Points) {
  std::vector<TPoint> out;
  if (Points.empty()) return out;
  QPainterPath path;
  path.moveTo(Points[0].X, Points[0].Y);
  for (size_t i = 1; i + 2 < Points.size(); i += 3)
    path.cubicTo(Points[i].X, Points[i].Y, Points[i + 1].X, Points[i + 1].Y, Points[i + 2].X,
                 Points[i + 2].Y);
  const QList<QPolygonF> polys = path.toSubpathPolygons();
  if (polys.isEmpty()) {
    out.push_back(Points[0]);
    return out;
  }
  for (const QPointF& q : polys.first()) {
    const TPoint p(ClampToInt(q.x()), ClampToInt(q.y()));
    // Repeated points would make segments without a direction.
    if (out.empty() || out.back() != p) out.push_back(p);
  }
  return out;
}

std::vector<TCharPlacement> LayoutTextAlongBezier(TCanvas* Canvas, const std::vector<TPoint>& Points,
                                                  int Offset, const QString& Text) {
  std::vector<TCharPlacement> out;
  if (Text.isEmpty() || !IsBezierCount(Points.size())) return out;
  const std::vector<TPoint> P = FlattenBezier(Points);
  const size_t m = P.size();
  // A curve of one point has no direction to lay text along.
  if (m < 2) return out;

  const QStringList chars = Characters(Text);
  const std::vector<int> widths = CharWidths(Canvas, chars);

  std::vector<int64_t> L(m, 0);
  float sum = 0;
  for (size_t i = 1; i < m; ++i) {
    sum += static_cast<float>(PtDistance(P[i], P[i - 1]));
    L[i] = static_cast<int64_t>(sum);
  }
  const float total = sum;
  int64_t wsum = 0;
  for (int w : widths) wsum += w;
  const size_t n = chars.size();
  // The spacing stretches or squeezes the text to span the whole curve.
  const float gap = n == 1 ? 0.0f : (total - static_cast<float>(wsum)) / static_cast<float>(n - 1);
  const int64_t wholeGap = static_cast<int64_t>(gap);

  int64_t position = 0;
  size_t j = 1;
  out.reserve(n);
  for (size_t i = 1; i <= n; ++i) {
    const int w = widths[i - 1] / 2;
    position += w;
    while (j < m - 1 && position > L[j]) ++j;
    TCharPlacement place;
    place.Char = chars[static_cast<qsizetype>(i - 1)];
    place.HalfWidth = w;
    if (position == L[j]) {
      place.Centre = P[j];
    } else {
      const int64_t span = L[j] - L[j - 1];
      // Past the end of the curve this carries on along its last segment.
      const double t = span == 0 ? 0.0 : static_cast<double>(position - L[j - 1]) / static_cast<double>(span);
      place.Centre = PtBetween(P[j - 1], P[j], t);
    }
    const double angle = PtAngle(P[j - 1], P[j]);
    place.Degrees = FontDegrees(angle);
    // Back half a character along the curve, then off it to the left of its direction.
    TPoint anchor = place.Centre;
    if (w > 0) anchor = PolarOffsetPt(anchor, w, angle + kPi);
    if (Offset < 0)
      anchor = PolarOffsetPt(anchor, -static_cast<double>(Offset), angle + kPi / 2);
    else if (Offset > 0)
      anchor = PolarOffsetPt(anchor, Offset, angle - kPi / 2);
    place.Anchor = anchor;
    out.push_back(place);
    const float spread = static_cast<float>(i) * gap;
    const float frac = spread - std::trunc(spread);
    position += static_cast<int64_t>(std::nearbyint(frac)) + wholeGap + w;
  }
  return out;
}

void DrawTextAlongBezier(TCanvas* Canvas, const std::vector<TPoint>& Points, TFontOutline Mode, int Offset,
                         const QString& Text) {
  const std::vector<TCharPlacement> places = LayoutTextAlongBezier(Canvas, Points, Offset, Text);
  if (places.empty()) return;
  TFont* font = Canvas->Font();
  const TColor fontColor = font->Color();
  TBrushStyleKeeper keepBrush(Canvas);
  if (Mode == foColored) font->SetColor(Canvas->Brush()->Color());
  // The characters never paint their cells: the background shows between them.
  Canvas->Brush()->SetStyle(bsClear);
  for (const TCharPlacement& place : places) DrawRotatedChar(Canvas, place, Mode);
  font->SetColor(fontColor);
}

// ---- TBezier ----

TBezier::TBezier(QObject* owner) : TConnector(owner) {
  SetBtnCount(4);
  const int m = Margin();
  for (int i = 0; i < 4; ++i)
    BtnPoints[i] = TPoint(m + (Width() - 2 * m) * i / 3, m + (Height() - 2 * m) * i / 3);
  SaveSizeInfo();
}

void TBezier::SetFilled(bool Value) {
  if (Value == fFilled) return;
  fFilled = Value;
  if (Value) {
    SetArrow1(false);
    SetArrow2(false);
  }
  UpdateNeeded();
}

void TBezier::SetArrow1(bool Value) {
  TConnector::SetArrow1(Value);
  if (Value) SetFilled(false);
}

void TBezier::SetArrow2(bool Value) {
  TConnector::SetArrow2(Value);
  if (Value) SetFilled(false);
}

void TBezier::SetButtonCount(int Value) {
  Value = std::max(Value, 4);
  // Far more segments than anyone could place would only exhaust the memory.
  if (Value > kMaxDocButtonCount) return;
  if (Value == ButtonCount() || IsConnected()) return;
  const int target = Value / 3 * 3 + 1;
  while (ButtonCount() < target && Grow(false)) {
  }
  while (ButtonCount() > target && Shrink(false)) {
  }
}

bool TBezier::Grow(bool TopEnd) {
  // The ends of an attached curve belong to its solids.
  if (IsConnected()) return false;
  const int old = ButtonCount();
  // The new anchor lies beyond the old end by twice its control distance; refuse a step that
  // would put it beyond what a document may hold, which the next read would leave out whole.
  if (!IsDocPoint(TopEnd ? PushedOut(BtnPoints[0], BtnPoints[1])
                         : PushedOut(BtnPoints[old - 1], BtnPoints[old - 2])))
    return false;
  SetBtnCount(old + 3);
  const int n = ButtonCount();
  std::vector<TPoint>& B = BtnPoints;
  // The new control points lie on the line from the old anchor to the new one, so the
  // join stays smooth.
  if (TopEnd) {
    std::move_backward(B.begin(), B.begin() + old, B.end());
    B[0] = PushedOut(B[3], B[4]);
    B[2] = MidPt(B[0], B[3]);
    B[1] = MidPt(B[0], B[2]);
  } else {
    B[n - 1] = PushedOut(B[n - 4], B[n - 5]);
    B[n - 3] = MidPt(B[n - 1], B[n - 4]);
    B[n - 2] = MidPt(B[n - 3], B[n - 1]);
  }
  ResizeNeeded();
  return true;
}

bool TBezier::Shrink(bool TopEnd) {
  if (IsConnected() || ButtonCount() <= 4) return false;
  if (TopEnd) std::move(BtnPoints.begin() + 3, BtnPoints.end(), BtnPoints.begin());
  SetBtnCount(ButtonCount() - 3);
  ResizeNeeded();
  return true;
}

void TBezier::UpdateConnectionPoints(TSolid*) {
  // Off a surface there are no screen positions to work with.
  if (!Parent()) return;
  TSolid* c1 = Connection1();
  TSolid* c2 = Connection2();
  if ((c1 && !c1->Parent()) || (c2 && !c2->Parent())) return;
  const int n = ButtonCount();
  if (n < 2) return;
  if (c1) BtnPoints[0] = ScreenToClient(c1->ClosestScreenPt(ClientToScreen(BtnPoints[1])));
  if (c2) BtnPoints[n - 1] = ScreenToClient(c2->ClosestScreenPt(ClientToScreen(BtnPoints[n - 2])));
  ResizeNeeded();
}

void TBezier::DrawControlLines() {
  TCanvas* c = Canvas();
  if (!c || ButtonCount() < 4) return;
  const std::vector<TPoint>& B = BtnPoints;
  c->MoveTo(B[0].X, B[0].Y);
  for (int i = 0; i < ButtonCount() / 3; ++i) {
    c->LineTo(B[3 * i + 1].X, B[3 * i + 1].Y);
    c->MoveTo(B[3 * i + 2].X, B[3 * i + 2].Y);
    c->LineTo(B[3 * i + 3].X, B[3 * i + 3].Y);
  }
}

void TBezier::DrawObject(TCanvas* Canvas, bool) {
  const size_t n = BtnPoints.size();
  if (!IsBezierCount(n)) return;
  // The curve stops at each arrow head's notch; the heads follow the end tangents.
  std::vector<TPoint> pts = BtnPoints;
  const int dist = ArrowPullBackDist(Canvas->Pen()->Width());
  if (Arrow2()) pts[n - 1] = PullBackPt(pts[n - 2], pts[n - 1], dist);
  if (Arrow1()) pts[0] = PullBackPt(pts[1], pts[0], dist);
  TBrushStyleKeeper keepBrush(Canvas);
  if (Canvas->Pen()->Style() != psSolid) Canvas->Brush()->SetStyle(bsClear);
  if (fFilled) {
    // A straight chord from the end back to the start closes the curve; it is stroked too.
    Canvas->BeginPath();
    Canvas->PolyBezier(pts);
    Canvas->MoveTo(pts[n - 1].X, pts[n - 1].Y);
    Canvas->LineTo(pts[0].X, pts[0].Y);
    Canvas->EndPath();
    Canvas->StrokeAndFillPath();
  } else {
    PolyBezierStyled(Canvas, pts);
  }
  if (Arrow2()) DrawArrowHead(Canvas, BtnPoints[n - 2], BtnPoints[n - 1], true, kArrowSize);
  if (Arrow1()) DrawArrowHead(Canvas, BtnPoints[1], BtnPoints[0], true, kArrowSize);
}

void TBezier::DoBtnMove(int BtnIdx, TPoint NewPt) {
  const int count = ButtonCount();
  if (BtnIdx < 0 || BtnIdx >= count) return;
  std::vector<TPoint>& B = BtnPoints;
  if (fSmooth) {
    if (BtnIdx % 3 == 0) {
      // An anchor carries its control points with it.
      const int64_t dx = int64_t{NewPt.X} - B[BtnIdx].X, dy = int64_t{NewPt.Y} - B[BtnIdx].Y;
      auto carry = [&](TPoint& p) { p = TPoint(ClampToInt(p.X + dx), ClampToInt(p.Y + dy)); };
      if (BtnIdx > 0) carry(B[BtnIdx - 1]);
      if (BtnIdx < count - 1) carry(B[BtnIdx + 1]);
    } else if (BtnIdx != 1 && BtnIdx != count - 2) {
      // The control point across the anchor turns with this one; the two next to the
      // curve's ends have no partner and move alone.
      const bool before = BtnIdx % 3 == 2;
      const int anchor = before ? BtnIdx + 1 : BtnIdx - 1;
      const int partner = before ? BtnIdx + 2 : BtnIdx - 2;
      B[partner] = AlignControlPt(B[partner], NewPt, B[anchor]);
    }
  }
  if (BtnIdx == 1 && Connection1())
    UpdateConnectionPoints(Connection1());
  else if (BtnIdx == count - 2 && Connection2())
    UpdateConnectionPoints(Connection2());
  TConnector::DoBtnMove(BtnIdx, NewPt);
}

void TBezier::SaveToPropStrings() {
  TConnector::SaveToPropStrings();
  if (fFilled) AddPropString(QStringLiteral("Filled"), BoolToPropText(true));
  if (!fSmooth) AddPropString(QStringLiteral("Smooth"), BoolToPropText(false));
}

// ---- TUnattachedBezier ----

TUnattachedBezier::TUnattachedBezier(QObject* owner) : TBezier(owner) { SetUseHitTest(false); }

void TUnattachedBezier::SetUseHitTest(bool) { TBezier::SetUseHitTest(false); }

void TUnattachedBezier::UpdateConnectionPoints(TSolid*) {
  if (Connection1()) SetConnection1(nullptr);
  if (Connection2()) SetConnection2(nullptr);
}

// ---- TSolidBezier ----

TSolidBezier::TSolidBezier(QObject* owner) : TUnattachedBezier(owner) {
  Pen()->SetWidth(20);
  SetBorderWidth(3);
  SaveSizeInfo();
  // The border stays within half the pen whichever is set last, so a band reads back as it
  // was written whatever the order of its keys.
  Pen()->OwnerChanged = [this, margin = std::move(Pen()->OwnerChanged)] {
    if (margin) margin();
    const int most = std::max(Pen()->Width() / 2, 0);
    if (fBorder <= most) return;
    fBorder = most;
    UpdateNeeded();
  };
}

void TSolidBezier::SetBorderWidth(int Value) {
  const int w = Pen()->Width();
  if (2 * int64_t{Value} >= w) Value = w / 2;
  if (Value < 0) Value = 0;
  if (Value == fBorder) return;
  fBorder = Value;
  UpdateNeeded();
}

void TSolidBezier::Mirror() {
  for (TPoint& p : BtnPoints) p.X = ClampToInt(int64_t{Width()} - p.X);
  ResizeNeeded();
}

void TSolidBezier::Flip() {
  for (TPoint& p : BtnPoints) p.Y = ClampToInt(int64_t{Height()} - p.Y);
  ResizeNeeded();
}

void TSolidBezier::DrawObject(TCanvas* Canvas, bool IsShadow) {
  if (!IsBezierCount(BtnPoints.size())) return;
  Canvas->PolyBezier(BtnPoints);
  if (IsShadow) return;
  // The band's inside, drawn over the full-width stroke, leaves BorderWidth pixels of the
  // pen colour on each side. A border of half the pen width or more leaves no inside.
  const int inner = Pen()->Width() - 2 * fBorder;
  if (inner <= 0) return;
  TPen* pen = Canvas->Pen();
  const int width = pen->Width();
  const TColor color = pen->Color();
  pen->SetWidth(inner);
  pen->SetColor(Color());
  Canvas->PolyBezier(BtnPoints);
  pen->SetWidth(width);
  pen->SetColor(color);
}

void TSolidBezier::SaveToPropStrings() {
  TUnattachedBezier::SaveToPropStrings();
  AddPropString(QStringLiteral("BorderWidth"), QString::number(fBorder));
}

// ---- TTextBezier ----

TTextBezier::TTextBezier(QObject* owner) : TUnattachedBezier(owner) {
  SetParentFont(true);
  CalcMargin();
}

void TTextBezier::SetText(const QString& Value) {
  // A curve carries one line: line breaks and other control characters become spaces, so
  // the text also stays one line of the document.
  QString v = Value;
  for (QChar& c : v)
    if (c.unicode() < 0x20) c = QLatin1Char(' ');
  if (v == fText) return;
  fText = v;
  UpdateNeeded();
}

void TTextBezier::SetOutline(TFontOutline Value) {
  if (Value == fOutline) return;
  fOutline = Value;
  UpdateNeeded();
}

QString TTextBezier::DrawnText() const {
  return fText.isEmpty() ? DefaultTextLines()->List().value(0).trimmed() : fText;
}

void TTextBezier::CalcMargin() {
  // An absurd font height (a damaged document) must not overflow the bounds computed from
  // the margin; such an object is simply too big to be drawn.
  const int64_t h = std::min<int64_t>(std::abs(int64_t{Font()->Height()}), kMaxDocCoordinate);
  SetMargin(static_cast<int>(std::max<int64_t>(ButtonSize() + 2, h * 2 / 3)));
  ResizeNeeded();
}

void TTextBezier::FontChanged() {
  TUnattachedBezier::FontChanged();
  CalcMargin();
}

void TTextBezier::DrawObject(TCanvas* Canvas, bool IsShadow) {
  const QString text = DrawnText();
  TBrushStyleKeeper keepBrush(Canvas);
  Canvas->Brush()->SetStyle(bsClear);
  const int offset = -Round(2.0 * Canvas->TextHeight(QStringLiteral("Yy")) / 3);
  TFont* font = Canvas->Font();
  const TColor fontColor = font->Color();
  if (IsShadow) {
    font->SetColor(ColorShadow());
    Canvas->Brush()->SetColor(ColorShadow());
  } else if (fOutline == foColored) {
    Canvas->Brush()->SetColor(Color());
  }
  DrawTextAlongBezier(Canvas, BtnPoints, fOutline, offset, text);
  font->SetColor(fontColor);
}

void TTextBezier::SaveToPropStrings() {
  TUnattachedBezier::SaveToPropStrings();
  AddPropString(QStringLiteral("Text"), fText);
  AddPropFont(Font());
  AddPropString(QStringLiteral("Outline"),
                QString::fromLatin1(QMetaEnum::fromType<TFontOutline>().valueToKey(fOutline)));
}
