// The game allocator: every block of the game's records (move copies and
// their texts, move trees, game records) comes from it and goes back to it.
// Until a program puts its own in place it is the C heap; the game's
// services are such an allocator and put themselves in place when they are
// installed.
#pragma once

#include <cstddef>

class GameAllocator {
 public:
  virtual ~GameAllocator() = default;

  // A zero-filled block, null when memory runs out.
  virtual void* allocate(std::size_t size);
  // Takes back a block of allocate; ignores null.
  virtual void release(void* block);
};

// Puts allocator in place of the one in use; null puts the C heap back.
// The caller keeps ownership.
void setGameAllocator(GameAllocator* allocator);

// Game allocator shorthands.
void* gameAllocate(std::size_t size);
void gameRelease(void* block);
// A copy of the text from the game allocator; null for a null text or when
// memory runs out.
char* gameCopyText(const char* text);
