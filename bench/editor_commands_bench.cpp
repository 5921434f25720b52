// What the editor pays while idle and before dropping a document: the availability rules,
// which run every time the event loop goes idle, and the unsaved-changes check.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "Glyphon2.h"
#include "bench_main.h"
#include "fonts.h"
#include "main.h"

namespace {

// A window holding n rectangles, the last one selected.
std::unique_ptr<TAppForm> FormWith(int n) {
  auto form = std::make_unique<TAppForm>();
  for (int i = 0; i < n; ++i) {
    auto* r = new TRectangle(form.get());
    AssignUniqueName(r);
    r->SetParent(form->ScrollBox1);
    r->SetBounds(20 + (i % 40) * 120, 20 + (i / 40) * 80, r->Width(), r->Height());
    r->Strings()->SetText(QStringLiteral("Box %1").arg(i));
  }
  form->UnfocusAllObjects();
  if (n > 0) DrawObjectsOf(form->ScrollBox1).last()->SetFocused(true);
  return form;
}

void BM_AvailabilityUpdate(benchmark::State& state) {
  auto form = FormWith(static_cast<int>(state.range(0)));
  for (auto _ : state) form->ActionManager1Update();
}

void BM_UnsavedChangesCheck(benchmark::State& state) {
  auto form = FormWith(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(form->IsDocumentModified());
}

}  // namespace

BENCHMARK(BM_AvailabilityUpdate)->Arg(0)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnsavedChangesCheck)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
