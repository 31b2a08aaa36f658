/*
 * Tests trees made of nested lists: the data of each node is itself a list head, whose user header
 * holds the tree header and then the item's own bytes. ItemTree builds a small fixed tree with
 * tlistAdd and can print it as text, and one callback, Recorder::visit, serves walks and
 * destructions alike by logging names and answering from a table. The walk tests run as a
 * parameter table over a fresh tree; the others change a tree and compare the names the callback
 * saw, the shape that remains, or both.
 */
#include "tlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// User data of the test trees: a short name.
struct Item {
  char name[8];
};

Item itemNamed(const std::string& name) {
  // The zeroed item and the copy of at most 7 bytes leave a zero at the end of the name: A1x fits,
  // while a name of nine letters would keep its first seven.
  Item item{};
  std::strncpy(item.name, name.c_str(), sizeof item.name - 1);
  return item;
}

std::string nameOf(void* userData) { return static_cast<Item*>(userData)->name; }

LLISTHEAD* childrenOf(LLISTNODE* node) { return static_cast<LLISTHEAD*>(node->data); }

// Reads the same block that childrenOf sees as a list head, so the list head has to stay at the
// start of TLISTNODEDATA.
TLISTHEADER& treeHeaderOf(LLISTNODE* node) { return static_cast<TLISTNODEDATA*>(node->data)->tree; }

// The tree root{A{A1, A2}, B{B1}}.
class ItemTree {
 public:
  // The root has no node of its own, so its item cannot come from tlistAdd: the room for it is
  // asked for here and the bytes are copied in behind the tree header below.
  ItemTree() : root_(llistCreate(TLIST_HEADER_SIZE + sizeof(Item))) {
    const Item rootItem = itemNamed("root");
    std::memcpy(static_cast<char*>(llistUserHeader(root_)) + TLIST_HEADER_SIZE, &rootItem, sizeof rootItem);
    a_ = add(root_, "A");
    a1_ = add(childrenOf(a_), "A1");
    add(childrenOf(a_), "A2");
    b_ = add(root_, "B");
    add(childrenOf(b_), "B1");
  }
  ~ItemTree() { tlistDestroy(root_, nullptr, nullptr); }
  ItemTree(const ItemTree&) = delete;
  ItemTree& operator=(const ItemTree&) = delete;

  // Takes the root or childrenOf(node) as the parent; adding at the tail makes the order of the
  // calls the order of the siblings.
  static LLISTNODE* add(LLISTHEAD* parent, const std::string& name) {
    const Item item = itemNamed(name);
    return tlistAdd(parent, &item, sizeof item, LLIST_AT_TAIL);
  }
  // The names of the list's nodes, with their children in braces.
  static std::string shape(LLISTHEAD* list) {
    std::string text;
    for (LLISTNODE* node = list->head; node != nullptr; node = node->next) {
      if (!text.empty()) text += ",";
      LLISTHEAD* children = childrenOf(node);
      text += nameOf(static_cast<char*>(children->userHeader) + TLIST_HEADER_SIZE);
      if (children->count > 0) text += "{" + shape(children) + "}";
    }
    return text;
  }

  LLISTHEAD* root() const { return root_; }
  // The root, no longer destroyed by this object.
  LLISTHEAD* release() {
    LLISTHEAD* root = root_;
    root_ = nullptr;
    return root;
  }
  LLISTNODE* a() const { return a_; }
  LLISTNODE* a1() const { return a1_; }
  LLISTNODE* b() const { return b_; }

 private:
  LLISTHEAD* root_;
  LLISTNODE* a_;
  LLISTNODE* a1_;
  LLISTNODE* b_;
};

// Records each visit and answers as the table says (2 when it says
// nothing).
struct Recorder {
  std::map<std::string, int> answers;
  std::vector<std::string> visited;

  static int visit(void* userData, std::uint32_t size, void* parameter) {
    auto* recorder = static_cast<Recorder*>(parameter);
    EXPECT_EQ(size, sizeof(Item));
    const std::string name = nameOf(userData);
    recorder->visited.push_back(name);
    const auto answer = recorder->answers.find(name);
    // In a pre-order walk 2 goes on, 1 leaves out the descendants and 0 stops, so an empty table
    // lets a walk run to its end.
    return answer != recorder->answers.end() ? answer->second : 2;
  }
};

TEST(Tlist, DepthsCountFromTheRootsChildren) {
  ItemTree tree;
  EXPECT_EQ(treeHeaderOf(tree.a()).depth, 0);
  EXPECT_EQ(treeHeaderOf(tree.a()).parentList, tree.root());
  EXPECT_EQ(treeHeaderOf(tree.a1()).depth, 1);
  EXPECT_EQ(treeHeaderOf(tree.a1()).parentList, childrenOf(tree.a()));
  LLISTNODE* deep = ItemTree::add(childrenOf(tree.a1()), "A1x");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(treeHeaderOf(deep).depth, 2);
  EXPECT_EQ(ItemTree::shape(tree.root()), "A{A1{A1x},A2},B{B1}");
}

struct WalkCase {
  std::string name;
  unsigned int flags;
  std::map<std::string, int> answers;
  std::vector<std::string> visited;
  int result;
  friend void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }
};

class TlistWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(TlistWalk, VisitsInOrderAndObeysTheAnswers) {
  const WalkCase& c = GetParam();
  ItemTree tree;
  Recorder recorder{c.answers, {}};
  EXPECT_EQ(tlistWalker(tree.root(), Recorder::visit, &recorder, c.flags), c.result);
  EXPECT_EQ(recorder.visited, c.visited);
}

// In the third row A answers 1, so A1 and A2 are missing but B still follows. In post-order the
// children have been seen before their parent answers, so a 1 from A changes nothing, and a 0 from
// the root comes after all six visits and shows in the result alone.
INSTANTIATE_TEST_SUITE_P(
    Orders, TlistWalk,
    testing::Values(
        WalkCase{"PreOrder", 0, {}, {"root", "A", "A1", "A2", "B", "B1"}, 1},
        WalkCase{"PreOrderSkippingTheTop", TLIST_SKIP_TOP, {}, {"A", "A1", "A2", "B", "B1"}, 1},
        WalkCase{"PreOrderOneSkipsDescendants", 0, {{"A", 1}}, {"root", "A", "B", "B1"}, 1},
        WalkCase{"PreOrderZeroStops", 0, {{"A1", 0}}, {"root", "A", "A1"}, 0},
        WalkCase{"PreOrderZeroAtTheTopStops", 0, {{"root", 0}}, {"root"}, 0},
        WalkCase{"PostOrder", TLIST_POSTORDER, {}, {"A1", "A2", "A", "B1", "B", "root"}, 1},
        WalkCase{"PostOrderSkippingTheTop", TLIST_POSTORDER | TLIST_SKIP_TOP, {}, {"A1", "A2", "A", "B1", "B"}, 1},
        WalkCase{"PostOrderOneGoesOn", TLIST_POSTORDER, {{"A", 1}}, {"A1", "A2", "A", "B1", "B", "root"}, 1},
        WalkCase{"PostOrderZeroStops", TLIST_POSTORDER, {{"A2", 0}}, {"A1", "A2"}, 0},
        WalkCase{"PostOrderZeroAtTheTop", TLIST_POSTORDER, {{"root", 0}}, {"A1", "A2", "A", "B1", "B", "root"}, 0}),
    [](const testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

TEST(Tlist, WalkerWithoutListOrCallback) {
  // With no list there is nothing to visit, so the null recorder is not touched and the walk
  // counts as complete; a missing callback answers 0.
  EXPECT_EQ(tlistWalker(nullptr, Recorder::visit, nullptr, 0), 1);
  ItemTree tree;
  EXPECT_EQ(tlistWalker(tree.root(), nullptr, nullptr, 0), 0);
}

TEST(Tlist, RemovingANodeDestroysItsSubtreeFirstToLast) {
  ItemTree tree;
  Recorder destroyed;
  EXPECT_EQ(tlistRemove(tree.root(), 0, LLIST_FROM_HEAD, Recorder::visit, &destroyed), 1);
  EXPECT_EQ(destroyed.visited, (std::vector<std::string>{"A", "A1", "A2"}));
  EXPECT_EQ(ItemTree::shape(tree.root()), "B{B1}");
  destroyed.visited.clear();
  EXPECT_EQ(tlistRemove(tree.root(), 1, LLIST_FROM_HEAD, Recorder::visit, &destroyed), 0);
  EXPECT_TRUE(destroyed.visited.empty());
}

TEST(Tlist, RemoveSpecificNeedsANodeOfTheList) {
  ItemTree tree;
  Recorder destroyed;
  // A1 lies below the root but in A's list, and a node must belong to the very list that is
  // passed.
  EXPECT_EQ(tlistRemoveSpecific(tree.root(), tree.a1(), Recorder::visit, &destroyed), 0);
  EXPECT_EQ(tlistRemoveSpecific(tree.root(), nullptr, Recorder::visit, &destroyed), 0);
  EXPECT_TRUE(destroyed.visited.empty());
  EXPECT_EQ(tlistRemoveSpecific(childrenOf(tree.a()), tree.a1(), Recorder::visit, &destroyed), 1);
  EXPECT_EQ(destroyed.visited, (std::vector<std::string>{"A1"}));
  EXPECT_EQ(ItemTree::shape(tree.root()), "A{A2},B{B1}");
}

TEST(Tlist, ClearChildrenKeepsTheChildrenAndFreesTheirDescendants) {
  ItemTree tree;
  Recorder destroyed;
  EXPECT_EQ(tlistClearChildren(tree.root(), Recorder::visit, &destroyed), 1);
  // The callback hears of the whole tree, the root and the kept children included, though A and B
  // stay as nodes and lose just their own children.
  EXPECT_EQ(destroyed.visited, (std::vector<std::string>{"root", "A", "A1", "A2", "B", "B1"}));
  EXPECT_EQ(ItemTree::shape(tree.root()), "A,B");
  EXPECT_EQ(tlistClearChildren(nullptr, Recorder::visit, &destroyed), 0);
}

TEST(Tlist, DestroyVisitsEveryNode) {
  Recorder destroyed;
  ItemTree tree;
  EXPECT_EQ(tlistDestroy(tree.release(), Recorder::visit, &destroyed), nullptr);
  EXPECT_EQ(destroyed.visited, (std::vector<std::string>{"root", "A", "A1", "A2", "B", "B1"}));
}

TEST(Tlist, AddAfterPlacesBehindTheReferenceOrLast) {
  ItemTree tree;
  const Item item = itemNamed("C");
  ASSERT_NE(tlistAddAfter(tree.root(), tree.a(), &item, sizeof item), nullptr);
  EXPECT_EQ(ItemTree::shape(tree.root()), "A{A1,A2},C,B{B1}");
  const Item last = itemNamed("D");
  // A1 is no node of the root's list, so D goes to the end instead of being refused.
  ASSERT_NE(tlistAddAfter(tree.root(), tree.a1(), &last, sizeof last), nullptr);
  EXPECT_EQ(ItemTree::shape(tree.root()), "A{A1,A2},C,B{B1},D");
}

TEST(Tlist, AddRefusesMissingDataAndListsThatAreNoTree) {
  ItemTree tree;
  const Item item = itemNamed("X");
  EXPECT_EQ(tlistAdd(tree.root(), nullptr, sizeof item, LLIST_AT_TAIL), nullptr);
  EXPECT_EQ(tlistAdd(tree.root(), &item, 0, LLIST_AT_TAIL), nullptr);
  EXPECT_EQ(tlistAdd(nullptr, &item, sizeof item, LLIST_AT_TAIL), nullptr);
  LLISTHEAD* plain = llistCreate(4);
  EXPECT_EQ(tlistAdd(plain, &item, sizeof item, LLIST_AT_TAIL), nullptr);
  llistDestroy(plain);
  EXPECT_EQ(ItemTree::shape(tree.root()), "A{A1,A2},B{B1}");
}

}  // namespace
