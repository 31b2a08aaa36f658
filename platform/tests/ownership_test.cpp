/*
 * Checks who frees what, and when, for a reference-counted object, a memory block with several
 * sharers and a locked list of plain pointers. The counted object writes its changes and its
 * deletion to a log owned by the test, which can still be read once the object is gone. The memory
 * tests compare buffer addresses to see whether two holders share one block. The list tests pass
 * in addresses of items that the test owns, and the list frees its own nodes but not those items.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "CRefCounted.h"
#include "CSharedMem.h"
#include "CThreadSafeList.h"

namespace {

// Records every change of its count, and its deletion, in a log that
// outlives it.
class Counted : public CRefCounted {
 public:
  explicit Counted(std::vector<std::string>& log) : mLog(log) {}
  ~Counted() override { mLog.push_back("deleted"); }

 protected:
  void RefCountChanged(unsigned long oldCount, unsigned long newCount) override {
    mLog.push_back(std::to_string(oldCount) + "->" + std::to_string(newCount));
  }

 private:
  std::vector<std::string>& mLog;
};

// A new object already has a count of 1, and no log entry reports that.
TEST(RefCountedTest, ReportsEveryChangeAndDeletesAtZero) {
  std::vector<std::string> log;
  auto* object = new Counted(log);
  EXPECT_EQ(object->GetRetainCount(), 1u);
  object->Retain();
  EXPECT_EQ(object->GetRetainCount(), 2u);
  object->Release();
  EXPECT_EQ(log, (std::vector<std::string>{"1->2", "2->1"}));
  // This gives up the creator's share. The hook reports 1->0 while the object still exists, then
  // the destructor runs, so from here on the test may read the log but not the object.
  object->Release();
  EXPECT_EQ(log, (std::vector<std::string>{"1->2", "2->1", "1->0", "deleted"}));
}

TEST(SharedMemTest, EmptyObjectHoldsNothing) {
  CSharedMem empty(0);
  EXPECT_EQ(empty.GetBufferData(), nullptr);
  EXPECT_EQ(empty.GetBufferSize(), 0u);
  empty.Deallocate();
  EXPECT_EQ(empty.GetBufferData(), nullptr);
}

// Deallocate gives up the caller's own share, not the block. The share passes from first to second
// by assignment and on to third by copying, and the text survives each departure.
TEST(SharedMemTest, SharesLiveUntilTheLastGoes) {
  CSharedMem first(16);
  ASSERT_NE(first.GetBufferData(), nullptr);
  // The text has 15 characters, so 16 bytes include the terminating zero that EXPECT_STREQ relies
  // on.
  std::memcpy(first.GetBufferData(), "shared sample!!", 16);
  {
    CSharedMem second(0);
    second = first;
    EXPECT_EQ(second.GetBufferData(), first.GetBufferData());
    EXPECT_EQ(second.GetBufferSize(), 16u);
    first.Deallocate();
    EXPECT_EQ(first.GetBufferData(), nullptr);
    EXPECT_STREQ(static_cast<const char*>(second.GetBufferData()), "shared sample!!");  // still there
    CSharedMem third(second);
    second.Deallocate();
    EXPECT_STREQ(static_cast<const char*>(third.GetBufferData()), "shared sample!!");
  }
}

TEST(SharedMemTest, AssigningToItselfOrASharerKeepsTheBlock) {
  CSharedMem block(8);
  void* data = block.GetBufferData();
  CSharedMem& alias = block;
  // Here the block has a single share. Releasing the target's share before taking the source's
  // would free the memory that is about to be shared.
  block = alias;
  EXPECT_EQ(block.GetBufferData(), data);
  EXPECT_EQ(block.GetBufferSize(), 8u);
  CSharedMem sharer(block);
  sharer = block;
  block = sharer;
  EXPECT_EQ(block.GetBufferData(), data);
  EXPECT_EQ(sharer.GetBufferData(), data);
}

TEST(SharedMemTest, AllocateGivesUpTheOldShareFirst) {
  CSharedMem block(8);
  CSharedMem sharer(block);
  void* old = block.GetBufferData();
  block.Allocate(32);
  EXPECT_EQ(block.GetBufferSize(), 32u);
  EXPECT_EQ(sharer.GetBufferData(), old);  // the old block lives on with its other share
}

TEST(SharedMemTest, EmptyAssignmentEmpties) {
  CSharedMem block(8);
  block = CSharedMem(0);
  EXPECT_EQ(block.GetBufferData(), nullptr);
  EXPECT_EQ(block.GetBufferSize(), 0u);
}

// Supplies distinct addresses to store; the values are not used.
int gItems[4];

// Holds the lock over the whole walk, so the size and the items belong to one state of the list.
std::vector<void*> Contents(CThreadSafeList& list) {
  std::vector<void*> items;
  list.Lock();
  for (unsigned long i = 0; i < list.GetListSize(); ++i) items.push_back(list.GetListItem(i));
  list.Unlock();
  return items;
}

// PopFront gives null both for an empty list and for a stored null, so IsEmpty or the size must
// tell them apart.
TEST(ThreadSafeListTest, QueueOrderAndTheNullItem) {
  CThreadSafeList list;
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.PopFront(), nullptr);
  EXPECT_EQ(list.PushBack(&gItems[0]), 1);
  EXPECT_EQ(list.PushBack(nullptr), 1);
  EXPECT_EQ(list.PushBack(&gItems[1]), 1);
  EXPECT_EQ(list.GetListSize(), 3u);
  EXPECT_EQ(list.PopFront(), &gItems[0]);
  EXPECT_FALSE(list.IsEmpty());
  EXPECT_EQ(list.PopFront(), nullptr);  // the stored null
  EXPECT_FALSE(list.IsEmpty());
  EXPECT_EQ(list.PopFront(), &gItems[1]);
  EXPECT_TRUE(list.IsEmpty());
  list.PushBack(&gItems[2]);  // the list works again after emptying
  EXPECT_EQ(Contents(list), (std::vector<void*>{&gItems[2]}));
}

TEST(ThreadSafeListTest, RemoveItemTakesTheOccurrenceNearestTheHead) {
  CThreadSafeList list;
  for (void* item : {&gItems[0], &gItems[1], &gItems[0], &gItems[2]}) list.PushBack(item);
  EXPECT_EQ(list.RemoveItem(&gItems[0]), 1);
  EXPECT_EQ(Contents(list), (std::vector<void*>{&gItems[1], &gItems[0], &gItems[2]}));
  EXPECT_EQ(list.RemoveItem(&gItems[3]), 0);
  EXPECT_EQ(list.GetListSize(), 3u);
  // Removing the tail must move the end of the list back to the node before it, or the next
  // PushBack would link to a freed node.
  EXPECT_EQ(list.RemoveItem(&gItems[2]), 1);  // the tail
  list.PushBack(&gItems[3]);
  EXPECT_EQ(Contents(list), (std::vector<void*>{&gItems[1], &gItems[0], &gItems[3]}));
  EXPECT_EQ(list.GetListItem(3), nullptr);
}

// Each round pushes twice and pops once, a net gain of one: 4 threads x 500 rounds = 2000. A
// thread pushes before it pops, so no pop can find the list empty.
TEST(ThreadSafeListTest, OperationsInsideAHeldLockAndFromManyThreads) {
  CThreadSafeList list;
  list.Lock();
  list.PushBack(&gItems[0]);  // the lock is re-entrant
  EXPECT_EQ(list.PopFront(), &gItems[0]);
  list.Unlock();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        list.PushBack(&gItems[i % 4]);
        list.PopFront();
        list.PushBack(&gItems[i % 4]);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(list.GetListSize(), 2000u);
}

TEST(ThreadSafeListTest, DestroyingAFullListFreesOnlyItsNodes) {
  std::vector<int> items(3);
  {
    auto list = std::make_unique<CThreadSafeList>();
    for (int& item : items) list->PushBack(&item);
  }
  items[0] = 1;  // the items themselves are untouched and still ours
  EXPECT_EQ(items[0], 1);
}

}  // namespace
