// The evaluation: personality weights and the planner, material, the full
// and fast evaluations, and the small estimators the search uses.
#pragma once

#include <cstdint>

#include "board.h"
#include "personality.h"

// Lower and upper bound on the true score, filled by the evaluations.
struct EvalBounds {
  int32_t lower;
  int32_t upper;
};

// Option words: two blocks of 13 (the engine side's, then the opponent's):
// pawn, knight, bishop, rook, queen, king, space, mobility, king safety,
// passed pawns, pawn structure and two spare words; 1024 is 100 %.
enum OptsWeight : int {
  kOptPawn = 0, kOptKnight, kOptBishop, kOptRook, kOptQueen, kOptKing,
  kOptSpace, kOptMobility, kOptKingSafety, kOptPassed, kOptStructure, kOptSpare1, kOptSpare2,
  kOptBlock = 13,
};
struct OptsRecord {
  int32_t block[2][kOptBlock];  // [0] the engine side's, [1] the opponent's
  int32_t trade_penalty;        // avd
  int32_t noise;                // from sop
  int32_t random_bonus;         // rnd
  int32_t selectivity;          // sel
  int32_t draw_offset;          // cfd
  int32_t max_depth;            // md
  int32_t analysis;             // ana
  int32_t report_mark;
};
extern OptsRecord Opts;
// The option words with the blocks ordered by colour: [0] white's, [1] black's.
extern OptsRecord OptsTree;

void OptsInit();
// Fills Opts from a personality; every slot read is first held to its
// range (PersonClamp), so any value the host sends is safe to evaluate.
void OptsXlat(const person* personality);

// Planner tables, rebuilt at the start of every search from the root
// (Spine.pos[0], whose side to move is the engine's, "my" side).
extern int32_t PlanWood[12];        // piece values by piece index, weighted by colour
extern int8_t PlanPcsq[12][80];     // blended piece-square values; black's mirrored by rank
extern int32_t PlanBoth[12][80];    // PlanPcsq plus PlanWood
extern uint32_t PlanHash0;          // the root's low key word
extern int32_t PlanDrawOffset;      // the engine side's draw offset D
extern int PlanMineWhite;           // 1 when the engine is white at the root
extern uint32_t PlanRootWood[2];    // the root's material counters, white and black
// Orders the option blocks by colour, blends values and tables by the
// root's stage (fatal "CalcPreset: fi unset" without one) and sets the
// root's pcsq.
void Planner();

// The term record of the last full evaluation.
constexpr int kEdatTerms = 29;
extern int32_t Edat[kEdatTerms];

// Material: the balance white minus black of two material counters, with
// the trade penalty and the lead bonus, cached per search.
void WoodXClear();
// The last translation, looked at inline before anything else: the search
// asks for the same material many times in a row.
struct WoodMemo {
  uint32_t white;
  uint32_t black;
  int32_t value;
};
extern WoodMemo LastWood;
// The translation when it is not the last one: from the cache, computed
// and kept on a miss.
int32_t WoodXlatAnew(uint32_t white, uint32_t black);
inline int32_t WoodXlat(uint32_t white, uint32_t black) {
  if (white == LastWood.white && black == LastWood.black) return LastWood.value;
  return WoodXlatAnew(white, black);
}
// The same for material the search only looks ahead to (after a capture
// it predicts): the last translation stays the position's own.
int32_t WoodXlatAhead(uint32_t white, uint32_t black);
// The position's piece-square balance with the kings blended by its own stage.
int32_t AdjustPcsq(const posi* p);
// Score for the side to move; bounds receives a lower and an upper bound
// on the true score from the same view. The full evaluation builds the
// attack tables, rewrites Edat and stores vpass and vposn in the position;
// the fast one reuses them.
int32_t EvalFull(posi* p, EvalBounds* bounds);
int32_t EvalFast(posi* p, EvalBounds* bounds);
// Expected gain of an ordinary capture for the mover.
int32_t CapPredict(uint32_t move, const posi* p);
// An upper estimate of the score after the move, from the mover's view.
int32_t MaxEstimate(uint32_t move, const posi* p, int32_t score);
// MaxEstimate of a quiet move that gives no check.
int32_t QuietEstimate(const posi* p, int32_t score);
// Nonzero for promotions and for captures that change the material's kind
// (the victim's side down to two pawns and to a pawn victim or two pieces).
int IsWildMove(uint32_t move, const posi* p);
// The selective depth at the current iteration depth (RootvMaxd).
int CalcSel(const posi* p);
// The terms of the last full evaluation as one text line (static buffer);
// a nonzero mode puts a line with both colours' weights, the root's
// fifty-move count and the noise amplitude before it.
const char* EvalReport(int mode);
