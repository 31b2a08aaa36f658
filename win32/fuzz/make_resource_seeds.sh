#!/usr/bin/env bash
# Builds the seeds of the resource fuzzers from the resource tests'
# fixture script and small bitmaps made by ImageMagick: each resource that
# wrestool extracts, behind the byte that chooses its type, into
# corpus/resource_bytes/, and the bitmap files into corpus/bitmap_file/.
# Run once by hand when the seeds should change; the seeds are kept in the
# repository. Needs binutils-mingw-w64-i686, icoutils and imagemagick.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fixtures="$here/../tests/resources/modules"
bytes_out="$here/corpus/resource_bytes"
files_out="$here/corpus/bitmap_file"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$bytes_out" "$files_out"

printf 'P3\n5 4\n255\n255 0 0 0 255 0 0 0 255 255 255 255 0 0 0\n10 20 30 200 100 50 255 255 0 0 255 255 128 128 128\n0 0 1 255 255 254 1 2 3 250 251 252 90 80 70\n33 66 99 99 66 33 12 34 56 78 90 12 200 10 200\n' >"$work/picture.ppm"
convert "$work/picture.ppm" -type Bilevel "BMP3:$files_out/d1.bmp"
convert "$work/picture.ppm" -type Palette -compress None "BMP3:$files_out/d8.bmp"
convert "$work/picture.ppm" -define bmp:subtype=RGB555 "BMP:$files_out/d16.bmp"
convert "$work/picture.ppm" -type TrueColor "BMP3:$files_out/d24.bmp"
convert "$work/picture.ppm" -alpha set -type TrueColorAlpha "BMP:$files_out/d32.bmp"

cp "$fixtures/resources_module.rc" "$work/"
for depth in 1 8 16 24 32; do
  echo "$((600 + depth)) BITMAP \"$files_out/d$depth.bmp\"" >>"$work/resources_module.rc"
done
i686-w64-mingw32-windres --preprocessor=cpp "$work/resources_module.rc" -O coff -o "$work/module.o"
i686-w64-mingw32-ld --dll -e 0 -s -o "$work/module.dll" "$work/module.o"

# The fuzzer's type byte: 0 bitmap, 1 menu, 2 dialog, 3 string table.
declare -A selector=([2]='\x00' [4]='\x01' [5]='\x02' [6]='\x03')
wrestool -l "$work/module.dll" | sed -n 's/^--type=\([0-9]*\) --name=\([^ ]*\) .*/\1 \2/p' |
  while read -r type name; do
    [[ -n "${selector[$type]:-}" ]] || continue
    name=${name//\'/}
    { printf "${selector[$type]}"; wrestool -x -R --type="$type" --name="$name" "$work/module.dll"; } \
      >"$bytes_out/type${type}_$name.bin"
  done
ls -l "$bytes_out" "$files_out"
