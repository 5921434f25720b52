/*
 * Implements the base diagram object: its buttons are points in client coordinates, and the
 * control's bounds are fitted around them with a margin. Setters either mark the image stale
 * (UpdateNeeded) or recompute the margin, which defers a refit (ResizeNeeded) that PreparePaint or
 * Paint carries out through FitBoundsToBtns. Drawing goes into a cached bitmap, or, for objects
 * too large to keep an image or drawing straight onto the surface, into small probe images drawn
 * afresh for each paint or hit test. Resize scales the buttons from the SavedInfo snapshot. Rotate
 * and Zoom also work from that snapshot and must run between BeginTransform and EndTransform.
 */
#include "drawobject.h"

#include <algorithm>

#include "geometry.h"

namespace {
// Restores something on every way out of a scope, the error path included.
template <class F>
class Finally {
 public:
  explicit Finally(F f) : fF(std::move(f)) {}
  // The stored callable runs in the destructor, so the restore happens even when drawing or
  // SetBounds throws.
  ~Finally() { fF(); }
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;

 private:
  F fF;
};
}  // namespace

// Only a top-level widget's valid "Color" property counts; a null owner, a non-window owner or a
// missing property gives clBtnFace.
TColor OwnerFormColor(QObject* owner) {
  if (auto* w = qobject_cast<QWidget*>(owner); w && w->isWindow()) {
    QVariant c = owner->property("Color");
    if (c.isValid()) return c.toInt();
  }
  return clBtnFace;
}

// With pen width 2, shadow -2 and button size 4, CalcMargin gives max(4+2, 1+2) = 6, so the two
// buttons start at (6,6) and (94,94) of the 100 by 100 object.
TDrawObject::TDrawObject(QObject* owner) : TControl(owner) {
  fPen.SetWidth(2);
  // Connected only now, so setting the default width above does not recompute the margin.
  fPen.OwnerChanged = [this] { CalcMargin(); };
  // The button count is set before anything reads BtnPoints; it also sizes the saved snapshot to
  // match.
  SetBtnCount(2);
  SavedInfo.ZoomAsPercent = 100;
  fBtnSize = 4;
  fMargin = 2;
  fPressedBtnIdx = -1;
  fDistinctiveLastBtn = false;
  fUseHitTest = true;
  fCanFocus = true;
  SetColorValue(clWhite);
  fBitmap.Transparent = true;
  fBitmap.TransparentColor = OwnerFormColor(owner);
  fBitmap.SetAlphaTransparency(true);
  fColorShadow = clWhite;
  fShadowSize = -2;
  fBitmap.SetSize(100, 100);
  SetBounds(0, 0, 100, 100);
  // Runs once the pen width, button size and shadow size are all set, and overwrites the margin of
  // 2 set above.
  CalcMargin();
  BtnPoints[0] = TPoint(fMargin, fMargin);
  BtnPoints[1] = TPoint(Width() - fMargin, Height() - fMargin);
  fUpdateNeeded = true;
}

TDrawObject::~TDrawObject() { Destroying(); }

// ---- properties ----

void TDrawObject::SetButtonSize(int v) {
  // Sizes outside 3..10 are ignored; a real change moves the margin, which is at least the button
  // size plus 2.
  if (v < 3 || v > 10 || v == fBtnSize) return;
  fBtnSize = v;
  CalcMargin();
}

void TDrawObject::SetColor(TColor v) {
  if (v == Color()) return;
  SetColorValue(v);
  UpdateNeeded();
}

void TDrawObject::SetColorShadow(TColor v) {
  if (v == fColorShadow) return;
  fColorShadow = v;
  UpdateNeeded();
}

void TDrawObject::SetCanFocus(bool v) {
  if (v == fCanFocus) return;
  fCanFocus = v;
  // Losing the ability to take focus also drops any focus held now.
  if (!v) SetFocused(false);
}

void TDrawObject::SetFocused(bool v) {
  if (v == fFocused) return;
  // A request for focus is refused while CanFocus is false; FocusChangedEvent fires only on a real
  // change.
  if (v && !fCanFocus) return;
  fFocused = v;
  if (FocusChangedEvent) FocusChangedEvent(this);
  Invalidate();
}

void TDrawObject::SetPen(TPen* v) {
  // A null pen is ignored; otherwise its settings are copied into the object's own pen.
  if (v) fPen.Assign(v);
}

void TDrawObject::SetShadowSize(int v) {
  // Clamped before the comparison, so 80 is stored as 50. Draw shifts the shadow by this amount on
  // both axes, so a negative size puts it up and left.
  v = std::clamp(v, -50, 50);
  if (v == fShadowSize) return;
  fShadowSize = v;
  CalcMargin();
}

void TDrawObject::SetUseHitTest(bool v) { fUseHitTest = v; }

TBitmap* TDrawObject::Bitmap() {
  // A pending redraw runs here, so hit tests get a current image even before the first paint.
  if (fUpdateNeeded) UpdateBitmap();
  return &fBitmap;
}

// ---- lazy redraw and re-layout ----

void TDrawObject::ResizeNeeded() {
  // Skipped while FitBoundsToBtns sets the bounds itself. Otherwise the refit waits for the next
  // paint, and the area the fitted bounds will cover is invalidated now.
  if (fBlockResize) return;
  SetLayoutPending(true);
  InvalidateAhead(FittedBounds());
}

TRect TDrawObject::FittedBounds() const {
  // The box around all buttons, grown by the margin on each side, in parent coordinates. Example:
  // buttons (6,6) and (94,94), margin 6, Left 10: left = 10+6-6 = 10, width = 88+12 = 100.
  int l = BtnPoints[0].X, t = BtnPoints[0].Y, r = l, b = t;
  for (const TPoint& p : BtnPoints) {
    l = std::min(l, p.X); r = std::max(r, p.X);
    t = std::min(t, p.Y); b = std::max(b, p.Y);
  }
  const int left = Left() + l - fMargin, top = Top() + t - fMargin;
  return TRect(left, top, left + (r - l) + 2 * fMargin, top + (b - t) + 2 * fMargin);
}

void TDrawObject::UpdateNeeded() {
  fUpdateNeeded = true;
  Invalidate();
}

void TDrawObject::CalcMargin() {
  const int w = fPen.Width();
  // Half the pen width, rounded up: width 3 gives 2.
  const int half = w / 2 + (w % 2);
  // The shadow counts as at least 2 pixels even when ShadowSize is 0 or ±1.
  const int shadow = std::max(std::abs(fShadowSize), 2);
  // Example: pen width 5, shadow -8, button size 4: max(6, 3+8) = 11.
  fMargin = std::max(fBtnSize + 2, half + shadow);
  ResizeNeeded();
}

void TDrawObject::SaveSizeInfo() {
  // While a transform runs, the snapshot from BeginTransform is kept, because Rotate and Zoom
  // start from it each time.
  if (SavedInfo.isTransforming) return;
  SavedInfo.SavedLeft = Left();
  SavedInfo.SavedTop = Top();
  SavedInfo.SavedWidth = fBitmap.Width();
  SavedInfo.SavedHeight = fBitmap.Height();
  SavedInfo.SavedPts = BtnPoints;
}

// Only a focused object can be dragged as a whole.
bool TDrawObject::GetCanMove() { return fFocused; }

void TDrawObject::UpdateBitmap() {
  // The fill below covers every pixel (clearing them), so a new size needs no fill of its own.
  fBitmap.DiscardContents();
  TCanvas* c = fBitmap.Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(ColorToRGB(fBitmap.TransparentColor));
  c->FillRect(TRect(0, 0, fBitmap.Width(), fBitmap.Height()));
  // Drawn at offset 0, so the buttons, which are in client coordinates, fall on the image's own
  // pixels.
  Draw(c, 0, 0);
  c->Release();
  // Whatever made the image stale already asked for a repaint of it; asking again from inside
  // the paint that shows the new image would only queue a second paint.
  if (!fPaintingSelf) Invalidate();
  fUpdateNeeded = false;
}

// Each pass shifts BtnPoints in place, and a Finally shifts them back. After Draw the buttons are
// where they were, even if DrawObject throws. With ShadowSize -2 and offset (0,0), the shadow pass
// draws at (-2,-2) in the shadow colour for pen and brush.
void TDrawObject::Draw(TCanvas* targetCanvas, int offsetX, int offsetY) {
  targetCanvas->Font()->Assign(Font());
  targetCanvas->Pen()->Assign(&fPen);
  if (fShadowSize != 0) {
    targetCanvas->Pen()->SetColor(fColorShadow);
    targetCanvas->Brush()->SetColor(fColorShadow);
    const int dx = fShadowSize + offsetX, dy = fShadowSize + offsetY;
    OffsetBtns(dx, dy);
    Finally back([&] { OffsetBtns(-dx, -dy); });
    DrawObject(targetCanvas, true);
  }
  // The main pass comes after the shadow, so it is drawn over it.
  targetCanvas->Pen()->SetColor(fPen.Color());
  targetCanvas->Brush()->SetColor(Color());
  OffsetBtns(offsetX, offsetY);
  Finally back([&] { OffsetBtns(-offsetX, -offsetY); });
  DrawObject(targetCanvas, false);
}

// The default shape is a polygon through every button; the shadow flag is unused here.
void TDrawObject::DrawObject(TCanvas* Canvas, bool) { Canvas->Polygon(BtnPoints); }

void TDrawObject::DrawControlLines() {}

// Draws a square of half-side ButtonSize around the point. Its outline is sky blue, or red (green
// for a distinctive last button) while focused, pressed or moving. Inside it is a one-pixel bevel:
// light at the top left and dark at the bottom right, swapped when pressed.
void TDrawObject::DrawBtn(TPoint BtnPt, int, bool Pressed, bool LastBtn) {
  TCanvas* c = Canvas();
  if (!c) return;
  TRect r(BtnPt.X - fBtnSize, BtnPt.Y - fBtnSize, BtnPt.X + fBtnSize, BtnPt.Y + fBtnSize);
  TColor outline = clSkyBlue;
  if (fFocused || fPressedBtnIdx >= 0 || fMoving) outline = LastBtn ? clGreen : clRed;
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(outline);
  c->Rectangle(r);
  r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  const TColor light = ColorToRGB(clBtnHighlight), dark = ColorToRGB(clBtnShadow);
  c->Pen()->SetColor(Pressed ? dark : light);
  c->MoveTo(r.Left, r.Bottom - 1);
  c->LineTo(r.Left, r.Top);
  c->LineTo(r.Right - 1, r.Top);
  c->Pen()->SetColor(Pressed ? light : dark);
  c->LineTo(r.Right - 1, r.Bottom - 1);
  c->LineTo(r.Left - 1, r.Bottom - 1);
}

void TDrawObject::PreparePaint() {
  if (LayoutPending()) FitBoundsToBtns();
}

void TDrawObject::Paint() {
  // The host lays out every pending control before it paints any; an object painted some
  // other way settles itself.
  if (LayoutPending()) FitBoundsToBtns();
  TCanvas* c = Canvas();
  // A zoomed view draws the vectors at the scale shown, as export does, not the image blown up.
  if (PaintsOnSurface() || c->Painter()->transform().isScaling()) {
    // The surface's canvas is fresh for each control, as a cleared image would be.
    Draw(c, 0, 0);
  } else if (!KeepsImage()) {
    QPainter* p = c->Painter();
    const QRect shown =
        p->hasClipping() ? p->clipBoundingRect().toAlignedRect() : QRect(0, 0, Width(), Height());
    QPoint origin;
    const QImage part = ProbeImage(shown, &origin);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawImage(origin, part);
  } else {
    if (fUpdateNeeded) {
      // Keeps UpdateBitmap from invalidating again from inside this paint; the Finally clears the
      // flag even if drawing throws.
      fPaintingSelf = true;
      Finally done([this] { fPaintingSelf = false; });
      UpdateBitmap();
    }
    c->Draw(0, 0, &fBitmap);
  }
  if (!fFocused) return;
  // The frame and the buttons keep their size on screen at every zoom: drawn without the view's
  // scale, at the scaled places of the buttons.
  QPainter* p = c->Painter();
  const QTransform view = p->transform();
  const bool zoomed = view.isScaling();
  // The buttons are copied only under zoom; the guard restores them and the transform after the
  // frame and buttons are drawn.
  const std::vector<TPoint> kept = zoomed ? BtnPoints : std::vector<TPoint>();
  Finally unzoom([&] {
    if (!zoomed) return;
    BtnPoints = kept;
    p->setTransform(view);
  });
  if (zoomed) {
    p->setTransform(QTransform::fromTranslate(view.dx(), view.dy()));
    // Example: button (10,20) at scale 1.5 becomes (15,30), drawn with only the translation, so
    // its square stays ButtonSize pixels on screen.
    for (TPoint& b : BtnPoints) b = TPoint(Round(b.X * view.m11()), Round(b.Y * view.m22()));
  }
  c->Pen()->SetColor(clRed);
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psDot);
  c->Brush()->SetStyle(bsClear);
  // The dotted frame is the control's size times the view's scale.
  c->Rectangle(0, 0, Round(Width() * view.m11()), Round(Height() * view.m22()));
  DrawControlLines();
  c->Pen()->SetStyle(psSolid);
  for (int i = 0; i < fBtnCount; ++i)
    DrawBtn(BtnPoints[i], i, i == fPressedBtnIdx, i == fBtnCount - 1 && fDistinctiveLastBtn);
}

// ---- buttons and bounds ----

void TDrawObject::SetBtnCount(int Count) {
  // At least one button is needed, because FittedBounds starts from BtnPoints[0]; the snapshot is
  // kept the same length.
  if (Count < 1) throw EToolkitError("Not enough buttons");
  fBtnCount = Count;
  BtnPoints.resize(Count);
  SavedInfo.SavedPts.resize(Count);
}

void TDrawObject::OffsetBtns(int dx, int dy) {
  for (TPoint& p : BtnPoints) OffsetPt(p, dx, dy);
}

void TDrawObject::FitBoundsToBtns() {
  const TRect fitted = FittedBounds();
  const int newL = fitted.Left, newT = fitted.Top;
  const int newW = fitted.Right - fitted.Left, newH = fitted.Bottom - fitted.Top;
  // The control's origin moves by the difference, so the buttons shift the other way and stay in
  // place on the parent. Example: Left 10, fitted left 4: buttons shift by +6.
  OffsetBtns(Left() - newL, Top() - newT);
  if (newL != Left() || newT != Top() || newW != Width() || newH != Height()) {
    fBitmap.SetSize(newW, newH);
    // Blocks Resize from rescaling the buttons and ResizeNeeded from marking the layout pending
    // again while SetBounds runs.
    fBlockResize = true;
    Finally unblock([this] { fBlockResize = false; });
    SetBounds(newL, newT, newW, newH);
  } else {
    // Bounds are unchanged, so subclasses get the hook instead of a resize.
    BoundsRefitted();
  }
  // The snapshot is taken after the refit, so later resizes scale from the fitted geometry.
  SaveSizeInfo();
  SetLayoutPending(false);
  fUpdateNeeded = true;
}

// A size change not made by FitBoundsToBtns scales each button's part inside the margin by (new
// size − 2·margin)/(saved size − 2·margin). Example: margin 6, saved width 100, new width 188: sx
// = 176/88 = 2, and a saved x of 50 becomes 6 + 44·2 = 94.
void TDrawObject::Resize() {
  TControl::Resize();
  if (fBlockResize) return;
  if (fBitmap.Width() == Width() && fBitmap.Height() == Height()) return;
  // No rescale when the margin would leave no inner area.
  if (fMargin >= Width() || fMargin >= Height()) return;
  const int m2 = 2 * fMargin;
  // A saved inner size of zero keeps the scale at 1 rather than dividing by zero.
  const float sx = SavedInfo.SavedWidth == m2 ? 1.0f
                                              : static_cast<float>(Width() - m2) / static_cast<float>(SavedInfo.SavedWidth - m2);
  const float sy = SavedInfo.SavedHeight == m2
                       ? 1.0f
                       : static_cast<float>(Height() - m2) / static_cast<float>(SavedInfo.SavedHeight - m2);
  fBitmap.SetSize(Width(), Height());
  for (size_t i = 0; i < BtnPoints.size() && i < SavedInfo.SavedPts.size(); ++i) {
    const float x = static_cast<float>(SavedInfo.SavedPts[i].X - fMargin) * sx;
    const float y = static_cast<float>(SavedInfo.SavedPts[i].Y - fMargin) * sy;
    BtnPoints[i] = TPoint(fMargin + Round(x), fMargin + Round(y));
  }
  ButtonsRescaled();
  UpdateNeeded();
}

// After streaming, the bounds and buttons are as stored: the image is sized to them, no refit is
// pending, and they become the snapshot.
void TDrawObject::Loaded() {
  fBitmap.SetSize(Width(), Height());
  SetLayoutPending(false);
  SaveSizeInfo();
}

void TDrawObject::FontChanged() {
  // Drawing hands the object's font to whatever canvas it draws on, the image's included, so
  // nothing is made here: an image's canvas costs a painter's pens, brush and font, and most
  // objects read from a document never draw into their image.
  UpdateNeeded();
}

void TDrawObject::BinaryDataLoaded() {}

// ---- mouse ----

bool TDrawObject::BtnIdxFromPt(TPoint pt, bool ignoreDisabled, int& BtnIdx) {
  BtnIdx = -1;
  if (!fFocused) return false;
  for (int n = fBtnCount - 1; n >= 0; --n) {
    const TPoint& b = BtnPoints[n];
    TRect r(b.X - fBtnSize, b.Y - fBtnSize, b.X + fBtnSize, b.Y + fBtnSize);
    if (r.Contains(pt) && (!ignoreDisabled || IsValidBtnDown(n))) {
      BtnIdx = n;
      return true;
    }
  }
  return false;
}

bool TDrawObject::IsValidBtnDown(int) { return true; }

bool TDrawObject::IsValidBtnMove(int BtnIdx, TPoint) { return BtnIdx >= 0 && BtnIdx < fBtnCount; }

// There is no range check here; callers check with IsValidBtnMove first. The refit of the bounds
// waits for the next paint.
void TDrawObject::DoBtnMove(int BtnIdx, TPoint NewPt) {
  BtnPoints[BtnIdx] = NewPt;
  ResizeNeeded();
}

bool TDrawObject::MoveBtnTo(int BtnIdx, TPoint screenPt) {
  TPoint p = ScreenToClient(screenPt);
  if (!IsValidBtnMove(BtnIdx, p)) return false;
  DoBtnMove(BtnIdx, p);
  return true;
}

// A press that follows a double click is skipped once. Shift+left on a focused object unfocuses
// it, and the first press on an unfocused focusable object only focuses it. A left press then
// grabs the button under it (buttons that IsValidBtnDown refuses are skipped) or, with none hit
// and CanMove true, starts dragging the whole object.
void TDrawObject::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TControl::MouseDown(Button, Shift, X, Y);
  if (!fDblClickPressed) {
    if (Shift.testFlag(ssShift) && fFocused && Button == mbLeft) {
      SetFocused(false);
      return;
    }
    if (!fFocused && fCanFocus) {
      SetFocused(true);
      return;
    }
    if (Button == mbLeft) {
      if (fFocused) {
        if (BtnIdxFromPt(TPoint(X, Y), true, fPressedBtnIdx)) Invalidate();
      } else {
        fPressedBtnIdx = -1;
      }
      if (fPressedBtnIdx < 0 && CanMove()) {
        fMovingPt = TPoint(X, Y);
        fMoving = true;
      }
    }
  }
  fDblClickPressed = false;
}

void TDrawObject::MouseMove(TShiftState Shift, int X, int Y) {
  // The base class gets coordinates relative to where the control was before this move. Example:
  // the drag moves Left by 5, so X 30 is passed as 25.
  const int oldLeft = Left(), oldTop = Top();
  int idx;
  SetCursor(BtnIdxFromPt(TPoint(X, Y), true, idx) ? crHandPoint : crDefault);
  if (fPressedBtnIdx >= 0) {
    if (IsValidBtnMove(fPressedBtnIdx, TPoint(X, Y))) DoBtnMove(fPressedBtnIdx, TPoint(X, Y));
    // Outside the visible part of the surface nothing paints, so nothing would refit the bounds.
    if (Parent() && !BoundsRect().toQRect().intersects(Parent()->VisibleDrawingRect()))
      FitBoundsToBtns();
  } else if (fMoving) {
    // fMovingPt stays valid in client coordinates because the control moves along with the mouse.
    SetBounds(Left() + X - fMovingPt.X, Top() + Y - fMovingPt.Y, Width(), Height());
  }
  TControl::MouseMove(Shift, X - (Left() - oldLeft), Y - (Top() - oldTop));
}

void TDrawObject::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (fPressedBtnIdx >= 0) {
    fPressedBtnIdx = -1;
    Invalidate();
  }
  fMoving = false;
  TControl::MouseUp(Button, Shift, X, Y);
}

void TDrawObject::DblClick() {
  TControl::DblClick();
  fDblClickPressed = true;
}

// While focused or with hit testing off, the whole rectangle counts. Otherwise a hit needs a pixel
// within 2 of the point that differs from the transparent colour.
bool TDrawObject::HitTest(int X, int Y) {
  if (fFocused || !fUseHitTest) return true;
  if (PaintsOnSurface() || !KeepsImage()) return ProbeHit(X, Y, 2);
  return BitmapHitTest(Bitmap(), X, Y, 2);
}

bool TDrawObject::PointOverObject(TPoint ScreenPt) {
  // Lays out the parent first, so the bounds and buttons are settled. The pixel at the
  // bottom-right corner is taken as the background to compare against.
  if (Parent()) Parent()->LayOutControls();
  TPoint p = ScreenToClient(ScreenPt);
  if (!ClientRect().Contains(p)) return false;
  if (PaintsOnSurface() || !KeepsImage())
    return ProbePixel(p.X, p.Y) != ProbePixel(Width() - 1, Height() - 1);
  // Bitmap(): a zoomed view paints without the image, so it may not be made yet.
  return Bitmap()->Pixel(p.X, p.Y) != fBitmap.Pixel(Width() - 1, Height() - 1);
}

bool TDrawObject::PaintsOnSurface() {
  // One-pixel strokes are stepped from where they enter the clip rectangle, so a dotted line
  // would start its pattern differently in a partial repaint than in the whole image; wider
  // strokes are filled outlines and come out the same however they are clipped.
  if (!DrawsOnSurface() || fPen.Width() <= 1) return false;
  const TColor key = ColorToRGB(fBitmap.TransparentColor);
  // A pen or fill colour equal to the key would be a hole in the image, and painting straight onto
  // the surface cannot reproduce that.
  if (ColorToRGB(fPen.Color()) == key || ColorToRGB(Color()) == key) return false;
  if (fShadowSize != 0 && ColorToRGB(fColorShadow) == key) return false;
  return ColorToRGB(Font()->Color()) != key;
}

namespace {
// Lines one pixel wide are clipped before they are stepped; drawing well beyond the pixels
// asked about keeps the clipping away from them.
constexpr int kProbeReach = 32;
}  // namespace

QImage TDrawObject::ProbeImage(const QRect& want, QPoint* origin) {
  // Example: want (0,0,1,1) on a 100 by 100 image gives origin (0,0) and an area of 33 by 33.
  const QRect area = want.adjusted(-kProbeReach, -kProbeReach, kProbeReach, kProbeReach)
                         .intersected(QRect(0, 0, fBitmap.Width(), fBitmap.Height()));
  *origin = area.topLeft();
  // Empty when the grown rectangle misses the image; *origin is set even then.
  if (area.isEmpty()) return QImage();
  QImage img(area.size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(0);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.translate(-area.x(), -area.y());
  TCanvas c(&p);
  const TColor key = ColorToRGB(fBitmap.TransparentColor);
  c.SetClearColor(qRgb(GetRValue(key), GetGValue(key), GetBValue(key)));
  Draw(&c, 0, 0);
  p.end();
  return img;
}

namespace {
// A clear pixel reads as the key colour, so callers compare against the key as they would with the
// cached image.
TColor ProbedColor(const QImage& img, QPoint origin, int x, int y, TColor key) {
  const QRgb v = img.pixel(x - origin.x(), y - origin.y());
  return qAlpha(v) == 0 ? key : RGB(qRed(v), qGreen(v), qBlue(v));
}
}  // namespace

TColor TDrawObject::ProbePixel(int X, int Y) {
  // Outside the image, answers 0 without drawing anything.
  if (X < 0 || Y < 0 || X >= fBitmap.Width() || Y >= fBitmap.Height()) return 0;
  QPoint origin;
  const QImage img = ProbeImage(QRect(X, Y, 1, 1), &origin);
  return ProbedColor(img, origin, X, Y, ColorToRGB(fBitmap.TransparentColor));
}

bool TDrawObject::ProbeHit(int X, int Y, int Tolerance) {
  const TColor t = ColorToRGB(fBitmap.TransparentColor);
  const int w = fBitmap.Width(), h = fBitmap.Height();
  if (X < 0 || Y < 0 || X >= w || Y >= h) {
    // A non-black key means the black that outside pixels read as counts as a hit, as
    // BitmapHitTest would find.
    if (t != 0) return true;  // outside the image reads black
  }
  Tolerance = std::max(Tolerance, 0);
  QPoint origin;
  const QImage img = ProbeImage(QRect(X - Tolerance, Y - Tolerance, 2 * Tolerance + 1, 2 * Tolerance + 1), &origin);
  // A null image means the whole neighbourhood lies outside the image.
  if (img.isNull()) return false;
  if (X >= 0 && Y >= 0 && X < w && Y < h && ProbedColor(img, origin, X, Y, t) != t) return true;
  if (Tolerance == 0) return false;
  for (int x = std::max(X - Tolerance, 0); x <= std::min(X + Tolerance, w - 1); ++x)
    for (int y = std::max(Y - Tolerance, 0); y <= std::min(Y + Tolerance, h - 1); ++y)
      if (ProbedColor(img, origin, x, y, t) != t) return true;
  return false;
}

bool BitmapHitTest(TBitmap* Bitmap, int X, int Y, int Tolerance) {
  const TColor t = ColorToRGB(Bitmap->TransparentColor);
  // Checks the centre pixel first; the neighbourhood, clamped to the image, is scanned only with a
  // positive tolerance.
  if (Bitmap->Pixel(X, Y) != t) return true;
  if (Tolerance <= 0) return false;
  for (int x = std::max(X - Tolerance, 0); x <= std::min(X + Tolerance, Bitmap->Width() - 1); ++x)
    for (int y = std::max(Y - Tolerance, 0); y <= std::min(Y + Tolerance, Bitmap->Height() - 1); ++y)
      if (Bitmap->Pixel(x, y) != t) return true;
  return false;
}

// ---- transforms ----

void TDrawObject::BeginTransform() {
  // The snapshot is taken before the flag is set, so it is still recorded. The centre is kept in
  // screen coordinates because the control moves as the buttons refit.
  SaveSizeInfo();
  SavedInfo.isTransforming = true;
  SavedInfo.RotateScreenPt = ClientToScreen(ObjectMidPoint());
}

void TDrawObject::EndTransform() {
  // The flag is cleared first, so the final geometry becomes the new snapshot.
  SavedInfo.isTransforming = false;
  SaveSizeInfo();
}

void TDrawObject::Rotate(int degrees) {
  // Normalised to 0..359, so -90 becomes 270. Each call starts from the saved buttons, so angles
  // count from BeginTransform and do not add up.
  int d = degrees % 360;
  if (d < 0) d += 360;
  const float angle = static_cast<float>(d) * static_cast<float>(M_PI) / 180.0f;
  if (!SavedInfo.isTransforming) throw EToolkitError("Error: Rotate() without BeginTransform().");
  if (!Parent()) throw EToolkitError("Error: Rotate() without assigned Parent.");
  SavedInfo.AngleInDegrees = d;
  // dx, dy is how far the control has moved since the snapshot. The centre is mapped into the
  // snapshot's client coordinates, the saved buttons are rotated about it, and the result is
  // shifted into the current ones.
  const int dx = SavedInfo.SavedLeft - Left(), dy = SavedInfo.SavedTop - Top();
  TPoint c = ScreenToClient(SavedInfo.RotateScreenPt);
  c = TPoint(c.X - dx, c.Y - dy);
  BtnPoints = SavedInfo.SavedPts;
  RotatePts(BtnPoints, 0, c, angle);
  OffsetBtns(dx, dy);
  ResizeNeeded();
}

void TDrawObject::Zoom(int percent) {
  // Percentages outside 0..1000 are ignored, before the transform check runs.
  if (percent < 0 || percent > 1000) return;
  if (!SavedInfo.isTransforming) throw EToolkitError("Error: Zoom() without BeginTransform().");
  SavedInfo.ZoomAsPercent = percent;
  // Bounds stay centred on the saved centre. Example: saved width 100 at Left 10 zoomed to 150%
  // gives width 150 at 10+50-75 = -15. Resize then rescales the buttons.
  const int w = SavedInfo.SavedWidth * percent / 100, h = SavedInfo.SavedHeight * percent / 100;
  SetBounds(SavedInfo.SavedLeft + SavedInfo.SavedWidth / 2 - w / 2, SavedInfo.SavedTop + SavedInfo.SavedHeight / 2 - h / 2,
            w, h);
}

// ---- naming ----

bool AssignUniqueName(TDrawObject* Obj) {
  if (!Obj || !Obj->Owner() || !Obj->Name().isEmpty()) return false;
  // Drops the class name's first character and tries numbers from 1 up: TBox gives Box1, or Box2
  // when Box1 is taken. The loop ends only on a free name.
  const QString base = QString::fromLatin1(Obj->metaObject()->className()).mid(1);
  for (int i = 1;; ++i) {
    const QString candidate = base + QString::number(i);
    if (!TComponent::NameTaken(Obj->Owner(), candidate, Obj)) {
      Obj->SetName(candidate);
      return true;
    }
  }
}
