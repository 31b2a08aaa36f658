// Endgame tables: naming, material codes and the position index.
//
// A table holds one byte per position of one material balance and side to
// move: v (0..254) when white mates with its v-th move, 255 when white does
// not win. Positions are indexed with the side to move's king first (ten
// squares of the a1-d1-d4 triangle without pawns, the 32 squares of files a
// to d with pawns), then every other man's square (0..63, a1 = 0) in the
// order "KQRBNPkqrbnp" (white to move) or "kqrbnpKQRBNP" (black to move).
#pragma once

#include <cstdint>

constexpr int kEgtbMaxPieces = 7;  // the probe record's room
constexpr uint32_t kEgtbWhiteToMove = 1u << 30;
constexpr uint32_t kEgtbWhiteMask = 0x071C71C7;  // white's men besides its king
constexpr int kEgtbNoWin = 255;
constexpr int32_t kEgtbFormat = 301;  // creator number 1 of a table archive
constexpr int kEgtbNameLength = 8;

// The probe record.
struct tag_endgame_io {
  char pieces[kEgtbMaxPieces + 1];  // P N B R Q K white, p n b r q k black, NUL after the last
  uint8_t squares[kEgtbMaxPieces + 1];
  int32_t whiteToMove;              // 1: white to move
  int32_t epSquare;                 // target square of an e.p. capture; 0 or -1: none
  uint32_t material;
  double index;
};

// The material code of a list of piece letters (kings count nothing).
uint32_t EgtbMaterialCode(const char* letters, bool whiteToMove);
// The 8-character table name of a material code ("KRK____W"); false for a
// code that has no table name (more than 7 men).
bool EgtbTableName(uint32_t code, char name[kEgtbNameLength + 1]);

// The men of a record in table order, normalised by symmetry, ready to be
// indexed: count men, the first the side to move's king.
struct EgtbPlacement {
  int count = 0;
  bool pawns = false;
  char letters[kEgtbMaxPieces];
  uint8_t squares[kEgtbMaxPieces];
};

// Orders the record's men for its table and marks an e.p. pawn on its first
// rank (EgioLookup, steps 2 and 3).
EgtbPlacement EgtbOrderPieces(const tag_endgame_io& io);
// Mirrors the placement into the normalised area (EgioMirrorPceSqr).
void EgioMirrorPceSqr(EgtbPlacement& placement);
// The position index of a normalised placement, or -1 when its first man
// lies outside the normalised area (with the error text in error).
double EgtbIndexOf(const EgtbPlacement& placement, const char** error);

// The square of the first man's index value (inverse of the packing), or -1.
int EgtbFirstSquare(int s0, bool pawns);
// Number of values of the first man's index: 32 with pawns, else 10.
inline int EgtbFirstValues(bool pawns) { return pawns ? 32 : 10; }

// The colour swap of a record: white and black exchanged, the board turned
// top to bottom, the other side to move.
tag_endgame_io EgtbSwapColours(const tag_endgame_io& io);
