#!/usr/bin/env bash
# Makes the pictures of the help pages from VELMORA itself: builds the
# help_screenshots driver, then runs it under Xvfb once in English and once
# in Russian with the sample workbook resources/sin.xls.  The pictures go to
# resources/Help/Eng/images and resources/Help/Rus/images (PNG), replacing
# the ones there.  Run again whenever the windows change.
#   scripts/make_help_screenshots.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" --target help_screenshots window_screenshots --parallel "$(nproc)"
DRIVER="$BUILD/bin/help_screenshots"
WINDOWS="$BUILD/bin/window_screenshots"

command -v xvfb-run >/dev/null || { echo "xvfb-run missing (Debian packages xvfb, xauth)" >&2; exit 2; }

for lang in en ru; do
  case $lang in en) dir=Eng ;; ru) dir=Rus ;; esac
  out="resources/Help/$dir/images"
  mkdir -p "$out"
  # A fixed screen and no desktop settings of the caller's session.
  env -u XDG_CURRENT_DESKTOP -u QT_QPA_PLATFORMTHEME -u QT_STYLE_OVERRIDE \
    QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
    xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$DRIVER" "$lang" resources/sin.xls "$out"
  # The Options window, the grid's headers, the recent files and the exit
  # question.
  env -u XDG_CURRENT_DESKTOP -u QT_QPA_PLATFORMTHEME -u QT_STYLE_OVERRIDE \
    QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
    xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$WINDOWS" "$lang" "$out"
done
