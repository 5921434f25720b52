#include "geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

// Readable points in failure messages (found by argument lookup, so it sits beside TPoint).
static void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

TEST(GeometryTest, PtAngleMeasuresCounterClockwiseOnScreen) {
  struct Case {
    TPoint origin, pt;
    double expected;
  };
  const Case cases[] = {
      {{10, 10}, {20, 10}, 0},              // right
      {{10, 10}, {10, 0}, kPi / 2},         // up
      {{10, 10}, {0, 10}, kPi},             // left
      {{10, 10}, {10, 20}, 3 * kPi / 2},    // down
      {{10, 10}, {10, 10}, kPi / 2},        // equal points
      {{0, 0}, {10, 10}, 7 * kPi / 4},      // down-right: a negative atan2 moved into [0, 2 pi)
      {{0, 0}, {-10, -10}, 3 * kPi / 4},    // up-left
      {{0, 0}, {kMax32, kMin32}, kPi / 4},  // the difference does not overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "origin (" << c.origin.X << "," << c.origin.Y << ") pt (" << c.pt.X
                                    << "," << c.pt.Y << ")");
    const float a = PtAngle(c.origin, c.pt);
    EXPECT_FLOAT_EQ(a, static_cast<float>(c.expected));
    EXPECT_GE(a, 0.0f);
    EXPECT_LT(a, static_cast<float>(2 * kPi));
  }
  // The vertical directions are the single-precision constants themselves.
  EXPECT_EQ(PtAngle({3, 3}, {3, 3}), 1.5707964f);
  EXPECT_EQ(PtAngle({3, 3}, {3, 9}), 4.712389f);
}

TEST(GeometryTest, RotatePtTurnsClockwiseOnScreenWithHalvesToEven) {
  struct Case {
    TPoint pt, origin;
    double angle;
    TPoint expected;
  };
  const Case cases[] = {
      {{20, 10}, {10, 10}, kPi / 2, {10, 20}},
      {{20, 10}, {10, 10}, -kPi / 2, {10, 0}},
      {{20, 10}, {10, 10}, kPi, {0, 10}},
      {{20, 10}, {10, 10}, 0, {20, 10}},
      // cos(pi/3) is 0.5000000000000001 in double but exactly 0.5 once stored in
      // single precision, so these products are exact halves and round to even.
      {{3, 0}, {0, 0}, kPi / 3, {2, 3}},     // 1.5 -> 2
      {{5, 0}, {0, 0}, kPi / 3, {2, 4}},     // 2.5 -> 2
      {{-5, 0}, {0, 0}, kPi / 3, {-2, -4}},  // -2.5 -> -2
      {{7, 0}, {0, 0}, kPi / 3, {4, 6}},     // 3.5 -> 4
      {{15, 10}, {10, 10}, kPi / 3, {12, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pt (" << c.pt.X << "," << c.pt.Y << ") angle " << c.angle);
    EXPECT_EQ(RotatePt(c.pt, c.origin, c.angle), c.expected);
  }
  // A single-precision angle, as the transforms pass it, gives the same quarter turn.
  EXPECT_EQ(RotatePt({20, 10}, {10, 10}, static_cast<float>(kPi / 2)), TPoint(10, 20));
}

TEST(GeometryTest, RotatePtsTurnsFromStartIndex) {
  std::vector<TPoint> pts = {{20, 10}, {20, 10}, {10, 0}};
  RotatePts(pts, 1, {10, 10}, kPi / 2);
  EXPECT_EQ(pts, (std::vector<TPoint>{{20, 10}, {10, 20}, {20, 10}}));

  std::vector<TPoint> all = {{20, 10}, {10, 0}};
  RotatePts(all, -3, {10, 10}, kPi / 2);
  EXPECT_EQ(all, (std::vector<TPoint>{{10, 20}, {20, 10}}));

  std::vector<TPoint> none = {{20, 10}};
  RotatePts(none, 5, {10, 10}, kPi / 2);
  EXPECT_EQ(none, (std::vector<TPoint>{{20, 10}}));
}

TEST(GeometryTest, MidPtTruncatesTowardZero) {
  struct Case {
    TPoint a, b, expected;
  };
  const Case cases[] = {
      {{-3, 0}, {0, 0}, {-1, 0}},
      {{3, -5}, {0, 0}, {1, -2}},
      {{2, 4}, {6, 10}, {4, 7}},
      {{kMax32, kMin32}, {kMax32, kMin32}, {kMax32, kMin32}},  // the sum does not overflow
  };
  for (const Case& c : cases) EXPECT_EQ(MidPt(c.a, c.b), c.expected);
}

TEST(GeometryTest, IsMostlyHorizontalNeedsSlopeBelowOne) {
  struct Case {
    TPoint p1, p2;
    bool expected;
  };
  const Case cases[] = {
      {{0, 0}, {10, 9}, true},  {{0, 0}, {10, 10}, false},  {{0, 0}, {0, 5}, false},
      {{0, 0}, {-10, 9}, true}, {{0, 0}, {10, -10}, false}, {{0, 0}, {10, 0}, true},
      {{5, 5}, {5, 5}, false},  {{0, 0}, {-3, -4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "p2 (" << c.p2.X << "," << c.p2.Y << ")");
    EXPECT_EQ(IsMostlyHorizontal(c.p1, c.p2), c.expected);
  }
}

TEST(GeometryTest, IntersectLines) {
  struct Case {
    const char* name;
    TPoint a, b, c, d;
    bool expected;
    TPoint r;
  };
  const Case cases[] = {
      {"first vertical", {5, 0}, {5, 10}, {0, 0}, {10, 10}, true, {5, 5}},
      {"second vertical", {0, 0}, {10, 10}, {5, 0}, {5, 10}, true, {5, 5}},
      {"both vertical", {5, 0}, {5, 10}, {7, 0}, {7, 10}, false, {0, 0}},
      {"same vertical", {5, 0}, {5, 10}, {5, 3}, {5, 4}, false, {0, 0}},
      {"parallel", {0, 0}, {10, 5}, {0, 3}, {10, 8}, false, {0, 0}},
      {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
      {"outside both segments", {0, 0}, {1, 1}, {10, 0}, {11, -1}, true, {5, 5}},
      {"horizontal and vertical", {0, 7}, {4, 7}, {-3, 0}, {-3, 1}, true, {-3, 7}},
      // Halves round to even: y = 2.5 and 1.5.
      {"half on vertical", {0, 0}, {2, 1}, {5, 0}, {5, 9}, true, {5, 2}},
      {"half on vertical odd", {0, 0}, {2, 1}, {3, 0}, {3, 9}, true, {3, 2}},
      {"half in general case", {0, 0}, {2, 1}, {0, 5}, {10, 0}, true, {5, 2}},
      // The slope 1/6 stored in single precision is slightly above 1/6, so 3 x m is
      // just above 0.5 and rounds up; in double it would be exactly 0.5 and give 0.
      {"single-precision slope", {0, 0}, {6, 1}, {3, 0}, {3, 5}, true, {3, 1}},
      {"single-precision slope second", {3, 0}, {3, 5}, {0, 0}, {6, 1}, true, {3, 1}},
      // Nearly parallel lines meet far beyond the 32-bit range: y = 0 and a slope of
      // 2^-31 through (0, 2) cross at x = -2^32, which is clamped rather than undefined.
      {"far intersection", {0, 0}, {10, 0}, {0, 2}, {kMax32, 3}, true, {kMin32, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPoint r(99, 99);
    EXPECT_EQ(IntersectLines(c.a, c.b, c.c, c.d, r), c.expected);
    EXPECT_EQ(r, c.r);
  }
}

TEST(GeometryTest, SquaredDistanceWrapsLikeThirtyTwoBitArithmetic) {
  EXPECT_EQ(SquaredDistance({0, 0}, {3, 4}), 25);
  EXPECT_EQ(SquaredDistance({3, 4}, {0, 0}), 25);
  EXPECT_EQ(SquaredDistance({-2, -2}, {-2, -2}), 0);
  EXPECT_EQ(SquaredDistance({0, 0}, {46340, 0}), 2147395600);
  // 46341^2 = 2147488281 does not fit in 32 signed bits and wraps around.
  EXPECT_EQ(SquaredDistance({0, 0}, {46341, 0}), static_cast<int32_t>(2147488281LL - 4294967296LL));
  EXPECT_EQ(SquaredDistance({-46341, 0}, {0, 0}), static_cast<int32_t>(2147488281LL - 4294967296LL));
}

TEST(GeometryTest, OffsetAndRectAroundPt) {
  TPoint p(1, 2);
  OffsetPt(p, -3, 4);
  EXPECT_EQ(p, TPoint(-2, 6));
  EXPECT_EQ(RectAroundPt({10, 20}, 3), TRect(7, 17, 13, 23));
  EXPECT_EQ(RectAroundPt({0, 0}, 0), TRect(0, 0, 0, 0));
}

}  // namespace
