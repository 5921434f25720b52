// Selecting, dragging and deleting objects on the surface: the hook every new object
// passes through, the editor's mouse handlers on objects, the rubber band, connecting a
// line end by double-click, the three options, and opening the inspector.
#include <QApplication>
#include <QCursor>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "Glyphon2.h"
#include "document.h"
#include "layout.h"
#include "main.h"
#include "objInspector.h"

namespace {
// The diagram objects of the surface in child order (the grid layer and the band are not).
QList<TDrawObject*> DiagramObjects(const TControlHost* surface) {
  QList<TDrawObject*> out;
  for (TControl* c : surface->Controls())
    if (auto* o = qobject_cast<TDrawObject*>(c)) out << o;
  return out;
}

TRect NormalizeRect(const TRect& r) {
  return TRect(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
               std::max(r.Top, r.Bottom));
}
}  // namespace

void TRubberBandShape::Paint() {
  TCanvas* c = Canvas();
  // A dotted line of one screen pixel at every zoom.
  QPainter* p = c->Painter();
  const QTransform view = p->transform();
  p->setTransform(QTransform::fromTranslate(view.dx(), view.dy()));
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psDot);
  c->Rectangle(0, 0, Round(Width() * view.m11()), Round(Height() * view.m22()));
  p->setTransform(view);
}

void TAppForm::ConnectSelection() {
  InputQuery = [this](const QString& caption, const QString& prompt, QString& value) {
    bool ok = false;
    const QString answer = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = answer;
    return ok;
  };
  for (QAction* a : CreationActions())
    connect(a, &QAction::triggered, this, [this, a] { NewSolidBezier1Click(a); });
  connect(actDelete, &QAction::triggered, this, &TAppForm::Delete1Click);
  connect(actSelectAll, &QAction::triggered, this, &TAppForm::actSelectAllExecute);
  connect(actProperties, &QAction::triggered, this, &TAppForm::Properties1Click);
  connect(DisableDesigning1, &QAction::triggered, this, &TAppForm::DisableDesigning1Click);
  connect(UseTextDialogPrompt1, &QAction::triggered, this, &TAppForm::UseTextDialogPrompt1Click);
  connect(UseHitTest1, &QAction::triggered, this, &TAppForm::UseHitTest1Click);

  ScrollBox1->OnMouseDown = [this](QObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ScrollBox1MouseDown(s, b, sh, x, y);
  };
  ScrollBox1->OnMouseMove = [this](QObject* s, TShiftState sh, int x, int y) {
    ScrollBox1MouseMove(s, sh, x, y);
  };
  ScrollBox1->OnMouseUp = [this](QObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    // The surface's click comes before its mouse-up, as a press and release on it make one.
    if (b == mbLeft && fSurfacePressed &&
        ScrollBox1->rect().contains(ScrollBox1->DrawingToView(TPoint(x, y))))
      ScrollBox1Click(s);
    ScrollBox1MouseUp(s, b, sh, x, y);
  };
  PaintBox1->OnMouseDown = ScrollBox1->OnMouseDown;
  PaintBox1->OnMouseMove = ScrollBox1->OnMouseMove;
  PaintBox1->OnMouseUp = [this](QObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ScrollBox1MouseUp(s, b, sh, x, y);
  };

  // Key preview: the window sees every key of its widgets before they do.
  qApp->installEventFilter(this);
}

bool TAppForm::SelectionEventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress: {
      auto* w = qobject_cast<QWidget*>(watched);
      if (!w || w->window() != this) return false;
      const auto* press = static_cast<QKeyEvent*>(e);
      if (MoveSelectionByKey(press->key(), press->modifiers())) return true;
      const QString text = press->text();
      if (text.size() != 1) return false;
      QChar key = text.at(0);
      FormKeyPress(this, key);
      return key.isNull();
    }
    default:
      return false;
  }
}

// ---- The selection ----

void TAppForm::SetupObject(TDrawObject* Obj) {
  Obj->OnMouseDown = [this](QObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ObjectMouseDown(s, b, sh, x, y);
  };
  Obj->OnMouseMove = [this](QObject* s, TShiftState sh, int x, int y) { ObjectMouseMove(s, sh, x, y); };
  Obj->OnMouseUp = [this](QObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ObjectMouseUp(s, b, sh, x, y);
  };
  Obj->OnDblClick = [this](QObject* s) { ObjectDblClick(s); };
  Obj->SetCanFocus(!DisableDesigning1->isChecked());
  Obj->SetFocused(Obj->CanFocus());
  if (qobject_cast<TBaseLine*>(Obj)) Obj->SetUseHitTest(UseHitTest1->isChecked());
  if (fPastingFromClipboard) Obj->SetBounds(Obj->Left() + 10, Obj->Top() + 10, Obj->Width(), Obj->Height());
}

void TAppForm::UnfocusAllObjects() {
  for (TDrawObject* o : DiagramObjects(ScrollBox1)) o->SetFocused(false);
}

bool TAppForm::HasObjects() const {
  for (TControl* c : ScrollBox1->Controls())
    if (qobject_cast<TDrawObject*>(c)) return true;
  return false;
}

TAppForm::TFocusedObjects TAppForm::GetFocusedObjects() const {
  TFocusedObjects r;
  for (TDrawObject* o : DiagramObjects(ScrollBox1))
    if (o->Focused()) {
      ++r.Count;
      r.Last = o;
    }
  return r;
}

TSolid* TAppForm::SolidAtScreenPt(TPoint ScreenPt) const {
  for (TControl* c : ScrollBox1->Controls())
    if (auto* s = qobject_cast<TSolid*>(c); s && s->PointOverObject(ScreenPt)) return s;
  return nullptr;
}

bool TAppForm::HasUnfocusedConnection(const TConnector* Connector) {
  return (Connector->Connection1() && !Connector->Connection1()->Focused()) ||
         (Connector->Connection2() && !Connector->Connection2()->Focused());
}

// ---- The editor's handlers on objects ----

void TAppForm::ObjectMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int, int) {
  auto* pressed = qobject_cast<TDrawObject*>(Sender);
  if (!pressed) return;
  const bool shift = Shift.testFlag(ssShift);
  // One press and release of the left button is one step, however far it drags: the pressed
  // object, the selection and the lines attached to them are what it may change.
  EndDragStep();
  if (Button == mbLeft) {
    QList<TDrawObject*> candidates = FocusedObjectsInChildOrder();
    candidates << pressed;
    Document->BeginStep(QStringLiteral("Move"), candidates);
    fDragStep = true;
  }
  if (!shift && !pressed->Focused()) UnfocusAllObjects();
  DragList.clear();
  startDragPt = ScrollBox1->MouseDrawingPos();
  // The object's own handling follows: with Shift, a left press on a focused object
  // unfocuses it and a press on an unfocused one selects it. The drag list is filled
  // before that happens, so it takes the pressed object as it will be, so that it moves
  // with the selection it joins and stays behind when it leaves.
  const bool joins = shift && !pressed->Focused() && pressed->CanFocus();
  const bool leaves = shift && pressed->Focused() && Button == mbLeft;
  for (TDrawObject* o : DiagramObjects(ScrollBox1)) {
    const bool focused = o == pressed ? (o->Focused() || joins) && !leaves : o->Focused();
    if (!focused) continue;
    if (auto* line = qobject_cast<TConnector*>(o); line && HasUnfocusedConnection(line)) continue;
    DragList.push_back({o, o->Left(), o->Top()});
  }
}

void TAppForm::ObjectMouseMove(QObject*, TShiftState Shift, int, int) {
  if (!Shift.testFlag(ssLeft) || DragList.size() <= 1) return;
  // In drawing coordinates: the surface scales the pointer's travel by the zoom.
  const TPoint p = ScrollBox1->MouseDrawingPos();
  const int dx = p.X - startDragPt.X, dy = p.Y - startDragPt.Y;
  for (const TDragItem& item : DragList)
    if (item.Control)
      item.Control->SetBounds(item.Left + dx, item.Top + dy, item.Control->Width(), item.Control->Height());
}

void TAppForm::ObjectMouseUp(QObject*, TMouseButton, TShiftState, int, int) {
  DragList.clear();
  EndDragStep();
}

void TAppForm::EndDragStep() {
  if (!fDragStep) return;
  fDragStep = false;
  Document->EndStep();
}

void TAppForm::ObjectDblClick(QObject* Sender) {
  const TPoint p = ScrollBox1->MouseDrawingPos();
  TSolid* solid = SolidAtScreenPt(p);
  if (auto* line = qobject_cast<TConnector*>(Sender); line && solid) {
    // The second press of the double-click opened a drag step; attaching is a step of its own.
    EndDragStep();
    const TDocumentStep step(Document, QStringLiteral("Attach"), {line, solid});
    int idx = -1;
    if (line->BtnIdxFromPt(line->ScreenToClient(p), true, idx)) {
      // Through the published property, so classes that never attach can refuse.
      if (idx == 0)
        line->setProperty("Connection1", QVariant::fromValue(solid));
      else if (idx == line->ButtonCount() - 1)
        line->setProperty("Connection2", QVariant::fromValue(solid));
      return;
    }
  }
  Properties1Click();
}

// ---- The rubber band ----

void TAppForm::ScrollBox1Click(QObject*) { UnfocusAllObjects(); }

namespace {
// The grid layer lies inside the surface by its margins; its points are turned into the
// surface's coordinates.
TPoint SurfacePoint(const TControlHost* surface, QObject* sender, int x, int y) {
  if (auto* c = qobject_cast<TControl*>(sender); c && c->Parent() == surface)
    return c->ClientToParent(TPoint(x, y));
  return TPoint(x, y);
}
}  // namespace

void TAppForm::ScrollBox1MouseDown(QObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
  fSurfacePressed = Button == mbLeft && Sender == ScrollBox1;
  if (Button != mbLeft) return;
  const TPoint p = SurfacePoint(ScrollBox1, Sender, X, Y);
  RubberBandRect = TRect(p.X, p.Y, p.X, p.Y);
  if (!RubberBandShape) {
    RubberBandShape = new TRubberBandShape(this);
    RubberBandShape->SetParent(ScrollBox1);
  }
  RubberBandShape->SetBounds(p.X, p.Y, 0, 0);
}

void TAppForm::ScrollBox1MouseMove(QObject* Sender, TShiftState, int X, int Y) {
  if (!RubberBandShape) return;
  const TPoint p = SurfacePoint(ScrollBox1, Sender, X, Y);
  RubberBandRect.Right = p.X;
  RubberBandRect.Bottom = p.Y;
  const TRect r = NormalizeRect(RubberBandRect);
  RubberBandShape->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TAppForm::ScrollBox1MouseUp(QObject*, TMouseButton, TShiftState, int, int) {
  fSurfacePressed = false;
  if (!RubberBandShape) return;
  delete RubberBandShape;
  RubberBandShape = nullptr;
  const TRect band = NormalizeRect(RubberBandRect);
  RubberBandRect = band;
  for (TDrawObject* o : DiagramObjects(ScrollBox1))
    o->SetFocused(o->Visible() && o->CanFocus() && o->BoundsRect().Intersects(band));
}

void TAppForm::FormKeyPress(QObject*, QChar& Key) {
  if (Key.unicode() == 27 && RubberBandShape) {
    delete RubberBandShape;
    RubberBandShape = nullptr;
  }
}

// ---- Commands ----

void TAppForm::Delete1Click() {
  const TDocumentStep step(Document, QStringLiteral("Delete"), FocusedObjectsInChildOrder());
  const QList<TDrawObject*> objects = DiagramObjects(ScrollBox1);
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if ((*it)->Focused()) delete *it;
}

void TAppForm::actSelectAllExecute() {
  for (TDrawObject* o : DiagramObjects(ScrollBox1))
    if (o->Visible() && o->CanFocus()) o->SetFocused(true);
}

bool TAppForm::MoveSelectionByKey(int key, Qt::KeyboardModifiers modifiers) {
  static const struct {
    int Key, DX, DY;
  } kArrows[] = {{Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0}, {Qt::Key_Up, 0, -1}, {Qt::Key_Down, 0, 1}};
  const auto arrow =
      std::find_if(std::begin(kArrows), std::end(kArrows), [key](const auto& a) { return a.Key == key; });
  if (arrow == std::end(kArrows)) return false;
  const int dx = arrow->DX, dy = arrow->DY;
  if (modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier)) return false;
  const QList<TDrawObject*> focused = FocusedObjectsInChildOrder();
  if (focused.isEmpty()) return false;
  const int step = modifiers.testFlag(Qt::ShiftModifier) ? 10 : 1;
  // Presses in a row on the same selection make one step.
  QStringList names;
  for (const TDrawObject* o : focused) names << o->Name();
  const TDocumentStep move(Document, QStringLiteral("Move"), focused,
                           QStringLiteral("keys:") + names.join(u','));
  // As in a drag: lines attached to an object left behind stay with it and bend.
  for (TDrawObject* o : focused) {
    if (auto* line = qobject_cast<TConnector*>(o); line && HasUnfocusedConnection(line)) continue;
    o->SetBounds(o->Left() + dx * step, o->Top() + dy * step, o->Width(), o->Height());
  }
  return true;
}

void TAppForm::DisableDesigning1Click() {
  const bool canFocus = !DisableDesigning1->isChecked();
  for (TDrawObject* o : DiagramObjects(ScrollBox1)) o->SetCanFocus(canFocus);
}

// The check item toggles itself; creation reads its check mark.
void TAppForm::UseTextDialogPrompt1Click() {}

void TAppForm::UseHitTest1Click() {
  const bool on = UseHitTest1->isChecked();
  // The option is part of every object's text.
  const TDocumentStep step(Document, StepName(UseHitTest1), DiagramObjects(ScrollBox1));
  for (TDrawObject* o : DiagramObjects(ScrollBox1)) o->SetUseHitTest(on);
}

namespace {
// Properties the inspector leaves out, by the kind of object.
const QStringList kIgnoreCommon = {"Action",     "ButtonSize",  "CanFocus",    "CanMove",  "Cursor",
                                   "Focused",    "HelpContext", "HelpKeyword", "HelpType", "Hint",
                                   "ParentFont", "PopupMenu",   "Tag"};

QStringList IgnoredProperties(const TDrawObject* o) {
  if (qobject_cast<const TSolidBezier*>(o) || qobject_cast<const TTextBezier*>(o))
    return QStringList{"Arrow1", "Arrow2", "Connection1", "Connection2", "Filled", "UseHitTest"} +
           kIgnoreCommon;
  // Lines take their hit testing from the option; solids keep it editable.
  if (qobject_cast<const TConnector*>(o)) return QStringList{"UseHitTest"} + kIgnoreCommon;
  return kIgnoreCommon;
}
}  // namespace

void TAppForm::Properties1Click() {
  const TFocusedObjects focused = GetFocusedObjects();
  if (focused.Count != 1) return;
  TDrawObject* o = focused.Last;
  auto* inspector = new TObjInspectForm(this);
  inspector->ColorDialog1.CustomColors = fCustomColors->List();
  inspector->OnClosing = [this](TObjInspectForm* f) { InspectorClosing(f); };
  // Each committed row, colour or font is one step.
  inspector->OnBeginEdit = [this](TComponent* obj) {
    Document->BeginStep(QStringLiteral("Properties"), {qobject_cast<TDrawObject*>(obj)});
  };
  inspector->OnEndEdit = [this] { Document->EndStep(); };
  inspector->AssignObj(o, IgnoredProperties(o));
  // Beside the object's right edge, a little above its top, as a point of the window's
  // client area; kept above the bottom of the work area. The window's frame is known only
  // once it shows, so it is placed right after.
  inspector->show();
  const QPoint corner = ScrollBox1->DrawingToView(TPoint(o->Left() + o->Width(), o->Top()));
  const TPoint at = ClientToScreen(TPoint(corner.x() + 10, corner.y() - 10));
  QRect frame = inspector->frameGeometry();
  frame.moveTo(at.X, at.Y);
  if (const QScreen* s = screen()) {
    const QRect work = s->availableGeometry();
    if (frame.bottom() > work.bottom()) frame.moveTop(work.height() - frame.height());
  }
  inspector->move(frame.topLeft());
}

void TAppForm::InspectorClosing(QObject* Inspector) {
  auto* f = qobject_cast<TObjInspectForm*>(Inspector);
  if (!f) return;
  // "Default Line/Solid Properties" may have shown a template on this inspector's panel; it
  // leaves the panel before the panel goes. A template that a later inspector shows stays there.
  for (TDrawObject* t : {tmpLine, tmpSolid})
    if (t && t->Parent() == f->pnlBottom) t->SetParent(nullptr);
  // The colours defined there are offered in the next inspector.
  fCustomColors->SetList(f->ColorDialog1.CustomColors);
}
