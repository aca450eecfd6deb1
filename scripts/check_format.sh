#!/usr/bin/env bash
# Checks that every tracked C++ source and header of VELMORA is laid out as
# .clang-format says (Debian 12's clang-format 14).  Lists the files that are
# not and exits 1; exits 0 when all are.  Changes nothing.
#
#   scripts/check_format.sh              check the whole tree
#   scripts/check_format.sh FILE...      check only these files
#
# To lay the tree out:  scripts/check_format.sh --list | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
if ! command -v "$CLANG_FORMAT" > /dev/null; then
    echo "check_format: $CLANG_FORMAT not found (Debian package clang-format)" >&2
    exit 2
fi

FOLDERS=(kvt numeric database project main app batch tests bench fuzz tools)

sources() {
    git ls-files -- "${FOLDERS[@]}" | grep -E '\.(cpp|h)$' | grep -v '^tests/data/' || true
}

if [ "${1:-}" = "--list" ]; then
    sources
    exit 0
fi

if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(sources)
fi

bad=()
for f in "${files[@]}"; do
    if ! "$CLANG_FORMAT" --style=file --dry-run --Werror "$f" > /dev/null 2>&1; then
        bad+=("$f")
    fi
done

if [ ${#bad[@]} -gt 0 ]; then
    echo "Not formatted as .clang-format says (${#bad[@]} of ${#files[@]} files):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    echo "Fix with: clang-format -i FILE..." >&2
    exit 1
fi
echo "All ${#files[@]} files are formatted."
