// The endgame-table prober: exact values and best moves of positions with
// at most six men and no castling rights, from the tables kept in jar
// archives (one per material balance and side to move) and a short search
// of the chess core over them.
//
// The prober's state is process-wide and unlocked: one caller at a time.
// Errors end the running entry point, which answers 0 or false and leaves
// the reason in EgioErrorText(); nothing ends the process.
#pragma once

#include <cstdint>

#include "board88.h"
#include "ccc.h"
#include "chess_move.h"
#include "egtb_index.h"

constexpr int kEgioRootMax = 5;
constexpr int kEgioPathSize = 260;
constexpr int kEgioCacheSize = 10;
constexpr int kEgioMaxMen = 6;

// Value bounds from the point of view of the side to move: 10000 - p for a
// mate by the side to move in p plies, the negation for a mate against it,
// 0 for a draw; -11000 and 11000 stand for no bound.
struct tag_fatvalue {
  int32_t lower;
  int32_t upper;
};
constexpr int32_t kEgioMate = 10000;
constexpr int32_t kEgioNoBound = 11000;

// Adds a root folder (a prefix that ends with a path separator) while fewer
// than five are set; null empties the list. False when the folder is refused
// (list full, or too long for a table path to fit an archive name).
bool EgioSetPath(const char* path);

// Looks a probe record up (its material code and index are filled in):
// 1 with the table byte (0..255; 255 at once when white has only its king;
// -1 when no root folder holds the table), 0 on an error.
int EgioLookupRecord(tag_endgame_io& io, int* byte);

// Closes every cached table and forgets the tables found missing.
void EgioCloseTables();

// The guarded entry points: 0 when an error ended them.
int DemoImportFEN(const char* fen, cccpos* pos);
// DemoImportFEN for a position the tables may answer: false unless it has at
// most six men, no castling right and a table for either orientation.
bool EgioImportTablePosition(const char* fen, cccpos* pos);
int DemoIsOnline(const cccpos* pos);
int DemoSearch(const cccpos* pos, int depth, tag_fatvalue* bounds);

// The exact value of a position given as FEN text: true with the value,
// false when the tables cannot give an exact one (more than six men,
// castling rights, no table, bounds apart).
bool EgioPositionValueFromFen(const char* fen, int32_t* value);

// The exact value of a board position with the side to move (0x10 white,
// 0x20 black): true with the value (0 for two bare kings, without any
// table), false when the tables cannot give an exact one.
bool EgioGetPositionValueFromBoard(const Board88Type& board, int side, int32_t* value);

struct tag_GAME;
// The same for the game's current board and side to move; false for a null
// game.
bool EgioGetPositionValue(const tag_GAME* game, int32_t* value);

// The tables' move for the side to move of a game whose player on move may
// use them: true with the move as the game's legal-move generator writes it
// and the position's exact value. False when the player may not use the
// tables or they cannot decide; value is then -1 when they gave bounds but no
// exact value, else untouched.
bool EgioGetEGDBMove(const tag_GAME* game, CHESSMOVE* move, int32_t* value);

// The root moves of the last depth-2 search.
int EgioRootMoveCount();
const char* EgioRootMoveText(int i);  // coordinate text, as e7e8q
tag_fatvalue EgioRootMoveBounds(int i);

const char* EgioErrorText();
