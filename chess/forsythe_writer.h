// Positions written as FEN text: the chess library's one writer, for the
// game model (its FEN writer, the PGN tag and the clipboard), the endgame
// prober and the tests. The reader is eForsytheToBoard (move_text_reading.h).
#pragma once

#include <cstdint>
#include <string>

#include "board88.h"
#include "move_text_reading.h"

// Writes board as FEN text, six fields separated by blanks:
//  1. the placement, rank 8 to rank 1 and each from file a, separated by
//     "/": a piece by its letter in pieceLetters (king, queen, rook, bishop,
//     knight, pawn; upper case for white, lower case for black), a run of
//     empty squares by the digit of its length;
//  2. "w" when side is white (16), otherwise "b";
//  3. the castling rights held, "K", "Q", "k", "q" in that order, or "-";
//  4. the square passed over by the pawn that has just advanced two squares
//     (the board's en-passant cell), or "-" when the cell names no such pawn;
//  5. the half-move clock, which the board does not keep: "0";
//  6. moveNumber.
std::string eBoardToForsythe(const Board88Type& board, std::uint8_t side, int moveNumber,
                             const char* pieceLetters = ForsytheSymbols);
