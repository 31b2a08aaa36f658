// The game allocator of the allocation-failure tests: it fails once a set
// number of allocations have succeeded.
#pragma once

// The next `successes` allocations succeed, every later one fails.
void failAllocationsAfter(int successes);
void allowAllAllocations();
