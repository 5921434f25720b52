// The polygon family: solids drawn as one filled polygon through all their buttons.
// TPolygon (its buttons are its vertices; the user reshapes, splits and removes them),
// TRandomPoly (random vertices), TStar (alternating valleys and tips, reshaped by radius
// and twist) and TSolidArrow (a seven-point block arrow that stays symmetric while dragged).
#pragma once
#include <vector>

#include "solid.h"

// The offset of the point at distance R in direction A (radians, counter-clockwise on the
// screen): (Round(cos A x R), -Round(R x sin A)).
TPoint PolarPt(int R, double A);
// N points on the circle of radius R about Centre, point 0 to the right of it, the others
// following counter-clockwise at equal steps. Empty when N is not positive.
std::vector<TPoint> RegularPolygonPts(TPoint Centre, int R, int N);

// A filled polygon whose buttons are its vertices.
class TPolygon : public TSolid {
  Q_OBJECT
  Q_PROPERTY(int ButtonCount READ GetButtonCount WRITE SetButtonCount)
  Q_PROPERTY(bool Regular READ Regular WRITE SetRegular)

 public:
  Q_INVOKABLE explicit TPolygon(QObject* owner);

  int GetButtonCount() const { return ButtonCount(); }
  bool Regular() const { return fPlainPoly; }
  // Turning it on lays the vertices out afresh and locks them against the mouse.
  void SetRegular(bool Value);

  // Lays the vertices out within the control.
  virtual void InitBtnPoints();
  // Below 3 is ignored; any other value lays the vertices out again, the current count too.
  virtual void SetButtonCount(int Value);
  // Splits a vertex into two, one pixel up-left and one down-right of where it was.
  virtual void DuplicateButton(int BtnIdx);
  // Deletes a vertex; a triangle keeps its three.
  virtual void RemoveButton(int BtnIdx);
  // Mirrors the vertices left to right (Mirror) or top to bottom (Flip) within the control.
  void Mirror();
  void Flip();

  bool IsValidBtnDown(int BtnIdx) override;
  void DoBtnMove(int BtnIdx, TPoint NewPt) override;
  // The vertex nearest to FromScreenPt, the lowest index on ties.
  TPoint ClosestScreenPt(TPoint FromScreenPt) override;
  void SaveToPropStrings() override;

 protected:
  // Whether the property text is being applied: the resize block is held then (and
  // otherwise only while the object sets its own bounds, which never touches a layout flag).
  // The stored vertices are the shape, so switching a layout flag on only records it.
  bool Reading() const { return BlockResize(); }
  // The value the property text stores under Regular.
  virtual bool RegularToStore() const { return fPlainPoly; }

 private:
  bool fPlainPoly = false;
};

// A polygon with random vertices inside the control.
class TRandomPoly : public TPolygon {
  Q_OBJECT

 public:
  Q_INVOKABLE explicit TRandomPoly(QObject* owner);

  void InitBtnPoints() override;
  // Below 3 becomes 3; a new count brings new random vertices.
  void SetButtonCount(int Value) override;
  // New random vertices for the current count.
  void Randomize();
};

// A star: the odd buttons are the tips on the outer circle, the even buttons the valleys
// on the inner one. Dragging a button sets the radius of its whole set and, unless the star
// is regular, turns that set so the dragged button follows the pointer.
class TStar : public TPolygon {
  Q_OBJECT
  Q_PROPERTY(bool Regular READ Regular WRITE SetRegular)

 public:
  Q_INVOKABLE explicit TStar(QObject* owner);

  bool Regular() const { return fBoringStar; }
  // Turning it on lays the star out afresh; it never locks the buttons.
  void SetRegular(bool Value);

  void InitBtnPoints() override;
  // Rounded down to an even number, at least 10.
  void SetButtonCount(int Value) override;
  // A star keeps its alternation of tips and valleys: neither splits nor removes.
  void DuplicateButton(int) override {}
  void RemoveButton(int) override {}

  void DoBtnMove(int BtnIdx, TPoint NewPt) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  // Moves the set of button A's parity to the radius of NewPt about the star's centre.
  void DragStarPoints(int A, TPoint NewPt);

 protected:
  bool RegularToStore() const override { return fBoringStar; }

 private:
  // The centre the buttons turn about: the one taken at the press while a button is
  // dragged (the bounds change under the drag), else the current middle.
  TPoint DragCentre() const;

  TPoint fMidPtInScreenCoords;
  bool fBoringStar = false;
};

// A block arrow pointing right: 0 the tip, 1 and 6 the head corners, 2 to 5 the shaft.
// Until it is first turned, dragging a button keeps the head base upright, the shaft a
// rectangle centred on the tip's line and the head symmetric.
class TSolidArrow : public TSolid {
  Q_OBJECT

 public:
  Q_INVOKABLE explicit TSolidArrow(QObject* owner);

  bool WasRotated() const { return fWasRotated; }

  void DoBtnMove(int BtnIdx, TPoint NewPt) override;
  void Rotate(int degrees) override;
  // The tip where the box of the tip and the upper head corner gives it, else the vertex of
  // the outline nearest to FromScreenPt, so a line always ends on the arrow.
  TPoint ClosestScreenPt(TPoint FromScreenPt) override;

 private:
  // Whether the buttons still have the upright, right-pointing form the symmetric rules
  // keep. A reopened arrow that was turned before it was saved has lost it.
  bool IsUpright() const;

  bool fWasRotated = false;
};
