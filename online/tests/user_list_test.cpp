// The user list tells the managed windows of each change: a user added,
// changed (by the first set change bit) and about to be removed, with his
// entry still readable while they look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online_inprocess_support.h"
#include "online_users.h"
#include "window_manager.h"

namespace {

using namespace onlinetest;

// A tool window that writes down each user-list notice: "KIND NICK".
std::vector<std::string> gNotices;

LRESULT NoticeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kQvlUserListMessage) return DefWindowProcA(window, message, wParam, lParam);
  const auto* entry = reinterpret_cast<const _USERDATA*>(lParam);
  gNotices.push_back(std::to_string(wParam) + " " + entry->info.nick.data());
  return 1;
}

class OnlineUserListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gNotices.clear();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &NoticeWindowProc;
    windowClass.lpszClassName = "OnlineUserNotices";
    RegisterClassA(&windowClass);
    mTool = CreateWindowExA(0, "OnlineUserNotices", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    mwWindowInfo(kMwRegister, kMwFirstTool, reinterpret_cast<LONG_PTR>(mTool));
    MPG_SetBackEndSend(&RecordSend);
    ASSERT_EQ(qvlInit(mOwner.Handle(), kQvlOwnerMessage, 0, "Me", 0), 0);
  }
  void TearDown() override {
    qvlClose();
    MPG_SetBackEndSend(nullptr);
    mwWindowInfo(kMwUnregister, kMwFirstTool, 0);
    DestroyWindow(mTool);
  }

  static _USERINFO User(const char* nick) {
    _USERINFO info{};
    info.nick = NickFromName(nick);
    return info;
  }

  OwnerWindow mOwner;
  RecordingSink mSink;
  HWND mTool = nullptr;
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
  EXPECT_EQ(gNotices, expected);
}

TEST_F(OnlineUserListTest, ClosingTheSessionAnnouncesEveryRemoval) {
  ASSERT_EQ(qvlulUserAdd(User("Ann"), 3), 1);
  ASSERT_EQ(qvlulUserAdd(User("Bob"), 4), 1);
  gNotices.clear();
  qvlClose();
  const std::vector<std::string> expected = {"16384 Ann", "16384 Bob"};
  EXPECT_EQ(gNotices, expected);
}

}  // namespace
