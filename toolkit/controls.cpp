#include "controls.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QPaintEvent>
#include <cmath>
#include <limits>

// ---- TControl ----

TControl::TControl(QObject* owner) : TComponent(owner) {
  fFont.OwnerChanged = [this] {
    if (!fSettingParentFont) fParentFont = false;
    FontChanged();
  };
}

const TControl::TExtras& TControl::Extras() const {
  static const TExtras defaults;
  return fExtras ? *fExtras : defaults;
}

TControl::TExtras& TControl::Extras() {
  if (!fExtras) fExtras = std::make_unique<TExtras>();
  return *fExtras;
}

TControl::~TControl() {
  Destroying();
  if (fParent) fParent->Remove(this);
}

void TControl::SetParent(TControlHost* host) {
  if (host == fParent) return;
  if (fParent) {
    Invalidate();
    fParent->Remove(this);
  }
  fParent = host;
  if (host) {
    host->Insert(this);
    if (fParentFont) {
      fSettingParentFont = true;
      fFont.Assign(host->HostFont());
      fSettingParentFont = false;
    }
    Invalidate();
  }
}

void TControl::SetLayoutPending(bool v) {
  if (v == fLayoutPending) return;
  fLayoutPending = v;
  if (fParent) fParent->fPendingLayouts += v ? 1 : -1;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (left == fLeft && top == fTop && width == fWidth && height == fHeight) return;
  TRect old = BoundsRect();
  fLeft = left; fTop = top; fWidth = width; fHeight = height;
  if (fParent) fParent->ControlBoundsChanged(this, old);
  Resize();
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::SetVisible(bool v) {
  if (v == fVisible) return;
  Invalidate();
  fVisible = v;
  Invalidate();
  if (fParent) fParent->CountInExtent(this, true);
}

void TControl::Invalidate() {
  if (fParent) fParent->UpdateDrawing(BoundsRect().toQRect());
}

void TControl::InvalidateAhead(const TRect& next) {
  if (!fParent) return;
  fAhead = BoundsRect().toQRect() | next.toQRect();
  fParent->UpdateDrawing(fAhead);
}

void TControl::Paint() {}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}
void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}
void TControl::Click() {
  if (OnClick) OnClick(this);
}
bool TControl::HitTest(int, int) { return true; }

void TControl::SetCursor(TCursor c) {
  if (c == fCursor) return;
  fCursor = c;
  if (fParent) fParent->ControlCursorChanged(this);
}

void TControl::SetFont(const TFont* f) {
  fFont.Assign(f);
  fParentFont = false;
}

void TControl::SetParentFont(bool v) {
  if (v == fParentFont) return;
  fParentFont = v;
  if (v && fParent) {
    fSettingParentFont = true;
    fFont.Assign(fParent->HostFont());
    fSettingParentFont = false;
  }
}

void TControl::FontChanged() { Invalidate(); }

void TControl::SetColorValue(TColor c) {
  if (c == fColor) return;
  fColor = c;
  Invalidate();
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint q(p.X + fLeft, p.Y + fTop);
  return fParent ? fParent->ClientToScreen(q) : q;
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint q = fParent ? fParent->ScreenToClient(p) : p;
  return TPoint(q.X - fLeft, q.Y - fTop);
}

void TControl::BringToFront() {
  if (fParent) fParent->SetChildIndex(this, fParent->ControlCount() - 1);
}
void TControl::SendToBack() {
  if (fParent) fParent->SetChildIndex(this, 0);
}

// ---- TControlHost ----

TControlHost::TControlHost(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAutoFillBackground(false);
  setAttribute(Qt::WA_OpaquePaintEvent);
  fFont.OwnerChanged = [this] {
    for (TControl* c : fControls)
      if (c->fParentFont) {
        c->fSettingParentFont = true;
        c->fFont.Assign(&fFont);
        c->fSettingParentFont = false;
      }
  };
}

TControlHost::~TControlHost() {
  for (TControl* c : fControls) c->fParent = nullptr;
  fControls.clear();
}

void TControlHost::Insert(TControl* c) {
  fControls.append(c);  // SetParent inserts a control only when it is not here yet
  if (c->fLayoutPending) ++fPendingLayouts;
  CountInExtent(c, true);
}

void TControlHost::Remove(TControl* c) {
  // Objects leave in creation order when their owner goes and in reverse order when a document
  // is cleared: look at the ends first, so freeing n objects stays linear (removing the first
  // element of a QList moves nothing).
  qsizetype i = -1;
  if (!fControls.isEmpty() && fControls.constLast() == c) i = fControls.size() - 1;
  else i = fControls.indexOf(c);
  if (i >= 0) {
    fControls.removeAt(i);
    if (c->fLayoutPending) --fPendingLayouts;
  }
  if (fCapture == c) fCapture = nullptr;
  if (fMouseControl == c) fMouseControl = nullptr;
  UpdateDrawing(c->BoundsRect().toQRect());
  CountInExtent(c, false);
}

void TControlHost::SetChildIndex(TControl* c, int index) {
  int cur = IndexOf(c);
  if (cur < 0) return;
  index = std::clamp(index, 0, ControlCount() - 1);
  if (index == cur) return;
  fControls.move(cur, index);
  c->Invalidate();
}

void TControlHost::SetColor(TColor c) {
  fColor = c;
  update();
}

void TControlHost::SetZoom(double zoom) {
  if (!(zoom > 0) || zoom == fZoom) return;
  fZoom = zoom;
  ApplyScrollExtent(false);
  update();
}

QPoint TControlHost::DrawingToView(TPoint p) const {
  if (fZoom == 1.0) return QPoint(p.X, p.Y);
  return QPoint(static_cast<int>(std::floor(p.X * fZoom)), static_cast<int>(std::floor(p.Y * fZoom)));
}

TPoint TControlHost::ViewToDrawing(QPoint p) const {
  if (fZoom == 1.0) return TPoint(p.x(), p.y());
  return TPoint(static_cast<int>(std::floor((p.x() + 0.5) / fZoom)),
                static_cast<int>(std::floor((p.y() + 0.5) / fZoom)));
}

QRect TControlHost::DrawingToView(const QRect& r) const {
  if (fZoom == 1.0 || r.isEmpty()) return r;
  // Strokes are not antialiased: at a scale, the rasteriser may round an edge onto the pixel
  // beside it, so one more pixel round the area is repainted.
  const int left = static_cast<int>(std::floor(r.left() * fZoom)) - 1;
  const int top = static_cast<int>(std::floor(r.top() * fZoom)) - 1;
  const int right = static_cast<int>(std::ceil((r.right() + 1) * fZoom)) + 1;
  const int bottom = static_cast<int>(std::ceil((r.bottom() + 1) * fZoom)) + 1;
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect TControlHost::ViewToDrawing(const QRect& r) const {
  if (fZoom == 1.0 || r.isEmpty()) return r;
  const int left = static_cast<int>(std::floor(r.left() / fZoom));
  const int top = static_cast<int>(std::floor(r.top() / fZoom));
  const int right = static_cast<int>(std::ceil((r.right() + 1) / fZoom));
  const int bottom = static_cast<int>(std::ceil((r.bottom() + 1) / fZoom));
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect TControlHost::VisibleDrawingRect() const {
  if (!isVisible()) return QRect();
  const QWidget* view = parentWidget();
  const QRect shown = view ? QRect(-pos(), view->size()).intersected(rect()) : rect();
  return ViewToDrawing(shown);
}

TPoint TControlHost::MouseDrawingPos() const {
  return fHaveMouseDrawing ? fMouseDrawing : GlobalToDrawing(QCursor::pos());
}

void TControlHost::UpdateDrawing(const QRect& r) { update(DrawingToView(r)); }

bool TControlHost::LayOutControls() {
  // A pass already under way (something a refit notified asked again) finishes the work
  // itself; preparing a control from inside its own refit would refit it twice over.
  if (fPendingLayouts == 0 || fPreparing) return false;
  // A chain of attachments settles in a few passes; the bound only guards against controls
  // that keep asking for one another's layout.
  constexpr int kMaxPasses = 16;
  fPreparing = true;
  struct TDone {
    bool& flag;
    ~TDone() { flag = false; }
  } done{fPreparing};
  for (int pass = 0; pass < kMaxPasses && fPendingLayouts > 0; ++pass) {
    const QList<TControl*> snapshot = fControls;
    for (TControl* c : snapshot)
      if (c->fLayoutPending && c->fParent == this) c->PreparePaint();
  }
  // Controls that never settle must not make every later pass walk the surface again.
  if (fPendingLayouts > 0)
    for (TControl* c : fControls) c->SetLayoutPending(false);
  return true;
}

TControl* TControlHost::ControlAtPos(TPoint p) {
  LayOutControls();
  for (int i = ControlCount() - 1; i >= 0; --i) {
    TControl* c = fControls[i];
    if (!c->Visible() || !c->BoundsRect().Contains(p)) continue;
    if (c->HitTest(p.X - c->Left(), p.Y - c->Top())) return c;
  }
  return nullptr;
}

void TControlHost::UpdateScrollExtent() {
  fRights.clear();
  fBottoms.clear();
  for (TControl* c : fControls) c->fExtentCounted = false;
  for (TControl* c : fControls) CountInExtent(c, true);
  if (fControls.isEmpty()) SetScrollExtent(QSize(0, 0));
}

void TControlHost::SetScrollExtent(const QSize& want) {
  fExtent = want;
  ApplyScrollExtent(true);
}

void TControlHost::ApplyScrollExtent(bool holdShown) {
  // A top-level host (tests, headless rendering) has nothing to scroll.
  const QWidget* view = parentWidget();
  if (!view) return;
  QSize size(static_cast<int>(std::ceil(fExtent.width() * fZoom)),
             static_cast<int>(std::ceil(fExtent.height() * fZoom)));
  // Objects dragged in from the far edge of a scrolled view would shrink the surface under the
  // pointer and scroll the view back, so the next click would land somewhere else. The surface
  // keeps what is on screen until the view moves away from it.
  // Only a scrolled view has anything to keep: an unscrolled one is no larger than its viewport.
  if (holdShown && isVisible()) {
    const QSize shown(x() < 0 ? view->width() - x() : 0, y() < 0 ? view->height() - y() : 0);
    size = size.expandedTo(shown.boundedTo(minimumSize()));
  }
  if (minimumSize() != size) setMinimumSize(size);
}

void TControlHost::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  // The view scrolled: what it left behind beyond the objects need not be kept any more.
  ApplyScrollExtent(true);
}

void TControlHost::SetOutsideExtent(TControl* c) {
  fOutsideExtent = c;
  UpdateScrollExtent();
}

namespace {
void Uncount(std::map<int, int>& edges, int edge) {
  const auto it = edges.find(edge);
  if (it != edges.end() && --it->second == 0) edges.erase(it);
}

// Moves one count from edge `from` to edge `to`. A control that moves or grows alone on its
// edge takes its map node along instead of freeing one and allocating another.
void MoveCount(std::map<int, int>& edges, int from, int to) {
  if (from == to) return;
  const auto source = edges.find(from);
  const auto target = edges.find(to);
  if (source == edges.end()) {
    ++edges[to];
  } else if (source->second == 1 && target == edges.end()) {
    auto node = edges.extract(source);
    node.key() = to;
    edges.insert(std::move(node));
  } else {
    if (--source->second == 0) edges.erase(source);
    if (target != edges.end()) ++target->second; else edges.emplace(to, 1);
  }
}
}  // namespace

void TControlHost::CountInExtent(TControl* c, bool present) {
  const bool counts = present && c->Visible() && c != fOutsideExtent;
  const int right = counts ? c->Left() + c->Width() : 0, bottom = counts ? c->Top() + c->Height() : 0;
  if (c->fExtentCounted && counts) {
    if (c->fExtentRight == right && c->fExtentBottom == bottom) return;  // the extent stands
    MoveCount(fRights, c->fExtentRight, right);
    MoveCount(fBottoms, c->fExtentBottom, bottom);
  } else if (c->fExtentCounted) {
    Uncount(fRights, c->fExtentRight);
    Uncount(fBottoms, c->fExtentBottom);
  } else if (counts) {
    ++fRights[right];
    ++fBottoms[bottom];
  }
  c->fExtentCounted = counts;
  c->fExtentRight = right;
  c->fExtentBottom = bottom;
  SetScrollExtent(QSize(fRights.empty() ? 0 : std::max(0, fRights.rbegin()->first),
                        fBottoms.empty() ? 0 : std::max(0, fBottoms.rbegin()->first)));
}

void TControlHost::ControlBoundsChanged(TControl* c, const TRect& old) {
  // A control nudged by a pixel or two (dragging) overlaps where it was: one rectangle over
  // both costs the repaint nothing more and halves the bookkeeping of the dirty region.
  const QRect before = old.toQRect(), after = c->BoundsRect().toQRect();
  // A refit while a paint is prepared whose area was invalidated ahead is painted by the paint
  // under way or by the one still pending for that area; asking again from inside a paint
  // would queue one more repaint for every line a dragged solid carries.
  const bool announced = fPreparing && c->fAhead.contains(before) && c->fAhead.contains(after);
  c->fAhead = QRect();
  if (!announced) {
    if (before.intersects(after)) {
      UpdateDrawing(before | after);
    } else {
      UpdateDrawing(before);
      UpdateDrawing(after);
    }
  }
  CountInExtent(c, true);
  if (OnControlBoundsChanged) OnControlBoundsChanged(c);
}

void TControlHost::ControlCursorChanged(TControl* c) {
  if (fMouseControl == c || (fCaptureActive && fCapture == c)) setCursor(ToQtCursor(c->Cursor()));
}

void TControlHost::PaintControls(QPainter* p, const QRect& clip) {
  LayOutControls();
  // One canvas and one painter state serve every control: each gets its origin, its clip and
  // a canvas in the state of a fresh one, which costs far less than saving and restoring the
  // painter and making pens, brushes and fonts anew for each of thousands of controls.
  // A clip the caller set must be kept, so then each control is painted inside a save/restore.
  const bool callerClip = p->hasClipping();
  p->save();
  const QTransform base = p->transform();
  TCanvas canvas(p);
  struct TEnd {
    QPainter* p;
    ~TEnd() { p->restore(); }
  } end{p};
  for (int i = 0; i < fControls.size(); ++i) {
    TControl* c = fControls[i];
    QRect r = c->BoundsRect().toQRect();
    if (!c->Visible() || r.isEmpty() || !r.intersects(clip)) continue;
    if (callerClip) p->save();
    p->setTransform(QTransform(base).translate(c->Left(), c->Top()));
    p->setClipRect(QRect(0, 0, c->Width(), c->Height()).intersected(clip.translated(-c->Left(), -c->Top())),
                   callerClip ? Qt::IntersectClip : Qt::ReplaceClip);
    canvas.ResetState(c->Font());
    c->fPaintCanvas = &canvas;
    try {
      c->Paint();
    } catch (...) {
      c->fPaintCanvas = nullptr;
      if (callerClip) p->restore();
      throw;
    }
    c->fPaintCanvas = nullptr;
    if (callerClip) p->restore();
  }
}

// Controls read their bounds while they handle the mouse, the captured one included. A refit
// that fails is reported as a failed paint is: it must not end in Qt's event loop.
static void LayOutForInput(TControlHost* host) {
  try {
    host->LayOutControls();
  } catch (const std::exception& ex) {
    qWarning("layout failed: %s", ex.what());
  }
}

void TControlHost::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.fillRect(e->rect(), ToQColor(fColor));
  // The objects are drawn through the zoom, so that their lines and text are drawn at the size
  // shown rather than blown up from the pixels of their size.
  QRect clip = e->rect();
  if (fZoom != 1.0) {
    p.scale(fZoom, fZoom);
    clip = ViewToDrawing(clip);
  }
  try {
    PaintControls(&p, clip);
  } catch (const std::exception& ex) {
    qWarning("paint failed: %s", ex.what());
  }
}

TMouseButton ToMouseButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

TShiftState ToShiftState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  TShiftState s;
  if (mods & Qt::ShiftModifier) s |= ssShift;
  if (mods & Qt::AltModifier) s |= ssAlt;
  if (mods & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

Qt::CursorShape ToQtCursor(TCursor c) {
  switch (c) {
    case crHandPoint: return Qt::PointingHandCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crNo: case crNoDrop: return Qt::ForbiddenCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crAppStart: return Qt::BusyCursor;
    case crNone: return Qt::BlankCursor;
    default: return Qt::ArrowCursor;
  }
}

TPoint TControlHost::EventDrawingPos(QMouseEvent* e, bool pressStartsCapture) {
  const QPoint v = e->position().toPoint();
  if (pressStartsCapture || !fCaptureActive) {
    fMouseDrawing = ViewToDrawing(v);
    if (pressStartsCapture) {
      fPressView = v;
      fPressDrawing = fMouseDrawing;
    }
  } else {
    // A drag moves by the pointer's travel at the scale of the drawing, however the pixels of
    // the two ends fall, so that equal travels move equally.
    fMouseDrawing = TPoint(fPressDrawing.X + Round((v.x() - fPressView.x()) / fZoom),
                           fPressDrawing.Y + Round((v.y() - fPressView.y()) / fZoom));
  }
  fHaveMouseDrawing = true;
  return fMouseDrawing;
}

void TControlHost::DeliverPress(QMouseEvent* e, bool dbl) {
  LayOutForInput(this);
  const bool startsCapture = !fCaptureActive || (e->buttons() & ~e->button()) == Qt::NoButton;
  TPoint p = EventDrawingPos(e, startsCapture);
  TShiftState shift = ToShiftState(e->modifiers(), e->buttons());
  if (dbl) shift |= ssDouble;
  // A press with no other button held starts afresh: a capture still active then lost its
  // release to a window that took the mouse in between.
  if (fCaptureActive && (e->buttons() & ~e->button()) == Qt::NoButton)
    DropStaleCapture(p, ToShiftState(e->modifiers(), Qt::NoButton));
  // While a button is held, everything goes to what took the first press.
  if (!fCaptureActive) {
    fCaptureActive = true;
    fCaptureButton = e->button();
    fCapture = ControlAtPos(p);
  }
  QPointer<TControl> target = fCapture;
  // The double click reaches the control before the press of the second click.
  if (target) {
    if (dbl) target->DblClick();
    if (target) target->MouseDown(ToMouseButton(e->button()), shift, p.X - target->Left(), p.Y - target->Top());
  } else {
    if (dbl && OnDblClick) OnDblClick(this);
    if (OnMouseDown) OnMouseDown(this, ToMouseButton(e->button()), shift, p.X, p.Y);
  }
}

// Qt reports the second press of a double click as a press followed by a double-click
// event; controls here expect the double click instead of that press (and before it), so
// the host recognises double clicks itself from the press times and places.
void TControlHost::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  const auto* hints = QGuiApplication::styleHints();
  const bool dbl = !fLastPressWasDouble && e->button() == fLastPressButton &&
                   e->timestamp() - fLastPressTime <= static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
                   (pos - fLastPressPos).manhattanLength() <= hints->mouseDoubleClickDistance();
  fLastPressButton = e->button();
  fLastPressTime = e->timestamp();
  fLastPressPos = pos;
  fLastPressWasDouble = dbl;
  fDoubleDelivered = dbl;
  DeliverPress(e, dbl);
}

void TControlHost::mouseDoubleClickEvent(QMouseEvent* e) {
  // Already delivered with the press that preceded it; a double-click event that comes
  // without such a press (synthesised input) stands for that press.
  if (fDoubleDelivered) {
    fDoubleDelivered = false;
    return;
  }
  fLastPressButton = e->button();
  fLastPressTime = e->timestamp();
  fLastPressPos = e->position().toPoint();
  fLastPressWasDouble = true;
  DeliverPress(e, true);
}

void TControlHost::mouseMoveEvent(QMouseEvent* e) {
  LayOutForInput(this);
  TPoint p = EventDrawingPos(e, false);
  TShiftState shift = ToShiftState(e->modifiers(), e->buttons());
  QPointer<TControl> target = fCaptureActive ? fCapture : QPointer<TControl>(ControlAtPos(p));
  if (!fCaptureActive && target != fMouseControl) {
    fMouseControl = target;
    setCursor(ToQtCursor(target ? target->Cursor() : crDefault));
  }
  if (target)
    target->MouseMove(shift, p.X - target->Left(), p.Y - target->Top());
  else if (OnMouseMove)
    OnMouseMove(this, shift, p.X, p.Y);
}

void TControlHost::mouseReleaseEvent(QMouseEvent* e) {
  LayOutForInput(this);
  TPoint p = EventDrawingPos(e, false);
  TShiftState shift = ToShiftState(e->modifiers(), e->buttons());
  QPointer<TControl> target = fCaptureActive ? fCapture : QPointer<TControl>(ControlAtPos(p));
  if (e->buttons() == Qt::NoButton) {
    fCaptureActive = false;
    fCapture = nullptr;
  }
  if (target) {
    target->MouseUp(ToMouseButton(e->button()), shift, p.X - target->Left(), p.Y - target->Top());
    if (target && e->button() == Qt::LeftButton && target->BoundsRect().Contains(p)) target->Click();
  } else if (OnMouseUp) {
    OnMouseUp(this, ToMouseButton(e->button()), shift, p.X, p.Y);
  }
}

void TControlHost::DropStaleCapture(TPoint at, TShiftState shift) {
  QPointer<TControl> held = fCapture;
  fCaptureActive = false;
  fCapture = nullptr;
  if (held) held->MouseUp(ToMouseButton(fCaptureButton), shift, at.X - held->Left(), at.Y - held->Top());
}

bool TControlHost::event(QEvent* e) {
  if (e->type() == QEvent::UngrabMouse && fCaptureActive) {
    const TPoint at = GlobalToDrawing(QCursor::pos());
    DropStaleCapture(at, ToShiftState(QGuiApplication::keyboardModifiers(), Qt::NoButton));
  }
  return QWidget::event(e);
}

void TControlHost::leaveEvent(QEvent*) {
  if (!fCaptureActive) fMouseControl = nullptr;
}
