// Why a move the player tried is not legal: a sentence naming the reason
// (no piece there, the king would stand in check, a pinned piece, a piece in
// the way, castling through an attacked square...) with highlights and
// arrows on the teaching board.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board88.h"

// Why side may not move from one square to another on board; message 113
// when the move is legal. Writes into out (capacity bytes); returns out.
char* eWhyNotMove(const Board88Type& board, std::uint8_t side, int from, int to, char* out, std::size_t capacity);

// The prefix and the square's name printed into message id (selector, kind).
char* PieceOnSquareMessage(int kind, int square, std::uint16_t message, std::uint16_t selector, const char* prefix,
                           char* out, std::size_t capacity);
