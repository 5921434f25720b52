// A two-point polyline drawn through the canvas must give exactly the pixels the painter gives
// when it strokes the same points with the canvas's own pen: over every direction and length
// in a range, long lines, every pen width and style, and painters moved and clipped the way a
// control's are.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "graphics.h"

namespace {

struct TCase {
  TPoint a, b;
  int width;
  TPenStyle style;
  QPoint shift;
  QRect clip;
};

// The case painted on a fresh image, by the canvas or by the painter with the canvas's pen.
QImage Paint(const TCase& k, const QSize& size, bool viaCanvas) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(qRgb(212, 208, 200));
  QPainter p(&img);
  p.translate(k.shift);
  if (k.clip.isValid()) p.setClipRect(k.clip);
  TCanvas c(&p);
  c.Pen()->SetColor(clBlue);
  c.Pen()->SetWidth(k.width);
  c.Pen()->SetStyle(k.style);
  if (viaCanvas) {
    c.Polyline({k.a, k.b});
  } else {
    p.setPen(c.MakeQPen());
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygon({ToQ(k.a), ToQ(k.b)}));
  }
  return img;
}

::testing::AssertionResult SamePixels(const TCase& k, const QSize& size) {
  const QImage want = Paint(k, size, false), got = Paint(k, size, true);
  if (want == got) return ::testing::AssertionSuccess();
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x)
      if (want.pixel(x, y) != got.pixel(x, y))
        return ::testing::AssertionFailure()
               << "(" << k.a.X << "," << k.a.Y << ")-(" << k.b.X << "," << k.b.Y << ") width " << k.width
               << " style " << k.style << " shift " << k.shift.x() << "," << k.shift.y() << ": first pixel off at "
               << x << "," << y;
  return ::testing::AssertionFailure() << "images differ in form";
}

TEST(WideSegment, EveryShortDirectionAndLengthMatchesTheStroke) {
  // Every end point within 40 pixels of the start, for each width the cheaper route takes and
  // the ones either side of it; each case is moved and, every third one, clipped through.
  QRandomGenerator rng(11);
  for (int width = 1; width <= kMaxDotSegmentWidth + 2; ++width)
    for (int dx = -40; dx <= 40; ++dx)
      for (int dy = -40; dy <= 40; ++dy) {
        TCase k{TPoint(50, 50), TPoint(50 + dx, 50 + dy), width, psSolid,
                QPoint(rng.bounded(-6, 7), rng.bounded(-6, 7)), QRect()};
        if ((dx + dy) % 3 == 0) k.clip = QRect(rng.bounded(10, 70), rng.bounded(10, 70), rng.bounded(4, 50), rng.bounded(4, 50));
        ASSERT_TRUE(SamePixels(k, QSize(108, 108)));
      }
}

TEST(WideSegment, LongLinesAtManyAnglesMatchTheStroke) {
  // Lines as long as a drawing's, fanned over the full turn, moved and clipped.
  QRandomGenerator rng(5);
  for (int width = 2; width <= kMaxDotSegmentWidth; ++width)
    for (int i = 0; i < 120; ++i) {
      const double angle = 2 * M_PI * (i + rng.generateDouble()) / 120;
      const int len = rng.bounded(40, 700);
      const TPoint a(360, 360);
      const TPoint b(a.X + static_cast<int>(len * std::cos(angle)), a.Y + static_cast<int>(len * std::sin(angle)));
      TCase k{a, b, width, psSolid, QPoint(rng.bounded(-20, 21), rng.bounded(-20, 21)), QRect()};
      if (i % 2) k.clip = QRect(rng.bounded(0, 500), rng.bounded(0, 500), rng.bounded(20, 400), rng.bounded(20, 400));
      ASSERT_TRUE(SamePixels(k, QSize(740, 740)));
    }
}

TEST(WideSegment, OtherStylesAndDegenerateSegmentsMatchTheStroke) {
  // Dashed, dotted and clear pens, and a segment that starts where it ends, stay the
  // painter's own.
  const TPenStyle styles[] = {psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame};
  for (const TPenStyle style : styles)
    for (int width : {1, 2, 4})
      for (const TPoint b : {TPoint(90, 30), TPoint(20, 80), TPoint(70, 75), TPoint(10, 10)}) {
        const TCase k{TPoint(10, 10), b, width, style, QPoint(3, -2), QRect()};
        ASSERT_TRUE(SamePixels(k, QSize(100, 100)));
      }
}

TEST(WideSegment, FractionalOffsetsAndAntialiasingAreLeftToThePainter) {
  for (const bool aa : {false, true}) {
    QImage want(60, 60, QImage::Format_ARGB32_Premultiplied), got = want;
    for (QImage* img : {&want, &got}) {
      img->fill(Qt::white);
      QPainter p(img);
      p.setRenderHint(QPainter::Antialiasing, aa);
      p.translate(0.5, aa ? 0 : 0.25);
      TCanvas c(&p);
      c.Pen()->SetWidth(3);
      if (img == &got) {
        c.Polyline({TPoint(5, 7), TPoint(50, 41)});
      } else {
        p.setPen(c.MakeQPen());
        p.drawPolyline(QPolygon({QPoint(5, 7), QPoint(50, 41)}));
      }
    }
    EXPECT_EQ(want, got) << "antialiased " << aa;
    EXPECT_NE(got.pixel(27, 24), qRgb(255, 255, 255)) << "the line was painted";
  }
}

}  // namespace
