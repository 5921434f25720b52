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
#include <QScopeGuard>
#include <QtEndian>
#include <memory>

#include "Glyphon2.h"
#include "component.h"
#include "document.h"
#include "drawing_output.h"
#include "layout.h"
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
  connect(actCopyAsBitmap, &QAction::triggered, this, &TAppForm::CopyAsBitmapClick);
  connect(actCopyAsMetafile, &QAction::triggered, this, &TAppForm::actCopyAsMetafileClick);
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
  // The delete within joins this step.
  const TDocumentStep step(Document, QStringLiteral("Cut"), FocusedObjectsInChildOrder());
  CopyObject1Click();
  Delete1Click();
}

void TAppForm::PasteObject1Click() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasFormat(ObjectsClipboardFormat)) return;
  // Read the text before anything changes: the clipboard may answer with fresh data later.
  const QStringList lines = ObjectsClipboardLines(data->data(ObjectsClipboardFormat));
  // Read whole before anything changes: a block the reader refuses leaves the drawing as it was.
  TStagedObjects staged;
  QString error;
  if (!staged.Read(lines, &error))
    throw EToolkitError(QStringLiteral("Cannot paste the objects: %1").arg(error));
  const TDocumentStep step(Document, QStringLiteral("Paste"), {});
  UnfocusAllObjects();
  fPastingFromClipboard = true;
  const auto pastingEnds = qScopeGuard([this] { fPastingFromClipboard = false; });
  staged.MoveTo(this, ScrollBox1, [this](TDrawObject* o) { SetupObject(o); });
}

// ---- Pictures ----

// The whole drawing, selected or not, and its bounds; none when nothing lies right of and below
// the surface's origin.
static bool WholeDrawing(TControlHost* surface, QList<TDrawObject*>* objects, TDrawingBounds* bounds) {
  *objects = DrawObjectsOf(surface);
  LayOutDrawing(surface);
  *bounds = DrawingBounds(*objects);
  return bounds->IsDrawable();
}

void TAppForm::CopyAsBitmapClick() {
  QList<TDrawObject*> objects;
  TDrawingBounds bounds;
  if (!WholeDrawing(ScrollBox1, &objects, &bounds)) return;
  const QImage image = DrawingImage(objects, bounds, Color());
  if (image.isNull())
    throw EToolkitError(QStringLiteral("The drawing is too large to copy as a bitmap (%1 x %2 pixels)")
                            .arg(bounds.Width())
                            .arg(bounds.Height()));
  // Qt offers the picture to other programs as PNG, BMP and the other image types they ask for.
  QGuiApplication::clipboard()->setImage(image);
}

void TAppForm::actCopyAsMetafileClick() {
  QList<TDrawObject*> objects;
  TDrawingBounds bounds;
  if (!WholeDrawing(ScrollBox1, &objects, &bounds)) return;
  // The vector picture of the desktop: SVG, without a background, one unit per screen pixel.
  QBuffer svg;
  svg.open(QIODevice::WriteOnly);
  WriteDrawingSvg(svg, objects, bounds, AppTitle);
  svg.close();
  auto data = std::make_unique<QMimeData>();
  data->setData(QStringLiteral("image/svg+xml"), svg.data());
  QGuiApplication::clipboard()->setMimeData(data.release());
}

void TAppForm::actSavePicToBMPClick() {
  const TFocusedObjects focused = GetFocusedObjects();
  if (focused.Count != 1) return;
  auto* pic = qobject_cast<TPic*>(focused.Last);
  if (!pic) return;
  QFileDialog* dialog = SavePictureDialog1();
  if (!ExecuteFileDialog(dialog) || dialog->selectedFiles().isEmpty()) return;
  const QString path = dialog->selectedFiles().first();
  QString reason;
  if (!pic->SavePicToFile(path, &reason))
    throw EToolkitError(
        QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
}
