#include "connector.h"

#include <algorithm>

#include "geometry.h"
#include "proptext.h"

// ---- TBaseLine ----

TBaseLine::TBaseLine(QObject* owner) : TDrawObject(owner) { SetDistinctiveLastBtn(true); }

void TBaseLine::SetButtonCount(int) {}

void TBaseLine::SetArrow1(bool Value) {
  if (Value == fArrow1) return;
  fArrow1 = Value;
  CalcMargin();
}

void TBaseLine::SetArrow2(bool Value) {
  if (Value == fArrow2) return;
  fArrow2 = Value;
  CalcMargin();
}

bool TBaseLine::Grow(bool) { return false; }
bool TBaseLine::Shrink(bool) { return false; }

void TBaseLine::CalcMargin() {
  TDrawObject::CalcMargin();
  if (fArrow1 || fArrow2) {
    // Room for the arrow heads inside the control.
    SetMargin(std::max(Margin(), Pen()->Width() + 5));
    ResizeNeeded();
  }
}

void TBaseLine::SaveToPropStrings() {
  TDrawObject::SaveToPropStrings();
  if (fArrow1) AddPropString(QStringLiteral("Arrow1"), BoolToPropText(true));
  if (fArrow2) AddPropString(QStringLiteral("Arrow2"), BoolToPropText(true));
}

// ---- TConnector ----

TConnector::TConnector(QObject* owner) : TBaseLine(owner) { fAutoOrientation = false; }

TConnector::~TConnector() {
  SetConnection1(nullptr);
  SetConnection2(nullptr);
  Destroying();
}

void TConnector::SetConnection(TSolid*& end, TSolid* other, TSolid* Value) {
  if (Value == end) return;
  if (Value && Value == other) return;  // both ends never attach to one solid
  // The solid's list of its lines is also how a line hears that the solid goes.
  if (end) end->RemoveConnector(this);
  end = nullptr;
  if (!Value || !Value->CanConnect()) return;
  end = Value;
  Value->AddConnector(this);
  if (!BlockResize()) UpdateConnectionPoints(Value);
}

void TConnector::SetConnection1(TSolid* Value) { SetConnection(fConnection1, fConnection2, Value); }
void TConnector::SetConnection2(TSolid* Value) { SetConnection(fConnection2, fConnection1, Value); }

void TConnector::Notification(TComponent* component, TOperation op) {
  TBaseLine::Notification(component, op);
  if (op != opRemove || !component) return;
  // A solid being destroyed leaves the end free where it is.
  if (component == fConnection1)
    SetConnection1(nullptr);
  else if (component == fConnection2)
    SetConnection2(nullptr);
}

void TConnector::SetOrientation(TOrientation Value) {
  if (Value == fOrientation) return;
  fOrientation = Value;
  if (!BlockResize() && IsConnected()) UpdateConnectionPoints(nullptr);
  UpdateNeeded();
}

void TConnector::SetAutoOrientation(bool Value) {
  if (Value == fAutoOrientation) return;
  fAutoOrientation = Value;
  if (!BlockResize() && IsConnected()) UpdateConnectionPoints(nullptr);
}

namespace {
// In drawing coordinates, which is what the solids' "screen" points are.
TPoint SolidCentre(const TSolid* s) { return s->ClientToScreen(s->ObjectMidPoint()); }
}  // namespace

void TConnector::UpdateConnectionPoints(TSolid*) {
  // Off a surface the ends and the solids share no drawing to work in.
  if (!Parent()) return;
  if ((fConnection1 && !fConnection1->Parent()) || (fConnection2 && !fConnection2->Parent())) return;
  if (fQuadPtConnect) {
    UpdateQuadConnectionPoints();
  } else {
    TPoint& first = BtnPoints.front();
    TPoint& last = BtnPoints.back();
    if (fConnection1 && fConnection2) {
      // Each end aims at the centre of the other solid, whatever lies between.
      const TPoint c1 = SolidCentre(fConnection1), c2 = SolidCentre(fConnection2);
      first = ScreenToClient(fConnection1->ClosestScreenPt(c2));
      last = ScreenToClient(fConnection2->ClosestScreenPt(c1));
    } else if (fConnection1) {
      first = ScreenToClient(fConnection1->ClosestScreenPt(ClientToScreen(last)));
    } else if (fConnection2) {
      last = ScreenToClient(fConnection2->ClosestScreenPt(ClientToScreen(first)));
    }
  }
  UpdateMidPoints();
  ResizeNeeded();
}

void TConnector::UpdateQuadConnectionPoints() {
  const TPoint p1 = fConnection1 ? SolidCentre(fConnection1) : ClientToScreen(BtnPoints.front());
  const TPoint p2 = fConnection2 ? SolidCentre(fConnection2) : ClientToScreen(BtnPoints.back());
  TQuadConnection q1, q2;
  if (IsMostlyHorizontal(p1, p2)) {
    q1 = p1.X < p2.X ? qcRight : qcLeft;
    q2 = p1.X < p2.X ? qcLeft : qcRight;
  } else {
    q1 = p1.Y < p2.Y ? qcBottom : qcTop;
    q2 = p1.Y < p2.Y ? qcTop : qcBottom;
  }
  if (fConnection1) BtnPoints.front() = ScreenToClient(fConnection1->QuadScreenPt(q1));
  if (fConnection2) BtnPoints.back() = ScreenToClient(fConnection2->QuadScreenPt(q2));
}

void TConnector::UpdateMidPoints() {}

bool TConnector::GetCanMove() { return Focused() && !IsConnected(); }

bool TConnector::IsValidBtnDown(int BtnIdx) {
  // Attached ends belong to their solids.
  if (BtnIdx == 0 && fConnection1) return false;
  if (BtnIdx == ButtonCount() - 1 && fConnection2) return false;
  return true;
}

void TConnector::SaveToPropStrings() {
  TBaseLine::SaveToPropStrings();
  // The identifiers exist only while a document is written; without one there is nothing a
  // reader could resolve the reference to.
  if (fConnection1 && !fConnection1->StreamID().isEmpty())
    AddPropString(QStringLiteral("Connection1"), fConnection1->StreamID());
  if (fConnection2 && !fConnection2->StreamID().isEmpty())
    AddPropString(QStringLiteral("Connection2"), fConnection2->StreamID());
}

void TConnector::Rotate(int degrees) {
  // A connected line follows its solids and is not turned.
  if (!IsConnected()) TBaseLine::Rotate(degrees);
}

void TConnector::Resize() {
  TBaseLine::Resize();
  if (!BlockResize() && IsConnected()) UpdateConnectionPoints(nullptr);
}

void TConnector::MouseMove(TShiftState Shift, int X, int Y) {
  TBaseLine::MouseMove(Shift, X, Y);
  if ((Moving() && IsConnected()) || PressedBtnIdx() < 0) return;
  // Dragging the button next to an attached end turns that end towards it.
  if (PressedBtnIdx() == 1 && fConnection1)
    UpdateConnectionPoints(fConnection1);
  else if (PressedBtnIdx() == ButtonCount() - 2 && fConnection2)
    UpdateConnectionPoints(fConnection2);
}

// ---- dashed lines ----

std::optional<QPen> CreateUserStylePen(const TPen* Pen) {
  const int w = std::max(1, Pen->Width());
  const qreal dash = 3 * w, dot = w, gap = (3 * w) / 2;
  QList<qreal> pattern;
  switch (Pen->Style()) {
    case psDash:
      pattern = {dash, gap};
      break;
    case psDot:
      pattern = {dot, gap};
      break;
    case psDashDot:
      pattern = {dash, gap, dot, gap};
      break;
    case psDashDotDot:
      pattern = {dash, gap, dot, gap, dot, gap};
      break;
    default:
      return std::nullopt;
  }
  // Qt measures the pattern in pen widths.
  for (qreal& v : pattern) v /= w;
  QPen pen(QBrush(ToQColor(Pen->Color())), w);
  pen.setJoinStyle(Qt::RoundJoin);
  // A flat cap keeps every dash exactly as long as the pattern says; a round one would add
  // half a width at each end.
  pen.setCapStyle(Qt::FlatCap);
  pen.setDashPattern(pattern);
  return pen;
}

void PolylineStyled(TCanvas* Canvas, const std::vector<TPoint>& Points) {
  const TPen* pen = Canvas->Pen();
  std::optional<QPen> styled;
  if (pen->Width() > 1 && pen->Style() != psSolid) styled = CreateUserStylePen(pen);
  if (!styled) {
    Canvas->Polyline(Points);
    return;
  }
  const bool hadOverride = Canvas->HasOverridePen();
  const QPen previous = Canvas->MakeQPen();
  auto restore = [&] {
    if (hadOverride)
      Canvas->SetOverridePen(previous);
    else
      Canvas->ClearOverridePen();
  };
  Canvas->SetOverridePen(*styled);
  try {
    Canvas->Polyline(Points);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}
