// Moving objects through the clipboard and copying the drawing out as a picture.
//
// Objects travel as the document text of the selection, UTF-16 with one terminating zero
// character, under our private MIME type alone: any instance that registers "Glyphon Format"
// reads it back, and nothing else on the clipboard competes with it.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMimeData>
#include <QRegularExpression>
#include <QtEndian>
#include <memory>

#include "Glyphon2.h"
#include "component.h"
#include "main.h"
#include "proptext.h"

QByteArray ObjectsClipboardPayload(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  // Little-endian whatever the machine, so instances on different processors agree.
  QByteArray block((text.size() + 1) * 2, '\0');
  qToLittleEndian<char16_t>(text.utf16(), text.size(), block.data());
  return block;
}

QStringList ObjectsClipboardLines(const QByteArray& payload) {
  // The text ends at the first zero character, or with the block when another program left
  // the zero out; an odd last byte is no character.
  const qsizetype units = payload.size() / 2;
  QString text(units, Qt::Uninitialized);
  qFromLittleEndian<char16_t>(payload.constData(), units, text.data());
  if (const qsizetype end = text.indexOf(QChar(u'\0')); end >= 0) text.truncate(end);
  static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = text.split(lineEnd);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void TAppForm::ConnectClipboardCommands() {
  connect(actCopy, &QAction::triggered, this, &TAppForm::CopyObject1Click);
  connect(actCut, &QAction::triggered, this, &TAppForm::actCutExecute);
  connect(actPaste, &QAction::triggered, this, &TAppForm::PasteObject1Click);
  connect(actSavePicToBMP, &QAction::triggered, this, &TAppForm::actSavePicToBMPClick);
}

void TAppForm::CopyObject1Click() {
  const QList<TDrawObject*> objects = FocusedObjectsInChildOrder();
  if (objects.isEmpty()) return;
  QStringList lines;
  SaveObjectsToStrings(objects, lines);
  auto data = std::make_unique<QMimeData>();
  data->setData(ObjectsClipboardFormat, ObjectsClipboardPayload(lines));
  // The clipboard takes the data over and drops whatever it held before.
  QGuiApplication::clipboard()->setMimeData(data.release());
}

void TAppForm::actCutExecute() {
  CopyObject1Click();
  DeleteFocusedObjects();
}

void TAppForm::PasteObject1Click() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasFormat(ObjectsClipboardFormat)) return;
  // Read the text before anything changes: the clipboard may answer with fresh data later.
  const QStringList lines = ObjectsClipboardLines(data->data(ObjectsClipboardFormat));
  UnfocusAllPastedOver();
  fPastingFromClipboard = true;
  struct TPastingEnds {
    bool& flag;
    ~TPastingEnds() { flag = false; }
  } pastingEnds{fPastingFromClipboard};
  LoadObjectsFromStrings(lines, this, ScrollBox1, [this](TDrawObject* o) { SetupPastedObject(o); });
}

// ---- The selection hooks the commands above rely on ----

void TAppForm::SetupPastedObject(TDrawObject* Obj) {
  Obj->SetCanFocus(!DisableDesigning1->isChecked());
  Obj->SetFocused(Obj->CanFocus());
  if (qobject_cast<TBaseLine*>(Obj)) Obj->SetUseHitTest(UseHitTest1->isChecked());
  // Every paste of the same text lands at the same place: 10 pixels from where the copies
  // stood, since the text keeps the positions they had when copied.
  if (fPastingFromClipboard) Obj->SetBounds(Obj->Left() + 10, Obj->Top() + 10, Obj->Width(), Obj->Height());
}

void TAppForm::UnfocusAllPastedOver() {
  for (TDrawObject* o : DrawObjectsOf(ScrollBox1)) o->SetFocused(false);
}

void TAppForm::DeleteFocusedObjects() {
  // From the top down; freeing a solid detaches the lines attached to it.
  const QList<TDrawObject*> objects = DrawObjectsOf(ScrollBox1);
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if ((*it)->Focused()) delete *it;
}

// ---- Pictures ----

void TAppForm::actSavePicToBMPClick() {
  const QList<TDrawObject*> focused = FocusedObjectsInChildOrder();
  if (focused.size() != 1) return;
  auto* pic = qobject_cast<TPic*>(focused.first());
  if (!pic) return;
  QFileDialog* dialog = SavePictureDialog1();
  if (!ExecuteFileDialog(dialog) || dialog->selectedFiles().isEmpty()) return;
  const QString path = dialog->selectedFiles().first();
  QString reason;
  if (!pic->SavePicToFile(path, &reason))
    throw EToolkitError(
        QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
}
