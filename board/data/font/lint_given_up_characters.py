#!/usr/bin/python3
"""Fails when a text of the game uses a character whose Windows Latin 1 code
the chess font "qvxk.ttf" gives to a chess figure: such a character would
show as a piece or a board cell.

usage: lint_given_up_characters.py FILE...   (UTF-8 texts)
"""
import sys

# The chess codes: diagram cells and figurines.
CHESS_CODES = [0x80, 0x83, 0x86, 0x87, 0x88, 0x89, 0x8B, 0x95, 0x96, 0x97, 0x98, 0x9B, 0x9E, 0x9F,
               0xA4, 0xA6, 0xA7, 0xA8, 0xAA, 0xAC, 0xAD, 0xAF, 0xB0, 0xB2, 0xB3, 0xB4, 0xB7, 0xB8,
               0xB9, 0xFD, 0xFF]
GIVEN_UP = {bytes([code]).decode("cp1252"): code for code in CHESS_CODES}


def main(paths):
    faults = 0
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                for column, character in enumerate(line, 1):
                    if character in GIVEN_UP:
                        print("%s:%d:%d: U+%04X '%s' is the chess font's code 0x%02X; write it otherwise"
                              % (path, number, column, ord(character), character, GIVEN_UP[character]))
                        faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
