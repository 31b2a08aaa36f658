#!/usr/bin/env bash
# Records what three of Debian's xboard engines print while they think with
# "post" (fairymax, phalanx, gnuchess; scripts/packages/engine-link.txt), and
# writes beside each transcript what every line holds, read by awk: the
# engine link's tests compare their own reading of each line with it.
# Run once to remake the committed files; the tests need none of the engines.
set -euo pipefail
cd "$(dirname "$0")"

send() {
  for command in "$@"; do
    printf '%s\n' "$command"
    sleep 0.3
  done
}

# Plays one search as White from the start, then one as Black after 1. e4,
# about two seconds each, pondering off. Some engines lose commands that
# come too fast or too early, so they are sent one by one, and a recording
# without both moves is made again.
record() {
  local name=$1
  shift
  for attempt in 1 2 3 4 5; do
    {
      send xboard "protover 2"
      sleep 1
      send new easy post "st 2" go
      sleep 5
      send new easy post "st 2" e2e4
      sleep 5
      send quit
    } | HOME=$(mktemp -d) timeout 30 "$@" | tr -d '\r' >"$name.transcript" || true
    if [ "$(grep -c -E '^move |\.\.\. ' "$name.transcript")" -ge 2 ]; then return; fi
    echo "$name: no two moves in attempt $attempt, again" >&2
  done
  echo "$name: no usable recording" >&2
  exit 1
}

# One line per transcript line:
#   move <coordinates> | unreadable | text
#   thinking|<ply text>|<ply>|<score>|<time>|<nodes>|<variation>
#   stat|<time>|<nodes>|<ply>|<left>|<total>|<current move>
read_lines() {
  awk '
    function coordinates(t, white,   l, from, to, at, promo, c) {
      l = tolower(t)
      rank = white ? "1" : "8"
      if (l == "o-o" || l == "0-0") return "e" rank "g" rank
      if (l == "o-o-o" || l == "0-0-0") return "e" rank "c" rank
      from = substr(l, 1, 2); at = 3
      c = substr(t, at, 1); if (c == "x" || c == "X" || c == "-") at++
      to = substr(l, at, 2); at += 2
      c = substr(t, at, 1); if (c == "=" || c == "/" || c == "\\" || c == "(") at++
      promo = substr(l, at, 1); if (index("qrbn", promo) == 0) promo = ""
      if (from !~ /^[a-h][1-8]$/ || to !~ /^[a-h][1-8]$/) return ""
      return from to promo
    }
    {
      line = $0
      sub(/^\a+/, "", line)
      n = split(line, w, /[ \t]+/)
      if (w[1] == "") { for (i = 1; i < n; i++) w[i] = w[i + 1]; n-- }
      move = ""
      if (n >= 3 && w[2] == "...") move = w[3]
      else if (n >= 2 && tolower(w[1]) == "move") move = w[2]
      if (move != "") {
        c = coordinates(move, WHITE)
        print (c == "" ? "unreadable" : "move " c)
        next
      }
      num = "[-+]?[0-9]+"
      if (match(line, "^[ \t]*" num "[ \t]+" num "[ \t]+" num "[ \t]+" num "[ \t]+[^ \t]")) {
        split(line, f, /[ \t]+/); if (f[1] == "") { for (i = 1; i < 6; i++) f[i] = f[i + 1] }
        pv = substr(line, RLENGTH)
        printf "thinking||%d|%d|%d|%d|%s\n", f[1], f[2], f[3], f[4], pv
        next
      }
      if (match(line, "^[ \t]*[0-9.:]+[ \t]+" num "[ \t]+" num "[ \t]+" num "[ \t]+[^ \t]")) {
        split(line, f, /[ \t]+/); if (f[1] == "") { for (i = 1; i < 6; i++) f[i] = f[i + 1] }
        pv = substr(line, RLENGTH)
        ply = f[1]; sub(/[^0-9].*/, "", ply)
        printf "thinking|%s|%d|%d|%d|%d|%s\n", substr(f[1], 1, 7), ply + 0, f[2], f[3], f[4], pv
        next
      }
      if (match(line, "^[ \t]*stat01:[ \t]*" num "[ \t]+" num "[ \t]+" num "[ \t]+" num "[ \t]+" num)) {
        rest = substr(line, RLENGTH + 1); sub(/^[ \t]+/, "", rest)
        split(substr(line, index(line, ":") + 1), f, /[ \t]+/); if (f[1] == "") { for (i = 1; i < 6; i++) f[i] = f[i + 1] }
        printf "stat|%d|%d|%d|%d|%d|%s\n", f[1], f[2], f[3], f[4], f[5], rest
        next
      }
      print "text"
    }' WHITE="$2" "$1.transcript" >"$1.expected"
}

record fairymax /usr/games/fairymax
record phalanx /usr/games/phalanx -b- -l-
record gnuchess /usr/games/gnuchess --xboard
for name in fairymax phalanx gnuchess; do
  # The engines play White in the first search and Black in the second;
  # every move line is read as the side of its search.
  read_lines "$name" 1
done
