// The game's doubly linked list: a header with a cursor (the current node)
// and a user header block of the caller's size, and nodes that each carry a
// private copy of the caller's data in the same block as their links.
//
// Every operation takes the list first, answers a null list with null or 0,
// and never locks: lists shared between threads keep a lock in their user
// header, held by their users around every call. Whenever the list holds a
// node, the cursor is on one; a seek or search that runs off an end parks
// it on that end.
#pragma once

#include <cstdint>

struct LLISTNODE {
  LLISTNODE* previous;  // null at the head
  LLISTNODE* next;      // null at the tail
  void* data;           // the data copy, directly behind these fields
};

struct LLISTHEAD {
  std::uint32_t count;
  LLISTNODE* head;
  LLISTNODE* tail;
  LLISTNODE* current;
  void* userHeader;  // the user header, directly behind these fields
  std::uint32_t userHeaderSize;
};

// Where an add places its node.
enum LLIST_POSITION : int {
  LLIST_AT_HEAD = 0,
  LLIST_AFTER_CURRENT = 1,  // after the given node for llistAddAtNode
  LLIST_AT_TAIL = 2,
  LLIST_BEFORE_CURRENT = 3,  // before the given node for llistAddAtNode
};

// Where a seek or a removal starts counting.
enum LLIST_ORIGIN : int {
  LLIST_FROM_HEAD = 0,
  LLIST_FROM_CURRENT = 1,
  LLIST_FROM_TAIL = 2,
};

// Non-zero when the node's data matches the key.
using LLISTCOMPAREPROC = int (*)(const void* key, const void* data);
// 0 stops a walk; anything else goes on.
using LLISTWALKPROC = int (*)(void* data, void* parameter);

// A new empty list with a zero-filled user header; null when the allocator
// fails.
LLISTHEAD* llistCreate(std::uint32_t userHeaderSize);
// Makes an empty list in a block the caller placed, with the user header
// directly behind the header fields.
void llistInit(LLISTHEAD* list, std::uint32_t userHeaderSize);
void* llistUserHeader(LLISTHEAD* list);

// Adds a node holding a copy of size bytes of data at the position; the
// node's data copy, or null (allocator failure, or code 1 or 3 without a
// current node in a list that is not empty, or an unknown code), with the
// list unchanged. A first node is head, tail and current whatever the code.
void* llistAdd(LLISTHEAD* list, const void* data, std::uint32_t size, int position);
// The same with a zero-filled data block; the new node, or null.
LLISTNODE* llistAddEmpty(LLISTHEAD* list, std::uint32_t size, int position);
// The same relative to the given node of the list (codes 1 and 3); the new
// node, or null.
LLISTNODE* llistAddAtNode(LLISTHEAD* list, const void* data, std::uint32_t size, LLISTNODE* reference,
                          int position);

// Steps offset nodes from the origin (negative: backwards); the node reached
// becomes current and its data is returned. Running off an end parks the
// cursor there and gives null.
void* llistSeek(LLISTHEAD* list, int offset, int origin);
// From the current node on, the first whose data matches the key: it
// becomes current and its data is returned. Null (cursor on the tail) when
// none matches; null with the cursor unmoved for a null key or an empty list.
void* llistFind(LLISTHEAD* list, const void* key, LLISTCOMPAREPROC compare);
// Calls walk for each node's data from head to tail until it answers 0.
// 0 when it stopped the walk, else its last answer; 1 for a null or empty
// list, 0 without a callback. The cursor stays.
int llistWalker(LLISTHEAD* list, LLISTWALKPROC walk, void* parameter);

// Removes the node offset nodes from the origin (the cursor does not move
// to find it); 1 when one was removed. Removing the current node makes the
// head current.
int llistRemove(LLISTHEAD* list, int offset, int origin);
// Removes a node of this list; 0 for a null list or node.
int llistRemoveNode(LLISTHEAD* list, LLISTNODE* node);
// Removes every node; the user header keeps its contents. 0 for a null list.
int llistClear(LLISTHEAD* list);
// Frees the nodes and the list made by llistCreate; null.
LLISTHEAD* llistDestroy(LLISTHEAD* list);
