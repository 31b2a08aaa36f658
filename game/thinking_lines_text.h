// The texts of the engines' thinking as the thinking-lines, mentor-lines
// and solve windows show them: search time, depth, score, the line in the
// user's notation, and the plain text a list of lines is copied as.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chess_move.h"

struct tag_GAME;

// Special depth values of the program's own engine: a book move, an
// endgame-table move.
inline constexpr std::int32_t kThinkBookPly = 100001;
inline constexpr std::int32_t kThinkTablePly = 100002;
// A line is read into at most this many moves.
inline constexpr int kThinkLineMoves = 63;

// Hundredths of a second as "0:07", "12:34" or "1:02:03".
std::string thinkTimeText(std::int32_t hundredths);
// The program's engine's depth: the plain depth in the last three digits,
// the second figure in the thousands ("7/12").
std::string thinkDepthText(std::int32_t ply);
// Centipawns as "1.25" or "-0.05"; with mates set, a mate score as "Mate03"
// or "-Mate02" (an outside engine's scores are always pawns).
std::string thinkScoreText(std::int32_t score, bool mates);
// 1 for a mate score, which tells the moves to mate.
inline bool thinkIsMateScore(std::int32_t score) { return score > 9099 || score < -9099; }
inline int thinkMovesToMate(std::int32_t score) { return (10001 - (score < 0 ? -score : score)) / 2; }

// The line text (moves separated by blanks, with the expected move in front
// when hint is given) read as moves from the game's current position, at
// most capacity of them; 0 when no move results.
int thinkLineMoves(tag_GAME* game, const char* hint, const char* line, CHESSMOVE* moves, int capacity);
// The same line written numbered from the current move in the notation
// kind, cut at its first line break; empty when no move results.
std::string thinkLineText(tag_GAME* game, const char* hint, const char* line, int notation);
// A statistics line's current move: the text cut before the word "null",
// written like a line; "----" when no move results.
std::string thinkCurrentMoveText(tag_GAME* game, const char* hint, const char* text, int notation);

// One row of a thinking list: time, depth, score, nodes, line.
using ThinkRow = std::array<std::string, 5>;
// The rows as the clipboard gets them: the heading line, then one line per
// row with tab-separated columns, long lines broken after about 35
// characters and continued below the line column.
std::string thinkCopyText(const std::string& heading, const std::vector<ThinkRow>& rows);

// The ranking of the mentor's lines: negative when a goes before b (deeper
// first; at equal depth the better score for the side to move).
int thinkCompareLines(std::int32_t plyA, std::int32_t scoreA, std::int32_t plyB, std::int32_t scoreB,
                      std::uint8_t side);
