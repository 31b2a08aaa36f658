#!/usr/bin/env bash
# frame_tool user new: a user made with the program's files and sizes, its
# settings from the data set's defaults naming it the white player; the
# names the program refuses, each with its message and exit status 1.
#   user_new_test.sh FRAME_TOOL
set -euo pipefail
tool=$1
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$("$tool" user new " Anne " --base "$base" --rating 1234 --text "du texte")" = "created Anne" ] || fail "Anne"
users=$(find "$base" -mindepth 1 -maxdepth 1 -type d)
[ -f "$users/Anne/Anne.usr" ] || fail "no profile in $users"
shown=$("$tool" user show "$users/Anne/Anne.usr")
grep -qx "rating 1234" <<<"$shown" || fail "rating: $shown"
grep -qx "size 4380" <<<"$shown" || fail "size: $shown"
grep -q "blunder_alert_thresh=150" "$users/Anne/Anne.ini" || fail "settings from the defaults"
[ "$(grep -c "white_player_name=Anne" "$users/Anne/Anne.ini")" = 5 ] || fail "white player in five rooms"
[ "$(find "$users/Anne" -mindepth 1 -maxdepth 1 -type d | wc -l)" = 1 ] || fail "the user's sub-folder"

for name in anne CON lpt9 a/b 'a\b' a:b 'a*b' 'a?b' 'a"b' 'a<b' 'a|b' .cache Anne. "   "; do
  if message=$("$tool" user new "$name" --base "$base"); then fail "'$name' was created"; fi
  [ -n "$message" ] || fail "'$name' refused without a message"
done
[ "$("$tool" user new CON --base "$base" || true)" != "$("$tool" user new a/b --base "$base" || true)" ] ||
  fail "a device name and a bad character share a message"
grep -q "CON" <<<"$("$tool" user new CON --base "$base" || true)" || fail "the device name is named"
[ "$(find "$users" -mindepth 1 -maxdepth 1 | wc -l)" = 1 ] || fail "a refused name left files"
if "$tool" user new Zoe --base "$base" --rating 299 >/dev/null 2>&1; then fail "rating 299"; fi
"$tool" user new Zoe --base "$base" --rating 3000 >/dev/null || fail "rating 3000"
echo "users made and refused as the program does"
