// The planner: at the start of every search it turns the option words, seen
// from the side the engine plays at the root, into the piece values and the
// piece-square tables of the search, blended by the root's game stage.
#include <cstring>

#include "eval.h"
#include "eval_cache.h"
#include "pcsq_tables.h"
#include "squares.h"

// Piece-square tables, one per kind and stage.
const int8_t kPcsqTables[6][3][64] = {
    {  // pawn
        {0, 0, 0, 0, 0, 0, 0, 0,        0, 0, 0, 0, 0, 0, 0, 0,
         0, 0, 0, 0, 0, 0, 0, 0,        0, 0, 0, 6, 6, 0, 0, 0,
         0, 0, 10, 10, 10, 6, 0, 0,     0, 0, 0, 4, 4, 0, 0, 0,
         0, 0, 0, -10, -10, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0,        0, 0, 0, 0, 0, 0, 0, 0,
         0, 0, 0, 8, 8, 0, 0, 0,        0, 0, 5, 8, 10, 4, 0, 0,
         0, 0, 10, 10, 10, 6, 0, 0,     0, 0, 0, 4, 4, 0, 0, 0,
         0, 0, 0, -10, -10, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0,        6, 6, 6, 6, 6, 6, 6, 6,
         6, 6, 6, 6, 6, 6, 6, 6,        3, 3, 3, 3, 3, 3, 3, 3,
         0, 0, 0, 0, 0, 0, 0, 0,        -3, -3, -3, -3, -3, -3, -3, -3,
         -3, -3, -3, -3, -3, -3, -3, -3, 0, 0, 0, 0, 0, 0, 0, 0},
    },
    {  // knight
        {-15, -15, -15, -15, -15, -15, -15, -15,  -12, -8, -10, -10, -10, -10, -8, -12,
         -12, -8, -10, 0, 0, -10, -8, -12,        -12, -4, 0, 2, 2, 0, -4, -12,
         -12, 0, 4, 5, 5, 4, 0, -12,              -12, 5, 9, 11, 11, 11, 5, -12,
         -15, -3, 3, 9, 9, 3, -3, -15,            -15, -15, -15, -15, -15, -15, -15, -15},
        {-16, -12, -8, -8, -8, -8, -12, -16,      -12, -7, -6, 0, 0, -6, -7, -12,
         -9, 0, 3, 5, 5, 3, 0, -9,                -9, -2, 5, 11, 11, 5, -2, -9,
         -9, -2, 5, 11, 11, 5, -2, -9,            -9, 0, 3, 5, 5, 3, 0, -9,
         -12, -7, -6, 0, 0, -6, -7, -12,          -16, -12, -8, -8, -8, -8, -12, -16},
        {-16, -12, -8, -10, -10, -8, -12, -16,    -12, -10, 0, 4, 4, 0, -10, -12,
         -9, 0, 3, 5, 5, 3, 0, -9,                -9, 2, 5, 6, 6, 5, 2, -9,
         -9, 2, 5, 6, 6, 5, 2, -9,                -9, 0, 3, 5, 5, 3, 0, -9,
         -12, -10, 0, 4, 4, 0, -10, -12,          -16, -12, -8, -10, -10, -8, -12, -16},
    },
    {  // bishop
        {-8, -8, -8, -8, -8, -8, -8, -8,          -8, -8, -8, -8, -8, -8, -8, -8,
         0, 0, 0, 0, 0, 0, 0, 0,                  0, 2, 0, 0, 0, 0, 2, 0,
         0, 0, 5, 0, 0, 5, 0, 0,                  0, 0, 0, 6, 6, 0, 0, 0,
         0, 9, 0, 6, 6, 0, 9, 0,                  0, 0, -12, -6, -6, -12, 0, 0},
        {-6, -6, -6, -6, -6, -6, -6, -6,          -6, -6, -6, -6, -6, -6, -6, -6,
         0, 0, 0, 0, 0, 0, 0, 0,                  0, 2, 0, 0, 0, 0, 2, 0,
         0, 0, 2, 0, 0, 2, 0, 0,                  0, 0, 0, 2, 2, 0, 0, 0,
         0, 5, 0, 2, 2, 0, 5, 0,                  0, 0, -6, -6, -6, -6, 0, 0},
        {-6, -4, -4, -4, -4, -4, -4, -6,          -4, 0, 0, 0, 0, 0, 0, -4,
         -4, 0, 0, 0, 0, 0, 0, -4,                -4, 0, 0, 0, 0, 0, 0, -4,
         -4, 0, 0, 0, 0, 0, 0, -4,                -4, 0, 0, 0, 0, 0, 0, -4,
         -4, 0, 0, 0, 0, 0, 0, -4,                -6, -4, -4, -4, -4, -4, -4, -6},
    },
    {  // rook
        {0, 0, 0, 0, 0, 0, 0, 0,                  0, 0, 0, 0, 0, 0, 0, 0,
         -4, -4, -7, -9, -9, -7, -4, -4,          -4, -4, -5, -9, -9, -5, -4, -4,
         0, 0, -4, -8, -8, -4, 0, 0,              0, 4, 4, 0, 0, 4, 4, 0,
         0, 0, 0, 3, 3, 0, 0, 0,                  0, 0, 8, 9, 9, 8, 0, 0},
        {6, 6, 6, 6, 6, 6, 6, 6,                  33, 34, 35, 35, 35, 35, 34, 33,
         4, 4, 0, -2, -2, 0, 4, 4,                0, 0, -3, -8, -8, -3, 0, 0,
         0, 0, -4, -8, -8, -4, 0, 0,              0, 4, 0, 0, 0, 4, 4, 0,
         0, 0, 0, 5, 5, 0, 0, 0,                  0, 0, 3, 6, 6, 3, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0,                  0, 0, 0, 0, 0, 0, 0, 0,
         0, 0, 0, 0, 0, 0, 0, 0,                  0, 0, 0, 0, 0, 0, 0, 0,
         0, 0, 0, 0, 0, 0, 0, 0,                  0, 0, 0, 0, 0, 0, 0, 0,
         0, 0, 0, 0, 0, 0, 0, 0,                  0, 0, 0, 0, 0, 0, 0, 0},
    },
    {  // queen
        {-10, -10, -10, -10, -10, -10, -10, -10,  -10, -10, -10, -10, -10, -10, -10, -10,
         -10, -10, -10, -10, -10, -10, -10, -10,  -10, -10, -10, -10, -10, -10, -10, -10,
         -5, -10, -10, -10, -10, -10, -10, -5,    0, 5, 5, 0, 0, 5, 5, 0,
         0, 0, 5, 6, 6, 5, 0, 0,                  0, 0, 0, 8, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0,                  3, 3, 4, 4, 4, 4, 3, 3,
         0, 0, 0, -2, -2, 0, 0, 0,                0, 2, -2, -4, -4, -2, 2, 0,
         5, 2, -2, -4, -4, -2, 2, 5,              0, 5, 5, 5, 5, 5, 5, 0,
         0, 0, 5, 6, 6, 5, 0, 0,                  -4, -4, -4, -4, -4, -4, -4, -4},
        {-4, -4, -4, -4, -4, -4, -4, -4,          -4, -2, 0, 0, 0, 0, -2, -4,
         -4, 0, 2, 2, 2, 2, 0, -4,                -4, 0, 2, 6, 6, 2, 0, -4,
         -4, 0, 2, 6, 6, 2, 0, -4,                -4, 0, 2, 2, 2, 2, 0, -4,
         -4, -2, 0, 0, 0, 0, -2, -4,              -4, -4, -4, -4, -4, -4, -4, -4},
    },
    {  // king
        {-99, -99, -99, -99, -99, -99, -99, -99,  -99, -99, -99, -99, -99, -99, -99, -99,
         -99, -99, -99, -99, -99, -99, -99, -99,  -99, -99, -99, -99, -99, -99, -99, -99,
         -99, -99, -99, -99, -99, -99, -99, -99,  -99, -99, -99, -99, -99, -99, -99, -99,
         0, 0, -20, -28, -28, -20, 0, 0,          4, 16, 6, -8, 0, -4, 14, 8},
        {-12, -12, -12, -12, -12, -12, -12, -12,  -12, -12, -12, -12, -12, -12, -12, -12,
         -12, -12, -12, -12, -12, -12, -12, -12,  -12, -12, -12, -12, -12, -12, -12, -12,
         -12, -12, -12, -12, -12, -12, -12, -12,  -5, -7, -10, -12, -12, -10, -7, -5,
         0, 0, -4, -5, -5, -4, 0, 2,              3, 8, 0, -8, -8, -2, 9, 3},
        {-20, -12, -8, -8, -8, -8, -12, -20,      -12, -6, 0, 3, 3, 0, -6, -12,
         -8, 0, 6, 12, 12, 6, 0, -8,              -8, 3, 12, 20, 20, 12, 3, -8,
         -8, 3, 12, 20, 20, 12, 3, -8,            -8, 0, 6, 12, 12, 6, 0, -8,
         -12, -6, 0, 3, 3, 0, -6, -12,            -20, -12, -6, -6, -6, -6, -12, -20},
    },
};

namespace {

// Base values per kind (pawn, knight, bishop, rook, queen, king) in the
// opening, the middlegame and the endgame.
constexpr int32_t kBaseValue[6][3] = {
    {66, 80, 100}, {295, 295, 300}, {310, 310, 300}, {470, 485, 500}, {880, 900, 890}, {50, 50, 50},
};

// The option blocks ordered by colour: the engine side's block goes to the
// colour that moves at the root.
void OrderBlocksByColour(bool mine_white) {
  // The whole record is copied first so that the options outside the two blocks carry over; the
  // blocks are then overwritten in colour order.
  OptsTree = Opts;
  // Opts keeps the engine's block at 0 and the opponent's at 1, while OptsTree keeps White's at 0
  // and Black's at 1. With Black to move at the root the two blocks therefore swap places.
  std::memcpy(OptsTree.block[0], Opts.block[mine_white ? 0 : 1], sizeof OptsTree.block[0]);
  std::memcpy(OptsTree.block[1], Opts.block[mine_white ? 1 : 0], sizeof OptsTree.block[1]);
}

// The stage weights are parts of 256, so the shift by 8 divides by their sum, and adding 128
// rounds to nearest with halves going up. A pawn at stage {128, 128, 0} gives (128 * 66 + 128 * 80
// + 128) >> 8 = 73.
int32_t Blend(const int32_t stage[3], int32_t opening, int32_t middle, int32_t end) {
  return (stage[0] * opening + stage[1] * middle + stage[2] * end + 128) >> 8;
}

// The value of a kind, blended by stage and weighted by a colour's weight.
int32_t WeightedBase(int kind, const int32_t stage[3], int32_t weight) {
  const int32_t* v = kBaseValue[kind];
  // A weight of 1024 leaves the value unchanged. The product is rounded again after the blend: a
  // blended 73 at weight 512 gives (37376 + 512) >> 10 = 37.
  return (Blend(stage, v[0], v[1], v[2]) * weight + 512) >> 10;
}

// Builds the material value, the square table and their sum for one kind in both colours. Both
// colours share the blended square values; only the material value depends on the colour's weight,
// so option weights do not scale the placement bonuses.
void FillKind(int kind, const int32_t stage[3]) {
  // White's tables have even indices and Black's the odd one after, the same numbering PcsqSum
  // uses for the piece lists.
  const int white = 2 * kind, black = white + 1;
  PlanWood[white] = WeightedBase(kind, stage, OptsTree.block[0][kind]);
  PlanWood[black] = WeightedBase(kind, stage, OptsTree.block[1][kind]);
  // Cells outside the 64 playing squares are not written by the loop below, so clearing them keeps
  // their placement value at 0.
  std::memset(PlanPcsq[white], 0, sizeof PlanPcsq[white]);
  std::memset(PlanPcsq[black], 0, sizeof PlanPcsq[black]);
  const int8_t(*table)[64] = kPcsqTables[kind];
  // The board is ten cells wide, so this range also runs over border cells, which the file test
  // skips.
  for (int square = 1; square <= 78; ++square) {
    if (File(square) < 1 || File(square) > 8) continue;
    const int i = TableIndex(square);
    const int32_t value = Blend(stage, table[0][i], table[1][i], table[2][i]);
    // The tables store signed bytes, and the cast below would silently change a larger value.
    // Non-negative stage weights that add up to 256 keep a blend between its smallest and largest
    // input, here within -99 to 35, so a failure points to bad stage weights.
    if (value < -127 || value > 127) OutError("CalcPreset: out of range");
    PlanPcsq[white][square] = static_cast<int8_t>(value);
    // Black gets the same sign as White on the mirrored square: a positive entry is good for the
    // piece's owner. The subtraction for Black happens in PcsqSum.
    PlanPcsq[black][Mirror18(square)] = static_cast<int8_t>(value);
  }
  // The sums need a loop of their own because the loop above fills Black's table in mirrored
  // order, so it is complete only once that loop has ended. Border cells end up holding the
  // material value alone.
  for (int square = 0; square < 80; ++square) {
    PlanBoth[white][square] = PlanPcsq[white][square] + PlanWood[white];
    PlanBoth[black][square] = PlanPcsq[black][square] + PlanWood[black];
  }
}

// The piece-square sum of a position from the planned tables, white minus black.
int32_t PcsqSum(const posi* p) {
  // Covers placement only, without material. Equal pieces on mirrored squares cancel, so a fully
  // mirrored position sums to 0. A 0 ends each list, which works because square 0 is a border
  // cell.
  int32_t sum = 0;
  for (int index = 0; index < 12; ++index)
    for (const uint8_t* square = p->list(index); *square; ++square)
      sum += (index & 1) ? -PlanPcsq[index][*square] : PlanPcsq[index][*square];
  return sum;
}

}  // namespace

// Expects the root at ply 0 to have its side to move, stage weights, piece lists, material words
// and hash in place already. The steps build on each other: options by colour, then tables, then
// the root's placement sum.
void Planner() {
  posi* root = &Spine.pos[0];
  const bool mine_white = root->white_to_move();
  // Must come before the draw offset and FillKind, which both read OptsTree rather than Opts.
  OrderBlocksByColour(mine_white);
  const int32_t* stage = root->stage;
  // Blend divides by a fixed 256, so with any other total each blended value would be scaled
  // wrongly.
  if (stage[0] + stage[1] + stage[2] != 256) OutError("CalcPreset: fi unset");
  PlanMineWhite = mine_white ? 1 : 0;
  PlanRootWood[0] = root->wood[0];
  PlanRootWood[1] = root->wood[1];
  // The offset counts in full in the opening, by half in the middlegame and by a quarter in the
  // endgame. An option value of 100 gives 100, 50 and 25 at the three pure stages.
  PlanDrawOffset = ((4 * stage[0] + 2 * stage[1] + stage[2]) * OptsTree.draw_offset + 512) >> 10;
  for (int kind = 0; kind < 6; ++kind) FillKind(kind, stage);
  // A placement sum depends on the tables it was made from, so the root's is recomputed from the
  // lists once all twelve tables are filled.
  root->pcsq = PcsqSum(root);
  PlanHash0 = root->hash_lo;
  // Scores computed under an earlier plan rest on other piece values, square tables and option
  // weights, so the cache moves to a new generation with each plan.
  EvalCacheNewGeneration();
}
