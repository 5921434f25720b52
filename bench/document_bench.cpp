// How long large diagrams take to write, read, export and paint.
//
// The scale cases use the documents of bench/measure.sh: half of the objects are labelled
// 100 x 50 boxes on a grid of 71 columns, the other half straight lines glued to neighbouring
// boxes (to the right, then downwards). `document_bench --write-documents DIR` writes them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "Glyphon2.h"
#include "bench_main.h"
#include "fonts.h"
#include "headless_export.h"
#include "scale_documents.h"

namespace {

QString DocumentName(int count) { return QStringLiteral("objects%1.vlmx").arg(count); }

// The documents, written once per run into a private folder.
class TScaleDocuments {
 public:
  static TScaleDocuments& Get() {
    static TScaleDocuments docs;
    return docs;
  }
  QString Path(int count) {
    const QString path = fDir.filePath(DocumentName(count));
    if (!QFile::exists(path)) WriteGluedGrid(path, count, count > 10000 ? kSmallBoxes : kLabelledBoxes);
    return path;
  }
  QString Scratch(const QString& name) const { return fDir.filePath(name); }

 private:
  QTemporaryDir fDir;
};

void BM_ReadWriteDocument(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const QString doc = TScaleDocuments::Get().Path(count);
  const QString copy = TScaleDocuments::Get().Scratch(QStringLiteral("copy.vlmx"));
  for (auto _ : state) {
    QObject owner;
    TControlHost host;
    QString error;
    if (!LoadDocumentFile(doc, &owner, &host, nullptr, &error) ||
        !SaveDocumentFile(copy, DrawObjectsOf(&host), &error)) {
      state.SkipWithError(error.toLocal8Bit().constData());
      break;
    }
  }
  state.counters["objects"] = count;
}

// The whole headless export, reading included, as `vellumo --export OUT DOC` runs it.
void BM_Export(benchmark::State& state, const char* extension) {
  const QString doc = TScaleDocuments::Get().Path(static_cast<int>(state.range(0)));
  const QString out = TScaleDocuments::Get().Scratch(QStringLiteral("out.") + QLatin1String(extension));
  for (auto _ : state)
    if (RunHeadlessExport(out, doc) != 0) {
      state.SkipWithError("the export failed");
      break;
    }
}

// From a freshly read document to its first 1920 x 1080 view on the screen.
void BM_FirstPaintAfterReading(benchmark::State& state) {
  const QString doc = TScaleDocuments::Get().Path(static_cast<int>(state.range(0)));
  QImage view(1920, 1080, QImage::Format_RGB32);
  for (auto _ : state) {
    state.PauseTiming();
    auto owner = std::make_unique<QObject>();
    auto host = std::make_unique<TControlHost>();
    QString error;
    if (!LoadDocumentFile(doc, owner.get(), host.get(), nullptr, &error)) {
      state.SkipWithError(error.toLocal8Bit().constData());
      break;
    }
    state.ResumeTiming();
    QPainter p(&view);
    host->PaintControls(&p, view.rect());
    p.end();
    state.PauseTiming();
    host.reset();
    owner.reset();
    state.ResumeTiming();
  }
}

// ---- Small grids of text boxes joined by connectors, as a big flowchart would have ----

// Builds rows x cols rectangles, each joined to its right neighbour by a line and to the one
// below by a Z line.
QList<TDrawObject*> BuildGrid(QObject* owner, TControlHost* host, int rows, int cols) {
  std::vector<TRectangle*> boxes;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      auto* box = new TRectangle(owner);
      box->SetParent(host);
      box->SetBounds(20 + c * 160, 20 + r * 120, 100, 60);
      box->Strings()->SetList(
          {QStringLiteral("Step %1").arg(r * cols + c), QStringLiteral("of the process")});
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

BENCHMARK(BM_ReadWriteDocument)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, Svg, "svg")->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, Png, "png")->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstPaintAfterReading)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Minutes before the reader was made linear: one run is enough to see the slope.
BENCHMARK(BM_ReadWriteDocument)
    ->Name("BM_ReadWriteDocument_Large")
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](int n, char** args) {
    // `--write-documents DIR`: only write the scale documents (for bench/measure.sh) and stop.
    if (n != 3 || std::strcmp(args[1], "--write-documents") != 0) return -1;
    const QDir dir(QString::fromLocal8Bit(args[2]));
    for (int count : {10000, 100000})
      if (!WriteGluedGrid(dir.filePath(DocumentName(count)), count,
                          count > 10000 ? kSmallBoxes : kLabelledBoxes))
        return 1;
    return 0;
  });
}
