#include "arcpointpic.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "connector.h"
#include "docfile.h"
#include "geometry.h"
#include "toolkit/atomicfile.h"
#include "tstrings.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The offset of the point at distance R in direction A (radians, y axis pointing up).
TPoint RadialOffset(int R, double A) { return TPoint(Round(std::cos(A) * R), -Round(R * std::sin(A))); }

TPoint Plus(TPoint a, TPoint b) { return TPoint(a.X + b.X, a.Y + b.Y); }

// The bottom-left pixel as 0x00BBGGRR: the colour a picture takes as transparent.
TColor BottomLeftColor(const QImage& img) {
  const QRgb v = img.pixel(0, img.height() - 1);
  return RGB(qRed(v), qGreen(v), qBlue(v));
}

// The rotation of an open transform: turning outside one is a programming error.
void RequireTransform(const TSavedSizeInfo& info, const char* message) {
  if (!info.isTransforming) throw EToolkitError(message);
}

}  // namespace

// ---- TArc ----

TArc::TArc(QObject* owner) : TSolid(owner) {
  fAngle1 = 45;
  fAngle2 = 0;
  SaveSizeInfo();
}

void TArc::SetAngle1(int Value) {
  Value = NormalizeDegrees(Value);
  if (Value == fAngle1) return;
  fAngle1 = Value;
  UpdateNeeded();
}

void TArc::SetAngle2(int Value) {
  Value = NormalizeDegrees(Value);
  if (Value == fAngle2) return;
  fAngle2 = Value;
  UpdateNeeded();
}

void TArc::SetRegular(bool Value) {
  if (Value == fRegular) return;
  fRegular = Value;
  // A document being read already holds the shape it was saved with.
  if (!fRegular || BlockResize()) return;
  BtnPoints[1].Y = BtnPoints[0].Y + (BtnPoints[1].X - BtnPoints[0].X);
  ResizeNeeded();
}

void TArc::DrawObject(TCanvas* Canvas, bool) {
  const TPoint& b0 = BtnPoints[0];
  const TPoint& b1 = BtnPoints[1];
  const TPoint C = MidPt(b0, b1);
  // Radius 100 only fixes the directions of the two radials.
  const TPoint S = Plus(C, RadialOffset(100, fAngle1 * kPi / 180));
  const TPoint E = Plus(C, RadialOffset(100, fAngle2 * kPi / 180));
  Canvas->Pie(b0.X, b0.Y, b1.X, b1.Y, S.X, S.Y, E.X, E.Y);
}

void TArc::DoBtnMove(int BtnIdx, TPoint NewPt) {
  if (!fRegular) {
    TSolid::DoBtnMove(BtnIdx, NewPt);
    return;
  }
  // A circle follows the pointer's X only; the box stays square.
  if (BtnIdx == 1)
    BtnPoints[1] = TPoint(NewPt.X, BtnPoints[0].Y + (NewPt.X - BtnPoints[0].X));
  else
    BtnPoints[0] = TPoint(NewPt.X, BtnPoints[1].Y - (BtnPoints[1].X - NewPt.X));
  ResizeNeeded();
}

void TArc::BeginTransform() {
  TSolid::BeginTransform();
  fCurrRotAngle = 0;
}

void TArc::Rotate(int degrees) {
  RequireTransform(SavedInfo, "Error: Rotate() without BeginRotate().");
  const int A = NormalizeDegrees(degrees);
  if (A == fCurrRotAngle) return;
  const int P = fCurrRotAngle;
  fCurrRotAngle = A;
  SetAngle1(A + fAngle1 - P);
  SetAngle2(A + fAngle2 - P);
  UpdateNeeded();
}

void TArc::SaveToPropStrings() {
  TSolid::SaveToPropStrings();
  AddPropString(QStringLiteral("Angle1"), QString::number(fAngle1));
  AddPropString(QStringLiteral("Angle2"), QString::number(fAngle2));
  if (fRegular) AddPropString(QStringLiteral("Regular"), QStringLiteral("True"));
}

// ---- TSolidPoint ----

TSolidPoint::TSolidPoint(QObject* owner) : TSolid(owner) {
  SetBtnCount(1);
  Pen()->SetWidth(3);  // recomputes the margin through CalcMargin
  const int m = Margin();
  SetBounds(0, 0, 2 * m, 2 * m);  // sizes the off-screen bitmap too
  BtnPoints[0] = TPoint(m, m);
  SaveSizeInfo();
}

void TSolidPoint::CalcMargin() {
  const int m = std::max(std::abs(ShadowSize()), 2) + Pen()->Width() * 3 / 2;
  SetMargin(std::max(m, ButtonSize() + 2));
  ResizeNeeded();
}

void TSolidPoint::DrawObject(TCanvas* Canvas, bool) {
  const int R = Canvas->Pen()->Width() - 1;
  if (R < 2) return;
  const TPoint& c = BtnPoints[0];
  Canvas->Brush()->SetColor(Canvas->Pen()->Color());
  Canvas->Ellipse(c.X - R, c.Y - R, c.X + R, c.Y + R);
}

void TSolidPoint::AddConnector(TConnector* Connector) {
  TSolid::AddConnector(Connector);
  // A connector that still carries its document identifier is being read: the document's
  // stacking order is restored as it was saved, not rearranged by the attachments.
  if (!Connector || !Connector->StreamID().isEmpty()) return;
  for (TSolid* end : {Connector->Connection1(), Connector->Connection2()})
    if (auto* point = qobject_cast<TSolidPoint*>(end)) point->BringToFront();
}

// ---- RotateBitmap ----

void RotateBitmap(const QImage& Src, QImage& Dst, double Angle) {
  if (Src.isNull()) return;
  QImage src = Src;
  // Pixels smaller than a byte are turned as bytes of a palette image.
  if (src.depth() == 1 || src.depth() == 4) src = src.convertToFormat(QImage::Format_Indexed8);
  const int depth = src.depth();
  if (depth < 8 || depth % 8 != 0) return;
  const int bpp = depth / 8;
  Dst = src;
  const int W = src.width(), H = src.height();
  const float s = std::sin(static_cast<float>(Angle)), c = std::cos(static_cast<float>(Angle));
  const int W2 = std::abs(Round(H * s)) + std::abs(Round(W * c));
  const int H2 = std::abs(Round(W * s)) + std::abs(Round(H * c));
  if (std::abs(Angle) * std::max(W, H) <= 1) return;
  if (W2 <= 0 || H2 <= 0 || static_cast<qint64>(W2) * H2 > TBitmap::kMaxBitmapPixels) return;
  QImage out(W2, H2, src.format());
  if (out.isNull()) return;  // no memory for it: the unturned copy stays
  out.setColorTable(src.colorTable());
  out.setDotsPerMeterX(src.dotsPerMeterX());
  out.setDotsPerMeterY(src.dotsPerMeterY());
  const uchar* outside = src.constScanLine(H - 1);  // the bottom-left pixel
  for (int y = H2 - 1; y >= 0; --y) {
    uchar* row = out.scanLine(y);
    const int dy = 2 * y - H2 + 1;
    for (int x = W2 - 1; x >= 0; --x) {
      const int dx = 2 * x - W2 + 1;
      const int sx = (Round(dx * static_cast<double>(c) - dy * static_cast<double>(s)) + W - 1) / 2;
      const int sy = (Round(dx * static_cast<double>(s) + dy * static_cast<double>(c)) + H - 1) / 2;
      const bool inside = sx >= 0 && sx < W && sy >= 0 && sy < H;
      const uchar* from = inside ? src.constScanLine(sy) + static_cast<qsizetype>(sx) * bpp : outside;
      std::memcpy(row + static_cast<qsizetype>(x) * bpp, from, bpp);
    }
  }
  Dst = out;
}

// ---- TPic ----

TPic::TPic(QObject* owner)
    : TSolid(owner), fPic(std::make_unique<TBitmap>()), fData(std::make_unique<TMemoryStream>()) {
  SetDataStream(fData.get());
  fTransparent = true;
  fPic->Transparent = true;
  Pen()->SetWidth(1);
  SetShadowSize(0);
  SaveSizeInfo();
}

TPic::~TPic() {
  Destroying();
  SetDataStream(nullptr);
}

int TPic::angle() const { return SignedAngle(); }

void TPic::SetAngle(int Value) { TurnTo(Value); }

void TPic::SetStretch(bool Value) {
  if (Value == fStretch) return;
  fStretch = Value;
  if (!fStretch && fPic->Width() > 0 && !BlockResize()) {
    BtnPoints[1] = TPoint(BtnPoints[0].X + fPic->Width(), BtnPoints[0].Y + fPic->Height());
    ResizeNeeded();
  } else {
    UpdateNeeded();
  }
}

void TPic::SetTransparent(bool Value) {
  if (Value == fTransparent) return;
  fTransparent = Value;
  fPic->Transparent = Value;
  UpdateNeeded();
}

void TPic::SetTightConnections(bool Value) {
  if (Value == fTightConnections) return;
  fTightConnections = Value;
  // The attached lines move to their new ends at the next refit.
  if (ConnectorList() && !ConnectorList()->isEmpty()) ResizeNeeded();
}

void TPic::SetPicture(const QImage& Image) {
  fPic->SetImage(Image);
  if (!fPic->Empty()) fPic->TransparentColor = BottomLeftColor(fPic->Image());
}

void TPic::FitBoxToPicture() {
  BtnPoints[1] = TPoint(BtnPoints[0].X + fPic->Width(), BtnPoints[0].Y + fPic->Height());
  FitBoundsToBtns();
}

void TPic::LoadPicFromData() {
  TBitmap decoded;
  if (decoded.LoadFromData(fData->Data())) {
    fUnturned = decoded.Image();
    SetPicture(fUnturned);
    // New bytes show unturned; an angle kept from the old picture would turn them again on
    // the next reading of the document.
    SavedInfo.AngleInDegrees = 0;
    if (!fStretch && !BlockResize()) FitBoxToPicture();
  } else {
    // Not a picture: nothing is shown and the broken bytes are not saved again.
    fData->Clear();
    fUnturned = QImage();
    SetPicture(QImage());
    SavedInfo.AngleInDegrees = 0;
  }
  fData->SetPosition(0);
  UpdateNeeded();
}

void TPic::BinaryDataLoaded() { LoadPicFromData(); }

void TPic::LoadPicFromFile(const QString& FileName) {
  QFile f(FileName);
  // Larger than any picture we would decode: refuse it before reading it into memory.
  if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxDataBlockSize) return;
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) return;
  fData->Clear();
  fData->Write(bytes);
  fData->SetPosition(0);
  LoadPicFromData();
}

bool TPic::SavePicToFile(const QString& FileName, QString* reason) {
  if (fData->Size() == 0) {
    if (reason) *reason = QStringLiteral("The object holds no picture.");
    return false;
  }
  return WriteFileAtomically(FileName, fData->Data(), reason);
}

bool TPic::MergeDrawObjImage(TDrawObject* DrawObj, TColor TransparentClr) {
  if (!DrawObj || DrawObj == this || !DrawObj->Visible() || DrawObj->Parent() != Parent()) return false;
  DrawObj->PreparePaint();  // its bounds as they will be painted
  const int m = Margin();
  const int L = Left(), T = Top(), W = Width(), H = Height();
  const int X0 = fPic->Width() == 0 || DrawObj->Left() < L + m ? DrawObj->Left() : L + m;
  const int Y0 = fPic->Height() == 0 || DrawObj->Top() < T + m ? DrawObj->Top() : T + m;
  const qint64 WM = std::max<qint64>(qint64(L) + W - m, qint64(DrawObj->Left()) + DrawObj->Width()) - X0;
  const qint64 HM = std::max<qint64>(qint64(T) + H - m, qint64(DrawObj->Top()) + DrawObj->Height()) - Y0;
  // Objects so far apart that the merged picture could not be held are not merged.
  if (WM <= 0 || HM <= 0 || WM * HM > TBitmap::kMaxBitmapPixels) return false;

  TBitmap merged;
  merged.SetSize(static_cast<int>(WM), static_cast<int>(HM));
  if (merged.Empty()) return false;
  TCanvas* c = merged.Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(TransparentClr);
  c->FillRect(TRect(0, 0, merged.Width(), merged.Height()));
  c->Draw(L + m - X0, T + m - Y0, fPic.get());
  c->Draw(DrawObj->Left() - X0, DrawObj->Top() - Y0, DrawObj->Bitmap());
  c->Release();

  fUnturned = merged.Image();
  SetPicture(fUnturned);
  // The stream now holds the merged picture as shown, so it starts unturned.
  SavedInfo.AngleInDegrees = 0;
  fData->Clear();
  fData->Write(fPic->SaveToBmpData());
  fData->SetPosition(0);

  SetBounds(X0 - m, Y0 - m, static_cast<int>(WM) + 2 * m, static_cast<int>(HM) + 2 * m);
  BtnPoints[0] = TPoint(m, m);
  BtnPoints[1] = TPoint(Width() - m, Height() - m);
  SaveSizeInfo();
  ResizeNeeded();
  UpdateNeeded();
  return true;
}

void TPic::DrawObject(TCanvas* Canvas, bool IsShadow) {
  if (IsShadow) return;  // a picture casts no shadow
  const TPoint& b0 = BtnPoints[0];
  const TPoint& b1 = BtnPoints[1];
  const bool flipX = b1.X < b0.X, flipY = b1.Y < b0.Y;
  if (!flipX && !flipY) {
    Canvas->StretchDraw(TRect(b0.X, b0.Y, b1.X, b1.Y), fPic.get());
    return;
  }
  // A box stretched past its other corner shows the picture mirrored, as a stretch to
  // negative extents does; painting into the inverted rectangle would show nothing.
  if (fPic->Empty()) return;
  TBitmap mirrored;
  mirrored.SetImage(fPic->Image().mirrored(flipX, flipY));
  mirrored.Transparent = fPic->Transparent;
  mirrored.TransparentColor = fPic->TransparentColor;
  Canvas->StretchDraw(
      TRect(std::min(b0.X, b1.X), std::min(b0.Y, b1.Y), std::max(b0.X, b1.X), std::max(b0.Y, b1.Y)),
      &mirrored);
}

bool TPic::IsValidBtnDown(int) { return fStretch; }

TPoint TPic::ClosestScreenPt(TPoint FromScreenPt) {
  const TPoint R = TSolid::ClosestScreenPt(FromScreenPt);
  if (!fTightConnections || !fPic->Transparent || fStretch || fPic->Empty()) return R;
  const QImage& img = fPic->Image();
  const int pw = img.width(), ph = img.height();
  const QRgb K = [this] {
    const TColor t = ColorToRGB(fPic->TransparentColor);
    return qRgb(GetRValue(t), GetGValue(t), GetBValue(t)) & 0xFFFFFF;
  }();
  const int m = Margin();
  auto inPicture = [pw, ph](TPoint p) {
    return TPoint(std::clamp(p.X, 0, pw - 1), std::clamp(p.Y, 0, ph - 1));
  };
  const TPoint c = ScreenToClient(R);
  TPoint P = inPicture(TPoint(c.X - m, c.Y - m));
  // The midpoint in client coordinates, compared with picture coordinates as it is; kept
  // inside the picture so the walk never leaves it.
  const TPoint M = inPicture(ObjectMidPoint());

  const bool left = P.X < M.X, above = P.Y < M.Y;
  const float k0 = P.X != M.X ? static_cast<float>(P.Y - M.Y) / static_cast<float>(P.X - M.X) : 0.0f;
  // Each step moves one pixel; the bound only guards against a walk that cannot settle.
  for (qint64 steps = 4 * (qint64(pw) + ph); steps > 0 && P != M; --steps) {
    if ((img.pixel(P.X, P.Y) & 0xFFFFFF) != K) break;
    if (P.X == M.X) {
      P.Y += P.Y < M.Y ? 1 : -1;
    } else {
      const float k = static_cast<float>(P.Y - M.Y) / static_cast<float>(P.X - M.X);
      if (left && above) {
        if (k0 > k)
          ++P.X;
        else
          ++P.Y;
      } else if (left) {
        if (k0 >= k)
          --P.Y;
        else
          ++P.X;
      } else if (above) {
        if (k0 >= k)
          ++P.Y;
        else
          --P.X;
      } else {
        if (k0 > k)
          --P.X;
        else
          --P.Y;
      }
    }
    P = inPicture(P);
  }
  return ClientToScreen(TPoint(P.X + m, P.Y + m));
}

void TPic::Rotate(int degrees) {
  RequireTransform(SavedInfo, "Error: Rotate() without BeginTransform().");
  const int D = NormalizeDegrees(degrees);
  if (D == SavedInfo.AngleInDegrees) return;
  SavedInfo.AngleInDegrees = D;
  if (fUnturned.isNull()) return;  // nothing to turn
  QImage turned = fUnturned;
  if (D != 0) RotateBitmap(fUnturned, turned, (360 - D) * kPi / 180);
  fPic->SetImage(turned);
  // The corners the turn uncovers carry the unturned picture's transparent colour.
  fPic->TransparentColor = BottomLeftColor(fUnturned);
  if (!BlockResize()) {
    BtnPoints[1] = TPoint(BtnPoints[0].X + fPic->Width(), BtnPoints[0].Y + fPic->Height());
    ResizeNeeded();
  }
  UpdateNeeded();
}

void TPic::SaveToPropStrings() {
  TSolid::SaveToPropStrings();
  if (angle() != 0) AddPropString(QStringLiteral("Angle"), QString::number(angle()));
  if (fStretch) AddPropString(QStringLiteral("Stretch"), QStringLiteral("True"));
  if (fTightConnections) AddPropString(QStringLiteral("TightConnections"), QStringLiteral("True"));
}
