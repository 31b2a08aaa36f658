/*
 * Checks guiSort against std::sort by running it through callbacks that record what the sort does.
 * A Rows object holds the numbers and passes itself as the context, so its swap callback can move
 * each value's original position along with it and log the exchange. The tests then compare the
 * sorted values, the positions and, for small arrays, the first logged exchange.
 */
#include "gui_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Values sorted through the callbacks, with the original position of each
// value kept in step by the swap callback.
struct Rows {
  std::vector<int> values;
  std::vector<int> origins;
  std::vector<std::pair<int, int>> swaps;  // element numbers, in order

  // The size of origins is read from values after the move, which works because values is declared
  // first and so is initialised first.
  explicit Rows(std::vector<int> unsorted) : values(std::move(unsorted)), origins(values.size()) {
    std::iota(origins.begin(), origins.end(), 0);
  }

  static int compare(const void* a, const void* b, void* context) {
    (void)context;
    const int left = *static_cast<const int*>(a), right = *static_cast<const int*>(b);
    return left < right ? -1 : left > right ? 1 : 0;
  }
  // The element numbers come from pointer distances to values.data(), so values must not be
  // resized while a sort is running.
  static void swap(void* a, void* b, void* context) {
    auto* rows = static_cast<Rows*>(context);
    const auto first = static_cast<int>(static_cast<int*>(a) - rows->values.data());
    const auto second = static_cast<int>(static_cast<int*>(b) - rows->values.data());
    std::swap(rows->values[first], rows->values[second]);
    std::swap(rows->origins[first], rows->origins[second]);
    rows->swaps.emplace_back(first, second);
  }

  void sort() {
    guiSort(values.data(), static_cast<unsigned int>(values.size()), sizeof(int), compare, swap, this);
  }
  // Every value still sits beside the position it came from.
  void expectInStepWith(const std::vector<int>& unsorted) const {
    // Marking each origin as seen catches a position that turns up twice, which equal values alone
    // would hide.
    std::vector<bool> seen(unsorted.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      ASSERT_EQ(unsorted[origins[i]], values[i]);
      ASSERT_FALSE(seen[origins[i]]);
      seen[origins[i]] = true;
    }
  }
};

void expectSortedLikeStdSort(const std::vector<int>& unsorted) {
  Rows rows(unsorted);
  rows.sort();
  std::vector<int> expected = unsorted;
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(rows.values, expected) << unsorted.size() << " elements";
  rows.expectInStepWith(unsorted);
}

TEST(GuiSort, RandomArraysSortAsStdSortDoes) {
  // The fixed seed repeats the same arrays on each run. Rounds 0 to 11 use their own number as the
  // length, so the empty array and the short ones are covered; at most 50 distinct values make
  // duplicates common.
  std::mt19937 random(62);
  for (int round = 0; round < 150; ++round) {
    const std::size_t count = round < 12 ? static_cast<std::size_t>(round) : random() % 1001;
    const int range = 1 + static_cast<int>(random() % 50);
    std::vector<int> unsorted(count);
    for (int& value : unsorted) value = static_cast<int>(random() % range);
    expectSortedLikeStdSort(unsorted);
  }
}

TEST(GuiSort, LongSortedReversedAndEqualInputs) {
  std::vector<int> ascending(100000);
  std::iota(ascending.begin(), ascending.end(), 0);
  std::vector<int> descending(ascending.rbegin(), ascending.rend());
  for (const auto& input : {ascending, descending, std::vector<int>(100000, 7)}) expectSortedLikeStdSort(input);
}

TEST(GuiSort, NineElementsPartitionEightOnlySelect) {
  Rows nine({9, 8, 7, 6, 5, 4, 3, 2, 1});
  nine.sort();
  ASSERT_FALSE(nine.swaps.empty());
  // Nine elements have their middle at 4, which is exchanged with element 0 first. With eight, the
  // 8 at element 0 goes straight to element 7.
  EXPECT_EQ(nine.swaps.front(), std::make_pair(4, 0)) << "the middle element becomes the pivot";
  Rows eight({8, 7, 6, 5, 4, 3, 2, 1});
  eight.sort();
  ASSERT_FALSE(eight.swaps.empty());
  EXPECT_EQ(eight.swaps.front(), std::make_pair(0, 7)) << "the greatest element goes last";
  EXPECT_EQ(eight.values, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(GuiSort, NothingToSort) {
  Rows one({5});
  one.sort();
  EXPECT_TRUE(one.swaps.empty());
  int values[] = {2, 1};
  // An element size of 0 or a null array must return before any exchange, since the swap callback
  // would use the null context.
  guiSort(values, 2, 0, Rows::compare, Rows::swap, nullptr);
  guiSort(nullptr, 2, sizeof(int), Rows::compare, Rows::swap, nullptr);
  EXPECT_EQ(values[0], 2);
}

}  // namespace
