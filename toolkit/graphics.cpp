#include "graphics.h"

#include <QBuffer>
#include <QCache>
#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QImageReader>
#include <QPaintEngine>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cmath>

#include "fonts.h"

namespace {
// MulDiv of the desktop API: a * b / c rounded, halves away from zero.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  double v = static_cast<double>(a) * b / c;
  v = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
  // Saturates rather than wraps (an absurd font size); never INT_MIN, so the result negates safely.
  return static_cast<int>(std::clamp(v, -double(INT_MAX), double(INT_MAX)));
}
}  // namespace

// ---- TPen / TBrush / TFont ----

void TPen::SetColor(TColor c) { if (fColor != c) { fColor = c; Changed(); } }
void TPen::SetStyle(TPenStyle s) { if (fStyle != s) { fStyle = s; Changed(); } }
void TPen::SetWidth(int w) {
  if (w < 0) w = 0;
  if (fWidth != w) { fWidth = w; Changed(); }
}
void TPen::Assign(const TPen* o) {
  if (!o || o == this) return;
  if (fColor == o->fColor && fStyle == o->fStyle && fWidth == o->fWidth) return;
  fColor = o->fColor; fStyle = o->fStyle; fWidth = o->fWidth;
  Changed();
}

void TBrush::SetColor(TColor c) { fColor = c; }
void TBrush::SetStyle(TBrushStyle s) { fStyle = s; }
void TBrush::Assign(const TBrush* o) {
  if (!o || o == this) return;
  fColor = o->fColor;
  fStyle = o->fStyle;
}

void TFont::Changed(bool face) {
  if (face) fCache.reset();
  if (OwnerChanged) OwnerChanged();
}
// Neither the character set, the colour nor the angle is part of the Qt font: a canvas that
// draws the labels of many objects in one face but other colours keeps the font it made.
void TFont::SetCharset(int c) { c &= 0xFF; if (fCharset != c) { fCharset = c; Changed(false); } }
void TFont::SetColor(TColor c) { if (fColor != c) { fColor = c; Changed(false); } }
void TFont::SetHeight(int h) { if (fHeight != h) { fHeight = h; Changed(); } }
void TFont::SetName(const QString& n) { if (fName != n) { fName = n; Changed(); } }
void TFont::SetOrientation(int o) { if (fOrientation != o) { fOrientation = o; Changed(false); } }
int TFont::Size() const { return -MulDiv(fHeight, 72, PixelsPerInch); }
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, PixelsPerInch, 72)); }
void TFont::SetStyle(TFontStyles s) { if (fStyle != s) { fStyle = s; Changed(); } }
bool TFont::SameAs(const TFont* o) const {
  return o && fCharset == o->fCharset && fColor == o->fColor && fHeight == o->fHeight && fName == o->fName &&
         fOrientation == o->fOrientation && fStyle == o->fStyle;
}
void TFont::Assign(const TFont* o) {
  if (!o || o == this || SameAs(o)) return;
  const bool face = fHeight != o->fHeight || fName != o->fName || fStyle != o->fStyle;
  fCharset = o->fCharset; fColor = o->fColor; fHeight = o->fHeight; fName = o->fName;
  fOrientation = o->fOrientation; fStyle = o->fStyle;
  Changed(face);
}
const QFont& TFont::ToQFont() const {
  if (!fCache) {
    // The bundled faces are registered when text is first measured or drawn, not at start:
    // reading and writing a document never needs them, and registering costs a scan of the
    // system's fonts.
    RegisterBundledFonts();
    auto f = std::make_unique<QFont>(fName);
    f->setPixelSize(fHeight == INT_MIN ? INT_MAX : std::max(1, std::abs(fHeight)));
    f->setBold(fStyle.testFlag(fsBold));
    f->setItalic(fStyle.testFlag(fsItalic));
    f->setUnderline(fStyle.testFlag(fsUnderline));
    f->setStrikeOut(fStyle.testFlag(fsStrikeOut));
    f->setKerning(false);
    f->setStyleStrategy(QFont::NoAntialias);
    f->setHintingPreference(QFont::PreferFullHinting);
    fCache = std::move(f);
  }
  return *fCache;
}

// ---- TCanvas ----

TCanvas::TCanvas() = default;
TCanvas::TCanvas(QPainter* borrowed) : fPainter(borrowed) {}
TCanvas::TCanvas(QPaintDevice* device) : fDevice(device) {}
TCanvas::~TCanvas() { Release(); }

void TCanvas::Release() {
  if (fOwnPainter) {
    fOwnPainter->end();
    fOwnPainter.reset();
    fPainter = nullptr;
  }
}

void TCanvas::ResetState(const TFont* font) {
  fPen.SetColor(clBlack);
  fPen.SetStyle(psSolid);
  fPen.SetWidth(1);
  fBrush.SetColor(clWhite);
  fBrush.SetStyle(bsSolid);
  fFont.Assign(font);
  fPenPos = TPoint();
  fPathOpen = false;
  if (!fPath.isEmpty()) fPath = QPainterPath();
  fHasOverride = false;
}

QPainter* TCanvas::Painter() {
  if (!fPainter && fDevice) {
    if (fBitmapDevice) {
      fBitmapDevice->Materialize();
      if (!fBitmapDevice->Allocated()) return nullptr;
    }
    fOwnPainter = std::make_unique<QPainter>(fDevice);
    fOwnPainter->setRenderHint(QPainter::Antialiasing, false);
    fOwnPainter->setRenderHint(QPainter::TextAntialiasing, false);
    fPainter = fOwnPainter.get();
  }
  return fPainter;
}

QPen TCanvas::MakeQPen() const {
  if (fHasOverride) return fOverridePen;
  if (fPen.Style() == psClear) return QPen(Qt::NoPen);
  int w = std::max(1, fPen.Width());
  QPen p(ToQColor(fPen.Color()));
  p.setWidth(w);
  // On a zoomed view, round joins and caps make the stroker flatten a curve at every vertex
  // and end: most of the time of a drag at 200 %. Mitred joins and square caps cover nearly
  // the same pixels at a fraction of the cost; the 100 % pixels stay those of round ones.
  const bool scaled = fPainter && fPainter->transform().type() >= QTransform::TxScale;
  p.setJoinStyle(scaled ? Qt::MiterJoin : Qt::RoundJoin);
  p.setCapStyle(w > 1 ? (scaled ? Qt::SquareCap : Qt::RoundCap) : Qt::FlatCap);
  // Like the desktop API's plain pens, only 1-pixel pens are dashed; wider ones draw solid.
  if (w == 1) {
    switch (fPen.Style()) {
      case psDash: p.setDashPattern({18, 6}); break;
      case psDot: p.setDashPattern({3, 3}); break;
      case psDashDot: p.setDashPattern({9, 6, 3, 6}); break;
      case psDashDotDot: p.setDashPattern({9, 3, 3, 3, 3, 3}); break;
      case psAlternate: p.setDashPattern({1, 1}); break;
      default: break;
    }
  }
  return p;
}

QBrush TCanvas::MakeQBrush() const {
  QColor c = ToQColor(fBrush.Color());
  switch (fBrush.Style()) {
    case bsClear: return QBrush(Qt::NoBrush);
    case bsHorizontal: return QBrush(c, Qt::HorPattern);
    case bsVertical: return QBrush(c, Qt::VerPattern);
    case bsFDiagonal: return QBrush(c, Qt::FDiagPattern);
    case bsBDiagonal: return QBrush(c, Qt::BDiagPattern);
    case bsCross: return QBrush(c, Qt::CrossPattern);
    case bsDiagCross: return QBrush(c, Qt::DiagCrossPattern);
    default: return QBrush(c);
  }
}

void TCanvas::Apply(bool withBrush) {
  QPainter* p = Painter();
  if (!p) return;
  QPen pen = MakeQPen();
  QBrush brush = withBrush ? MakeQBrush() : QBrush(Qt::NoBrush);
  ClearKeyed(&pen, &brush);
  p->setPen(pen);
  p->setBrush(brush);
}

void TCanvas::ClearKeyed(QPen* pen, QBrush* brush) {
  if (!fClearColor || !fPainter) return;
  const QRgb key = *fClearColor & 0xFFFFFF;
  bool clear = false;
  if (pen && pen->style() != Qt::NoPen && (pen->color().rgb() & 0xFFFFFF) == key) {
    pen->setColor(Qt::transparent);
    clear = true;
  }
  if (brush && brush->style() != Qt::NoBrush && (brush->color().rgb() & 0xFFFFFF) == key) {
    brush->setColor(Qt::transparent);
    clear = true;
  }
  fPainter->setCompositionMode(clear ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
}

void TCanvas::SetOverridePen(const QPen& pen) { fOverridePen = pen; fHasOverride = true; }
void TCanvas::ClearOverridePen() { fHasOverride = false; }

static QPolygon ToPolygon(const std::vector<TPoint>& pts) {
  QPolygon poly(static_cast<int>(pts.size()));
  for (size_t i = 0; i < pts.size(); ++i) poly[static_cast<int>(i)] = QPoint(pts[i].X, pts[i].Y);
  return poly;
}

void TCanvas::LineTo(int x, int y) {
  if (fPathOpen) {
    if (fPath.elementCount() == 0 || fPath.currentPosition() != QPointF(fPenPos.X, fPenPos.Y))
      fPath.moveTo(fPenPos.X, fPenPos.Y);
    fPath.lineTo(x, y);
  } else if (Painter()) {
    Apply(false);
    fPainter->drawLine(fPenPos.X, fPenPos.Y, x, y);
  }
  fPenPos = TPoint(x, y);
}

void TCanvas::Rectangle(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  if (fPathOpen) { fPath.addRect(QRectF(l, t, r - l - 1, b - t - 1)); return; }
  if (!Painter()) return;
  Apply(true);
  fPainter->drawRect(QRectF(l, t, r - l - 1, b - t - 1));
}

void TCanvas::FillRect(const TRect& r) {
  if (!Painter() || fBrush.Style() == bsClear) return;
  QBrush b = MakeQBrush();
  ClearKeyed(nullptr, &b);
  fPainter->fillRect(r.toQRect(), b);
}

void TCanvas::Ellipse(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  QRectF rect(l, t, r - l - 1, b - t - 1);
  if (fPathOpen) { fPath.addEllipse(rect); return; }
  if (!Painter()) return;
  Apply(true);
  fPainter->drawEllipse(rect);
}

void TCanvas::RoundRect(int l, int t, int r, int b, int w, int h) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  QRectF rect(l, t, r - l - 1, b - t - 1);
  if (fPathOpen) { fPath.addRoundedRect(rect, w / 2.0, h / 2.0); return; }
  if (!Painter()) return;
  Apply(true);
  fPainter->drawRoundedRect(rect, w / 2.0, h / 2.0);
}

static void PieAngles(int l, int t, int r, int b, int x3, int y3, int x4, int y4, int* start16, int* span16) {
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  double a1 = std::atan2(-(y3 - cy), x3 - cx) * 180.0 / M_PI;
  double a2 = std::atan2(-(y4 - cy), x4 - cx) * 180.0 / M_PI;
  double span = a2 - a1;
  while (span <= 0) span += 360.0;
  while (span > 360) span -= 360.0;
  *start16 = static_cast<int>(std::lround(a1 * 16));
  *span16 = static_cast<int>(std::lround(span * 16));
}

void TCanvas::Pie(int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
  if (!Painter()) return;
  int s, sp;
  PieAngles(l, t, r, b, x3, y3, x4, y4, &s, &sp);
  Apply(true);
  fPainter->drawPie(QRectF(l, t, r - l - 1, b - t - 1), s, sp);
}

void TCanvas::Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
  if (!Painter()) return;
  int s, sp;
  PieAngles(l, t, r, b, x3, y3, x4, y4, &s, &sp);
  Apply(false);
  fPainter->drawArc(QRectF(l, t, r - l - 1, b - t - 1), s, sp);
}

void TCanvas::Polygon(const std::vector<TPoint>& pts) {
  if (pts.empty()) return;
  if (fPathOpen) { fPath.addPolygon(ToPolygon(pts)); fPath.closeSubpath(); return; }
  if (!Painter()) return;
  Apply(true);
  fPainter->drawPolygon(ToPolygon(pts), Qt::OddEvenFill);
}

namespace {
// Pixels of small polygons by form, pen and brush, with the offset of the image from the
// first point. Bounded by the pixels held, the least recently drawn going first.
struct TShapeSprite {
  QImage image;
  QPoint offset;
};
// What the pixels of a small polygon depend on: colours and width, and the corners relative to
// the first. A plain value, so a look-up (one for every arrow head drawn) allocates nothing.
constexpr int kMaxSpriteCorners = 8;
struct TSpriteKey {
  qint32 pen = 0, width = 0, brush = 0, count = 0;
  std::array<qint32, 2 * kMaxSpriteCorners> xy{};
  bool operator==(const TSpriteKey& o) const {
    return pen == o.pen && width == o.width && brush == o.brush && count == o.count && xy == o.xy;
  }
};
size_t qHash(const TSpriteKey& k, size_t seed = 0) {
  // The corners in use only; the rest of the array is zero in every key.
  return qHashBits(&k, offsetof(TSpriteKey, xy) + sizeof(qint32) * 2 * static_cast<size_t>(k.count), seed);
}
QCache<TSpriteKey, TShapeSprite>& ShapeSprites() {
  // Never destroyed: images must not outlive the application object in static teardown.
  static auto* cache = new QCache<TSpriteKey, TShapeSprite>(4 << 20);
  return *cache;
}
// Beyond this a shape is not worth keeping: drawing it costs more per pixel than per corner.
constexpr int kMaxSpriteSide = 64;
}  // namespace

void TCanvas::SmallPolygon(const std::vector<TPoint>& pts) {
  if (pts.empty()) return;
  if (fPathOpen || !Painter()) {
    Polygon(pts);
    return;
  }
  // Copying pixels gives what drawing would only where nothing blends and the shape lands on
  // whole pixels: no antialiasing, no clearing colour, plain pens and brushes (patterns are
  // anchored to the surface, not to the shape), opaque painting, whole-pixel offsets.
  QPainter* p = fPainter;
  // Only a raster device takes the copied pixels as drawing; a vector one (an SVG or PDF) would
  // hold a picture of the shape in place of the shape.
  const QPaintEngine* engine = p->paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) {
    Polygon(pts);
    return;
  }
  const QTransform& t = p->deviceTransform();
  // One-pixel outlines are stepped from where they enter the clip, so only wider ones qualify.
  const bool plain = !fClearColor && !fHasOverride &&
                     ((fPen.Style() == psSolid && fPen.Width() > 1) || fPen.Style() == psClear) &&
                     (fBrush.Style() == bsSolid || fBrush.Style() == bsClear) &&
                     !p->testRenderHint(QPainter::Antialiasing) &&
                     p->compositionMode() == QPainter::CompositionMode_SourceOver && p->opacity() == 1.0 &&
                     t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
                     t.dy() == std::floor(t.dy());
  int l = pts[0].X, r = l, tp = pts[0].Y, b = tp;
  for (const TPoint& q : pts) {
    l = std::min(l, q.X); r = std::max(r, q.X);
    tp = std::min(tp, q.Y); b = std::max(b, q.Y);
  }
  const int pad = std::max(1, fPen.Width()) + 2;
  const QRect box(l - pad, tp - pad, r - l + 2 * pad + 1, b - tp + 2 * pad + 1);
  if (!plain || box.width() > kMaxSpriteSide || box.height() > kMaxSpriteSide || pts.size() > kMaxSpriteCorners) {
    Polygon(pts);
    return;
  }
  TSpriteKey key;
  key.pen = fPen.Style() == psClear ? -1 : static_cast<qint32>(ColorToRGB(fPen.Color()));
  key.width = fPen.Width();
  key.brush = fBrush.Style() == bsClear ? -1 : static_cast<qint32>(ColorToRGB(fBrush.Color()));
  key.count = static_cast<qint32>(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    key.xy[2 * i] = pts[i].X - pts[0].X;
    key.xy[2 * i + 1] = pts[i].Y - pts[0].Y;
  }
  TShapeSprite* sprite = ShapeSprites().object(key);
  if (!sprite) {
    auto made = std::make_unique<TShapeSprite>();
    made->image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
    made->image.fill(0);
    made->offset = QPoint(box.x() - pts[0].X, box.y() - pts[0].Y);
    QPainter sp(&made->image);
    sp.setRenderHint(QPainter::Antialiasing, false);
    sp.translate(-box.x(), -box.y());
    sp.setPen(MakeQPen());
    sp.setBrush(MakeQBrush());
    sp.drawPolygon(ToPolygon(pts), Qt::OddEvenFill);
    sp.end();
    // Only the painted pixels are kept: the clear margin would cost blending at every copy.
    QRect used;
    for (int y = 0; y < made->image.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(made->image.constScanLine(y));
      for (int x = 0; x < made->image.width(); ++x)
        if (qAlpha(line[x])) used |= QRect(x, y, 1, 1);
    }
    if (used.isEmpty()) used = QRect(0, 0, 1, 1);
    made->image = made->image.copy(used);
    made->offset += used.topLeft();
    sprite = made.get();
    if (!ShapeSprites().insert(key, made.release(), box.width() * box.height())) {
      Polygon(pts);  // too large for the cache after all; it was freed
      return;
    }
  }
  p->drawImage(QPoint(pts[0].X, pts[0].Y) + sprite->offset, sprite->image);
}

namespace {
// The pixels a round pen of the given width puts around a whole-pixel point, as rectangles
// relative to the point (rows of the same extent joined), learnt once from the painter itself.
const std::vector<QRect>& RoundDot(int width) {
  static std::vector<QRect> dots[kMaxDotSegmentWidth + 1];
  static bool known[kMaxDotSegmentWidth + 1] = {};
  std::vector<QRect>& rects = dots[width];
  if (!known[width]) {
    const int side = 2 * width + 8, mid = side / 2;
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(0);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPoint(mid, mid);
    p.end();
    for (int y = 0; y < side; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < side;) {
        if (!qAlpha(line[x])) { ++x; continue; }
        int e = x;
        while (e < side && qAlpha(line[e])) ++e;
        const QRect row(x - mid, y - mid, e - x, 1);
        auto above = std::find_if(rects.begin(), rects.end(), [&](const QRect& r) {
          return r.left() == row.left() && r.width() == row.width() && r.bottom() + 1 == row.top();
        });
        if (above != rects.end())
          above->setBottom(row.bottom());
        else
          rects.push_back(row);
        x = e;
      }
    }
    known[width] = true;
  }
  return rects;
}
}  // namespace

bool TCanvas::DrawWideSegment(TPoint a, TPoint b) {
  // A straight, solid, opaque round-capped segment of a moderate width, stroked without
  // antialiasing on a raster surface at a whole-pixel offset, covers exactly the pixels of its
  // flat-capped body (the rectangle about it) and of a round dot at each end. Filling that
  // rectangle and copying the dots skips the general stroker and its curved caps, most of the
  // cost of a line. Anything else is left to the painter.
  const int w = fPen.Width();
  if (fHasOverride || fClearColor || fPen.Style() != psSolid || w < 2 || w > kMaxDotSegmentWidth || a == b)
    return false;
  QPainter* p = fPainter;
  const QPaintEngine* engine = p->paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || p->testRenderHint(QPainter::Antialiasing) ||
      p->compositionMode() != QPainter::CompositionMode_SourceOver || p->opacity() != 1.0)
    return false;
  const QTransform& t = p->deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
    return false;
  const QColor color = ToQColor(fPen.Color());
  // The body's corners, half the width either side of the segment.
  const QLineF unit = QLineF(a.X, a.Y, b.X, b.Y).normalVector().unitVector();
  const QPointF n(unit.dx() * (w / 2.0), unit.dy() * (w / 2.0));
  const QPointF pa(a.X, a.Y), pb(b.X, b.Y);
  const QPointF body[4] = {pa + n, pb + n, pb - n, pa - n};
  p->setPen(Qt::NoPen);
  p->setBrush(color);
  p->drawPolygon(body, 4, Qt::WindingFill);
  // Both dots in one call: the brush is already the pen's colour.
  const std::vector<QRect>& dot = RoundDot(w);
  QRect ends[2 * 8];
  size_t count = 0;
  for (const QRect& r : dot) {
    if (count + 2 > std::size(ends)) {
      p->drawRects(ends, static_cast<int>(count));
      count = 0;
    }
    ends[count++] = r.translated(a.X, a.Y);
    ends[count++] = r.translated(b.X, b.Y);
  }
  p->drawRects(ends, static_cast<int>(count));
  return true;
}

void TCanvas::Polyline(const std::vector<TPoint>& pts) {
  if (pts.empty()) return;
  if (fPathOpen) {
    fPath.moveTo(pts[0].X, pts[0].Y);
    for (size_t i = 1; i < pts.size(); ++i) fPath.lineTo(pts[i].X, pts[i].Y);
    fPenPos = pts.back();
    return;
  }
  if (!Painter()) return;
  if (pts.size() == 2 && DrawWideSegment(pts[0], pts[1])) return;
  Apply(false);
  fPainter->drawPolyline(ToPolygon(pts));
}

void TCanvas::PolyBezier(const std::vector<TPoint>& pts) {
  if (pts.size() < 4) return;
  QPainterPath path;
  path.moveTo(pts[0].X, pts[0].Y);
  for (size_t i = 1; i + 2 < pts.size(); i += 3)
    path.cubicTo(pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y, pts[i + 2].X, pts[i + 2].Y);
  if (fPathOpen) { fPath.addPath(path); return; }
  if (!Painter()) return;
  Apply(false);
  fPainter->drawPath(path);
}

void TCanvas::BeginPath() { fPath = QPainterPath(); fPath.setFillRule(Qt::OddEvenFill); fPathOpen = true; }
void TCanvas::EndPath() { fPathOpen = false; }
void TCanvas::FlattenPath() {
  QPainterPath flat;
  flat.setFillRule(Qt::OddEvenFill);
  for (const QPolygonF& poly : fPath.toSubpathPolygons()) flat.addPolygon(poly);
  fPath = flat;
}
void TCanvas::StrokePath() {
  if (!Painter()) return;
  QPen pen = MakeQPen();
  ClearKeyed(&pen, nullptr);
  fPainter->strokePath(fPath, pen);
  fPath = QPainterPath();
}
void TCanvas::FillPath() {
  if (!Painter()) return;
  QBrush b = MakeQBrush();
  ClearKeyed(nullptr, &b);
  fPainter->fillPath(fPath, b);
  fPath = QPainterPath();
}
void TCanvas::StrokeAndFillPath() {
  if (!Painter()) return;
  Apply(true);
  fPainter->drawPath(fPath);
  fPath = QPainterPath();
}

namespace {

// Widths of strings, remembered per thread and font. Shaping a string is most of what drawing
// text costs, and a text box measures the same strings again and again: the prefixes of its
// line breaking, once to find the text's height and once to place it, then on every paint.
// Only what the width depends on is part of the font's key (not colour or orientation).
// Fonts added to the system make every remembered width stale.
std::atomic<unsigned> gFontGeneration{0};

class TTextWidths {
 public:
  // The metrics of the font, made once per font and thread: making them costs as much as
  // measuring a short string.
  const QFontMetrics& Metrics(const TFont& font) { return TableFor(font).metrics; }
  int Width(const TFont& font, const QString& text) {
    Table& table = TableFor(font);
    if (const auto hit = table.widths.constFind(text); hit != table.widths.constEnd()) return *hit;
    const int w = table.metrics.horizontalAdvance(text);
    // Bounded by what the labels of a few diagrams need, not by what a hostile document holds:
    // long texts are measured afresh each time, and past the budget everything starts over.
    if (text.size() > kMaxRememberedLength) return w;
    if (fEntries >= kMaxEntries || fChars + text.size() > kMaxChars) Forget();
    table.widths.insert(text, w);
    ++fEntries;
    fChars += text.size();
    return w;
  }

 private:
  static constexpr qsizetype kMaxRememberedLength = 256;
  static constexpr qsizetype kMaxEntries = 32768;
  static constexpr qsizetype kMaxChars = qsizetype(1) << 20;  // 2 MB of characters
  static constexpr size_t kMaxFonts = 32;
  struct Key {
    QString name;
    int height;
    int style;
    bool operator==(const Key& o) const { return height == o.height && style == o.style && name == o.name; }
  };
  struct Table {
    Key key;
    QFontMetrics metrics;
    QHash<QString, int> widths;
  };

  Table& TableFor(const TFont& font) {
    const unsigned generation = gFontGeneration.load(std::memory_order_relaxed);
    if (generation != fGeneration) {
      fTables.clear();
      fLast = nullptr;
      fEntries = fChars = 0;
      fGeneration = generation;
    }
    const Key key{font.Name(), font.Height(), static_cast<int>(font.Style().toInt())};
    if (fLast && fLast->key == key) return *fLast;
    for (const std::unique_ptr<Table>& t : fTables)
      if (t->key == key) return *(fLast = t.get());
    if (fTables.size() >= kMaxFonts) {
      fTables.clear();
      fEntries = fChars = 0;
    }
    fTables.push_back(std::make_unique<Table>(Table{key, QFontMetrics(font.ToQFont()), {}}));
    return *(fLast = fTables.back().get());
  }

  void Forget() {
    for (const std::unique_ptr<Table>& t : fTables) t->widths.clear();
    fEntries = fChars = 0;
  }

  std::vector<std::unique_ptr<Table>> fTables;
  Table* fLast = nullptr;
  unsigned fGeneration = 0;
  qsizetype fEntries = 0, fChars = 0;
};

thread_local TTextWidths tTextWidths;

int RememberedWidth(const TFont& font, const QString& text) { return tTextWidths.Width(font, text); }

const QFontMetrics& RememberedMetrics(const TFont& font) { return tTextWidths.Metrics(font); }

// Whether QPainter would hand the engine this text as one piece in the painter's font: one
// left-to-right script with no mark to combine, and no line through or under it, which
// QPainter draws apart from the text.
bool IsOneTextRun(const QString& text, const QFont& font) {
  if (font.underline() || font.strikeOut() || font.overline()) return false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF) return false;
  }
  return true;
}

}  // namespace

void ForgetTextWidths() { gFontGeneration.fetch_add(1, std::memory_order_relaxed); }

int TCanvas::TextWidth(const QString& text) { return RememberedWidth(fFont, text); }
int TCanvas::TextHeight(const QString&) { return RememberedMetrics(fFont).height(); }

int TCanvas::TextFitCount(const QString& text, int maxWidth) {
  if (RememberedWidth(fFont, text) <= maxWidth) return static_cast<int>(text.size());
  int lo = 0, hi = static_cast<int>(text.size());  // fits(lo) holds, fits(hi) does not
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (RememberedWidth(fFont, text.left(mid)) <= maxWidth) lo = mid; else hi = mid;
  }
  return lo;
}

void TCanvas::TextOut(int x, int y, const QString& text) {
  QPainter* p = Painter();
  if (!p || text.isEmpty()) return;
  const QFont& f = fFont.ToQFont();
  const QFontMetrics& fm = RememberedMetrics(fFont);
  const int width = RememberedWidth(fFont, text);
  p->save();
  p->translate(x, y);
  if (fFont.Orientation() != 0) p->rotate(-fFont.Orientation() / 10.0);
  if (fBrush.Style() != bsClear) {
    QBrush cell(ToQColor(fBrush.Color()));
    ClearKeyed(nullptr, &cell);
    p->fillRect(QRect(0, 0, width, fm.height()), cell);
  }
  p->setFont(f);
  QPen ink(ToQColor(fFont.Color()));
  ClearKeyed(&ink, nullptr);
  p->setPen(ink);
  auto* run = dynamic_cast<TTextRunEngine*>(p->paintEngine());
  if (run && ink.style() != Qt::NoPen && IsOneTextRun(text, f)) {
    run->DrawTextRun(QPointF(0, fm.ascent()), text, f, p->pen(), p->brush(), p->combinedTransform());
  } else {
    p->drawText(0, fm.ascent(), text);
  }
  p->restore();
  fPenPos = TPoint(x + width, y);
}

void TCanvas::Draw(int x, int y, TBitmap* bmp) {
  if (!bmp || bmp->Empty() || !Painter()) return;
  if (fClearColor) fPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  fPainter->drawImage(x, y, bmp->Transparent ? bmp->MaskedImage() : bmp->Image());
}

void TCanvas::StretchDraw(const TRect& r, TBitmap* bmp) {
  if (!bmp || bmp->Empty() || !Painter()) return;
  if (fClearColor) fPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  fPainter->drawImage(r.toQRect(), bmp->Transparent ? bmp->MaskedImage() : bmp->Image());
}

void TCanvas::StretchDrawImage(const TRect& r, const QImage& img) {
  if (img.isNull() || !Painter()) return;
  if (fClearColor) fPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  fPainter->drawImage(r.toQRect(), img);
}

// ---- TBitmap ----

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() {
  if (fPx) fPx->Canvas.reset();
}

TBitmap::TPixels& TBitmap::Px() {
  if (!fPx) fPx = std::make_unique<TPixels>();
  return *fPx;
}

void TBitmap::ReleasePixels() {
  if (!fPx) return;
  if (fPx->Canvas) fPx->Canvas->Release();
  fPx->MaskedValid = false;
}

namespace {
// The image with pixels of the key colour made clear (one pass, for images set from outside).
QImage KeyToAlpha(const QImage& src, QRgb key) { return KeyedImage(src, key); }
}  // namespace

QRgb TBitmap::TransparentRgb() const {
  const TColor t = ColorToRGB(TransparentColor);
  return qRgb(GetRValue(t), GetGValue(t), GetBValue(t));
}

void TBitmap::SetSize(int w, int h) {
  // A bitmap beyond a quarter of a billion pixels keeps its size but never gets pixels (see
  // Empty): whoever draws it draws nothing rather than the program running out of memory.
  if (w <= 0 || h <= 0) w = h = 0;
  if (w == fW && h == fH) return;
  ReleasePixels();
  if (fPx) fPx->Image = QImage();
  fW = w;
  fH = h;
  fViewValid = false;
  fFillPending = true;
}

void TBitmap::SetAlphaTransparency(bool on) {
  if (on == fAlpha) return;
  ReleasePixels();
  const bool hadPixels = fPx && !fPx->Image.isNull() && fViewValid;
  const QImage old = hadPixels ? fPx->Image.copy() : QImage();
  fAlpha = on;
  if (fPx) {
    fPx->Image = QImage();
    fPx->Buf.reset();
  }
  if (hadPixels) {
    SetImage(old);
  } else {
    fViewValid = false;
  }
}

void TBitmap::Materialize() {
  if (fViewValid) return;
  fViewValid = true;
  TPixels& px = Px();
  px.Image = QImage();
  if (Empty()) return;
  const QImage::Format fmt = fAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  const qint64 need = qint64(fW) * fH;
  const qint64 have = qint64(px.CapW) * px.CapH;
  const bool sameKind = px.Buf && px.Buf.use_count() == 1 && px.BufFormat == fmt;
  if (!sameKind || px.CapW < fW || px.CapH < fH || need * 4 < have) {
    int cw = fW, ch = fH;
    // An image that outgrew its buffer gets some room, so one dragged a pixel at a time does not
    // reallocate at every step.
    if (sameKind && need * 4 >= have) {
      cw = std::max(fW, px.CapW) + fW / 8;
      ch = std::max(fH, px.CapH) + fH / 8;
      if (qint64(cw) * ch > kMaxBitmapPixels) cw = fW, ch = fH;
    }
    px.Buf.reset();
    px.CapW = px.CapH = 0;
    try {
      px.Buf = std::shared_ptr<uint32_t[]>(new uint32_t[static_cast<size_t>(cw) * static_cast<size_t>(ch)]);
    } catch (const std::bad_alloc&) {
      fW = fH = 0;  // out of memory: an empty bitmap, as for absurd sizes
      return;
    }
    px.CapW = cw;
    px.CapH = ch;
    px.BufFormat = fmt;
  }
  auto* hold = new std::shared_ptr<uint32_t[]>(px.Buf);
  px.Image = QImage(
      reinterpret_cast<uchar*>(px.Buf.get()), fW, fH, static_cast<qsizetype>(px.CapW) * 4, fmt,
      [](void* h) { delete static_cast<std::shared_ptr<uint32_t[]>*>(h); }, hold);
  if (fFillPending) px.Image.fill(Qt::white);
  fFillPending = false;
}

TCanvas* TBitmap::Canvas() {
  TPixels& px = Px();
  if (!px.Canvas) {
    px.Canvas = std::make_unique<TCanvas>(static_cast<QPaintDevice*>(&px.Image));
    px.Canvas->fBitmapDevice = this;
  }
  px.Canvas->SetClearColor(fAlpha ? std::optional<QRgb>(TransparentRgb()) : std::nullopt);
  px.MaskedValid = false;
  return px.Canvas.get();
}

const QImage& TBitmap::Image() {
  TPixels& px = Px();
  if (px.Canvas) px.Canvas->Release();
  Materialize();
  return px.Image;
}

void TBitmap::SetImage(const QImage& img) {
  TPixels& px = Px();
  if (px.Canvas) px.Canvas->Release();
  px.Image = fAlpha ? KeyToAlpha(img, TransparentRgb()) : img.convertToFormat(QImage::Format_RGB32);
  fW = px.Image.width();
  fH = px.Image.height();
  fViewValid = true;
  fFillPending = false;
  px.MaskedValid = false;
}

TColor TBitmap::Pixel(int x, int y) {
  const QImage& img = Image();
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return 0;
  QRgb v = img.pixel(x, y);
  if (fAlpha && qAlpha(v) == 0) return ColorToRGB(TransparentColor);
  return RGB(qRed(v), qGreen(v), qBlue(v));
}

void TBitmap::SetPixel(int x, int y, TColor c) {
  Image();
  QImage& image = fPx->Image;
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
  TColor rgb = ColorToRGB(c);
  QRgb v = qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
  if (fAlpha && (v & 0xFFFFFF) == (TransparentRgb() & 0xFFFFFF)) v = 0;
  image.setPixel(x, y, v);
  fPx->MaskedValid = false;
}

const QImage& TBitmap::MaskedImage() {
  if (fAlpha) return Image();
  TColor t = ColorToRGB(TransparentColor);
  const QImage& src = Image();
  TPixels& px = *fPx;
  if (!px.MaskedValid || px.MaskedColor != t) {
    px.Masked = KeyToAlpha(src, TransparentRgb());
    px.MaskedValid = true;
    px.MaskedColor = t;
  }
  return px.Masked;
}

bool TBitmap::LoadFromData(const QByteArray& data) {
  const QImage img = DecodePicture(data);
  if (img.isNull()) return false;
  SetImage(img);
  return true;
}

QByteArray TBitmap::SaveToBmpData() {
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  if (fAlpha) {
    // Clear pixels are the transparent colour in a file that has no alpha.
    QImage flat(Image().size(), QImage::Format_RGB32);
    flat.fill(TransparentRgb());
    QPainter p(&flat);
    p.drawImage(0, 0, Image());
    p.end();
    flat.save(&buf, "BMP");
  } else {
    Image().save(&buf, "BMP");
  }
  return out;
}

bool TBitmap::LoadFromFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  return LoadFromData(f.readAll());
}

bool TBitmap::SaveToFile(const QString& path) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  QByteArray data = SaveToBmpData();
  if (f.write(data) != data.size()) { f.cancelWriting(); return false; }
  return f.commit();
}

// ---- Picture files ----

QImage KeyedImage(QImage src, QRgb key) {
  src.convertTo(QImage::Format_ARGB32_Premultiplied);
  key &= 0xFFFFFF;
  for (int y = 0; y < src.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(src.scanLine(y));
    for (int x = 0; x < src.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
  }
  return src;
}

QSize PictureFileSize(const QByteArray& bytes) {
  QBuffer buf;
  buf.setData(bytes);
  if (!buf.open(QIODevice::ReadOnly)) return QSize();
  QImageReader reader(&buf);
  const QSize size = reader.size();
  return size.isValid() && !size.isEmpty() ? size : QSize();
}

QImage DecodePicture(const QByteArray& bytes, QSize scaled, QRgb* bottomLeft) {
  QBuffer buf;
  buf.setData(bytes);
  if (!buf.open(QIODevice::ReadOnly)) return QImage();
  QImageReader reader(&buf);
  // The header's size bounds what is allocated: a damaged or hostile file must not make us
  // allocate without bound, and Qt's own limit (128 MB) would refuse pictures we show.
  const QSize own = reader.size();
  if (own.isValid() && qint64(own.width()) * own.height() > kMaxPicturePixels) return QImage();
  reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024)) + 1);
  // Decoded whole, then sampled down, nearest pixel first, as a stretched drawing samples it.
  // The reader's own scaled decoding is not used: the handlers that offer it (PNG, JPEG) smooth
  // the picture, which blends its transparent colour into the neighbouring pixels and takes the
  // bottom-left pixel, which names that colour, from the smoothed picture.
  const bool smaller = scaled.isValid() && own.isValid() && !scaled.isEmpty() &&
                       scaled.width() <= own.width() && scaled.height() <= own.height() && scaled != own;
  QImage img;
  if (!reader.read(&img) || img.isNull()) return QImage();
  if (qint64(img.width()) * img.height() > kMaxPicturePixels) return QImage();
  if (bottomLeft) *bottomLeft = img.pixel(0, img.height() - 1);
  if (smaller) img = img.scaled(scaled, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return img;
}

TPictureCache& TPictureCache::Instance() {
  static TPictureCache cache;
  return cache;
}

quint64 TPictureCache::NewSource() {
  static std::atomic<quint64> next{0};
  return ++next;
}

QImage TPictureCache::Find(const TKey& key) {
  const std::lock_guard lock(fMutex);
  for (auto it = fEntries.begin(); it != fEntries.end(); ++it)
    if (it->Key == key) {
      std::rotate(it, it + 1, fEntries.end());
      return fEntries.back().Image;
    }
  return QImage();
}

void TPictureCache::Keep(const TKey& key, const QImage& image) {
  const std::lock_guard lock(fMutex);
  for (auto it = fEntries.begin(); it != fEntries.end(); ++it)
    if (it->Key == key) {
      fUsed -= it->Image.sizeInBytes();
      fEntries.erase(it);
      break;
    }
  if (image.isNull()) return;
  fEntries.push_back(TEntry{key, image});
  fUsed += image.sizeInBytes();
  Trim();
}

void TPictureCache::Forget(quint64 source) {
  const std::lock_guard lock(fMutex);
  for (auto it = fEntries.begin(); it != fEntries.end();)
    if (it->Key.Source == source) {
      fUsed -= it->Image.sizeInBytes();
      it = fEntries.erase(it);
    } else {
      ++it;
    }
}

void TPictureCache::Clear() {
  const std::lock_guard lock(fMutex);
  fEntries.clear();
  fUsed = 0;
}

qint64 TPictureCache::Budget() const {
  const std::lock_guard lock(fMutex);
  return fBudget;
}

qint64 TPictureCache::Used() const {
  const std::lock_guard lock(fMutex);
  return fUsed;
}

void TPictureCache::SetBudget(qint64 bytes) {
  const std::lock_guard lock(fMutex);
  fBudget = std::max<qint64>(bytes, 0);
  Trim();
}

void TPictureCache::Trim() {
  size_t drop = 0;
  while (fUsed > fBudget && fEntries.size() - drop > 1) fUsed -= fEntries[drop++].Image.sizeInBytes();
  fEntries.erase(fEntries.begin(), fEntries.begin() + static_cast<std::ptrdiff_t>(drop));
}
