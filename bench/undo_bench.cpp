// What undo and redo cost on a large drawing: the 10,000-object document of the scale
// benchmarks (5,000 labelled boxes, 5,000 lines glued to them), opened in the editor window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "bench_main.h"
#include "document.h"
#include "main.h"
#include "scale_documents.h"

namespace {

// A window showing the document of `count` objects, opened through File > Open.
std::unique_ptr<TAppForm> OpenScaleDocument(int count) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("objects%1.vlmx").arg(count));
  if (!QFile::exists(path)) WriteGluedGrid(path, count, kLabelledBoxes);
  auto form = std::make_unique<TAppForm>();
  form->resize(1000, 700);
  form->show();
  form->OpenDocument(path);
  form->ScrollBox1->repaint();
  return form;
}

// Selects one box in the middle of the drawing; its four lines follow it.
TDrawObject* SelectOneBox(TAppForm* form) {
  const QList<TDrawObject*> objects = DrawObjectsOf(form->ScrollBox1);
  TDrawObject* box = objects[objects.size() / 4];
  form->UnfocusAllObjects();
  box->SetFocused(true);
  return box;
}

void BM_UndoRedoMoveOneObject(benchmark::State& state) {
  auto form = OpenScaleDocument(static_cast<int>(state.range(0)));
  SelectOneBox(form.get());
  QTest::keyClick(form->ScrollBox1, Qt::Key_Right, Qt::ShiftModifier);
  for (auto _ : state) {
    // Undo then redo, each with the repaint it causes.
    form->actUndo->trigger();
    form->ScrollBox1->repaint();
    form->actRedo->trigger();
    form->ScrollBox1->repaint();
  }
  state.counters["ms_per_undo_or_redo"] = benchmark::Counter(
      2 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_HistoryOfOneObjectMoves(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto form = OpenScaleDocument(static_cast<int>(state.range(0)));
    const QList<TDrawObject*> objects = DrawObjectsOf(form->ScrollBox1);
    state.ResumeTiming();
    // 100 moves of single boxes, each its own step: the selection changes between them.
    for (int i = 0; i < 100; ++i) {
      form->UnfocusAllObjects();
      objects[i % 2 ? 10 : 20]->SetFocused(true);
      QTest::keyClick(form->ScrollBox1, Qt::Key_Down);
    }
    state.counters["steps"] = form->Document->StepCount();
    state.counters["history_bytes"] = static_cast<double>(form->Document->HistoryBytes());
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}

void BM_SelectAllDeleteUndo(benchmark::State& state) {
  auto form = OpenScaleDocument(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    form->actSelectAll->trigger();
    form->actDelete->trigger();
    form->ScrollBox1->repaint();
    state.ResumeTiming();
    form->actUndo->trigger();
    form->ScrollBox1->repaint();
  }
  state.counters["objects"] = static_cast<double>(DrawObjectsOf(form->ScrollBox1).size());
}

void BM_ModifiedCheckAfterAnEdit(benchmark::State& state) {
  auto form = OpenScaleDocument(static_cast<int>(state.range(0)));
  SelectOneBox(form.get());
  QTest::keyClick(form->ScrollBox1, Qt::Key_Left);
  for (auto _ : state) benchmark::DoNotOptimize(form->IsDocumentModified());
}

}  // namespace

BENCHMARK(BM_UndoRedoMoveOneObject)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HistoryOfOneObjectMoves)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SelectAllDeleteUndo)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModifiedCheckAfterAnEdit)->Arg(10000)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
