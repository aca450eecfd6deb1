#!/usr/bin/env bash
# Installs the Debian packages VELMORA needs (only those missing), then
# configures and builds into build/.  Used by run.sh and test.sh.
#
#   scripts/setup.sh run    what building and running the program needs; builds
#                           the program (target velmora) only
#   scripts/setup.sh [all]  that, plus what the tests, benchmarks, fuzzing and
#                           fixture scripts need; builds everything
set -euo pipefail
cd "$(dirname "$0")/.."

MODE="${1:-all}"
case "$MODE" in
  run|all) ;;
  *) echo "usage: scripts/setup.sh [run|all]" >&2; exit 2 ;;
esac

# Real package names only: dpkg-query never finds a virtual package, so a
# virtual name in this list would reinstall on every run.
RUN_PACKAGES=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-svg-dev qt6-qpa-plugins libgl-dev
  libqcustomplot-dev libqcustomplot2.1-qt6
  libzip-dev libexpat1-dev libisal-dev libfontconfig-dev
  qt6-translations-l10n
)
TEST_PACKAGES=(
  libbenchmark-dev
  python3-numpy python3-scipy python3-openpyxl xlsx2csv
  libspreadsheet-writeexcel-perl libole-storage-lite-perl
  clang libclang-rt-14-dev clang-format
  xvfb xauth imagemagick poppler-utils unzip zip file
)

PACKAGES=("${RUN_PACKAGES[@]}")
if [ "$MODE" = all ]; then
  PACKAGES+=("${TEST_PACKAGES[@]}")
fi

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
if [ "$MODE" = run ]; then
  # The benchmarks need libbenchmark-dev; a build folder that test.sh set up
  # keeps them, a fresh one goes without.
  bench=()
  if ! dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q "install ok installed"; then
    bench=(-DVELMORA_BUILD_BENCH=OFF)
  fi
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "${bench[@]}" ${VELMORA_CMAKE_ARGS:-}
  cmake --build build --parallel "$(nproc)" --target velmora
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DVELMORA_BUILD_BENCH=ON ${VELMORA_CMAKE_ARGS:-}
  cmake --build build --parallel "$(nproc)"
fi
