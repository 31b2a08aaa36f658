/*
 * One counter decides whether memAlloc_rel succeeds: a positive value is used up by one per call,
 * 0 makes calls return null, and -1 lifts the limit.
 */
#include "failing_allocator.h"

#include <cstdlib>

#include "game_memory.h"

namespace {
int remainingSuccesses = -1;  // -1: no limit
}  // namespace

void failAllocationsAfter(int successes) { remainingSuccesses = successes; }

void allowAllAllocations() { remainingSuccesses = -1; }

void* memAlloc_rel(std::size_t size, unsigned int /*flags*/) {
  if (remainingSuccesses == 0) return nullptr;
  if (remainingSuccesses > 0) --remainingSuccesses;
  // Blocks come zeroed, and a size of 0 still gets one byte, so null is left to mean failure.
  return std::calloc(1, size == 0 ? 1 : size);
}

int memFree_rel(void* block) {
  std::free(block);
  return 0;
}
