// The coach's move list: for each legal move of the position the coach
// shows, one line of the move in the player's notation, a tab, and what the
// move does (a book move, a check, a pin, a mate threat...), from the main
// opening book or from the first fact of the move's attributes in a fixed
// order. Lines are made once per move and position and then cached.
//
// The prepared position and the cache are process-wide; the coach calls
// these on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board88.h"
#include "chess_move.h"

// Room for the explanation part of a line.
inline constexpr std::size_t kCoachExplanationSize = 500;

// Prepares the legal moves and attributes of board with side to move, and
// forgets every cached line.
void eGetReadyForCoaching(const Board88Type& board, std::uint8_t side);

// The index among the prepared moves of the move a coordinate text names
// ("e2e4", "e7e8n"; a promotion without a letter, or with a tab or a blank,
// is the queen's); -1 when none does or the text is null or malformed.
int eCoachGetLegalMoveIndexFromDBString(const char* text);

// The line of the prepared move at index: its notation kind (0-5), a tab
// and the explanation, brace groups removed. moves are the game's count
// moves from the initial position, which the book is asked about with the
// move after them (book slot 0, made active for the question and set back
// after it) when useBook is set. Writes into out (capacity bytes, cut to
// fit); an index outside the prepared moves gives the empty text.
char* eGetCoachingForMove(int index, const CHESSMOVE* moves, int count, int useBook, int notation, char* out,
                          std::size_t capacity);
