// Small polygons copied from kept pixels must come out exactly as drawn ones: over many
// forms, places, pens and clips, on surfaces painted the way the host paints its controls.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "graphics.h"

namespace {

struct TShape {
  std::vector<TPoint> pts;
  TColor pen, brush;
  int width;
  TBrushStyle brushStyle;
};

// Paints each shape into a fresh image through a painter moved and clipped like a control's,
// with the plain polygon or the kept-pixels one.
QImage PaintShapes(const std::vector<TShape>& shapes, const QPoint& shift, const QRect& clip, bool small) {
  QImage img(160, 120, QImage::Format_ARGB32_Premultiplied);
  img.fill(qRgb(212, 208, 200));
  QPainter p(&img);
  p.translate(shift);
  p.setClipRect(clip);
  for (const TShape& s : shapes) {
    TCanvas c(&p);
    c.Pen()->SetColor(s.pen);
    c.Pen()->SetWidth(s.width);
    c.Brush()->SetColor(s.brush);
    c.Brush()->SetStyle(s.brushStyle);
    if (small)
      c.SmallPolygon(s.pts);
    else
      c.Polygon(s.pts);
  }
  return img;
}

TEST(SmallPolygon, GivesTheSamePixelsAsDrawingForAnyFormPlaceAndClip) {
  QRandomGenerator rng(7);
  auto in = [&](int lo, int hi) { return static_cast<int>(rng.bounded(lo, hi + 1)); };
  const TBrushStyle styles[] = {bsSolid, bsClear, bsDiagCross};
  for (int round = 0; round < 60; ++round) {
    std::vector<TShape> shapes;
    for (int i = 0; i < 12; ++i) {
      // Arrow-head-like darts and odd self-crossing quads, each drawn twice in another place
      // so the second copy comes from the kept pixels.
      TShape s;
      const TPoint at(in(-10, 150), in(-10, 110));
      for (int k = 0; k < 4; ++k) s.pts.emplace_back(at.X + in(-12, 12), at.Y + in(-12, 12));
      s.pen = in(0, 1) ? clBlack : clWhite;
      s.brush = in(0, 1) ? s.pen : clRed;
      s.width = in(1, 4);
      s.brushStyle = styles[in(0, 2)];
      shapes.push_back(s);
      TShape moved = s;
      const int dx = in(-40, 40), dy = in(-40, 40);
      for (TPoint& q : moved.pts) q = TPoint(q.X + dx, q.Y + dy);
      shapes.push_back(moved);
    }
    const QPoint shift(in(-5, 30), in(-5, 30));
    const QRect clip(in(0, 60), in(0, 40), in(10, 120), in(10, 90));
    const QImage drawn = PaintShapes(shapes, shift, clip, false);
    const QImage copied = PaintShapes(shapes, shift, clip, true);
    ASSERT_EQ(drawn, copied) << "round " << round;
  }
}

TEST(SmallPolygon, DrawsWhereCopyingCannotMatch) {
  // Antialiased painting and a fractional offset blend edges, so the shape is drawn there;
  // the results still match the plain polygon.
  const std::vector<TPoint> dart{TPoint(30, 10), TPoint(12, 20), TPoint(18, 10), TPoint(12, 0)};
  for (const bool aa : {false, true}) {
    QImage a(40, 30, QImage::Format_ARGB32_Premultiplied), b = a;
    for (QImage* img : {&a, &b}) {
      img->fill(Qt::white);
      QPainter p(img);
      p.setRenderHint(QPainter::Antialiasing, aa);
      p.translate(0.5, aa ? 0 : 0.25);
      TCanvas c(&p);
      c.Pen()->SetWidth(2);
      c.Brush()->SetColor(clBlue);
      if (img == &a)
        c.Polygon(dart);
      else
        c.SmallPolygon(dart);
    }
    EXPECT_EQ(a, b) << "antialiased " << aa;
    EXPECT_NE(a.pixel(20, 10), qRgb(255, 255, 255)) << "the dart was painted";
  }
}

}  // namespace
