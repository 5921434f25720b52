// What the view's zoom costs on the 10,000-object diagram (about 11,000 x 7,000 pixels) in a
// 1920x1080 view: the repaint after Fit Drawing, and a zoom step at 200 % with its repaint.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench_main.h"
#include "bench_view.h"
#include "scale_documents.h"

namespace {

constexpr int kViewW = TBenchView::kViewW, kViewH = TBenchView::kViewH;

struct ZoomedView : TBenchView {
  explicit ZoomedView(int count) {
    BuildGluedGrid(&owner, &host, count, kLabelledBoxes);
    host.LayOutControls();
  }
  // The zoom at which the whole drawing fits the view, as Fit Drawing picks it.
  double FitZoom() const {
    const QSize extent = host.ControlsExtent();
    return std::min(double(kViewW) / extent.width(), double(kViewH) / extent.height());
  }
};

// The whole drawing shown at once: every object painted, each a few pixels big.
void BM_FitDrawingRepaint(benchmark::State& state) {
  ZoomedView v(static_cast<int>(state.range(0)));
  const double fit = v.FitZoom();
  v.host.SetZoom(fit);
  v.Repaint();  // the first paint makes what later paints reuse, as the window's first does
  for (auto _ : state) v.Repaint();
  state.counters["zoom%"] = fit * 100;
}

// From 150 % to 200 % and back, each with the repaint of the view: a step as Ctrl + wheel makes it.
void BM_ZoomStepAt200(benchmark::State& state) {
  ZoomedView v(static_cast<int>(state.range(0)));
  v.host.SetZoom(1.5);
  v.Repaint();
  bool in = true;
  for (auto _ : state) {
    v.host.SetZoom(in ? 2.0 : 1.5);
    v.Repaint();
    in = !in;
  }
}

}  // namespace

BENCHMARK(BM_FitDrawingRepaint)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomStepAt200)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
