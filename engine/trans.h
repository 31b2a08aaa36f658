// The Zobrist keys of the search's positions and the transposition table:
// rows of four slots, found by the position's low key word mixed with its
// en-passant, castling and side-to-move bits, and locked by the high word.
#pragma once

#include <cstdint>

#include "board.h"
#include "eval.h"

// The 64-bit key of each piece index on each square, as a low word (table
// index and pawn hash) and a high word (lock). A zero first low word means
// the keys are not made yet.
struct ZobristKeys {
  uint32_t lo[kPieceIdxCount][80];
  uint32_t hi[kPieceIdxCount][80];
};
extern ZobristKeys RandTable;
inline bool RandTableSet() { return RandTable.lo[0][0] != 0; }

// One slot of a row: 12 bytes, four to a row.
struct TransSlot {
  uint32_t lock;   // the position's high key word
  uint8_t from;    // best move, 0 and 0 for none
  uint8_t to;
  uint8_t flags;   // kTransFlag... and the extension budget in bits 0-2
  int8_t depth;    // depth - ply of the storing search; -100 never written
  int16_t score;   // mate scores relative to the storing node
};
struct TransRow {
  TransSlot slot[4];  // 0-2 kept by depth, 3 always replaced
};
static_assert(sizeof(TransRow) == 48, "a row counts 48 bytes of the table");

constexpr uint8_t kTransBudgetMask = 0x07;
constexpr uint8_t kTransSearched = 0x08;   // the move loop ran
constexpr uint8_t kTransUpper = 0x10;      // the score was below beta
constexpr uint8_t kTransLower = 0x20;      // the score was above alpha
constexpr uint8_t kTransProbed = 0x40;     // the mate probe by checks was made
constexpr uint8_t kTransThreat = 0x80;     // the best move carried the threat mark
constexpr uint32_t kMoveThreatMark = 0x800000;
constexpr int32_t kMateBound = 15680;      // scores from here on are mates
constexpr int kTransMinBytes = 4096;

extern TransRow* TransTable;  // the rows
extern int64_t XransRows;     // their number, a prime
extern uint8_t* TransBit;     // one in-use bit per row

// Sizes the table to bytes (48 a row, the row count lowered to a prime) and
// makes the keys. Returns a status text in a static buffer, or null when the
// size equals the current one (the table and its contents are kept). Fatal
// below 4,096 bytes and when memory cannot be had.
const char* TransInit(int64_t bytes);
// Computes the low and high key words and the pawn hash from the board.
void TransSetHash(posi* p);
// Marks every row free.
void TransClear();
// The row of a position: its index word modulo the row count, by a
// multiplication with the count's precomputed reciprocal (exact for every
// 32-bit word and every count below 2^32), so that no division is made at
// each node.
extern uint64_t TransRowReciprocal;
inline int64_t TransRowOfWord(uint32_t word) {
  if (TransRowReciprocal == 0) return static_cast<int64_t>(word % static_cast<uint64_t>(XransRows));
  const uint64_t fraction = TransRowReciprocal * word;
  return static_cast<int64_t>((static_cast<unsigned __int128>(fraction) * static_cast<uint64_t>(XransRows)) >> 64);
}
inline int64_t TransRowOf(const posi* p) { return TransRowOfWord((StateWord(p) & 0x1FFF00u) ^ p->hash_lo); }
// Starts loading a row and its in-use bit into the cache, so that the
// fetch that follows finds them there. Always inlined: GCC takes a call of
// a function that only prefetches for one without effect and drops it.
[[gnu::always_inline]] inline void TransPrefetchRow(int64_t row) {
  const char* bytes = reinterpret_cast<const char*>(TransTable + row);
  __builtin_prefetch(bytes);
  __builtin_prefetch(bytes + sizeof(TransRow) - 1);
  __builtin_prefetch(TransBit + (row >> 3));
}
// The row of the position an ordinary move leads to, foreseen before the
// move is made: the key follows from the moved and the captured piece and
// the castling rights. An en-passant square the move opens is not foreseen.
// -1 for a special move.
inline int64_t TransRowOfChild(const posi* p, uint32_t move) {
  if (move & kMoveSpecialMask) return -1;
  const int from = CccMoveFrom(move), to = CccMoveTo(move);
  const uint8_t* board = p->board();
  const int mover = PieceIndex(board[from]);
  uint32_t lo = p->hash_lo ^ RandTable.lo[mover][from] ^ RandTable.lo[mover][to];
  if (board[to] != kEmpty) lo ^= RandTable.lo[PieceIndex(board[to])][to];
  const uint32_t flg = (m_a[from] & m_a[to] & p->flg) ^ kFlgWhiteToMove;
  return TransRowOfWord(((flg << 16) & 0x1F0000u) ^ lo);
}
// Starts loading the row of the position a move leads to before the move is
// made, so that the load overlaps making it and entering the child; a row
// foreseen wrongly costs only the load.
[[gnu::always_inline]] inline void TransPrefetchChild(const posi* p, uint32_t move) {
  const int64_t row = TransRowOfChild(p, move);
  if (row >= 0) TransPrefetchRow(row);
}

// One probe of a node, kept by the searching function.
struct TransProbe {
  int32_t ply;
  int32_t depth;
  int32_t alpha;
  int32_t beta;
  int32_t budget;        // extension budget of the node
  int32_t searched;      // the move loop ran
  uint32_t hash_move;    // filled by the fetch; the node's best move for the store
  int32_t probe_flag;    // filled by the fetch; the mate probe was made
  int32_t stored_depth;  // filled by the fetch: largest stored depth, -99 none
  EvalBounds bounds;     // the evaluation's lower and upper bound
  int64_t row = -1;      // the position's row, once the caller or the fetch found it
};

// Looks the position of probe->ply up: a score that settles the node, or
// kNoValue. Fills the hash move, the probe flag and the stored depth.
int32_t XransFetch(TransProbe* probe);
// Stores the node's result.
void XransStore(const TransProbe* probe, int32_t score);
