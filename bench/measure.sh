#!/usr/bin/env bash
# Time and peak memory of the scale cases, each in a process of its own, as the program runs them:
#   10,000 objects read + written, exported to SVG and to PNG; 100,000 small objects read + written.
# Prints the medians of RUNS runs of each: wall time, processor time (user + system; steadier than
# the wall time on a shared machine) and peak resident memory.
#
# usage: bench/measure.sh [BUILD_DIR] [RUNS] [LARGE_RUNS]
#   BUILD_DIR   holds the vellumo to measure (default: build)
#   RUNS        runs of each 10,000-object case (default 3); LARGE_RUNS of the 100,000-object
#               case (default 1; 0 leaves it out)
#   GENERATOR   (environment) the document_bench that writes the documents
#               (default: BUILD_DIR/bench/document_bench), so an older vellumo can be measured
#               on the same documents
# The first paint of a view after reading is a Google Benchmark case:
#   BUILD_DIR/bench/document_bench --benchmark_filter=FirstPaint
set -euo pipefail

build=${1:-build}
runs=${2:-3}
large_runs=${3:-1}
vellumo="$build/vellumo"
generator=${GENERATOR:-$build/bench/document_bench}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$generator" --write-documents "$work"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# measure LABEL RUNS OUTPUT DOCUMENT
measure() {
  local label=$1 n=$2 out=$3 doc=$4 times="" cpus="" peaks=""
  for _ in $(seq "$n"); do
    rm -f "$out"
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$vellumo" --export "$out" "$doc" >/dev/null
    read -r t u s m <"$work/time"
    times+="$t"$'\n'
    cpus+="$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }')"$'\n'
    peaks+="$m"$'\n'
  done
  printf '%-34s wall %7.2f s   cpu %7.2f s   peak %6d MB   (median of %d)\n' "$label" \
    "$(printf '%s' "$times" | median)" "$(printf '%s' "$cpus" | median)" \
    "$(( $(printf '%s' "$peaks" | median) / 1024 ))" "$n"
}

measure "10,000 objects: read + write" "$runs" "$work/out.vlmx" "$work/objects10000.vlmx"
measure "10,000 objects: export to SVG" "$runs" "$work/out.svg" "$work/objects10000.vlmx"
measure "10,000 objects: export to PNG" "$runs" "$work/out.png" "$work/objects10000.vlmx"
if [ "$large_runs" -gt 0 ]; then
  measure "100,000 objects: read + write" "$large_runs" "$work/out.vlmx" "$work/objects100000.vlmx"
fi
