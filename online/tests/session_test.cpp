// Three copies in one session: every list holds every user once, chats
// reach whom they are meant for, and a user who logs off or dies leaves
// every list; the host's death ends the session for the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "online_test_support.h"

namespace {

using namespace onlinetest;

// The users of a "users" line, sorted: "A:1 B:2 ...".
std::string SortedUsers(const std::string& line) {
  // Splits on whitespace, so each "name:id" pair must be a single word. Sorting makes two copies'
  // lists comparable whatever order each prints them in, and a user listed twice still shows up
  // twice.
  std::istringstream words(line);
  std::vector<std::string> users;
  std::string word;
  words >> word;  // "users"
  while (words >> word) users.push_back(word);
  std::sort(users.begin(), users.end());
  std::string text;
  for (const std::string& user : users) text += (text.empty() ? "" : " ") + user;
  return text;
}

// Ann hosts and is started by her member initialiser, before SetUp runs. Ben and Cid are started
// inside it, because they can join only once her session exists.
class OnlineProtocolSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mAnn.WaitForLine("logged-in 1"));
    mBen = std::make_unique<ToolProcess>(mScene, "Ben", std::vector<std::string>{"join", "--address", "127.0.0.1"});
    ASSERT_TRUE(mBen->WaitForPrefix("logged-in "));
    ASSERT_TRUE(mAnn.WaitForPrefix("user-added Ben "));
    ASSERT_TRUE(mBen->WaitForPrefix("user-added Ann 1"));
    mCid = std::make_unique<ToolProcess>(mScene, "Cid", std::vector<std::string>{"join", "--address", "127.0.0.1"});
    ASSERT_TRUE(mCid->WaitForPrefix("logged-in "));
    // Every copy must have heard of every other before a test begins, or a list could be read
    // while it is still filling.
    for (ToolProcess* copy : {&mAnn, mBen.get()}) ASSERT_TRUE(copy->WaitForPrefix("user-added Cid "));
    for (const char* user : {"user-added Ann 1", "user-added Ben "}) ASSERT_TRUE(mCid->WaitForPrefix(user));
  }

  // Declared first because the copies are built from it; members are destroyed in reverse, so it
  // also outlives them.
  Scene mScene;
  ToolProcess mAnn{mScene, "Ann", {"host", "--session", "Salon"}};
  std::unique_ptr<ToolProcess> mBen, mCid;
};

TEST_F(OnlineProtocolSessionTest, EveryListHoldsEveryUserOnce) {
  const std::string ann = SortedUsers(mAnn.Users());
  // The ten characters compared stop after "Ben:", leaving his id open. Only the host's id is
  // fixed at 1.
  EXPECT_EQ(ann.substr(0, 10), "Ann:1 Ben:");
  EXPECT_NE(ann.find(" Cid:"), std::string::npos);
  EXPECT_EQ(SortedUsers(mBen->Users()), ann);
  EXPECT_EQ(SortedUsers(mCid->Users()), ann);
  for (ToolProcess* copy : {&mAnn, mBen.get(), mCid.get()}) {
    // The message after << is evaluated only on failure, so [0] is never taken from an empty list.
    EXPECT_TRUE(copy->LinesWith("refused").empty()) << copy->LinesWith("refused")[0];
  }
}

TEST_F(OnlineProtocolSessionTest, ChatsReachTheirRecipients) {
  mBen->Send("chat 1 Cid pour toi seul");
  ASSERT_TRUE(mCid->WaitForLine("chat Ben 1 pour toi seul"));
  mCid->Send("chat 4 - annonce");
  ASSERT_TRUE(mAnn.WaitForLine("chat Cid 4 annonce"));
  ASSERT_TRUE(mBen->WaitForLine("chat Cid 4 annonce"));
  // Checked after Ann has received a later chat, which gives a misdirected one time to show up.
  EXPECT_TRUE(mAnn.LinesWith("chat Ben").empty()) << "Ann was not a recipient";
}

TEST_F(OnlineProtocolSessionTest, ALogoffAndADeathRemoveTheUserEverywhere) {
  mCid->Send("quit");
  EXPECT_EQ(mCid->WaitForExit(), 0);
  ASSERT_TRUE(mAnn.WaitForLine("user-removed Cid"));
  ASSERT_TRUE(mBen->WaitForLine("user-removed Cid"));
  // No "quit" is sent here, so Ann must notice the loss without being told by Ben.
  mBen->Kill();
  ASSERT_TRUE(mAnn.WaitForLine("user-removed Ben"));
  EXPECT_EQ(SortedUsers(mAnn.Users()), "Ann:1");
}

TEST_F(OnlineProtocolSessionTest, TheHostsDeathEndsTheSessionForTheOthers) {
  mAnn.Kill();
  for (ToolProcess* copy : {mBen.get(), mCid.get()}) {
    ASSERT_TRUE(copy->WaitForLine("user-removed Ann"));
    ASSERT_TRUE(copy->WaitForLine("host-left"));
    ASSERT_TRUE(copy->WaitForLine("session-lost"));
  }
}

}  // namespace
