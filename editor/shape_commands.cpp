// Commands that change the selected object's shape (rotate, flip, grow and shrink a line,
// split and delete a polygon button) and the Options commands about the two templates.
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include "Glyphon2.h"
#include "document.h"
#include "filenames.h"
#include "main.h"
#include "objInspector.h"
#include "rotation.h"
#include "translation.h"

namespace {

const QStringList kLineTemplateIgnore = {"Action",   "Arrow1",  "Arrow2",      "ButtonSize",  "ButtonCount",
                                         "Canfocus", "CanMove", "Connection1", "Connection2", "Cursor",
                                         "Focused",  "Height",  "HelpContext", "HelpKeyword", "HelpType",
                                         "Hint",     "Left",    "Name",        "PopupMenu",   "Tag",
                                         "Top",      "Width"};
const QStringList kSolidTemplateIgnore = {
    "Action",    "Angle",       "ButtonSize",  "Canfocus", "CanMove", "Centered", "Cursor", "Focused",
    "Height",    "HelpContext", "HelpKeyword", "HelpType", "Hint",    "Left",     "Name",   "ParentFont",
    "PopupMenu", "Rounded",     "Strings",     "Tag",      "Top",     "Width"};

// The one selected object when it is of class T; null otherwise. `focused` lists the
// selection in child order.
template <class T>
T* SoleFocused(const QList<TDrawObject*>& focused) {
  return focused.size() == 1 ? qobject_cast<T*>(focused.back()) : nullptr;
}

// The free line the grow and shrink commands work on, or null.
TConnector* LineToGrowOrShrink(const QList<TDrawObject*>& focused) {
  TConnector* line = SoleFocused<TConnector>(focused);
  return line && !line->Connection2() ? line : nullptr;
}

// The polygon button under the point where the context menu was opened, or -1.
int PolygonButtonAtPopupPoint(const QList<TDrawObject*>& focused, TPoint at, TPolygon** polygon) {
  auto* poly = SoleFocused<TPolygon>(focused);
  *polygon = poly;
  // A star keeps its points in step with each other; single buttons cannot come or go.
  if (!poly || qobject_cast<TStar*>(poly)) return -1;
  int idx = -1;
  return poly->BtnIdxFromPt(poly->ScreenToClient(at), true, idx) ? idx : -1;
}

// The question about unsaved changes that New asks.
bool MayDiscardDocument(TAppForm& form) { return form.QuerySaveChanges(); }

}  // namespace

void TAppForm::ConnectShapeCommands() {
  StartDetachedProcess = [](const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
  };
  connect(actRotate, &QAction::triggered, this, &TAppForm::Rotate1Click);
  connect(actFlip, &QAction::triggered, this, &TAppForm::actFlipExecute);
  for (QAction* a : {actGrowTop, actGrow})
    connect(a, &QAction::triggered, this, [this, a] { GrowLine1Click(a); });
  for (QAction* a : {actShrinkTop, actShrink})
    connect(a, &QAction::triggered, this, [this, a] { ShrinkLine1Click(a); });
  connect(SplitPolyButton1, &QAction::triggered, this, &TAppForm::SplitPolyButton1Click);
  connect(DeletePolyButton1, &QAction::triggered, this, &TAppForm::DeletePolyButton1Click);
  connect(DefaultLineProperties1, &QAction::triggered, this, &TAppForm::DefaultLineProperties1Click);
  connect(DefaultSolidProperties1, &QAction::triggered, this, &TAppForm::DefaultSolidProperties1Click);
  connect(ResettoDefaults1, &QAction::triggered, this, &TAppForm::ResettoDefaults1Click);
}

void TAppForm::Rotate1Click() {
  const QList<TDrawObject*> focused = FocusedObjectsInChildOrder();
  if (focused.size() != 1) return;
  TDrawObject* obj = focused.back();
  auto* form = new TRotationForm(this);
  form->RotationObject = obj;
  // Below and to the right of the object, clear of it.
  const QPoint corner =
      ScrollBox1->DrawingToGlobal(TPoint(obj->Left() + obj->Width(), obj->Top() + obj->Height()));
  form->move(corner.x() + 10, corner.y() + 10);
  // Text solids and pictures know their angle; for the rest the dialog measures the turn
  // made in it, which starts at nothing.
  if (auto* text = qobject_cast<TSolidWithText*>(obj))
    form->TrackBar1->setValue(text->Angle());
  else if (auto* pic = qobject_cast<TPic*>(obj))
    form->TrackBar1->setValue(pic->angle());
  TDocumentStep step(Document, StepName(actRotate), {obj});
  obj->BeginTransform();
  // Cancel puts the object back itself: no step.
  if (form->exec() != QDialog::Accepted) step.Discard();
  obj->EndTransform();
  delete form;
}

void TAppForm::actFlipExecute() {
  const QList<TDrawObject*> focused = FocusedObjectsInChildOrder();
  TDrawObject* obj = focused.isEmpty() ? nullptr : focused.back();
  const TDocumentStep step(Document, StepName(actFlip), focused);
  if (auto* poly = qobject_cast<TPolygon*>(obj))
    poly->Mirror();
  else if (auto* band = qobject_cast<TSolidBezier*>(obj))
    band->Mirror();
}

void TAppForm::GrowLine1Click(QAction* Sender) {
  // The line itself refuses while either end is attached.
  const TDocumentStep step(Document, StepName(Sender), FocusedObjectsInChildOrder());
  if (TConnector* line = LineToGrowOrShrink(FocusedObjectsInChildOrder())) line->Grow(Sender == actGrowTop);
}

void TAppForm::ShrinkLine1Click(QAction* Sender) {
  const TDocumentStep step(Document, StepName(Sender), FocusedObjectsInChildOrder());
  if (TConnector* line = LineToGrowOrShrink(FocusedObjectsInChildOrder()))
    line->Shrink(Sender == actShrinkTop);
}

void TAppForm::SplitPolyButton1Click() {
  TPolygon* poly = nullptr;
  const int idx = PolygonButtonAtPopupPoint(FocusedObjectsInChildOrder(), PopupDrawingPt(), &poly);
  const TDocumentStep step(Document, StepName(SplitPolyButton1), FocusedObjectsInChildOrder());
  if (idx >= 0) poly->DuplicateButton(idx);
}

void TAppForm::DeletePolyButton1Click() {
  TPolygon* poly = nullptr;
  const int idx = PolygonButtonAtPopupPoint(FocusedObjectsInChildOrder(), PopupDrawingPt(), &poly);
  const TDocumentStep step(Document, StepName(DeletePolyButton1), FocusedObjectsInChildOrder());
  if (idx >= 0) poly->RemoveButton(idx);
}

TObjInspectForm* TAppForm::InspectTemplate(TDrawObject* templ, int panelHeight, const QMargins& inset,
                                           const QStringList& ignore) {
  auto* f = new TObjInspectForm(this);
  f->pnlBottom->setFixedHeight(panelHeight);
  f->pnlBottom->setAutoFillBackground(true);
  f->pnlBottom->SetColor(Color());
  f->ColorDialog1.CustomColors = fCustomColors->List();
  f->OnClosing = [this](TObjInspectForm* closing) { InspectorClosing(closing); };
  f->AssignObj(templ, ignore);
  QRect place(QPoint(0, 0), f->size());
  place.moveCenter(frameGeometry().center());
  f->move(place.topLeft());
  f->show();
  // The panel has its width once the window is laid out, that is once it shows. The template
  // takes its place before it joins the panel: at its old size it would make the panel grow.
  const QRect r = f->pnlBottom->rect().marginsRemoved(inset);
  templ->SetBounds(r.x(), r.y(), r.width(), r.height());
  templ->SetParent(f->pnlBottom);
  // A host sizes itself to its controls, for scrolling; the preview panel keeps its height
  // and lets the window narrow, whatever the template does.
  TControlHost* panel = f->pnlBottom;
  const auto keepPanelSize = [panel, panelHeight] {
    panel->setMinimumSize(0, panelHeight);
    panel->setMaximumHeight(panelHeight);
  };
  keepPanelSize();
  panel->OnControlBoundsChanged = [keepPanelSize](TControl*) { keepPanelSize(); };
  return f;
}

void TAppForm::DefaultLineProperties1Click() {
  InspectTemplate(tmpLine, 60, QMargins(20, 10, 20, 10), kLineTemplateIgnore);
}

void TAppForm::DefaultSolidProperties1Click() {
  InspectTemplate(tmpSolid, 80, QMargins(10, 10, 10, 10), kSolidTemplateIgnore);
}

void TAppForm::ResettoDefaults1Click() {
  const int answer = CustomMessageDialog(Translate(QStringLiteral("Restart Application?")), mtConfirmation,
                                         mbYes | mbNo, Translate(QStringLiteral("Confirmation")),
                                         {Translate(QStringLiteral("Yes")), Translate(QStringLiteral("No"))});
  if (answer != mrYes) return;
  // Restarting must not throw the open document away unasked; asked once, closing does not
  // ask again.
  if (!MayDiscardDocument(*this)) return;
  fChangesAnswered = true;
  const bool closed = close();
  fChangesAnswered = false;
  if (!closed) return;
  SaveSettingsOnExit = false;
  // A file that cannot be removed leaves the new instance reading what remains.
  ::unlink(EncodeFileName(SettingsFileName()).constData());
  // The program's own file with no document: a fresh start, once this window has gone.
  StartDetachedProcess(QCoreApplication::applicationFilePath(), {});
  QCoreApplication::quit();
}
