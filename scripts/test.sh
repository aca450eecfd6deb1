#!/usr/bin/env bash
# Installs what is missing, builds VELMORA into build/ and runs the whole test
# suite offscreen.  Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure --parallel "$(nproc)"
