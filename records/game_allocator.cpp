/*
 * Sends the game's allocations through one replaceable allocator; a block goes back to whichever
 * allocator is installed at release time, so a swap must not happen while blocks are live.
 */
#include "game_allocator.h"

#include <cstdlib>
#include <cstring>

namespace {

GameAllocator heapAllocator;
GameAllocator* installedAllocator = &heapAllocator;

}  // namespace

// MVcreateMoveCopy relies on this zero filling for a null source.
void* GameAllocator::allocate(std::size_t size) { return std::calloc(1, size); }

void GameAllocator::release(void* block) { std::free(block); }

void setGameAllocator(GameAllocator* allocator) {
  installedAllocator = allocator != nullptr ? allocator : &heapAllocator;
}

void* gameAllocate(std::size_t size) { return installedAllocator->allocate(size); }

void gameRelease(void* block) { installedAllocator->release(block); }

char* gameCopyText(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(gameAllocate(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}
