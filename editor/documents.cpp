// Document commands: New, Open, Save, Save As, the example documents, the document named
// on the command line, the window caption that names the document, the question about
// unsaved changes, and undo and redo. The document itself (its file, saved state and
// history) is TDiagramDocument; these are the window's commands on it.
#include <unistd.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "Glyphon1.h"
#include "appfolders.h"
#include "document.h"
#include "filenames.h"
#include "layout.h"
#include "main.h"
#include "objInspector.h"
#include "translation.h"

// ---- Documents ----

namespace {
// The name a document goes by in the caption and in questions.
QString DisplayName(const QString& path) { return DisplayFileName(QFileInfo(path).fileName()); }

void PrepareFileDialog(QFileDialog* d, const QString& path) {
  if (path.isEmpty()) {
    d->selectFile(QString());
    return;
  }
  const QFileInfo info(path);
  d->setDirectory(info.absolutePath());
  d->selectFile(info.absoluteFilePath());
}

QString ChosenFile(QFileDialog* d) { return d->selectedFiles().value(0); }

// "&Undo Move": the command's caption with the step's name.
QString StepCaption(const QString& command, const QString& step) {
  return step.isEmpty() ? Translate(command)
                        : Translate(command + QStringLiteral(" %1")).arg(Translate(step));
}
}  // namespace

void TAppForm::ConnectDocumentCommands() {
  ExecuteMessageBox = [](QMessageBox* box) {
    box->exec();
    return static_cast<int>(box->standardButton(box->clickedButton()));
  };
  Document = new TDiagramDocument(this, ScrollBox1, [this](TDrawObject* o) { SetupObject(o); });
  Document->SetBackground([this] { return Color(); },
                          [this](TColor c) {
                            SetColor(c);
                            PaintBox1->Pen()->SetColor(GridLineColor(c));
                          });
  connect(Document, &TDiagramDocument::Changed, this, &TAppForm::DocumentChanged);
  connect(New1, &QAction::triggered, this, &TAppForm::New1Click);
  connect(actOpen, &QAction::triggered, this, &TAppForm::actOpenClick);
  connect(actSave, &QAction::triggered, this, &TAppForm::actSaveClick);
  connect(actSaveAs, &QAction::triggered, this, &TAppForm::actSaveAsClick);
  connect(actUndo, &QAction::triggered, this, &TAppForm::actUndoExecute);
  connect(actRedo, &QAction::triggered, this, &TAppForm::actRedoExecute);
  const std::pair<QAction*, const char*> examples[] = {
      {Charts11, "Charts1.vlmx"},   {Charts21, "Charts2.vlmx"},     {Diagram11, "Diagram1.vlmx"},
      {Diagram21, "Diagram2.vlmx"}, {Flowchart1, "Flowchart.vlmx"}, {Hierarchy1, "Hierarchy.vlmx"},
      {Network11, "Network1.vlmx"}, {Network21, "Network2.vlmx"}};
  ExamplesFolder = ProgramDataFolder(QCoreApplication::applicationDirPath(), QStringLiteral("Examples"));
  for (const auto& [item, file] : examples) {
    const QString name = QString::fromLatin1(file);
    connect(item, &QAction::triggered, this, [this, name] { OpenDocument(ExamplePath(name)); });
  }
  FillRecentMenu();
  DocumentChanged();
}

void TAppForm::OpenCommandLineDocument() {
  if (fCommandLineDocument.isEmpty()) return;
  TStagedObjects staged;
  const QString error = TDiagramDocument::Read(fCommandLineDocument, &staged);
  if (error.isEmpty()) {
    ReplaceDocument(fCommandLineDocument, staged);
    return;
  }
  // Reported once the window is up, so the message has a window to stand on; the window
  // keeps its empty, untitled surface.
  QTimer::singleShot(0, this, [this, error] { ShowFileError(error); });
}

void TAppForm::ShowFileError(const QString& message) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle, TranslateFilled(message), QMessageBox::Ok, this);
  ExecuteMessageBox(&box);
}

void TAppForm::SetDocumentCaption(const QString& path) {
  // The placeholder shows the modified mark where the window system puts it.
  setWindowTitle(ApplicationTitle +
                 (path.isEmpty() ? QStringLiteral(" - [") + Translate(QStringLiteral("untitled")) + u']'
                                 : QStringLiteral(" - ") + DisplayName(path)) +
                 QStringLiteral("[*]"));
}

QString TAppForm::DocumentFileName() const { return Document->FileName(); }

bool TAppForm::IsDocumentModified() const { return Document->IsModified(); }

void TAppForm::DocumentChanged() {
  // The start-up caption names no document yet, but edits made there are marked too.
  if (!windowTitle().contains(QStringLiteral("[*]"))) setWindowTitle(windowTitle() + QStringLiteral("[*]"));
  setWindowModified(Document->IsModified());
  actUndo->setText(StepCaption(QStringLiteral("&Undo"), Document->UndoName()));
  actRedo->setText(StepCaption(QStringLiteral("&Redo"), Document->RedoName()));
  actUndo->setEnabled(Document->CanUndo());
  actRedo->setEnabled(Document->CanRedo());
}

bool TAppForm::QuerySaveChanges() {
  if (fChangesAnswered || !IsDocumentModified()) return true;
  const QString name =
      DocumentFileName().isEmpty() ? Translate(QStringLiteral("untitled")) : DisplayName(DocumentFileName());
  QMessageBox box(QMessageBox::Warning, ApplicationTitle,
                  Translate(QStringLiteral("Save changes to %1?")).arg(name),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.setDefaultButton(QMessageBox::Save);
  switch (ExecuteMessageBox(&box)) {
    case QMessageBox::Save:
      return actSaveClick();
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

void TAppForm::New1Click() {
  EndDragStep();
  if (!QuerySaveChanges()) return;
  Document->Clear();
  DropRecoveryCopy();
  ResetZoom();
  SetDocumentCaption(QString());
  DocumentChanged();
}

bool TAppForm::OpenDocument(const QString& Path) {
  EndDragStep();
  // The file is read whole before anything else, so a file that cannot be read costs nothing.
  TStagedObjects staged;
  const QString error = TDiagramDocument::Read(Path, &staged);
  if (!error.isEmpty()) {
    ShowFileError(error);
    return false;
  }
  if (!QuerySaveChanges()) return false;
  ReplaceDocument(Path, staged);
  return true;
}

void TAppForm::ReplaceDocument(const QString& path, TStagedObjects& staged) {
  Document->Replace(path, staged);
  DropRecoveryCopy();
  ResetZoom();
  // A freshly opened document has no selection, whatever SetupObject did.
  UnfocusAllObjects();
  SetDocumentCaption(path);
  fOpenDialogPath = Document->FileName();
  RememberRecent(Document->FileName());
  DocumentChanged();
}

bool TAppForm::SaveDocument(const QString& Path) {
  QString error;
  if (!Document->Save(Path, &error)) {
    ShowFileError(error);
    return false;
  }
  DropRecoveryCopy();
  SetDocumentCaption(Path);
  fOpenDialogPath = Path;
  RememberRecent(Document->FileName());
  DocumentChanged();
  return true;
}

// ---- Recent documents ----

void TAppForm::RememberRecent(const QString& path) {
  if (path.isEmpty() || QFileInfo(path).absolutePath() + u'/' == QDir::cleanPath(ExamplesFolder) + u'/')
    return;
  RecentDocuments.Add(path);
  FillRecentMenu();
}

void TAppForm::FillRecentMenu() {
  OpenRecent1->clear();
  const QStringList& paths = RecentDocuments.Paths();
  for (int i = 0; i < paths.size(); ++i) {
    const QString path = paths[i];
    // "&1 name" to pick by key, the whole path to tell documents of the same name apart.
    QAction* item = OpenRecent1->addAction(QStringLiteral("&%1 %2  (%3)")
                                               .arg(i + 1)
                                               .arg(DisplayName(path).replace(u'&', QStringLiteral("&&")),
                                                    DisplayFileName(QDir::toNativeSeparators(path))));
    connect(item, &QAction::triggered, this, [this, path] { OpenRecentClick(path); });
  }
  OpenRecent1->addSeparator();
  QAction* clear = OpenRecent1->addAction(QStringLiteral("Clear List"));
  clear->setEnabled(!paths.isEmpty());
  connect(clear, &QAction::triggered, this, [this] {
    RecentDocuments.Clear();
    FillRecentMenu();
  });
  OpenRecent1->setEnabled(!paths.isEmpty());
}

void TAppForm::OpenRecentClick(const QString& path) {
  if (::access(EncodeFileName(path).constData(), F_OK) != 0) {
    RecentDocuments.Remove(path);
    FillRecentMenu();
    ShowFileError(
        Translate(QStringLiteral("The document \"%1\" no longer exists; it is taken off the list of "
                                 "recent documents."))
            .arg(DisplayFileName(QDir::toNativeSeparators(path))));
    return;
  }
  OpenDocument(path);
}

bool TAppForm::actSaveClick() {
  if (DocumentFileName().isEmpty()) return actSaveAsClick();
  return SaveDocument(DocumentFileName());
}

bool TAppForm::actSaveAsClick() {
  QFileDialog* dialog = SaveDialog1();
  // A recovered drawing has no file of its own; the dialog offers the one it came from.
  const QString offered = DocumentFileName().isEmpty() ? fRecoveredPath : DocumentFileName();
  PrepareFileDialog(dialog, offered);
  if (!ExecuteFileDialog(dialog)) return false;
  const QString path = ChosenFile(dialog);
  // A failed write keeps the document where it was: the next Save goes to the old path.
  if (path.isEmpty() || !SaveDocument(path)) {
    PrepareFileDialog(dialog, offered);
    return false;
  }
  return true;
}

void TAppForm::actOpenClick() {
  QFileDialog* dialog = OpenDialog1();
  PrepareFileDialog(dialog, fOpenDialogPath);
  if (!ExecuteFileDialog(dialog)) return;
  const QString path = ChosenFile(dialog);
  if (!path.isEmpty()) OpenDocument(path);
  // Open or not, the dialog starts at the current document the next time.
  PrepareFileDialog(dialog, fOpenDialogPath);
}

void TAppForm::closeEvent(QCloseEvent* e) {
  EndDragStep();
  if (QuerySaveChanges())
    e->accept();
  else
    e->ignore();
}

// ---- Undo and redo ----

QString TAppForm::StepName(const QAction* action) {
  QString name = action->text();
  name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  if (name.endsWith(QStringLiteral("..."))) name.chop(3);
  return name.trimmed();
}

void TAppForm::actUndoExecute() { UndoOrRedo(false); }
void TAppForm::actRedoExecute() { UndoOrRedo(true); }

void TAppForm::UndoOrRedo(bool redo) {
  EndDragStep();
  // The view stays where it is, even where objects come and go at its edges.
  const int h = ScrollBox1View->horizontalScrollBar()->value();
  const int v = ScrollBox1View->verticalScrollBar()->value();
  const QList<TDrawObject*> touched = redo ? Document->Redo() : Document->Undo();
  // Selecting thousands of objects repaints the surface once, not each object on its own.
  const bool bulk = touched.size() > 64;
  if (bulk) ScrollBox1->setUpdatesEnabled(false);
  UnfocusAllObjects();
  for (TDrawObject* o : touched)
    if (o->CanFocus()) o->SetFocused(true);
  if (bulk) {
    ScrollBox1->setUpdatesEnabled(true);
    ScrollBox1->update();
  }
  ScrollBox1->UpdateScrollExtent();
  ScrollBox1View->horizontalScrollBar()->setValue(h);
  ScrollBox1View->verticalScrollBar()->setValue(v);
  // Inspectors show what the step put back; one whose object is gone closes.
  for (TObjInspectForm* f : findChildren<TObjInspectForm*>()) {
    if (!f->isVisible()) continue;
    if (f->Obj())
      f->RefreshValues();
    else
      f->close();
  }
}
