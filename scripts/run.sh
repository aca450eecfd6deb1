#!/usr/bin/env bash
# Installs what is missing, builds VELMORA into build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/bin/velmora "$@"
