// OBEMove: the book editor's move tree. Nodes in a growable array with
// parent, first-reply and next-alternative links; each node's move word
// keeps its OBK_NO_CONTINUATION and OBK_LAST_ALTERNATIVE bits in step with
// its links, so that a walk of the tree writes a valid pre-order book.
// Node 0 is the root (the initial position, no move). Freed slots are reused.
#pragma once

#include <cstdint>
#include <vector>

#include "opening_book_file.h"

// A tree-view item of the book window (the window's own handle type).
struct _TREEITEM;
using BookTreeItem = _TREEITEM*;

class OBEMove {
 public:
  static constexpr int kGrowthStep = 64;

  // Room for expectedMoves nodes, the root among them when there is any room.
  explicit OBEMove(int expectedMoves);

  int getMoveCount() const { return liveCount_ > 0 ? liveCount_ - 1 : 0; }
  int getCapacity() const { return static_cast<int>(nodes_.size()); }

  // Adds a node as the last reply of parent (-1: none) and returns its index,
  // or -1 when no slot can be had. A comment key of -1 gives the node a key
  // that no other node of this tree has had.
  int addMove(int commentKey, BOOKMOVE word, int parent, bool white);
  // Frees the slot (the neighbours' links are the caller's); 0, or -1.
  int deleteMove(int node);

  // -1 when out of range or free, or when there is no such link.
  int getChildIdx(int node) const;
  int getSiblingIdx(int node) const;
  int getParentIdx(int node) const;
  // Store a link and keep the node's link bit in step; the previous link, or
  // -1 out of range or free.
  int setChildIdx(int node, int child);
  int setSiblingIdx(int node, int sibling);

  int setMoveTreeItem(int node, BookTreeItem item);
  BookTreeItem getMoveTreeItem(int node) const;  // null when none
  // The comment key; -1 out of range, free, or the root.
  int getMoveBookMoveIndex(int node) const;
  // The move word, or -1 out of range or free.
  int getMoveBookMove(int node) const;
  int getMovePref(int node) const;  // weight class, -1 out of range or free
  int setMovePref(int node, int weightClass);
  bool isWhiteMove(int node) const;
  bool isRootMove(int node) const;
  bool isMoveDirty(int node) const;
  void setMoveDirty(int node);
  // Ancestors up to and including the root (a first move has 1); -1 out of
  // range or free.
  int getMoveDepth(int node) const;
  // Makes the line from the root to node the main line by rotating each
  // level's replies; returns the line's first move, -1 for the root or a
  // node out of range or free.
  int makePrimaryDescendent(int node);

 private:
  static constexpr std::uint8_t kInUse = 0x01;
  static constexpr std::uint8_t kRoot = 0x02;
  static constexpr std::uint8_t kWhite = 0x20;
  static constexpr std::uint8_t kChanged = 0x40;

  struct Node {
    std::int32_t commentKey = -1;
    BOOKMOVE word = 0;
    BookTreeItem item = nullptr;
    std::int32_t parent = -1;
    std::int32_t sibling = -1;
    std::int32_t child = -1;
    std::uint8_t flags = 0;
  };

  bool live(int node) const;
  // Stores a link and sets noneBit in the word exactly when it is -1.
  int setLink(int node, std::int32_t Node::*link, BOOKMOVE noneBit, int target);
  int findFreeSlot(int from) const;
  int takeSlot();
  int lastReply(int parent) const;

  std::vector<Node> nodes_;
  int liveCount_ = 0;
  int nextCommentKey_ = 0;
};
