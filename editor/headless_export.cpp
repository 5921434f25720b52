#include "headless_export.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "Glyphon2.h"
#include "atomicfile.h"
#include "controls.h"
#include "drawing_output.h"
#include "drawobject.h"
#include "filenames.h"
#include "graphics.h"
#include "layout.h"
#include "proptext.h"
#include "translation.h"

namespace {

class TExportError : public std::exception {
 public:
  explicit TExportError(QString message) : fMessage(std::move(message)), fBytes(fMessage.toLocal8Bit()) {}
  const char* what() const noexcept override { return fBytes.constData(); }
  const QString& Message() const { return fMessage; }

 private:
  QString fMessage;
  QByteArray fBytes;
};

// A file's name in messages.
QString Native(const QString& path) { return DisplayFileName(QDir::toNativeSeparators(path)); }

// Writes the file through the one atomic writer; the first reason of a failure is reported.
void WriteOutput(const QString& outPath, const std::function<bool(QIODevice&, QString*)>& write) {
  QString why;
  if (!WriteFileAtomically(outPath, write, &why))
    throw TExportError(Translate(QStringLiteral("Cannot write \"%1\": %2")).arg(Native(outPath), why));
}

void CheckExportName(const QString& outPath, bool documents) {
  const QString type = QFileInfo(outPath).suffix().toLower();
  if (type == QLatin1String("png") || type == QLatin1String("svg") || type == QLatin1String("pdf") ||
      (documents && type == QLatin1String("vlmx")))
    return;
  throw TExportError(
      Translate(QStringLiteral("Cannot export to \"%1\": the name must end in .png, .svg, .pdf or .vlmx"))
          .arg(Native(outPath)));
}

void WriteDrawingFile(const QString& outPath, const QList<TDrawObject*>& objects, const QString& docPath,
                      const TOutputProgress& progress) {
  CheckExportName(outPath, false);
  const QString type = QFileInfo(outPath).suffix().toLower();
  // Lines attached to solids far apart could need a bitmap of many gigabytes once fitted.
  for (const TDrawObject* o : objects)
    if (RefitPixels(*o) > kMaxDrawingPixels)
      throw TExportError(
          Translate(QStringLiteral("The document \"%1\" holds an object too large to draw (%2)"))
              .arg(Native(docPath), o->Name()));
  const TDrawingBounds b = DrawingBounds(objects);
  if (!b.IsDrawable())
    throw TExportError(
        Translate(
            QStringLiteral("The document \"%1\" has nothing to draw right of and below the surface's origin"))
            .arg(Native(docPath)));
  const QString title = DisplayFileName(QFileInfo(docPath).fileName());
  WriteOutput(outPath, [&](QIODevice& device, QString* why) {
    if (type == QLatin1String("png")) return WriteDrawingPng(device, objects, b, clBtnFace, why, 0, progress);
    const bool done = type == QLatin1String("svg") ? WriteDrawingSvg(device, objects, b, title, 0, progress)
                                                   : WriteDrawingPdf(device, objects, b, title, progress);
    if (!done && why) *why = QString::fromLatin1(kOutputCancelled);
    return done;
  });
}

// exiting: the process ends right after this export, so a successful export leaves the
// document's objects to the system instead of tearing down tens of thousands of them one by one.
int Export(const QString& outPath, const QString& docPath, bool exiting) {
  CheckExportName(outPath, true);
  const QString type = QFileInfo(outPath).suffix().toLower();

  RegisterGlyphonClasses();
  auto ownerHolder = std::make_unique<QObject>();
  auto surfaceHolder = std::make_unique<TControlHost>();
  QObject& owner = *ownerHolder;
  TControlHost& surface = *surfaceHolder;
  const auto succeeded = [&] {
    if (exiting) {
      (void)ownerHolder.release();
      (void)surfaceHolder.release();
    }
    return EXIT_SUCCESS;
  };
  QString error;
  if (!LoadDocumentFile(docPath, &owner, &surface, nullptr, &error)) throw TExportError(error);
  const QList<TDrawObject*> objects = DrawObjectsOf(&surface);
  if (objects.isEmpty())
    throw TExportError(Translate(QStringLiteral("The document \"%1\" holds no diagram object to export"))
                           .arg(Native(docPath)));

  // Lines attached while loading take their places before anything reads them.
  LayOutDrawing(&surface);
  // Written again whatever its size: a document is never refused for what it would take to draw.
  if (type == QLatin1String("vlmx")) {
    if (!SaveDocumentFile(outPath, objects, &error)) throw TExportError(error);
    return succeeded();
  }
  WriteDrawingFile(outPath, objects, docPath, TOutputProgress());
  return succeeded();
}

}  // namespace

int RunHeadlessExport(const QString& outPath, const QString& docPath) {
  std::unique_ptr<QApplication> app;
  static int argc = 1;
  static char name[] = "vellumo";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) {
    // No window is ever shown, so no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
  }
  try {
    // Without an application of the caller's, this is the command line's export and the
    // process ends with it: once the file is written, nothing is left to tear down that the
    // system does not take back itself (taking the application down alone would load the
    // system's font configuration only to free it).
    const int code = Export(outPath, docPath, app != nullptr);
    if (app) {
      std::fflush(nullptr);
      std::_Exit(code);
    }
    return code;
  } catch (const TExportError& e) {
    std::fprintf(stderr, "vellumo: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vellumo: Cannot export \"%s\" to \"%s\": %s\n",
                 Native(docPath).toLocal8Bit().constData(), Native(outPath).toLocal8Bit().constData(),
                 e.what());
  }
  return EXIT_FAILURE;
}

QString ExportDrawing(const QString& outPath, const QList<TDrawObject*>& objects, const QString& docPath,
                      const TOutputProgress& progress) {
  try {
    WriteDrawingFile(outPath, objects, docPath, progress);
    return QString();
  } catch (const TExportError& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return Translate(QStringLiteral("Cannot export \"%1\" to \"%2\": %3"))
        .arg(Native(docPath), Native(outPath), QString::fromLocal8Bit(e.what()));
  }
}
