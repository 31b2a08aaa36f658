// Storage of the option words, the planner's tables and the evaluation's
// term record, shared by the evaluation, the board and the move ordering.
#include "eval.h"

OptsRecord Opts;
OptsRecord OptsTree;
int32_t PlanWood[12];
int8_t PlanPcsq[12][80];
int32_t PlanBoth[12][80];
uint32_t PlanHash0;
int32_t PlanDrawOffset;
int PlanMineWhite;
uint32_t PlanRootWood[2];
int32_t Edat[kEdatTerms];
