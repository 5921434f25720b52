// What pictures cost: turning one (a resample from the decoded picture), repainting a surface
// full of turned pictures (nothing decoded or resampled again), and reading a document whose
// pictures travel in its data blocks.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>

#include "bench_main.h"
#include "Glyphon2.h"
#include "fonts.h"

namespace {

// A picture file of size x size pixels: a disc on the key colour.
QString PictureFile(const QTemporaryDir& dir, int size) {
  QImage img(size, size, QImage::Format_RGB32);
  img.fill(QColor(255, 0, 255));
  {
    QPainter p(&img);
    p.setBrush(QColor(30, 90, 200));
    p.drawEllipse(QRect(size / 8, size / 8, size * 3 / 4, size * 3 / 4));
  }
  const QString path = dir.filePath(QStringLiteral("p%1.bmp").arg(size));
  img.save(path, "BMP");
  return path;
}

// count pictures in rows of ten, each turned by a different angle.
QList<TDrawObject*> BuildPictures(QObject* owner, TControlHost* host, const QString& file, int count) {
  for (int i = 0; i < count; ++i) {
    auto* pic = new TPic(owner);
    pic->SetParent(host);
    pic->SetBounds(20 + (i % 10) * 120, 20 + (i / 10) * 120, 100, 100);
    pic->LoadPicFromFile(file);
    pic->SetAngle(i * 7);
  }
  return DrawObjectsOf(host);
}

void BM_RotatePicture(benchmark::State& state) {
  QTemporaryDir dir;
  QObject owner;
  TPic pic(&owner);
  pic.LoadPicFromFile(PictureFile(dir, static_cast<int>(state.range(0))));
  int angle = 0;
  for (auto _ : state) {
    angle = (angle + 37) % 360;
    pic.SetAngle(angle);
    benchmark::DoNotOptimize(pic.Picture().width());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void BM_PaintPictures(benchmark::State& state) {
  QTemporaryDir dir;
  QObject owner;
  TControlHost host;
  auto objects = BuildPictures(&owner, &host, PictureFile(dir, 80), static_cast<int>(state.range(0)));
  QImage target(1240, static_cast<int>(state.range(0)) / 10 * 120 + 160, QImage::Format_RGB32);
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

void BM_ReadPictureDocument(benchmark::State& state) {
  QTemporaryDir dir;
  QObject owner;
  TControlHost host;
  QStringList lines;
  SaveObjectsToStrings(BuildPictures(&owner, &host, PictureFile(dir, 80), static_cast<int>(state.range(0))),
                       lines);
  for (auto _ : state) {
    QObject readOwner;
    TControlHost readHost;
    LoadObjectsFromStrings(lines, &readOwner, &readHost, nullptr);
    benchmark::DoNotOptimize(readHost.ControlCount());
  }
}

}  // namespace

BENCHMARK(BM_RotatePicture)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPictures)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPictureDocument)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
