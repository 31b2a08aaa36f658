// One running copy per user: the lock file is held by the first copy, a
// second finds it taken, and the lock of a copy that died is taken over.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "InstanceLock.h"

namespace {

class InstanceLockTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "lock-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path File() const { return folder_ / "Brevane" / "Quorvin" / "Quorvin.lock"; }
  std::filesystem::path folder_;
};

TEST_F(InstanceLockTest, ASecondHolderFindsTheLockTakenUntilTheFirstEnds) {
  {
    const shell::InstanceLock first(File());
    ASSERT_TRUE(first.IsHeld());
    EXPECT_EQ(first.Holder(), getpid());
    const shell::InstanceLock second(File());
    EXPECT_FALSE(second.IsHeld());
    EXPECT_TRUE(second.IsHeldElsewhere());
    EXPECT_EQ(second.Holder(), getpid());
  }
  const shell::InstanceLock third(File());
  EXPECT_TRUE(third.IsHeld());
}

TEST_F(InstanceLockTest, TheLockOfADeadProcessIsTakenOver) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const shell::InstanceLock lock(File());
    _exit(lock.IsHeld() ? 0 : 1);  // dies holding the lock
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const shell::InstanceLock lock(File());
  EXPECT_TRUE(lock.IsHeld());
  EXPECT_EQ(lock.Holder(), getpid());  // the stale number was replaced
}

TEST_F(InstanceLockTest, AnUnusableFolderHoldsNoLockAndBlamesNoOne) {
  const shell::InstanceLock lock("/proc/no-such-folder/Quorvin.lock");
  EXPECT_FALSE(lock.IsHeld());
  EXPECT_FALSE(lock.IsHeldElsewhere());
}

}  // namespace
