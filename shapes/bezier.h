// The Bezier family: TBezier (a poly-Bezier connector of 3k + 1 buttons, anchors joined by
// pairs of control points), TSolidBezier (a thick band along the curve with an outline on
// both sides) and TTextBezier (text laid along the curve, character by character). The band
// and the text never attach to solids.
#pragma once
#include <QString>
#include <vector>

#include "connector.h"

// anchor + (anchor - NewPt): NewPt reflected through the anchor.
TPoint ReflectPt(TPoint NewPt, TPoint Anchor);
// The control point across Anchor from NewPt, on the reflection of NewPt through the anchor
// at Partner's own distance from it, so the join at the anchor stays smooth. Partner is
// returned unchanged when NewPt lies on the anchor (there is no direction to follow).
TPoint AlignControlPt(TPoint Partner, TPoint NewPt, TPoint Anchor);

// The points of the poly-Bezier through Points (a start and three points per segment)
// flattened into line segments, as a path is flattened before it is measured.
std::vector<TPoint> FlattenBezier(const std::vector<TPoint>& Points);

// How one character of a text along a curve is placed.
struct TCharPlacement {
  QString Char;       // one character (a surrogate pair counts as one)
  TPoint Centre;      // its centre on the curve
  TPoint Anchor;      // the top-left corner of its turned cell
  int Degrees = 0;    // the turn of its font, counter-clockwise, -179..180 and never 0
  int HalfWidth = 0;  // half its advance width
};

// Where each character of Text goes along the poly-Bezier through Points, measured with the
// canvas font: the characters are spread so they span the whole curve, each turned to the
// direction of the curve under its centre, and raised Offset pixels to the left of that
// direction when Offset is negative (above a left-to-right curve). Nothing when the text is
// empty, the points are not 3k + 1, or the flattened curve has fewer than two points.
std::vector<TCharPlacement> LayoutTextAlongBezier(TCanvas* Canvas, const std::vector<TPoint>& Points,
                                                  int Offset, const QString& Text);

class TBezier : public TConnector {
  Q_OBJECT
  Q_PROPERTY(bool Filled READ Filled WRITE SetFilled)
  Q_PROPERTY(bool Smooth READ Smooth WRITE SetSmooth)

 public:
  Q_INVOKABLE explicit TBezier(QObject* owner);

  bool Filled() const { return fFilled; }
  // A filled curve is closed and carries no arrow heads.
  virtual void SetFilled(bool Value);
  bool Smooth() const { return fSmooth; }
  void SetSmooth(bool Value) { fSmooth = Value; }

  // Values below 4 become 4, others are rounded down to 3k + 1; refused while attached.
  // Grows or shrinks one segment at a time at the last button.
  void SetButtonCount(int Value) override;
  void SetArrow1(bool Value) override;
  void SetArrow2(bool Value) override;
  bool Grow(bool TopEnd) override;
  bool Shrink(bool TopEnd) override;

  // Each attached end sits where the line from its solid towards the neighbouring control
  // point leaves the solid.
  void UpdateConnectionPoints(TSolid* Connection) override;

  void DrawControlLines() override;
  void DrawObject(TCanvas* Canvas, bool IsShadow) override;
  void DoBtnMove(int BtnIdx, TPoint NewPt) override;
  void SaveToPropStrings() override;

 private:
  bool fSmooth = true;
  bool fFilled = false;
};

// A curve that never attaches to a solid, carries no arrow heads, is never filled and
// takes every click inside its rectangle: the base of the band and of the curved text.
class TUnattachedBezier : public TBezier {
  Q_OBJECT
  Q_PROPERTY(TSolid* Connection1 READ NoConnection WRITE IgnoreConnection)
  Q_PROPERTY(TSolid* Connection2 READ NoConnection WRITE IgnoreConnection)

 public:
  explicit TUnattachedBezier(QObject* owner);

  TSolid* NoConnection() const { return nullptr; }
  void IgnoreConnection(TSolid*) {}
  // Code that attaches an end through the connector itself finds it freed again at once.
  void UpdateConnectionPoints(TSolid* Connection) override;

  void SetArrow1(bool) override {}
  void SetArrow2(bool) override {}
  void SetFilled(bool) override {}
  void SetUseHitTest(bool) override;
};

// A band of Color along the curve, Pen.Width wide, edged on both sides by BorderWidth
// pixels of the pen colour.
class TSolidBezier : public TUnattachedBezier {
  Q_OBJECT
  Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)

 public:
  Q_INVOKABLE explicit TSolidBezier(QObject* owner);

  int BorderWidth() const { return fBorder; }
  // At most half the pen width, at least 0.
  void SetBorderWidth(int Value);

  // Turns the band over left to right (Mirror) or top to bottom (Flip) inside its rectangle.
  void Mirror();
  void Flip();

  void DrawObject(TCanvas* Canvas, bool IsShadow) override;
  void SaveToPropStrings() override;

 private:
  int fBorder = 0;
};

// Text laid along the curve; the curve itself is not drawn.
class TTextBezier : public TUnattachedBezier {
  Q_OBJECT
  Q_PROPERTY(QString text READ Text WRITE SetText)
  Q_PROPERTY(TTextBezier::TFontOutline Outline READ Outline WRITE SetOutline)
  Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
  Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)

 public:
  // How the characters are painted: glyphs in the font colour, hollow outlines in the pen,
  // or glyphs in the fill colour outlined in the pen.
  enum TFontOutline { foNone, foClear, foColored };
  Q_ENUM(TFontOutline)

  Q_INVOKABLE explicit TTextBezier(QObject* owner);

  QString Text() const { return fText; }
  void SetText(const QString& Value);
  TFontOutline Outline() const { return fOutline; }
  void SetOutline(TFontOutline Value);

  // What is drawn: the text, or the default caption when there is none.
  QString DrawnText() const;

  // Room for the text, which stands off the curve by two thirds of its height.
  void CalcMargin() override;
  void FontChanged() override;
  void DrawObject(TCanvas* Canvas, bool IsShadow) override;
  void SaveToPropStrings() override;

 private:
  QString fText;
  TFontOutline fOutline = foNone;
};

using TFontOutline = TTextBezier::TFontOutline;
inline constexpr TFontOutline foNone = TTextBezier::foNone;
inline constexpr TFontOutline foClear = TTextBezier::foClear;
inline constexpr TFontOutline foColored = TTextBezier::foColored;

// Draws Text along the poly-Bezier through Points as LayoutTextAlongBezier places it, in the
// given mode, with the canvas's font, pen and brush.
void DrawTextAlongBezier(TCanvas* Canvas, const std::vector<TPoint>& Points, TFontOutline Mode, int Offset,
                         const QString& Text);
