/*
 * Keeps chess moves as linked nodes, with a cursor that reading, adding and deleting start from.
 * The start position has two forms: the cursor is null there, while the embedded root is the
 * parent of the first ply, and cursorNode turns the one into the other. Adding looks for an equal
 * move in the parent's chain before taking a slot, so merged lines share nodes. A deleted node's
 * move is freed at once, but its slot stays in its pool block until the tree is destroyed.
 */
#include "move_tree.h"

#include <new>
#include <utility>
#include <vector>

#include "game_allocator.h"

struct MoveNodePool {
  _MNODE slots[kMoveNodePoolSlots];
  std::uint32_t used;  // slots handed out, in slot order
  MoveNodePool* next;  // the next older block
};

namespace {

// A node slot from the newest pool block, a new block when it is full;
// null when no block can be had.
_MNODE* takeNodeSlot(_LLIST& list) {
  // Only the newest block can have free slots, since another is opened only when it is full: the
  // 4,097th node of a tree starts the second block.
  if (list.pools == nullptr || list.pools->used == kMoveNodePoolSlots) {
    auto* block = static_cast<MoveNodePool*>(gameAllocate(sizeof(MoveNodePool)));
    if (block == nullptr) return nullptr;
    block->next = list.pools;
    list.pools = block;
  }
  return &list.pools->slots[list.pools->used++];
}

// A detached node holding a copy of the move. The copy is made before a
// slot is taken, so a failure leaves the tree as it was.
_MNODE* newNode(_LLIST& list, const CHESSMOVE& move) {
  CHESSMOVE* copy = MVcreateMoveCopy(&move);
  if (copy == nullptr) return nullptr;
  _MNODE* node = takeNodeSlot(list);
  if (node == nullptr) {
    MVdelMove(copy);
    return nullptr;
  }
  *node = _MNODE{nullptr, nullptr, nullptr, copy};
  return node;
}

_MNODE& cursorNode(_LLIST& list) { return list.current != nullptr ? *list.current : list.root; }

// Writes *before only on a match, and then null when the match is already first; before itself may
// be null when the caller needs no predecessor.
_MNODE* findEqualChild(const _MNODE& parent, const CHESSMOVE& move, _MNODE** before) {
  _MNODE* previous = nullptr;
  for (_MNODE* child = parent.firstChild; child != nullptr; previous = child, child = child->nextAlt) {
    if (MVcmpMoves(child->move, &move)) {
      if (before != nullptr) *before = previous;
      return child;
    }
  }
  return nullptr;
}

_MNODE* lastInChain(_MNODE* node) {
  while (node->nextAlt != nullptr) node = node->nextAlt;
  return node;
}

// Rotates the parent's chain so that node comes first: the nodes after it
// follow it, then the ones that stood before it (previous is the node just
// before it, null when it is first already).
void rotateToFront(_MNODE& parent, _MNODE* node, _MNODE* previous) {
  if (previous == nullptr) return;
  // Cut before joining: with A, B, C, D and node C this leaves A, B and C, D, and then D is linked
  // to A. Without the cut, B would still lead to C and the chain would be a ring.
  previous->nextAlt = nullptr;
  lastInChain(node)->nextAlt = parent.firstChild;
  parent.firstChild = node;
}

void makeCurrent(_LLIST& list, _MNODE* node, int indexChange) {
  list.current = node;
  list.currentIndex += indexChange;
}

// Adds below parent as the main line (MLadd's rule) and makes it current.
CHESSMOVE* addAsMainLine(_LLIST& list, _MNODE& parent, const CHESSMOVE& move, int indexChange) {
  _MNODE* previous = nullptr;
  _MNODE* node = findEqualChild(parent, move, &previous);
  if (node != nullptr) {
    rotateToFront(parent, node, previous);
  } else {
    node = newNode(list, move);
    // Nothing has been linked so far, so a failed allocation leaves chain and cursor as they were.
    if (node == nullptr) return nullptr;
    node->parent = &parent;
    node->nextAlt = parent.firstChild;
    parent.firstChild = node;
  }
  makeCurrent(list, node, indexChange);
  return node->move;
}

// Frees the moves of node's subtree (the node itself included) and clears
// their links; the slots stay in their blocks.
void freeSubtree(_MNODE* node) {
  std::vector<_MNODE*> pending{node};
  while (!pending.empty()) {
    _MNODE* next = pending.back();
    pending.pop_back();
    // Only children are pushed, so the starting node's own alternatives survive.
    for (_MNODE* child = next->firstChild; child != nullptr; child = child->nextAlt) pending.push_back(child);
    // The slot is emptied right after this because freeTree goes over the used slots again and
    // would free a stale move twice.
    MVdelMove(next->move);
    *next = _MNODE{};
  }
}

// Unlinks the node from its parent's chain (its next alternative taking its
// place) and frees it with everything below it.
int removeNode(_MNODE* node) {
  _MNODE* parent = node->parent;
  if (parent == nullptr) return kMoveTreeDamaged;
  // link is the address of the pointer that leads to the node, so a first child and a later
  // alternative are unlinked the same way.
  _MNODE** link = &parent->firstChild;
  while (*link != nullptr && *link != node) link = &(*link)->nextAlt;
  if (*link == nullptr) return kMoveTreeDamaged;
  *link = node->nextAlt;
  freeSubtree(node);
  return 0;
}

void freeTree(_LLIST* list) {
  for (MoveNodePool* block = list->pools; block != nullptr;) {
    for (std::uint32_t i = 0; i < block->used; ++i) MVdelMove(block->slots[i].move);
    MoveNodePool* older = block->next;
    gameRelease(block);
    block = older;
  }
  // The list was built by placement new in memory from gameAllocate, so its destructor, which ends
  // the mutex, has to be called by hand. No thread may hold the lock by then.
  list->~_LLIST();
  gameRelease(list);
}

// Copies the children of every source node below the matching copy, level
// by level, keeping the order of each chain.
bool copyNodes(_LLIST& copy, const _LLIST& source) {
  // Each pair is a source node and its copy, whose children are still to be made. Pairing the
  // roots gives first-ply copies the new tree's root as parent, which MLsetPrev and MLdelete
  // compare against.
  std::vector<std::pair<const _MNODE*, _MNODE*>> pending{{&source.root, &copy.root}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    _MNODE** link = &to->firstChild;
    for (const _MNODE* child = from->firstChild; child != nullptr; child = child->nextAlt) {
      _MNODE* node = newNode(copy, *child->move);
      if (node == nullptr) return false;
      node->parent = to;
      *link = node;
      link = &node->nextAlt;
      pending.emplace_back(child, node);
    }
  }
  return true;
}

// Index 3 takes two steps from the first ply. An index below 1 would also give the first node, so
// the callers sort those out beforehand.
_MNODE* mainLineNode(_LLIST& list, int index) {
  _MNODE* node = list.root.firstChild;
  for (int i = 1; node != nullptr && i < index; ++i) node = node->firstChild;
  return node;
}

// Writes the moves of a first-child chain starting at node into out from
// position `at`; returns the position after the chain.
int writeContinuation(const _MNODE* node, CHESSMOVE** out, int capacity, int at) {
  // Counting goes on past capacity, so the result is the full length: five moves with capacity 3
  // fill three entries and return 5.
  for (; node != nullptr; node = node->firstChild, ++at)
    if (at < capacity) out[at] = node->move;
  return at;
}

}  // namespace

_LLIST* MLcreateList() {
  void* block = gameAllocate(sizeof(_LLIST));
  if (block == nullptr) return nullptr;
  // The empty braces clear the links and the index, which makes an empty tree at the start
  // position.
  return new (block) _LLIST{};
}

void MLdestroyList(_LLIST* list) {
  if (list != nullptr) freeTree(list);
}

_LLIST* MLcreateMoveListCopy(_LLIST* source) {
  if (source == nullptr) return nullptr;
  _LLIST* copy = MLcreateList();
  if (copy == nullptr) return nullptr;
  if (!copyNodes(*copy, *source)) {
    MLdestroyList(copy);
    return nullptr;
  }
  // A cursor on an alternative at ply 5 becomes the main-line node of ply 5 in the copy; when the
  // main line is shorter, the copy stays at the start position.
  if (source->currentIndex >= 0) MLsetByIndex(copy, source->currentIndex);
  return copy;
}

void MLlockList(_LLIST* list) {
  if (list != nullptr) list->lock.lock();
}

void MLunlockList(_LLIST* list) {
  if (list != nullptr) list->lock.unlock();
}

int MLgetCurMoveIndex(const _LLIST* list) { return list != nullptr ? list->currentIndex : kMoveTreeMissing; }

CHESSMOVE* MLget(_LLIST* list) { return list != nullptr && list->current != nullptr ? list->current->move : nullptr; }

CHESSMOVE* MLsetFirst(_LLIST* list) {
  if (list == nullptr || list->root.firstChild == nullptr) return nullptr;
  list->current = list->root.firstChild;
  list->currentIndex = 1;
  return list->current->move;
}

CHESSMOVE* MLsetNext(_LLIST* list) {
  if (list == nullptr) return nullptr;
  _MNODE* next = cursorNode(*list).firstChild;
  if (next == nullptr) return nullptr;
  makeCurrent(*list, next, +1);
  return next->move;
}

CHESSMOVE* MLgetNext(_LLIST* list) {
  if (list == nullptr) return nullptr;
  _MNODE* next = cursorNode(*list).firstChild;
  return next != nullptr ? next->move : nullptr;
}

CHESSMOVE* MLsetPrev(_LLIST* list) {
  if (list == nullptr || list->current == nullptr) return nullptr;
  _MNODE* parent = list->current->parent;
  // Null is returned both on arriving at the start position and when already there, so a caller
  // needs the index from before to tell them apart.
  if (parent == &list->root) {
    list->current = nullptr;
    list->currentIndex = 0;
    return nullptr;
  }
  makeCurrent(*list, parent, -1);
  return parent->move;
}

CHESSMOVE* MLsetByIndex(_LLIST* list, int index) {
  if (list == nullptr || index < 0) return nullptr;
  if (index == 0) {
    list->current = nullptr;
    list->currentIndex = 0;
    return nullptr;
  }
  _MNODE* node = mainLineNode(*list, index);
  if (node == nullptr) return nullptr;
  list->current = node;
  list->currentIndex = index;
  return node->move;
}

CHESSMOVE* MLgetByIndex(_LLIST* list, int index) {
  if (list == nullptr || index < 1) return nullptr;
  // With the cursor on an alternative at ply 4, index 4 gives that move, but index 3 gives the
  // main line's, which need not lead to it.
  if (index == list->currentIndex && list->current != nullptr) return list->current->move;
  _MNODE* node = mainLineNode(*list, index);
  return node != nullptr ? node->move : nullptr;
}

int MLgetCount(const _LLIST* list) {
  if (list == nullptr) return kMoveTreeMissing;
  int count = 0;
  for (const _MNODE* node = list->root.firstChild; node != nullptr; node = node->firstChild) ++count;
  return count;
}

int MLgetAltCount(const _LLIST* list) {
  if (list == nullptr) return kMoveTreeMissing;
  if (list->current == nullptr) return kMoveTreeAtStart;
  int count = 0;
  for (const _MNODE* node = list->current->nextAlt; node != nullptr; node = node->nextAlt) ++count;
  return count;
}

CHESSMOVE* MLsetNextAlt(_LLIST* list) {
  if (list == nullptr || list->current == nullptr || list->current->nextAlt == nullptr) return nullptr;
  _MNODE* next = list->current->nextAlt;
  // The current node stands just before next, so it serves as previous: with B current, A, B, C, D
  // becomes C, D, A, B.
  rotateToFront(*next->parent, next, list->current);
  list->current = next;
  return next->move;
}

CHESSMOVE* MLsetIthAlt(_LLIST* list, int i) {
  if (list == nullptr || list->current == nullptr || i < 0) return nullptr;
  _MNODE* node = list->current->parent->firstChild;
  for (; i > 0 && node->nextAlt != nullptr; --i) node = node->nextAlt;
  // The cursor moves even when the chain is too short: asking for 5 among three nodes stops at the
  // last with i still 3, which gives null.
  list->current = node;
  return i == 0 ? node->move : nullptr;
}

CHESSMOVE* MLgetIthAlt(_LLIST* list, int i) {
  if (list == nullptr || list->current == nullptr || i < 0) return nullptr;
  _MNODE* node = list->current->parent->firstChild;
  for (; i > 0 && node != nullptr; --i) node = node->nextAlt;
  return node != nullptr ? node->move : nullptr;
}

CHESSMOVE* MLadd(_LLIST* list, const CHESSMOVE* move) {
  if (list == nullptr || move == nullptr) return nullptr;
  return addAsMainLine(*list, cursorNode(*list), *move, +1);
}

CHESSMOVE* MLaddAppended(_LLIST* list, const CHESSMOVE* move) {
  if (list == nullptr || move == nullptr) return nullptr;
  _MNODE& parent = cursorNode(*list);
  _MNODE* node = findEqualChild(parent, *move, nullptr);
  if (node == nullptr) {
    node = newNode(*list, *move);
    if (node == nullptr) return nullptr;
    node->parent = &parent;
    if (parent.firstChild == nullptr) parent.firstChild = node;
    else lastInChain(parent.firstChild)->nextAlt = node;
  }
  makeCurrent(*list, node, +1);
  return node->move;
}

CHESSMOVE* MLaddAlt(_LLIST* list, const CHESSMOVE* move) {
  if (list == nullptr || move == nullptr) return nullptr;
  if (list->current == nullptr) return MLadd(list, move);
  return addAsMainLine(*list, *list->current->parent, *move, 0);
}

int MLsetFromHistoryArray(_LLIST* list, const CHESSMOVE* moves, int count) {
  if (list == nullptr || moves == nullptr) return 0;
  list->current = nullptr;
  list->currentIndex = 0;
  for (int i = 0; i < count; ++i) {
    const CHESSMOVE& wanted = moves[i];
    const CHESSMOVE* next = MLsetNext(list);
    if (next == nullptr) {
      if (MLadd(list, &wanted) == nullptr) return 0;
      continue;
    }
    if (MVcmpMoves(next, &wanted)) continue;
    bool found = false;
    // MLsetNext left the cursor on the first node of the chain, so the count covers the whole
    // rest. Without a match the rotations stay: A, B, C ends as C, A, B, and MLaddAlt puts the new
    // move before C.
    for (int rotations = MLgetAltCount(list); rotations > 0 && !found; --rotations)
      found = MVcmpMoves(MLsetNextAlt(list), &wanted);
    if (!found && MLaddAlt(list, &wanted) == nullptr) return 0;
  }
  return 1;
}

int MLdelete(_LLIST* list) {
  if (list == nullptr) return kMoveTreeMissing;
  _MNODE* node = list->current;
  if (node == nullptr) return kMoveTreeAtStart;
  // Taken now because removeNode clears the node's links.
  _MNODE* parent = node->parent;
  const int result = removeNode(node);
  if (result != 0) return result;
  if (parent == &list->root) {
    list->current = nullptr;
    list->currentIndex = 0;
  } else {
    makeCurrent(*list, parent, -1);
  }
  return 0;
}

void MLtraverseBreadthFirst(_LLIST* list, MoveTreeVisitor visitor, void* context) {
  if (list == nullptr || visitor == nullptr) return;
  std::lock_guard<std::recursive_mutex> hold(list->lock);
  std::vector<_MNODE*> pending;
  // Alternatives standing before the current node are not reached, since the walk only follows
  // nextAlt and firstChild.
  if (list->current != nullptr) pending.push_back(list->current);
  while (!pending.empty()) {
    _MNODE* node = pending.back();
    pending.pop_back();
    CHESSMOVE* continuation = node->firstChild != nullptr ? node->firstChild->move : nullptr;
    CHESSMOVE* alternative = node->nextAlt != nullptr ? node->nextAlt->move : nullptr;
    if (visitor(context, node->move, continuation, alternative) == 0) continue;
    // The alternative's walk comes first, so it goes on top.
    if (node->firstChild != nullptr) pending.push_back(node->firstChild);
    // With alternative B and continuation C after A, the order is A, then B with what follows it,
    // then C.
    if (node->nextAlt != nullptr) pending.push_back(node->nextAlt);
  }
}

int MLgetMainLine(_LLIST* list, CHESSMOVE** out, int capacity) {
  if (list == nullptr) return 0;
  return writeContinuation(list->root.firstChild, out, capacity, 0);
}

int MLgetCurrentLine(_LLIST* list, CHESSMOVE** out, int capacity) {
  if (list == nullptr) return 0;
  int depth = 0;
  // The depth is counted first because the parent links run backwards; the second loop then fills
  // from the end, so depth 4 with capacity 2 writes only entries 1 and 0.
  for (const _MNODE* node = list->current; node != nullptr && node != &list->root; node = node->parent) ++depth;
  int at = depth;
  for (const _MNODE* node = list->current; at > 0; node = node->parent)
    if (--at < capacity) out[at] = node->move;
  return writeContinuation(cursorNode(*list).firstChild, out, capacity, depth);
}
