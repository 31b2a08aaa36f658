/*
 * Runs a doubly linked list with one allocation per node and a cursor kept in the header. The
 * three adds go through addNode, which allocates, lets linkNode choose the place and then copies
 * the data; removals end in unlinkNode followed by a free. llistLocate and llistSeek share startOf
 * and stepFrom, but only the seek writes the cursor. The count, both ends and the cursor have to
 * agree after each change, so new code should link and unlink through these helpers.
 */
#include "llist.h"

#include <cstring>

#include "game_memory.h"
#include "llist_nodes.h"

namespace {

void* userHeaderBehind(LLISTHEAD* list) { return reinterpret_cast<unsigned char*>(list) + sizeof(LLISTHEAD); }

LLISTNODE* startOf(const LLISTHEAD* list, int origin) {
  switch (origin) {
    case LLIST_FROM_HEAD: return list->head;
    case LLIST_FROM_CURRENT: return list->current;
    case LLIST_FROM_TAIL: return list->tail;
    default: return nullptr;
  }
}

// The node offset links away from start, or null when a link runs out.
LLISTNODE* stepFrom(LLISTNODE* node, int offset) {
  // At most one of the two loops runs, depending on the sign. In a list of three, -2 from the tail
  // gives the head and -3 gives null; offset 0 gives the node itself.
  for (; node != nullptr && offset > 0; --offset) node = node->next;
  for (; node != nullptr && offset < 0; ++offset) node = node->previous;
  return node;
}

bool linkAfter(LLISTHEAD* list, LLISTNODE* node, LLISTNODE* reference) {
  if (reference == nullptr) return false;
  node->previous = reference;
  node->next = reference->next;
  if (reference->next != nullptr) {
    reference->next->previous = node;
  } else {
    list->tail = node;
  }
  // Written last, because the lines above still need the old reference->next.
  reference->next = node;
  return true;
}

bool linkBefore(LLISTHEAD* list, LLISTNODE* node, LLISTNODE* reference) {
  if (reference == nullptr) return false;
  node->next = reference;
  node->previous = reference->previous;
  if (reference->previous != nullptr) {
    reference->previous->next = node;
  } else {
    list->head = node;
  }
  reference->previous = node;
  return true;
}

// Links the node in by the position code; false (nothing changed) for a
// code that cannot be followed.
bool linkNode(LLISTHEAD* list, LLISTNODE* node, LLISTNODE* reference, int position) {
  // The first node ignores both position and reference. Its previous and next are not written
  // here, so they must already be null from the allocation.
  if (list->count == 0) {
    list->head = list->tail = list->current = node;
  } else {
    switch (position) {
      case LLIST_AT_HEAD:
        if (!linkBefore(list, node, list->head)) return false;
        break;
      case LLIST_AT_TAIL:
        if (!linkAfter(list, node, list->tail)) return false;
        break;
      case LLIST_AFTER_CURRENT:
        if (!linkAfter(list, node, reference)) return false;
        break;
      case LLIST_BEFORE_CURRENT:
        if (!linkBefore(list, node, reference)) return false;
        break;
      default: return false;
    }
    if (list->current == nullptr) list->current = node;
  }
  ++list->count;
  return true;
}

LLISTNODE* addNode(LLISTHEAD* list, const void* data, std::uint32_t size, LLISTNODE* reference, int position) {
  if (list == nullptr) return nullptr;
  // Links and data share one block, so a single free releases both and the data pointer dies with
  // the node.
  auto* node = static_cast<LLISTNODE*>(memAlloc_rel(sizeof(LLISTNODE) + size, 0));
  if (node == nullptr) return nullptr;
  node->data = node + 1;
  // A refused position leaves the list untouched, so freeing the block is all the undoing needed.
  if (!linkNode(list, node, reference, position)) {
    memFree_rel(node);
    return nullptr;
  }
  if (data != nullptr && size > 0) std::memcpy(node->data, data, size);
  return node;
}

// Takes the node out of the list: neighbours joined, head, tail and count
// kept right, the head current when the node was.
void unlinkNode(LLISTHEAD* list, LLISTNODE* node) {
  if (node->previous != nullptr) {
    node->previous->next = node->next;
  } else {
    list->head = node->next;
  }
  if (node->next != nullptr) {
    node->next->previous = node->previous;
  } else {
    list->tail = node->previous;
  }
  // Runs after the head has been updated, so removing a current head puts the cursor on its
  // successor, or on null when the list is now empty.
  if (list->current == node) list->current = list->head;
  --list->count;
}

}  // namespace

LLISTNODE* llistLocate(const LLISTHEAD* list, int offset, int origin) {
  if (list == nullptr || list->current == nullptr) return nullptr;
  return stepFrom(startOf(list, origin), offset);
}

LLISTHEAD* llistCreate(std::uint32_t userHeaderSize) {
  auto* list = static_cast<LLISTHEAD*>(memAlloc_rel(sizeof(LLISTHEAD) + userHeaderSize, 0));
  // Also reached after a failed allocation; llistInit ignores null and the null is returned.
  llistInit(list, userHeaderSize);
  return list;
}

void llistInit(LLISTHEAD* list, std::uint32_t userHeaderSize) {
  if (list == nullptr) return;
  list->count = 0;
  list->head = list->tail = list->current = nullptr;
  list->userHeader = userHeaderBehind(list);
  list->userHeaderSize = userHeaderSize;
}

void* llistUserHeader(LLISTHEAD* list) { return list != nullptr ? list->userHeader : nullptr; }

void* llistAdd(LLISTHEAD* list, const void* data, std::uint32_t size, int position) {
  LLISTNODE* node = addNode(list, data, size, list != nullptr ? list->current : nullptr, position);
  return node != nullptr ? node->data : nullptr;
}

LLISTNODE* llistAddEmpty(LLISTHEAD* list, std::uint32_t size, int position) {
  return addNode(list, nullptr, size, list != nullptr ? list->current : nullptr, position);
}

// The reference is used as it is, with no check that it belongs to this list. It matters only for
// the two relative codes in a list that already has nodes.
LLISTNODE* llistAddAtNode(LLISTHEAD* list, const void* data, std::uint32_t size, LLISTNODE* reference,
                          int position) {
  return addNode(list, data, size, reference, position);
}

void* llistSeek(LLISTHEAD* list, int offset, int origin) {
  if (list == nullptr || list->count == 0) return nullptr;
  LLISTNODE* start = startOf(list, origin);
  // Offset 0 with an unknown origin leaves the cursor alone, whereas any other offset that finds
  // no node moves it.
  if (offset == 0) {
    if (start == nullptr) return nullptr;
    list->current = start;
    return start->data;
  }
  LLISTNODE* reached = stepFrom(start, offset);
  if (reached == nullptr) {
    // The sign picks the end: 5 from the head of a three-node list leaves the cursor on the tail,
    // -1 leaves it on the head.
    list->current = offset > 0 ? list->tail : list->head;
    return nullptr;
  }
  list->current = reached;
  return reached->data;
}

void* llistFind(LLISTHEAD* list, const void* key, LLISTCOMPAREPROC compare) {
  if (list == nullptr || list->current == nullptr || key == nullptr || compare == nullptr) return nullptr;
  for (;;) {
    LLISTNODE* node = list->current;
    // The current node is tested first, so repeating a search after a hit finds the same node
    // again unless the caller steps on.
    if (compare(key, node->data) != 0) return node->data;
    if (node->next == nullptr) return nullptr;
    list->current = node->next;
  }
}

int llistWalker(LLISTHEAD* list, LLISTWALKPROC walk, void* parameter) {
  if (list == nullptr) return 1;
  if (walk == nullptr) return 0;
  int result = 1;
  // The next link is read after the callback returns, so the callback must not remove the node
  // whose data it was given.
  for (LLISTNODE* node = list->head; node != nullptr; node = node->next) {
    result = walk(node->data, parameter);
    if (result == 0) return 0;
  }
  return result;
}

int llistRemove(LLISTHEAD* list, int offset, int origin) {
  LLISTNODE* target = llistLocate(list, offset, origin);
  return target != nullptr ? llistRemoveNode(list, target) : 0;
}

int llistRemoveNode(LLISTHEAD* list, LLISTNODE* node) {
  if (list == nullptr || node == nullptr) return 0;
  unlinkNode(list, node);
  memFree_rel(node);
  return 1;
}

int llistClear(LLISTHEAD* list) {
  if (list == nullptr) return 0;
  while (list->tail != nullptr) llistRemoveNode(list, list->tail);
  // The size is passed back in so that only the header fields are reset; the bytes of the user
  // header are not written.
  llistInit(list, list->userHeaderSize);
  return 1;
}

LLISTHEAD* llistDestroy(LLISTHEAD* list) {
  if (llistClear(list) != 0) memFree_rel(list);
  return nullptr;
}
