// Pens, brushes, fonts, a GDI-style canvas over QPainter, and bitmaps over QImage.
#pragma once
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "callback.h"
#include "enums.h"
#include "types.h"

// Pens, brushes and fonts are plain values held inside their owner (every diagram object holds a
// pen and a font), described to the property system as gadgets: no QObject, no signal, no
// allocation of their own. A change reaches the owner through OwnerChanged.
class TPen {
  Q_GADGET
  Q_CLASSINFO("ColorProps", "Color")
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(vcl::TPenStyle Style READ Style WRITE SetStyle)
  Q_PROPERTY(int Width READ Width WRITE SetWidth)
 public:
  TPen() = default;
  // Not copied: OwnerChanged speaks for the owner that set it.
  TPen(const TPen&) = delete;
  TPen& operator=(const TPen&) = delete;
  TColor Color() const { return fColor; }
  void SetColor(TColor c);
  TPenStyle Style() const { return fStyle; }
  void SetStyle(TPenStyle s);
  int Width() const { return fWidth; }
  void SetWidth(int w);
  void Assign(const TPen* other);
  // What the object holding this pen does on every change.
  TCallback<void()> OwnerChanged;

 private:
  void Changed() {
    if (OwnerChanged) OwnerChanged();
  }
  TColor fColor = clBlack;
  TPenStyle fStyle = psSolid;
  int fWidth = 1;
};

// The pen of diagram objects; its declared default width is 2 instead of 1.
class TPenEx : public TPen {
  Q_GADGET
 public:
  TPenEx() = default;
};

class TBrush {
  Q_GADGET
  Q_CLASSINFO("ColorProps", "Color")
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(vcl::TBrushStyle Style READ Style WRITE SetStyle)
 public:
  TBrush() = default;
  TColor Color() const { return fColor; }
  void SetColor(TColor c);
  TBrushStyle Style() const { return fStyle; }
  void SetStyle(TBrushStyle s);
  void Assign(const TBrush* other);

 private:
  TColor fColor = clWhite;
  TBrushStyle fStyle = bsSolid;
};

// Sizes follow the desktop convention: Height < 0 is the character height in pixels,
// Size is in points at 96 pixels per inch.
class TFont {
  Q_GADGET
  Q_CLASSINFO("ColorProps", "Color")
  Q_PROPERTY(int Charset READ Charset WRITE SetCharset)
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(int Height READ Height WRITE SetHeight)
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(int Orientation READ Orientation WRITE SetOrientation)
  Q_PROPERTY(int Size READ Size WRITE SetSize)
  Q_PROPERTY(vcl::TFontStyles Style READ Style WRITE SetStyle)
 public:
  static constexpr int PixelsPerInch = 96;
  TFont() = default;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;
  int Charset() const { return fCharset; }
  void SetCharset(int c);
  TColor Color() const { return fColor; }
  void SetColor(TColor c);
  int Height() const { return fHeight; }
  void SetHeight(int h);
  QString Name() const { return fName; }
  void SetName(const QString& n);
  int Orientation() const { return fOrientation; }  // escapement, tenths of a degree
  void SetOrientation(int o);
  int Size() const;
  void SetSize(int points);
  TFontStyles Style() const { return fStyle; }
  void SetStyle(TFontStyles s);
  void Assign(const TFont* other);
  bool SameAs(const TFont* other) const;
  // The Qt font this describes (cached; without antialiasing, pixels are the model).
  const QFont& ToQFont() const;
  // What the control holding this font does on every change (see TPen::OwnerChanged).
  TCallback<void()> OwnerChanged;

 private:
  // face: what the Qt font is made of changed (name, height, style), not only the colour,
  // character set or angle.
  void Changed(bool face = true);
  int fCharset = 1;
  TColor fColor = clWindowText;
  int fHeight = -11;
  QString fName = QStringLiteral("Tahoma");
  int fOrientation = 0;
  TFontStyles fStyle;
  mutable std::unique_ptr<QFont> fCache;
};

class TBitmap;

// Drops the text widths canvases remember, in every thread: for when the fonts on the system
// change.
void ForgetTextWidths();

// The widest pen for which a straight round-capped segment is filled as its body and two dots.
inline constexpr int kMaxDotSegmentWidth = 6;

// A paint engine that writes text as text (a vector format) rather than as glyphs. QPainter
// shapes every string into glyphs before an engine sees it, which such an engine does not
// need: the canvas hands it a run of text that QPainter would pass as one piece, with the
// painter's font, pen, brush and transform as QPainter would have passed them. The engine
// draws the run in that state and keeps its own afterwards, as QPainter knows it.
class TTextRunEngine {
 public:
  virtual ~TTextRunEngine() = default;
  virtual void DrawTextRun(const QPointF& baseline, const QString& text, const QFont& font, const QPen& pen,
                           const QBrush& brush, const QTransform& transform) = 0;
};

// A canvas either borrows a painter (while a control paints) or paints on a device
// of its own (a bitmap), beginning the painter only when something is drawn.
class TCanvas {
 public:
  TCanvas();
  explicit TCanvas(QPainter* borrowed);
  explicit TCanvas(QPaintDevice* device);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen* Pen() { return &fPen; }
  TBrush* Brush() { return &fBrush; }
  TFont* Font() { return &fFont; }

  // Ends an own painter so the device can be read or resized.
  void Release();
  // Back to the state of a canvas just made (default pen and brush, the given font, no path,
  // no override pen), so one canvas can serve control after control of the same paint.
  void ResetState(const TFont* font);
  QPainter* Painter();

  void MoveTo(int x, int y) { fPenPos = TPoint(x, y); }
  void LineTo(int x, int y);
  TPoint PenPos() const { return fPenPos; }
  void Rectangle(int l, int t, int r, int b);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void FillRect(const TRect& r);
  void Ellipse(int l, int t, int r, int b);
  void RoundRect(int l, int t, int r, int b, int w, int h);
  // Pie from the start radial (x3, y3) counter-clockwise to the end radial (x4, y4).
  void Pie(int l, int t, int r, int b, int x3, int y3, int x4, int y4);
  void Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4);
  void Polygon(const std::vector<TPoint>& pts);
  // Polygon, for a small shape drawn over and over in the same form (an arrow head): on a
  // surface painted without antialiasing the pixels of each form are kept and copied into
  // place, which gives the same pixels without stroking its outline again.
  void SmallPolygon(const std::vector<TPoint>& pts);
  void Polyline(const std::vector<TPoint>& pts);
  // Start point followed by three points for each cubic segment.
  void PolyBezier(const std::vector<TPoint>& pts);

  // Path recording: while open, Polygon/Polyline/PolyBezier/LineTo add to the path.
  void BeginPath();
  void EndPath();
  void FlattenPath();
  void StrokePath();
  void FillPath();
  void StrokeAndFillPath();
  bool InPath() const { return fPathOpen; }

  // Text placed by its top-left corner; turned by the font's Orientation. A solid brush
  // fills the text's cell first, as opaque text output does.
  void TextOut(int x, int y, const QString& text);
  int TextWidth(const QString& text);
  int TextHeight(const QString& text);
  // How many leading characters of text fit in maxWidth pixels.
  int TextFitCount(const QString& text, int maxWidth);

  // Draws a bitmap; when the bitmap is transparent, pixels of its transparent colour are skipped.
  void Draw(int x, int y, TBitmap* bmp);
  void StretchDraw(const TRect& r, TBitmap* bmp);
  // An image drawn as it is (its alpha decides what shows), stretched to r.
  void StretchDrawImage(const TRect& r, const QImage& img);

  // A pen set here replaces the one built from Pen() until cleared (user dash patterns).
  void SetOverridePen(const QPen& pen);
  void ClearOverridePen();
  bool HasOverridePen() const { return fHasOverride; }

  QPen MakeQPen() const;
  QBrush MakeQBrush() const;

  // On an image whose transparency is its alpha channel: drawing in this colour (0xRRGGBB)
  // clears pixels instead, so they stay see-through exactly as a colour key would make them.
  void SetClearColor(std::optional<QRgb> rgb) { fClearColor = rgb; }

 private:
  friend class TBitmap;
  // A wide solid two-point polyline drawn by a cheaper route that gives the same pixels; false
  // when the route does not apply and the painter must draw it.
  bool DrawWideSegment(TPoint a, TPoint b);
  void Apply(bool withBrush);
  // Turns pen and brush colours equal to the clear colour into clearing, choosing the
  // composition for the next drawing call.
  void ClearKeyed(QPen* pen, QBrush* brush);
  QPainter* fPainter = nullptr;
  QPaintDevice* fDevice = nullptr;
  TBitmap* fBitmapDevice = nullptr;
  std::optional<QRgb> fClearColor;
  std::unique_ptr<QPainter> fOwnPainter;
  TPen fPen;
  TBrush fBrush;
  TFont fFont;
  TPoint fPenPos;
  bool fPathOpen = false;
  QPainterPath fPath;
  bool fHasOverride = false;
  QPen fOverridePen;
};

// The pixels are made only when the bitmap is first drawn on or read, so a bitmap that is
// sized but never shown costs no memory; a new size reuses the pixel buffer when it fits.
class TBitmap {
 public:
  static constexpr qint64 kMaxBitmapPixels = qint64(1) << 28;
  TBitmap();
  ~TBitmap();
  int Width() const { return fW; }
  int Height() const { return fH; }
  // A new size starts white (once the pixels are made), unless DiscardContents follows.
  void SetSize(int w, int h);
  TCanvas* Canvas();
  // Ends any painting in progress; the image may then be read.
  const QImage& Image();
  void SetImage(const QImage& img);
  // No pixels: no size, or a size beyond kMaxBitmapPixels, which is kept but never allocated.
  bool Empty() const { return fW <= 0 || fH <= 0 || qint64(fW) * fH > kMaxBitmapPixels; }
  // Whether the pixels exist yet.
  bool Allocated() const { return fPx && !fPx->Image.isNull(); }
  // The next drawing covers the whole image, so a new size need not be filled first.
  void DiscardContents() { fFillPending = false; }
  // Transparency kept as an alpha channel: pixels drawn in the transparent colour are stored
  // clear, so a transparent bitmap paints as it is, with no masking pass after each redraw.
  void SetAlphaTransparency(bool on);
  bool AlphaTransparency() const { return fAlpha; }

  bool Transparent = false;
  TColor TransparentColor = clBtnFace;
  // The pixel as 0x00BBGGRR (black outside the image).
  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor c);

  // BMP (and any format Qt reads) in and out; false on failure.
  bool LoadFromData(const QByteArray& data);
  QByteArray SaveToBmpData();
  bool LoadFromFile(const QString& path);
  bool SaveToFile(const QString& path);

  // The image with transparent-coloured pixels made fully transparent, cached until the next change.
  const QImage& MaskedImage();

 private:
  friend class TCanvas;
  // Makes the pixels for the current size, reusing the buffer when it is large enough.
  void Materialize();
  QRgb TransparentRgb() const;
  // The pixels and what is made of them, kept apart and made on first use: every diagram object
  // has a bitmap, and most never get pixels in a program that only reads, writes or exports.
  struct TPixels {
    // A view of the first fW x fH pixels of Buf (or an image of its own after SetImage). Copies
    // of the view keep the buffer alive, and a buffer someone still holds is never reused.
    QImage Image;
    std::shared_ptr<uint32_t[]> Buf;
    int CapW = 0, CapH = 0;
    QImage::Format BufFormat = QImage::Format_Invalid;
    std::unique_ptr<TCanvas> Canvas;
    QImage Masked;
    bool MaskedValid = false;
    TColor MaskedColor = 0;
  };
  TPixels& Px();
  // Ends a painter on the pixels and forgets what was made of them (the masked image).
  void ReleasePixels();
  std::unique_ptr<TPixels> fPx;
  int fW = 0, fH = 0;
  bool fViewValid = true;
  bool fFillPending = false;
  bool fAlpha = false;
};

// ---- Picture files ----

// The largest picture decoded, in pixels: 16,384 x 16,384. Larger ones keep their bytes but
// are not shown.
inline constexpr qint64 kMaxPicturePixels = qint64(1) << 28;
// The size a picture file's header gives, read without decoding the picture; invalid when
// the bytes are no picture Qt reads.
QSize PictureFileSize(const QByteArray& bytes);
// Decodes a picture file at its own size, or at `scaled` when that is valid and smaller. The
// colour of the picture's own bottom-left pixel goes to *bottomLeft when given. Null when the
// bytes cannot be decoded or the picture is larger than kMaxPicturePixels.
QImage DecodePicture(const QByteArray& bytes, QSize scaled = QSize(), QRgb* bottomLeft = nullptr);

// The picture with every pixel of the key colour (0xRRGGBB) made clear, premultiplied;
// converted in place when no one else holds its pixels.
QImage KeyedImage(QImage src, QRgb key);

// Decoded pictures, shared by the whole process within a budget of bytes: the least recently
// used are dropped first, so however many pictures a drawing holds, only those drawn lately
// keep their pixels. The one found or kept last always stays, even when larger than the budget.
// Safe to use from several threads at once: the vector writers draw chunks of a drawing side by
// side, and pictures in different chunks meet here.
class TPictureCache {
 public:
  // What a picture is decoded as: its source (a number that names one content of one owner),
  // a variant the owner chooses (a turn, a transparency) and the size.
  struct TKey {
    quint64 Source = 0;
    int Variant = 0;
    QSize Size;
    bool operator==(const TKey&) const = default;
  };
  static TPictureCache& Instance();
  // A fresh source number, never handed out before.
  static quint64 NewSource();
  // The image kept for key, made the most recently used; null when none.
  QImage Find(const TKey& key);
  // Keeps image for key, dropping the least recently used beyond the budget.
  void Keep(const TKey& key, const QImage& image);
  // Drops every image of a source (its content changed, or its owner is gone).
  void Forget(quint64 source);
  void Clear();
  qint64 Budget() const;
  void SetBudget(qint64 bytes);
  // The bytes the kept images hold.
  qint64 Used() const;

 private:
  struct TEntry {
    TKey Key;
    QImage Image;
  };
  void Trim();  // with fMutex held
  mutable std::mutex fMutex;
  std::vector<TEntry> fEntries;  // least recently used first
  qint64 fBudget = qint64(256) << 20;
  qint64 fUsed = 0;
};

// Pixel conversions between toolkit points and Qt.
inline QPoint ToQ(TPoint p) { return QPoint(p.X, p.Y); }
