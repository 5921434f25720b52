// How long writing a large drawing as SVG takes, the reading of the document left out: on one
// thread (the whole drawing one chunk) and in chunks written side by side.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QIODevice>

#include "bench_main.h"
#include "Glyphon2.h"
#include "drawing_output.h"
#include "fonts.h"
#include "layout.h"

namespace {

// Takes everything written and keeps only its size, so that only making the SVG is measured.
class TDiscard : public QIODevice {
 public:
  TDiscard() { open(QIODevice::WriteOnly); }
  qint64 Written() const { return fWritten; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char*, qint64 len) override {
    fWritten += len;
    return len;
  }

 private:
  qint64 fWritten = 0;
};

// Labelled boxes in rows of 50, every box but the last joined to the next by an arrow: half of
// the objects are boxes, half lines.
struct TArrowChain {
  explicit TArrowChain(int count) {
    TRectangle* previous = nullptr;
    for (int i = 0; i < count / 2; ++i) {
      auto* box = new TRectangle(&owner);
      box->SetParent(&host);
      box->SetBounds(20 + (i % 50) * 150, 20 + (i / 50) * 90, 100, 50);
      box->Strings()->SetList({QStringLiteral("Item %1").arg(i)});
      if (previous) {
        auto* line = new TLine(&owner);
        line->SetParent(&host);
        line->SetArrow2(true);
        line->SetConnection1(previous);
        line->SetConnection2(box);
      }
      previous = box;
    }
    objects = DrawObjectsOf(&host);
    LayOutDrawing(&host);
    bounds = DrawingBounds(objects);
  }
  QObject owner;
  TControlHost host;
  QList<TDrawObject*> objects;
  TDrawingBounds bounds;
};

void BM_WriteSvg(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int chunk = static_cast<int>(state.range(1));
  TArrowChain drawing(count);
  qint64 bytes = 0;
  for (auto _ : state) {
    TDiscard out;
    WriteDrawingSvg(out, drawing.objects, drawing.bounds, QStringLiteral("chain"), chunk);
    bytes = out.Written();
  }
  state.counters["objects"] = double(drawing.objects.size());
  state.counters["MB"] = double(bytes) / (1 << 20);
}

// A chunk as large as the drawing writes it on one thread; 0 is the export's own chunk size.
BENCHMARK(BM_WriteSvg)->Args({10000, 10000})->Args({10000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
