// The drawing's way out of the editor: its bounds, drawing every object in z-order onto a canvas
// at an offset, and the writers for PNG, SVG and PDF. The headless export, "Copy as Bitmap", the
// vector copy and print preview all go through here.
#pragma once
#include <QIODevice>
#include <QImage>
#include <QList>
#include <QPicture>
#include <QString>
#include <climits>
#include <functional>

#include "types.h"

class TCanvas;
class TDrawObject;

// The drawing's extent on the surface: from the smallest Left and Top to the largest right and
// bottom edge, the latter two counted from 0 (so an empty drawing has MaxRight = MaxBottom = 0).
struct TDrawingBounds {
  int MinLeft = INT_MAX, MinTop = INT_MAX, MaxRight = 0, MaxBottom = 0;
  int Width() const { return MaxRight - MinLeft; }
  int Height() const { return MaxBottom - MinTop; }
  // Whether a picture can be made of it at all: something lies right of and below the origin.
  bool IsDrawable() const { return MaxRight > 0 && MaxBottom > 0 && Width() > 0 && Height() > 0; }
};

TDrawingBounds DrawingBounds(const QList<TDrawObject*>& objects);

// Draws every object in list order (z-order, bottom first) so that the surface point
// (originX, originY) lands on the canvas origin, then ends the canvas's own painter.
void DrawObjects(TCanvas* canvas, const QList<TDrawObject*>& objects, int originX, int originY);

// The drawing recorded as vectors, with the bounds' top-left corner at (0, 0) and the bounds'
// size as its extent, to be replayed at any scale (print preview's copy of the drawing). No
// background is drawn.
QPicture DrawingPicture(const QList<TDrawObject*>& objects, const TDrawingBounds& bounds);

// A picture held whole in memory larger than this (a quarter of a gigapixel) is refused rather
// than allocated.
inline constexpr qint64 kMaxDrawingPixels = qint64(1) << 28;

// The whole drawing as one picture on the background colour, as "Copy as Bitmap" gives it.
// A null image when the drawing is not drawable, too large or memory runs out.
QImage DrawingImage(const QList<TDrawObject*>& objects, const TDrawingBounds& bounds, TColor background);

// Told now and then, on the writer's calling thread, how much of the work is done (done of
// total, in units of the writer's choosing). Answering false stops the writer: it then fails
// with the reason kOutputCancelled, having written part of the file at most.
using TOutputProgress = std::function<bool(qint64 done, qint64 total)>;
inline const char* const kOutputCancelled = "cancelled";

// Writes the drawing as a PNG picture on the background colour, with the same pixels as
// DrawingImage, but drawn and encoded a strip of bandRows rows at a time (0: a strip of a few
// megabytes) so that memory does not grow with the picture's area, which has no limit here
// (a strip's memory grows with the width alone). False with the reason in *reason (may be
// null) when the picture cannot be made; failures of the device itself are the device's to
// report.
bool WriteDrawingPng(QIODevice& out, const QList<TDrawObject*>& objects, const TDrawingBounds& bounds,
                     TColor background, QString* reason, int bandRows = 0,
                     const TOutputProgress& progress = TOutputProgress());

// Writes the drawing as an SVG picture or a one-page PDF the size of the drawing, without
// background; one unit is one screen pixel. title names the picture in its metadata.
// Large drawings are written chunkObjects objects at a time (0: a thousand), several chunks side
// by side, so that memory does not grow with the number of objects. False only when progress
// stopped the writer.
bool WriteDrawingSvg(QIODevice& out, const QList<TDrawObject*>& objects, const TDrawingBounds& bounds,
                     const QString& title, int chunkObjects = 0,
                     const TOutputProgress& progress = TOutputProgress());
bool WriteDrawingPdf(QIODevice& out, const QList<TDrawObject*>& objects, const TDrawingBounds& bounds,
                     const QString& title, const TOutputProgress& progress = TOutputProgress());
