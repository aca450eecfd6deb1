#!/usr/bin/env bash
# Installs the Debian packages VELMORA needs (only those missing), then
# configures and builds into build/.  Used by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libqt6svg6-dev qt6-qpa-plugins libgl-dev
  libqcustomplot-dev libqcustomplot2.1-qt6
  libfreexl-dev libzip-dev libexpat1-dev
  libbenchmark-dev
  python3-numpy python3-scipy python3-openpyxl xlsx2csv
  libspreadsheet-writeexcel-perl libole-storage-lite-perl
  clang libclang-rt-14-dev
  xvfb xauth imagemagick poppler-utils unzip zip
  file qt6-translations-l10n
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

BUILD_TYPE="${VELMORA_BUILD_TYPE:-RelWithDebInfo}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" ${VELMORA_CMAKE_ARGS:-}
cmake --build build --parallel "$(nproc)"
