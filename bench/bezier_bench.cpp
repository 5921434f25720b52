// What the Bezier family costs to draw and to reshape: text laid along a long curve, a wide
// dashed curve (flattened and dashed by hand), and a curve grown to many segments.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench_main.h"
#include "Glyphon2.h"
#include "fonts.h"

namespace {

// A wave of `segments` segments across the drawing, every object's buttons in a row.
std::vector<TPoint> Wave(int segments) {
  std::vector<TPoint> pts;
  for (int i = 0; i <= 3 * segments; ++i)
    pts.emplace_back(10 + i * 40, i % 3 == 0 ? 100 : (i % 6 < 3 ? 20 : 180));
  return pts;
}

template <class T>
T* Curve(QObject* owner, TControlHost* host, int segments) {
  auto* c = new T(owner);
  c->SetParent(host);
  c->SetSmooth(false);
  const std::vector<TPoint> pts = Wave(segments);
  c->SetButtonCount(static_cast<int>(pts.size()));
  for (size_t i = 0; i < pts.size(); ++i) c->MoveBtnTo(static_cast<int>(i), c->ClientToScreen(pts[i]));
  return c;
}

// Draws the object straight onto a canvas, as export and printing do.
void DrawLoop(benchmark::State& state, TDrawObject* o) {
  TBitmap bmp;
  bmp.SetSize(40 * 3 * 20 + 40, 240);
  for (auto _ : state) o->Draw(bmp.Canvas(), 0, 0);
}

void BM_TextAlongCurve(benchmark::State& state) {
  QObject owner;
  TControlHost host;
  auto* text = Curve<TTextBezier>(&owner, &host, 20);
  text->SetText(QString(static_cast<int>(state.range(0)), QLatin1Char('x')));
  text->SetOutline(static_cast<TFontOutline>(state.range(1)));
  DrawLoop(state, text);
  state.counters["chars"] = static_cast<double>(state.range(0));
}

void BM_WideDashedCurve(benchmark::State& state) {
  QObject owner;
  TControlHost host;
  auto* curve = Curve<TBezier>(&owner, &host, 20);
  curve->Pen()->SetWidth(6);
  curve->Pen()->SetStyle(psDashDot);
  DrawLoop(state, curve);
}

void BM_Band(benchmark::State& state) {
  QObject owner;
  TControlHost host;
  DrawLoop(state, Curve<TSolidBezier>(&owner, &host, 20));
}

void BM_GrowToSegments(benchmark::State& state) {
  QObject owner;
  TControlHost host;
  for (auto _ : state) {
    TBezier curve(&owner);
    curve.SetParent(&host);
    curve.SetButtonCount(static_cast<int>(state.range(0)) * 3 + 1);
    benchmark::DoNotOptimize(curve.ButtonCount());
  }
}

}  // namespace

BENCHMARK(BM_TextAlongCurve)
    ->Args({40, foNone})
    ->Args({400, foNone})
    ->Args({400, foColored})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideDashedCurve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Band)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowToSegments)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
