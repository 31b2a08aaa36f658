// Pawn knowledge of the evaluation: the pawn structure with its cache,
// strong squares, passed pawns with their races, and the endgame evaluator
// with its small endgames.
#pragma once

#include <cstdint>

#include "board.h"
#include "eval.h"

// One cached pawn structure, keyed by the pawn hash.
struct PawnEntry {
  uint8_t wmask[10];    // per file: OR of the rank bits (1 << rank index) of the white pawns
  uint8_t zmask[10];    // the same for the black pawns
  uint8_t wpawns[8];    // white pawn squares in piece-list order, 0 after the last
  uint8_t zpawns[8];
  uint8_t flags[8];     // white pawn i in the low nibble, black pawn i in the high one
  uint8_t weak[2];      // per colour (white, black): bit i set when pawn i has a weakness type
  uint8_t passed[2];    // per colour: bit i set when pawn i is passed
  // Per colour, squares as bit (file - 1) * 8 + rank index: where an own
  // knight has an outpost weight and no enemy pawn can chase it away, and
  // where a bishop or rook has an outpost weight and no enemy pawn stands
  // ahead on a neighbour file.
  uint64_t knight_outposts[2];
  uint64_t piece_outposts[2];
  int16_t wscore;       // white structure score
  int16_t zscore;       // black structure score
  uint32_t hash;        // pawn hash of the position described
};
// Pawn flags (one nibble per pawn): the weakness type and the passed bit.
constexpr uint8_t kWeakIsolated = 1;
constexpr uint8_t kWeakBlocked = 2;       // backward and blocked by an enemy pawn
constexpr uint8_t kWeakStopAttacked = 3;  // backward, an enemy pawn attacks the stop square
constexpr uint8_t kWeakAdvanced = 4;      // supported only from beside, the stop square attacked
constexpr uint8_t kWeakMask = 7;
constexpr uint8_t kPassedBit = 8;

// Fills Edat 2 to 8: white and black structure, white and black strong
// squares, white and black passed pawns and the passed-pawn race. The
// position's attack tables must be built.
void EvalPawnY(posi* p);
void PawnCacheClear();
// The cache entry of the position (computing it on a miss).
const PawnEntry* PawnStructure(const posi* p);

// The knight-outpost weight of a square for a colour's knight (0 where a
// knight has no outpost).
int KnightOutpostWeight(int colour, int square);

// Passed pawns of both sides (Edat 6 and 7) and the race (Edat 8) from the
// passers the structure marked.
void PassedPawns(const posi* p, const PawnEntry* entry);

// The endgame evaluator: the corrected score and the narrowed bounds, both
// from white's view. Runs only from endgame weight 192 on.
int32_t EndProc(int32_t score, const posi* p, EvalBounds* bounds);

// Small endgames. Squares are oriented so that the side named first moves
// its pawn up the board (en_y, en_bo) or, for en_bt and en_bz, so that the
// defending pawn runs down to rank 1.
// King and pawn against king: 1 win, -1 draw, 0 unknown.
int en_y(int attacking_king, int pawn, int defending_king, int attacker_to_move);
// Bishop and knight against a bare king: the winning side's score.
int en_i(int bishop, int bare_king, int winning_king);
// Rook and pawn against rook: nonzero when drawn.
int en_bo(int attacking_rook, int pawn, int defending_king, int defending_rook);
// Rook against pawn: nonzero when the pawn's side holds.
int en_bt(int rook_king, int rook, int pawn_king, int pawn, int rook_to_move);
// Queen against a pawn on its seventh rank: nonzero when drawish.
int en_bz(int queen_king, int queen, int pawn_king, int pawn, int queen_to_move);
