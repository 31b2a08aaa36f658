#!/usr/bin/env bash
# Builds the seed modules of the PE resource fuzzer into corpus/pe_resource/
# from the test modules' resource scripts (../tests/pe_modules), with
# Debian's MinGW tools (binutils-mingw-w64-i686, -x86-64). Run once by hand
# when the seeds should change; the modules are kept in the repository.
# Section and file alignments are small so that each seed stays under the
# fuzzer's 4 KiB input size.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sources="$here/../tests/pe_modules"
out="$here/corpus/pe_resource"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

build() {  # resource script name, machine prefix, module name
  "$2-windres" --preprocessor=cpp --include-dir="$sources" "$sources/$1.rc" -O coff -o "$work/$3.o"
  "$2-ld" --dll -e 0 -s --file-alignment=0x20 --section-alignment=0x20 -o "$out/$3.dll" "$work/$3.o"
  chmod -x "$out/$3.dll"
}

for script in strings_dialogs_menus named_types bitmap; do
  build "$script" i686-w64-mingw32 "$script"
done
build named_types x86_64-w64-mingw32 named_types_x64
ls -l "$out"
