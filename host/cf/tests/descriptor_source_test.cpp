#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "CFRunLoopDescriptorSource.h"
#include <gtest/gtest.h>

namespace {

// A pipe the source watches, and what the source's owner says and saw.
struct Owner {
  int fds[2] = {-1, -1};
  bool watchPipe = true;
  CFTimeInterval lookWithin = -1;  // what watch hands the loop
  int performed = 0;
  std::string read;

  Owner() { EXPECT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0); }
  ~Owner() {
    close(fds[0]);
    close(fds[1]);
  }

  static void Watch(void* info, std::vector<pollfd>& fds, CFTimeInterval& lookWithin) {
    auto* owner = static_cast<Owner*>(info);
    if (owner->watchPipe) fds.push_back(pollfd{owner->fds[0], POLLIN, 0});
    if (owner->lookWithin >= 0) lookWithin = owner->lookWithin;
  }
  static void Perform(void* info) {
    auto* owner = static_cast<Owner*>(info);
    ++owner->performed;
    char buffer[64];
    ssize_t got;
    while ((got = ::read(owner->fds[0], buffer, sizeof buffer)) > 0) owner->read.append(buffer, size_t(got));
  }
};

class DescriptorSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = CFRunLoopDescriptorSourceCreate({&owner_, &Owner::Watch, &Owner::Perform});
    ASSERT_NE(source_, nullptr);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source_);
    CFRunLoopRunOneTurn(0);  // the turn the addition's wake-up brings
    owner_.performed = 0;
  }
  void TearDown() override {
    CFRunLoopRemoveSource(CFRunLoopGetCurrent(), source_);
    CFRelease(source_);
  }

  Owner owner_;
  CFRunLoopSourceRef source_ = nullptr;
};

TEST(DescriptorSourceCreateTest, BothCallbacksAreNeeded) {
  EXPECT_EQ(CFRunLoopDescriptorSourceCreate({nullptr, nullptr, &Owner::Perform}), nullptr);
  EXPECT_EQ(CFRunLoopDescriptorSourceCreate({nullptr, &Owner::Watch, nullptr}), nullptr);
}

// The loop sleeps through its whole wait while nothing is ready, and wakes
// for bytes written from another thread long before a generous limit.
TEST_F(DescriptorSourceTest, SleepsUntilADescriptorIsReady) {
  EXPECT_EQ(CFRunLoopRunOneTurn(0.05), kCFRunLoopRunTimedOut);
  EXPECT_EQ(owner_.performed, 0);
  std::thread writer([this] { EXPECT_EQ(write(owner_.fds[1], "move", 4), 4); });
  EXPECT_EQ(CFRunLoopRunOneTurn(60), kCFRunLoopRunHandledSource);
  writer.join();
  EXPECT_EQ(owner_.performed, 1);
  EXPECT_EQ(owner_.read, "move");
}

// The owner names its descriptors before every wait: one it leaves out is
// not waited on, however ready.
TEST_F(DescriptorSourceTest, TheSetIsAskedForBeforeEveryWait) {
  ASSERT_EQ(write(owner_.fds[1], "x", 1), 1);
  owner_.watchPipe = false;
  EXPECT_EQ(CFRunLoopRunOneTurn(0.05), kCFRunLoopRunTimedOut);
  EXPECT_EQ(owner_.performed, 0);
  owner_.watchPipe = true;
  EXPECT_EQ(CFRunLoopRunOneTurn(60), kCFRunLoopRunHandledSource);
  EXPECT_EQ(owner_.performed, 1);
}

// Work that waits already, or a deadline, calls the owner without any
// descriptor turning ready; the deadline passed, it sleeps again.
TEST_F(DescriptorSourceTest, TheOwnersDeadlineCallsItWithoutInput) {
  owner_.lookWithin = 0;
  EXPECT_EQ(CFRunLoopRunOneTurn(60), kCFRunLoopRunHandledSource);
  EXPECT_EQ(owner_.performed, 1);
  owner_.lookWithin = 0.02;
  EXPECT_EQ(CFRunLoopRunOneTurn(60), kCFRunLoopRunHandledSource);
  EXPECT_EQ(owner_.performed, 2);
  owner_.lookWithin = -1;
  EXPECT_EQ(CFRunLoopRunOneTurn(0.05), kCFRunLoopRunTimedOut);
  EXPECT_EQ(owner_.performed, 2);
}

TEST_F(DescriptorSourceTest, ARemovedSourceIsNotCalled) {
  ASSERT_EQ(write(owner_.fds[1], "x", 1), 1);
  CFRunLoopRemoveSource(CFRunLoopGetCurrent(), source_);
  CFRunLoopRunOneTurn(0);  // the removal's wake-up
  EXPECT_EQ(CFRunLoopRunOneTurn(0.05), kCFRunLoopRunTimedOut);
  EXPECT_EQ(owner_.performed, 0);
}

}  // namespace
