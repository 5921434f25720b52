#include "arcpointpic.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "connector.h"
#include "docfile.h"
#include "geometry.h"
#include "proptext.h"
#include "toolkit/atomicfile.h"
#include "tstrings.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The offset of the point at distance R in direction A (radians, y axis pointing up).
TPoint RadialOffset(int R, double A) { return TPoint(Round(std::cos(A) * R), -Round(R * std::sin(A))); }

TPoint Plus(TPoint a, TPoint b) { return TPoint(a.X + b.X, a.Y + b.Y); }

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
  // While a document is read, its stacking order is restored as it was saved, not
  // rearranged by the attachments (a line without an identifier of its own included).
  if (!Connector || DocumentReadInProgress()) return;
  for (TSolid* end : {Connector->Connection1(), Connector->Connection2()})
    if (auto* point = qobject_cast<TSolidPoint*>(end)) point->BringToFront();
}

// ---- RotateBitmap ----

// The same sums as RotateBitmap's.
QSize TurnedSize(QSize Size, double Angle) {
  const int W = Size.width(), H = Size.height();
  if (std::abs(Angle) * std::max(W, H) <= 1) return Size;
  const float s = std::sin(static_cast<float>(Angle)), c = std::cos(static_cast<float>(Angle));
  const int W2 = std::abs(Round(H * s)) + std::abs(Round(W * c));
  const int H2 = std::abs(Round(W * s)) + std::abs(Round(H * c));
  // A turned picture too large to hold stays unturned.
  if (W2 <= 0 || H2 <= 0 || static_cast<qint64>(W2) * H2 > TBitmap::kMaxBitmapPixels) return Size;
  return QSize(W2, H2);
}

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

namespace {
// Pictures up to this many pixels are always decoded whole, however small they are drawn: it
// costs little, and a stretched drawing then samples the picture itself. Larger ones are
// decoded at no more than the size they are drawn at.
constexpr qint64 kWholePicturePixels = qint64(4) << 20;

// The picture's turn in radians, as RotateBitmap takes it, for a stored angle in degrees.
double TurnRadians(int degrees) { return (360 - degrees) * kPi / 180; }
}  // namespace

TPic::TPic(QObject* owner) : TSolid(owner), fData(std::make_unique<TMemoryStream>()) {
  SetDataStream(fData.get());
  fTransparent = true;
  Pen()->SetWidth(1);
  SetShadowSize(0);
  SaveSizeInfo();
}

TPic::~TPic() {
  Destroying();
  SetDataStream(nullptr);
  if (fSource) TPictureCache::Instance().Forget(fSource);
}

int TPic::angle() const { return SignedAngle(); }

void TPic::SetAngle(int Value) { TurnTo(Value); }

void TPic::SetStretch(bool Value) {
  if (Value == fStretch) return;
  fStretch = Value;
  const QSize size = PictureSize();
  if (!fStretch && size.width() > 0 && !BlockResize()) {
    BtnPoints[1] = TPoint(BtnPoints[0].X + size.width(), BtnPoints[0].Y + size.height());
    ResizeNeeded();
  } else {
    UpdateNeeded();
  }
}

void TPic::SetTransparent(bool Value) {
  if (Value == fTransparent) return;
  fTransparent = Value;
  UpdateNeeded();
}

void TPic::SetTightConnections(bool Value) {
  if (Value == fTightConnections) return;
  fTightConnections = Value;
  // The attached lines move to their new ends at the next refit.
  if (ConnectorList() && !ConnectorList()->isEmpty()) ResizeNeeded();
}

QSize TPic::PictureSize() const {
  if (fSize.isEmpty()) return QSize();
  const int D = SavedInfo.AngleInDegrees;
  return D == 0 ? fSize : TurnedSize(fSize, TurnRadians(D));
}

QImage TPic::Picture() { return Shown(PictureSize(), false); }

TColor TPic::PictureTransparentColor() {
  if (!fKey) Picture();
  const QRgb k = fKey.value_or(0);
  return RGB(qRed(k), qGreen(k), qBlue(k));
}

QImage TPic::Shown(QSize size, bool keyed) {
  if (fSize.isEmpty() || fUndecodable || size.isEmpty()) return QImage();
  TPictureCache& cache = TPictureCache::Instance();
  // Each angle and each transparency is an image of its own.
  const TPictureCache::TKey key{fSource, SavedInfo.AngleInDegrees * 2 + (keyed ? 1 : 0), size};
  QImage img = cache.Find(key);
  if (img.isNull()) {
    img = Decode(size, keyed);
    if (img.isNull()) {
      fUndecodable = true;
      return QImage();
    }
    cache.Keep(key, img);
  }
  return img;
}

QImage TPic::Decode(QSize size, bool keyed) {
  const int D = SavedInfo.AngleInDegrees;
  const QSize whole = PictureSize();
  QRgb bottomLeft = 0;
  QImage img;
  if (D == 0) {
    img = DecodePicture(fData->Data(), size, &bottomLeft);
  } else {
    // Turned from the whole unturned picture, so every angle samples the picture itself. That
    // is kept too (as the unturned picture in its own colours): the next angle starts from it.
    TPictureCache& cache = TPictureCache::Instance();
    const TPictureCache::TKey unturnedKey{fSource, 0, fSize};
    QImage unturned = cache.Find(unturnedKey);
    if (unturned.isNull()) {
      unturned = DecodePicture(fData->Data()).convertToFormat(QImage::Format_RGB32);
      cache.Keep(unturnedKey, unturned);
    }
    if (!unturned.isNull()) {
      bottomLeft = unturned.pixel(0, unturned.height() - 1);
      RotateBitmap(unturned, img, TurnRadians(D));
    }
    if (!img.isNull() && size != whole) img = img.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  if (img.isNull()) return img;
  fKey = bottomLeft & 0xFFFFFF;
  // In place where the format allows: a large picture is not held twice while it is made.
  img.convertTo(QImage::Format_RGB32);
  return keyed ? KeyedImage(std::move(img), *fKey) : img;
}

void TPic::NewContent() {
  TPictureCache& cache = TPictureCache::Instance();
  if (fSource) cache.Forget(fSource);
  fSource = TPictureCache::NewSource();
  fUndecodable = false;
  fKey.reset();
}

void TPic::FitBoxToPicture() {
  const QSize size = PictureSize();
  BtnPoints[1] = TPoint(BtnPoints[0].X + size.width(), BtnPoints[0].Y + size.height());
  FitBoundsToBtns();
}

void TPic::LoadPicFromData() {
  NewContent();
  // New bytes show unturned; an angle kept from the old picture would turn them again on
  // the next reading of the document.
  SavedInfo.AngleInDegrees = 0;
  fSize = PictureFileSize(fData->Data());
  // Bytes this program cannot show are kept all the same: they are the user's picture, and
  // another program, or a later version of this one, may show them.
  if (qint64(fSize.width()) * fSize.height() > kMaxPicturePixels) fSize = QSize();
  if (!fSize.isEmpty() && !fStretch && !BlockResize()) FitBoxToPicture();
  fData->SetPosition(0);
  UpdateNeeded();
}

void TPic::BinaryDataLoaded() { LoadPicFromData(); }

void TPic::LoadPicFromFile(const QString& FileName) {
  QFile f(FileName);
  // Larger than any picture we would decode: refuse it before reading it into memory.
  if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxDataBlockSize) return;
  QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) return;
  // A file chosen as a picture that is none, or that no size of ours could show, leaves the
  // object empty rather than holding bytes nobody can see.
  const QSize size = PictureFileSize(bytes);
  if (size.isEmpty() || qint64(size.width()) * size.height() > kMaxPicturePixels) bytes.clear();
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
  const QSize size = PictureSize();
  const int X0 = size.width() == 0 || DrawObj->Left() < L + m ? DrawObj->Left() : L + m;
  const int Y0 = size.height() == 0 || DrawObj->Top() < T + m ? DrawObj->Top() : T + m;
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
  const int px = L + m - X0, py = T + m - Y0;
  c->StretchDrawImage(TRect(px, py, px + size.width(), py + size.height()), Shown(size, fTransparent));
  c->Draw(DrawObj->Left() - X0, DrawObj->Top() - Y0, DrawObj->Bitmap());
  c->Release();

  // The stream now holds the merged picture as shown, so it starts unturned.
  fData->Clear();
  fData->Write(merged.SaveToBmpData());
  fData->SetPosition(0);
  NewContent();
  SavedInfo.AngleInDegrees = 0;
  fSize = merged.Image().size();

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
  const QSize whole = PictureSize();
  QPainter* painter = Canvas->Painter();
  if (whole.isEmpty() || !painter) return;
  const TPoint& b0 = BtnPoints[0];
  const TPoint& b1 = BtnPoints[1];
  const TRect box(std::min(b0.X, b1.X), std::min(b0.Y, b1.Y), std::max(b0.X, b1.X), std::max(b0.Y, b1.Y));
  QSize size = whole;
  if (qint64(whole.width()) * whole.height() > kWholePicturePixels) {
    // The size the box covers on the device, the view's zoom included.
    const QTransform t = painter->worldTransform();
    const double sx = std::hypot(t.m11(), t.m12()), sy = std::hypot(t.m21(), t.m22());
    size = QSize(std::clamp(static_cast<int>(std::ceil((box.Right - box.Left) * sx)), 1, whole.width()),
                 std::clamp(static_cast<int>(std::ceil((box.Bottom - box.Top) * sy)), 1, whole.height()));
  }
  QImage img = Shown(size, fTransparent);
  if (img.isNull()) return;  // bytes we cannot show: the empty picture
  // A box stretched past its other corner shows the picture mirrored, as a stretch to
  // negative extents does; painting into the inverted rectangle would show nothing.
  const bool flipX = b1.X < b0.X, flipY = b1.Y < b0.Y;
  if (flipX || flipY) img = img.mirrored(flipX, flipY);
  Canvas->StretchDrawImage(box, img);
}

bool TPic::IsValidBtnDown(int) { return fStretch; }

TPoint TPic::ClosestScreenPt(TPoint FromScreenPt) {
  const TPoint R = TSolid::ClosestScreenPt(FromScreenPt);
  if (!fTightConnections || !fTransparent || fStretch) return R;
  const QImage img = Picture();
  if (img.isNull()) return R;
  const int pw = img.width(), ph = img.height();
  if (!fKey) return R;
  const QRgb K = *fKey;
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
  if (fSize.isEmpty()) return;  // nothing to turn
  // The turned picture is made when it is next drawn; its size is known now.
  if (!BlockResize()) {
    const QSize size = PictureSize();
    BtnPoints[1] = TPoint(BtnPoints[0].X + size.width(), BtnPoints[0].Y + size.height());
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
