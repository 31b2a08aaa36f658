#!/usr/bin/env bash
# The layering check must not pass by accident: over a small tree it passes
# while the lower folders include only their own headers and those below
# them, and fails, naming the file, on an include of game/ from chess/ or of
# chess/ from records/.
#   check_layering_test.sh SOURCE-FOLDER
set -euo pipefail
check="$1/scripts/check_layering.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{records,chess/tests,game/tests}
printf '#pragma once\n' > "$work/records/board88.h"
printf '#pragma once\n' > "$work/chess/chess_rules.h"
printf '#pragma once\n' > "$work/game/game_flow.h"
# A header of the same name in chess/tests and game/tests: the one beside
# the includer is meant.
printf '#pragma once\n' > "$work/chess/tests/test_support.h"
printf '#pragma once\n' > "$work/game/tests/test_support.h"
printf '#include "board88.h"\n' > "$work/records/moves.cpp"
printf '#include "chess_rules.h"\n#include "board88.h"\n' > "$work/chess/chess_rules.cpp"
printf '#include "test_support.h"\n#include "chess_rules.h"\n' > "$work/chess/tests/rules_test.cpp"
status=0
if ! output=$(python3 "$check" "$work"); then
  echo "the check failed on a tree without upward includes:"
  echo "$output"
  status=1
fi
expect_failure() {  # FILE LINE-TO-ADD EXPECTED-TEXT
  cp "$work/$1" "$work/$1.kept"
  printf '%s\n' "$2" >> "$work/$1"
  if output=$(python3 "$check" "$work"); then
    echo "the check passed with $2 in $1"
    status=1
  elif ! grep -qF "$3" <<<"$output"; then
    echo "the check failed without naming $3:"
    echo "$output"
    status=1
  fi
  mv "$work/$1.kept" "$work/$1"
}
expect_failure chess/chess_rules.cpp '#include "game_flow.h"' \
  'chess/chess_rules.cpp:3: includes "game_flow.h" (game/game_flow.h): chess/ must not include game/'
expect_failure records/moves.cpp '#include "chess_rules.h"' 'records/moves.cpp:2: includes "chess_rules.h"'
expect_failure records/moves.cpp '#include "game_flow.h"' 'records/moves.cpp:2: includes "game_flow.h"'
expect_failure chess/tests/rules_test.cpp '#include "game_flow.h"' 'chess/tests/rules_test.cpp:3'
exit $status
