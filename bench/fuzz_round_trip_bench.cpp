// What one input of the document fuzzer costs: read, lay out and draw, write, then read and
// write the written text again. The fuzzer's speed follows from it (libFuzzer and the
// sanitizers add their own share on top). The inputs are the fuzzer's seed corpus, or the
// files of the folder given with --corpus DIR (a work corpus the fuzzer grew, say).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../fuzz/document_round_trip.h"
#include "bench_main.h"

namespace {

std::vector<QByteArray>& Inputs() {
  static std::vector<QByteArray> inputs;
  return inputs;
}

bool LoadInputs(const QString& folder) {
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::ReadOnly)) Inputs().push_back(file.readAll());
  }
  return !Inputs().empty();
}

// One iteration replays every input once; the counter gives inputs per second.
void BM_RoundTripCorpus(benchmark::State& state) {
  for (auto _ : state)
    for (const QByteArray& input : Inputs()) document_round_trip::Check(input);
  state.counters["inputs/s"] =
      benchmark::Counter(double(Inputs().size()), benchmark::Counter::kIsIterationInvariantRate);
}

// The phases of the first half apart, over the same inputs: reading, laying out and drawing,
// writing.
void BM_Phase(benchmark::State& state, int phase) {
  for (auto _ : state) {
    for (const QByteArray& input : Inputs()) {
      QObject owner;
      const QList<TDrawObject*> objects = document_round_trip::Read(DecodeDocumentText(input), &owner);
      if (phase == 0) continue;
      document_round_trip::LayOutAndDraw(objects);
      if (phase == 1) continue;
      QStringList written;
      SaveObjectsToStrings(objects, written);
      benchmark::DoNotOptimize(written);
    }
  }
  state.counters["inputs/s"] =
      benchmark::Counter(double(Inputs().size()), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_RoundTripCorpus)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Phase, Read, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Phase, ReadDraw, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Phase, ReadDrawWrite, 2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](int& argc, char** argv) {
    QString folder = QStringLiteral(VELLUMO_FUZZ_CORPUS);
    for (int i = 1; i + 1 < argc; ++i)
      if (std::strcmp(argv[i], "--corpus") == 0) {
        folder = QString::fromLocal8Bit(argv[i + 1]);
        for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
        argc -= 2;
        break;
      }
    if (!LoadInputs(folder)) {
      std::fprintf(stderr, "fuzz_round_trip_bench: no inputs in %s\n", qPrintable(folder));
      return 2;
    }
    return -1;
  });
}
