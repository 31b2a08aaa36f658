// The move tree of a game: the main line with its alternatives at every ply,
// and a cursor, the current node, that says which position of the tree the
// game's board shows. The tree stores its own copies of the moves and knows
// nothing of boards or rules; its callers make and take back the moves.
//
// Of the children of a node the first continues the main line, the others
// are its alternatives in chain order. The cursor's index is the ply of the
// current node (0 at the start position); the operations keep it by
// counting.
//
// Nodes come from pool blocks of 4,096 slots; a deleted node's slot is not
// reused until the whole tree is destroyed.
//
// Every operation accepts a missing tree and then does nothing (no move, or
// kMoveTreeMissing where a number is returned). Only MLtraverseBreadthFirst
// takes the tree's lock itself; other callers that share a tree with a
// worker thread hold it with MLlockList around their work (it is
// re-entrant).
#pragma once

#include <cstdint>
#include <mutex>

#include "chess_move.h"

struct MoveNodePool;

struct _MNODE {
  _MNODE* parent;      // the node of the previous ply; the header's root for the first ply
  _MNODE* nextAlt;     // the next node of the same ply below the same parent
  _MNODE* firstChild;  // the main-line continuation
  CHESSMOVE* move;     // owned copy
};

struct _LLIST {
  _MNODE root;  // stands for the start position: only firstChild is used
  _MNODE* current;  // the node whose move was made last; null at the start position
  std::int32_t currentIndex;
  MoveNodePool* pools;  // the newest pool block first
  std::recursive_mutex lock;
};

inline constexpr int kMoveNodePoolSlots = 4096;

// Results of the operations that return a number.
inline constexpr int kMoveTreeAtStart = -1;
inline constexpr int kMoveTreeMissing = -3;
inline constexpr int kMoveTreeDamaged = -4;  // a node missing from its parent's chain

// Construction and lifetime.
_LLIST* MLcreateList();  // null when memory runs out
void MLdestroyList(_LLIST* list);
// A copy of the whole tree, same shape and order of alternatives, each move
// with its own texts, the cursor at the source's index along the copy's main
// line; null when memory runs out.
_LLIST* MLcreateMoveListCopy(_LLIST* source);
void MLlockList(_LLIST* list);
void MLunlockList(_LLIST* list);

// Cursor and reading.
int MLgetCurMoveIndex(const _LLIST* list);
CHESSMOVE* MLget(_LLIST* list);
CHESSMOVE* MLsetFirst(_LLIST* list);
CHESSMOVE* MLsetNext(_LLIST* list);
CHESSMOVE* MLgetNext(_LLIST* list);
// To the parent; at a first-ply node to the start position (no move).
CHESSMOVE* MLsetPrev(_LLIST* list);
// The n-th main-line node (0: the start position); nothing changes when the
// main line is shorter.
CHESSMOVE* MLsetByIndex(_LLIST* list, int index);
// The current node's move when index is the current index, else the n-th
// main-line move.
CHESSMOVE* MLgetByIndex(_LLIST* list, int index);
int MLgetCount(const _LLIST* list);  // main-line moves

// Alternatives at the current node's ply.
int MLgetAltCount(const _LLIST* list);  // nodes after the current one in its chain; -1 at the start
// The next alternative becomes the main line of its ply and current; the
// chain is rotated, so the nodes before it follow the ones after it (A, B,
// C, D with A current gives B, C, D, A). The index stays.
CHESSMOVE* MLsetNextAlt(_LLIST* list);
// The i-th node of the current ply (0 the main line) becomes current
// without reordering. When the chain is shorter, no move, and the cursor
// stays on its last node.
CHESSMOVE* MLsetIthAlt(_LLIST* list, int i);
CHESSMOVE* MLgetIthAlt(_LLIST* list, int i);

// Adding; the move is only read. Each returns the current move afterwards,
// or none (with the tree unchanged) for a missing move or when memory runs
// out.
//
// Below the current node, as the main line: an equal child is rotated to the
// front of its chain (A, B, C, D with C equal gives C, D, A, B); otherwise a
// new node goes in front. Index plus one.
CHESSMOVE* MLadd(_LLIST* list, const CHESSMOVE* move);
// The same, keeping the main line: an equal child just becomes current,
// otherwise a new node is appended to the chain.
CHESSMOVE* MLaddAppended(_LLIST* list, const CHESSMOVE* move);
// Beside the current node, as the main line of its ply, as MLadd does one
// ply up; the index stays. At the start position it is MLadd.
CHESSMOVE* MLaddAlt(_LLIST* list, const CHESSMOVE* move);
// Merges a move history from the start position so that it becomes the main
// line; the cursor ends on its last move (the start position for a count
// below 1). 0 when memory ran out on the way (the moves merged so far
// stay), else 1; nothing for a missing array.
int MLsetFromHistoryArray(_LLIST* list, const CHESSMOVE* moves, int count);

// Deletes the current node with everything after it; its parent becomes
// current. 0, kMoveTreeAtStart, kMoveTreeMissing or kMoveTreeDamaged.
int MLdelete(_LLIST* list);

// Visits, under the tree's lock, the current node and, recursively, its
// later alternatives and then its continuation: a pre-order in which every
// node's later alternatives come before its continuation. The visitor gets
// the node's move, its continuation's and its next alternative's (or
// null); returning 0 skips that node's later alternatives and
// continuation. Nothing is visited at the start position.
using MoveTreeVisitor = int (*)(void* context, CHESSMOVE* move, CHESSMOVE* continuation, CHESSMOVE* alternative);
void MLtraverseBreadthFirst(_LLIST* list, MoveTreeVisitor visitor, void* context);

// Reading whole lines without moving the cursor. Each returns the line's
// length and writes its first capacity moves (from the first ply on) to
// out, which may be null for capacity 0.
//
// The main line.
int MLgetMainLine(_LLIST* list, CHESSMOVE** out, int capacity);
// The line through the cursor: the moves from the start position to the
// current node, then the current node's main-line continuation.
int MLgetCurrentLine(_LLIST* list, CHESSMOVE** out, int capacity);
