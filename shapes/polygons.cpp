#include "polygons.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "geometry.h"
#include "proptext.h"
#include "textboxes.h"

namespace {

constexpr float kTwoPi = static_cast<float>(2 * std::numbers::pi);

// The distance between two points, rounded, from 64-bit squares so far points do not wrap.
// Held below the coordinates a document may use, so the sizes made from it stay in range.
int RoundedDistance(TPoint A, TPoint B) {
  const int64_t dx = int64_t{B.X} - A.X, dy = int64_t{B.Y} - A.Y;
  const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
  return Round(std::min(d, static_cast<double>(kMaxDocCoordinate)));
}

TPoint Plus(TPoint A, TPoint B) { return TPoint(A.X + B.X, A.Y + B.Y); }

// 2T - Y: the mirror image of Y about the horizontal line at T, held within 32 bits.
int32_t ReflectedY(int32_t T, int32_t Y) {
  return static_cast<int32_t>(std::clamp<int64_t>(2 * int64_t{T} - Y, INT32_MIN, INT32_MAX));
}

// The vertex of Obj nearest to FromScreenPt, in screen coordinates.
TPoint NearestVertex(const TDrawObject& Obj, TPoint FromScreenPt) {
  const int i = NearestPtIndex(Obj.Buttons(), Obj.ScreenToClient(FromScreenPt));
  return Obj.ClientToScreen(Obj.Button(std::max(i, 0)));
}

// A uniformly distributed integer in [0, n); 0 when the range is empty.
int RandomBelow(int n) { return n > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(n)) : 0; }

}  // namespace

TPoint PolarPt(int R, double A) { return TPoint(Round(std::cos(A) * R), -Round(R * std::sin(A))); }

std::vector<TPoint> RegularPolygonPts(TPoint Centre, int R, int N) {
  std::vector<TPoint> pts;
  if (N <= 0) return pts;
  // The step is held in single precision; the vertices' pixels depend on it.
  const float S = kTwoPi / static_cast<float>(N);
  pts.reserve(N);
  for (int e = 0; e < N; ++e) pts.push_back(Plus(Centre, PolarPt(R, e * static_cast<double>(S))));
  return pts;
}

// ---- TPolygon ----

TPolygon::TPolygon(QObject* owner) : TSolid(owner) {
  SetBtnCount(5);
  TPolygon::InitBtnPoints();
}

void TPolygon::InitBtnPoints() {
  const int R = std::min(Width(), Height()) / 2 - Margin();
  BtnPoints = RegularPolygonPts(ObjectMidPoint(), R, ButtonCount());
  SaveSizeInfo();
}

void TPolygon::SetButtonCount(int Value) {
  // Far more vertices than anyone could place would only exhaust the memory.
  if (Value < 3 || Value > kMaxDocButtonCount) return;
  SetBtnCount(Value);
  InitBtnPoints();
  ResizeNeeded();
}

void TPolygon::DuplicateButton(int BtnIdx) {
  if (ButtonCount() >= kMaxDocButtonCount) return;
  const int i = std::clamp(BtnIdx, 0, ButtonCount() - 1);
  std::vector<TPoint> pts = BtnPoints;
  pts.insert(pts.begin() + i + 1, pts[i]);
  OffsetPt(pts[i], -1, -1);
  OffsetPt(pts[i + 1], 1, 1);
  SetBtnCount(ButtonCount() + 1);
  BtnPoints = std::move(pts);
  ResizeNeeded();
}

void TPolygon::RemoveButton(int BtnIdx) {
  if (ButtonCount() < 4) return;
  const int i = std::clamp(BtnIdx, 0, ButtonCount() - 1);
  BtnPoints.erase(BtnPoints.begin() + i);
  SetBtnCount(ButtonCount() - 1);
  ResizeNeeded();
}

void TPolygon::Mirror() {
  for (TPoint& p : BtnPoints) p.X = Width() - p.X;
  ResizeNeeded();
}

void TPolygon::Flip() {
  for (TPoint& p : BtnPoints) p.Y = Height() - p.Y;
  ResizeNeeded();
}

void TPolygon::SetRegular(bool Value) {
  if (Value == fPlainPoly) return;
  fPlainPoly = Value;
  if (!Value || Reading()) return;
  InitBtnPoints();
  ResizeNeeded();
}

bool TPolygon::IsValidBtnDown(int) { return !fPlainPoly; }

void TPolygon::DoBtnMove(int BtnIdx, TPoint NewPt) {
  if (!fPlainPoly) {
    TSolid::DoBtnMove(BtnIdx, NewPt);
    return;
  }
  // The vertices are laid out again at the pointer's distance from the centre; the dragged
  // vertex's direction is not kept.
  const TPoint C = ObjectMidPoint();
  const int R = RoundedDistance(C, NewPt);
  if (ButtonCount() % 2 == 0) {
    BtnPoints = RegularPolygonPts(C, R, ButtonCount());
    ResizeNeeded();
    return;
  }
  // An odd polygon is not symmetric about its centre, so fitting the bounds to the vertices
  // would move the centre the next drag turns about. The control becomes the square around
  // the circle instead.
  const int m = Margin();
  const int E = 2 * (R + m);
  SetBounds(Left() + C.X - R - m, Top() + C.Y - R - m, E, E);
  // The new size rescaled the old vertices; lay them out only now, then tell the attached
  // lines where they are.
  BtnPoints = RegularPolygonPts(TPoint(R + m, R + m), R, ButtonCount());
  BoundsRefitted();
  SaveSizeInfo();
  UpdateNeeded();
}

TPoint TPolygon::ClosestScreenPt(TPoint FromScreenPt) { return NearestVertex(*this, FromScreenPt); }

void TPolygon::SaveToPropStrings() {
  TSolid::SaveToPropStrings();
  if (RegularToStore()) AddPropString(QStringLiteral("Regular"), QStringLiteral("True"));
}

// ---- TRandomPoly ----

TRandomPoly::TRandomPoly(QObject* owner) : TPolygon(owner) { TRandomPoly::InitBtnPoints(); }

void TRandomPoly::InitBtnPoints() {
  const int m = Margin();
  for (TPoint& p : BtnPoints) {
    p.X = m + RandomBelow(Width() - 2 * m);
    p.Y = m + RandomBelow(Height() - 2 * m);
  }
  SaveSizeInfo();
}

void TRandomPoly::SetButtonCount(int Value) {
  Value = std::max(Value, 3);
  if (Value > kMaxDocButtonCount || Value == ButtonCount()) return;
  SetBtnCount(Value);
  InitBtnPoints();
  UpdateNeeded();
}

void TRandomPoly::Randomize() {
  InitBtnPoints();
  ResizeNeeded();
}

// ---- TStar ----

TStar::TStar(QObject* owner) : TPolygon(owner) {
  SetBtnCount(18);
  TStar::InitBtnPoints();
}

void TStar::InitBtnPoints() {
  const int N = ButtonCount();
  const int side = std::min(Width(), Height());
  const TPoint mid = ObjectMidPoint();
  BtnPoints = RegularPolygonPts(mid, side / 2 - Margin(), N);
  const std::vector<TPoint> valleys = RegularPolygonPts(mid, side / 4 - Margin(), N / 2);
  for (size_t i = 0; i < valleys.size(); ++i) BtnPoints[2 * i] = valleys[i];
  SaveSizeInfo();
}

void TStar::SetButtonCount(int Value) {
  Value = Value >= 10 ? Value - Value % 2 : 10;
  if (Value > kMaxDocButtonCount || Value == ButtonCount()) return;
  SetBtnCount(Value);
  InitBtnPoints();
  UpdateNeeded();
}

void TStar::SetRegular(bool Value) {
  if (Value == fBoringStar) return;
  fBoringStar = Value;
  if (Value && !Reading()) InitBtnPoints();
  UpdateNeeded();
}

void TStar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPolygon::MouseDown(Button, Shift, X, Y);
  fMidPtInScreenCoords = ClientToScreen(ObjectMidPoint());
}

TPoint TStar::DragCentre() const {
  return PressedBtnIdx() >= 0 ? ScreenToClient(fMidPtInScreenCoords) : ObjectMidPoint();
}

void TStar::DoBtnMove(int BtnIdx, TPoint NewPt) {
  DragStarPoints(BtnIdx, NewPt);
  ResizeNeeded();
}

void TStar::DragStarPoints(int A, TPoint NewPt) {
  const TPoint C = DragCentre();
  if (NewPt == C || A < 0) return;
  const int N = ButtonCount();
  const int R = RoundedDistance(NewPt, C);
  if (fBoringStar) {
    const std::vector<TPoint> regular = RegularPolygonPts(C, R, N);
    for (int i = A % 2; i < N; i += 2) BtnPoints[i] = regular[i];
    return;
  }
  // The set keeps its equal spacing and turns so that button A points at NewPt.
  const double S = kTwoPi / static_cast<float>(N);
  const double D = PtAngle(C, NewPt);
  for (int i = A % 2; i < N; i += 2) BtnPoints[i] = Plus(C, PolarPt(R, S * i + (D - A * S)));
}

// ---- TSolidArrow ----

TSolidArrow::TSolidArrow(QObject* owner) : TSolid(owner) {
  SetBtnCount(7);
  const int W = Width(), H = Height(), m = Margin();
  std::vector<TPoint>& B = BtnPoints;
  B[0] = TPoint(W - m, H / 2);
  B[1] = TPoint(m + (W - 2 * m) / 5, m);
  B[2] = TPoint(B[1].X, m + (H - 2 * m) / 3);
  B[3] = TPoint(m, B[2].Y);
  B[4] = TPoint(m, m + (H - 2 * m) * 2 / 3);
  B[5] = TPoint(B[1].X, B[4].Y);
  B[6] = TPoint(B[1].X, H - m);
  SaveSizeInfo();
}

bool TSolidArrow::IsUpright() const {
  const std::vector<TPoint>& B = BtnPoints;
  if (B.size() != 7) return false;
  const int T = B[0].Y;
  const bool headBase = B[1].X == B[2].X && B[2].X == B[5].X && B[5].X == B[6].X;
  const bool shaft = B[3].X == B[4].X && B[2].Y == B[3].Y && B[4].Y == B[5].Y && B[2].Y <= T && T <= B[4].Y;
  const bool head = B[1].Y <= T && T <= B[6].Y && B[1].Y < B[6].Y;
  return headBase && shaft && head;
}

void TSolidArrow::DoBtnMove(int BtnIdx, TPoint NewPt) {
  if (!fWasRotated && IsUpright()) {
    std::vector<TPoint>& B = BtnPoints;
    const int T = B[0].Y;
    const auto headBaseTo = [&B](int X) {
      for (int i : {1, 2, 5, 6}) B[i].X = X;
    };
    const auto tailTo = [&B](int X) { B[3].X = B[4].X = X; };
    // The shaft's upper edge at Y, the lower one mirrored about the tip's line.
    const auto upperShaftTo = [&](int32_t& Y) {
      Y = std::min(Y, T - 1);
      B[2].Y = B[3].Y = Y;
      B[4].Y = B[5].Y = ReflectedY(T, Y);
    };
    const auto lowerShaftTo = [&](int32_t& Y) {
      Y = std::max(Y, T + 1);
      B[4].Y = B[5].Y = Y;
      B[2].Y = B[3].Y = ReflectedY(T, Y);
    };
    switch (BtnIdx) {
      case 0:
        NewPt.Y = T;
        break;
      case 1:
        NewPt.Y = std::min(NewPt.Y, T - 1);
        B[6].Y = ReflectedY(T, NewPt.Y);
        headBaseTo(NewPt.X);
        break;
      case 2:
        headBaseTo(NewPt.X);
        upperShaftTo(NewPt.Y);
        break;
      case 3:
        upperShaftTo(NewPt.Y);
        tailTo(NewPt.X);
        break;
      case 4:
        lowerShaftTo(NewPt.Y);
        tailTo(NewPt.X);
        break;
      case 5:
        headBaseTo(NewPt.X);
        lowerShaftTo(NewPt.Y);
        break;
      case 6:
        NewPt.Y = std::max(NewPt.Y, T + 1);
        B[1].Y = ReflectedY(T, NewPt.Y);
        headBaseTo(NewPt.X);
        break;
      default:
        break;
    }
  }
  TSolid::DoBtnMove(BtnIdx, NewPt);
}

void TSolidArrow::Rotate(int degrees) {
  TSolid::Rotate(degrees);
  fWasRotated = true;
}

TPoint TSolidArrow::ClosestScreenPt(TPoint FromScreenPt) {
  const TPoint byBox = TSolid::ClosestScreenPt(FromScreenPt);
  if (byBox == ClientToScreen(BtnPoints[0])) return byBox;
  return NearestVertex(*this, FromScreenPt);
}
