#!/usr/bin/env bash
# Brings the interface translations up to date with the sources:
#  1. lupdate collects every translatable text of main/, app/ and the lower
#     layers into resources/translations/velmora_ru.ts (texts no longer in
#     the sources are dropped);
#  2. every text the glossary resources/translations/velmora_ru.tsv names
#     gets its Russian from there (the glossary wins over the .ts);
#  3. what is still untranslated is listed, and the script exits with 1.
# Translate a listed text by adding a line to the glossary and running the
# script again (or edit the .ts with Qt Linguist).  The next build compiles
# the .ts into the program.
set -euo pipefail
cd "$(dirname "$0")/.."

LUPDATE="${LUPDATE:-}"
if [ -z "$LUPDATE" ]; then
  for candidate in /usr/lib/qt6/bin/lupdate "$(command -v lupdate6 || true)" "$(command -v lupdate || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then LUPDATE="$candidate"; break; fi
  done
fi
[ -n "$LUPDATE" ] || { echo "lupdate not found (Debian package qt6-l10n-tools)" >&2; exit 2; }

TS=resources/translations/velmora_ru.ts
GLOSSARY=resources/translations/velmora_ru.tsv
SOURCES=(main app database numeric project)

run_lupdate() {
  "$LUPDATE" -silent -no-obsolete -locations none -target-language ru_RU -I . \
    "${SOURCES[@]}" -ts "$TS"
}

run_lupdate
/usr/bin/python3 scripts/fill_translations.py "$TS" "$GLOSSARY" --fill
# lupdate writes the filled file back in its own layout.
run_lupdate
/usr/bin/python3 scripts/fill_translations.py "$TS" "$GLOSSARY" --report
