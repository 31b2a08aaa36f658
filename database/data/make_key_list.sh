#!/usr/bin/env bash
# Writes key_tree.txt, the key tree's node list, from the named opening
# lines of opening_lines.tsv and the engine self-play games of the importer's
# fixtures (coordinate moves). Run once by hand from a configured build:
#   make_key_list.sh BUILD-FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
cmake --build "$build" --target make_key_list
"$build/database/tools/make_key_list/make_key_list" "$here/opening_lines.tsv" \
  "$here/../../chess/tests/import_fixtures/selfplay_uci.pgn" >"$here/key_tree.txt.tmp"
mv "$here/key_tree.txt.tmp" "$here/key_tree.txt"
