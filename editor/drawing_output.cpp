#include "drawing_output.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QSysInfo>
#include <QTextItem>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "drawobject.h"
#include "graphics.h"
#include "png_encoder.h"
#include "svg_writer.h"
#include "textboxes.h"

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

namespace {

void DrawOne(TCanvas* canvas, TDrawObject* o, int originX, int originY) {
  // Each object starts from a solid brush, as it does on its own bitmap, whatever the object
  // drawn before it left behind.
  canvas->Brush()->SetStyle(bsSolid);
  o->Draw(canvas, o->Left() - originX, o->Top() - originY);
}

}  // namespace

void DrawObjects(TCanvas* canvas, const QList<TDrawObject*>& objects, int originX, int originY) {
  canvas->Painter();  // a page even when no object paints anything
  for (TDrawObject* o : objects) DrawOne(canvas, o, originX, originY);
  canvas->Release();
}

QPicture DrawingPicture(const QList<TDrawObject*>& objects, const TDrawingBounds& bounds) {
  QPicture picture;
  {
    TCanvas canvas(&picture);
    DrawObjects(&canvas, objects, bounds.MinLeft, bounds.MinTop);
  }
  // Set after recording: ending it makes the extent that of the ink, not of the drawing.
  picture.setBoundingRect(QRect(0, 0, std::max(0, bounds.Width()), std::max(0, bounds.Height())));
  return picture;
}

QImage DrawingImage(const QList<TDrawObject*>& objects, const TDrawingBounds& bounds, TColor background) {
  if (!bounds.IsDrawable() || qint64(bounds.Width()) * bounds.Height() > kMaxDrawingPixels) return QImage();
  QImage image(bounds.Width(), bounds.Height(), QImage::Format_RGB32);
  if (image.isNull()) return image;
  image.fill(ToQColor(ColorToRGB(background)));
  TCanvas canvas(&image);
  DrawObjects(&canvas, objects, bounds.MinLeft, bounds.MinTop);
  return image;
}

// ---- Where each object puts ink ----
//
// Objects draw straight onto the target without clipping to their bounds (a text too long for
// its box runs out of it), so a strip of the picture must be drawn with every object whose ink
// reaches into it, not only those whose bounds do. A paint engine that only collects the extent
// of what is drawn tells us, once, the rows each object touches.

namespace {

class TInkEngine : public QPaintEngine {
 public:
  TInkEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  void Reset() {
    fTop = INFINITY;
    fBottom = -INFINITY;
    fDashed = false;
  }
  // Whether a dashed or dotted pen drew anything since the reset.
  bool Dashed() const { return fDashed; }
  bool Inked() const { return fTop <= fBottom; }
  double Top() const { return fTop; }
  double Bottom() const { return fBottom; }

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }
  void updateState(const QPaintEngineState& s) override {
    if (s.state() & QPaintEngine::DirtyTransform) fTransform = s.transform();
    if (s.state() & QPaintEngine::DirtyPen) {
      fPenReach = s.pen().style() == Qt::NoPen ? 0.0 : std::max<qreal>(1.0, s.pen().widthF());
      fPenDashed = s.pen().style() != Qt::NoPen && s.pen().style() != Qt::SolidLine;
    }
  }

  void drawPath(const QPainterPath& path) override { Add(path.controlPointRect(), fPenReach); }
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
    for (int i = 0; i < count; ++i) Add(QRectF(points[i], points[i]), fPenReach);
  }
  void drawPolygon(const QPoint* points, int count, PolygonDrawMode) override {
    for (int i = 0; i < count; ++i) Add(QRectF(QPointF(points[i]), QPointF(points[i])), fPenReach);
  }
  void drawLines(const QLineF* lines, int count) override {
    for (int i = 0; i < count; ++i) Add(QRectF(lines[i].p1(), lines[i].p2()), fPenReach);
  }
  void drawLines(const QLine* lines, int count) override {
    for (int i = 0; i < count; ++i) Add(QRectF(QPointF(lines[i].p1()), QPointF(lines[i].p2())), fPenReach);
  }
  void drawRects(const QRectF* rects, int count) override {
    for (int i = 0; i < count; ++i) Add(rects[i], fPenReach);
  }
  void drawRects(const QRect* rects, int count) override {
    for (int i = 0; i < count; ++i) Add(QRectF(rects[i]), fPenReach);
  }
  void drawEllipse(const QRectF& r) override { Add(r, fPenReach); }
  void drawEllipse(const QRect& r) override { Add(QRectF(r), fPenReach); }
  void drawPoints(const QPointF* points, int count) override {
    for (int i = 0; i < count; ++i) Add(QRectF(points[i], points[i]), fPenReach);
  }
  void drawPoints(const QPoint* points, int count) override {
    for (int i = 0; i < count; ++i) Add(QRectF(QPointF(points[i]), QPointF(points[i])), fPenReach);
  }
  void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { Add(r, 0); }
  void drawTiledPixmap(const QRectF& r, const QPixmap&, const QPointF&) override { Add(r, 0); }
  void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    Add(r, 0);
  }
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QFontMetricsF fm(item.font());
    // A glyph may reach past the ascent and descent (accents, italics): a line's height more.
    Add(QRectF(p.x(), p.y() - fm.ascent(), item.width(), fm.ascent() + fm.descent()), fm.height());
  }

 private:
  void Add(const QRectF& r, qreal reach) {
    fDashed = fDashed || (fPenDashed && reach > 0);
    const QRectF shown = fTransform.mapRect(r.normalized().adjusted(-reach, -reach, reach, reach));
    fTop = std::min(fTop, shown.top());
    fBottom = std::max(fBottom, shown.bottom());
  }

  QTransform fTransform;
  qreal fPenReach = 1;
  bool fPenDashed = false, fDashed = false;
  double fTop = INFINITY, fBottom = -INFINITY;
};

// A canvas of unlimited size that measures like a picture of the screen's resolution.
class TInkDevice : public QPaintDevice {
 public:
  TInkEngine* Engine() { return &fEngine; }
  QPaintEngine* paintEngine() const override { return &fEngine; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
      case PdmHeight:
        return 1 << 24;
      case PdmWidthMM:
      case PdmHeightMM:
        return static_cast<int>((qint64(1) << 24) * 254 / (TFont::PixelsPerInch * 10));
      case PdmNumColors:
        return INT_MAX;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return fReference.logicalDpiX();
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  mutable TInkEngine fEngine;
  QImage fReference{1, 1, QImage::Format_RGB32};
};

// The rows, counted from the drawing's top, over which each object may put ink, widened by a
// few pixels for the rasteriser's rounding; an object that draws nothing gets an empty range.
struct TInkRows {
  int First = 0, Last = -1;
  bool Dashed = false;
};

// Stops early, with fewer rows than objects, when goOn(objects measured so far) answers false.
std::vector<TInkRows> InkRows(const QList<TDrawObject*>& objects, const TDrawingBounds& bounds,
                              const std::function<bool(qsizetype)>& goOn) {
  constexpr int kSlack = 4;
  std::vector<TInkRows> rows;
  rows.reserve(objects.size());
  TInkDevice device;
  TCanvas canvas(&device);
  canvas.Painter();
  for (TDrawObject* o : objects) {
    if (rows.size() % 256 == 0 && !goOn(qsizetype(rows.size()))) break;
    device.Engine()->Reset();
    DrawOne(&canvas, o, bounds.MinLeft, bounds.MinTop);
    TInkRows r;
    if (device.Engine()->Inked()) {
      r.First = static_cast<int>(std::clamp(std::floor(device.Engine()->Top()) - kSlack, -1e9, 1e9));
      r.Last = static_cast<int>(std::clamp(std::ceil(device.Engine()->Bottom()) + kSlack, -1e9, 1e9));
      r.Dashed = device.Engine()->Dashed();
    }
    rows.push_back(r);
  }
  canvas.Release();
  return rows;
}

// Where the strips end. A dashed outline cut by a strip's edge restarts its dash pattern there
// (the rasteriser does not count the dashes of the part it clips away), so a strip ends, where it
// can, on a row that no dashed object spans: first at most bandRows rows down, else the nearest
// row above that, else the nearest below within maxRows. Only a dashed object taller than maxRows
// is ever cut. Within the last quarter of a strip, a row that no object at all spans is taken
// first: the objects on either side are then drawn once, not twice.
std::vector<int> StripEnds(const std::vector<TInkRows>& ink, int height, int bandRows, int maxRows) {
  // dashed[y] > 0: some dashed object has ink both above row y and on it; any[y]: any object.
  std::vector<int> dashed(size_t(height) + 1, 0), any(size_t(height) + 1, 0);
  for (const TInkRows& r : ink) {
    const int from = std::max(r.First + 1, 1), to = std::min(r.Last, height - 1);
    if (from > to) continue;
    ++any[size_t(from)];
    --any[size_t(to) + 1];
    if (!r.Dashed) continue;
    ++dashed[size_t(from)];
    --dashed[size_t(to) + 1];
  }
  for (size_t y = 1; y <= size_t(height); ++y) {
    dashed[y] += dashed[y - 1];
    any[y] += any[y - 1];
  }
  auto safe = [&](int y) { return y >= height || dashed[size_t(y)] == 0; };
  auto clear = [&](int y) { return y >= height || any[size_t(y)] == 0; };

  std::vector<int> ends;
  for (int top = 0; top < height;) {
    int end = std::min(height, top + bandRows);
    int gap = end;
    while (gap > top + bandRows * 3 / 4 && !clear(gap)) --gap;
    if (gap > top && clear(gap)) {
      end = gap;
    } else if (!safe(end)) {
      int up = end - 1;
      while (up > top && !safe(up)) --up;
      int down = end + 1;
      while (down < std::min(height, top + maxRows) && !safe(down)) ++down;
      if (up > top)
        end = up;
      else if (down <= std::min(height, top + maxRows) && safe(down))
        end = down;
    }
    ends.push_back(end);
    top = end;
  }
  return ends;
}

// A strip's picture in memory of its own, backed by huge pages where the system offers them: a
// fresh strip is otherwise filled a 4 KB page fault at a time, which costs as much as drawing it.
QImage StripImage(int width, int rows) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr size_t kHugePage = size_t(2) << 20;
  const size_t bytes = size_t(width) * 4 * size_t(rows);
  if (bytes >= kHugePage) {
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (void* memory = std::aligned_alloc(kHugePage, rounded)) {
      ::madvise(memory, rounded, MADV_HUGEPAGE);
      QImage image(
          static_cast<uchar*>(memory), width, rows, qsizetype(width) * 4, QImage::Format_RGB32,
          [](void* p) { std::free(p); }, memory);
      if (!image.isNull()) return image;
      std::free(memory);
    }
  }
#endif
  return QImage(width, rows, QImage::Format_RGB32);
}

bool SetReason(QString* reason, const QString& why) {
  if (reason) *reason = why;
  return false;
}

}  // namespace

bool WriteDrawingPng(QIODevice& out, const QList<TDrawObject*>& objects, const TDrawingBounds& bounds,
                     TColor background, QString* reason, int bandRows, const TOutputProgress& progress) {
  if (!bounds.IsDrawable()) return SetReason(reason, QStringLiteral("the drawing is empty"));
  const int width = bounds.Width(), height = bounds.Height();
  // Strips of about 16 MB, up to 64 MB where a dashed object would otherwise be cut: large
  // enough that few objects are drawn twice, small enough that the picture's size no longer
  // decides the memory used.
  constexpr qint64 kStripPixels = qint64(4) << 20;
  if (bandRows <= 0) bandRows = static_cast<int>(std::clamp<qint64>(kStripPixels / width, 16, 4096));
  bandRows = std::min(bandRows, height);
  const int maxRows =
      static_cast<int>(std::max<qint64>(bandRows, std::min<qint64>(height, 4 * kStripPixels / width)));

  const std::vector<TInkRows> ink = InkRows(
      objects, bounds, [&](qsizetype done) { return !progress || progress(done, objects.size() + height); });
  if (ink.size() != size_t(objects.size())) return SetReason(reason, QString::fromLatin1(kOutputCancelled));
  const QColor fill = ToQColor(ColorToRGB(background));
  const int dotsPerMeter = static_cast<int>(std::lround(TFont::PixelsPerInch / 0.0254));
  // Two strips: while one is being encoded on other threads, the next is drawn into the other.
  // The encoder touches only its strip, its own state and the device; the drawing stays on
  // this thread. The strips outlive the encoder, which waits for its threads whatever way this
  // function is left (an object's drawing may throw).
  QImage strips[2];
  TPngEncoder png(out, width, height, dotsPerMeter);
  if (!png.Start()) return SetReason(reason, png.Reason());
  int top = 0, slot = 0;
  for (const int end : StripEnds(ink, height, bandRows, maxRows)) {
    const int rows = end - top;
    QImage& strip = strips[slot];
    if (strip.height() < rows) {
      strip = QImage();  // the old strip goes before the larger one comes
      strip = StripImage(width, rows);
      if (strip.isNull()) {
        png.Wait();
        return SetReason(
            reason, QStringLiteral("not enough memory for a strip of %1 x %2 pixels").arg(width).arg(rows));
      }
    }
    strip.fill(fill);
    {
      TCanvas canvas(&strip);
      canvas.Painter();
      for (qsizetype i = 0; i < objects.size(); ++i)
        if (ink[size_t(i)].Last >= top && ink[size_t(i)].First < top + strip.height())
          DrawOne(&canvas, objects[i], bounds.MinLeft, bounds.MinTop + top);
      canvas.Release();
    }
    if (!png.Wait()) return SetReason(reason, png.Reason());
    // The work is counted as the objects measured and the rows drawn.
    if (progress && !progress(objects.size() + top, objects.size() + height))
      return SetReason(reason, QString::fromLatin1(kOutputCancelled));
    png.Encode(strip, rows);
    top = end;
    slot = 1 - slot;
  }
  return png.Finish() || SetReason(reason, png.Reason());
}

bool WriteDrawingSvg(QIODevice& out, const QList<TDrawObject*>& objects, const TDrawingBounds& bounds,
                     const QString& title, int chunkObjects, const TOutputProgress& progress) {
  if (chunkObjects <= 0) chunkObjects = 1000;
  const QSize size(std::max(0, bounds.Width()), std::max(0, bounds.Height()));
  WriteSvgHeader(out, size, title);
  if (objects.size() <= chunkObjects) {
    {
      TSvgDevice device(&out, size);
      TCanvas canvas(&device);
      DrawObjects(&canvas, objects, bounds.MinLeft, bounds.MinTop);
    }
    WriteSvgFooter(out);
    return true;
  }
  // Chunks of objects are written side by side, one per processor, each into a buffer of its
  // own, a batch at a time, so that at most one batch is held in memory; the buffers then go out
  // in order. Each object belongs to one chunk, and drawing an object touches only that object
  // and the chunk's own canvas; shared text is made before the threads start.
  DefaultTextLines();
  const int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  const qsizetype step = chunkObjects;
  for (qsizetype batch = 0; batch < objects.size(); batch += step * workers) {
    std::vector<QByteArray> texts(static_cast<size_t>(workers));
    std::vector<std::exception_ptr> errors(static_cast<size_t>(workers));
    std::vector<std::thread> threads;
    auto run = [&](int w) {
      try {
        const qsizetype first = batch + w * step;
        QBuffer chunk(&texts[size_t(w)]);
        chunk.open(QIODevice::WriteOnly);
        // Definitions made by different chunks must not share names.
        TSvgDevice device(&chunk, size, "c" + QByteArray::number(first / step) + "_");
        TCanvas canvas(&device);
        DrawObjects(&canvas, objects.mid(first, chunkObjects), bounds.MinLeft, bounds.MinTop);
      } catch (...) {
        errors[size_t(w)] = std::current_exception();
      }
    };
    for (int w = 1; w < workers && batch + w * step < objects.size(); ++w) threads.emplace_back(run, w);
    run(0);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& e : errors)
      if (e) std::rethrow_exception(e);
    for (const QByteArray& text : texts) out.write(text);
    if (progress && !progress(std::min(objects.size(), batch + step * workers), objects.size())) return false;
  }
  WriteSvgFooter(out);
  return true;
}

bool WriteDrawingPdf(QIODevice& out, const QList<TDrawObject*>& objects, const TDrawingBounds& bounds,
                     const QString& title, const TOutputProgress& progress) {
  QPdfWriter pdf(&out);
  // One device pixel is one screen pixel, so sizes and fonts come out as on the screen.
  pdf.setResolution(TFont::PixelsPerInch);
  const qreal toPoints = 72.0 / TFont::PixelsPerInch;
  pdf.setPageSize(QPageSize(QSizeF(bounds.Width() * toPoints, bounds.Height() * toPoints), QPageSize::Point,
                            QString(), QPageSize::ExactMatch));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  pdf.setTitle(title);
  pdf.setCreator(QStringLiteral("Vellumo"));
  TCanvas canvas(&pdf);
  canvas.Painter();  // a page even when no object paints anything
  for (qsizetype i = 0; i < objects.size(); ++i) {
    if (progress && i % 64 == 0 && !progress(i, objects.size())) {
      canvas.Release();
      return false;
    }
    DrawOne(&canvas, objects[i], bounds.MinLeft, bounds.MinTop);
  }
  canvas.Release();
  return true;
}
