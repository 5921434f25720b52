#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the editor.
# Usage: ./run.sh [DOCUMENT.vlmx]   (without a display: xvfb-run -a ./run.sh)
set -euo pipefail
VELLUMO_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$VELLUMO_ROOT/scripts/setup.sh"
vellumo_install_packages
vellumo_runtime_dir
vellumo_build "$VELLUMO_ROOT/build" Release -DVELLUMO_BUILD_TESTS=OFF -DVELLUMO_BUILD_BENCH=OFF >/dev/null
exec "$VELLUMO_ROOT/build/vellumo" "$@"
