// TControl, a light control without a window of its own, and TControlHost, the
// widget that holds such controls in z-order, paints them and routes the mouse.
#pragma once
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "callback.h"
#include "component.h"
#include "graphics.h"

class TControlHost;
class TControl;

using TNotifyEvent = std::function<void(QObject* sender)>;
using TMouseEvent = std::function<void(QObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(QObject* sender, TShiftState shift, int x, int y)>;
// The same hooks in the compact form every control carries (see TCallback).
using TNotifyHook = TCallback<void(QObject* sender)>;
using TMouseHook = TCallback<void(QObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveHook = TCallback<void(QObject* sender, TShiftState shift, int x, int y)>;

// The four margins a control keeps when aligned with margins.
class TMargins {
  Q_GADGET
  Q_PROPERTY(int Left MEMBER Left)
  Q_PROPERTY(int Top MEMBER Top)
  Q_PROPERTY(int Right MEMBER Right)
  Q_PROPERTY(int Bottom MEMBER Bottom)
 public:
  int Left = 3, Top = 3, Right = 3, Bottom = 3;
};

class TControl : public TComponent {
  Q_OBJECT
  Q_PROPERTY(bool AlignWithMargins READ AlignWithMargins WRITE SetAlignWithMargins)
  Q_PROPERTY(int Left READ Left WRITE SetLeft)
  Q_PROPERTY(int Top READ Top WRITE SetTop)
  Q_PROPERTY(int Width READ Width WRITE SetWidth)
  Q_PROPERTY(int Height READ Height WRITE SetHeight)
  Q_PROPERTY(vcl::TCursor Cursor READ Cursor WRITE SetCursor)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(vcl::THelpType HelpType READ HelpType WRITE SetHelpType)
  Q_PROPERTY(QString HelpKeyword READ HelpKeyword WRITE SetHelpKeyword)
  Q_PROPERTY(int HelpContext READ HelpContext WRITE SetHelpContext)
  Q_PROPERTY(TMargins* Margins READ Margins)
  Q_PROPERTY(TComponent* CustomHint READ CustomHint WRITE SetCustomHint)
  Q_PROPERTY(bool ParentCustomHint READ ParentCustomHint WRITE SetParentCustomHint)
 public:
  explicit TControl(QObject* owner);
  ~TControl() override;

  TControlHost* Parent() const { return fParent; }
  virtual void SetParent(TControlHost* host);

  int Left() const { return fLeft; }
  int Top() const { return fTop; }
  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  void SetLeft(int v) { SetBounds(v, fTop, fWidth, fHeight); }
  void SetTop(int v) { SetBounds(fLeft, v, fWidth, fHeight); }
  void SetWidth(int v) { SetBounds(fLeft, fTop, v, fHeight); }
  void SetHeight(int v) { SetBounds(fLeft, fTop, fWidth, v); }
  TRect BoundsRect() const { return TRect(fLeft, fTop, fLeft + fWidth, fTop + fHeight); }
  TRect ClientRect() const { return TRect(0, 0, fWidth, fHeight); }
  // Changes the bounds; when anything changed, the control is repainted and Resize follows
  // (a pure move included).
  virtual void SetBounds(int left, int top, int width, int height);
  virtual void Resize();

  bool Visible() const { return fVisible; }
  void SetVisible(bool v);
  void Invalidate();
  // Invalidate, and also where the bounds are about to be refitted to (parent coordinates):
  // the refit, which happens while a paint is prepared, then asks for no repaint of its own.
  void InvalidateAhead(const TRect& next);
  // Painting, in client coordinates, on the host's canvas. Canvas() is valid only while painting.
  virtual void Paint();
  // Settles the control's bounds before anything reads them (painting, hit tests, the host's
  // layout pass); called only while LayoutPending is set, and expected to clear it.
  virtual void PreparePaint() {}
  // Whether the control waits for PreparePaint. The host counts such controls, so that a
  // layout pass with nothing pending costs nothing.
  bool LayoutPending() const { return fLayoutPending; }
  void SetLayoutPending(bool v);
  TCanvas* Canvas() const { return fPaintCanvas; }

  // The mouse, in client coordinates. The base versions call the On... hooks.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void DblClick();
  virtual void Click();
  // Whether the client point belongs to the control; controls answering no let the
  // mouse through to what lies beneath.
  virtual bool HitTest(int x, int y);

  TMouseHook OnMouseDown;
  TMouseMoveHook OnMouseMove;
  TMouseHook OnMouseUp;
  TNotifyHook OnClick;
  TNotifyHook OnDblClick;
  TNotifyHook OnResize;

  TCursor Cursor() const { return fCursor; }
  void SetCursor(TCursor c);

  TFont* Font() { return &fFont; }
  // Copies the font and clears ParentFont, as setting a control's font does.
  void SetFont(const TFont* f);
  bool ParentFont() const { return fParentFont; }
  void SetParentFont(bool v);
  // Called after every change of Font.
  virtual void FontChanged();

  TColor Color() const { return fColor; }
  void SetColorValue(TColor c);

  // The shapes' "screen" is the drawing: the host's coordinates, which neither the view's zoom
  // nor its scrolling change. Only the host turns them into pixels of the display.
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  TPoint ClientToParent(TPoint p) const { return TPoint(p.X + fLeft, p.Y + fTop); }

  bool AlignWithMargins() const { return Extras().AlignWithMargins; }
  void SetAlignWithMargins(bool v) {
    if (v != AlignWithMargins()) Extras().AlignWithMargins = v;
  }
  QString Hint() const { return Extras().Hint; }
  void SetHint(const QString& v) {
    if (v != Hint()) Extras().Hint = v;
  }
  THelpType HelpType() const { return Extras().HelpType; }
  void SetHelpType(THelpType v) {
    if (v != HelpType()) Extras().HelpType = v;
  }
  QString HelpKeyword() const { return Extras().HelpKeyword; }
  void SetHelpKeyword(const QString& v) {
    if (v != HelpKeyword()) Extras().HelpKeyword = v;
  }
  int HelpContext() const { return Extras().HelpContext; }
  void SetHelpContext(int v) {
    if (v != HelpContext()) Extras().HelpContext = v;
  }
  TMargins* Margins() { return &Extras().Margins; }
  TComponent* CustomHint() const { return Extras().CustomHint; }
  void SetCustomHint(TComponent* v) {
    if (v != CustomHint()) Extras().CustomHint = v;
  }
  bool ParentCustomHint() const { return Extras().ParentCustomHint; }
  void SetParentCustomHint(bool v) {
    if (v != ParentCustomHint()) Extras().ParentCustomHint = v;
  }

  void BringToFront();
  void SendToBack();

 private:
  friend class TControlHost;
  TControlHost* fParent = nullptr;
  int fLeft = 0, fTop = 0, fWidth = 0, fHeight = 0;
  bool fVisible = true;
  TCursor fCursor = crDefault;
  TFont fFont;
  bool fParentFont = true;
  bool fSettingParentFont = false;
  TColor fColor = clBtnFace;
  // The published properties hardly any control changes from their defaults, kept apart and
  // made only when one is written (or the margins are asked for): every diagram object is a
  // control, and these would be a good part of its size.
  struct TExtras {
    bool AlignWithMargins = false;
    QString Hint;
    THelpType HelpType = htContext;
    QString HelpKeyword;
    int HelpContext = 0;
    TMargins Margins;
    QPointer<TComponent> CustomHint;
    bool ParentCustomHint = true;
  };
  const TExtras& Extras() const;
  TExtras& Extras();
  std::unique_ptr<TExtras> fExtras;
  TCanvas* fPaintCanvas = nullptr;
  bool fLayoutPending = false;
  // The area last invalidated ahead of a refit, until the bounds next change.
  QRect fAhead;
  // The right and bottom edges the parent counted this control with in its extent.
  bool fExtentCounted = false;
  int fExtentRight = 0;
  int fExtentBottom = 0;
};

class TControlHost : public QWidget {
  Q_OBJECT
 public:
  explicit TControlHost(QWidget* parent = nullptr);
  ~TControlHost() override;

  // The child controls, bottom first: their order is the z-order.
  const QList<TControl*>& Controls() const { return fControls; }
  int ControlCount() const { return static_cast<int>(fControls.size()); }
  TControl* Control(int i) const { return fControls.at(i); }
  int IndexOf(const TControl* c) const { return static_cast<int>(fControls.indexOf(const_cast<TControl*>(c))); }
  void SetChildIndex(TControl* c, int index);

  TFont* HostFont() { return &fFont; }
  TColor Color() const { return fColor; }
  void SetColor(TColor c);

  // Mouse events on the bare surface (no control took them), in host coordinates.
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnDblClick;
  // Called after a control changed its bounds (the editor keeps its scroll extent with it).
  std::function<void(TControl*)> OnControlBoundsChanged;

  // The drawing's coordinates are the host's own: the root of every control's ClientToScreen.
  TPoint ClientToScreen(TPoint p) const { return p; }
  TPoint ScreenToClient(TPoint p) const { return p; }

  // The view's zoom (1 = 100 %). Controls keep their bounds in drawing coordinates; the host
  // scales them where it paints, where the mouse enters and in its scroll extent, and nowhere
  // else.
  double Zoom() const { return fZoom; }
  void SetZoom(double zoom);
  // Between drawing points and the widget's own pixels. A widget pixel stands for the drawing
  // pixel under its centre.
  QPoint DrawingToView(TPoint p) const;
  TPoint ViewToDrawing(QPoint p) const;
  // The widget pixels a drawing rectangle covers, and the drawing rectangle a widget area shows.
  QRect DrawingToView(const QRect& r) const;
  QRect ViewToDrawing(const QRect& r) const;
  // Where a window or menu is placed: the display's coordinates.
  QPoint DrawingToGlobal(TPoint p) const { return mapToGlobal(DrawingToView(p)); }
  TPoint GlobalToDrawing(QPoint p) const { return ViewToDrawing(mapFromGlobal(p)); }
  // The part of the drawing the widget shows (all of it when it has no scrolling parent).
  QRect VisibleDrawingRect() const;
  // The drawing point of the latest mouse event the host delivered, or of the pointer when none
  // came yet. While a button is held it moves by the pointer's travel divided by the zoom.
  TPoint MouseDrawingPos() const;

  // The topmost visible control at the point whose hit test says yes, the controls laid out
  // first.
  TControl* ControlAtPos(TPoint p);
  // Prepares every control whose layout is pending, in z-order, pass after pass until none is
  // (preparing one can make another pending: a solid moves the lines attached to it, whatever
  // their z-order). Returns whether any control was prepared. Nothing pending costs nothing.
  bool LayOutControls();
  int PendingLayoutCount() const { return fPendingLayouts; }
  TControl* CaptureControl() const { return fCaptureActive ? fCapture.data() : nullptr; }
  // Grows the widget's minimum size to cover every control, so a scroll area scrolls to them.
  void UpdateScrollExtent();
  // The size that covers every visible control, kept up to date as they change.
  QSize ControlsExtent() const { return fExtent; }
  // A control left out of the extent: a background layer that is itself sized from it.
  void SetOutsideExtent(TControl* c);
  // Paints every control into the painter, the way the host paints itself.
  void PaintControls(QPainter* p, const QRect& clip);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  bool event(QEvent* e) override;

 private:
  friend class TControl;
  void Insert(TControl* c);
  void Remove(TControl* c);
  void ControlCursorChanged(TControl* c);
  void SetScrollExtent(const QSize& want);
  // Sizes the widget to the extent at the zoom; holdShown keeps what is on screen.
  void ApplyScrollExtent(bool holdShown);
  // Counts the control in the extent as it stands now (present: still on this host), or takes
  // it out, and sets the extent from the largest right and bottom edges counted.
  void CountInExtent(TControl* c, bool present);
  void ControlBoundsChanged(TControl* c, const TRect& old);
  void DeliverPress(QMouseEvent* e, bool dbl);
  // The drawing point of a mouse event: the one place where the zoom meets the pointer.
  TPoint EventDrawingPos(QMouseEvent* e, bool pressStartsCapture);
  // Repaints a rectangle given in drawing coordinates.
  void UpdateDrawing(const QRect& r);
  // Ends a capture whose release will never come (a popup or modal window took the mouse
  // mid-press): the control that held it gets its release at the given host point.
  void DropStaleCapture(TPoint at, TShiftState shift);
  QList<TControl*> fControls;
  // How many of the controls have their layout pending.
  int fPendingLayouts = 0;
  // Whether controls are being prepared for a paint (their bounds refitted).
  bool fPreparing = false;
  QSize fExtent;
  double fZoom = 1.0;
  // The widget point and drawing point of the press that started the capture.
  QPoint fPressView;
  TPoint fPressDrawing;
  TPoint fMouseDrawing;
  bool fHaveMouseDrawing = false;
  QPointer<TControl> fOutsideExtent;
  // How many counted controls end at each right and bottom edge (each control keeps what it
  // was counted with), so that a control leaving the edge costs O(log n), never a rescan of
  // the surface.
  std::map<int, int> fRights, fBottoms;
  TFont fFont;
  TColor fColor = clBtnFace;
  QPointer<TControl> fCapture;
  QPointer<TControl> fMouseControl;
  bool fCaptureActive = false;
  Qt::MouseButton fCaptureButton = Qt::NoButton;
  Qt::MouseButton fLastPressButton = Qt::NoButton;
  quint64 fLastPressTime = 0;
  QPoint fLastPressPos;
  bool fLastPressWasDouble = false;
  bool fDoubleDelivered = false;
};

TMouseButton ToMouseButton(Qt::MouseButton b);
TShiftState ToShiftState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
Qt::CursorShape ToQtCursor(TCursor c);
