#include "geometry.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Rounds halves to even like Round(), but a result beyond the 32-bit range (nearly
// parallel lines meet very far away) is clamped instead of being undefined.
int32_t RoundClamped(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::nearbyint(v);
  if (r <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  if (r >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// Coordinate differences are taken in 64 bits so far-apart points cannot overflow.
int64_t Diff(int32_t to, int32_t from) { return static_cast<int64_t>(to) - from; }

int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Slope and y-intercept of the (non-vertical) line through P and Q, both stored in
// single precision: the intersection results depend on that precision.
void SlopeAndIntercept(const TPoint& P, const TPoint& Q, float& m, float& b) {
  m = static_cast<float>(static_cast<double>(Diff(Q.Y, P.Y)) / static_cast<double>(Diff(Q.X, P.X)));
  b = static_cast<float>(static_cast<double>(P.Y) - static_cast<double>(P.X) * m);
}

}  // namespace

void OffsetPt(TPoint& Pt, int32_t dx, int32_t dy) {
  Pt.X = WrappingAdd(Pt.X, dx);
  Pt.Y = WrappingAdd(Pt.Y, dy);
}

TPoint MidPt(const TPoint& A, const TPoint& B) {
  // The sum in 64 bits never overflows, and its half always fits again.
  return TPoint(static_cast<int32_t>((static_cast<int64_t>(A.X) + B.X) / 2),
                static_cast<int32_t>((static_cast<int64_t>(A.Y) + B.Y) / 2));
}

TRect RectAroundPt(const TPoint& Pt, int32_t R) {
  return TRect(WrappingAdd(Pt.X, -R), WrappingAdd(Pt.Y, -R), WrappingAdd(Pt.X, R), WrappingAdd(Pt.Y, R));
}

int32_t SquaredDistance(const TPoint& A, const TPoint& B) {
  // Unsigned arithmetic gives the same wrapped 32-bit result without signed overflow.
  const uint32_t dx = static_cast<uint32_t>(B.X) - static_cast<uint32_t>(A.X);
  const uint32_t dy = static_cast<uint32_t>(B.Y) - static_cast<uint32_t>(A.Y);
  return static_cast<int32_t>(dx * dx + dy * dy);
}

bool IsMostlyHorizontal(const TPoint& P1, const TPoint& P2) {
  if (P1.X == P2.X) return false;
  const double slope = static_cast<double>(Diff(P2.Y, P1.Y)) / static_cast<double>(Diff(P2.X, P1.X));
  return std::fabs(slope) < 1.0;
}

float PtAngle(const TPoint& Origin, const TPoint& Pt) {
  const int64_t dx = Diff(Pt.X, Origin.X);
  const int64_t dy = Diff(Pt.Y, Origin.Y);
  if (dx == 0) {
    return dy <= 0 ? static_cast<float>(std::numbers::pi / 2) : static_cast<float>(3 * std::numbers::pi / 2);
  }
  float a = static_cast<float>(std::atan2(-static_cast<double>(dy), static_cast<double>(dx)));
  if (a < 0) a = static_cast<float>(a + 2 * std::numbers::pi);
  return a;
}

TPoint RotatePt(const TPoint& Pt, const TPoint& Origin, double Angle) {
  const float c = static_cast<float>(std::cos(Angle));
  const float s = static_cast<float>(std::sin(Angle));
  const double dx = static_cast<double>(Diff(Pt.X, Origin.X));
  const double dy = static_cast<double>(Diff(Pt.Y, Origin.Y));
  return TPoint(RoundClamped(Origin.X + std::nearbyint(dx * c - dy * s)),
                RoundClamped(Origin.Y + std::nearbyint(dx * s + dy * c)));
}

void RotatePts(std::vector<TPoint>& Pts, int StartIdx, const TPoint& Origin, double Angle) {
  for (size_t i = StartIdx < 0 ? 0 : static_cast<size_t>(StartIdx); i < Pts.size(); ++i)
    Pts[i] = RotatePt(Pts[i], Origin, Angle);
}

bool IntersectLines(const TPoint& A, const TPoint& B, const TPoint& C, const TPoint& D, TPoint& R) {
  R = TPoint(0, 0);
  float m1 = 0, b1 = 0, m2 = 0, b2 = 0;
  if (A.X == B.X) {
    if (C.X == D.X) return false;
    SlopeAndIntercept(C, D, m2, b2);
    R = TPoint(A.X, RoundClamped(static_cast<double>(A.X) * m2 + b2));
    return true;
  }
  if (C.X == D.X) {
    SlopeAndIntercept(A, B, m1, b1);
    R = TPoint(C.X, RoundClamped(static_cast<double>(C.X) * m1 + b1));
    return true;
  }
  SlopeAndIntercept(A, B, m1, b1);
  SlopeAndIntercept(C, D, m2, b2);
  if (m1 == m2) return false;
  const double db = static_cast<double>(b1) - b2;
  const double dm = static_cast<double>(m2) - m1;
  R = TPoint(RoundClamped(db / dm), RoundClamped(db * m1 / dm + b1));
  return true;
}
