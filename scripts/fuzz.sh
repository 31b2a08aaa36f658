#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of
# seconds (default 30) from its seed corpus. Fails when a fuzzer finds a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=${BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVIN_FUZZ=ON -DQUORVIN_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel --target fen_fuzz gamefile_fuzz
for target in fen gamefile; do
  work=$(mktemp -d)
  cp engine/core/fuzz/corpus/"$target"/* "$work"/
  echo "fuzzing ${target} for ${seconds} s"
  log="$build/${target}-fuzz.log"
  if ! "$build"/engine/core/fuzz/${target}_fuzz -max_total_time="$seconds" -max_len=4096 \
      -artifact_prefix="$build/${target}-" "$work" >"$log" 2>&1; then
    cat "$log"
    echo "the ${target} fuzzer found a fault" >&2
    exit 1
  fi
  tail -n 1 "$log"
  rm -rf "$work"
done
