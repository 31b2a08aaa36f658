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
void OptsXlat(const person* personality);

// Planner tables, rebuilt at the start of every search from the root.
extern int32_t PlanWood[12];
extern int8_t PlanPcsq[12][80];
extern int32_t PlanBoth[12][80];
extern uint32_t PlanHash0;
extern int32_t PlanDrawOffset;  // the engine side's draw offset D
void Planner();

// The term record of the last full evaluation.
constexpr int kEdatTerms = 29;
extern int32_t Edat[kEdatTerms];

void WoodXClear();
int32_t WoodXlat(uint32_t white, uint32_t black);
int32_t AdjustPcsq(const posi* p);
int32_t EvalFull(posi* p, EvalBounds* bounds);
int32_t EvalFast(posi* p, EvalBounds* bounds);
int32_t CapPredict(uint32_t move, const posi* p);
int32_t MaxEstimate(uint32_t move, const posi* p, int32_t score);
int IsWildMove(uint32_t move, const posi* p);
int CalcSel(const posi* p);
// The terms of the last full evaluation as text, for diagnostics.
const char* EvalReport(int mode);
