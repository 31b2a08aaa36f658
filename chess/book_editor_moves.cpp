// The book editor's move tree.
#include "book_editor_moves.h"

#include <new>

// Stores the moves as nodes of one vector, where an index names a node and -1 means none, so links
// stay valid when the vector grows. addMove gets its slot from takeSlot and hangs the node behind
// the parent's last reply. The link setters share setLink, and the getters test live() first, so a
// freed or out-of-range index gives a failure value. liveCount_ counts the slots in use, the root
// included, and has to change together with the kInUse flags.
OBEMove::OBEMove(int expectedMoves) {
  if (expectedMoves <= 0) return;
  nodes_.resize(static_cast<std::size_t>(expectedMoves));
  Node& root = nodes_[0];
  root.flags = kInUse | kRoot;
  liveCount_ = 1;
}

bool OBEMove::live(int node) const {
  return node >= 0 && node < getCapacity() && (nodes_[static_cast<std::size_t>(node)].flags & kInUse);
}

int OBEMove::findFreeSlot(int from) const {
  for (int k = from; k < getCapacity(); ++k)
    if (!(nodes_[static_cast<std::size_t>(k)].flags & kInUse)) return k;
  return -1;
}

int OBEMove::takeSlot() {
  // While no slot has been freed, the nodes fill the vector from the front and index liveCount_ is
  // the first free one, so the search ends at once. With 10 live nodes in 64 slots it starts at
  // 10.
  const int start = liveCount_ < getCapacity() ? liveCount_ : 0;
  int slot = findFreeSlot(start);
  if (slot >= 0) return slot;
  // After deletions the free slots can all lie below start, so a second search covers the front.
  if (start != 0) return findFreeSlot(0);
  const int oldCapacity = getCapacity();
  try {
    nodes_.resize(nodes_.size() + kGrowthStep);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // Growth happens only when the old slots are all taken, so the search gives the first new one:
  // index 64 when 64 slots became 128.
  return findFreeSlot(oldCapacity > 0 ? oldCapacity - 1 : 0);
}

int OBEMove::lastReply(int parent) const {
  int last = getChildIdx(parent);
  // The step limit ends the walk even if the sibling links form a ring.
  for (int steps = 0; last >= 0 && getSiblingIdx(last) >= 0 && steps < getCapacity(); ++steps)
    last = getSiblingIdx(last);
  return last;
}

int OBEMove::addMove(int commentKey, BOOKMOVE word, int parent, bool white) {
  const int k = takeSlot();
  if (k < 0) return -1;
  // Taken only after takeSlot, because growing the vector moves the nodes and would leave an
  // earlier reference dangling.
  Node& node = nodes_[static_cast<std::size_t>(k)];
  node = Node{};
  node.flags = static_cast<std::uint8_t>(kInUse | (white ? kWhite : 0));
  node.commentKey = commentKey >= 0 ? commentKey : nextCommentKey_;
  // Keeps the counter above the highest key handed in: after a key of 7 the next automatic key is
  // 8.
  if (node.commentKey >= nextCommentKey_) nextCommentKey_ = node.commentKey + 1;
  node.word = word;
  node.parent = parent;
  ++liveCount_;
  if (live(parent)) {
    const int last = lastReply(parent);
    if (last < 0)
      setChildIdx(parent, k);
    else
      setSiblingIdx(last, k);
  }
  return k;
}

int OBEMove::deleteMove(int node) {
  if (node < 0 || node >= getCapacity()) return -1;
  Node& slot = nodes_[static_cast<std::size_t>(node)];
  // Freeing a slot that is already free still returns 0 but must not lower the count again.
  if (slot.flags & kInUse) --liveCount_;
  slot = Node{};
  return 0;
}

int OBEMove::getChildIdx(int node) const { return live(node) ? nodes_[static_cast<std::size_t>(node)].child : -1; }

int OBEMove::getSiblingIdx(int node) const {
  return live(node) ? nodes_[static_cast<std::size_t>(node)].sibling : -1;
}

int OBEMove::getParentIdx(int node) const { return live(node) ? nodes_[static_cast<std::size_t>(node)].parent : -1; }

int OBEMove::setLink(int node, std::int32_t Node::*link, BOOKMOVE noneBit, int target) {
  if (!live(node)) return -1;
  Node& slot = nodes_[static_cast<std::size_t>(node)];
  const int previous = slot.*link;
  slot.*link = target;
  slot.word = target < 0 ? (slot.word | noneBit) : (slot.word & ~noneBit);
  return previous;
}

int OBEMove::setChildIdx(int node, int child) { return setLink(node, &Node::child, OBK_NO_CONTINUATION, child); }

int OBEMove::setSiblingIdx(int node, int sibling) {
  return setLink(node, &Node::sibling, OBK_LAST_ALTERNATIVE, sibling);
}

int OBEMove::setMoveTreeItem(int node, BookTreeItem item) {
  if (!live(node)) return -1;
  nodes_[static_cast<std::size_t>(node)].item = item;
  return 0;
}

BookTreeItem OBEMove::getMoveTreeItem(int node) const {
  return live(node) ? nodes_[static_cast<std::size_t>(node)].item : nullptr;
}

int OBEMove::getMoveBookMoveIndex(int node) const {
  return live(node) ? nodes_[static_cast<std::size_t>(node)].commentKey : -1;
}

int OBEMove::getMoveBookMove(int node) const { return live(node) ? nodes_[static_cast<std::size_t>(node)].word : -1; }

int OBEMove::getMovePref(int node) const {
  return live(node) ? bookWeightClass(nodes_[static_cast<std::size_t>(node)].word) : -1;
}

int OBEMove::setMovePref(int node, int weightClass) {
  if (!live(node)) return -1;
  BOOKMOVE& word = nodes_[static_cast<std::size_t>(node)].word;
  word = withBookWeightClass(word, weightClass);
  return 0;
}

bool OBEMove::isWhiteMove(int node) const { return live(node) && (nodes_[static_cast<std::size_t>(node)].flags & kWhite); }

bool OBEMove::isRootMove(int node) const { return live(node) && (nodes_[static_cast<std::size_t>(node)].flags & kRoot); }

bool OBEMove::isMoveDirty(int node) const {
  return live(node) && (nodes_[static_cast<std::size_t>(node)].flags & kChanged);
}

void OBEMove::setMoveDirty(int node) {
  if (live(node)) nodes_[static_cast<std::size_t>(node)].flags |= kChanged;
}

int OBEMove::getMoveDepth(int node) const {
  if (!live(node)) return -1;
  int depth = 0;
  for (int at = getParentIdx(node); at >= 0 && depth < getCapacity(); at = getParentIdx(at)) ++depth;
  return depth;
}

int OBEMove::makePrimaryDescendent(int node) {
  // The root has no siblings to rotate and no parent to climb to.
  if (!live(node) || isRootMove(node)) return -1;
  int x = node;
  for (int steps = 0; steps < getCapacity(); ++steps) {
    const int parent = getParentIdx(x);
    if (!live(parent)) return -1;
    const int first = getChildIdx(parent);
    if (first != x) {
      int before = first;
      while (before >= 0 && getSiblingIdx(before) != x) before = getSiblingIdx(before);
      if (before < 0) return -1;  // x is not among its parent's replies
      // The tail must be found before the list is cut, or the walk would stop at the cut. For
      // replies a, b, x, c the next steps end the list at b, link c to a and make x the first
      // child, giving x, c, a, b.
      const int last = lastReply(parent);
      setSiblingIdx(before, -1);
      setSiblingIdx(last, first);
      setChildIdx(parent, x);
    }
    // The level below the root is done, so x is the first move of the line.
    if (isRootMove(parent)) return x;
    x = parent;
  }
  return -1;
}
