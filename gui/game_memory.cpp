#include "game_memory.h"

#include <cstdlib>

void* memAlloc_rel(std::size_t size, unsigned int /*flags*/) {
  // calloc(1, 0) may answer null; every successful call yields a block.
  return std::calloc(1, size == 0 ? 1 : size);
}

int memFree_rel(void* block) {
  std::free(block);
  return 0;
}
