// The piece-square tables from which the planner blends its tables: per
// kind (pawn, knight, bishop, rook, queen, king) and stage (opening,
// middlegame, endgame), white's view, rank 8 first (see TableIndex).
#pragma once

#include <cstdint>

extern const int8_t kPcsqTables[6][3][64];
