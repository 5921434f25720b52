// Lines: TBaseLine, a chain of buttons drawn as a line with optional arrow heads, and
// TConnector, a line whose ends attach to solids and follow them. Also the helpers that
// draw wide dashed lines with a dash pattern scaled to the pen width.
#pragma once
#include <QPen>
#include <optional>
#include <vector>

#include "drawobject.h"
#include "solid.h"

class TBaseLine : public TDrawObject {
  Q_OBJECT
  Q_PROPERTY(bool Arrow1 READ Arrow1 WRITE SetArrow1)
  Q_PROPERTY(bool Arrow2 READ Arrow2 WRITE SetArrow2)
  Q_PROPERTY(int ButtonCount READ GetButtonCount WRITE SetButtonCount)

 public:
  Q_INVOKABLE explicit TBaseLine(QObject* owner);

  bool Arrow1() const { return fArrow1; }
  bool Arrow2() const { return fArrow2; }
  int GetButtonCount() const { return ButtonCount(); }

  // The lines that can change their number of buttons override it; the base keeps its two.
  virtual void SetButtonCount(int Value);
  virtual void SetArrow1(bool Value);
  virtual void SetArrow2(bool Value);
  // Adds a segment at the first (TopEnd) or the last button; false when nothing changed.
  virtual bool Grow(bool TopEnd);
  // Removes a segment at the first (TopEnd) or the last button; false when nothing changed.
  virtual bool Shrink(bool TopEnd);

  void CalcMargin() override;
  void SaveToPropStrings() override;
  // A line covers little of its box, and a long one has a large box: it draws itself onto the
  // surface instead of keeping an image of the box.
  bool DrawsOnSurface() override { return true; }

 private:
  bool fArrow1 = false;
  bool fArrow2 = false;
};

class TConnector : public TBaseLine {
  Q_OBJECT
  Q_PROPERTY(TSolid* Connection1 READ Connection1 WRITE SetConnection1)
  Q_PROPERTY(TSolid* Connection2 READ Connection2 WRITE SetConnection2)

 public:
  // Routing of the orthogonal lines. Subclasses that publish it declare the property with the
  // qualified type, TConnector::TOrientation, so its identifiers are found.
  enum TOrientation { oHorizontal, oVertical };
  Q_ENUM(TOrientation)

  Q_INVOKABLE explicit TConnector(QObject* owner);
  ~TConnector() override;

  TSolid* Connection1() const { return fConnection1; }
  TSolid* Connection2() const { return fConnection2; }
  // Attach an end to a solid, or free it with nullptr. Attaching both ends to one solid, or
  // to a solid that takes no connections, is refused (the latter leaves the end free).
  void SetConnection1(TSolid* Value);
  void SetConnection2(TSolid* Value);
  bool IsConnected() const { return fConnection1 || fConnection2; }

  TOrientation Orientation() const { return fOrientation; }
  void SetOrientation(TOrientation Value);
  bool AutoOrientation() const { return fAutoOrientation; }
  void SetAutoOrientation(bool Value);

  // Recompute the attached ends; Connection names the solid that changed, or nullptr.
  virtual void UpdateConnectionPoints(TSolid* Connection);
  // Place the attached ends on the middles of the facing sides.
  virtual void UpdateQuadConnectionPoints();
  // Rebuild the inner buttons after the ends were recomputed.
  virtual void UpdateMidPoints();

  bool GetCanMove() override;
  bool IsValidBtnDown(int BtnIdx) override;
  void SaveToPropStrings() override;
  void Rotate(int degrees) override;
  void Resize() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* component, TOperation op) override;

 protected:
  // Ends sit on side middles (QuadScreenPt) instead of facing the other end.
  bool fQuadPtConnect = false;
  bool fAutoOrientation = false;

 private:
  // Attach or free one end; the roles of the two ends are passed in.
  void SetConnection(TSolid*& end, TSolid* other, TSolid* Value);
  TOrientation fOrientation = oHorizontal;
  TSolid* fConnection1 = nullptr;
  TSolid* fConnection2 = nullptr;
};

using TOrientation = TConnector::TOrientation;
inline constexpr TOrientation oHorizontal = TConnector::oHorizontal;
inline constexpr TOrientation oVertical = TConnector::oVertical;

// A pen of Pen's width and colour whose dash pattern is scaled to the width (dashes 3w,
// dots w, gaps 3w div 2); nothing for styles without a pattern (solid, clear and the rest).
std::optional<QPen> CreateUserStylePen(const TPen* Pen);
// A polyline in the canvas pen; wide dashed pens draw with the scaled pattern of
// CreateUserStylePen, 1-pixel and solid pens with the canvas's own line.
void PolylineStyled(TCanvas* Canvas, const std::vector<TPoint>& Points);
