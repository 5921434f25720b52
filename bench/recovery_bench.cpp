// What a recovery copy costs on the 10,000-object drawing of the scale benchmarks: the part the
// window waits for (taking the text and handing it to the writer thread, which must stay within
// a frame) and the part the writer thread does on its own (encoding and the atomic write).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "bench_main.h"
#include "document.h"
#include "main.h"
#include "recovery.h"
#include "scale_documents.h"

namespace {

QTemporaryDir& Scratch() {
  static QTemporaryDir dir;
  return dir;
}

// A window started on the document of `count` objects, one box of it selected, and the copies
// kept in a folder of the benchmark's own.
std::unique_ptr<TAppForm> StartOnScaleDocument(int count) {
  const QString path = Scratch().filePath(QStringLiteral("objects%1.vlmx").arg(count));
  if (!QFile::exists(path)) WriteGluedGrid(path, count, kLabelledBoxes);
  SettingsFolderOverride = Scratch().path() + u'/';
  RecoveryFolderOverride = Scratch().filePath(QStringLiteral("recovery")) + u'/';
  auto form = std::make_unique<TAppForm>(path);
  form->SetRecoveryInterval(0);  // the benchmark takes the copies itself
  form->resize(1000, 700);
  form->show();
  form->ScrollBox1->repaint();
  DrawObjectsOf(form->ScrollBox1).at(count / 4)->SetFocused(true);
  return form;
}

// One tick of the timer after an edit, as the window pays for it.
void BM_RecoveryCopyOnTheGuiThread(benchmark::State& state) {
  auto form = StartOnScaleDocument(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    form->FlushRecoveryCopy();
    QTest::keyClick(form->ScrollBox1, Qt::Key_Right);  // an edit: the copy is due again
    state.ResumeTiming();
    if (!form->WriteRecoveryCopy()) state.SkipWithError("no copy was handed over");
  }
  form->FlushRecoveryCopy();
}

// Taking the text alone, of a drawing whose layout is settled: what the serializer costs.
void BM_TextOfASettledDrawing(benchmark::State& state) {
  auto form = StartOnScaleDocument(static_cast<int>(state.range(0)));
  benchmark::DoNotOptimize(form->Document->WholeTextUtf8());
  for (auto _ : state) benchmark::DoNotOptimize(form->Document->WholeTextUtf8());
}

// The same text written by the writer thread, which the window does not wait for.
void BM_RecoveryCopyOnTheWriterThread(benchmark::State& state) {
  auto form = StartOnScaleDocument(static_cast<int>(state.range(0)));
  const QString text = RecoveryText(form->Document->Text());
  TRecoveryWriter writer(RecoveryFolderOverride, 1);
  for (auto _ : state) {
    writer.Write(QString(), text);
    writer.Flush();
  }
  state.counters["bytes"] = static_cast<double>(text.toUtf8().size());
  writer.Remove();
  writer.Flush();
}

}  // namespace

BENCHMARK(BM_RecoveryCopyOnTheGuiThread)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextOfASettledDrawing)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecoveryCopyOnTheWriterThread)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
