// Basic value types of the toolkit layer: points, rectangles, colours, rounding.
#pragma once
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cmath>
#include <cstdint>

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  constexpr TPoint() = default;
  constexpr TPoint(int32_t x, int32_t y) : X(x), Y(y) {}
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
  QPoint toQPoint() const { return QPoint(X, Y); }
  static TPoint fromQPoint(const QPoint& p) { return TPoint(p.x(), p.y()); }
};

// Right and bottom are exclusive, as on the desktop API the program was designed for.
struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  constexpr TRect() = default;
  constexpr TRect(int32_t l, int32_t t, int32_t r, int32_t b) : Left(l), Top(t), Right(r), Bottom(b) {}
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
  constexpr int32_t Width() const { return Right - Left; }
  constexpr int32_t Height() const { return Bottom - Top; }
  constexpr bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Intersects(const TRect& o) const {
    return std::max(Left, o.Left) < std::min(Right, o.Right) && std::max(Top, o.Top) < std::min(Bottom, o.Bottom);
  }
  QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
  static TRect fromQRect(const QRect& r) { return TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }
};

inline TPoint Point(int32_t x, int32_t y) { return TPoint(x, y); }
inline TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return TRect(l, t, r, b); }

// 0x00BBGGRR, or a negative system-colour code resolved through the application palette.
using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clNone = 0x1FFFFFFF;

// System colour codes (high bit set, low byte the system index).
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor clHighlight = clSystemColor | 13;

// Resolves a system colour to its RGB value (0x00BBGGRR) through the application palette.
TColor ColorToRGB(TColor c);
QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);
inline int GetRValue(TColor c) { return c & 0xFF; }
inline int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
inline int GetBValue(TColor c) { return (c >> 16) & 0xFF; }
inline TColor RGB(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }

// Rounding as the original program did it: to the nearest integer, halves to even.
inline int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }
inline int32_t Trunc(double v) { return static_cast<int32_t>(std::trunc(v)); }
// Integer division and modulo truncating toward zero are C++'s own / and %.
