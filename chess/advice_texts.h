// Advice for the player to move: a spoken and written suggestion built from
// the engine's best line (in full, or simply for the kids' room), and
// instant advice that needs no engine (the game is over, the only move, the
// opening book's move).
#pragma once

#include <cstddef>
#include <cstdint>

#include "board88.h"
#include "chess_move.h"

// Advice from the engine's best line of length moves for side to move on
// board: the move in words, the line described move by move, and what it
// changes. Writes into out (capacity bytes); returns out.
char* eGenerateEnglishAdviceFromBestVariation(const Board88Type& board, std::uint8_t side, const CHESSMOVE* line,
                                              int length, char* out, std::size_t capacity);
// The simple advice: the move in the notation kind, and what it does.
char* eGenerateBabyAdviceFromBestVariation(const Board88Type& board, std::uint8_t side, const CHESSMOVE* line,
                                           int length, int notation, char* out, std::size_t capacity);

// Results of eMaybeGenerateInstantEnglishAdvice.
inline constexpr int kNoInstantAdvice = 0;       // out is empty
inline constexpr int kInstantAdviceWritten = 1;
inline constexpr int kInstantAdviceRefused = -1;  // the history is longer than kAdviceHistoryLimit; out is empty
// The longest game the instant advice asks the book about: its work array
// holds 512 moves, the game's and the book's reply.
inline constexpr int kAdviceHistoryLimit = 511;
// Room for the texts taken from the book.
inline constexpr std::size_t kAdviceBookCommentSize = 2049;
inline constexpr std::size_t kAdviceBookNameSize = 501;

// Advice without the engine for side to move on board, reached by the
// game's count moves from the initial position: the game's end, the only
// legal move, or the main book's move (book slot 0, made active for the
// question and set back after it).
int eMaybeGenerateInstantEnglishAdvice(const Board88Type& board, std::uint8_t side, const CHESSMOVE* moves, int count,
                                       char* out, std::size_t capacity);
