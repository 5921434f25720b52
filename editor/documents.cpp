// Document commands: New, Open, Save, Save As, the example documents, the document named
// on the command line, the window caption that names the document, and the question about
// unsaved changes.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "Glyphon1.h"
#include "docfile.h"
#include "document.h"
#include "main.h"
#include "proptext.h"

// ---- Documents ----

namespace {
// The name a document goes by in the caption and in questions.
QString DisplayName(const QString& path) { return QFileInfo(path).fileName(); }

// A readable file with text but without a single section is not a document: opening it
// would only throw the current diagram away for nothing.
bool LooksLikeDocument(const QStringList& lines) {
  bool blank = true;
  for (const QString& line : lines) {
    if (line.startsWith(u'[')) return true;
    if (!line.trimmed().isEmpty()) blank = false;
  }
  return blank;
}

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

// Reads a document file whole into objects set aside; the English message naming the file
// when it cannot be read, is no document or the reader refuses it, empty on success.
QString ReadDocument(const QString& path, TStagedObjects* staged) {
  QString error;
  QStringList lines;
  if (!ReadDocumentFile(path, &lines, &error)) return error;
  if (!LooksLikeDocument(lines)) return QStringLiteral("\"%1\" is not a Vellumo document.").arg(path);
  if (!staged->Read(lines, &error))
    return QStringLiteral("Cannot open the document \"%1\": %2").arg(QDir::toNativeSeparators(path), error);
  return QString();
}
}  // namespace

void TAppForm::ConnectDocumentCommands() {
  ExecuteMessageBox = [](QMessageBox* box) {
    box->exec();
    return static_cast<int>(box->standardButton(box->clickedButton()));
  };
  connect(New1, &QAction::triggered, this, &TAppForm::New1Click);
  connect(actOpen, &QAction::triggered, this, &TAppForm::actOpenClick);
  connect(actSave, &QAction::triggered, this, &TAppForm::actSaveClick);
  connect(actSaveAs, &QAction::triggered, this, &TAppForm::actSaveAsClick);
  const std::pair<QAction*, const char*> examples[] = {
      {Charts11, "Charts1.vlmx"},   {Charts21, "Charts2.vlmx"},     {Diagram11, "Diagram1.vlmx"},
      {Diagram21, "Diagram2.vlmx"}, {Flowchart1, "Flowchart.vlmx"}, {Hierarchy1, "Hierarchy.vlmx"},
      {Network11, "Network1.vlmx"}, {Network21, "Network2.vlmx"}};
  ExamplesFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/Examples/");
  for (const auto& [item, file] : examples) {
    const QString name = QString::fromLatin1(file);
    connect(item, &QAction::triggered, this, [this, name] { OpenDocument(ExamplePath(name)); });
  }
}

void TAppForm::OpenCommandLineDocument() {
  if (fCommandLineDocument.isEmpty()) return;
  TStagedObjects staged;
  const QString error = ReadDocument(fCommandLineDocument, &staged);
  if (error.isEmpty()) {
    ReplaceDocument(fCommandLineDocument, staged);
    return;
  }
  // Reported once the window is up, so the message has a window to stand on; the window
  // keeps its empty, untitled surface.
  QTimer::singleShot(0, this, [this, error] { ShowFileError(error); });
}

void TAppForm::ShowFileError(const QString& message) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle, message, QMessageBox::Ok, this);
  ExecuteMessageBox(&box);
}

void TAppForm::SetDocumentCaption(const QString& path) {
  setWindowTitle(ApplicationTitle + (path.isEmpty() ? QStringLiteral(" - [untitled]")
                                                    : QStringLiteral(" - ") + DisplayName(path)));
}

QStringList TAppForm::DocumentText() const {
  QStringList lines;
  SaveObjectsToStrings(DrawObjectsOf(ScrollBox1), lines);
  return lines;
}

bool TAppForm::IsDocumentModified() const { return DocumentText() != fSavedText; }

void TAppForm::FreeAllObjects() {
  // Last child first, so connectors let go of their solids before those die.
  for (int i = ScrollBox1->ControlCount() - 1; i >= 0; --i)
    if (auto* o = qobject_cast<TDrawObject*>(ScrollBox1->Control(i))) delete o;
}

bool TAppForm::QuerySaveChanges() {
  if (!IsDocumentModified()) return true;
  const QString name = fDocumentPath.isEmpty() ? QStringLiteral("untitled") : DisplayName(fDocumentPath);
  QMessageBox box(QMessageBox::Warning, ApplicationTitle, QStringLiteral("Save changes to %1?").arg(name),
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
  if (!QuerySaveChanges()) return;
  FreeAllObjects();
  SetDocumentCaption(QString());
  fDocumentPath.clear();
  fSavedText.clear();
}

bool TAppForm::OpenDocument(const QString& Path) {
  // The file is read whole before anything else, so a file that cannot be read costs nothing.
  TStagedObjects staged;
  const QString error = ReadDocument(Path, &staged);
  if (!error.isEmpty()) {
    ShowFileError(error);
    return false;
  }
  if (!QuerySaveChanges()) return false;
  ReplaceDocument(Path, staged);
  return true;
}

void TAppForm::ReplaceDocument(const QString& path, TStagedObjects& staged) {
  FreeAllObjects();
  staged.MoveTo(this, ScrollBox1, [this](TDrawObject* o) { SetupObject(o); });
  // A freshly opened document has no selection, whatever SetupObject did.
  UnfocusAllObjects();
  SetDocumentCaption(path);
  // Absolute, so a document named relative to the start folder stays the same file.
  fDocumentPath = QFileInfo(path).absoluteFilePath();
  fOpenDialogPath = fDocumentPath;
  // What the objects write now, not the file's text: a document written by another
  // version reads as unchanged until the user changes it.
  fSavedText = DocumentText();
}

bool TAppForm::SaveDocument(const QString& Path) {
  const QStringList lines = DocumentText();
  QString error;
  if (!WriteDocumentFile(Path, lines, &error)) {
    ShowFileError(error);
    return false;
  }
  SetDocumentCaption(Path);
  fOpenDialogPath = Path;
  fSavedText = lines;
  return true;
}

bool TAppForm::actSaveClick() {
  if (fDocumentPath.isEmpty()) return actSaveAsClick();
  return SaveDocument(fDocumentPath);
}

bool TAppForm::actSaveAsClick() {
  QFileDialog* dialog = SaveDialog1();
  PrepareFileDialog(dialog, fDocumentPath);
  if (!ExecuteFileDialog(dialog)) return false;
  const QString path = ChosenFile(dialog);
  // A failed write keeps the document where it was: the next Save goes to the old path.
  if (path.isEmpty() || !SaveDocument(path)) {
    PrepareFileDialog(dialog, fDocumentPath);
    return false;
  }
  fDocumentPath = path;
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
  if (QuerySaveChanges())
    e->accept();
  else
    e->ignore();
}
