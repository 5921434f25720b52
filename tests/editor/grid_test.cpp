// Grid colour and the grid layer's painting.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QScrollArea>

#include "main.h"

// Each channel is multiplied by 31 and divided by 32 in integers: 255 gives 7905 / 32 = 247, 128
// gives 3968 / 32 = 124, and 1 gives 31 / 32 = 0.
TEST(GridLineColor, IsThirtyOneThirtySecondsOfEachChannelRoundedDown) {
  struct Row {
    TColor background;
    TColor expected;
  };
  const Row rows[] = {
      {clWhite, RGB(247, 247, 247)},        {clBlack, clBlack},
      {RGB(1, 2, 3), RGB(0, 1, 2)},         {RGB(32, 64, 96), RGB(31, 62, 93)},
      {RGB(255, 0, 128), RGB(247, 0, 124)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.background);
    EXPECT_EQ(GridLineColor(r.background), r.expected);
  }
  // System colours are resolved first.
  const TColor face = ColorToRGB(clBtnFace);
  // clBtnFace is not an RGB value, so the expectation applies the same 31/32 rule to ColorToRGB's
  // result.
  EXPECT_EQ(GridLineColor(clBtnFace),
            RGB(GetRValue(face) * 31 / 32, GetGValue(face) * 31 / 32, GetBValue(face) * 31 / 32));
}

namespace {

constexpr TColor kBack = clWhite;
constexpr TColor kLine = clRed;

// A host 100 x 60 with a grid layer 3 pixels inside it, rendered into an image.
struct GridScene {
  // host is declared before grid, so it is already constructed when grid's initializer takes its
  // address.
  TControlHost host;
  TGridLayer* grid = new TGridLayer(&host);
  GridScene() {
    host.resize(100, 60);
    host.SetColor(kBack);
    grid->SetParent(&host);
    grid->SetBounds(3, 3, 94, 54);
    grid->Pen()->SetColor(kLine);
  }
  QImage Render(const QRect& clip) {
    QImage img(100, 60, QImage::Format_RGB32);
    // Pixels that PaintControls leaves untouched, outside the clip or outside the layer, keep
    // kBack from this fill.
    img.fill(ToQColor(kBack));
    QPainter p(&img);
    host.PaintControls(&p, clip);
    return img;
  }
};

TColor PixelAt(const QImage& img, int x, int y) { return FromQColor(img.pixelColor(x, y)); }

}  // namespace

TEST(GridLayer, DrawsLinesEveryEightPixelsFromItsOrigin) {
  GridScene scene;
  const QImage img = scene.Render(QRect(0, 0, 100, 60));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool inside = x >= 3 && x < 97 && y >= 3 && y < 57;
      // Lines at 3 + 8k in host coordinates, up to the layer's width div 8 (11 columns, 7 rows).
      const bool onLine = inside && (((x - 3) % 8 == 0 && x - 3 <= 88) || ((y - 3) % 8 == 0 && y - 3 <= 48));
      ASSERT_EQ(PixelAt(img, x, y), onLine ? kLine : kBack) << "at " << x << "," << y;
    }
}

TEST(GridLayer, RepaintingPartOfItGivesTheSamePixels) {
  GridScene scene;
  const QImage whole = scene.Render(QRect(0, 0, 100, 60));
  for (const QRect clip :
       {QRect(20, 10, 30, 25), QRect(11, 11, 1, 1), QRect(90, 50, 10, 10), QRect(4, 4, 7, 7)}) {
    SCOPED_TRACE(clip.x());
    const QImage part = scene.Render(clip);
    for (int y = clip.top(); y <= clip.bottom(); ++y)
      for (int x = clip.left(); x <= clip.right(); ++x) ASSERT_EQ(part.pixel(x, y), whole.pixel(x, y));
  }
}

TEST(GridLayer, PenChangeRepaintsInTheNewColour) {
  GridScene scene;
  scene.grid->Pen()->SetColor(clBlue);
  const QImage img = scene.Render(QRect(0, 0, 100, 60));
  // x = 3 is the first column line, while (4, 20) lies on neither line because 20 - 3 = 17 and 17
  // % 8 = 1.
  EXPECT_EQ(PixelAt(img, 3, 20), clBlue);
  EXPECT_EQ(PixelAt(img, 4, 20), kBack);
}

TEST(GridLayer, WindowSurfaceShowsGridLinesAtThreePlusMultiplesOfEight) {
  TAppForm form;
  form.show();
  form.setProperty("Color", clWhite);
  form.PaintBox1->Pen()->SetColor(GridLineColor(clWhite));
  const QImage img = form.ScrollBox1->grab().toImage();
  const TColor line = RGB(247, 247, 247);
  // 247 is GridLineColor(clWhite) from the first test, and y = 19 is the row line at 3 + 16.
  EXPECT_EQ(PixelAt(img, 3, 20), line);
  EXPECT_EQ(PixelAt(img, 11, 20), line);
  EXPECT_EQ(PixelAt(img, 12, 20), clWhite);
  EXPECT_EQ(PixelAt(img, 20, 19), line);
  EXPECT_EQ(PixelAt(img, 2, 20), clWhite);  // the 3-pixel margin
}
