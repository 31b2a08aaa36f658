// An in-place sort of an array through the caller's compare and swap
// callbacks, so that the caller can keep parallel data in step with the
// elements it swaps. Not stable: equal elements may change their order.
#pragma once

#include <cstddef>

// Negative, zero or positive as a sorts before, with or after b.
using GUISORTCOMPAREPROC = int (*)(const void* a, const void* b, void* context);
// Exchanges the two elements and whatever the caller keeps with them.
using GUISORTSWAPPROC = void (*)(void* a, void* b, void* context);

void guiSort(void* base, unsigned int count, std::size_t width, GUISORTCOMPAREPROC compare, GUISORTSWAPPROC swap,
             void* context);
