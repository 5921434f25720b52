/*
 * Turns QPainter drawing calls into SVG elements, which it gathers in a string buffer and writes
 * to a QIODevice. Free helpers format numbers, colours, UTF-8 and escaped text into std::string,
 * and WriteSvgHeader and WriteSvgFooter bracket the elements. TSvgEngine keeps the painter's pen,
 * brush and transform, and it rebuilds the style attribute text only after they change. Each draw
 * call goes through Begin, which opens a new group when the style differs and first emits any
 * pending hatch definitions, and then End, which flushes once the buffer passes kFlushBytes. end()
 * closes the last group and flushes; TSvgDevice owns the engine and reports a fixed 96 dpi size.
 */
#include "svg_writer.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <charconv>
#include <cmath>

#include "graphics.h"

namespace {

// Pixels per inch for the device metrics and for turning point sizes into pixel font sizes: a 12
// pt font becomes 12 * 96 / 72 = 16.
constexpr int kScreenDpi = 96;
// Output is gathered up to this size before it goes to the device.
constexpr size_t kFlushBytes = 256 * 1024;

void AppendInt(std::string& s, long long v) {
  // 24 characters hold any long long in decimal, sign included.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  s.append(buf, r.ptr);
}

// Whole numbers as integers; others with six significant digits (as a QTextStream would write
// them, so viewers see exactly what a painter drew), more where six would lose whole units.
void AppendNumber(std::string& s, double v) {
  // NaN and infinities have no SVG number form, so they are written as 0.
  if (!std::isfinite(v)) {
    s += '0';
    return;
  }
  // Below 1e15 a double holds whole numbers exactly and they fit a long long, so 3.0 is written
  // "3".
  if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
    AppendInt(s, static_cast<long long>(v));
    return;
  }
  char buf[40];
  // Six significant digits below 100000, twelve above: 0.1234567 becomes "0.123457", while
  // 123456.5 stays "123456.5" rather than rounding to "123457".
  const auto r =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, std::fabs(v) < 1e5 ? 6 : 12);
  s.append(buf, r.ptr);
}

void AppendPoint(std::string& s, double x, double y) {
  AppendNumber(s, x);
  s += ',';
  AppendNumber(s, y);
}

void AppendAttr(std::string& s, const char* name, double v) {
  s += ' ';
  s += name;
  s += "=\"";
  AppendNumber(s, v);
  s += '"';
}

// Writes name="#rrggbb" and, only when alpha is below 255, a separate opacity from 0 to 1: alpha
// 128 gives "0.501961".
void AppendColor(std::string& s, const char* name, const char* opacityName, const QColor& c) {
  static const char kHex[] = "0123456789abcdef";
  const QRgb rgb = c.rgba();
  const char text[] = {' ',
                       '#',
                       kHex[qRed(rgb) >> 4],
                       kHex[qRed(rgb) & 15],
                       kHex[qGreen(rgb) >> 4],
                       kHex[qGreen(rgb) & 15],
                       kHex[qBlue(rgb) >> 4],
                       kHex[qBlue(rgb) & 15]};
  s += ' ';
  s += name;
  s += "=\"";
  // Appends the seven characters from '#' on; the array's leading space is skipped.
  s.append(text + 1, sizeof text - 1);
  s += '"';
  if (qAlpha(rgb) != 255) AppendAttr(s, opacityName, qAlpha(rgb) / 255.0);
}

// Picks 1 to 4 bytes by the code point's range: U+00E9 takes the two-byte branch and gives 0xC3
// 0xA9.
void AppendUtf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xF0 | (c >> 18));
    s += char(0x80 | ((c >> 12) & 0x3F));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
}

// Qt's winding fill is SVG's nonzero; every other rule maps to evenodd.
const char* FillRule(Qt::FillRule rule) { return rule == Qt::WindingFill ? "nonzero" : "evenodd"; }

// The dense and line hatch styles lie consecutively in Qt's enum, so one range test finds the
// styles drawn as pattern tiles.
bool IsHatch(Qt::BrushStyle s) { return s >= Qt::Dense1Pattern && s <= Qt::DiagCrossPattern; }

}  // namespace

// Works on UTF-16 units: markup and line-end characters become references, other controls and the
// two noncharacters are dropped, and surrogate pairs are joined into one code point.
void AppendXmlEscaped(std::string& out, const QString& text) {
  const QChar* p = text.constData();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = p[i].unicode();
    switch (u) {
      case '&':
        out += "&amp;";
        continue;
      case '<':
        out += "&lt;";
        continue;
      case '>':
        out += "&gt;";
        continue;
      case '"':
        out += "&quot;";
        continue;
      // As references, so that neither attribute nor line-end normalisation changes them.
      case '\t':
        out += "&#9;";
        continue;
      case '\n':
        out += "&#10;";
        continue;
      case '\r':
        out += "&#13;";
        continue;
      default:
        break;
    }
    // Any other C0 control character is not allowed in XML, so it is dropped, as are U+FFFE and
    // U+FFFF.
    if (u < 0x20 || u == 0xFFFE || u == 0xFFFF) continue;
    // A high surrogate is written only together with a following low surrogate, as one four-byte
    // sequence, and i then skips the pair; an unpaired one is dropped.
    if (QChar::isHighSurrogate(u)) {
      if (i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
        AppendUtf8(out, QChar::surrogateToUcs4(u, p[i + 1].unicode()));
        ++i;
      }
      continue;
    }
    // A low surrogate reaching here had no high surrogate before it.
    if (QChar::isLowSurrogate(u)) continue;
    AppendUtf8(out, u);
  }
}

// Width, height and viewBox share one size, so one user unit is one pixel; the elements and the
// footer's closing tag follow the title.
void WriteSvgHeader(QIODevice& out, QSize size, const QString& title) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "version=\"1.1\"";
  AppendAttr(s, "width", size.width());
  AppendAttr(s, "height", size.height());
  s += " viewBox=\"0 0 ";
  AppendInt(s, size.width());
  s += ' ';
  AppendInt(s, size.height());
  s += "\">\n<title>";
  AppendXmlEscaped(s, title);
  s += "</title>\n";
  out.write(s.data(), qint64(s.size()));
}

void WriteSvgFooter(QIODevice& out) { out.write("</svg>\n"); }

// ---- The engine ----

class TSvgEngine : public QPaintEngine, public TTextRunEngine {
 public:
  // out may be null, and Flush then discards the output; the reserve leaves room for one element
  // past the flush threshold before reallocating.
  TSvgEngine(QIODevice* out, QByteArray idPrefix)
      : QPaintEngine(QPaintEngine::AllFeatures), fDevice(out), fIdPrefix(std::move(idPrefix)) {
    fOut.reserve(kFlushBytes + 4096);
  }
  ~TSvgEngine() override { Flush(); }

  // Forces the style to be rebuilt for the first element of each painting.
  bool begin(QPaintDevice*) override {
    fStyleDirty = true;
    return true;
  }
  bool end() override {
    // Closing the group before flushing ends each painting with balanced tags.
    CloseGroup();
    Flush();
    return true;
  }
  Type type() const override { return QPaintEngine::SVG; }

  // Copies only the parts the painter marks changed; a pen, brush or transform change only marks
  // the style to be rebuilt at the next element.
  void updateState(const QPaintEngineState& st) override {
    const DirtyFlags f = st.state();
    if (f & DirtyPen) fPen = st.pen();
    if (f & DirtyBrush) fBrush = st.brush();
    if (f & DirtyTransform) fTransform = st.transform();
    if (f & DirtyHints) fSmoothImages = st.renderHints().testFlag(QPainter::SmoothPixmapTransform);
    if (f & (DirtyPen | DirtyBrush | DirtyTransform)) fStyleDirty = true;
  }

  // Qt stores a cubic as a CurveToElement holding the first control point, followed by two data
  // elements for the second control point and the end, so all three are written as one C command.
  void drawPath(const QPainterPath& path) override {
    if (path.isEmpty()) return;
    Begin("<path");
    AppendFillRule(path.fillRule());
    fOut += " d=\"";
    for (int i = 0, n = path.elementCount(); i < n; ++i) {
      const QPainterPath::Element& e = path.elementAt(i);
      // Without two following elements the curve element falls to the L branch, as do line
      // elements.
      if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
        const QPainterPath::Element& c2 = path.elementAt(i + 1);
        const QPainterPath::Element& to = path.elementAt(i + 2);
        fOut += 'C';
        AppendPoint(fOut, e.x, e.y);
        fOut += ' ';
        AppendPoint(fOut, c2.x, c2.y);
        fOut += ' ';
        AppendPoint(fOut, to.x, to.y);
        i += 2;
      } else {
        fOut += e.type == QPainterPath::MoveToElement ? 'M' : 'L';
        AppendPoint(fOut, e.x, e.y);
      }
    }
    // Fill, stroke and transform come from the enclosing group; the element carries only its
    // geometry, fill rule and vector effect.
    End("\"/>\n");
  }

  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    PolygonOf(points, count, mode);
  }
  void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
    PolygonOf(points, count, mode);
  }

  void drawLines(const QLineF* lines, int count) override {
    // Each line becomes its own two-point polyline.
    for (int i = 0; i < count; ++i) {
      const QPointF ends[2] = {lines[i].p1(), lines[i].p2()};
      PolygonOf(ends, 2, PolylineMode);
    }
  }
  void drawLines(const QLine* lines, int count) override {
    for (int i = 0; i < count; ++i) {
      const QPoint ends[2] = {lines[i].p1(), lines[i].p2()};
      PolygonOf(ends, 2, PolylineMode);
    }
  }

  void drawRects(const QRectF* rects, int count) override {
    for (int i = 0; i < count; ++i) RectOf(rects[i].x(), rects[i].y(), rects[i].width(), rects[i].height());
  }
  void drawRects(const QRect* rects, int count) override {
    for (int i = 0; i < count; ++i) RectOf(rects[i].x(), rects[i].y(), rects[i].width(), rects[i].height());
  }

  void drawEllipse(const QRectF& r) override {
    const double rx = r.width() / 2, ry = r.height() / 2;
    // Equal radii give a circle with a single r: the rectangle 10,20 40x40 gives cx=30 cy=40 r=20.
    const bool circle = rx == ry;
    Begin(circle ? "<circle" : "<ellipse");
    fOut += fVectorEffect;
    AppendAttr(fOut, "cx", r.x() + rx);
    AppendAttr(fOut, "cy", r.y() + ry);
    if (circle) {
      AppendAttr(fOut, "r", rx);
    } else {
      AppendAttr(fOut, "rx", rx);
      AppendAttr(fOut, "ry", ry);
    }
    End("/>\n");
  }
  void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }

  void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override {
    // A source rectangle covering the whole image draws it unchanged; otherwise the part sr
    // covers, widened to whole pixels, is copied first.
    ImageOf(r, sr == QRectF(image.rect()) ? image : image.copy(sr.toAlignedRect()));
  }
  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
    ImageOf(r, (sr == QRectF(pm.rect()) ? pm : pm.copy(sr.toAlignedRect())).toImage());
  }

  void drawTextItem(const QPointF& p, const QTextItem& item) override { TextOf(p, item.text(), item.font()); }

  void DrawTextRun(const QPointF& p, const QString& text, const QFont& font, const QPen& pen, const QBrush& brush,
                   const QTransform& transform) override {
    // Draws with the given pen, brush and transform without changing the painter's state; marking
    // the style dirty both times lets the next element regain the painter's own style.
    const QPen pen0 = fPen;
    const QBrush brush0 = fBrush;
    const QTransform transform0 = fTransform;
    fPen = pen;
    fBrush = brush;
    fTransform = transform;
    fStyleDirty = true;
    TextOf(p, text, font);
    fPen = pen0;
    fBrush = brush0;
    fTransform = transform0;
    fStyleDirty = true;
  }

 private:
  // Text is filled with the pen colour and not stroked, matching how QPainter draws text;
  // xml:space keeps runs of spaces.
  void TextOf(const QPointF& p, const QString& text, const QFont& font) {
    if (text.isEmpty()) return;
    Begin("<text");
    AppendAttr(fOut, "x", p.x());
    AppendAttr(fOut, "y", p.y());
    AppendColor(fOut, "fill", "fill-opacity", fPen.color());
    fOut += " stroke=\"none\" font-family=\"";
    AppendXmlEscaped(fOut, font.family());
    fOut += '"';
    AppendAttr(fOut, "font-size",
               font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * kScreenDpi / 72);
    AppendAttr(fOut, "font-weight", font.weight());
    fOut += font.style() == QFont::StyleItalic    ? " font-style=\"italic\""
            : font.style() == QFont::StyleOblique ? " font-style=\"oblique\""
                                                  : " font-style=\"normal\"";
    fOut += " xml:space=\"preserve\">";
    AppendXmlEscaped(fOut, text);
    End("</text>\n");
  }

 private:
  // Starts an element in the current style: the group around it is replaced when the style
  // differs from the open group's.
  void Begin(const char* tag) {
    // The style text is rebuilt lazily, once for any run of state changes.
    if (fStyleDirty) {
      MakeStyle();
      fStyleDirty = false;
    }
    // The open group is reused while its style text is unchanged; pending pattern definitions go
    // out before the new group, so they precede the elements that use them.
    if (!fGroupOpen || fStyle != fOpenStyle) {
      CloseGroup();
      if (!fPendingDefs.empty()) {
        fOut += fPendingDefs;
        fPendingDefs.clear();
      }
      fOut += "<g";
      fOut += fStyle;
      fOut += ">\n";
      fOpenStyle = fStyle;
      fGroupOpen = true;
    }
    fOut += tag;
  }
  void End(const char* tail) {
    fOut += tail;
    // Flushing only after a whole element means the device never receives half an element.
    if (fOut.size() >= kFlushBytes) Flush();
  }
  void CloseGroup() {
    if (!fGroupOpen) return;
    fOut += "</g>\n";
    fGroupOpen = false;
  }
  void Flush() {
    if (fOut.empty()) return;
    if (fDevice) fDevice->write(fOut.data(), qint64(fOut.size()));
    fOut.clear();
  }

  // Written on the element, not the group, as is the vector effect.
  void AppendFillRule(Qt::FillRule rule) {
    fOut += " fill-rule=\"";
    fOut += FillRule(rule);
    fOut += '"';
    fOut += fVectorEffect;
  }

  void MakeStyle() {
    fStyle.clear();
    // Fill.
    const Qt::BrushStyle bs = fBrush.style();
    if (bs == Qt::NoBrush) {
      fStyle += " fill=\"none\"";
    } else if (IsHatch(bs)) {
      fStyle += " fill=\"url(#";
      fStyle += HatchId(bs, fBrush.color());
      fStyle += ")\"";
    } else {
      AppendColor(fStyle, "fill", "fill-opacity", fBrush.color());
    }
    // Stroke.
    const Qt::PenStyle ps = fPen.style();
    // Cleared on each rebuild, so the vector effect follows only the current pen.
    fVectorEffect.clear();
    if (ps == Qt::NoPen) {
      fStyle += " stroke=\"none\"";
    } else {
      AppendColor(fStyle, "stroke", "stroke-opacity", fPen.color());
      // Width 0 is Qt's one-pixel cosmetic pen, written as width 1.
      const double w = fPen.widthF() > 0 ? fPen.widthF() : 1.0;
      AppendAttr(fStyle, "stroke-width", w);
      if (ps != Qt::SolidLine) {
        fStyle += " stroke-dasharray=\"";
        // Qt gives dashes in pen widths and SVG in user units, so each entry is scaled by w: a 4,2
        // pattern at w=2 becomes "8,4".
        const QList<qreal> dashes = fPen.dashPattern();
        for (qsizetype i = 0; i < dashes.size(); ++i) {
          if (i) fStyle += ',';
          AppendNumber(fStyle, dashes[i] * w);
        }
        fStyle += '"';
        AppendAttr(fStyle, "stroke-dashoffset", fPen.dashOffset() * w);
      }
      switch (fPen.capStyle()) {
        case Qt::FlatCap:
          fStyle += " stroke-linecap=\"butt\"";
          break;
        case Qt::RoundCap:
          fStyle += " stroke-linecap=\"round\"";
          break;
        // Covers Qt::SquareCap.
        default:
          fStyle += " stroke-linecap=\"square\"";
          break;
      }
      switch (fPen.joinStyle()) {
        case Qt::RoundJoin:
          fStyle += " stroke-linejoin=\"round\"";
          break;
        case Qt::BevelJoin:
          fStyle += " stroke-linejoin=\"bevel\"";
          break;
        default:
          fStyle += " stroke-linejoin=\"miter\"";
          AppendAttr(fStyle, "stroke-miterlimit", fPen.miterLimit());
          break;
      }
      // A cosmetic pen keeps its width on screen whatever the transform, which SVG's
      // non-scaling-stroke reproduces per element.
      if (fPen.isCosmetic()) fVectorEffect = " vector-effect=\"non-scaling-stroke\"";
    }
    // Transform.
    const QTransform& t = fTransform;
    // A pure translation is written as translate; identity writes nothing; anything else is
    // matrix(m11,m12,m21,m22,dx,dy) in SVG's a to f order.
    if (t.type() == QTransform::TxTranslate) {
      fStyle += " transform=\"translate(";
      AppendPoint(fStyle, t.dx(), t.dy());
      fStyle += ")\"";
    } else if (t.type() != QTransform::TxNone) {
      fStyle += " transform=\"matrix(";
      for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}) {
        AppendNumber(fStyle, v);
        fStyle += ',';
      }
      // Turns the trailing comma into the closing parenthesis.
      fStyle.back() = ')';
      fStyle += '"';
    }
  }

  // The name of the 8 x 8 tile of a hatch brush in a colour, defined before the next group.
  // The tile's pixels are the ones Qt's own painter sets for that brush.
  const std::string& HatchId(Qt::BrushStyle style, const QColor& color) {
    // Colour in the high bits and style in the low eight give one pattern per style and colour
    // pair, made once and reused.
    const quint64 key = (quint64(color.rgba()) << 8) | quint64(style);
    auto it = fHatchIds.find(key);
    if (it != fHatchIds.end()) return it.value();
    std::string id = fIdPrefix.toStdString() + "hatch";
    // Ids count the patterns made so far: with prefix "p" they run "phatch0", "phatch1".
    AppendInt(id, fHatchIds.size());
    QImage tile(8, 8, QImage::Format_ARGB32);
    tile.fill(Qt::transparent);
    {
      // The painter is scoped so that it finishes before the pixels are read.
      QPainter p(&tile);
      p.fillRect(tile.rect(), QBrush(Qt::black, style));
    }
    std::string& d = fPendingDefs;
    d += "<defs><pattern id=\"" + id + "\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\">";
    // Each row's runs of covered pixels become one-pixel-high rectangles: pixels 2 to 4 set give
    // x=2 width=3.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8;) {
        if (qAlpha(tile.pixel(x, y)) == 0) {
          ++x;
          continue;
        }
        int end = x;
        while (end < 8 && qAlpha(tile.pixel(end, y)) != 0) ++end;
        d += "<rect";
        AppendAttr(d, "x", x);
        AppendAttr(d, "y", y);
        AppendAttr(d, "width", end - x);
        d += " height=\"1\"";
        // The tile is drawn in black only to find coverage; the rectangles take the brush colour.
        AppendColor(d, "fill", "fill-opacity", color);
        d += "/>";
        x = end;
      }
    d += "</pattern></defs>\n";
    return fHatchIds.insert(key, std::move(id)).value();
  }

  template <typename Point>
  void PolygonOf(const Point* points, int count, PolygonDrawMode mode) {
    // A polyline is stroked only, hence fill none.
    if (count <= 0) return;
    if (mode == PolylineMode) {
      Begin("<polyline fill=\"none\"");
      fOut += fVectorEffect;
      fOut += " points=\"";
      for (int i = 0; i < count; ++i) {
        if (i) fOut += ' ';
        AppendPoint(fOut, points[i].x(), points[i].y());
      }
      End("\"/>\n");
      return;
    }
    // As the painter's own path of the polygon: closed by a line back to the start.
    Begin("<path");
    AppendFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    fOut += " d=\"M";
    for (int i = 0; i < count; ++i) {
      if (i) fOut += 'L';
      AppendPoint(fOut, points[i].x(), points[i].y());
    }
    // Closed by an explicit line unless the last point equals the first; a single point is written
    // as a bare M.
    if (count > 1 && points[count - 1] != points[0]) {
      fOut += 'L';
      AppendPoint(fOut, points[0].x(), points[0].y());
    }
    End("\"/>\n");
  }

  void RectOf(double x, double y, double w, double h) {
    Begin("<rect");
    fOut += fVectorEffect;
    AppendAttr(fOut, "x", x);
    AppendAttr(fOut, "y", y);
    AppendAttr(fOut, "width", w);
    AppendAttr(fOut, "height", h);
    End("/>\n");
  }

  // Encoded as PNG in memory first, so a failed encoding writes nothing and opens no group.
  void ImageOf(const QRectF& r, const QImage& image) {
    if (image.isNull()) return;
    QByteArray png;
    {
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      if (!image.save(&buffer, "PNG")) return;
    }
    Begin("<image");
    AppendAttr(fOut, "x", r.x());
    AppendAttr(fOut, "y", r.y());
    AppendAttr(fOut, "width", r.width());
    AppendAttr(fOut, "height", r.height());
    fOut += " preserveAspectRatio=\"none\"";
    // Without the smooth-pixmap hint, viewers are asked to scale without smoothing.
    if (!fSmoothImages) fOut += " image-rendering=\"optimizeSpeed\"";
    fOut += " xlink:href=\"data:image/png;base64,";
    const QByteArray base64 = png.toBase64();
    fOut.append(base64.constData(), size_t(base64.size()));
    End("\"/>\n");
  }

  // Not owned; may be null.
  QIODevice* fDevice;
  QByteArray fIdPrefix;
  std::string fOut;
  QPen fPen;
  QBrush fBrush;
  QTransform fTransform;
  bool fSmoothImages = false;
  bool fStyleDirty = true;
  // fStyle is the attribute text for the current state, fOpenStyle that of the open group,
  // fVectorEffect a per-element attribute, and fPendingDefs the pattern definitions awaiting the
  // next group.
  std::string fStyle, fOpenStyle, fVectorEffect, fPendingDefs;
  bool fGroupOpen = false;
  // Pattern ids by colour and style key.
  QHash<quint64, std::string> fHatchIds;
};

// ---- The device ----

TSvgDevice::TSvgDevice(QIODevice* out, QSize size, const QByteArray& idPrefix)
    : fEngine(std::make_unique<TSvgEngine>(out, idPrefix)), fSize(size) {}

TSvgDevice::~TSvgDevice() = default;

// The same engine serves every painter opened on this device.
QPaintEngine* TSvgDevice::paintEngine() const { return fEngine.get(); }

// Size in pixels as given; millimetres from 96 dpi: 960 px gives qRound(254.0) = 254 mm.
int TSvgDevice::metric(PaintDeviceMetric m) const {
  switch (m) {
    case PdmWidth:
      return fSize.width();
    case PdmHeight:
      return fSize.height();
    case PdmWidthMM:
      return qRound(fSize.width() * 25.4 / kScreenDpi);
    case PdmHeightMM:
      return qRound(fSize.height() * 25.4 / kScreenDpi);
    case PdmNumColors:
      return INT_MAX;
    case PdmDepth:
      return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return kScreenDpi;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return static_cast<int>(devicePixelRatioFScale());
  }
  return 0;
}
