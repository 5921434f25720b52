// What a drag costs on a busy drawing: one solid that many lines hang on, dragged a pixel at
// a time with real mouse events while the whole 1920x1080 view is repainted each step (at
// 100 % and zoomed in); and a
// star of long lines, whose cost should follow the lines, not the area of their boxes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "bench_main.h"
#include "bench_view.h"
#include "Glyphon2.h"
#include "fonts.h"

namespace {

constexpr int kViewW = TBenchView::kViewW, kViewH = TBenchView::kViewH;

struct Surface : TBenchView {
  TRectangle* Box(int l, int t, int w, int h) {
    auto* b = new TRectangle(&owner);
    b->SetParent(&host);
    b->SetBounds(l, t, w, h);
    return b;
  }
  // Lines from the solid to points on a circle of the given radius about its middle.
  void Hang(TSolid* on, int count, int radius) {
    const TPoint c(on->Left() + on->Width() / 2, on->Top() + on->Height() / 2);
    for (int i = 0; i < count; ++i) {
      const double a = 2 * std::numbers::pi * i / count;
      auto* l = new TLine(&owner);
      l->SetParent(&host);
      l->MoveBtnTo(1, host.ClientToScreen(TPoint(c.X + static_cast<int>(radius * std::cos(a)),
                                                 c.Y + static_cast<int>(radius * std::sin(a)))));
      l->SetArrow2(true);
      l->SetConnection1(on);
    }
  }
};

void BM_DragSolidWithLines(benchmark::State& state) {
  Surface s;
  // The view's zoom in per cent; the solid sits in the middle of the view whatever it is, and
  // each step moves it a drawing pixel.
  const double zoom = state.range(1) / 100.0;
  s.host.SetZoom(zoom);
  const int step = std::max(1, static_cast<int>(zoom));
  const TPoint middle(static_cast<int>(kViewW / 2 / zoom), static_cast<int>(kViewH / 2 / zoom));
  TRectangle* hub = s.Box(middle.X - 50, middle.Y - 30, 100, 60);
  s.Hang(hub, static_cast<int>(state.range(0)), 400);
  s.Repaint();
  QPoint at = s.host.DrawingToView(middle);
  const int swing = static_cast<int>(50 * zoom);
  // The first click selects the solid; the second press starts moving it.
  QTest::mouseClick(&s.host, Qt::LeftButton, {}, at);
  QTest::mousePress(&s.host, Qt::LeftButton, {}, at);
  s.Repaint();
  int dir = 1;
  for (auto _ : state) {
    at.rx() += dir * step;
    if (at.x() > kViewW / 2 + swing || at.x() < kViewW / 2 - swing) dir = -dir;
    QTest::mouseMove(&s.host, at);
    s.Repaint();
  }
  QTest::mouseRelease(&s.host, Qt::LeftButton, {}, at);
  state.counters["lines"] = static_cast<double>(state.range(0));
  state.counters["zoom%"] = static_cast<double>(state.range(1));
}

// Long lines from a centre solid: each step moves the solid by a pixel, so every line is
// redrawn, then the view is repainted.
void BM_LongLineStar(benchmark::State& state) {
  Surface s;
  TRectangle* hub = s.Box(kViewW / 2 - 20, kViewH / 2 - 20, 40, 40);
  s.Hang(hub, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  s.Repaint();
  int dx = 1;
  for (auto _ : state) {
    hub->SetLeft(hub->Left() + dx);
    dx = -dx;
    s.Repaint();
  }
}

}  // namespace

BENCHMARK(BM_DragSolidWithLines)
    ->Args({100, 100})
    ->Args({1000, 100})
    ->Args({1000, 200})
    ->Unit(benchmark::kMillisecond);
// 100 lines of 1000 pixels is what the cached images could still hold in memory; 200 of 2000
// would need over a gigabyte of them.
BENCHMARK(BM_LongLineStar)->Args({100, 1000})->Args({200, 2000})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
