#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with ctest.
# The exit status is ctest's.
set -euo pipefail
VELLUMO_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$VELLUMO_ROOT/scripts/setup.sh"
vellumo_install_packages
vellumo_runtime_dir
export QT_QPA_PLATFORM=offscreen
vellumo_build "$VELLUMO_ROOT/build-tests" RelWithDebInfo
cd "$VELLUMO_ROOT/build-tests"
set +e
ctest --output-on-failure --parallel "$(nproc)"
