/*
 * Checks the behaviour of a doubly linked list with a cursor, called through its C-style llist
 * functions. Cases run on an IntList, which owns one list, reads it back as a vector and verifies
 * the links while doing so. Adding and seeking are driven by tables that give the starting values,
 * the cursor and the expected outcome; finding, walking, removing and clearing have tests of their
 * own. A final run applies the same pseudo-random operations to the list and to a ListModel, and
 * compares values and cursor after each step.
 */
#include "llist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A list of ints whose nodes are read back head to tail (checking the
// backward links on the way) and whose cursor is read as its value.
class IntList {
 public:
  explicit IntList(std::uint32_t userHeaderSize = 0) : list_(llistCreate(userHeaderSize)) {}
  ~IntList() { llistDestroy(list_); }
  IntList(const IntList&) = delete;
  IntList& operator=(const IntList&) = delete;

  LLISTHEAD* get() const { return list_; }
  // Gives the address of the copy inside the new node, or null when the list refuses the position.
  int* add(int value, int position) { return static_cast<int*>(llistAdd(list_, &value, sizeof value, position)); }
  // Gives the first match from the head, or null when the value is absent; the case
  // GivenNodeMissingFails relies on that null. The payload is read as an int, so the list must
  // hold nothing else.
  LLISTNODE* nodeOf(int value) const {
    for (LLISTNODE* node = list_->head; node != nullptr; node = node->next) {
      if (*static_cast<int*>(node->data) == value) return node;
    }
    return nullptr;
  }
  // Writes the cursor field directly, so the setup does not depend on llistSeek. An absent value
  // would leave the list without a cursor.
  void makeCurrent(int value) { list_->current = nodeOf(value); }

  // Uses EXPECT because the ASSERT macros need a function returning void. After the loop, previous
  // is the last node reached, or null for an empty list, which is what tail must equal.
  std::vector<int> values() const {
    std::vector<int> values;
    const LLISTNODE* previous = nullptr;
    for (LLISTNODE* node = list_->head; node != nullptr; node = node->next) {
      EXPECT_EQ(node->previous, previous);
      EXPECT_EQ(node->data, node + 1) << "the data copy lies in the node's block";
      values.push_back(*static_cast<int*>(node->data));
      previous = node;
    }
    EXPECT_EQ(list_->tail, previous);
    EXPECT_EQ(list_->count, values.size());
    return values;
  }
  // The cursor's value; -1 without a cursor.
  int current() const { return list_->current != nullptr ? *static_cast<int*>(list_->current->data) : -1; }

 private:
  // Owned: created in the constructor and destroyed in the destructor, so copying is deleted to
  // prevent a second destroy.
  LLISTHEAD* list_;
};

// Appending keeps the order of the vector. In a list that starts empty, the first value becomes
// current and remains so while the others follow.
IntList& filled(IntList& list, const std::vector<int>& values) {
  for (int value : values) list.add(value, LLIST_AT_TAIL);
  return list;
}

struct AddCase {
  std::string name;
  std::vector<int> before;
  int cursor;  // value made current first (-1: leave it)
  int position;
  bool atNode;  // llistAddAtNode relative to `reference`
  // Value looked up with nodeOf; unused when atNode is false.
  int reference;
  bool added;
  std::vector<int> after;
  int cursorAfter;
  // GoogleTest finds this by argument-dependent lookup and prints the case name in failure
  // messages.
  friend void PrintTo(const AddCase& c, std::ostream* out) { *out << c.name; }
};

class LlistAdd : public testing::TestWithParam<AddCase> {};

// The inserted 99 occurs in none of the starting lists, so its place in the result is unambiguous.
// Both ways of adding answer null on failure, which reduces them to one flag.
TEST_P(LlistAdd, PlacesTheNodeByItsPositionCode) {
  const AddCase& c = GetParam();
  IntList list;
  filled(list, c.before);
  if (c.cursor >= 0) list.makeCurrent(c.cursor);
  int value = 99;
  const bool added = c.atNode ? llistAddAtNode(list.get(), &value, sizeof value, list.nodeOf(c.reference),
                                               c.position) != nullptr
                              : list.add(value, c.position) != nullptr;
  EXPECT_EQ(added, c.added);
  EXPECT_EQ(list.values(), c.after);
  EXPECT_EQ(list.current(), c.cursorAfter);
}

// The cursor follows its node, not its index: with {1, 2, 3} and 2 current, adding before it gives
// {1, 99, 2, 3} and 2 is still current. In an empty list the new node becomes current. A null
// reference node fails for a relative position but does not matter for the tail.
INSTANTIATE_TEST_SUITE_P(
    Positions, LlistAdd,
    testing::Values(
        AddCase{"HeadCode", {1, 2, 3}, 2, LLIST_AT_HEAD, false, 0, true, {99, 1, 2, 3}, 2},
        AddCase{"AfterCurrent", {1, 2, 3}, 2, LLIST_AFTER_CURRENT, false, 0, true, {1, 2, 99, 3}, 2},
        AddCase{"AfterCurrentTail", {1, 2, 3}, 3, LLIST_AFTER_CURRENT, false, 0, true, {1, 2, 3, 99}, 3},
        AddCase{"TailCode", {1, 2, 3}, 2, LLIST_AT_TAIL, false, 0, true, {1, 2, 3, 99}, 2},
        AddCase{"BeforeCurrent", {1, 2, 3}, 2, LLIST_BEFORE_CURRENT, false, 0, true, {1, 99, 2, 3}, 2},
        AddCase{"BeforeCurrentHead", {1, 2, 3}, 1, LLIST_BEFORE_CURRENT, false, 0, true, {99, 1, 2, 3}, 1},
        AddCase{"BeforeCurrentIntoEmpty", {}, -1, LLIST_BEFORE_CURRENT, false, 0, true, {99}, 99},
        AddCase{"AfterCurrentIntoEmpty", {}, -1, LLIST_AFTER_CURRENT, false, 0, true, {99}, 99},
        AddCase{"UnknownCodeFails", {1, 2}, 1, 4, false, 0, false, {1, 2}, 1},
        AddCase{"NegativeCodeFails", {1, 2}, 1, -1, false, 0, false, {1, 2}, 1},
        AddCase{"AfterGivenTail", {1, 2, 3}, 1, LLIST_AFTER_CURRENT, true, 3, true, {1, 2, 3, 99}, 1},
        AddCase{"BeforeGivenHead", {1, 2, 3}, 3, LLIST_BEFORE_CURRENT, true, 1, true, {99, 1, 2, 3}, 3},
        AddCase{"GivenNodeMissingFails", {1, 2}, 1, LLIST_AFTER_CURRENT, true, 7, false, {1, 2}, 1},
        AddCase{"GivenNodeIgnoredForTail", {1, 2}, 1, LLIST_AT_TAIL, true, 7, true, {1, 2, 99}, 1}),
    [](const testing::TestParamInfo<AddCase>& info) { return info.param.name; });

TEST(Llist, CopiesTheDataAndAcceptsEmptyData) {
  IntList list;
  const char text[] = "seven bytes";
  // The size includes the terminating zero, so the copy can be compared as a C string.
  auto* copy = static_cast<char*>(llistAdd(list.get(), text, sizeof text, LLIST_AT_TAIL));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, text);
  EXPECT_STREQ(copy, text);
  // Empty data still yields a non-null address, so null remains a clear sign of failure.
  EXPECT_NE(llistAdd(list.get(), nullptr, 0, LLIST_AT_TAIL), nullptr);
  // Unlike llistAdd, this returns the node and not its data.
  LLISTNODE* empty = llistAddEmpty(list.get(), 16, LLIST_AT_HEAD);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(empty->data), 16), std::string(16, '\0'));
  EXPECT_EQ(list.get()->count, 3u);
}

struct SeekCase {
  std::string name;
  int cursor;
  int offset;
  int origin;
  int found;  // -1: null
  int cursorAfter;
  friend void PrintTo(const SeekCase& c, std::ostream* out) { *out << c.name; }
};

class LlistSeek : public testing::TestWithParam<SeekCase> {};

// Reads a null result as -1, which cannot be confused with the stored values 1 to 3.
TEST_P(LlistSeek, MovesTheCursorOrParksItAtAnEnd) {
  const SeekCase& c = GetParam();
  IntList list;
  filled(list, {1, 2, 3});
  list.makeCurrent(c.cursor);
  const auto* found = static_cast<int*>(llistSeek(list.get(), c.offset, c.origin));
  EXPECT_EQ(found != nullptr ? *found : -1, c.found);
  EXPECT_EQ(list.current(), c.cursorAfter);
}

// Running off an end returns null yet still moves the cursor: offset 5 from the head of {1, 2, 3}
// leaves it on 3, offset -1 on 1. An unknown origin also returns null but leaves the cursor alone.
INSTANTIATE_TEST_SUITE_P(Offsets, LlistSeek,
                         testing::Values(SeekCase{"HeadItself", 2, 0, LLIST_FROM_HEAD, 1, 1},
                                         SeekCase{"SecondFromHead", 3, 1, LLIST_FROM_HEAD, 2, 2},
                                         SeekCase{"PastTailParksOnTail", 2, 5, LLIST_FROM_HEAD, -1, 3},
                                         SeekCase{"BeforeHeadParksOnHead", 2, -1, LLIST_FROM_HEAD, -1, 1},
                                         SeekCase{"BackFromCurrent", 3, -2, LLIST_FROM_CURRENT, 1, 1},
                                         SeekCase{"OnFromCurrent", 1, 1, LLIST_FROM_CURRENT, 2, 2},
                                         SeekCase{"BackFromTail", 1, -1, LLIST_FROM_TAIL, 2, 2},
                                         SeekCase{"UnknownOriginStays", 2, 0, 3, -1, 2}),
                         [](const testing::TestParamInfo<SeekCase>& info) { return info.param.name; });

TEST(Llist, SeekInAnEmptyListGivesNull) {
  IntList list;
  EXPECT_EQ(llistSeek(list.get(), 0, LLIST_FROM_HEAD), nullptr);
  EXPECT_EQ(llistSeek(nullptr, 0, LLIST_FROM_HEAD), nullptr);
}

// With 3 current in {1, 2, 3}, removing it makes 1 current, not the neighbour 2. The result is 1
// when a node went and 0 otherwise.
TEST(Llist, RemovingTheCurrentNodeMakesTheHeadCurrent) {
  IntList list;
  filled(list, {1, 2, 3});
  list.makeCurrent(3);
  EXPECT_EQ(llistRemove(list.get(), 0, LLIST_FROM_CURRENT), 1);
  EXPECT_EQ(list.values(), (std::vector<int>{1, 2}));
  EXPECT_EQ(list.current(), 1);
  // Another node goes without moving the cursor.
  list.makeCurrent(2);
  EXPECT_EQ(llistRemove(list.get(), 0, LLIST_FROM_HEAD), 1);
  EXPECT_EQ(list.values(), (std::vector<int>{2}));
  EXPECT_EQ(list.current(), 2);
  // Off an end nothing goes.
  EXPECT_EQ(llistRemove(list.get(), 1, LLIST_FROM_CURRENT), 0);
  EXPECT_EQ(llistRemove(list.get(), -1, LLIST_FROM_TAIL), 0);
  EXPECT_EQ(list.values(), (std::vector<int>{2}));
  // The only node leaves an empty list.
  EXPECT_EQ(llistRemove(list.get(), 0, LLIST_FROM_TAIL), 1);
  EXPECT_EQ(list.get()->count, 0u);
  EXPECT_EQ(list.get()->head, nullptr);
  EXPECT_EQ(list.get()->tail, nullptr);
  EXPECT_EQ(list.get()->current, nullptr);
  EXPECT_EQ(llistRemove(list.get(), 0, LLIST_FROM_CURRENT), 0);
  EXPECT_EQ(llistRemoveNode(list.get(), nullptr), 0);
}

// Nonzero means a match, which ends the search.
int equalInts(const void* key, const void* data) {
  return *static_cast<const int*>(key) == *static_cast<const int*>(data);
}

// The key doubles as the call counter. Casting away const is valid because the caller passes a
// non-const int; returning 0 keeps the search going to the tail.
int countingCompare(const void* key, const void* data) {
  ++*static_cast<int*>(const_cast<void*>(key));
  (void)data;
  return 0;
}

TEST(Llist, FindSearchesFromTheCursorAndParksOnTheTail) {
  IntList list;
  filled(list, {4, 5, 4, 6});
  list.makeCurrent(5);
  const int four = 4;
  // The search begins at the cursor's own node, 5, and goes forward, so it finds the second 4 and
  // not the one at the head. Since that node then is current, repeating the search finds it again.
  EXPECT_EQ(llistFind(list.get(), &four, equalInts), list.get()->tail->previous->data);
  // A further find stops at the same node.
  EXPECT_EQ(llistFind(list.get(), &four, equalInts), list.get()->tail->previous->data);
  const int missing = 9;
  EXPECT_EQ(llistFind(list.get(), &missing, equalInts), nullptr);
  EXPECT_EQ(list.current(), 6);
  // With the cursor on the tail only the tail is examined.
  int calls = 0;
  EXPECT_EQ(llistFind(list.get(), &calls, countingCompare), nullptr);
  EXPECT_EQ(calls, 1);
  // A null key or callback moves nothing.
  list.makeCurrent(5);
  EXPECT_EQ(llistFind(list.get(), nullptr, equalInts), nullptr);
  EXPECT_EQ(llistFind(list.get(), &four, nullptr), nullptr);
  EXPECT_EQ(list.current(), 5);
}

// Records each visited value and returns it as the walk's result; a negative value returns 0,
// which stops the walk.
int stopAtNegative(void* data, void* parameter) {
  auto* seen = static_cast<std::vector<int>*>(parameter);
  seen->push_back(*static_cast<int*>(data));
  return *static_cast<int*>(data) < 0 ? 0 : *static_cast<int*>(data);
}

TEST(Llist, WalkerStopsAtZeroAndAnswersTheLastResult) {
  IntList list;
  filled(list, {3, 7});
  std::vector<int> seen;
  EXPECT_EQ(llistWalker(list.get(), stopAtNegative, &seen), 7);
  // The cursor is still on 3, so the list becomes {3, -1, 7} and the walk must end before 7.
  list.add(-1, LLIST_AFTER_CURRENT);
  seen.clear();
  EXPECT_EQ(llistWalker(list.get(), stopAtNegative, &seen), 0);
  EXPECT_EQ(seen, (std::vector<int>{3, -1}));
  EXPECT_EQ(list.current(), 3);
  IntList empty;
  // With no node to visit the answer is 1, so it cannot be told from a callback that returned 1.
  EXPECT_EQ(llistWalker(empty.get(), stopAtNegative, &seen), 1);
  EXPECT_EQ(llistWalker(nullptr, stopAtNegative, &seen), 1);
  EXPECT_EQ(llistWalker(list.get(), nullptr, &seen), 0);
}

TEST(Llist, ClearKeepsTheUserHeader) {
  IntList list(8);
  void* header = llistUserHeader(list.get());
  ASSERT_EQ(header, reinterpret_cast<char*>(list.get()) + sizeof(LLISTHEAD));
  EXPECT_EQ(std::string(static_cast<char*>(header), 8), std::string(8, '\0'));
  // Seven characters and the terminating zero fill the 8 header bytes exactly.
  std::memcpy(header, "kept!!!", 8);
  filled(list, {1, 2, 3});
  EXPECT_EQ(llistClear(list.get()), 1);
  EXPECT_EQ(list.values(), std::vector<int>{});
  EXPECT_EQ(list.get()->current, nullptr);
  EXPECT_EQ(llistUserHeader(list.get()), header);
  EXPECT_STREQ(static_cast<char*>(header), "kept!!!");
  EXPECT_EQ(list.get()->userHeaderSize, 8u);
}

TEST(Llist, AListPlacedInTheCallersBlock) {
  // The alignment lets the bytes be used as an LLISTHEAD; the 4 extra bytes hold the user header.
  // The block has automatic storage, so the test ends with llistClear and not llistDestroy.
  alignas(LLISTHEAD) unsigned char block[sizeof(LLISTHEAD) + 4] = {};
  auto* list = reinterpret_cast<LLISTHEAD*>(block);
  llistInit(list, 4);
  EXPECT_EQ(llistUserHeader(list), block + sizeof(LLISTHEAD));
  const int value = 5;
  ASSERT_NE(llistAdd(list, &value, sizeof value, LLIST_AT_TAIL), nullptr);
  EXPECT_EQ(llistClear(list), 1);
  llistInit(nullptr, 4);
}

TEST(Llist, NullListsAreAnsweredWithoutEffect) {
  const int value = 1;
  EXPECT_EQ(llistUserHeader(nullptr), nullptr);
  EXPECT_EQ(llistAdd(nullptr, &value, sizeof value, LLIST_AT_TAIL), nullptr);
  EXPECT_EQ(llistAddEmpty(nullptr, 4, LLIST_AT_TAIL), nullptr);
  EXPECT_EQ(llistAddAtNode(nullptr, &value, sizeof value, nullptr, LLIST_AT_TAIL), nullptr);
  EXPECT_EQ(llistFind(nullptr, &value, equalInts), nullptr);
  EXPECT_EQ(llistRemove(nullptr, 0, LLIST_FROM_HEAD), 0);
  EXPECT_EQ(llistRemoveNode(nullptr, nullptr), 0);
  EXPECT_EQ(llistClear(nullptr), 0);
  EXPECT_EQ(llistDestroy(nullptr), nullptr);
}

// The same operations on the list and on a vector with a cursor index.
class ListModel {
 public:
  void add(int value, int position) {
    // The position is ignored here: the index after the cursor would be 1, past the end of an
    // empty vector.
    if (values_.empty()) {
      values_.push_back(value);
      cursor_ = 0;
      return;
    }
    // Any code other than the three named ones counts as before the cursor, so callers must pass
    // only valid codes.
    const std::size_t at = position == LLIST_AT_HEAD         ? 0
                           : position == LLIST_AFTER_CURRENT ? cursor_ + 1
                           : position == LLIST_AT_TAIL       ? values_.size()
                                                             : cursor_;
    values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(at), value);
    // An insertion at or before the cursor pushes its value up by one. With the cursor at index 1,
    // inserting before it uses index 1 and the cursor becomes 2; inserting after it uses index 2
    // and changes nothing.
    if (at <= cursor_) ++cursor_;
  }
  std::optional<int> seek(int offset, int origin) {
    if (values_.empty()) return std::nullopt;
    // Signed arithmetic keeps a target before the head negative instead of wrapping.
    const long target = start(origin) + offset;
    if (target < 0 || target >= static_cast<long>(values_.size())) {
      // The start lies within the vector, so a target outside it was passed in the direction of
      // the offset, whose sign selects the end.
      cursor_ = offset > 0 ? values_.size() - 1 : 0;
      return std::nullopt;
    }
    cursor_ = static_cast<std::size_t>(target);
    return values_[cursor_];
  }
  bool remove(int offset, int origin) {
    if (values_.empty()) return false;
    const long target = start(origin) + offset;
    // Unlike seek, a target off an end leaves the cursor where it was.
    if (target < 0 || target >= static_cast<long>(values_.size())) return false;
    const auto at = static_cast<std::size_t>(target);
    values_.erase(values_.begin() + target);
    // Index 0 also suits a vector that has just become empty, because current() tests for that
    // before indexing.
    if (at == cursor_) {
      cursor_ = 0;
    } else if (at < cursor_) {
      --cursor_;
    }
    return true;
  }
  const std::vector<int>& values() const { return values_; }
  int current() const { return values_.empty() ? -1 : values_[cursor_]; }

 private:
  // An unknown origin would count from the tail here, whereas llistSeek refuses it, so the model
  // must be given only valid origins.
  long start(int origin) const {
    return origin == LLIST_FROM_HEAD ? 0 : origin == LLIST_FROM_CURRENT ? long(cursor_) : long(values_.size()) - 1;
  }
  std::vector<int> values_;
  // Below the size of values_ while there are values, and 0 when there are none.
  std::size_t cursor_ = 0;
};

TEST(Llist, RandomOperationsMatchAVectorWithACursor) {
  // The fixed seed repeats the same sequence on each run, so a reported step can be reproduced.
  std::mt19937 random(62);
  IntList list;
  ListModel model;
  for (int step = 0; step < 3000; ++step) {
    const int operation = static_cast<int>(random() % 3);
    const int origin = static_cast<int>(random() % 3);
    // Gives -3 to 3. The cast comes before the subtraction, which would wrap in unsigned
    // arithmetic.
    const int offset = static_cast<int>(random() % 7) - 3;
    if (operation == 0) {
      const int position = static_cast<int>(random() % 4);
      // The step number is a unique, non-negative value, so it identifies its node and never
      // equals the -1 for no cursor.
      list.add(step, position);
      model.add(step, position);
    } else if (operation == 1) {
      const auto* found = static_cast<int*>(llistSeek(list.get(), offset, origin));
      const std::optional<int> expected = model.seek(offset, origin);
      ASSERT_EQ(found != nullptr, expected.has_value()) << "step " << step;
      if (found != nullptr) {
        EXPECT_EQ(*found, *expected);
      }
    } else {
      ASSERT_EQ(llistRemove(list.get(), offset, origin) == 1, model.remove(offset, origin)) << "step " << step;
    }
    // Reading the values also rechecks links, tail and count after each step. ASSERT ends the run
    // at the first difference, as later steps would only repeat it.
    ASSERT_EQ(list.values(), model.values()) << "step " << step;
    ASSERT_EQ(list.current(), model.current()) << "step " << step;
  }
}

}  // namespace
