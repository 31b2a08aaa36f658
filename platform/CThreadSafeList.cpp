/*
 * A singly linked queue: items are appended at the tail and taken from the head, and links and
 * count change together under the lock. An empty list has both end pointers null, which PushBack
 * relies on to decide whether a new node also becomes the head.
 */
#include "CThreadSafeList.h"

#include <cstdlib>

CThreadSafeList::CThreadSafeList() : mMutex(kMutexTypePOSIX, true) {}

CThreadSafeList::~CThreadSafeList() {
  while (mCount > 0) {
    StMutexLock lock(mMutex);
    Node* head = mHead;
    mHead = head->next;
    if (mHead == nullptr) mTail = nullptr;
    std::free(head);
    --mCount;
  }
}

long CThreadSafeList::PushBack(void* item) {
  StMutexLock lock(mMutex);
  // Nodes come from the C heap, which any thread may use at any time.
  auto* node = static_cast<Node*>(std::calloc(1, sizeof(Node)));
  if (node == nullptr) return -108;
  node->item = item;
  if (mTail != nullptr) {
    mTail->next = node;
  } else {
    mHead = node;
  }
  mTail = node;
  ++mCount;
  return 1;
}

void* CThreadSafeList::PopFront() {
  StMutexLock lock(mMutex);
  Node* head = mHead;
  if (head == nullptr) return nullptr;
  mHead = head->next;
  // Without this the tail would keep pointing at the freed node, and the next PushBack would write
  // through it.
  if (mHead == nullptr) mTail = nullptr;
  void* item = head->item;
  std::free(head);
  --mCount;
  return item;
}

long CThreadSafeList::RemoveItem(void* item) {
  StMutexLock lock(mMutex);
  Node* previous = nullptr;
  for (Node* node = mHead; node != nullptr; previous = node, node = node->next) {
    if (node->item != item) continue;
    (previous != nullptr ? previous->next : mHead) = node->next;
    // When the only node goes, previous is null, so head and tail both end up null.
    if (mTail == node) mTail = previous;
    std::free(node);
    --mCount;
    return 1;
  }
  return 0;
}

bool CThreadSafeList::IsEmpty() {
  StMutexLock lock(mMutex);
  return mCount == 0;
}

void* CThreadSafeList::GetListItem(unsigned long index) const {
  const Node* node = mHead;
  for (unsigned long step = 0; step < index && node != nullptr; ++step) node = node->next;
  return node != nullptr ? node->item : nullptr;
}
