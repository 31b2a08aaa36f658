// The search's move generators. Each writes its moves, then 0, into the
// shared buffer GenOutput and returns their number; callers copy the list
// out before generating again.
#pragma once

#include <cstdint>

#include "board.h"

// Room for every move of any position the search is given (at most 16
// pieces a side), the terminating 0 included.
constexpr int kGenOutputSize = 512;
extern uint32_t GenOutput[kGenOutputSize];

// Every legal move, in the order: en-passant captures, castling (queen side
// first), pawn moves, knight, bishop, rook and queen moves, king moves.
int GenLegal(const posi* p);
// The check evasions until it is known whether more than one exists: any
// result of 2 or more only means more than one. Fatal when not in check.
int GenMax1(const posi* p);
// The pseudo-legal moves of the quiescence search: captures, queen
// promotions, en-passant captures and direct checks.
int GenQuis(const posi* p);
