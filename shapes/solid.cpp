#include "solid.h"

#include <algorithm>
#include <numbers>

#include "connector.h"
#include "geometry.h"
#include "props.h"
#include "proptext.h"

int NormalizeDegrees(int degrees) {
  int d = degrees % 360;
  return d < 0 ? d + 360 : d;
}

// ---- TSolid ----

int TSolid::SignedAngle() const {
  const int d = SavedInfo.AngleInDegrees;
  return d > 180 ? d - 360 : d;
}

void TSolid::TurnTo(int degrees) {
  const int d = NormalizeDegrees(degrees);
  if (d == SavedInfo.AngleInDegrees) return;
  BeginTransform();
  try {
    Rotate(d);
  } catch (...) {
    EndTransform();
    throw;
  }
  EndTransform();
}

TSolid::TSolid(QObject* owner) : TDrawObject(owner) { fCanConnect = true; }

TSolid::~TSolid() {
  Destroying();
  // The lines attached to it let go while this is still a whole solid; only then does the list
  // go. Each removes itself from the list as it lets go, so the walk is over a copy.
  if (fConnectorList) {
    const QList<TConnector*> list = *fConnectorList;
    for (TConnector* c : list) c->Notification(this, opRemove);
  }
  fConnectorList.reset();
}

void TSolid::AddConnector(TConnector* Connector) {
  if (!fConnectorList) fConnectorList = std::make_unique<QList<TConnector*>>();
  if (!fConnectorList->contains(Connector)) fConnectorList->append(Connector);
}

void TSolid::RemoveConnector(TConnector* Connector) {
  if (fConnectorList) fConnectorList->removeAll(Connector);
}

void TSolid::UpdateConnectors() {
  if (!fConnectorList) return;
  // A connector may detach itself while it recomputes; work on a copy.
  const QList<TConnector*> list = *fConnectorList;
  for (TConnector* c : list) c->UpdateConnectionPoints(this);
}

void TSolid::Resize() {
  TDrawObject::Resize();
  UpdateConnectors();
}

void TSolid::BoundsRefitted() { UpdateConnectors(); }

TPoint TSolid::ClosestScreenPt(TPoint FromScreenPt) {
  const TPoint M = ObjectMidPoint();
  if (ButtonCount() == 1) return ClientToScreen(M);
  const TPoint P = ScreenToClient(FromScreenPt);
  const TPoint& b0 = BtnPoints[0];
  const TPoint& b1 = BtnPoints[1];
  const int l = std::min(b0.X, b1.X), r = std::max(b0.X, b1.X);
  const int t = std::min(b0.Y, b1.Y), b = std::max(b0.Y, b1.Y);
  const TPoint TL(l, t), TR(r, t), BL(l, b), BR(r, b);
  if (TR == M || P == M) return ClientToScreen(M);

  // The diagonal through the top-right corner splits the directions into the four sides.
  const float a1 = PtAngle(M, P);
  const float a2 = PtAngle(M, TR);
  constexpr double pi = std::numbers::pi;
  TPoint c1, c2;
  if (a1 < a2 || a1 > 2 * pi - a2) {
    c1 = TR, c2 = BR;
  } else if (a1 < pi - a2) {
    c1 = TL, c2 = TR;
  } else if (a1 < pi + a2) {
    c1 = TL, c2 = BL;
  } else {
    c1 = BL, c2 = BR;
  }
  TPoint R;
  IntersectLines(c1, c2, M, P, R);
  // The end lies on the side: a centre away from the box (its buttons crossed over) would
  // otherwise put it far along the side's line.
  R = TPoint(std::clamp(R.X, l, r), std::clamp(R.Y, t, b));
  return ClientToScreen(R);
}

TPoint TSolid::QuadScreenPt(TQuadConnection QuadConnect) {
  TPoint Q;
  switch (QuadConnect) {
    case qcLeft:
      Q = TPoint(0, Height() / 2);
      break;
    case qcTop:
      Q = TPoint(Width() / 2, 0);
      break;
    case qcRight:
      Q = TPoint(Width(), Height() / 2);
      break;
    case qcBottom:
      Q = TPoint(Width() / 2, Height());
      break;
  }
  return ClosestScreenPt(ClientToScreen(Q));
}

// ---- TSolidWithText ----

TSolidWithText::TSolidWithText(QObject* owner) : TSolid(owner) {
  fPadding = 4;
  fStrings.OwnerChanged = [this] { UpdateNeeded(); };
  SetParentFont(true);
}

TSolidWithText::~TSolidWithText() { Destroying(); }

int TSolidWithText::Angle() const { return SignedAngle(); }

void TSolidWithText::SetAngle(int Value) { TurnTo(Value); }

void TSolidWithText::ButtonsRescaled() {
  // Upright, the scaled outline is what reading keeps; turned, reading derives it from the
  // corners and the angle, which scaling the turned points does not reproduce.
  if (SavedInfo.AngleInDegrees == 0) return;
  UpdateOutlinePts();
  ResizeNeeded();
}

void TSolidWithText::SetStrings(TStrings* v) {
  if (v) fStrings.Assign(v);
}

void TSolidWithText::SetPadding(int v) {
  if (v == fPadding) return;
  fPadding = v;
  UpdateNeeded();
}

bool TSolidWithText::ResizeObjectToFitText() { return false; }

void TSolidWithText::DrawBtn(TPoint BtnPt, int BtnIdx, bool Pressed, bool LastBtn) {
  // Only the two corners of the text box are handles; further buttons are the shape's own.
  if (BtnIdx == 0 || BtnIdx == 1) TSolid::DrawBtn(BtnPt, BtnIdx, Pressed, LastBtn);
}

bool TSolidWithText::IsValidBtnDown(int BtnIdx) { return BtnIdx == 0 || BtnIdx == 1; }

void TSolidWithText::DoBtnMove(int BtnIdx, TPoint NewPt) {
  // The top-left corner never passes the bottom-right one, nor the other way round.
  if (BtnIdx == 0)
    NewPt = TPoint(std::min(NewPt.X, BtnPoints[1].X), std::min(NewPt.Y, BtnPoints[1].Y));
  else
    NewPt = TPoint(std::max(NewPt.X, BtnPoints[0].X), std::max(NewPt.Y, BtnPoints[0].Y));
  TSolid::DoBtnMove(BtnIdx, NewPt);
}

void TSolidWithText::Rotate(int degrees) {
  if (!SavedInfo.isTransforming) throw EToolkitError("Error: Rotate() without BeginTransform().");
  const int d = NormalizeDegrees(degrees);
  if (d == SavedInfo.AngleInDegrees) return;
  // The buttons stay; the subclasses draw outline and text turned by the angle.
  SavedInfo.AngleInDegrees = d;
  ResizeNeeded();
}

void TSolidWithText::SaveToPropStrings() {
  TSolid::SaveToPropStrings();
  if (fStrings.Count() > 0) {
    AddPropString(QStringLiteral("Strings"), QStringLiteral("{"));
    for (const QString& line : fStrings.List()) AddPropTextLine(line);
    AddPropString(QString(), QStringLiteral("}"));
  }
  if (!fAction.isEmpty()) AddPropString(QStringLiteral("Action"), fAction);
  AddPropNumber(QStringLiteral("Padding"), fPadding);
  AddPropFont(Font());
  AddPropNumber(QStringLiteral("Angle"), Angle());
}

void TSolidWithText::TextOutRotated(TCanvas* Canvas, int X, int Y, const QString& Text) {
  if (!Canvas || Text.isEmpty()) return;
  TFont* font = Canvas->Font();
  TFont saved;
  saved.Assign(font);
  const int angle = Angle();
  font->SetOrientation(-10 * angle);
  const TPoint C = MidPt(BtnPoints[0], BtnPoints[1]);
  const TPoint R = RotatePt(TPoint(X, Y), C, angle * std::numbers::pi / 180);
  try {
    Canvas->TextOut(R.X, R.Y, Text);
  } catch (...) {
    font->Assign(&saved);
    throw;
  }
  font->Assign(&saved);
}
