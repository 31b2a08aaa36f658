// Small decisions about search positions: check by a move, draws by
// repetition and the fifty-move rule, reversed moves, legality of a
// pseudo-legal move, mate threats and material threats.
#pragma once

#include <cstdint>

#include "board.h"

// Check given by an ordinary move (no special bits) made from p: 0, the step
// from the enemy king to the single checker, or 2 for a double check.
int IsCheck(uint32_t move, const posi* p);
// 0, 50 for the fifty-move rule, or the repetition count (2 or more) of the
// position of ply.
int IsDraw(const posi* p, int ply);
// Nonzero when the side to move can repeat the position at once: the
// opponent's last move reversed its move of two plies before.
int IsDrawable(const posi* p, int ply);
// Nonzero when the move made from p left the mover's king attacked. p lies
// on the search stack and the move has been made into the next ply.
int WasIllegal(uint32_t move, const posi* p);
// Nonzero when the last move raised the attack on the squares around the
// king of the side to move. p lies on the search stack above ply 0.
int MateThreat(posi* p);
// The largest material value the side not to move threatens to win.
int32_t WoodThreat(posi* p);
