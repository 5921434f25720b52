#!/usr/bin/env bash
# Shared set-up for run.sh and test.sh: installs the Debian packages that are
# missing (only then touching apt) and configures and builds the project.
set -euo pipefail

VELLUMO_PACKAGES=(qt6-base-dev qt6-svg-dev zlib1g-dev libpng-dev libisal-dev libgtest-dev googletest
  libbenchmark-dev cmake g++ clang libclang-rt-14-dev ninja-build xvfb xauth
  imagemagick libxtst6 poppler-utils fonts-dejavu-core fonts-liberation2 fonts-wine
  desktop-file-utils appstream libxml2-utils shared-mime-info file cups-daemon cups-client
  openssl qt6-translations-l10n)

vellumo_install_packages() {
  local missing=()
  for p in "${VELLUMO_PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

vellumo_runtime_dir() {
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="/tmp/vellumo-runtime-$(id -u)"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  fi
}

# vellumo_build BUILD_DIR BUILD_TYPE [CMAKE OPTIONS...]
vellumo_build() {
  local dir=$1 type=$2
  shift 2
  cmake -S "$VELLUMO_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
  cmake --build "$dir" --parallel "$(nproc)"
}
