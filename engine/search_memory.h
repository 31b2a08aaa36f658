// Memory of the search's large tables (the transposition table, the
// evaluation cache): anonymous, zeroed pages, aligned to and backed by huge
// pages where the system gives them, so that the random probes of the search
// miss the address translation cache far less often.
#pragma once

#include <cstddef>

// Zeroed memory of bytes, or null when it cannot be had.
void* MapSearchMemory(size_t bytes);
// Returns memory of MapSearchMemory (null is ignored).
void UnmapSearchMemory(void* memory, size_t bytes);
