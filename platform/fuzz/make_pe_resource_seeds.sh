#!/usr/bin/env bash
# Builds the seed modules of the PE resource fuzzer into corpus/pe_resource/
# with Debian's MinGW tools (binutils-mingw-w64-i686, -x86-64). Run once by
# hand when the seeds should change; the modules are kept in the repository.
# Section and file alignments are small so that each seed stays under the
# fuzzer's 4 KiB input size.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out="$here/corpus/pe_resource"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build() {  # name, machine prefix, resource script
  printf '%s\n' "$3" >"$work/$1.rc"
  "$2-windres" --preprocessor=cpp "$work/$1.rc" -O coff -o "$work/$1.o"
  "$2-ld" --dll -e 0 -s --file-alignment=0x20 --section-alignment=0x20 -o "$out/$1.dll" "$work/$1.o"
}

build strings_dialog_menu i686-w64-mingw32 '
LANGUAGE 9, 1
STRINGTABLE
BEGIN
  1 "Hello"
  17 "World"
END
101 DIALOG 0, 0, 100, 50
STYLE 0x80000000
CAPTION "Dialog"
FONT 8, "MS Sans Serif"
BEGIN
  DEFPUSHBUTTON "OK", 1, 10, 10, 50, 14
END
200 MENU
BEGIN
  POPUP "&File"
  BEGIN
    MENUITEM "E&xit", 100
  END
END
LANGUAGE 7, 1
STRINGTABLE
BEGIN
  1 "Hallo"
END'

build named_types i686-w64-mingw32 '
LANGUAGE 9, 1
MyData MYTYPE
BEGIN
  "abc\0"
END
7 MYTYPE
BEGIN
  "xy\0"
END
Named 5
BEGIN
  "zz\0"
END
300 RCDATA
BEGIN
  0x1234, 0x5678, "xyz"
END'

build x64 x86_64-w64-mingw32 '
1 RCDATA
BEGIN
  "x"
END'

ls -l "$out"
