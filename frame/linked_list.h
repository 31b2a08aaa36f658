// A plain doubly linked list of pointers with a cursor (GetFirst, GetNext),
// over the toolkit's linked list. It never owns the data. It takes no lock:
// code that shares a list between threads locks around each call.
#pragma once

#include "llist.h"

class CLinkedList {
 public:
  CLinkedList();
  ~CLinkedList();
  CLinkedList(const CLinkedList&) = delete;
  CLinkedList& operator=(const CLinkedList&) = delete;

  // Adds the data at the tail (the first node also becomes current); the
  // node, or null when memory runs out.
  LLISTNODE* Append(void* data);
  // The head made current, and its data (null for an empty list).
  void* GetFirst();
  // The next node made current, and its data; at the end null, the cursor
  // staying on the last node.
  void* GetNext();
  // Removes the head and answers its data (null for an empty list); the new
  // head becomes current.
  void* RemoveFirst();
  // Removes the first node holding the data; the node after it becomes
  // current, or the one before it at the tail.
  void Remove(void* data);

 private:
  static void* DataOf(const LLISTNODE* node);
  LLISTHEAD* list_;
};
