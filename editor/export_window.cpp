// File > Export...: the whole drawing written as a PNG, SVG or PDF picture by the same code as
// the command line's export, with a progress dialog that can stop it.
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <algorithm>

#include "filenames.h"
#include "headless_export.h"
#include "layout.h"
#include "main.h"
#include "proptext.h"
#include "translation.h"

namespace {

struct TExportFormat {
  const char* Filter;  // the English text of the dialog's filter
  const char* Suffix;
};
// The filter's text is shown translated, so a format is found by its place in the list.
constexpr TExportFormat kExportFormats[] = {
    {"PNG Picture (*.png)", "png"},
    {"SVG Drawing (*.svg)", "svg"},
    {"PDF Document (*.pdf)", "pdf"},
};

QStringList ExportFilters() {
  QStringList filters;
  for (const TExportFormat& f : kExportFormats) filters << Translate(QString::fromLatin1(f.Filter));
  return filters;
}

// The format of the dialog's chosen filter; the first when none is chosen.
const TExportFormat& ChosenFormat(const QFileDialog* d) {
  const qsizetype i = ExportFilters().indexOf(d->selectedNameFilter());
  return kExportFormats[std::max<qsizetype>(0, i)];
}

// The chosen name with the format's extension added unless it already ends in it: the format
// is the filter's, whatever else the name ends in.
QString WithSuffix(const QString& path, const TExportFormat& format) {
  if (QFileInfo(path).suffix().compare(QLatin1String(format.Suffix), Qt::CaseInsensitive) == 0) return path;
  return path + u'.' + QLatin1String(format.Suffix);
}

}  // namespace

QAction* TAppForm::CreateExportAction() {
  actExport = NewAction("actExport", Translate(QStringLiteral("&Export...")));
  connect(actExport, &QAction::triggered, this, &TAppForm::actExportClick);
  return actExport;
}

QFileDialog* TAppForm::ExportDialog1() {
  if (!fExportDialog1) {
    auto* d = new QFileDialog(this);
    d->setObjectName(QStringLiteral("ExportDialog1"));
    d->setWindowTitle(Translate(QStringLiteral("Export")));
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setFileMode(QFileDialog::AnyFile);
    d->setNameFilters(ExportFilters());
    d->setDefaultSuffix(QLatin1String(kExportFormats[0].Suffix));
    d->setSizeGripEnabled(true);
    // The dialog adds the chosen format's extension itself, so that it asks before replacing
    // the file that is really written.
    connect(d, &QFileDialog::filterSelected, d,
            [d] { d->setDefaultSuffix(QLatin1String(ChosenFormat(d).Suffix)); });
    fExportDialog1 = d;
  }
  return fExportDialog1;
}

void TAppForm::actExportClick() {
  const QList<TDrawObject*> objects = DrawObjectsOf(ScrollBox1);
  if (objects.isEmpty()) return;
  QFileDialog* dialog = ExportDialog1();
  // The last picture's folder and name, else the document's folder and name.
  const QString document = DocumentFileName();
  QString start = fExportPath;
  if (start.isEmpty() && !document.isEmpty())
    start = WithSuffix(QFileInfo(document).path() + u'/' + QFileInfo(document).completeBaseName(),
                       ChosenFormat(dialog));
  if (!start.isEmpty()) {
    dialog->setDirectory(QFileInfo(start).absolutePath());
    dialog->selectFile(QFileInfo(start).fileName());
  }
  if (!ExecuteFileDialog(dialog)) return;
  // A name without extension gets the chosen format's, whether or not the filter was changed
  // by hand.
  dialog->setDefaultSuffix(QLatin1String(ChosenFormat(dialog).Suffix));
  if (dialog->selectedFiles().isEmpty()) return;
  const QString path = WithSuffix(dialog->selectedFiles().first(), ChosenFormat(dialog));
  fExportPath = path;

  // Lines attached to moved objects take their places before anything is drawn.
  LayOutDrawing(ScrollBox1);
  constexpr int kSteps = 1000;
  QProgressDialog progress(Translate(QStringLiteral("Exporting the drawing...")),
                           Translate(QStringLiteral("Cancel")), 0, kSteps, this);
  progress.setObjectName(QStringLiteral("ExportProgress"));
  progress.setWindowTitle(ApplicationTitle);
  // Nothing may change the drawing while it is being written.
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setMinimumDuration(ExportProgressDelay);
  progress.setAutoReset(false);
  progress.setAutoClose(false);
  progress.setValue(0);
  bool cancelled = false;
  const QString error =
      ExportDrawing(path, objects, document.isEmpty() ? QStringLiteral("untitled") : document,
                    [&](qint64 done, qint64 total) {
                      progress.setValue(static_cast<int>(done * kSteps / std::max<qint64>(1, total)));
                      cancelled = progress.wasCanceled();
                      return !cancelled;
                    });
  progress.close();
  // A stopped export leaves no file and needs no message.
  if (!error.isEmpty() && !cancelled) ShowFileError(error);
}
