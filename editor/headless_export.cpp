#include "headless_export.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <climits>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

#include "Glyphon2.h"
#include "controls.h"
#include "drawobject.h"
#include "fonts.h"
#include "graphics.h"
#include "proptext.h"

namespace {

// A picture larger than this (a quarter of a gigapixel) is refused rather than allocated.
constexpr qint64 kMaxExportPixels = qint64(1) << 28;

class TExportError : public std::exception {
 public:
  explicit TExportError(QString message) : fMessage(std::move(message)), fBytes(fMessage.toLocal8Bit()) {}
  const char* what() const noexcept override { return fBytes.constData(); }
  const QString& Message() const { return fMessage; }

 private:
  QString fMessage;
  QByteArray fBytes;
};

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// The drawing's extent on the surface: from the smallest Left and Top to the largest right and
// bottom edge, the latter counted from 0 as the editor's bitmap copy does.
struct TDrawingBounds {
  int MinLeft = INT_MAX, MinTop = INT_MAX, MaxRight = 0, MaxBottom = 0;
  int Width() const { return MaxRight - MinLeft; }
  int Height() const { return MaxBottom - MinTop; }
};

TDrawingBounds DrawingBounds(const QList<TDrawObject*>& objects) {
  TDrawingBounds b;
  for (const TDrawObject* o : objects) {
    b.MinLeft = std::min(b.MinLeft, o->Left());
    b.MinTop = std::min(b.MinTop, o->Top());
    b.MaxRight = std::max(b.MaxRight, o->Left() + o->Width());
    b.MaxBottom = std::max(b.MaxBottom, o->Top() + o->Height());
  }
  return b;
}

// Draws every object in z-order, shifted so the drawing's top-left corner is the canvas origin.
void DrawObjects(TCanvas* canvas, const QList<TDrawObject*>& objects, const TDrawingBounds& b) {
  canvas->Painter();  // a page even when no object paints anything
  for (TDrawObject* o : objects) {
    // Each object starts from a solid brush, as it does on its own bitmap, whatever the
    // object drawn before it left behind.
    canvas->Brush()->SetStyle(bsSolid);
    o->Draw(canvas, o->Left() - b.MinLeft, o->Top() - b.MinTop);
  }
  canvas->Release();
}

// Writes the file through a temporary that replaces outPath only when complete.
void WriteAtomically(const QString& outPath, const std::function<bool(QSaveFile&)>& write) {
  QSaveFile file(outPath);
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly))
    throw TExportError(QStringLiteral("Cannot write \"%1\": %2").arg(Native(outPath), file.errorString()));
  if (!write(file) || file.error() != QFileDevice::NoError) {
    const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("drawing failed");
    file.cancelWriting();
    throw TExportError(QStringLiteral("Cannot write \"%1\": %2").arg(Native(outPath), reason));
  }
  if (!file.commit())
    throw TExportError(QStringLiteral("Cannot write \"%1\": %2").arg(Native(outPath), file.errorString()));
}

void ExportPng(const QString& outPath, const QList<TDrawObject*>& objects, const TDrawingBounds& b) {
  if (qint64(b.Width()) * b.Height() > kMaxExportPixels)
    throw TExportError(QStringLiteral("Cannot write \"%1\": the drawing is too large for a picture (%2 x %3 pixels)")
                           .arg(Native(outPath))
                           .arg(b.Width())
                           .arg(b.Height()));
  QImage image(b.Width(), b.Height(), QImage::Format_RGB32);
  if (image.isNull())
    throw TExportError(QStringLiteral("Cannot write \"%1\": not enough memory for a picture of %2 x %3 pixels")
                           .arg(Native(outPath))
                           .arg(b.Width())
                           .arg(b.Height()));
  image.fill(ToQColor(ColorToRGB(clBtnFace)));
  {
    TCanvas canvas(&image);
    DrawObjects(&canvas, objects, b);
  }
  WriteAtomically(outPath, [&](QSaveFile& f) { return image.save(&f, "PNG"); });
}

void ExportSvg(const QString& outPath, const QString& docPath, const QList<TDrawObject*>& objects,
               const TDrawingBounds& b) {
  WriteAtomically(outPath, [&](QSaveFile& f) {
    QSvgGenerator svg;
    svg.setOutputDevice(&f);
    svg.setSize(QSize(b.Width(), b.Height()));
    svg.setViewBox(QRect(0, 0, b.Width(), b.Height()));
    svg.setResolution(TFont::PixelsPerInch);
    svg.setTitle(QFileInfo(docPath).fileName());
    TCanvas canvas(&svg);
    DrawObjects(&canvas, objects, b);
    return true;
  });
}

void ExportPdf(const QString& outPath, const QString& docPath, const QList<TDrawObject*>& objects,
               const TDrawingBounds& b) {
  WriteAtomically(outPath, [&](QSaveFile& f) {
    QPdfWriter pdf(&f);
    // One device pixel is one screen pixel, so sizes and fonts come out as on the screen.
    pdf.setResolution(TFont::PixelsPerInch);
    const qreal toPoints = 72.0 / TFont::PixelsPerInch;
    pdf.setPageSize(QPageSize(QSizeF(b.Width() * toPoints, b.Height() * toPoints), QPageSize::Point, QString(),
                              QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(QFileInfo(docPath).fileName());
    pdf.setCreator(QStringLiteral("Vellumo"));
    TCanvas canvas(&pdf);
    DrawObjects(&canvas, objects, b);
    return true;
  });
}

int Export(const QString& outPath, const QString& docPath) {
  const QString type = QFileInfo(outPath).suffix().toLower();
  if (type != QLatin1String("png") && type != QLatin1String("svg") && type != QLatin1String("pdf") &&
      type != QLatin1String("vlmx"))
    throw TExportError(
        QStringLiteral("Cannot export to \"%1\": the name must end in .png, .svg, .pdf or .vlmx").arg(Native(outPath)));

  RegisterBundledFonts();
  RegisterGlyphonClasses();
  QObject owner;
  TControlHost surface;
  QString error;
  if (!LoadDocumentFile(docPath, &owner, &surface, nullptr, &error)) throw TExportError(error);
  const QList<TDrawObject*> objects = DrawObjectsOf(&surface);
  if (objects.isEmpty())
    throw TExportError(QStringLiteral("The document \"%1\" holds no diagram object to export").arg(Native(docPath)));

  // Lines attached to solids far apart could need a bitmap of many gigabytes once fitted.
  for (const TDrawObject* o : objects)
    if (RefitPixels(*o) > kMaxExportPixels)
      throw TExportError(QStringLiteral("The document \"%1\" holds an object too large to draw (%2)")
                             .arg(Native(docPath), o->Name()));
  // What the first paint would do: lines attached while loading take their new places and
  // every object fits its bounds to its buttons (twice, so lines follow solids refitted first).
  for (int pass = 0; pass < 2; ++pass)
    for (TDrawObject* o : objects) o->PreparePaint();
  if (type == QLatin1String("vlmx")) {
    if (!SaveDocumentFile(outPath, objects, &error)) throw TExportError(error);
    return EXIT_SUCCESS;
  }
  const TDrawingBounds b = DrawingBounds(objects);
  if (b.MaxRight <= 0 || b.MaxBottom <= 0 || b.Width() <= 0 || b.Height() <= 0)
    throw TExportError(
        QStringLiteral("The document \"%1\" has nothing to draw right of and below the surface's origin")
            .arg(Native(docPath)));
  if (type == QLatin1String("png"))
    ExportPng(outPath, objects, b);
  else if (type == QLatin1String("svg"))
    ExportSvg(outPath, docPath, objects, b);
  else
    ExportPdf(outPath, docPath, objects, b);
  return EXIT_SUCCESS;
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
    return Export(outPath, docPath);
  } catch (const TExportError& e) {
    std::fprintf(stderr, "vellumo: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vellumo: Cannot export \"%s\" to \"%s\": %s\n", Native(docPath).toLocal8Bit().constData(),
                 Native(outPath).toLocal8Bit().constData(), e.what());
  }
  return EXIT_FAILURE;
}
