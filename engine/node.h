// The recursive search below the root: full-width nodes, the frontier
// layer, the quiescence search and the mate search, with the services every
// node uses (node entry, extensions, the principal-variation table).
#pragma once

#include <cstdint>

#include "board.h"

// Scores: from the side to move, within -16000..16000; being mated at ply p
// scores -16000 + 4p; beyond +-15679 a score is a mate.
constexpr int32_t kInfinity = 16000;
constexpr int32_t kMateScore = 15680;
inline bool IsMateScore(int32_t score) { return score >= kMateScore || score <= -kMateScore; }
inline int32_t MatedAt(int ply) { return -kInfinity + 4 * ply; }

// Marks the search keeps in bits 16-23 of the moves it makes.
constexpr uint32_t kMarkExtensionShift = 16;
constexpr uint32_t kMarkExtensionMask = 0x070000;
constexpr uint32_t kMarkFrontier = 0x080000;
constexpr uint32_t kMarkQuiescence = 0x100000;
constexpr uint32_t kMarkOneReplyCheck = 0x400000;
constexpr uint32_t kMarkThreat = 0x800000;
inline int MoveExtension(uint32_t move) { return static_cast<int>((move & kMarkExtensionMask) >> kMarkExtensionShift); }

// The triangular principal-variation table: row p the best line from ply p.
constexpr int kPvRow = 49;
extern uint32_t PvStore[kMaxPly][kPvRow];

// Nodes entered since the start of the search.
extern uint64_t Nodes;

int32_t Branch(int ply, int depth, int32_t alpha, int32_t beta);
int32_t Terminal(int ply, int depth, int32_t alpha, int32_t beta);
int32_t Leaf(int ply, int depth, int32_t alpha, int32_t beta);
int32_t MsBranch(int ply, int depth, int32_t alpha, int32_t beta);

// Node entry: clears the ply's line, counts the node, polls the host every
// 1,024 nodes and tests for a draw: 0 for a draw, else kNoValue.
int32_t NodeEnter(posi* p, int ply, int depth);
// Row ply of the line table becomes the move followed by row ply + 1.
void BestStore(uint32_t move, int ply);

// The driver's host poll, asked by node entry every 1,024 nodes; may leave
// the search by throwing SearchJump.
void CallHost(int ply, int depth);
struct SearchJump {
  int code;  // 1: finish with the best move so far; 2: abort
};
