#include "lines.h"

#include <QMetaEnum>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "proptext.h"

namespace {

// Every line's arrow heads have this size; the pen width adds to it.
constexpr int kArrowSize = 5;

int32_t ClampToInt(double v) {
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(std::nearbyint(v), lo, hi));
}

// P moved back by (dx, dy), each rounded halves to even.
TPoint MovedBack(TPoint P, double dx, double dy) {
  return TPoint(ClampToInt(P.X - std::nearbyint(dx)), ClampToInt(P.Y - std::nearbyint(dy)));
}

// Non-solid pens leave the shapes they outline unfilled, arrow heads included; the
// canvas gets its brush back afterwards so the next object drawn on it is not affected.
class TStyledPenBrush {
 public:
  explicit TStyledPenBrush(TCanvas* Canvas) : fCanvas(Canvas), fSaved(Canvas->Brush()->Style()) {
    if (Canvas->Pen()->Style() != psSolid) Canvas->Brush()->SetStyle(bsClear);
  }
  ~TStyledPenBrush() { fCanvas->Brush()->SetStyle(fSaved); }
  TStyledPenBrush(const TStyledPenBrush&) = delete;
  TStyledPenBrush& operator=(const TStyledPenBrush&) = delete;

 private:
  TCanvas* fCanvas;
  TBrushStyle fSaved;
};

// The polyline through Pts with arrow heads at its first (Arrow1) and last (Arrow2) point;
// the line stops at each head's notch.
void DrawPolylineWithArrows(TCanvas* Canvas, const std::vector<TPoint>& Pts, bool Arrow1, bool Arrow2) {
  const size_t n = Pts.size();
  if (n < 2) return;
  std::vector<TPoint> line = Pts;
  const int dist = ArrowPullBackDist(Canvas->Pen()->Width());
  if (Arrow2) line[n - 1] = PullBackPt(Pts[n - 2], Pts[n - 1], dist);
  if (Arrow1) line[0] = PullBackPt(Pts[1], Pts[0], dist);
  TStyledPenBrush brush(Canvas);
  PolylineStyled(Canvas, line);
  if (Arrow2) DrawArrowHead(Canvas, Pts[n - 2], Pts[n - 1], true, kArrowSize);
  if (Arrow1) DrawArrowHead(Canvas, Pts[1], Pts[0], true, kArrowSize);
}

// 2 A - B: the point beyond A that continues the segment from B by its own length.
TPoint Reflect(TPoint A, TPoint B) {
  return TPoint(ClampToInt(2.0 * A.X - B.X), ClampToInt(2.0 * A.Y - B.Y));
}

// Where an orthogonal line aims from one end: the attached solid's centre, or else the
// end's own button; screen coordinates.
TPoint EndReference(const TConnector* Line, TSolid* Connection, TPoint Btn) {
  return Connection ? Connection->ClientToScreen(Connection->ObjectMidPoint()) : Line->ClientToScreen(Btn);
}

// The attached solid's bounds, or the one-point rectangle at the free end's button; in
// screen coordinates, so a solid and a free end compare alike.
TRect EndBounds(const TConnector* Line, TSolid* Connection, TPoint Btn) {
  if (!Connection) {
    const TPoint p = Line->ClientToScreen(Btn);
    return TRect(p.X, p.Y, p.X, p.Y);
  }
  const TPoint tl = Connection->ClientToScreen(TPoint(0, 0));
  return TRect(tl.X, tl.Y, tl.X + Connection->Width(), tl.Y + Connection->Height());
}

// The side of the start solid a line leaves by towards E, horizontally or vertically.
TQuadConnection LeavingSide(bool Horizontal, TPoint S, TPoint E) {
  if (Horizontal) return S.X < E.X ? qcRight : qcLeft;
  return S.Y < E.Y ? qcBottom : qcTop;
}

// The side of the end solid a line coming from S enters by, horizontally or vertically.
TQuadConnection EnteringSide(bool Horizontal, TPoint S, TPoint E) {
  if (Horizontal) return S.X < E.X ? qcLeft : qcRight;
  return S.Y < E.Y ? qcTop : qcBottom;
}

// Moves the attached ends of Line to the middles of the given sides of their solids.
void PlaceEndsOnSides(const TConnector* Line, TPoint& First, TPoint& Last, TQuadConnection Q1,
                      TQuadConnection Q2) {
  if (TSolid* c = Line->Connection1()) First = Line->ScreenToClient(c->QuadScreenPt(Q1));
  if (TSolid* c = Line->Connection2()) Last = Line->ScreenToClient(c->QuadScreenPt(Q2));
}

// Whether the closed intervals [a1, a2] and [b1, b2] meet.
bool Meet(int32_t a1, int32_t a2, int32_t b1, int32_t b2) { return a1 <= b2 && b1 <= a2; }

// The coordinate along which the middle segment of a Z line is placed (X for a horizontal
// Z, whose middle segment is vertical), and the one across it.
int32_t& Along(TPoint& P, bool Horizontal) { return Horizontal ? P.X : P.Y; }
int32_t& Across(TPoint& P, bool Horizontal) { return Horizontal ? P.Y : P.X; }

// The hand-placed middle segment at X between the ends A and B: between them and at least
// TZLine::kEndClearance from each, except that it never passes the midpoint Mid.
int32_t ClampMiddle(int64_t X, int64_t A, int64_t B, int64_t Mid) {
  constexpr int64_t c = TZLine::kEndClearance;
  if (A <= B) {
    X = std::min(std::max(X, A), B);
    if (X - A < c)
      X = std::min(A + c, Mid);
    else if (B - X < c)
      X = std::max(B - c, Mid);
  } else {
    X = std::max(std::min(X, A), B);
    if (A - X < c)
      X = std::max(A - c, Mid);
    else if (X - B < c)
      X = std::min(B + c, Mid);
  }
  return static_cast<int32_t>(X);
}

QString OrientationText(TOrientation o) {
  return QString::fromLatin1(QMetaEnum::fromType<TConnector::TOrientation>().valueToKey(o));
}

}  // namespace

// ---- arrow heads ----

TPoint PullBackPt(TPoint From, TPoint To, int Dist) {
  const double dx = static_cast<double>(To.X) - From.X, dy = static_cast<double>(To.Y) - From.Y;
  if (dx == 0 && dy == 0) return To;
  const double len = std::hypot(dx, dy);
  return MovedBack(To, Dist * (dx / len), Dist * (dy / len));
}

void DrawArrowHead(TCanvas* Canvas, TPoint From, TPoint Tip, bool Filled, int Size) {
  // Without a direction every corner of the head would fall on the tip.
  if (From == Tip) return;
  TPen* pen = Canvas->Pen();
  const int W = pen->Width();
  const double S = static_cast<double>(Size + int64_t{W} * 2 / 3);
  const double dx = static_cast<double>(Tip.X) - From.X, dy = static_cast<double>(Tip.Y) - From.Y;
  const double len = std::hypot(dx, dy);
  const double ux = dx / len, uy = dy / len, nx = dy / len, ny = -dx / len;
  const TPoint K = MovedBack(Tip, S * ux * 1.75, S * uy * 1.75);  // the back of the wings
  const TPoint Q = MovedBack(Tip, S * ux, S * uy);                // the notch
  const TPoint W1 = MovedBack(K, -S * nx, -S * ny);
  const TPoint W2 = MovedBack(K, S * nx, S * ny);

  // A wide pen would blunt the point; the head is outlined thinly and the pen given back.
  if (W > 2) pen->SetWidth(2);
  struct TRestore {
    TPen* pen;
    int width;
    ~TRestore() { pen->SetWidth(width); }
  } restore{pen, W};
  if (Filled) {
    TBrush* brush = Canvas->Brush();
    const TColor saved = brush->Color();
    brush->SetColor(pen->Color());
    struct TRestoreBrush {
      TBrush* brush;
      TColor color;
      ~TRestoreBrush() { brush->SetColor(color); }
    } restoreBrush{brush, saved};
    Canvas->SmallPolygon({Tip, W1, Q, W2});
  } else {
    Canvas->Polyline({W1, Tip, W2});
  }
}

// ---- TLine ----

TLine::TLine(QObject* owner) : TConnector(owner) { SaveSizeInfo(); }

void TLine::SetButtonCount(int Value) {
  Value = std::max(Value, 2);
  // Far more vertices than anyone could place would only exhaust the memory.
  if (Value > kMaxDocButtonCount) return;
  if (Value == ButtonCount() || IsConnected()) return;
  while (ButtonCount() < Value && Grow(false)) {
  }
  while (ButtonCount() > Value && Shrink(false)) {
  }
}

bool TLine::Grow(bool TopEnd) {
  // The ends of an attached line belong to its solids.
  if (IsConnected()) return false;
  const int n = ButtonCount();
  const TPoint added =
      TopEnd ? Reflect(BtnPoints[0], BtnPoints[1]) : Reflect(BtnPoints[n - 1], BtnPoints[n - 2]);
  // Each step doubles the last segment: a few dozen of them would reach beyond what a
  // document may hold, and the next read would leave the whole line out.
  if (!IsDocPoint(added)) return false;
  SetBtnCount(n + 1);
  if (TopEnd) {
    std::move_backward(BtnPoints.begin(), BtnPoints.begin() + n, BtnPoints.end());
    BtnPoints[0] = added;
  } else {
    BtnPoints[n] = added;
  }
  ResizeNeeded();
  return true;
}

bool TLine::Shrink(bool TopEnd) {
  if (IsConnected() || ButtonCount() <= 2) return false;
  if (TopEnd) std::move(BtnPoints.begin() + 1, BtnPoints.end(), BtnPoints.begin());
  SetBtnCount(ButtonCount() - 1);
  ResizeNeeded();
  return true;
}

void TLine::DrawObject(TCanvas* Canvas, bool) {
  DrawPolylineWithArrows(Canvas, BtnPoints, Arrow1(), Arrow2());
}

// ---- TZLine ----

TZLine::TZLine(QObject* owner) : TConnector(owner) {
  SetBtnCount(4);
  fQuadPtConnect = true;
  fAutoOrientation = true;
  const TPoint M = ObjectMidPoint();
  BtnPoints[0] = TPoint(Margin(), Margin());
  BtnPoints[3] = TPoint(Width() - Margin(), Height() - Margin());
  BtnPoints[1] = TPoint(M.X, BtnPoints[0].Y);
  BtnPoints[2] = TPoint(M.X, BtnPoints[3].Y);
  SetAutoCenter(true);
  SaveSizeInfo();
}

void TZLine::SetAutoCenter(bool Value) {
  if (Value == fAutoCenter) return;
  fAutoCenter = Value;
  if (Value) UpdateMidPoints();
  UpdateNeeded();
}

void TZLine::SetZOrientation(TOrientation Value) {
  if (Value == Orientation()) return;
  SetOrientation(Value);
  // An attached line was re-routed by the setter; a free one is re-routed here. While the
  // property text is read the buttons come from the document and stay as they are.
  if (!IsConnected() && !BlockResize()) UpdateMidPoints();
}

void TZLine::UpdateQuadConnectionPoints() {
  TSolid* c1 = Connection1();
  TSolid* c2 = Connection2();
  const TPoint S = EndReference(this, c1, BtnPoints.front());
  const TPoint E = EndReference(this, c2, BtnPoints.back());
  if (AutoOrientation()) {
    // Solids side by side get a horizontal Z, solids above one another a vertical one.
    const TRect R1 = EndBounds(this, c1, BtnPoints.front());
    const TRect R2 = EndBounds(this, c2, BtnPoints.back());
    const bool overlapX = Meet(R1.Left, R1.Right, R2.Left, R2.Right);
    const bool overlapY = Meet(R1.Top, R1.Bottom, R2.Top, R2.Bottom);
    if (Orientation() == oVertical && overlapY && !overlapX)
      SetOrientation(oHorizontal);
    else if (Orientation() == oHorizontal && overlapX && !overlapY)
      SetOrientation(oVertical);
  }
  const bool h = Orientation() == oHorizontal;
  PlaceEndsOnSides(this, BtnPoints.front(), BtnPoints.back(), LeavingSide(h, S, E), EnteringSide(h, S, E));
}

void TZLine::UpdateMidPoints() {
  if (ButtonCount() != 4) return;
  const bool h = Orientation() == oHorizontal;
  TPoint& b0 = BtnPoints[0];
  TPoint& b1 = BtnPoints[1];
  TPoint& b2 = BtnPoints[2];
  TPoint& b3 = BtnPoints[3];
  const int64_t a = Along(b0, h), b = Along(b3, h);
  // Rounded down, not toward zero: the middle must not depend on where the line's client
  // origin lies (ends left of it, as attaching may leave them, would otherwise round the other
  // way and move the middle a pixel when the bounds are next fitted).
  const int64_t sum = a + b;
  const int64_t mid = sum >= 0 ? sum / 2 : -((1 - sum) / 2);
  const int32_t x = fAutoCenter ? static_cast<int32_t>(mid) : ClampMiddle(Along(b1, h), a, b, mid);
  Across(b1, h) = Across(b0, h);
  Across(b2, h) = Across(b3, h);
  Along(b1, h) = x;
  Along(b2, h) = x;
}

void TZLine::DrawObject(TCanvas* Canvas, bool) {
  DrawPolylineWithArrows(Canvas, BtnPoints, Arrow1(), Arrow2());
}

void TZLine::DrawBtn(TPoint BtnPt, int BtnIdx, bool Pressed, bool LastBtn) {
  // A centred middle segment is placed by the line itself, not by hand.
  if (fAutoCenter && (BtnIdx == 1 || BtnIdx == 2)) return;
  TConnector::DrawBtn(BtnPt, BtnIdx, Pressed, LastBtn);
}

bool TZLine::IsValidBtnDown(int BtnIdx) {
  if (fAutoCenter && (BtnIdx == 1 || BtnIdx == 2)) return false;
  return TConnector::IsValidBtnDown(BtnIdx);
}

void TZLine::DoBtnMove(int BtnIdx, TPoint NewPt) {
  const bool h = Orientation() == oHorizontal;
  if (BtnIdx == 1 || BtnIdx == 2) {
    // The middle segment moves as a whole; routing keeps it between the ends, so the
    // bounds stay as they are.
    BtnPoints[BtnIdx] = NewPt;
    Along(BtnPoints[BtnIdx == 1 ? 2 : 1], h) = Along(NewPt, h);
    UpdateNeeded();
  } else {
    BtnPoints[BtnIdx] = NewPt;
    ResizeNeeded();
  }
  UpdateMidPoints();
}

void TZLine::SaveToPropStrings() {
  TConnector::SaveToPropStrings();
  AddPropString(QStringLiteral("Orientation"), OrientationText(Orientation()));
  AddPropString(QStringLiteral("AutoCenter"), BoolToPropText(fAutoCenter));
  AddPropString(QStringLiteral("AutoOrientation"), BoolToPropText(AutoOrientation()));
}

void TZLine::Rotate(int) {}

// ---- TLLine ----

TLLine::TLLine(QObject* owner) : TConnector(owner) {
  fQuadPtConnect = true;
  SaveSizeInfo();
}

TPoint TLLine::BendPoint(TPoint From, TPoint To, TOrientation Orientation) {
  const bool horizontalFirst =
      (Orientation == oHorizontal && From.X < To.X) || (Orientation == oVertical && From.X > To.X);
  return horizontalFirst ? TPoint(To.X, From.Y) : TPoint(From.X, To.Y);
}

void TLLine::UpdateQuadConnectionPoints() {
  const TPoint S = EndReference(this, Connection1(), BtnPoints.front());
  const TPoint E = EndReference(this, Connection2(), BtnPoints.back());
  const bool horizontalFirst =
      (Orientation() == oHorizontal && S.X < E.X) || (Orientation() == oVertical && S.X >= E.X);
  // Leaving the start horizontally, the line enters the end vertically, and the other way round.
  PlaceEndsOnSides(this, BtnPoints.front(), BtnPoints.back(), LeavingSide(horizontalFirst, S, E),
                   EnteringSide(!horizontalFirst, S, E));
}

void TLLine::DrawObject(TCanvas* Canvas, bool) {
  const TPoint B0 = BtnPoints.front(), B1 = BtnPoints.back();
  const TPoint K = BendPoint(B0, B1, Orientation());
  const int dist = ArrowPullBackDist(Canvas->Pen()->Width());
  const TPoint S = Arrow1() ? PullBackPt(K, B0, dist) : B0;
  const TPoint E = Arrow2() ? PullBackPt(K, B1, dist) : B1;
  TStyledPenBrush brush(Canvas);
  PolylineStyled(Canvas, {S, K, E});
  if (Arrow2()) DrawArrowHead(Canvas, K, B1, true, kArrowSize);
  if (Arrow1()) DrawArrowHead(Canvas, K, B0, true, kArrowSize);
}

void TLLine::SaveToPropStrings() {
  TConnector::SaveToPropStrings();
  AddPropString(QStringLiteral("Orientation"), OrientationText(Orientation()));
}

void TLLine::Rotate(int) {}
