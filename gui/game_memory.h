// The game allocator as the toolkit uses it: blocks that always come back
// zero-filled, null when memory runs out. Every block of the toolkit's
// containers and packed DIBs comes from here and goes back through
// memFree_rel.
#pragma once

#include <cstddef>

// A zero-filled block of the size (0 gives a block of its own too); the
// flags are not read. Null when the memory cannot be had.
void* memAlloc_rel(std::size_t size, unsigned int flags);
// Frees a block of memAlloc_rel (null is ignored); 0.
int memFree_rel(void* block);
