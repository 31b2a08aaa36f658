#include "gui_sort.h"

namespace {

// Ranges of at most this many elements are sorted by selection.
constexpr std::ptrdiff_t kSelectionSortLimit = 8;
// Each pushed range is the larger part of its partition and the smaller is
// sorted first, so this many suffice for any unsigned 32-bit count.
constexpr int kRangeStackSize = 30;

// Elements are named by their numbers; at() gives their addresses.
struct Sorter {
  char* base;
  std::ptrdiff_t width;
  GUISORTCOMPAREPROC compare;
  GUISORTSWAPPROC swap;
  void* context;

  char* at(std::ptrdiff_t element) const { return base + element * width; }
  int order(std::ptrdiff_t a, std::ptrdiff_t b) const { return compare(at(a), at(b), context); }
  void exchange(std::ptrdiff_t a, std::ptrdiff_t b) const {
    if (a != b) swap(at(a), at(b), context);
  }

  // Repeatedly moves the greatest element of lo..hi to hi (the first of
  // equal greatest ones).
  void selectionSort(std::ptrdiff_t lo, std::ptrdiff_t hi) const {
    for (; hi > lo; --hi) {
      std::ptrdiff_t greatest = lo;
      for (std::ptrdiff_t element = lo + 1; element <= hi; ++element) {
        if (order(element, greatest) > 0) greatest = element;
      }
      exchange(greatest, hi);
    }
  }

  // Partitions lo..hi around its middle element, which ends at down; the
  // elements from up on sort after it, those before down before it.
  void partition(std::ptrdiff_t lo, std::ptrdiff_t hi, std::ptrdiff_t& up, std::ptrdiff_t& down) const {
    exchange(lo + (hi - lo + 1) / 2, lo);
    up = lo;
    down = hi + 1;
    for (;;) {
      do {
        ++up;
      } while (up <= hi && order(up, lo) <= 0);
      do {
        --down;
      } while (down > lo && order(down, lo) >= 0);
      if (up > down) break;
      exchange(up, down);
    }
    exchange(lo, down);
  }
};

struct Range {
  std::ptrdiff_t lo;
  std::ptrdiff_t hi;
};

}  // namespace

void guiSort(void* base, unsigned int count, std::size_t width, GUISORTCOMPAREPROC compare, GUISORTSWAPPROC swap,
             void* context) {
  if (count < 2 || width == 0 || base == nullptr || compare == nullptr || swap == nullptr) return;
  const Sorter sorter{static_cast<char*>(base), static_cast<std::ptrdiff_t>(width), compare, swap, context};
  Range stack[kRangeStackSize];
  int pending = 0;
  Range range{0, static_cast<std::ptrdiff_t>(count) - 1};
  for (;;) {
    if (range.hi - range.lo + 1 <= kSelectionSortLimit) {
      sorter.selectionSort(range.lo, range.hi);
    } else {
      std::ptrdiff_t up;
      std::ptrdiff_t down;
      sorter.partition(range.lo, range.hi, up, down);
      // Push the larger part, go on with the smaller; a part of one element
      // is sorted already.
      const Range lower{range.lo, down - 1};
      const Range upper{up, range.hi};
      const bool lowerLarger = down - range.lo > range.hi - up;
      const Range larger = lowerLarger ? lower : upper;
      const Range smaller = lowerLarger ? upper : lower;
      if (larger.lo < larger.hi) stack[pending++] = larger;
      if (smaller.lo < smaller.hi) {
        range = smaller;
        continue;
      }
    }
    if (pending == 0) return;
    range = stack[--pending];
  }
}
