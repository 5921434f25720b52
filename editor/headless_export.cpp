#include "headless_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "Glyphon2.h"
#include "atomicfile.h"
#include "controls.h"
#include "drawing_output.h"
#include "drawobject.h"
#include "fonts.h"
#include "graphics.h"
#include "layout.h"
#include "proptext.h"

// ---- File names in the system's bytes ----

TNativeFile::TNativeFile(QByteArray nativePath)
    : fNative(std::move(nativePath)), fDisplay(QFile::decodeName(fNative)), fPath(fDisplay) {
  fPlain = QFile::encodeName(fDisplay) == fNative;
}

TNativeFile::~TNativeFile() {
  if (fFd >= 0 && !fKeep) ::close(fFd);
}

bool TNativeFile::Open(QString* reason) {
  if (fPlain || fFd >= 0) return true;
  // Not blocking: a pipe or a device named here must not hang the program before the reader
  // refuses it.
  fFd = ::open(fNative.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fFd < 0) {
    if (reason) *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  fPath = QStringLiteral("/proc/self/fd/%1").arg(fFd);
  return true;
}

QString TNativeFile::Explain(QString message) const {
  if (fPath != fDisplay) message.replace(QDir::toNativeSeparators(fPath), QDir::toNativeSeparators(fDisplay));
  return message;
}

// ---- The export ----

namespace {

class TExportError : public std::exception {
 public:
  explicit TExportError(QString message) : fMessage(std::move(message)), fBytes(fMessage.toLocal8Bit()) {}
  const char* what() const noexcept override { return fBytes.constData(); }

 private:
  QString fMessage;
  QByteArray fBytes;
};

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// Writes the file by its bytes through the one atomic writer.
void WriteOutput(const QByteArray& nativeOut, const QString& shownOut,
                 const std::function<bool(QIODevice&, QString*)>& write) {
  QString why;
  const bool ok = WriteNativeFileAtomically(
      nativeOut, [&](QIODevice& out) { return write(out, &why); }, &why);
  if (!ok) throw TExportError(QStringLiteral("Cannot write \"%1\": %2").arg(Native(shownOut), why));
}

// The document written again. The document writer takes Qt paths; a name that is not plain gets
// the text through a private temporary first.
void ExportVlmx(const TNativeFile& out, const QList<TDrawObject*>& objects) {
  QString error;
  if (out.IsPlainName()) {
    if (!SaveDocumentFile(out.Path(), objects, &error)) throw TExportError(error);
    return;
  }
  QTemporaryDir scratch;
  const QString staged = scratch.filePath(QStringLiteral("document.vlmx"));
  if (!scratch.isValid() || !SaveDocumentFile(staged, objects, &error))
    throw TExportError(QStringLiteral("Cannot write \"%1\": %2").arg(Native(out.DisplayName()), error));
  QFile text(staged);
  if (!text.open(QIODevice::ReadOnly))
    throw TExportError(
        QStringLiteral("Cannot write \"%1\": %2").arg(Native(out.DisplayName()), text.errorString()));
  const QByteArray bytes = text.readAll();
  WriteOutput(out.NativeName(), out.DisplayName(),
              [&](QIODevice& device, QString*) { return device.write(bytes) == bytes.size(); });
}

// exiting: the process ends right after this export, so a successful export leaves the
// document's objects to the system instead of tearing down tens of thousands of them one by one.
int Export(const QByteArray& nativeOut, const QByteArray& nativeDoc, bool exiting) {
  const TNativeFile out(nativeOut);
  TNativeFile doc(nativeDoc);
  const QString type = QFileInfo(out.DisplayName()).suffix().toLower();
  if (type != QLatin1String("png") && type != QLatin1String("svg") && type != QLatin1String("pdf") &&
      type != QLatin1String("vlmx"))
    throw TExportError(
        QStringLiteral("Cannot export to \"%1\": the name must end in .png, .svg, .pdf or .vlmx")
            .arg(Native(out.DisplayName())));

  RegisterBundledFonts();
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
  if (!doc.Open(&error))
    throw TExportError(
        QStringLiteral("Cannot open the document \"%1\": %2.").arg(Native(doc.DisplayName()), error));
  if (!LoadDocumentFile(doc.Path(), &owner, &surface, nullptr, &error))
    throw TExportError(doc.Explain(error));
  const QList<TDrawObject*> objects = DrawObjectsOf(&surface);
  if (objects.isEmpty())
    throw TExportError(QStringLiteral("The document \"%1\" holds no diagram object to export")
                           .arg(Native(doc.DisplayName())));

  // Lines attached to solids far apart could need a bitmap of many gigabytes once fitted.
  for (const TDrawObject* o : objects)
    if (RefitPixels(*o) > kMaxDrawingPixels)
      throw TExportError(QStringLiteral("The document \"%1\" holds an object too large to draw (%2)")
                             .arg(Native(doc.DisplayName()), o->Name()));
  // Lines attached while loading take their places before anything reads them.
  LayOutDrawing(&surface);
  if (type == QLatin1String("vlmx")) {
    ExportVlmx(out, objects);
    return succeeded();
  }
  const TDrawingBounds b = DrawingBounds(objects);
  if (!b.IsDrawable())
    throw TExportError(
        QStringLiteral("The document \"%1\" has nothing to draw right of and below the surface's origin")
            .arg(Native(doc.DisplayName())));
  const QString title = QFileInfo(doc.DisplayName()).fileName();
  WriteOutput(nativeOut, out.DisplayName(), [&](QIODevice& device, QString* why) {
    if (type == QLatin1String("png")) return WriteDrawingPng(device, objects, b, clBtnFace, why);
    if (type == QLatin1String("svg"))
      WriteDrawingSvg(device, objects, b, title);
    else
      WriteDrawingPdf(device, objects, b, title);
    return true;
  });
  return succeeded();
}

}  // namespace

int RunHeadlessExportNative(const QByteArray& nativeOutPath, const QByteArray& nativeDocPath) {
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
    // process ends with it.
    return Export(nativeOutPath, nativeDocPath, app != nullptr);
  } catch (const TExportError& e) {
    std::fprintf(stderr, "vellumo: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vellumo: Cannot export \"%s\" to \"%s\": %s\n",
                 Native(QFile::decodeName(nativeDocPath)).toLocal8Bit().constData(),
                 Native(QFile::decodeName(nativeOutPath)).toLocal8Bit().constData(), e.what());
  }
  return EXIT_FAILURE;
}

int RunHeadlessExport(const QString& outPath, const QString& docPath) {
  return RunHeadlessExportNative(QFile::encodeName(outPath), QFile::encodeName(docPath));
}
