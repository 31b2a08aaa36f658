#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for the given number
# of seconds (default 30; a target registered with a larger share, that many
# times as long) from a copy of its seed corpus, several at a time.
# Fails when a fuzzer finds a fault, and shows that fuzzer's log. An input
# that takes more than 2 seconds or 512 MB counts as a fault: a few bytes
# must not cost what a large file may. Inputs found that way are added to
# the seed corpora once mended, so every run tries them again.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
# AddressSanitizer keeps freed memory aside to catch late uses (256 MB by
# default), and that store counts against the 512 MB limit: kept at 64 MB,
# the limit measures the code under test rather than the sanitizer.
export ASAN_OPTIONS="quarantine_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
build=${BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVIN_FUZZ=ON -DQUORVIN_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel --target fuzzers

run_one() {
  local name=$1 program=$2 corpus=$3 share=$4 seconds=$5 build=$6
  local work log
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/
  log="$build/${name}.log"
  if "$program" -max_total_time="$((seconds * share))" -max_len=4096 -timeout=2 -rss_limit_mb=512 \
      -artifact_prefix="$build/${name}-" "$work" >"$log" 2>&1; then
    echo "${name}: $(tail -n 1 "$log")"
    rm -rf "$work"
  else
    cat "$log"
    echo "the ${name} fuzzer found a fault" >&2
    rm -rf "$work"
    return 1
  fi
}
export -f run_one
# One fuzzer a core: each runs a single thread.
jobs=$(nproc)
tr '\t' '\n' <"$build/fuzzers.tsv" | grep -v '^$' |
  xargs -d '\n' -n 4 -P "$jobs" bash -c 'run_one "$0" "$1" "$2" "$3" '"$seconds"' '"$build"
