/*
 * Checks the bitlist functions, which keep a set of ints as an ascending linked list of inclusive
 * runs. Table-driven cases build a list from literal runs, apply a change and compare what is
 * left: the first table compares exact runs, the second compares members, because inserting or
 * deleting a slot renumbers what lies above it. Further tests cover queries, null lists and the
 * INT_MIN and INT_MAX ends. The last test applies the same pseudo-random changes to the list and
 * to a plain std::set model and compares the two after each step.
 */
#include "bitlist.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <set>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Runs = std::vector<std::pair<int, int>>;  // first, last

// Owns one list for the length of a test. Copying is deleted because two owners would destroy the
// same list twice.
class RunList {
 public:
  RunList() : list_(llistCreate(0)) {}
  // Appends the runs exactly as given, without sorting or joining, so the caller must pass them
  // ascending and with gaps between them.
  explicit RunList(const Runs& runs) : RunList() {
    for (const auto& [first, last] : runs) {
      // The structure holds the last index before the first, so the pair is swapped here: {5, 7}
      // is stored as 7, 5.
      const BITLISTRUN run{last, first};
      // The run is a local that ends with this iteration, so the test relies on llistAdd keeping a
      // copy of the given size.
      llistAdd(list_, &run, sizeof run, LLIST_AT_TAIL);
    }
  }
  ~RunList() { llistDestroy(list_); }
  RunList(const RunList&) = delete;
  RunList& operator=(const RunList&) = delete;

  LLISTHEAD* get() const { return list_; }
  // Reads the nodes in list order without normalizing, so a comparison also catches wrong order
  // and neighbours left unjoined: {1, 2}, {3, 3} differs from {1, 3}.
  Runs runs() const {
    Runs runs;
    for (LLISTNODE* node = list_->head; node != nullptr; node = node->next) {
      const auto* run = static_cast<BITLISTRUN*>(node->data);
      runs.emplace_back(run->first, run->last);
    }
    return runs;
  }
  // Expands the runs into single indexes. Overlaps vanish in the set, which is why callers also
  // check wellFormed(). Use it on short runs only, since it inserts one element per index.
  std::set<int> members() const {
    std::set<int> members;
    for (const auto& [first, last] : runs()) {
      // The counter is a long so that, where long is wider than int, a run ending at INT_MAX can
      // still step past its end and stop.
      for (long index = first; index <= last; ++index) members.insert(static_cast<int>(index));
    }
    return members;
  }
  // Ascending runs that neither overlap nor run backwards.
  bool wellFormed() const {
    long previousLast = LONG_MIN;
    for (const auto& [first, last] : runs()) {
      // Adjoining runs pass: after {1, 2}, a run starting at 3 is accepted because 3 > 2. Only the
      // exact run comparisons notice a missing join.
      if (first > last || first <= previousLast) return false;
      previousLast = last;
    }
    return true;
  }

 private:
  LLISTHEAD* list_;
};

// One row of the run table. The name becomes part of the test name, so it must be unique and made
// of letters, digits or underscores.
struct RunCase {
  std::string name;
  Runs before;
  std::function<int(LLISTHEAD*)> change;
  Runs after;
  // GoogleTest finds this friend by argument-dependent lookup and prints the name instead of the
  // raw bytes of the case.
  friend void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }
};

class BitlistRuns : public testing::TestWithParam<RunCase> {};

TEST_P(BitlistRuns, ChangesTheRunsAsExpected) {
  const RunCase& c = GetParam();
  RunList list(c.before);
  EXPECT_EQ(c.change(list.get()), 0);
  EXPECT_EQ(list.runs(), c.after);
}

// Touching counts as well as overlapping: setting 3 to 9 on {1, 2}, {5, 5}, {11, 12} joins the run
// ending at 2 and covers 5, but leaves 11 apart because 10 stays clear. Ranges with last below
// first must return 0 and change nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, BitlistRuns,
    testing::Values(
        RunCase{"SettingFiveSevenSixMakesOneRun", {},
                [](LLISTHEAD* list) {
                  // Bitwise or makes all three calls and gives 0 only if each returned 0. The
                  // language leaves their order open, but the result is one run in any order.
                  return bitlistSet(list, 5, 1) | bitlistSet(list, 7, 1) | bitlistSet(list, 6, 1);
                },
                {{5, 7}}},
        RunCase{"ClearingSixSplits", {{5, 7}}, [](LLISTHEAD* list) { return bitlistSet(list, 6, 0); },
                {{5, 5}, {7, 7}}},
        RunCase{"ClearingAnEdgeShrinks", {{5, 7}}, [](LLISTHEAD* list) { return bitlistSet(list, 7, 0); },
                {{5, 6}}},
        RunCase{"ClearingASingleRemovesIt", {{1, 1}, {5, 5}}, [](LLISTHEAD* list) { return bitlistSet(list, 5, 0); },
                {{1, 1}}},
        RunCase{"SettingExtendsTheTail", {{1, 2}}, [](LLISTHEAD* list) { return bitlistSet(list, 3, 1); }, {{1, 3}}},
        RunCase{"SettingJoinsTheRunBelow", {{1, 2}, {9, 9}}, [](LLISTHEAD* list) { return bitlistSet(list, 3, 1); },
                {{1, 3}, {9, 9}}},
        RunCase{"SettingInAGapInsertsARun", {{1, 2}, {9, 9}},
                [](LLISTHEAD* list) { return bitlistSet(list, 5, 1); }, {{1, 2}, {5, 5}, {9, 9}}},
        RunCase{"SetRangeSwallowsTouchedRuns", {{1, 2}, {5, 5}, {11, 12}},
                [](LLISTHEAD* list) { return bitlistSetRange(list, 3, 9); }, {{1, 9}, {11, 12}}},
        RunCase{"SetRangeBetweenRuns", {{1, 2}, {6, 7}}, [](LLISTHEAD* list) { return bitlistSetRange(list, 4, 4); },
                {{1, 2}, {4, 4}, {6, 7}}},
        RunCase{"SetRangeAdjoiningBothSides", {{1, 2}, {6, 7}},
                [](LLISTHEAD* list) { return bitlistSetRange(list, 3, 5); }, {{1, 7}}},
        RunCase{"SetRangePastEverything", {{1, 2}}, [](LLISTHEAD* list) { return bitlistSetRange(list, 8, 9); },
                {{1, 2}, {8, 9}}},
        RunCase{"SetRangeBackwardsSetsNothing", {{1, 2}},
                [](LLISTHEAD* list) { return bitlistSetRange(list, 9, 8); }, {{1, 2}}},
        RunCase{"ClearRangeSplits", {{1, 10}}, [](LLISTHEAD* list) { return bitlistClearRange(list, 4, 6); },
                {{1, 3}, {7, 10}}},
        RunCase{"ClearRangeCutsAndRemoves", {{1, 4}, {6, 6}, {8, 12}},
                [](LLISTHEAD* list) { return bitlistClearRange(list, 3, 9); }, {{1, 2}, {10, 12}}},
        RunCase{"ClearRangeBackwardsClearsNothing", {{1, 4}},
                [](LLISTHEAD* list) { return bitlistClearRange(list, 3, 2); }, {{1, 4}}}),
    [](const testing::TestParamInfo<RunCase>& info) { return info.param.name; });

struct SlotCase {
  std::string name;
  std::function<int(LLISTHEAD*)> change;
  std::set<int> after;
  friend void PrintTo(const SlotCase& c, std::ostream* out) { *out << c.name; }
};

class BitlistSlots : public testing::TestWithParam<SlotCase> {};

TEST_P(BitlistSlots, MoveTheMembersAboveTheSlot) {
  RunList list({{2, 3}, {8, 8}});
  EXPECT_EQ(GetParam().change(list.get()), 0);
  EXPECT_EQ(list.members(), GetParam().after);
  EXPECT_TRUE(list.wellFormed());
}

// Starting from 2, 3 and 8, inserting a cleared slot at 3 moves 3 to 4 and 8 to 9, giving {2, 4,
// 9}. Deleting 7, which is not a member, still pulls 8 down to 7.
INSTANTIATE_TEST_SUITE_P(
    OnTwoThreeEight, BitlistSlots,
    testing::Values(SlotCase{"InsertClearedAtThree", [](LLISTHEAD* list) { return bitlistInsert(list, 3, 0); },
                             {2, 4, 9}},
                    SlotCase{"InsertSetAtThree", [](LLISTHEAD* list) { return bitlistInsert(list, 3, 1); },
                             {2, 3, 4, 9}},
                    SlotCase{"InsertSetAtZero", [](LLISTHEAD* list) { return bitlistInsert(list, 0, 1); },
                             {0, 3, 4, 9}},
                    SlotCase{"DeleteFive", [](LLISTHEAD* list) { return bitlistDelete(list, 5); }, {2, 3, 7}},
                    SlotCase{"DeleteSevenBeforeEight", [](LLISTHEAD* list) { return bitlistDelete(list, 7); },
                             {2, 3, 7}},
                    SlotCase{"DeleteTwo", [](LLISTHEAD* list) { return bitlistDelete(list, 2); }, {2, 7}},
                    SlotCase{"DeleteThree", [](LLISTHEAD* list) { return bitlistDelete(list, 3); }, {2, 7}},
                    SlotCase{"DeleteEight", [](LLISTHEAD* list) { return bitlistDelete(list, 8); }, {2, 3}},
                    SlotCase{"DeletePastEverything", [](LLISTHEAD* list) { return bitlistDelete(list, 20); },
                             {2, 3, 8}}),
    [](const testing::TestParamInfo<SlotCase>& info) { return info.param.name; });

TEST(Bitlist, DeletingTheSlotBetweenTwoRunsJoinsThem) {
  RunList list({{2, 3}, {5, 6}});
  // Removing slot 4 turns 5 to 6 into 4 to 5, which now adjoins 2 to 3, so one run 2 to 5 must
  // remain.
  EXPECT_EQ(bitlistDelete(list.get(), 4), 0);
  EXPECT_EQ(list.runs(), (Runs{{2, 5}}));
}

TEST(Bitlist, QueriesFindMembersAndTheNextOne) {
  RunList list({{1, 2}, {7, 9}});
  int next = -1;
  EXPECT_EQ(bitlistGetNextSet(list.get(), 4, &next), 1);
  EXPECT_EQ(next, 7);
  // The search includes its starting index: from 8, inside the run 7 to 9, the answer is 8 itself.
  EXPECT_EQ(bitlistGetNextSet(list.get(), 8, &next), 1);
  EXPECT_EQ(next, 8);
  // The output pointer is optional; the return value alone tells whether a member was found.
  EXPECT_EQ(bitlistGetNextSet(list.get(), 0, nullptr), 1);
  EXPECT_EQ(bitlistGetNextSet(list.get(), 10, &next), 0);
  EXPECT_EQ(bitlistGet(list.get(), 2), 1);
  EXPECT_EQ(bitlistGet(list.get(), 3), 0);
  EXPECT_EQ(bitlistGet(list.get(), 10), 0);
  EXPECT_EQ(bitlistCountSet(list.get()), 5);
}

TEST(Bitlist, NullListsAnswerWithoutEffect) {
  EXPECT_EQ(bitlistSet(nullptr, 1, 1), 1);
  EXPECT_EQ(bitlistSetRange(nullptr, 1, 2), 1);
  EXPECT_EQ(bitlistInsert(nullptr, 1, 1), 1);
  EXPECT_EQ(bitlistDelete(nullptr, 1), 1);
  // Clearing a null list counts as success, unlike the other changes above, which return 1.
  EXPECT_EQ(bitlistClearRange(nullptr, 1, 2), 0);
  EXPECT_EQ(bitlistGet(nullptr, 1), 0);
  EXPECT_EQ(bitlistGetNextSet(nullptr, 1, nullptr), 0);
  EXPECT_EQ(bitlistCountSet(nullptr), 0);
}

TEST(Bitlist, TheEndsOfTheIndexRange) {
  RunList list;
  EXPECT_EQ(bitlistSet(list.get(), INT_MAX, 1), 0);
  EXPECT_EQ(bitlistSet(list.get(), INT_MIN, 1), 0);
  // This index lies directly below the run at INT_MAX and must join it from below.
  EXPECT_EQ(bitlistSet(list.get(), INT_MAX - 1, 1), 0);
  EXPECT_EQ(list.runs(), (Runs{{INT_MIN, INT_MIN}, {INT_MAX - 1, INT_MAX}}));
  EXPECT_EQ(bitlistCountSet(list.get()), 3);
  // The member at the top falls off when a slot opens below it.
  EXPECT_EQ(bitlistInsert(list.get(), 0, 0), 0);
  EXPECT_EQ(list.runs(), (Runs{{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}}));
  EXPECT_EQ(bitlistInsert(list.get(), INT_MAX, 0), 0);
  EXPECT_EQ(list.runs(), (Runs{{INT_MIN, INT_MIN}}));
  EXPECT_EQ(bitlistDelete(list.get(), INT_MIN), 0);
  EXPECT_EQ(list.runs(), Runs{});
  EXPECT_EQ(bitlistSetRange(list.get(), INT_MIN, INT_MAX), 0);
  // The full range of a 32-bit int has 2^32 members, so the count needs a 64-bit result.
  EXPECT_EQ(bitlistCountSet(list.get()), 4294967296LL);
  EXPECT_EQ(bitlistClearRange(list.get(), INT_MIN + 1, INT_MAX - 1), 0);
  EXPECT_EQ(list.runs(), (Runs{{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}}));
}

// The same changes on the run list and on a set of ints.
class SetModel {
 public:
  void set(int index, bool value) {
    if (value) {
      members_.insert(index);
    } else {
      members_.erase(index);
    }
  }
  void setRange(int first, int last, bool value) {
    for (int index = first; index <= last; ++index) set(index, value);
  }
  // The shift must come first; setting first would move the new member up along with the rest.
  void insert(int index, bool value) { shift(index, 1), set(index, value); }
  // The member goes before the shift; otherwise it would survive at its index although its slot
  // was deleted.
  void erase(int index) {
    members_.erase(index);
    shift(index + 1, -1);
  }
  const std::set<int>& members() const { return members_; }

 private:
  void shift(int from, int delta) {
    // Builds a new set, since inserting into members_ while walking it could visit a moved member
    // again.
    std::set<int> shifted;
    for (int member : members_) shifted.insert(member >= from ? member + delta : member);
    members_ = shifted;
  }
  std::set<int> members_;
};

TEST(Bitlist, RandomChangesMatchASet) {
  // The fixed seed repeats the same sequence on each run, so a reported step number can be
  // reproduced.
  std::mt19937 random(62);
  RunList list;
  SetModel model;
  // Gives -20 to 39, a narrow span that makes runs meet, split and cross zero often.
  const auto index = [&random] { return static_cast<int>(random() % 60) - 20; };
  for (int step = 0; step < 3000; ++step) {
    const int first = index();
    const int last = first + static_cast<int>(random() % 6);
    const bool value = random() % 2 == 0;
    switch (random() % 5) {
      case 0:
        ASSERT_EQ(bitlistSet(list.get(), first, value), 0);
        model.set(first, value);
        break;
      case 1:
        ASSERT_EQ(value ? bitlistSetRange(list.get(), first, last) : bitlistClearRange(list.get(), first, last), 0);
        model.setRange(first, last, value);
        break;
      case 2:
        ASSERT_EQ(bitlistInsert(list.get(), first, value), 0);
        model.insert(first, value);
        break;
      case 3:
        ASSERT_EQ(bitlistDelete(list.get(), first), 0);
        model.erase(first);
        break;
      default: {
        int next = 0;
        // lower_bound finds the smallest member not below first, the same inclusive search as
        // bitlistGetNextSet.
        const auto expected = model.members().lower_bound(first);
        ASSERT_EQ(bitlistGetNextSet(list.get(), first, &next), expected != model.members().end() ? 1 : 0);
        if (expected != model.members().end()) {
          EXPECT_EQ(next, *expected);
        }
        EXPECT_EQ(bitlistGet(list.get(), first), static_cast<int>(model.members().count(first)));
      }
    }
    ASSERT_TRUE(list.wellFormed()) << "step " << step;
    ASSERT_EQ(list.members(), model.members()) << "step " << step;
    ASSERT_EQ(bitlistCountSet(list.get()), static_cast<std::int64_t>(model.members().size()));
  }
}

}  // namespace
