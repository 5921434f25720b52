// How long large diagrams take to write, read and paint: a grid of text boxes joined by
// connectors, as a big flowchart would have.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>

#include "Glyphon2.h"
#include "fonts.h"

namespace {

// Builds rows x cols rectangles, each joined to its right neighbour by a line and to the one
// below by a Z line.
QList<TDrawObject*> BuildGrid(QObject* owner, TControlHost* host, int rows, int cols) {
  std::vector<TRectangle*> boxes;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      auto* box = new TRectangle(owner);
      box->SetParent(host);
      box->SetBounds(20 + c * 160, 20 + r * 120, 100, 60);
      box->Strings()->SetList({QStringLiteral("Step %1").arg(r * cols + c), QStringLiteral("of the process")});
      boxes.push_back(box);
    }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      TRectangle* from = boxes[r * cols + c];
      if (c + 1 < cols) {
        auto* line = new TLine(owner);
        line->SetParent(host);
        line->SetArrow2(true);
        line->SetConnection1(from);
        line->SetConnection2(boxes[r * cols + c + 1]);
      }
      if (r + 1 < rows) {
        auto* z = new TZLine(owner);
        z->SetParent(host);
        z->SetConnection1(from);
        z->SetConnection2(boxes[(r + 1) * cols + c]);
      }
    }
  return DrawObjectsOf(host);
}

void BM_WriteDocument(benchmark::State& state) {
  QObject owner;
  TControlHost host;
  auto objects = BuildGrid(&owner, &host, static_cast<int>(state.range(0)), 20);
  for (auto _ : state) {
    QStringList lines;
    SaveObjectsToStrings(objects, lines);
    benchmark::DoNotOptimize(lines);
  }
  state.counters["objects"] = static_cast<double>(objects.size());
}

void BM_ReadDocument(benchmark::State& state) {
  QObject owner;
  TControlHost host;
  QStringList lines;
  SaveObjectsToStrings(BuildGrid(&owner, &host, static_cast<int>(state.range(0)), 20), lines);
  for (auto _ : state) {
    QObject readOwner;
    TControlHost readHost;
    LoadObjectsFromStrings(lines, &readOwner, &readHost, nullptr);
    benchmark::DoNotOptimize(readHost.ControlCount());
  }
}

// A full repaint after every object's bitmap is current: what scrolling a large diagram costs.
void BM_PaintSurface(benchmark::State& state) {
  QObject owner;
  TControlHost host;
  auto objects = BuildGrid(&owner, &host, static_cast<int>(state.range(0)), 20);
  QImage target(20 * 160 + 40, static_cast<int>(state.range(0)) * 120 + 40, QImage::Format_RGB32);
  {
    QPainter warm(&target);
    host.PaintControls(&warm, target.rect());
  }
  for (auto _ : state) {
    QPainter p(&target);
    host.PaintControls(&p, target.rect());
  }
  state.counters["objects"] = static_cast<double>(objects.size());
}

}  // namespace

BENCHMARK(BM_WriteDocument)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDocument)->Arg(5)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintSurface)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterBundledFonts();
  RegisterGlyphonClasses();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
