// Bitmaps that make their pixels only when used and reuse them across sizes, transparency
// kept as an alpha channel, and a scroll extent kept without rescanning the surface.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <memory>

#include "controls.h"
#include "graphics.h"

namespace {

TColor Paint(TBitmap& b, TColor c, const TRect& r) {
  b.Canvas()->Brush()->SetStyle(bsSolid);
  b.Canvas()->Brush()->SetColor(c);
  b.Canvas()->FillRect(r);
  return c;
}

}  // namespace

TEST(BitmapCache, PixelsAreMadeOnFirstUseAndNewSizesReadWhite) {
  TBitmap b;
  b.SetSize(40, 30);
  EXPECT_FALSE(b.Allocated());
  EXPECT_EQ(b.Width(), 40);
  b.Canvas()->Font()->SetHeight(-20);  // measuring and setting up the canvas draws nothing
  EXPECT_GT(b.Canvas()->TextWidth("Hello"), 0);
  EXPECT_FALSE(b.Allocated());
  EXPECT_EQ(b.Pixel(39, 29), clWhite);
  EXPECT_TRUE(b.Allocated());

  // Shrinking, growing a little and growing a lot: every new size starts white, whatever was
  // drawn in the buffer before.
  struct Step { int w, h; } steps[] = {{20, 10}, {41, 31}, {42, 31}, {300, 200}, {5, 5}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    Paint(b, clRed, TRect(0, 0, b.Width(), b.Height()));
    b.SetSize(s.w, s.h);
    EXPECT_EQ(b.Image().size(), QSize(s.w, s.h));
    EXPECT_EQ(b.Pixel(0, 0), clWhite);
    EXPECT_EQ(b.Pixel(s.w - 1, s.h - 1), clWhite);
    EXPECT_EQ(b.Pixel(s.w, 0), 0);  // outside reads black
  }
  // The same size keeps the picture.
  Paint(b, clRed, TRect(0, 0, 5, 5));
  b.SetSize(5, 5);
  EXPECT_EQ(b.Pixel(4, 4), clRed);
}

TEST(BitmapCache, AnImageHandedOutIsNotChangedByLaterDrawing) {
  TBitmap b;
  b.SetSize(50, 50);
  Paint(b, clRed, TRect(0, 0, 50, 50));
  const QImage kept = b.Image();
  b.SetSize(49, 50);  // fits the same buffer
  b.DiscardContents();
  Paint(b, clBlue, TRect(0, 0, 49, 50));
  b.SetSize(400, 400);  // needs a new one
  Paint(b, clGreen, TRect(0, 0, 400, 400));
  ASSERT_EQ(kept.size(), QSize(50, 50));
  EXPECT_EQ(kept.pixel(10, 10) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(kept.pixel(49, 49) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(b.Pixel(399, 399), clGreen);
}

TEST(BitmapCache, AlphaTransparencyMakesHolesWhereTheTransparentColourIsDrawn) {
  TBitmap b;
  b.Transparent = true;
  b.TransparentColor = clGreen;
  b.SetAlphaTransparency(true);
  b.SetSize(30, 10);
  b.DiscardContents();
  Paint(b, clGreen, TRect(0, 0, 30, 10));        // all clear
  Paint(b, clRed, TRect(10, 0, 30, 10));        // red on the right two thirds
  b.Canvas()->Pen()->SetColor(clGreen);          // a hole cut into the red by pen and brush
  b.Canvas()->Brush()->SetColor(clGreen);
  b.Canvas()->Rectangle(20, 2, 25, 8);
  EXPECT_EQ(b.Pixel(5, 5), clGreen);
  EXPECT_EQ(b.Pixel(15, 5), clRed);
  EXPECT_EQ(b.Pixel(22, 5), clGreen);
  EXPECT_EQ(qAlpha(b.Image().pixel(22, 5)), 0);
  EXPECT_EQ(qAlpha(b.Image().pixel(5, 5)), 0);

  TBitmap under;
  under.SetSize(30, 10);
  Paint(under, clBlue, TRect(0, 0, 30, 10));
  under.Canvas()->Draw(0, 0, &b);
  EXPECT_EQ(under.Pixel(5, 5), clBlue);
  EXPECT_EQ(under.Pixel(15, 5), clRed);
  EXPECT_EQ(under.Pixel(22, 5), clBlue);

  // A file has no alpha: the holes are written in the transparent colour, and read back as holes.
  TBitmap back;
  back.TransparentColor = clGreen;
  back.SetAlphaTransparency(true);
  ASSERT_TRUE(back.LoadFromData(b.SaveToBmpData()));
  EXPECT_EQ(back.Pixel(22, 5), clGreen);
  EXPECT_EQ(qAlpha(back.Image().pixel(22, 5)), 0);
  EXPECT_EQ(back.Pixel(15, 5), clRed);
}

// The extent covers the visible controls; it grows at once and shrinks when the control that
// held an edge moves inward, hides or goes.
TEST(ScrollExtent, FollowsTheControlsOnTheEdges) {
  QObject owner;
  QScrollArea area;
  auto* host = new TControlHost;
  area.setWidget(host);
  auto add = [&](int l, int t, int w, int h) {
    auto* c = new TControl(&owner);
    c->SetParent(host);
    c->SetBounds(l, t, w, h);
    return c;
  };
  TControl* a = add(10, 10, 100, 50);
  TControl* wide = add(500, 20, 100, 50);
  TControl* tall = add(30, 700, 10, 10);
  EXPECT_EQ(host->minimumSize(), QSize(600, 710));
  a->SetBounds(20, 20, 100, 50);  // inside: no change
  EXPECT_EQ(host->minimumSize(), QSize(600, 710));
  wide->SetBounds(650, 20, 100, 50);  // the edge moves out
  EXPECT_EQ(host->minimumSize(), QSize(750, 710));
  wide->SetBounds(60, 20, 100, 50);  // and in again: the next control holds the edge
  EXPECT_EQ(host->minimumSize(), QSize(160, 710));
  tall->SetVisible(false);
  EXPECT_EQ(host->minimumSize(), QSize(160, 70));
  tall->SetVisible(true);
  EXPECT_EQ(host->minimumSize(), QSize(160, 710));
  delete tall;
  delete wide;
  EXPECT_EQ(host->minimumSize(), QSize(120, 70));

  // A background layer sized from the extent is left out of it, so it never holds an edge.
  TControl* layer = add(0, 0, 120, 70);
  host->SetOutsideExtent(layer);
  layer->SetBounds(0, 0, 900, 900);
  EXPECT_EQ(host->ControlsExtent(), QSize(120, 70));
  a->SetBounds(20, 20, 50, 30);
  EXPECT_EQ(host->ControlsExtent(), QSize(70, 50));
  EXPECT_EQ(host->minimumSize(), QSize(70, 50));

  // An edge shared by several controls stays while any of them holds it.
  TControl* p = add(0, 0, 300, 10);
  TControl* q = add(100, 0, 200, 10);
  EXPECT_EQ(host->ControlsExtent().width(), 300);
  p->SetBounds(0, 0, 250, 10);  // q still ends at 300
  EXPECT_EQ(host->ControlsExtent().width(), 300);
  q->SetBounds(100, 0, 150, 10);  // onto p's edge
  EXPECT_EQ(host->ControlsExtent().width(), 250);
  p->SetBounds(0, 0, 50, 10);  // q alone ends at 250
  EXPECT_EQ(host->ControlsExtent().width(), 250);
  delete q;
  EXPECT_EQ(host->ControlsExtent(), QSize(70, 50));
}
