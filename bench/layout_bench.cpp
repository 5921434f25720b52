// The layout pass over a drawing of 10,000 objects (boxes in a grid, each joined to the one
// before by a line): with nothing pending, after one solid moved, and after every object was
// changed. Nothing to do must cost nothing.
#include <benchmark/benchmark.h>

#include "bench_main.h"

namespace {

constexpr int kBoxes = 5000;  // and as many lines

struct Drawing {
  Drawing() {
    TRectangle* previous = nullptr;
    for (int i = 0; i < kBoxes; ++i) {
      auto* box = new TRectangle(&owner);
      box->SetParent(&host);
      box->SetBounds(20 + (i % 50) * 150, 20 + (i / 50) * 90, 100, 50);
      if (previous) {
        auto* line = new TLine(&owner);
        line->SetParent(&host);
        line->SetConnection1(previous);
        line->SetConnection2(box);
      }
      previous = box;
    }
    LayOutDrawing(&host);
    boxes = DrawObjectsOf(&host);
  }
  QObject owner;
  TControlHost host;
  QList<TDrawObject*> boxes;
};

Drawing& TheDrawing() {
  static Drawing d;
  return d;
}

void BM_LayOutUnchangedDrawing(benchmark::State& state) {
  Drawing& d = TheDrawing();
  LayOutDrawing(&d.host);
  for (auto _ : state) benchmark::DoNotOptimize(LayOutDrawing(&d.host));
  state.counters["objects"] = static_cast<double>(d.host.ControlCount());
}
BENCHMARK(BM_LayOutUnchangedDrawing);

// One solid's corner moved, as a drag step does: the solid and its two lines settle.
void BM_LayOutAfterOneSolidMoved(benchmark::State& state) {
  Drawing& d = TheDrawing();
  TDrawObject* box = d.boxes[d.boxes.size() / 2];
  while (!qobject_cast<TRectangle*>(box)) box = d.boxes[d.boxes.indexOf(box) + 1];
  int step = 0;
  for (auto _ : state) {
    box->DoBtnMove(1, TPoint(box->Button(1).X + (step++ % 2 ? -3 : 3), box->Button(1).Y));
    benchmark::DoNotOptimize(LayOutDrawing(&d.host));
  }
}
BENCHMARK(BM_LayOutAfterOneSolidMoved);

// Every object changed its shadow (and so its margin): the whole drawing settles.
void BM_LayOutAfterEveryObjectChanged(benchmark::State& state) {
  Drawing& d = TheDrawing();
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int shadow = step++ % 2 ? -2 : -3;
    for (TDrawObject* o : d.boxes) o->SetShadowSize(shadow);
    state.ResumeTiming();
    benchmark::DoNotOptimize(LayOutDrawing(&d.host));
  }
}
BENCHMARK(BM_LayOutAfterEveryObjectChanged)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
