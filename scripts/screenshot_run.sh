#!/usr/bin/env bash
# Inside a virtual X server: starts the program, waits for what it shows to
# settle, saves the screen as a PNG picture, prints its path and ends the
# program. Usage: screenshot_run.sh PICTURE PROGRAM [ARGUMENTS...]
set -euo pipefail
picture=$1
shift
"$@" &
program=$!
settle=${QUORVIN_SETTLE_SECONDS:-4}
sleep "$settle"
if ! kill -0 "$program" 2>/dev/null; then
  wait "$program" && status=0 || status=$?
  echo "The program ended before its screen could be taken (status $status)." >&2
  exit 1
fi
import -window root "$picture"
# A quit request first: the program ends on it, also while a dialog is up;
# one that has not ended in three seconds is stopped.
kill -TERM "$program" 2>/dev/null || true
for _ in $(seq 30); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
kill -KILL "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
echo "Screenshot of the program: $picture"
