// A set of integer indices (the selected rows of a list view) held as
// sorted runs of consecutive members, one linked-list node per run, so that
// selecting, inserting and deleting rows of long lists stays cheap.
//
// A run list is an LLISTHEAD with any user header; each node's data is a
// BITLISTRUN. Runs are ascending and never overlap; setting merges a member
// with the runs it touches, other changes may leave touching runs apart,
// which changes no answer. A failed allocation leaves the set as it was,
// except that bitlistInsert keeps the slot it opened.
#pragma once

#include <cstdint>

#include "llist.h"

struct BITLISTRUN {
  std::int32_t last;
  std::int32_t first;
};

// 1 when the index is a member.
int bitlistGet(LLISTHEAD* list, int index);
// 1 and, through next when it is not null, the smallest member not below
// the index; 0 when there is none.
int bitlistGetNextSet(LLISTHEAD* list, int index, int* next);
std::int64_t bitlistCountSet(LLISTHEAD* list);

// The changing operations answer 0 on success and 1 for a null list or an
// allocator failure.
// Adds (value non-zero) or removes the index.
int bitlistSet(LLISTHEAD* list, int index, int value);
// Adds every index from first to last (nothing when first is above last).
int bitlistSetRange(LLISTHEAD* list, int first, int last);
// Removes every index from first to last; a null list gives 0.
int bitlistClearRange(LLISTHEAD* list, int first, int last);
// Opens a slot at the index (members at or above it move up by one; one at
// the top of the index range falls off) and sets it to the value.
int bitlistInsert(LLISTHEAD* list, int index, int value);
// Closes the slot at the index (members above it move down by one).
int bitlistDelete(LLISTHEAD* list, int index);
