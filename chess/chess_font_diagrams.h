// Positions as chess-font diagrams: eight lines of eight characters of the
// chess font, one per square, its code chosen by the piece and the colour of
// the square; and the conversion of diagrams that stored annotations wrote
// in the font's older encoding.
#pragma once

#include <cstddef>

#include "board88.h"

// A whole diagram: eight lines of eight codes and "\r\n", and the NUL.
inline constexpr std::size_t kChessFontBoardSize = 81;

// Writes the diagram of board into out (capacity bytes, cut to fit). A cell
// holding neither a piece nor an empty square is written as 0, which ends
// the text there. Returns out.
char* eChessFontBoardStr(const Board88Type& board, char* out, std::size_t capacity);

// When the text holds exactly 64 characters of the older encoding (one
// diagram), each becomes the current code of the same piece on a square of
// the same colour; any other text stays as it is. Returns text.
char* eMaybeCorrectOldChessFontInAnnotation(char* text);
