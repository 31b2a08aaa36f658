#!/usr/bin/env bash
# scripts/run.sh as a newcomer meets it, with stand-ins for CMake, the
# virtual X server and the screenshot: the build's progress and its errors
# are shown, a first build says it takes a while, and a relative
# QUORVIN_SCREENSHOT is taken from the folder run.sh was started in.
#   run_script_test.sh SOURCE-FOLDER
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repo=$work/repo
mkdir -p "$repo/scripts" "$work/bin" "$work/caller"
cp "$source_dir/scripts/run.sh" "$repo/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$repo/scripts/setup.sh"
printf '#!/bin/sh\necho "screenshot at $1"\n' >"$repo/scripts/screenshot_run.sh"
# cmake: configures quietly; builds print a status line, then an error
# (and fail) when BUILD_FAILS is set, else make the program.
cat >"$work/bin/cmake" <<'STAND_IN'
#!/bin/sh
[ "$1" = "--build" ] || { echo "-- configured"; exit 0; }
echo "[1/2] Building CXX object shell/main.cpp.o"
if [ -n "${BUILD_FAILS:-}" ]; then
  echo "shell/main.cpp:1:1: error: expected declaration"
  exit 1
fi
mkdir -p "$2/Quorvin.app/Contents/MacOS" && touch "$2/Quorvin.app/Contents/MacOS/Quorvin"
STAND_IN
printf '#!/bin/sh\nwhile [ "$1" = "-a" ] || [ "$1" = "-s" ]; do [ "$1" = "-s" ] && shift; shift; done\nexec "$@"\n' \
  >"$work/bin/xvfb-run"
chmod +x "$work/bin/"* "$repo/scripts/"*.sh
run() { (cd "$work/caller" && env -u DISPLAY PATH="$work/bin:$PATH" "$@" "$repo/scripts/run.sh" 2>&1); }
status=0
expect() {
  if ! grep -qF -- "$2" <<<"$1"; then
    echo "run.sh did not print: $2"
    echo "it printed:"
    echo "$1"
    status=1
  fi
}
if output=$(run env BUILD_FAILS=1); then
  echo "run.sh succeeded although the build failed"
  status=1
fi
expect "$output" "a first build takes a while"
expect "$output" "[1/2] Building CXX object"
expect "$output" "error: expected declaration"
output=$(run env QUORVIN_SCREENSHOT=shot.png)
expect "$output" "[1/2] Building CXX object"
expect "$output" "screenshot at $work/caller/shot.png"
exit $status
