/*
 * Keeps a set of integers as an ascending list of first-to-last runs and edits that list in place.
 * Work on a single index starts at the first run ending at or above it; as runs ascend and never
 * overlap, no other run can hold the index. Edits then grow, trim, split or join the runs around
 * that node, and inserting or deleting a slot also renumbers the runs above it. Sums that could
 * leave the int range are done in 64 bits.
 */
#include "bitlist.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::int64_t kHighestIndex = std::numeric_limits<std::int32_t>::max();

BITLISTRUN& runOf(LLISTNODE* node) { return *static_cast<BITLISTRUN*>(node->data); }

int runEndsAtOrAbove(const void* key, const void* data) {
  return static_cast<const BITLISTRUN*>(data)->last >= *static_cast<const std::int64_t*>(key);
}

// The first run whose last member is at or above the index (it becomes
// current), or null.
LLISTNODE* firstRunEndingAtOrAbove(LLISTHEAD* list, std::int64_t index) {
  llistSeek(list, 0, LLIST_FROM_HEAD);
  return llistFind(list, &index, runEndsAtOrAbove) != nullptr ? list->current : nullptr;
}

bool insertRunBefore(LLISTHEAD* list, LLISTNODE* node, int first, int last) {
  // The struct declares last before first, so the initialiser has to follow that order.
  const BITLISTRUN run{last, first};
  return llistAddAtNode(list, &run, sizeof run, node, LLIST_BEFORE_CURRENT) != nullptr;
}

bool appendRun(LLISTHEAD* list, int first, int last) {
  const BITLISTRUN run{last, first};
  return llistAdd(list, &run, sizeof run, LLIST_AT_TAIL) != nullptr;
}

int addMember(LLISTHEAD* list, int index) {
  const std::int64_t below = std::int64_t{index} - 1;
  LLISTNODE* node = firstRunEndingAtOrAbove(list, index);
  if (node == nullptr) {
    // Every run ends below the index here: with a tail of 3-5, adding 6 stretches it to 3-6, while
    // adding 8 appends a new run 8-8.
    if (list->tail != nullptr && runOf(list->tail).last == below) {
      runOf(list->tail).last = index;
      return 0;
    }
    return appendRun(list, index, index) ? 0 : 1;
  }
  BITLISTRUN& run = runOf(node);
  if (run.first <= index) return 0;
  LLISTNODE* previous = node->previous;
  const bool joinsPrevious = previous != nullptr && runOf(previous).last == below;
  if (run.first == std::int64_t{index} + 1) {
    // Adding 4 to 1-3 and 5-8 turns the upper run into 1-8 and drops the lower node, so closing a
    // gap needs no allocation.
    run.first = joinsPrevious ? runOf(previous).first : index;
    if (joinsPrevious) llistRemoveNode(list, previous);
    return 0;
  }
  if (joinsPrevious) {
    runOf(previous).last = index;
    return 0;
  }
  return insertRunBefore(list, node, index, index) ? 0 : 1;
}

int removeMember(LLISTHEAD* list, int index) {
  LLISTNODE* node = firstRunEndingAtOrAbove(list, index);
  if (node == nullptr || runOf(node).first > index) return 0;
  BITLISTRUN& run = runOf(node);
  if (run.first == run.last) {
    llistRemoveNode(list, node);
  } else if (index == run.first) {
    // This cannot overflow: a run of one member was handled above, so the index is below run.last.
    run.first = index + 1;
  } else if (index == run.last) {
    run.last = index - 1;
  } else {
    // The part below the index gets its node first, so that a failed
    // allocation leaves the run whole.
    if (!insertRunBefore(list, node, run.first, index - 1)) return 1;
    run.first = index + 1;
  }
  return 0;
}

// Moves every first and last member at or above the position by delta (1 or
// -1); members pushed past the highest index fall off.
void shiftRuns(LLISTHEAD* list, std::int64_t position, int delta) {
  for (LLISTNODE* node = list->head; node != nullptr;) {
    LLISTNODE* next = node->next;
    BITLISTRUN& run = runOf(node);
    // The two ends move independently, so a run that spans the position grows or shrinks: with
    // position 5, 3-7 becomes 3-8 for delta 1 and 3-6 for delta -1.
    const std::int64_t first = std::int64_t{run.first} + (run.first >= position ? delta : 0);
    const std::int64_t last = std::int64_t{run.last} + (run.last >= position ? delta : 0);
    if (first > kHighestIndex) {
      llistRemoveNode(list, node);
    } else {
      run.first = static_cast<std::int32_t>(first);
      run.last = static_cast<std::int32_t>(std::min(last, kHighestIndex));
    }
    node = next;
  }
}

}  // namespace

int bitlistGet(LLISTHEAD* list, int index) {
  if (list == nullptr) return 0;
  LLISTNODE* node = firstRunEndingAtOrAbove(list, index);
  return node != nullptr && runOf(node).first <= index ? 1 : 0;
}

int bitlistGetNextSet(LLISTHEAD* list, int index, int* next) {
  if (list == nullptr) return 0;
  LLISTNODE* node = firstRunEndingAtOrAbove(list, index);
  if (node == nullptr) return 0;
  // With runs 3-5 and 9-9, index 4 answers 4 itself and index 6 answers 9.
  if (next != nullptr) *next = std::max(index, int{runOf(node).first});
  return 1;
}

std::int64_t bitlistCountSet(LLISTHEAD* list) {
  if (list == nullptr) return 0;
  std::int64_t count = 0;
  for (LLISTNODE* node = list->head; node != nullptr; node = node->next) {
    count += std::int64_t{runOf(node).last} - runOf(node).first + 1;
  }
  return count;
}

int bitlistSet(LLISTHEAD* list, int index, int value) {
  if (list == nullptr) return 1;
  return value != 0 ? addMember(list, index) : removeMember(list, index);
}

int bitlistSetRange(LLISTHEAD* list, int first, int last) {
  if (list == nullptr) return 1;
  if (first > last) return 0;
  // Searching from first - 1 also finds a run that merely adjoins the range from below.
  LLISTNODE* from = firstRunEndingAtOrAbove(list, std::int64_t{first} - 1);
  if (from == nullptr) return appendRun(list, first, last) ? 0 : 1;
  const std::int64_t above = std::int64_t{last} + 1;
  if (runOf(from).first > above) return insertRunBefore(list, from, first, last) ? 0 : 1;
  // The run that takes in the range: the last one it touches or adjoins.
  LLISTNODE* into = firstRunEndingAtOrAbove(list, last);
  if (into == nullptr) into = list->tail;
  // Stepping back cannot pass from, whose start was just checked to be no higher than above.
  // Setting 4-10 in 1-3, 6-7, 12-15 finds 12-15 here, steps back to 6-7, widens it to 1-10 and
  // then removes 1-3.
  if (runOf(into).first > above) into = into->previous;
  BITLISTRUN& merged = runOf(into);
  merged.first = std::min(first, int{runOf(from).first});
  merged.last = std::max(last, int{merged.last});
  while (from != into) {
    LLISTNODE* next = from->next;
    llistRemoveNode(list, from);
    from = next;
  }
  return 0;
}

int bitlistClearRange(LLISTHEAD* list, int first, int last) {
  if (list == nullptr || first > last) return 0;
  for (LLISTNODE* node = list->head; node != nullptr;) {
    LLISTNODE* next = node->next;
    BITLISTRUN& run = runOf(node);
    if (run.first > last) break;
    if (run.last >= first) {
      if (run.first >= first && run.last <= last) {
        llistRemoveNode(list, node);
      } else if (run.first >= first) {
        run.first = last + 1;
      } else if (run.last <= last) {
        run.last = first - 1;
      } else {
        // Only a run reaching past both ends of the range gets here, so no other run has been
        // changed if the allocation fails. Clearing 4-6 from 1-10 adds 1-3 and leaves 7-10.
        if (!insertRunBefore(list, node, run.first, first - 1)) return 1;
        run.first = last + 1;
      }
    }
    node = next;
  }
  return 0;
}

int bitlistInsert(LLISTHEAD* list, int index, int value) {
  if (list == nullptr) return 1;
  // A run spanning the index already covers the new slot after this shift, so a zero value splits
  // it: inserting 0 at 5 turns 3-7 into 3-8, then into 3-4 and 6-8.
  shiftRuns(list, index, 1);
  return bitlistSet(list, index, value);
}

int bitlistDelete(LLISTHEAD* list, int index) {
  if (list == nullptr) return 1;
  LLISTNODE* node = firstRunEndingAtOrAbove(list, index);
  if (node == nullptr) return 0;
  BITLISTRUN& run = runOf(node);
  const std::int64_t above = std::int64_t{index} + 1;
  if (index == run.first) {
    if (run.first == run.last) {
      llistRemoveNode(list, node);
    } else {
      run.first = index + 1;
    }
    shiftRuns(list, above, -1);
  } else if (above == run.first) {
    // Setting the slot joins the runs on both sides of it; the shift then
    // closes it.
    if (addMember(list, index) != 0) return 1;
    // Deleting 5 from 1-4 and 6-8 first gives 1-8, and the shift from 6 upwards makes it 1-7.
    shiftRuns(list, above, -1);
  } else {
    // The shift starts above the index and would miss a run ending on it, so that run is trimmed
    // by hand; one reaching further loses its member through the shift.
    if (index == run.last) run.last = index - 1;
    shiftRuns(list, above, -1);
  }
  return 0;
}
