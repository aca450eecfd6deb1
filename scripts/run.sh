#!/usr/bin/env bash
# Installs what building and running need (when missing), builds the program
# into build/ and starts it.  The window needs a display (X11 or Wayland).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
exec build/bin/velmora "$@"
