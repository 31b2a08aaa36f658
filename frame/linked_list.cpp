/*
 * Keeps each pointer in a list node whose data block is one pointer wide, and uses the list
 * header's current field as the cursor that walking and removing share.
 */
#include "linked_list.h"

CLinkedList::CLinkedList() : list_(llistCreate(0)) {}

CLinkedList::~CLinkedList() { llistDestroy(list_); }

void* CLinkedList::DataOf(const LLISTNODE* node) { return node != nullptr ? *static_cast<void**>(node->data) : nullptr; }

LLISTNODE* CLinkedList::Append(void* data) {
  LLISTNODE* node = llistAddEmpty(list_, sizeof data, LLIST_AT_TAIL);
  if (node != nullptr) *static_cast<void**>(node->data) = data;
  return node;
}

void* CLinkedList::GetFirst() {
  if (list_ == nullptr || list_->head == nullptr) return nullptr;
  list_->current = list_->head;
  return DataOf(list_->current);
}

void* CLinkedList::GetNext() {
  if (list_ == nullptr || list_->current == nullptr || list_->current->next == nullptr) return nullptr;
  list_->current = list_->current->next;
  return DataOf(list_->current);
}

void* CLinkedList::RemoveFirst() {
  if (list_ == nullptr || list_->head == nullptr) return nullptr;
  void* data = DataOf(list_->head);
  llistRemoveNode(list_, list_->head);
  list_->current = list_->head;
  return data;
}

void CLinkedList::Remove(void* data) {
  if (list_ == nullptr) return;
  for (LLISTNODE* node = list_->head; node != nullptr; node = node->next) {
    if (DataOf(node) != data) continue;
    // The neighbour is picked before the removal, as the node's links can't be relied on
    // afterwards. With A, B, C, removing C makes B current; removing a lone node leaves no current
    // node.
    LLISTNODE* then = node->next != nullptr ? node->next : node->previous;
    llistRemoveNode(list_, node);
    list_->current = then;
    return;
  }
}
