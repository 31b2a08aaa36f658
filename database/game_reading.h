// Games of the open base read into the engine's game buffer and current
// header: header questions by field number, stepping a position through the
// buffered game, the buffered game as a game of the game model or copied
// into another buffer, and games exported as PGN.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db_records.h"

struct tag_GAME;

// The header of the game with the 0-based index and all its texts; 1, or 0
// without a game buffer or when ".dbh" does not hold the header (the
// buffer's texts are then empty: nothing is made up for a missing game).
int ReadGameHeader(long index);
// Game n (1-based) whole: header, texts, move codes (at most 512) and start
// position; 1, or 0 without a game buffer or when its header, moves or start
// position are missing from their files (a damaged base).
int ReadGame(long n);
// What the last read found missing (".../Base.dbm does not hold its
// moves"; several joined by "; "), also texts whose records are missing,
// which read empty; empty when the game was whole.
const std::string& lastGameReadProblem();

// Header fields of the buffered game: 1 event, 2 site, 3 round, 4 annotator,
// 5/6 names, 7/8 countries, 9/10 Elo, 11/12 titles, 13/14 empty, 15 key code,
// 16 result, 17 date, 18 remark, 19 game number, 20 moves, 21 deleted and
// "C" marks; 100 "White - Black", 101 both with details, 102/103 one player
// with details ("Name ( FRA, 2500, GM )").
// Text: 0, or 1 for an unknown field (empty text) or without a game buffer
// (text untouched). Number: 0 for a known field, 1 otherwise (value 0);
// without a game buffer 0 with the value untouched.
int GetHeaderInfo(int field, char* text, int size);
int GetHeaderInfoInt(int field, int* value);

// The position after ply plies of the buffered game into currentPos; 1, or
// 0 without a game buffer, when already there, or beyond the game.
int GotoMoveDB(int ply);
// The code at currentMove, which advances; 0 at the end or without a buffer.
sMove GetNextMove();
// Copies currentPos; 1, or 0 without a game buffer.
int GetCurrentPos(sPosition* pos);

// Fills a new game of the game model from the buffered game; 1, or 0
// without a game buffer. The moves stop before a code that is not a legal
// move of its position (a damaged base).
int ConvertDBGameToGame(tag_GAME* game);
// Copies the buffered game into another buffer with its own blocks; 1, or
// 0 without a game buffer.
int ConvertGameToPgn(tag_PgnGame* copy);

// Appends the games that next(user) names (0 ends) to the PGN file. 0, or
// the PGN writer's error of the first game it could not write (the export
// stops there), or 1 when the game buffer or a game could not be made. A
// game missing from the base's files is not written; it and games written
// with texts missing are listed in lastExportProblems.
int ExportGamesDB(const char* path, long (*next)(long), int ignored, long user);
struct ExportProblem {
  long game;
  bool written;         // false: the game is missing and was left out
  std::string problem;  // as lastGameReadProblem
};
const std::vector<ExportProblem>& lastExportProblems();
