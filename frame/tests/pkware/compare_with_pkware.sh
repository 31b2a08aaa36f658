#!/usr/bin/env bash
# The implode format against node-pkware: its explode reads the streams
# our packer writes (coded and 8-bit literals, 1 and 4 KB dictionaries) byte
# for byte, and our decoder reads the streams its implode writes in binary
# and ASCII modes with 1, 2 and 4 KB dictionaries.
#   compare_with_pkware.sh PKWARE_FOLDER IMPLODE_FILE_TOOL
set -euo pipefail
pkware=$1
tool=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A text of repeated phrases and a block of mixed bytes, each over 4 KB.
for i in $(seq 1 400); do echo "Partie $i : 1. e4 e5 2. Cf3 Cc6 3. Fb5 a6, la partie espagnole."; done > "$scratch/text"
head -c 6000 /dev/zero > "$scratch/mixed"
seq 1 3000 | tr '\n' ' ' | head -c 9000 >> "$scratch/mixed"
failures=0
check() {  # name, expected, actual
  if cmp -s "$2" "$3"; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
for input in text mixed; do
  size=$(stat -c %s "$scratch/$input")
  for literals in coded plain; do
    for dictionary in 1024 4096; do
      name="$input, ours $literals $dictionary"
      "$tool" implode "$scratch/$input" "$scratch/ours" "$literals" "$dictionary"
      node "$pkware/node_modules/node-pkware/dist/bin/explode.js" "$scratch/ours" --output="$scratch/theirs-out" \
        || { echo "FAIL $name: node-pkware refused it"; failures=$((failures + 1)); continue; }
      check "$name" "$scratch/$input" "$scratch/theirs-out"
    done
  done
  for mode in binary ascii; do
    for dictionary in small medium large; do
      name="$input, node-pkware $mode $dictionary"
      node "$pkware/node_modules/node-pkware/dist/bin/implode.js" "$scratch/$input" "--$mode" "--$dictionary" \
        --output="$scratch/theirs"
      "$tool" explode "$scratch/theirs" "$scratch/ours-out" "$size" \
        || { echo "FAIL $name: our decoder refused it"; failures=$((failures + 1)); continue; }
      check "$name" "$scratch/$input" "$scratch/ours-out"
    done
  done
done
exit $((failures > 0))
