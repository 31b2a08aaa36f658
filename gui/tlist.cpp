/*
 * Builds trees out of nested linked lists: the data block of a node starts with the list of its
 * own children, so the walks recurse from a list into the data blocks of its nodes. Adding copies
 * the user data behind the tree header and records the parent list and the depth; removing runs
 * the destroy callback from the top down before the memory goes. tlistAddAfter and
 * tlistRemoveSpecific work through the list's current position, so both move it.
 */
#include "tlist.h"

#include <cstring>

#include "llist_nodes.h"

namespace {

LLISTHEAD* childListOf(LLISTNODE* node) { return static_cast<LLISTHEAD*>(node->data); }

bool isTree(const LLISTHEAD* list) { return list->userHeaderSize >= TLIST_HEADER_SIZE; }

TLISTHEADER& treeHeaderOf(LLISTHEAD* list) { return *static_cast<TLISTHEADER*>(list->userHeader); }

void* userDataOf(LLISTHEAD* list) { return static_cast<unsigned char*>(list->userHeader) + TLIST_HEADER_SIZE; }

// A root created with the bare TLIST_HEADER_SIZE gives 0, by which callbacks can tell it from a
// node with data; a shorter header also gives 0 instead of wrapping round.
std::uint32_t userSizeOf(const LLISTHEAD* list) {
  return list->userHeaderSize >= TLIST_HEADER_SIZE ? list->userHeaderSize - TLIST_HEADER_SIZE : 0;
}

int callFor(LLISTHEAD* list, TLISTPROC callback, void* parameter) {
  return callback(userDataOf(list), userSizeOf(list), parameter);
}

// The node's user data passed to the callback, then its children's
// subtrees, then its child list emptied.
void destroySubtree(LLISTHEAD* list, TLISTPROC destroy, void* parameter) {
  if (destroy != nullptr) callFor(list, destroy, parameter);
  for (LLISTNODE* child = list->head; child != nullptr; child = child->next) {
    destroySubtree(childListOf(child), destroy, parameter);
  }
  llistClear(list);
}

// Compares addresses, so two nodes with equal user data are still told apart.
int sameNode(const void* key, const void* data) { return key == data; }

// Makes the node current when it is in the list.
bool makeCurrent(LLISTHEAD* list, LLISTNODE* node) {
  llistSeek(list, 0, LLIST_FROM_HEAD);
  return node != nullptr && llistFind(list, node->data, sameNode) != nullptr;
}

void removeWithSubtree(LLISTHEAD* list, LLISTNODE* node, TLISTPROC destroy, void* parameter) {
  // The child list lies inside the node's data block, so it has to be emptied before the node is
  // removed.
  destroySubtree(childListOf(node), destroy, parameter);
  llistRemoveNode(list, node);
}

}  // namespace

LLISTNODE* tlistAdd(LLISTHEAD* parent, const void* userData, std::uint32_t size, int position) {
  if (parent == nullptr || userData == nullptr || size == 0 || !isTree(parent)) return nullptr;
  LLISTNODE* node = llistAddEmpty(parent, sizeof(TLISTNODEDATA) + size, position);
  if (node == nullptr) return nullptr;
  auto* data = static_cast<TLISTNODEDATA*>(node->data);
  llistInit(&data->children, TLIST_HEADER_SIZE + size);
  std::memcpy(userDataOf(&data->children), userData, size);
  const TLISTHEADER& parentHeader = treeHeaderOf(parent);
  data->tree.parentList = parent;
  // A null parentList marks the root, so its children get 0, their children 0 + 1 = 1, and so on.
  data->tree.depth = parentHeader.parentList == nullptr ? 0 : parentHeader.depth + 1;
  return node;
}

LLISTNODE* tlistAddAfter(LLISTHEAD* parent, LLISTNODE* reference, const void* userData, std::uint32_t size) {
  if (parent == nullptr) return nullptr;
  makeCurrent(parent, reference);
  return tlistAdd(parent, userData, size, LLIST_AFTER_CURRENT);
}

int tlistWalker(LLISTHEAD* list, TLISTPROC walk, void* parameter, unsigned int flags) {
  if (list == nullptr) return 1;
  if (walk == nullptr) return 0;
  const bool callForTop = (flags & TLIST_SKIP_TOP) == 0;
  // Nested calls must report their own top node, so the flag holds for this level alone.
  flags &= ~TLIST_SKIP_TOP;
  const bool postorder = (flags & TLIST_POSTORDER) != 0;
  if (!postorder && callForTop) {
    const int answer = callFor(list, walk, parameter);
    if (answer == 0) return 0;
    // An answer of 1 skips this subtree but returns success, so the siblings are still visited;
    // any other non-zero answer goes on to the children.
    if (answer == 1) return 1;
  }
  for (LLISTNODE* child = list->head; child != nullptr; child = child->next) {
    if (tlistWalker(childListOf(child), walk, parameter, flags) == 0) return 0;
  }
  if (postorder && callForTop) return callFor(list, walk, parameter) != 0 ? 1 : 0;
  return 1;
}

int tlistRemove(LLISTHEAD* list, int offset, int origin, TLISTPROC destroy, void* parameter) {
  LLISTNODE* target = llistLocate(list, offset, origin);
  if (target == nullptr) return 0;
  removeWithSubtree(list, target, destroy, parameter);
  return 1;
}

int tlistRemoveSpecific(LLISTHEAD* list, LLISTNODE* node, TLISTPROC destroy, void* parameter) {
  if (list == nullptr || !makeCurrent(list, node)) return 0;
  return tlistRemove(list, 0, LLIST_FROM_CURRENT, destroy, parameter);
}

int tlistClearChildren(LLISTHEAD* list, TLISTPROC destroy, void* parameter) {
  if (list == nullptr) return 0;
  if (destroy != nullptr) callFor(list, destroy, parameter);
  for (LLISTNODE* child = list->head; child != nullptr; child = child->next) {
    destroySubtree(childListOf(child), destroy, parameter);
  }
  return 1;
}

LLISTHEAD* tlistDestroy(LLISTHEAD* root, TLISTPROC destroy, void* parameter) {
  if (root == nullptr) return nullptr;
  destroySubtree(root, destroy, parameter);
  return llistDestroy(root);
}
