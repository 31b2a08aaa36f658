// The move tree: its edge cases on small fixtures, and thousands of random
// operations checked step by step against a plain tree of vectors that
// follows the rules as stated (rotations, appends, deletions, the history
// merge, the cursor and its index).
#include "move_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "game_test_support.h"

namespace {

using gametest::treeMove;

// A tree's shape as text: each node's squares, its alternatives in chain
// order within one level of brackets, its continuation after a colon.
void appendShape(const _MNODE* first, std::string& text) {
  // An empty chain still writes its brackets, so a tree without moves reads "[]". Depth comes from
  // the recursion: a node's continuation is written in full before its next alternative, as in
  // "[1-1:[7-7 1-4] 1-2]", where 7-7 and 1-4 are both answers to 1-1.
  text += "[";
  for (const _MNODE* node = first; node != nullptr; node = node->nextAlt) {
    text += std::to_string(node->move->from) + "-" + std::to_string(node->move->to);
    if (node->firstChild != nullptr) {
      text += ":";
      appendShape(node->firstChild, text);
    }
    if (node->nextAlt != nullptr) text += " ";
  }
  text += "]";
}

// Starts at the root's first child because the root stands for the start position and has no move
// to print. The cursor does not show in the text, so tests compare it separately with cursorPath
// or the index.
std::string shapeOf(const _LLIST* list) {
  std::string text;
  appendShape(list->root.firstChild, text);
  return text;
}

// The cursor as the positions in their chains from the first ply down.
std::vector<int> cursorPath(const _LLIST* list) {
  // Climbs from the cursor through the parents and inserts each position at the front, which turns
  // the climb into first-ply-first order. At the start position the path is empty; on 1-2 in "[9-9
  // 1-1 1-2]" it is {2}.
  std::vector<int> path;
  for (const _MNODE* node = list->current; node != nullptr && node != &list->root; node = node->parent) {
    int position = 0;
    // Siblings are linked forwards only here, so the position is counted from the parent's first
    // child. The loop relies on the node being in its parent's chain; otherwise it would run off
    // the end.
    for (const _MNODE* sibling = node->parent->firstChild; sibling != node; sibling = sibling->nextAlt) ++position;
    path.insert(path.begin(), position);
  }
  return path;
}

// A chain A, B, C, D below the start position, A (1-1) current.
class ChainFixture : public gametest::ServicesTest {
 protected:
  // MLadd puts a new move at the front of its chain, so adding 4, 3, 2, 1 gives the order 1, 2, 3,
  // 4. MLsetPrev returns to the start position before each add; without it the moves would become
  // one line four plies deep. The first MLsetPrev meets an empty tree and changes nothing.
  void SetUp() override {
    list = MLcreateList();
    for (int to : {4, 3, 2, 1}) {
      MLsetPrev(list);
      MLadd(list, &moves[to]);
    }
  }
  void TearDown() override { MLdestroyList(list); }

  // The array index equals the move's second square, so moves[3] is 1-3. moves[0] is not put in
  // the chain by SetUp; it serves as a move the first ply does not have.
  CHESSMOVE moves[5] = {treeMove(1, 0), treeMove(1, 1), treeMove(1, 2), treeMove(1, 3), treeMove(1, 4)};
  _LLIST* list = nullptr;
};

// From the start position, 1-3 is found at position 2 of the chain. The whole chain turns until it
// leads, so 1-1 and 1-2 wrap round behind 1-4 instead of 1-3 alone being pulled out. The cursor
// lands on the first node, which has three alternatives after it.
TEST_F(ChainFixture, AddingAnEqualLaterMoveRotatesItToTheFront) {
  MLsetPrev(list);
  ASSERT_EQ(shapeOf(list), "[1-1 1-2 1-3 1-4]");
  EXPECT_EQ(MLadd(list, &moves[3])->to, 3);
  EXPECT_EQ(shapeOf(list), "[1-3 1-4 1-1 1-2]");
  EXPECT_EQ(MLgetCurMoveIndex(list), 1);
  EXPECT_EQ(MLgetAltCount(list), 3);
}

// Stepping from 1-1 to 1-2 makes 1-2 the main line and sends 1-1 to the end; the ply stays the
// same, so the index does too.
TEST_F(ChainFixture, NextAlternativeRotatesTheChainByOne) {
  EXPECT_EQ(MLsetNextAlt(list)->to, 2);
  EXPECT_EQ(shapeOf(list), "[1-2 1-3 1-4 1-1]");
  EXPECT_EQ(MLgetCurMoveIndex(list), 1);
  // Position 3 is now 1-1, the last node. MLsetIthAlt moves the cursor without turning the chain,
  // which is what lets the next call meet the end of the chain.
  MLsetIthAlt(list, 3);
  EXPECT_EQ(MLsetNextAlt(list), nullptr);  // the last of its chain has no next alternative
  EXPECT_EQ(shapeOf(list), "[1-2 1-3 1-4 1-1]");
}

// The equal move already leads its chain, so the rotation is by zero and the shape stays as it
// was. The index goes 2, back to 1, and to 2 again.
TEST_F(ChainFixture, AddingTheCurrentContinuationOnlyMovesOn) {
  MLadd(list, &moves[0]);  // 1-0 below 1-1
  MLsetPrev(list);
  const std::string before = shapeOf(list);
  EXPECT_EQ(MLadd(list, &moves[0])->to, 0);
  EXPECT_EQ(shapeOf(list), before);
  EXPECT_EQ(MLgetCurMoveIndex(list), 2);
}

// MLadd and MLaddAppended differ in where a new move goes: x leads the chain, y ends it. Both make
// the new move current, which is why the alternative count after y is 0.
TEST_F(ChainFixture, NewMovesBecomeTheMainLineOrAreAppended) {
  const CHESSMOVE x = treeMove(9, 9);
  MLsetPrev(list);
  MLadd(list, &x);
  EXPECT_EQ(shapeOf(list), "[9-9 1-1 1-2 1-3 1-4]");
  MLsetPrev(list);
  const CHESSMOVE y = treeMove(8, 8);
  MLaddAppended(list, &y);
  EXPECT_EQ(shapeOf(list), "[9-9 1-1 1-2 1-3 1-4 8-8]");
  EXPECT_EQ(MLgetCurMoveIndex(list), 1);
  EXPECT_EQ(MLgetAltCount(list), 0);
  MLsetPrev(list);
  // 1-2 is at position 2, behind 9-9 and 1-1. Unlike MLadd, the appended form leaves the order
  // alone when it finds an equal move, so the cursor path is {2} and not {0}.
  MLaddAppended(list, &moves[2]);  // an equal move just becomes current
  EXPECT_EQ(shapeOf(list), "[9-9 1-1 1-2 1-3 1-4 8-8]");
  EXPECT_EQ(cursorPath(list), std::vector<int>{2});
}

// The alternative is a sibling of the current move, on the same ply, so the index stays 2 while
// the cursor changes node. The second call finds 1-4 behind 7-7 and rotates it to the front, as
// MLadd would do one ply further down.
TEST_F(ChainFixture, AlternativesGoBesideTheCurrentMoveWithoutChangingTheIndex) {
  MLadd(list, &moves[4]);  // ply 2 below 1-1
  const CHESSMOVE x = treeMove(7, 7);
  EXPECT_EQ(MLaddAlt(list, &x)->to, 7);
  EXPECT_EQ(shapeOf(list), "[1-1:[7-7 1-4] 1-2 1-3 1-4]");
  EXPECT_EQ(MLgetCurMoveIndex(list), 2);
  EXPECT_EQ(MLaddAlt(list, &moves[4])->to, 4);
  EXPECT_EQ(shapeOf(list), "[1-1:[1-4 7-7] 1-2 1-3 1-4]");
}

// The line is 1-1, 1-2, 1-3 before MLsetFirst puts the cursor back on 1-1. Deleting it removes its
// continuation as well, and the cursor goes to its parent, here the start position.
TEST_F(ChainFixture, DeletingTheMainLinePromotesItsFirstAlternative) {
  MLadd(list, &moves[2]);
  MLadd(list, &moves[3]);
  MLsetFirst(list);
  EXPECT_EQ(MLdelete(list), 0);
  EXPECT_EQ(shapeOf(list), "[1-2 1-3 1-4]");
  EXPECT_EQ(MLget(list), nullptr);
  EXPECT_EQ(MLgetCurMoveIndex(list), 0);
  // The start position itself cannot be deleted; the call answers a code of its own. The count of
  // 1 then is the new main line, 1-2 alone, and not the three nodes left in the tree.
  EXPECT_EQ(MLdelete(list), kMoveTreeAtStart);
  EXPECT_EQ(MLgetCount(list), 1);
}

TEST_F(ChainFixture, TraversalSkipsOnlyWhatTheVisitorRefuses) {
  // 1-1 continues with 2-2 (then 3-3) and has the alternative 2-5 below it.
  const CHESSMOVE a = treeMove(2, 5), b = treeMove(2, 2), c = treeMove(3, 3);
  // 2-5 goes in first and 2-2 is then added in front of it, giving "[2-2 2-5]" below 1-1; 3-3
  // follows 2-2 because the cursor is still there.
  MLadd(list, &a);
  MLsetPrev(list);
  MLadd(list, &b);
  MLadd(list, &c);
  MLsetByIndex(list, 1);
  struct Visit {
    std::vector<std::string> order;
  } visit;
  MLtraverseBreadthFirst(
      list,
      [](void* context, CHESSMOVE* move, CHESSMOVE*, CHESSMOVE*) {
        // The lambda captures nothing, so its state has to come in through the context pointer.
        // Answering 0 refuses a move, and 1 lets the walk go on.
        auto* state = static_cast<Visit*>(context);
        state->order.push_back(std::to_string(move->from) + "-" + std::to_string(move->to));
        return move->from == 1 && move->to == 2 ? 0 : 1;
      },
      &visit);
  // 1-2 is refused: its later alternatives 1-3, 1-4 are skipped, but 1-1's
  // continuation is still walked.
  EXPECT_EQ(visit.order, (std::vector<std::string>{"1-1", "1-2", "2-2", "2-5", "3-3"}));
}

// Positions count from 0 at the front of the chain, not from the cursor: with the cursor on 1-4,
// position 0 is still 1-1. The four nodes have positions 0 to 3, so 4 is already outside.
TEST_F(ChainFixture, IthAlternativeBeyondTheChainStopsOnItsLastNode) {
  EXPECT_EQ(MLsetIthAlt(list, 2)->to, 3);
  // A null answer does not mean that the cursor stayed put: it has moved to 1-4, the last node.
  // MLgetIthAlt below only looks and leaves the cursor where it is.
  EXPECT_EQ(MLsetIthAlt(list, 9), nullptr);
  EXPECT_EQ(MLget(list)->to, 4);
  EXPECT_EQ(MLgetIthAlt(list, 0)->to, 1);
  EXPECT_EQ(MLgetIthAlt(list, 4), nullptr);
  EXPECT_EQ(shapeOf(list), "[1-1 1-2 1-3 1-4]");
}

// Null has two meanings here. MLsetNext at the end of the line and MLsetByIndex beyond it fail and
// keep the cursor, while MLsetPrev from the first ply and MLsetByIndex(0) succeed and answer null
// because the start position has no move.
TEST_F(ChainFixture, CursorMovesStopAtTheEnds) {
  EXPECT_EQ(MLsetNext(list), nullptr);  // end of the line
  EXPECT_EQ(MLgetCurMoveIndex(list), 1);
  EXPECT_EQ(MLsetByIndex(list, 2), nullptr);
  EXPECT_EQ(MLget(list)->to, 1);
  EXPECT_EQ(MLsetPrev(list), nullptr);
  EXPECT_EQ(MLgetCurMoveIndex(list), 0);
  EXPECT_EQ(MLsetPrev(list), nullptr);
  EXPECT_EQ(MLgetAltCount(list), kMoveTreeAtStart);
  EXPECT_EQ(MLsetNext(list)->to, 1);
  EXPECT_EQ(MLsetByIndex(list, 0), nullptr);
  EXPECT_EQ(MLgetCurMoveIndex(list), 0);
}

// An empty tree and a missing one must stay distinguishable: the count is 0 for the first and
// kMoveTreeMissing for the second.
TEST(MoveTree, EmptyAndMissingTrees) {
  _LLIST* list = MLcreateList();
  EXPECT_EQ(MLgetCount(list), 0);
  EXPECT_EQ(MLsetFirst(list), nullptr);
  EXPECT_EQ(MLsetNext(list), nullptr);
  EXPECT_EQ(MLget(list), nullptr);
  EXPECT_EQ(MLgetCurMoveIndex(list), 0);
  EXPECT_EQ(MLadd(list, nullptr), nullptr);
  MLdestroyList(list);

  const CHESSMOVE move = treeMove(1, 2);
  EXPECT_EQ(MLgetCurMoveIndex(nullptr), kMoveTreeMissing);
  EXPECT_EQ(MLgetCount(nullptr), kMoveTreeMissing);
  EXPECT_EQ(MLgetAltCount(nullptr), kMoveTreeMissing);
  EXPECT_EQ(MLdelete(nullptr), kMoveTreeMissing);
  EXPECT_EQ(MLadd(nullptr, &move), nullptr);
  EXPECT_EQ(MLcreateMoveListCopy(nullptr), nullptr);
  // These three have no answer to compare; the test passes if they return.
  MLlockList(nullptr);
  MLunlockList(nullptr);
  MLdestroyList(nullptr);
}

// Before the merge the chain is "[1-2 1-1:[2-1]]", because b was added in front of a. The history
// a, c agrees with the tree all the way, so no node is added: the first chain only turns to bring
// 1-1 to the front.
TEST(MoveTree, HistoryMergeMakesTheHistoryTheMainLine) {
  _LLIST* list = MLcreateList();
  const CHESSMOVE a = treeMove(1, 1), b = treeMove(1, 2), c = treeMove(2, 1), d = treeMove(2, 2);
  for (const CHESSMOVE* move : {&a, &c}) MLadd(list, move);
  MLsetByIndex(list, 0);
  MLadd(list, &b);  // [b a:[c]]
  const CHESSMOVE agreeing[] = {a, c};
  MLsetFromHistoryArray(list, agreeing, 2);
  EXPECT_EQ(shapeOf(list), "[1-1:[2-1] 1-2]");
  EXPECT_EQ(MLgetCurMoveIndex(list), 2);
  // The history leaves the tree at its second move: 2-2 is not below 1-1, so it is put in front of
  // 2-1. Its own chain is empty, so 1-2 simply becomes its continuation, and the index ends at the
  // history's length of 3.
  const CHESSMOVE leaving[] = {a, d, b};
  MLsetFromHistoryArray(list, leaving, 3);
  EXPECT_EQ(shapeOf(list), "[1-1:[2-2:[1-2] 2-1] 1-2]");
  EXPECT_EQ(MLgetCurMoveIndex(list), 3);
  // A history of no moves leaves the cursor at the start position.
  MLsetFromHistoryArray(list, leaving, 0);
  EXPECT_EQ(MLgetCurMoveIndex(list), 0);
  MLdestroyList(list);
}

class MoveTreeMemory : public gametest::ServicesTest {};

TEST_F(MoveTreeMemory, TheNodeAfter4096TakesASecondPoolBlock) {
  _LLIST* list = MLcreateList();
  const CHESSMOVE move = treeMove(3, 4);
  const std::size_t blockSize = kMoveNodePoolSlots * sizeof(_MNODE);
  // Each add goes one ply deeper, below a node without continuation, so the equal moves are never
  // matched with each other and each takes a new node. The root is part of the list itself and
  // uses no pool slot, so exactly kMoveNodePoolSlots moves fit the first block.
  for (int i = 0; i < kMoveNodePoolSlots; ++i) MLadd(list, &move);
  // Counting only allocations of a block's size or more keeps the small ones, such as the move
  // records, out of the figure.
  EXPECT_EQ(services.allocationsOfAtLeast(blockSize), 1);
  MLadd(list, &move);
  EXPECT_EQ(services.allocationsOfAtLeast(blockSize), 2);
  EXPECT_EQ(MLgetCount(list), kMoveNodePoolSlots + 1);
  MLdestroyList(list);
  EXPECT_EQ(services.liveBlocks(), 0u);
}

TEST_F(MoveTreeMemory, AFailedAddLeavesTheTreeAsItWas) {
  _LLIST* list = MLcreateList();
  CHESSMOVE annotated = treeMove(1, 1);
  char comment[] = "a comment";
  annotated.annotations[0] = comment;
  MLadd(list, &annotated);
  MLsetPrev(list);
  const std::string shape = shapeOf(list);
  const std::size_t blocks = services.liveBlocks();
  const CHESSMOVE fresh[] = {treeMove(5, 5), treeMove(6, 6)};
  // The tree holds its own copy of the record, so changing the caller's move leaves the stored 1-1
  // alone. The new first square keeps MLadd from finding an equal move, which would need no
  // allocation.
  annotated.from = 2;  // a new move whose text cannot be copied
  struct Case {
    const char* name;
    CHESSMOVE* (*add)(_LLIST*, const CHESSMOVE*);
    const CHESSMOVE* move;
    // Counted from 1 after the failure is armed. The pool block exists already, so a plain move's
    // first allocation is its record; for the annotated move the record succeeds and the second,
    // its text, fails, so the record has to be freed again.
    long failingAllocation;
  } cases[] = {
      {"record copy", MLadd, &fresh[0], 1},
      {"text copy", MLadd, &annotated, 2},
      {"appended", MLaddAppended, &fresh[1], 1},
      {"alternative", MLaddAlt, &fresh[0], 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    services.failAllocationsFrom(test.failingAllocation);
    EXPECT_EQ(test.add(list, test.move), nullptr);
    services.allowAllocations();
    EXPECT_EQ(shapeOf(list), shape);
    EXPECT_EQ(MLget(list), nullptr);
    EXPECT_EQ(MLgetCurMoveIndex(list), 0);
    EXPECT_EQ(services.liveBlocks(), blocks);
  }
  // A pool block that cannot be had: the move's copy is given back.
  for (int i = 1; i < kMoveNodePoolSlots; ++i) MLaddAppended(list, &fresh[0]);
  MLsetByIndex(list, 0);
  const std::string full = shapeOf(list);
  const std::size_t fullBlocks = services.liveBlocks();
  // Only allocations as large as a block fail, so the record of 6-6 can still be copied before the
  // block is refused. The block count shows whether that copy was freed.
  services.failAllocationsOfAtLeast(kMoveNodePoolSlots * sizeof(_MNODE));
  EXPECT_EQ(MLadd(list, &fresh[1]), nullptr);
  services.allowAllocations();
  EXPECT_EQ(shapeOf(list), full);
  EXPECT_EQ(services.liveBlocks(), fullBlocks);
  MLdestroyList(list);
}

TEST_F(MoveTreeMemory, CopiesKeepShapeOrderTextsAndIndex) {
  _LLIST* list = MLcreateList();
  CHESSMOVE moves[] = {treeMove(1, 1), treeMove(2, 2), treeMove(3, 3), treeMove(4, 4)};
  char comment[] = "keep me";
  moves[3].annotations[1] = comment;
  for (const CHESSMOVE& move : moves) MLadd(list, &move);
  MLsetByIndex(list, 2);
  MLaddAlt(list, &moves[0]);
  MLadd(list, &moves[3]);
  MLsetByIndex(list, 3);
  _LLIST* copy = MLcreateMoveListCopy(list);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(shapeOf(copy), shapeOf(list));
  EXPECT_EQ(MLgetCurMoveIndex(copy), 3);
  EXPECT_EQ(cursorPath(copy), cursorPath(list));
  const CHESSMOVE* copied = MLgetByIndex(copy, 3);
  ASSERT_NE(copied->annotations[1], nullptr);
  // Different addresses with equal characters: the copy owns its text, so destroying one tree does
  // not take the other's.
  EXPECT_NE(copied->annotations[1], MLgetByIndex(list, 3)->annotations[1]);
  EXPECT_STREQ(copied->annotations[1], "keep me");
  MLdestroyList(copy);

  // Every allocation of the copy failing in turn: no copy, nothing left over.
  const std::size_t blocks = services.liveBlocks();
  // Lets the first allocation fail, then the second, and so on. The loop ends when the failing
  // number lies beyond the last allocation a copy needs, since that copy then succeeds.
  for (long failing = 1;; ++failing) {
    services.failAllocationsFrom(failing);
    copy = MLcreateMoveListCopy(list);
    services.allowAllocations();
    if (copy != nullptr) {
      EXPECT_GT(failing, 8);  // header, pool block, six records, the texts
      MLdestroyList(copy);
      break;
    }
    EXPECT_EQ(services.liveBlocks(), blocks);
  }
  MLdestroyList(list);
}

// The same rules on plain vectors: node 0 is the start position.
class ReferenceTree {
 public:
  // Nodes refer to each other by their index in nodes_. The children stand in chain order with the
  // main line at the front. A deleted node is taken out of its parent's list but stays in nodes_,
  // so the indices of the others remain valid.
  struct Node {
    int from;
    int to;
    int parent;
    std::vector<int> children;
  };

  void add(int from, int to) {
    addBelow(current_, from, to);
    ++index_;
  }
  void addAppended(int from, int to) {
    int found = findIn(nodes_[current_].children, from, to);
    if (found < 0) {
      found = newNode(current_, from, to);
      nodes_[current_].children.push_back(found);
    }
    current_ = found;
    ++index_;
  }
  // At the start position there is no move to stand beside, so this is a plain add and the index
  // rises by one. Elsewhere the new move shares the current ply and the index stays.
  void addAlt(int from, int to) {
    if (current_ == 0) return add(from, to);
    addBelow(nodes_[current_].parent, from, to);
  }
  void setNext() {
    if (nodes_[current_].children.empty()) return;
    current_ = nodes_[current_].children.front();
    ++index_;
  }
  void setPrev() {
    if (current_ == 0) return;
    current_ = nodes_[current_].parent;
    index_ = current_ == 0 ? 0 : index_ - 1;
  }
  void setByIndex(int index) {
    if (index < 0) return;
    // Walks with a local node and sets the cursor only when the whole way exists, so an index
    // beyond the main line leaves both current_ and index_ unchanged.
    int node = 0;
    for (int i = 0; i < index; ++i) {
      if (nodes_[node].children.empty()) return;
      node = nodes_[node].children.front();
    }
    current_ = node;
    index_ = index;
  }
  void setNextAlt() {
    if (current_ == 0) return;
    std::vector<int>& chain = siblings();
    const auto at = std::find(chain.begin(), chain.end(), current_);
    if (at + 1 == chain.end()) return;
    // The cursor is taken before the rotation, since afterwards the same iterator points at
    // another node. From B in A B C D the cursor goes to C and the chain becomes C D A B.
    current_ = *(at + 1);
    std::rotate(chain.begin(), at + 1, chain.end());
  }
  void setIthAlt(int i) {
    if (current_ == 0) return;
    const std::vector<int>& chain = siblings();
    // A position beyond the chain is cut to the last node: 4 in a chain of three gives position 2.
    // The order is not changed.
    current_ = chain[std::min<std::size_t>(static_cast<std::size_t>(i), chain.size() - 1)];
  }
  void erase() {
    if (current_ == 0) return;
    std::vector<int>& chain = siblings();
    chain.erase(std::find(chain.begin(), chain.end(), current_));
    // setPrev still reads the erased node's parent; that works because the node itself stays in
    // nodes_.
    setPrev();
  }
  // The history becomes the main line: where it agrees the chain is rotated
  // so the agreeing node leads; where it leaves the tree, the chain is
  // rotated by all but one node and the new move put in front.
  void merge(const std::vector<std::pair<int, int>>& history) {
    current_ = 0;
    index_ = 0;
    for (auto [from, to] : history) {
      std::vector<int>& chain = nodes_[current_].children;
      const int found = findIn(chain, from, to);
      // Handled first because the rotation below needs at least one node: end() - 1 of an empty
      // chain is no valid position.
      if (chain.empty()) {
        add(from, to);
        continue;
      }
      // When the move is missing, the last node is brought to the front before the new one is
      // inserted: A B C becomes C A B and then X C A B.
      const auto position = found >= 0 ? std::find(chain.begin(), chain.end(), found) : chain.end() - 1;
      std::rotate(chain.begin(), position, chain.end());
      if (found < 0) {
        const int added = newNode(current_, from, to);
        // The chain is looked up again through nodes_ because newNode may have moved the storage
        // that the reference above points into.
        nodes_[current_].children.insert(nodes_[current_].children.begin(), added);
      }
      current_ = nodes_[current_].children.front();
      ++index_;
    }
  }

  std::string shape() const {
    std::string text;
    appendShape(0, text);
    return text;
  }
  int index() const { return index_; }
  std::vector<int> cursorPath() const {
    std::vector<int> path;
    for (int node = current_; node != 0; node = nodes_[node].parent) {
      const std::vector<int>& chain = nodes_[nodes_[node].parent].children;
      path.insert(path.begin(), static_cast<int>(std::find(chain.begin(), chain.end(), node) - chain.begin()));
    }
    return path;
  }
  int mainLineLength() const {
    int length = 0;
    // Follows the first children from the start position, wherever the cursor is, to match
    // MLgetCount.
    for (int node = 0; !nodes_[node].children.empty(); node = nodes_[node].children.front()) ++length;
    return length;
  }
  int alternativesAfterCurrent() const {
    if (current_ == 0) return kMoveTreeAtStart;
    const std::vector<int>& chain = nodes_[nodes_[current_].parent].children;
    // Counts only the nodes behind the cursor: at position 1 in a chain of four the answer is 2.
    return static_cast<int>(chain.end() - std::find(chain.begin(), chain.end(), current_)) - 1;
  }

 private:
  // References into nodes_ do not survive a new node.
  int newNode(int parent, int from, int to) {
    nodes_.push_back(Node{from, to, parent, {}});
    return static_cast<int>(nodes_.size()) - 1;
  }
  int findIn(const std::vector<int>& chain, int from, int to) const {
    for (int node : chain)
      if (nodes_[node].from == from && nodes_[node].to == to) return node;
    // The answer is a node's index in nodes_, not its position in the chain, so callers search the
    // chain again when they need the position. 0 is never found this way, as the start position is
    // in no chain.
    return -1;
  }
  void addBelow(int parent, int from, int to) {
    std::vector<int>& chain = nodes_[parent].children;
    const int found = findIn(chain, from, to);
    if (found >= 0) {
      // An equal move is brought to the front by turning the chain, so A B C D with C found
      // becomes C D A B. The index is left to the callers, since add goes a ply deeper and addAlt
      // does not.
      std::rotate(chain.begin(), std::find(chain.begin(), chain.end(), found), chain.end());
      current_ = found;
    } else {
      current_ = newNode(parent, from, to);
      nodes_[parent].children.insert(nodes_[parent].children.begin(), current_);
    }
  }
  // Needs a cursor below the start position. Node 0 has itself as parent, so there it would give
  // the first ply's chain; the callers return early in that case.
  std::vector<int>& siblings() { return nodes_[nodes_[current_].parent].children; }
  // Must write the same text as the free function of this name, down to the spaces and the colon,
  // because the two strings are compared directly.
  void appendShape(int node, std::string& text) const {
    text += "[";
    const std::vector<int>& chain = nodes_[node].children;
    for (std::size_t i = 0; i < chain.size(); ++i) {
      const Node& child = nodes_[chain[i]];
      text += std::to_string(child.from) + "-" + std::to_string(child.to);
      if (!child.children.empty()) {
        text += ":";
        appendShape(chain[i], text);
      }
      if (i + 1 < chain.size()) text += " ";
    }
    text += "]";
  }

  std::vector<Node> nodes_{Node{0, 0, 0, {}}};
  int current_ = 0;
  int index_ = 0;
};

TEST(MoveTree, RandomOperationsFollowTheReferenceTree) {
  // The fixed seed repeats the same operations on each run, so the step number in a failure
  // message can be reached again.
  std::mt19937 random(20240611);
  const auto pick = [&random](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };
  _LLIST* list = MLcreateList();
  ReferenceTree reference;
  for (int step = 0; step < 4000; ++step) {
    // Few distinct moves, so that equal moves meet often.
    const int from = pick(3), to = pick(4);
    const CHESSMOVE move = treeMove(from, to);
    // The ranges set the weights: of 100 values, 34 add a move in one of three ways, 10 delete, 3
    // merge a history and 7 copy the tree.
    const int operation = pick(100);
    std::string name;
    if (operation < 18) {
      name = "add", MLadd(list, &move), reference.add(from, to);
    } else if (operation < 26) {
      name = "appended", MLaddAppended(list, &move), reference.addAppended(from, to);
    } else if (operation < 34) {
      name = "alternative", MLaddAlt(list, &move), reference.addAlt(from, to);
    } else if (operation < 46) {
      name = "next", MLsetNext(list), reference.setNext();
    } else if (operation < 60) {
      name = "previous", MLsetPrev(list), reference.setPrev();
    } else if (operation < 66) {
      // Gives -1 to 10, so that negative indices and ones beyond a short main line are tried too.
      const int index = pick(12) - 1;
      name = "by index", MLsetByIndex(list, index), reference.setByIndex(index);
    } else if (operation < 74) {
      name = "next alternative", MLsetNextAlt(list), reference.setNextAlt();
    } else if (operation < 80) {
      const int i = pick(5);
      name = "ith alternative", MLsetIthAlt(list, i), reference.setIthAlt(i);
    } else if (operation < 90) {
      name = "delete", MLdelete(list), reference.erase();
    } else if (operation < 93) {
      CHESSMOVE history[8];
      std::vector<std::pair<int, int>> pairs;
      // At most seven moves, which fit the array of eight; none at all is possible and tests the
      // empty history.
      for (int i = pick(8); i > 0; --i) {
        pairs.emplace_back(pick(3), pick(4));
        history[pairs.size() - 1] = treeMove(pairs.back().first, pairs.back().second);
      }
      name = "history", MLsetFromHistoryArray(list, history, static_cast<int>(pairs.size()));
      reference.merge(pairs);
    } else {
      name = "copy";
      _LLIST* copy = MLcreateMoveListCopy(list);
      ASSERT_EQ(shapeOf(copy), reference.shape());
      MLdestroyList(list);
      list = copy;
      // A copy keeps the index, but its cursor is on the main line at that depth. If the cursor
      // was on a side alternative before, the reference has to move to the main line as well, or
      // the paths compared below would differ.
      reference.setByIndex(MLgetCurMoveIndex(list));
    }
    SCOPED_TRACE("step " + std::to_string(step) + ": " + name);
    // These stop the test at the first difference; once the two trees disagree, later steps would
    // only repeat the same failure.
    ASSERT_EQ(shapeOf(list), reference.shape());
    ASSERT_EQ(cursorPath(list), reference.cursorPath());
    ASSERT_EQ(MLgetCurMoveIndex(list), reference.index());
    ASSERT_EQ(MLgetCount(list), reference.mainLineLength());
    ASSERT_EQ(MLgetAltCount(list), reference.alternativesAfterCurrent());
  }
  MLdestroyList(list);
}

}  // namespace
