// The text boxes: rectangle (optionally rounded), plain text, diamond and ellipse
// (optionally a circle, optionally a speech balloon). Each draws its outline and lays its
// text lines out inside it, word-wrapped and centred vertically.
//
// The text layout of each class is computed separately from painting: LayoutStrings
// answers which piece of text goes where (in unturned coordinates), DrawStrings paints
// that list, turning it with the shape when Angle is not 0.
#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "solid.h"

class TStrings;

// One row of text, placed by the top-left corner of its cell as if the shape were not turned.
struct TTextPiece {
  QString Text;
  int X = 0;
  int Y = 0;
  friend bool operator==(const TTextPiece&, const TTextPiece&) = default;
};

// The single line "Text Object" that a text without lines of its own shows.
const TStrings* DefaultTextLines();

// Cuts Piece so that it fits MaxWidth pixels on Canvas; what does not fit goes to Rest.
// The cut falls after the last space (or control character) among the characters that fit,
// or inside the word when there is none. Spaces at the cut are dropped from the end of
// Piece and from the start of Rest (whose last character always stays). When not even one
// character fits, Piece becomes empty and Rest holds all of it. Returns whether at least
// one character fitted: a piece of nothing but leading spaces fits and still comes back
// empty. An empty Piece answers true at once.
bool BreakTextLine(TCanvas* Canvas, QString& Piece, QString& Rest, int MaxWidth);

// The point at direction Phi (radians, counter-clockwise, 0 to 2 pi) on the ellipse with
// semi-axes A and Bv about the origin, y growing downwards. False when Bv is 0 or Phi is
// out of range.
bool EllipsePtAtAngle(int A, int Bv, double Phi, TPoint& Pt);
// Half the width of the ellipse with semi-axes A and Bv at the vertical distance Dist from
// its centre. False unless |Dist| < Bv and neither semi-axis is 0.
bool EllipseHalfWidthAt(int A, int Bv, int Dist, int& HalfWidth);
// Index of the point nearest to P, the first one on ties; -1 for no points.
int NearestPtIndex(const std::vector<TPoint>& Points, TPoint P);
// Whether Q lies within the box spanned by S and T on each axis (inclusive). An axis on
// which S and T agree accepts any value, so a point on a horizontal or vertical segment's
// line counts by its other coordinate only.
bool PtInSegmentRect(TPoint Q, TPoint S, TPoint T);
// Where the line through P and Q meets the circle of radius R about C: the left (smaller x)
// or the right (larger x) of the two crossings. Answers P when the line is vertical or
// misses the circle.
TPoint RoundCornerPt(TPoint P, TPoint Q, TPoint C, int R, bool RightCrossing);

// A box with straight or rounded corners and centred or left-aligned text.
class TRectangle : public TSolidWithText {
  Q_OBJECT
  Q_PROPERTY(bool Centered READ Centered WRITE SetCentered)
  Q_PROPERTY(bool Rounded READ Rounded WRITE SetRounded)

 public:
  Q_INVOKABLE explicit TRectangle(QObject* owner);

  bool Centered() const { return fCentered; }
  void SetCentered(bool Value);
  bool Rounded() const { return fRounded; }
  // Ignored while the box is turned: rounded corners exist only upright.
  void SetRounded(bool Value);

  // Where each row of Lines goes on a canvas carrying the object's font and pen.
  std::vector<TTextPiece> LayoutStrings(TCanvas* Canvas, const QStringList& Lines);
  // The layout of the lines the object draws, measured with its own font and pen.
  std::vector<TTextPiece> TextLayout();

  void DrawObject(TCanvas* Canvas, bool IsShadow) override;
  void DoBtnMove(int BtnIdx, TPoint NewPt) override;
  TPoint ClosestScreenPt(TPoint FromScreenPt) override;
  bool ResizeObjectToFitText() override;
  void Rotate(int degrees) override;
  void SaveToPropStrings() override;

 protected:
  // The lines the object shows (the plain text falls back to the default line).
  virtual QStringList DrawnLines() const;
  void DrawStrings(TCanvas* Canvas, const QStringList& Lines);
  void UpdateOutlinePts() override;

 private:
  bool fCentered = true;
  bool fRounded = false;
};

// Text alone: no outline, no connections, the text itself casts the shadow.
class TText : public TRectangle {
  Q_OBJECT
  Q_PROPERTY(TStrings* Strings READ Strings WRITE SetStrings)

 public:
  Q_INVOKABLE explicit TText(QObject* owner);

  // Takes the lines and fits the box to them.
  void SetStrings(TStrings* Value);

  void DrawObject(TCanvas* Canvas, bool IsShadow) override;

 protected:
  QStringList DrawnLines() const override;
};

class TDiamond : public TSolidWithText {
  Q_OBJECT

 public:
  Q_INVOKABLE explicit TDiamond(QObject* owner);

  // Where each row of Lines goes; a layout that fails part way (a diamond too flat to have
  // row widths) keeps the rows placed before the failure.
  std::vector<TTextPiece> LayoutStrings(TCanvas* Canvas, const QStringList& Lines);
  std::vector<TTextPiece> TextLayout();

  void DrawObject(TCanvas* Canvas, bool IsShadow) override;
  void DoBtnMove(int BtnIdx, TPoint NewPt) override;
  TPoint ClosestScreenPt(TPoint FromScreenPt) override;
  bool ResizeObjectToFitText() override;
  void Rotate(int degrees) override;

 protected:
  void DrawStrings(TCanvas* Canvas, const QStringList& Lines);
  void UpdateOutlinePts() override;
};

class TEllipse : public TSolidWithText {
  Q_OBJECT
  Q_PROPERTY(TBalloonPoint BalloonPoint READ BalloonPoint WRITE SetBalloonPoint)
  Q_PROPERTY(bool Regular READ Regular WRITE SetRegular)

 public:
  // The corner of the box that a speech-balloon pointer reaches.
  enum TBalloonPoint { bpNone, bpTopLeft, bpTopRight, bpBottomLeft, bpBottomRight };
  Q_ENUM(TBalloonPoint)

  Q_INVOKABLE explicit TEllipse(QObject* owner);

  TBalloonPoint BalloonPoint() const { return fBalloonPoint; }
  // A turned ellipse has no pointer: any value becomes bpNone while Angle is not 0.
  void SetBalloonPoint(TBalloonPoint Value);
  bool Regular() const { return fRegular; }
  // True squares the box and sets the angle back to 0; a circle is never turned.
  void SetRegular(bool Value);

  std::vector<TTextPiece> LayoutStrings(TCanvas* Canvas, const QStringList& Lines);
  std::vector<TTextPiece> TextLayout();

  void SetAngle(int Value) override;
  void DrawObject(TCanvas* Canvas, bool IsShadow) override;
  void DoBtnMove(int BtnIdx, TPoint NewPt) override;
  TPoint ClosestScreenPt(TPoint FromScreenPt) override;
  bool ResizeObjectToFitText() override;
  void Rotate(int degrees) override;
  void SaveToPropStrings() override;

 protected:
  void DrawStrings(TCanvas* Canvas, const QStringList& Lines);
  void DrawBalloonPointer(TCanvas* Canvas, bool IsShadow);
  void UpdateOutlinePts() override;

 private:
  TBalloonPoint fBalloonPoint = bpNone;
  bool fRegular = false;
};

using TBalloonPoint = TEllipse::TBalloonPoint;
inline constexpr TBalloonPoint bpNone = TEllipse::bpNone;
inline constexpr TBalloonPoint bpTopLeft = TEllipse::bpTopLeft;
inline constexpr TBalloonPoint bpTopRight = TEllipse::bpTopRight;
inline constexpr TBalloonPoint bpBottomLeft = TEllipse::bpBottomLeft;
inline constexpr TBalloonPoint bpBottomRight = TEllipse::bpBottomRight;
