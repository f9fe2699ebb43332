#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Extracts the programs' messages (the texts given to basics::Tr, TrNoop and TrPlural) into
# po/diarix.pot and merges it into every catalogue of po/LINGUAS. Run from the top of the tree,
# or through `ninja diarix_pot`.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(diarix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
git ls-files '*.cpp' '*.h' | grep -v -e '^tests/' -e '^bench/' -e '^fuzz/' | LC_ALL=C sort |
  xgettext --files-from=- --output=po/diarix.pot --from-code=UTF-8 --language=C++ \
    --keyword= --keyword=Tr --keyword=TrNoop --keyword=TrPlural:1,2 --keyword=FillCounted:1,2 \
    --add-comments=TRANSLATORS: --sort-by-file --no-wrap \
    --package-name=diarix --package-version="$version" \
    --msgid-bugs-address=diarix@diarix.org \
    --copyright-holder="The Diarix developers"
while read -r language; do
  [ -n "$language" ] || continue
  msgmerge --quiet --update --backup=none --no-fuzzy-matching --no-wrap --sort-by-file \
    "po/$language.po" po/diarix.pot
done < po/LINGUAS
