#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan) in their own build folder and runs
# the document fuzzer on the seed corpus for a while. New interesting inputs go to a work
# corpus in the build folder; a crash leaves its input there as crash-* and fails the run.
#
# Usage: fuzz/run_fuzz.sh [--build-dir DIR] [--seconds N] [-- extra libFuzzer options]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build-fuzz"
SECONDS_TO_RUN=60
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) BUILD=$2; shift 2 ;;
    --seconds) SECONDS_TO_RUN=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "run_fuzz.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
CXX=${CXX:-clang++}
# Only a clang compiler brings libFuzzer.
case "$("$CXX" --version 2>/dev/null | head -1)" in
  *clang*) ;;
  *) CXX=clang++ ;;
esac

SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
LAUNCHER=()
if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$CXX" "${LAUNCHER[@]}" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -fsanitize-coverage-ignorelist=$ROOT/fuzz/coverage_ignore.txt $SAN -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$SAN" \
  -DVELLUMO_FUZZ=ON -DVELLUMO_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target document_fuzzer -j2

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="/tmp/vellumo-runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Qt keeps font and glyph caches for the process's life; they are not leaks of the reader.
# Recording where every block was allocated costs a tenth of each run; a finding is replayed
# with the stacks (ASAN_OPTIONS=detect_leaks=0 build-fuzz/document_fuzzer crash-...).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:malloc_context_size=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

WORK="$BUILD/document_corpus"
mkdir -p "$WORK"
cd "$BUILD"
# One process owns the work corpus: no rereading it for other processes' finds, and no leak
# checks (they need the leak detector that Qt's caches rule out).
exec ./document_fuzzer -max_total_time="$SECONDS_TO_RUN" -max_len=16384 -timeout=20 -rss_limit_mb=3072 \
  -reload=0 -detect_leaks=0 \
  -dict="$ROOT/fuzz/document.dict" -print_final_stats=1 "$@" "$WORK" "$ROOT/fuzz/corpus"
