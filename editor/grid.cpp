// The grid layer: lines every GridSize pixels, a shade darker than the background.
#include <QPainter>
#include <QScrollArea>
#include <algorithm>

#include "main.h"

TColor GridLineColor(TColor background) {
  const TColor rgb = ColorToRGB(background);
  return RGB((GetRValue(rgb) * 31) >> 5, (GetGValue(rgb) * 31) >> 5, (GetBValue(rgb) * 31) >> 5);
}

TGridLayer::TGridLayer(QObject* owner) : TControl(owner) {
  fPen.OwnerChanged = [this] { Invalidate(); };
}

void TGridLayer::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Pen()->Assign(&fPen);
  const int w = Width(), h = Height();
  // Only the lines inside the area being repainted are drawn; the others would be clipped.
  int first = 0, lastX = w / GridSize, lastY = h / GridSize, firstY = 0;
  if (QPainter* p = canvas->Painter(); p && p->hasClipping()) {
    const QRect clip = p->clipBoundingRect().toAlignedRect();
    first = std::max(0, clip.left() / GridSize);
    lastX = std::min(lastX, clip.right() / GridSize + 1);
    firstY = std::max(0, clip.top() / GridSize);
    lastY = std::min(lastY, clip.bottom() / GridSize + 1);
  }
  for (int i = first; i <= lastX; ++i) {
    canvas->MoveTo(i * GridSize, 0);
    canvas->LineTo(i * GridSize, h);
  }
  for (int j = firstY; j <= lastY; ++j) {
    canvas->MoveTo(0, j * GridSize);
    canvas->LineTo(w, j * GridSize);
  }
}

void TAppForm::FitGridLayer() {
  // The layer spans the visible area or, when objects reach further, the whole scrollable
  // surface. It leaves itself out of the extent so it never pushes the surface wider.
  // The surface keeps the objects' extent up to date itself (the layer is left out of it), so a
  // moved object costs no walk over every other.
  const QSize view =
      ScrollBox1->ViewToDrawing(QRect(QPoint(0, 0), ScrollBox1View->viewport()->size())).size();
  const QSize objects = ScrollBox1->ControlsExtent();
  const int w = std::max(view.width(), objects.width()), h = std::max(view.height(), objects.height());
  const TMargins* m = PaintBox1->Margins();
  PaintBox1->SetBounds(m->Left, m->Top, w - m->Left - m->Right, h - m->Top - m->Bottom);
}
