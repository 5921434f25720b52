#!/bin/sh
# A user's walk through the editor with a screenshot after every step:
#   scripts/walkthrough.sh OUTDIR
# creates a rectangle, a diamond and a Z line, attaches the line to both, drags, rubber-band
# selects, saves, starts again and reopens; then opens the Flowchart example in the real
# program. Look at the PNG files in OUTDIR. Needs xvfb-run and imagemagick's import.
set -eu
[ $# -eq 1 ] || { echo "usage: $0 OUTDIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
build=${BUILD_DIR:-$root/build}
[ -d "$build" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j2 --target walkthrough vellumo
screen="-screen 0 1280x800x24"
status=0

QT_QPA_PLATFORM=xcb xvfb-run -a -s "$screen" "$build/walkthrough" "$out" || status=$?

# The example document through the program's own start-up, as ./run.sh does.
settings=$(mktemp -d)
XDG_CONFIG_HOME=$settings HOME=$settings QT_QPA_PLATFORM=xcb xvfb-run -a -s "$screen" sh -c '
  "$1" "$2" & pid=$!
  sleep 4
  import -window root "$3"
  kill $pid' sh "$build/vellumo" "$root/resources/Examples/Flowchart.vlmx" "$out/example-flowchart.png" \
  || status=$?
rm -rf "$settings"
echo "$out/example-flowchart.png"
exit $status
