#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Extracts the programs' messages (the texts given to basics::Tr, TrNoop, TrPlural and
# FillCounted) into po/diarix.pot and merges it into every catalogue of po/LINGUAS. Run from
# anywhere, or through `ninja diarix_pot`.
#   update-pot.sh           refresh po/diarix.pot and the catalogues
#   update-pot.sh --check   change nothing; fail, naming them, when a message of the sources has
#                           no translation in a catalogue
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
[ "${1:-}" = --check ] && check=true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pot=$work/diarix.pot
version=$(sed -n 's/^project(diarix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
git ls-files '*.cpp' '*.h' | grep -v -e '^tests/' -e '^bench/' -e '^fuzz/' | LC_ALL=C sort |
  xgettext --files-from=- --output="$pot" --from-code=UTF-8 --language=C++ \
    --keyword= --keyword=Tr --keyword=TrNoop --keyword=TrPlural:1,2 --keyword=FillCounted:1,2 \
    --add-comments=TRANSLATORS: --sort-by-file --no-wrap \
    --package-name=diarix --package-version="$version" \
    --msgid-bugs-address=diarix@diarix.org \
    --copyright-holder="The Diarix developers"
# A template that differs only in its date stays as it was, and so do the catalogues.
if ! $check; then
  if [ -f po/diarix.pot ] && diff -q -I '^"POT-Creation-Date:' po/diarix.pot "$pot" >/dev/null; then
    exit 0
  fi
  cp "$pot" po/diarix.pot
  pot=po/diarix.pot
fi
status=0
while read -r language; do
  [ -n "$language" ] || continue
  if $check; then
    msgcmp "po/$language.po" "$pot" 2>&1 ||
      { echo "po/$language.po: messages without a translation (update-pot.sh, then translate)"; status=1; }
  else
    msgmerge --quiet --update --backup=none --no-fuzzy-matching --no-wrap --sort-by-file \
      "po/$language.po" "$pot"
  fi
done < po/LINGUAS
exit "$status"
