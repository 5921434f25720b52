// Arranging the selected objects (alignment, equal spacing, equal sizes, snapping, z-order)
// and the surface's look (grid, background colour).
//
// Every command moves objects only through Left, Top, Width and Height, so lines attached
// to a moved solid follow it the way they follow a drag.
#include <QAction>
#include <QColorDialog>
#include <algorithm>

#include "Glyphon1.h"
#include "document.h"
#include "main.h"

void TAppForm::ConnectArrangeCommands() {
  for (QAction* a :
       {actAlignLeft, actAlignTop, actAlignRight, actAlignBottom, actAlignCenterHorz, actAlignCenterVert})
    connect(a, &QAction::triggered, this, [this, a] { actAlignLeftClick(a); });
  for (QAction* a : {actSpaceHorz, actSpaceVert})
    connect(a, &QAction::triggered, this, [this, a] { actSpaceHorzClick(a); });
  for (QAction* a : {actEqualWidths, actEqualHeights})
    connect(a, &QAction::triggered, this, [this, a] { actEqualWidthsClick(a); });
  connect(actSnapToGrid, &QAction::triggered, this, &TAppForm::actSnapToGridClick);
  // The check mark toggles itself when the action fires; the layer follows it however it
  // changes, the settings file and "Reset to Defaults" included.
  connect(actGrid, &QAction::toggled, this, &TAppForm::actGridClick);
  connect(actBackground, &QAction::triggered, this, &TAppForm::actBackgroundClick);
  connect(actBringToFront, &QAction::triggered, this, &TAppForm::BringtoFront1Click);
  connect(actSendToBack, &QAction::triggered, this, &TAppForm::SendtoBack1Click);
}

QList<TDrawObject*> TAppForm::FocusedObjectsInChildOrder() const {
  QList<TDrawObject*> out;
  for (TControl* c : ScrollBox1->Controls())
    if (auto* o = qobject_cast<TDrawObject*>(c); o && o->Focused()) out << o;
  return out;
}

void TAppForm::actAlignLeftClick(QAction* Sender) {
  const QList<TDrawObject*> objects = FocusedObjectsInChildOrder();
  if (objects.isEmpty()) return;
  const TDocumentStep step(Document, StepName(Sender), objects);
  // The reference is the selected object lowest in the z-order; it stays where it is.
  const TDrawObject* r = objects.first();
  for (TDrawObject* o : objects.mid(1)) {
    if (Sender == actAlignLeft)
      o->SetLeft(r->Left());
    else if (Sender == actAlignTop)
      o->SetTop(r->Top());
    else if (Sender == actAlignRight)
      o->SetLeft(r->Left() + r->Width() - o->Width());
    else if (Sender == actAlignBottom)
      o->SetTop(r->Top() + r->Height() - o->Height());
    else if (Sender == actAlignCenterHorz)
      o->SetTop(r->Top() + r->Height() / 2 - o->Height() / 2);
    else if (Sender == actAlignCenterVert)
      o->SetLeft(r->Left() + r->Width() / 2 - o->Width() / 2);
  }
}

void TAppForm::actSpaceHorzClick(QAction* Sender) {
  QList<TDrawObject*> objects = FocusedObjectsInChildOrder();
  if (objects.size() < 2) return;
  const TDocumentStep step(Document, StepName(Sender), objects);
  const bool horz = Sender != actSpaceVert;
  const auto start = [horz](const TDrawObject* o) { return horz ? o->Left() : o->Top(); };
  const auto extent = [horz](const TDrawObject* o) { return horz ? o->Width() : o->Height(); };

  int low = start(objects.first()), high = start(objects.first()) + extent(objects.first()), total = 0;
  for (const TDrawObject* o : objects) {
    low = std::min(low, start(o));
    high = std::max(high, start(o) + extent(o));
    total += extent(o);
  }
  // Negative when the objects together are longer than the span they cover.
  const int gap = (high - low - total) / static_cast<int>(objects.size() - 1);

  std::stable_sort(objects.begin(), objects.end(),
                   [&](const TDrawObject* a, const TDrawObject* b) { return start(a) < start(b); });
  for (qsizetype i = 1; i < objects.size(); ++i) {
    const TDrawObject* prev = objects[i - 1];
    const int at = start(prev) + extent(prev) + gap;
    if (horz)
      objects[i]->SetLeft(at);
    else
      objects[i]->SetTop(at);
  }
}

void TAppForm::actEqualWidthsClick(QAction* Sender) {
  const QList<TDrawObject*> objects = FocusedObjectsInChildOrder();
  if (objects.isEmpty()) return;
  const TDocumentStep step(Document, StepName(Sender), objects);
  const TDrawObject* r = objects.first();
  for (TDrawObject* o : objects.mid(1)) {
    if (Sender == actEqualHeights)
      o->SetHeight(r->Height());
    else
      o->SetWidth(r->Width());
  }
}

namespace {
// How far to move a coordinate so that `edge` (where the object's outline starts) lands on
// the nearest grid line: back by a remainder up to half the grid, forward otherwise.
int SnapDelta(int edge) {
  const int r = edge % GridSize;  // takes the sign of `edge`
  return r > GridSize / 2 ? GridSize - r : -r;
}
}  // namespace

void TAppForm::actSnapToGridClick() {
  if (!actGrid->isChecked()) return;
  const TDocumentStep step(Document, StepName(actSnapToGrid), FocusedObjectsInChildOrder());
  for (TDrawObject* o : FocusedObjectsInChildOrder()) {
    // The outer edge of the outline lies half a pen width outside the object's geometry,
    // which starts Margin pixels inside the control.
    const int inset = o->Margin() - (o->Pen() ? o->Pen()->Width() / 2 : 0);
    o->SetLeft(o->Left() + SnapDelta(o->Left() + inset));
    o->SetTop(o->Top() + SnapDelta(o->Top() + inset));
  }
}

void TAppForm::actGridClick() { PaintBox1->SetVisible(actGrid->isChecked()); }

void TAppForm::actBackgroundClick() {
  QColorDialog* dialog = ColorDialog1();
  dialog->setCurrentColor(ToQColor(ColorToRGB(Color())));
  TStrings own;
  own.SetList(fBackgroundCustomColors);
  SetDialogCustomColors(&own);
  if (!ExecuteColorDialog(dialog)) return;
  {
    const TDocumentStep step(Document, StepName(actBackground), {});
    SetColor(FromQColor(dialog->currentColor()));
    PaintBox1->Pen()->SetColor(GridLineColor(Color()));
  }
  // Colours defined in the dialog are offered again by it and by the inspector's dialogs.
  fBackgroundCustomColors = DialogCustomColors();
  fCustomColors->SetList(fBackgroundCustomColors);
}

void TAppForm::BringtoFront1Click() {
  const QList<TDrawObject*> objects = FocusedObjectsInChildOrder();
  const TDocumentStep step(Document, StepName(actBringToFront), objects);
  if (objects.size() == 1) objects.first()->BringToFront();
}

void TAppForm::SendtoBack1Click() {
  const QList<TDrawObject*> objects = FocusedObjectsInChildOrder();
  const TDocumentStep step(Document, StepName(actSendToBack), objects);
  if (objects.size() == 1) objects.first()->SendToBack();
  // The grid always stays below every object.
  PaintBox1->SendToBack();
}
