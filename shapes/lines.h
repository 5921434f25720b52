// The straight and orthogonal connectors: TLine (a straight line or open polyline whose
// ends face each other), TZLine (three segments, horizontal-vertical-horizontal or the
// other way round) and TLLine (two segments with one bend). The orthogonal lines attach
// to the middles of the solids' sides. Also the arrow-head helpers every line shares.
#pragma once
#include <algorithm>
#include <cstdint>

#include "connector.h"

// The point Dist pixels back from To towards From; To itself when the two coincide.
TPoint PullBackPt(TPoint From, TPoint To, int Dist);

// How far a line end is pulled back from its arrow head's tip so the line stops at the
// head's notch instead of poking through the point.
constexpr int ArrowPullBackDist(int PenW) {
  return static_cast<int>(std::min<int64_t>(int64_t{PenW} * 2 / 3 + 5, INT32_MAX));
}

// A dart-shaped arrow head pointing from From to Tip, in the canvas's pen colour. Filled:
// a notched dart filled with the pen colour (through the brush, so a clear brush leaves it
// hollow); otherwise two strokes meeting at the tip. Its outline is drawn at most 2 pixels
// wide, whatever the pen. Draws nothing when From and Tip coincide (no direction).
void DrawArrowHead(TCanvas* Canvas, TPoint From, TPoint Tip, bool Filled, int Size);

// A straight line through two or more buttons; it can gain and lose vertices at either end.
class TLine : public TConnector {
  Q_OBJECT

 public:
  Q_INVOKABLE explicit TLine(QObject* owner);

  // Values below 2 become 2; refused while attached. Grows or shrinks at the last button.
  void SetButtonCount(int Value) override;
  bool Grow(bool TopEnd) override;
  bool Shrink(bool TopEnd) override;

  void DrawObject(TCanvas* Canvas, bool IsShadow) override;
};

// A three-segment orthogonal connector: buttons 0 and 3 are the ends, 1 and 2 the bends
// that bound the middle segment.
class TZLine : public TConnector {
  Q_OBJECT
  Q_PROPERTY(TConnector::TOrientation Orientation READ Orientation WRITE SetZOrientation)
  Q_PROPERTY(bool AutoOrientation READ AutoOrientation WRITE SetAutoOrientation)
  Q_PROPERTY(bool AutoCenter READ AutoCenter WRITE SetAutoCenter)

 public:
  Q_INVOKABLE explicit TZLine(QObject* owner);

  bool AutoCenter() const { return fAutoCenter; }
  // Turning it on centres the middle segment at once.
  void SetAutoCenter(bool Value);
  // The connector's orientation setter; a free line also re-routes at once, so what is
  // drawn always matches the orientation it reports.
  void SetZOrientation(TOrientation Value);

  void UpdateQuadConnectionPoints() override;
  void UpdateMidPoints() override;

  void DrawObject(TCanvas* Canvas, bool IsShadow) override;
  void DrawBtn(TPoint BtnPt, int BtnIdx, bool Pressed, bool LastBtn) override;
  bool IsValidBtnDown(int BtnIdx) override;
  void DoBtnMove(int BtnIdx, TPoint NewPt) override;
  void SaveToPropStrings() override;
  // Follows its solids instead of turning.
  void Rotate(int degrees) override;

  // The minimum distance of the middle segment from either end while it is placed by hand.
  static constexpr int kEndClearance = 20;

 private:
  bool fAutoCenter = false;
};

// A two-segment orthogonal connector between button 0 and button 1; the bend is worked
// out from the orientation whenever the line is drawn.
class TLLine : public TConnector {
  Q_OBJECT
  Q_PROPERTY(TConnector::TOrientation Orientation READ Orientation WRITE SetOrientation)

 public:
  Q_INVOKABLE explicit TLLine(QObject* owner);

  // The bend between From (button 0) and To (button 1) for the given orientation.
  static TPoint BendPoint(TPoint From, TPoint To, TOrientation Orientation);

  void UpdateQuadConnectionPoints() override;

  void DrawObject(TCanvas* Canvas, bool IsShadow) override;
  void SaveToPropStrings() override;
  // Follows its solids instead of turning.
  void Rotate(int degrees) override;
};
