// The frame's small text functions: squares and pieces written as set-up
// texts use them ("e4", "WN"), and a case-insensitive search and an
// insertion in place.
#pragma once

#include <cstdint>

// The 0x88 square (a8 = 0, h1 = 0x77) of a file letter (either case)
// followed by a rank digit: 16 × ('8' − rank) + (file − 'a'), kept to 8
// bits; 255 for a text shorter than two characters.
std::uint8_t GetSquareFromNotation(const char* text);
// The piece of a colour letter ("W", "B") and a kind letter ("K", "Q",
// "R", "B", "N", "P"): 0x10 or 0x20 plus 0 to 5. An empty square ("-"
// first, or a colour letter and "-") is 255; anything else 254.
std::uint8_t GetPieceFromNotation(const char* text);
// Puts insert in front of text, in place (text's buffer must have room);
// text.
char* StrInsert(char* text, const char* insert);
// The first place where find occurs in text, letters compared without
// case; null when text is empty or find does not occur; text itself for an
// empty find.
const char* StrIStr(const char* text, const char* find);
