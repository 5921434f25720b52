// Integer point helpers shared by every shape: hit geometry, connection points,
// rotation and text placement.
//
// Coordinates are pixels with y growing downwards. Angles are radians measured
// counter-clockwise on the screen. "Rounding" means to the nearest integer with
// halves to even; intermediate values said to be single precision are stored in
// a float on purpose, because the shapes' pixel results depend on it.
#pragma once
#include <cstdint>
#include <vector>

#include "toolkit/types.h"

// Adds dx to Pt.X and dy to Pt.Y (wrapping at the 32-bit limits).
void OffsetPt(TPoint& Pt, int32_t dx, int32_t dy);

// ((A.X + B.X) div 2, (A.Y + B.Y) div 2), the division truncated toward zero.
TPoint MidPt(const TPoint& A, const TPoint& B);

// The rectangle (Pt.X - R, Pt.Y - R, Pt.X + R, Pt.Y + R).
TRect RectAroundPt(const TPoint& Pt, int32_t R);

// (B.X - A.X)^2 + (B.Y - A.Y)^2 in 32-bit signed arithmetic. It wraps for distances
// beyond 46340 pixels, so use it only to compare short distances.
int32_t SquaredDistance(const TPoint& A, const TPoint& B);

// False for a vertical pair; otherwise true when the absolute slope is below 1
// (exactly 45 degrees is not horizontal).
bool IsMostlyHorizontal(const TPoint& P1, const TPoint& P2);

// Direction from Origin to Pt in [0, 2 pi): 0 right, pi/2 up, pi left, 3 pi/2 down.
// Equal points give pi/2.
float PtAngle(const TPoint& Origin, const TPoint& Pt);

// Pt turned about Origin by Angle. Because y points down, a positive angle turns
// clockwise on the screen.
TPoint RotatePt(const TPoint& Pt, const TPoint& Origin, double Angle);

// Turns Pts[StartIdx..] in place as RotatePt does. A negative StartIdx counts as 0.
void RotatePts(std::vector<TPoint>& Pts, int StartIdx, const TPoint& Origin, double Angle);

// Intersection of the unbounded line through A and B with the one through C and D.
// Returns false with R = (0, 0) when the lines are parallel or both vertical.
bool IntersectLines(const TPoint& A, const TPoint& B, const TPoint& C, const TPoint& D, TPoint& R);
