// The search's board: the position record posi, the search stack Spine,
// conversion from and to the chess core, making moves and null moves, the
// game-stage weights and the attack tables with the square-safety lookup.
#pragma once

#include <array>
#include <cstdint>

#include "core/ccc.h"

// Sentinel of a value not yet computed (pcsq, vpass, vposn) and of "no
// score" in the search.
constexpr int32_t kNoValue = 0x40000000;
constexpr int kMaxPly = 48;           // positions on the search stack
constexpr int kSpineHistory = 148;    // 100 game positions before the root, then one per ply
constexpr uint32_t kNullMove = 79;
constexpr uint32_t kMoveSearchMarks = 0xFFE000;  // bits 13-23: no move information
constexpr int kStageUnset = 999;      // an opening weight of 999: stage not set

// Piece index: the board byte's low four bits. 0 WP, 1 ZP, 2 WN, 3 ZN, 4 WB,
// 5 ZB, 6 WR, 7 ZR, 8 WQ, 9 ZQ, 10 WK, 11 ZK.
constexpr int PieceIndex(uint8_t code) { return code & 0x0F; }
enum PieceIdx : int {
  kIdxWP = 0, kIdxZP, kIdxWN, kIdxZN, kIdxWB, kIdxZB, kIdxWR, kIdxZR, kIdxWQ, kIdxZQ, kIdxWK, kIdxZK,
  kPieceIdxCount = 12,
};

// Material counters: one nibble per kind (pawns bits 0-3, knights 4-7,
// bishops 8-11, rooks 12-15, queens 16-19); kings are not counted.
extern const uint32_t IdxToWood[12];
// One piece's contribution to an attack byte, by piece index.
inline constexpr uint8_t IdxToAtt1[12] = {64, 64, 16, 16, 16, 16, 4, 4, 2, 2, 1, 1};
// Safety fields of PackToAcc by piece index (kings have none).
inline constexpr uint8_t IdxToAccMask[12] = {0xC0, 0xC0, 0x30, 0x30, 0x30, 0x30, 0x0C, 0x0C, 0x03, 0x03, 0, 0};
inline constexpr uint8_t IdxToAccBit[12] = {6, 6, 4, 4, 4, 4, 2, 2, 0, 0, 0, 0};

// The 16 step offsets: eight lines (0-3 diagonal, 4-7 orthogonal), then the
// eight knight jumps.
extern const int CccOffset[16];
// DiffTable[to - from + 77]: 0, or a kind bit (0x10 diagonal line, 0x20
// orthogonal line, 0x40 knight jump) plus the CccOffset index of the unit
// step from the first square to the second.
extern const std::array<uint8_t, 155> DiffTable;
constexpr int kDiffDiagonal = 0x10, kDiffOrthogonal = 0x20, kDiffKnight = 0x40;
constexpr int kDiffLine = kDiffDiagonal | kDiffOrthogonal;
constexpr int kDiffIndex = 0x0F;
inline uint8_t Diff(int from, int to) { return DiffTable[to - from + 77]; }

// Castling masks ANDed into flg for the from- and to-square of every move.
extern const std::array<uint8_t, 80> m_a;

// flg bits.
constexpr uint8_t kFlgWhiteLong = 0x01, kFlgWhiteShort = 0x02, kFlgBlackLong = 0x04, kFlgBlackShort = 0x08;
constexpr uint8_t kFlgWhiteToMove = 0x10;

// Starts of the twelve piece lists inside posi::lists, by piece index. Each
// list is a zero-terminated run of squares; the king lists hold the king.
// The lists lie in the order white king, black king, white pawns, black
// pawns, then knights, bishops, rooks and queens, white before black; a
// king list has room for its king, a pawn list for 8 pawns, a queen list for
// 9 queens and the other lists for 10 pieces, each with its terminator.
inline constexpr uint8_t kListStart[12] = {4, 13, 22, 33, 44, 55, 66, 77, 88, 98, 0, 2};
inline constexpr uint8_t kListRoom[12] = {9, 9, 11, 11, 11, 11, 11, 11, 10, 10, 2, 2};

// One position of the search. The board lies inside a 120-byte mailbox with
// 20 rim bytes before square 0 and after square 79, so a knight jump from
// any board square reads a rim byte of the same record.
struct posi {
  uint8_t cells[120];
  // The state block, copied forward by a move.
  uint8_t nonpx;      // plies since the last capture or pawn move
  uint8_t eps;        // en-passant target square, 0 none
  uint8_t flg;        // castling bits and the side to move
  int8_t chk;         // 0, the step from the king to the single checker, or 2
  uint32_t wood[2];   // material counters, white and black
  uint32_t hash_lo;   // table index word of the position key
  uint32_t hash_hi;   // lock word of the position key
  uint32_t pawn_hash; // XOR of the low key words of all pawns
  uint8_t lists[108];
  int32_t pcsq;       // piece-square sum, white minus black; kNoValue unset
  int32_t vpass;      // passed-pawn term of the last full evaluation; kNoValue unset
  int32_t vposn;      // positional term of the last full evaluation; kNoValue unset
  uint8_t scanned;    // the attack tables below are valid
  uint8_t development; // the stage's development count of the board, kept by every move
  int32_t stage[3];   // opening, middlegame, endgame weights (sum 256); stage[0] 999 unset
  // The attack tables, built on demand.
  uint8_t watt[80];
  uint8_t zatt[80];
  // Beside the attack tables and valid with them, as bitboards (bit
  // rank * 8 + file - 1): the occupied squares, and each side's sliders
  // along diagonals (bishops and queens) and along ranks and files (rooks
  // and queens), White's first. They find the rays a move changes without
  // walking the board.
  uint64_t occupied;
  uint64_t diagonal_sliders[2];
  uint64_t orthogonal_sliders[2];
  // How the position was made, so that its attack tables can be derived
  // from its parent's: a serial number of its own (nonzero), its parent's
  // (0 for a position set up from scratch) and the move made (kNullMove
  // for a null move).
  uint64_t serial;
  uint64_t parent_serial;
  uint32_t made_by;

  uint8_t* board() { return cells + 20; }
  const uint8_t* board() const { return cells + 20; }
  uint8_t* list(int index) { return lists + kListStart[index]; }
  const uint8_t* list(int index) const { return lists + kListStart[index]; }
  bool white_to_move() const { return (flg & kFlgWhiteToMove) != 0; }
  int wking() const { return lists[kListStart[kIdxWK]]; }
  int zking() const { return lists[kListStart[kIdxZK]]; }
};

// The state word: nonpx, eps, flg and chk read as one little-endian word.
inline uint32_t StateWord(const posi* p) {
  return static_cast<uint32_t>(p->nonpx) | (static_cast<uint32_t>(p->eps) << 8) |
         (static_cast<uint32_t>(p->flg) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(p->chk)) << 24);
}

// The search stack: one position per ply, the moves made from each ply and
// the history of state and hash words (entries 0-99 the game positions
// before the root, newest at 99; entry 100 + p the position of ply p).
struct SpineRecord {
  posi pos[kMaxPly];
  uint32_t hist_state[kSpineHistory];
  uint32_t hist_hash[kSpineHistory];
  uint32_t moves[kMaxPly];
};
extern SpineRecord Spine;

// ---------------------------------------------------------------------------
// Conversion from and to the chess core. CccpToSpine clears the whole stack
// and builds ply 0 (pcsq, vpass and vposn unset); material that no piece
// list could hold, promotions included (more than 8 pawns, or more pieces
// of a kind plus pawns than 10 knights, bishops or rooks or 9 queens), is
// fatal: "CccpToSpine: too many pieces".
void CccpToSpine(const cccpos* pos);
void CccgToSpine(const cccgame* game);
void PosiToCccp(const posi* p, cccpos* pos);

// Making moves: from the position of ply into ply + 1. Nothing is undone:
// the search goes back by working on the lower ply again. The stage weights
// are computed anew only when the move can change them (a capture, a
// special move, or a development square left or entered).
void DoMove(uint32_t move, int ply);
void DoMoveKnownCheck(uint32_t move, int ply, int check);  // check: IsCheck's value for an ordinary move
void DoNull(int ply);

// Stage weights, and the development count they rest on, from the board and
// the material.
void SetStage(posi* p);

// Attack tables. A position made by a null move or an ordinary move from a
// parent whose tables are built gets its tables from the parent's.
void ScanInit();
void Scan(posi* p);
inline void ReScan(posi* p) {
  if (!p->scanned) Scan(p);
}

// Whether a side's attack byte on any square is the plain sum of what
// reaches it, never wrapping past 255: every piece reaches a square at most
// once and at most two pawns reach it, so with at most three knights,
// bishops, rooks and queens each (no nibble of the material counter above
// 3) the sum stays at most 2 x 64 + 6 x 16 + 3 x 4 + 3 x 2 + 1 = 243. A
// byte of 0 then means that nothing of the side reaches the square.
inline bool AttackBytesExact(uint32_t wood) {
  constexpr uint32_t kFourOrMorePieces = 0xCCCC0;  // bits 2-3 of the knight, bishop, rook and queen nibbles
  return (wood & kFourOrMorePieces) == 0;
}

extern uint8_t AttToNum[256];
extern uint8_t AttToPack[256];
extern uint8_t PackToAcc[256];
extern const uint8_t PackToCount[16];
extern const uint8_t PackToValue[16];
// PackToAcc by the two attack bytes themselves: [enemy * 256 + own] is
// PackToAcc[AttToPack[enemy] * 16 + AttToPack[own]], one load where the
// evaluation asks for a square's safety.
extern uint8_t SafetyAcc[256 * 256];
inline uint8_t SafetyOf(uint8_t enemy_att, uint8_t own_att) { return SafetyAcc[enemy_att * 256 + own_att]; }
// The PackToAcc byte of a white / black piece standing on the square.
inline uint8_t CalcWCanBe(const posi* p, int square) { return SafetyOf(p->zatt[square], p->watt[square]); }
inline uint8_t CalcZCanBe(const posi* p, int square) { return SafetyOf(p->watt[square], p->zatt[square]); }
// The same for a piece moving to the square, its own contribution removed.
inline uint8_t CalcWCanGo(const posi* p, int square, int own) {
  return SafetyOf(p->zatt[square], static_cast<uint8_t>(p->watt[square] - own));
}
inline uint8_t CalcZCanGo(const posi* p, int square, int own) {
  return SafetyOf(p->watt[square], static_cast<uint8_t>(p->zatt[square] - own));
}

// Diagnostic dumps through a printf-style printer.
using DumpPrinter = int (*)(const char* format, ...);
void DumpBrd(const posi* p, DumpPrinter print);
void DumpAtt(const posi* p, DumpPrinter print);
void DumpSqr(const posi* p, DumpPrinter print);
void DumpFlg(const posi* p, DumpPrinter print);
void DumpPos(const posi* p, DumpPrinter print, int mask);
void TypePos(const posi* p, DumpPrinter print);
