#!/usr/bin/env bash
# Builds the libFuzzer target with clang in a build folder of its own and fuzzes the document
# reader on the seed corpus for a while. New interesting inputs go to a work corpus in the build
# folder; a crash, a sanitizer report or a drifting round trip leaves its input there as crash-*
# and fails the run.
#
# Two builds, as the sanitizers cost:
#   fast (the default)  coverage and UndefinedBehaviorSanitizer's checks on arithmetic and values
#                       (signed overflow, shifts, division, float to integer, array bounds,
#                       enumeration and Boolean values): well over a thousand inputs a second on
#                       one core. The build for finding.
#   memory              AddressSanitizer and all of UndefinedBehaviorSanitizer, at under half the
#                       speed. With --replay DIR it runs every input of DIR (the fast
#                       build's work corpus, say) and of the seed corpus once, and stops: what the
#                       fast build found is checked for memory errors too. This build checks
#                       rather than finds: it counts edges but does not trace comparisons (the
#                       fast build's guide to new inputs, a fifth of the memory build's time).
#
# Usage: fuzz/run_fuzz.sh [--mode fast|memory] [--build-dir DIR] [--seconds N] [--replay DIR]
#                         [-- extra libFuzzer options]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
MODE=fast
BUILD=
SECONDS_TO_RUN=60
REPLAY=
while [ $# -gt 0 ]; do
  case "$1" in
    --mode) MODE=$2; shift 2 ;;
    --build-dir) BUILD=$2; shift 2 ;;
    --seconds) SECONDS_TO_RUN=$2; shift 2 ;;
    --replay) REPLAY=$2; shift 2 ;;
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

case "$MODE" in
  fast)
    BUILD=${BUILD:-$ROOT/build-fuzz-fast}
    CHECKS="signed-integer-overflow,shift,integer-divide-by-zero,float-cast-overflow,bounds,bool,enum,return,unreachable,vla-bound,builtin"
    SAN="-fsanitize=$CHECKS -fno-sanitize-recover=$CHECKS"
    ;;
  memory)
    BUILD=${BUILD:-$ROOT/build-fuzz}
    SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
    COVERAGE="-fno-sanitize-coverage=trace-cmp"
    ;;
  *) echo "run_fuzz.sh: --mode is fast or memory, not $MODE" >&2; exit 2 ;;
esac
if [ -n "$REPLAY" ] && [ "$MODE" != memory ]; then
  echo "run_fuzz.sh: --replay checks inputs with the memory build (--mode memory)" >&2
  exit 2
fi

LAUNCHER=()
if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$CXX" "${LAUNCHER[@]}" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link ${COVERAGE:-} -fsanitize-coverage-ignorelist=$ROOT/fuzz/coverage_ignore.txt $SAN -fno-omit-frame-pointer" \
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
# Freed blocks wait through 2 MB of later frees before reuse: about eight runs' worth (a run
# frees some 250 KB), so a use after free within a run is still caught, and the blocks handed
# out are still in the processor's cache (the default 256 MB made every one a fresh page).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:malloc_context_size=0:quarantine_size_mb=2}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# Options of both builds:
#  - one process owns the work corpus: no rereading it for other processes' finds (-reload=0);
#  - no leak checks: they need the leak detector that Qt's caches rule out;
#  - the plain schedule (-entropic=0): the entropic one weighs every feature of every run, which
#    at this speed cost more than running the input (about a third of all time).
COMMON=(-max_len=16384 -timeout=20 -rss_limit_mb=3072 -reload=0 -detect_leaks=0 -entropic=0
        -dict="$ROOT/fuzz/document.dict" -print_final_stats=1)

if [ -n "$REPLAY" ]; then
  mkdir -p "$REPLAY"
  REPLAY=$(cd "$REPLAY" && pwd)  # the fuzzer runs in the build folder
fi
cd "$BUILD"
if [ -n "$REPLAY" ]; then
  # Inputs named one by one are each run once, without the coverage bookkeeping of a corpus
  # (a sixth of the time): nothing new is kept in a replay. A crash names its input.
  find "$REPLAY" "$ROOT/fuzz/corpus" -maxdepth 1 -type f -print0 | sort -z |
    xargs -0 -r ./document_fuzzer "${COMMON[@]}" "$@"
  exit
fi
WORK="$BUILD/document_corpus"
mkdir -p "$WORK"
exec ./document_fuzzer "${COMMON[@]}" -max_total_time="$SECONDS_TO_RUN" "$@" "$WORK" "$ROOT/fuzz/corpus"
