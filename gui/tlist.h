// A tree on the linked list: every tree node is a node of its parent's list
// whose data block is itself the header of the list of its children,
// followed by the tree header and the caller's user data. The tree view
// keeps its items in one; whoever holds a node reaches its children through
// the node's data pointer.
//
// The root is a list made with llistCreate(TLIST_HEADER_SIZE + user data
// size) whose tree header stays zero (no parent list). Children of the root
// have depth 0, every other node its parent's depth plus one. The tree owns
// its nodes and copies the user data in; the destroy callbacks release
// whatever the user data refers to.
#pragma once

#include <cstdint>

#include "llist.h"

struct TLISTHEADER {
  LLISTHEAD* parentList;  // the list that holds the node; null for the root
  std::int32_t depth;
};
constexpr std::uint32_t TLIST_HEADER_SIZE = sizeof(TLISTHEADER);

// The data block of a tree node: its child list, then the tree header and
// the user data, which the child list's user header covers.
struct TLISTNODEDATA {
  LLISTHEAD children;
  TLISTHEADER tree;
};

// Called with a node's user data and its size. A walk goes on while the
// callback answers non-zero (before the children: 1 skips them); the destroy
// callbacks' answers are not read.
using TLISTPROC = int (*)(void* userData, std::uint32_t size, void* parameter);

// tlistWalker flags.
constexpr unsigned int TLIST_POSTORDER = 1;
// No callback for the list's own node at the top of the walk.
constexpr unsigned int TLIST_SKIP_TOP = 2;

// A new node with a copy of the user data, added at the position (as
// llistAdd); null for a null list or data, size 0, a list that is not a
// tree or an allocator failure.
LLISTNODE* tlistAdd(LLISTHEAD* parent, const void* userData, std::uint32_t size, int position);
// The same, placed directly after the reference node (last when the
// reference is not in the list).
LLISTNODE* tlistAddAfter(LLISTHEAD* parent, LLISTNODE* reference, const void* userData, std::uint32_t size);
// Walks the list's own node and its descendants (pre-order unless
// TLIST_POSTORDER); non-zero when the walk ran to its end, 0 when a callback
// stopped it.
int tlistWalker(LLISTHEAD* list, TLISTPROC walk, void* parameter, unsigned int flags);
// Removes the node found as llistRemove finds it, with its subtree; the
// destroy callback sees each removed node's user data first. 1 when removed.
int tlistRemove(LLISTHEAD* list, int offset, int origin, TLISTPROC destroy, void* parameter);
// Removes the node when it is in the list; 1 when removed.
int tlistRemoveSpecific(LLISTHEAD* list, LLISTNODE* node, TLISTPROC destroy, void* parameter);
// Calls destroy for the list's own node and empties the child lists of its
// children (which stay); 1, or 0 for a null list.
int tlistClearChildren(LLISTHEAD* list, TLISTPROC destroy, void* parameter);
// Frees the whole tree, the root included; null.
LLISTHEAD* tlistDestroy(LLISTHEAD* root, TLISTPROC destroy, void* parameter);
