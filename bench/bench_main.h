// What every benchmark program does around its cases: a Qt application (offscreen unless a
// platform is chosen), the bundled fonts and the diagram classes, then Google Benchmark's run.
#pragma once
#include <benchmark/benchmark.h>

#include <QApplication>

#include "Glyphon2.h"
#include "fonts.h"

// Runs the cases the command line selects. `own`, when given, sees the arguments first (with
// the application made) and returns an exit status to end the program with instead, or -1.
template <class Own>
int RunBenchmarks(int argc, char** argv, Own own) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterBundledFonts();
  RegisterGlyphonClasses();
  if (const int status = own(argc, argv); status >= 0) return status;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

inline int RunBenchmarks(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](int, char**) { return -1; });
}
