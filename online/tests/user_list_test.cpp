// The user list tells the managed windows of each change: a user added,
// changed (by the first set change bit) and about to be removed, with his
// entry still readable while they look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online_inprocess_support.h"
#include "online_users.h"

namespace {

using namespace onlinetest;

class OnlineUserListTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mClient.started); }
  static _USERINFO User(const char* nick) { return UserWith(nick); }

  InProcessClient mClient;
};

TEST_F(OnlineUserListTest, EveryChangeIsSentToTheToolWindows) {
  ASSERT_EQ(qvlulUserAdd(User("Ann"), 3), 1);
  ASSERT_EQ(qvlulUserAdd(User("Bob"), 4), 1);
  EXPECT_EQ(qvlulUserAdd(User("Ann"), 5), 0) << "a second Ann is not added, and not announced";

  _USERINFO change = User("Ann");
  change.changeKind = 2 | 16;  // only the first set bit counts
  qvlulUserChange(change, 3);
  change.changeKind = 0x400;
  qvlulUserChange(change, 99);  // nobody has that id
  qvlulUserDelete(3);
  qvlulUserDelete(3);  // gone already

  const std::vector<std::string> expected = {"8192 Ann", "8192 Bob", "2 Ann", "16384 Ann"};
  EXPECT_EQ(NoticeWindow::Notices(), expected);
}

TEST_F(OnlineUserListTest, ClosingTheSessionAnnouncesEveryRemoval) {
  ASSERT_EQ(qvlulUserAdd(User("Ann"), 3), 1);
  ASSERT_EQ(qvlulUserAdd(User("Bob"), 4), 1);
  NoticeWindow::Notices().clear();
  qvlClose();
  const std::vector<std::string> expected = {"16384 Ann", "16384 Bob"};
  EXPECT_EQ(NoticeWindow::Notices(), expected);
}

}  // namespace
