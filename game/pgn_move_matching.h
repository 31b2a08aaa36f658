// A move of PGN move text matched against the legal moves of a position.
#pragma once

#include <cstdint>
#include <string>

#include "board88.h"
#include "chess_move.h"

// Finds the legal move of side in board that the token names (short or
// long algebraic in the current notation language, castling in letters or
// zeros, capture, check and en-passant marks optional). The move's record
// goes to move; false when no move matches.
bool MatchPGNMoveToken(const std::string& token, const Board88Type& board, std::uint8_t side, CHESSMOVE& move);
