// The node step of the linked list that the tree list shares: finding a
// node by offset without moving the cursor.
#pragma once

#include "llist.h"

// The node offset nodes from the origin, or null when the walk runs off an
// end, the origin is unknown or the list is null or empty. Nothing moves.
LLISTNODE* llistLocate(const LLISTHEAD* list, int offset, int origin);
