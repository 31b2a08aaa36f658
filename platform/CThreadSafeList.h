// A queue of untyped pointers guarded by a re-entrant lock. The list never
// looks at its items and never frees them; null and repeated items may be
// stored.
#pragma once

#include <cstdint>

#include "CMutex.h"

class CThreadSafeList {
 public:
  CThreadSafeList();
  virtual ~CThreadSafeList();  // frees the nodes, not the items
  CThreadSafeList(const CThreadSafeList&) = delete;
  CThreadSafeList& operator=(const CThreadSafeList&) = delete;

  // 1 on success (not 0); -108 when no node can be had, the list unchanged.
  long PushBack(void* item);
  // The head item, or null when the list is empty (or the item was null:
  // IsEmpty tells the two apart).
  void* PopFront();
  // Removes the first occurrence from the head; 1, or 0 when the item is
  // not in the list.
  long RemoveItem(void* item);
  bool IsEmpty();

  // Read without the lock: a caller that walks the list holds Lock() for the
  // whole walk. An index not below the size gives null.
  unsigned long GetListSize() const { return mCount; }
  void* GetListItem(unsigned long index) const;

  void Lock() { mMutex.Lock(); }
  void Unlock() { mMutex.Unlock(); }

 private:
  struct Node {
    Node* next;
    void* item;
  };

  Node* mHead = nullptr;
  Node* mTail = nullptr;
  CMutex mMutex;
  std::uint32_t mCount = 0;
};
