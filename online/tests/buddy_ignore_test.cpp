// The buddy and ignore lists on real profile files: each change is on disk
// at once, slots fill the first gap, and a damaged section loads without
// harm. The ignore mark of a user in the session follows the ignore list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "online_inprocess_support.h"
#include "online_lists.h"
#include "online_users.h"

namespace {

using namespace onlinetest;

// Each test writes user.ini into its own scratch folder and then loads it by that bare name, so
// the folder has to exist before the first list call and stay until the last. OnDisk reads the
// file afresh each time, which lets a test compare the list in memory with the profile after every
// single call.
class BuddyIgnoreListTest : public ::testing::Test {
 protected:
  void SetUp() override { mFolder = std::make_unique<ScratchFolder>("buddy_ignore"); }
  void TearDown() override { mFolder.reset(); }

  void Write(const std::string& text) { mFolder->Write("user.ini", text); }
  std::string OnDisk() const { return mFolder->Read("user.ini"); }
  // The enumeration takes a plain callback, so the lambda captures nothing and the vector travels
  // through the context pointer. Returning 1 lets the enumeration go on to the next nick. Ignore
  // lists pass through here too, since both kinds are an INI_LIST.
  static std::vector<std::string> Nicks(const INI_LIST* list) {
    std::vector<std::string> nicks;
    qvlblEnum(
        list, [](const char* nick, void* context) {
          static_cast<std::vector<std::string>*>(context)->push_back(nick);
          return 1;
        },
        &nicks);
    return nicks;
  }

  std::unique_ptr<ScratchFolder> mFolder;
};

// The line break is part of the search, so buddy3=Cid does not match a longer nick such as
// buddy3=Cidra. The start of the line is not checked.
bool Holds(const std::string& text, const std::string& line) { return text.find(line + "\n") != std::string::npos; }

TEST_F(BuddyIgnoreListTest, EveryChangeIsOnDiskAtOnce) {
  Write("[qvlive_buddies]\nbuddy1=Ann\nbuddy2=Bob\nbuddy4=Dan\nbuddy_highnumber=4\n");
  INI_LIST* buddies = qvlblLoadList("user.ini");
  ASSERT_NE(buddies, nullptr);

  // The result is 1 although nothing is added: a nick already listed counts as success, and the
  // first spelling stays.
  EXPECT_EQ(qvlblAdd(buddies, "ann"), 1) << "a nick differing in case only";
  EXPECT_EQ(Nicks(buddies), (std::vector<std::string>{"Ann", "Bob", "Dan"}));

  // Slots 1, 2 and 4 are taken, so the new nick goes into slot 3 and not into slot 5.
  EXPECT_EQ(qvlblAdd(buddies, "Cid"), 1);
  EXPECT_TRUE(Holds(OnDisk(), "buddy3=Cid")) << OnDisk();

  // Dan held the highest slot. Cid in slot 3 is now the last entry, so the high number falls from
  // 4 to 3.
  EXPECT_EQ(qvlblDelete(buddies, "Dan"), 1);
  EXPECT_TRUE(Holds(OnDisk(), "buddy_highnumber=3")) << OnDisk();
  EXPECT_FALSE(Holds(OnDisk(), "buddy4=Dan")) << OnDisk();

  const std::string before = OnDisk();
  EXPECT_EQ(qvlblDelete(buddies, "Zoe"), 1) << "a nick not listed";
  EXPECT_EQ(OnDisk(), before) << "nothing written";

  EXPECT_EQ(qvlblFind(buddies, "CID"), 1);
  EXPECT_EQ(qvlblFind(buddies, "Dan"), 0);
  qvlblFreeList(buddies);
  EXPECT_EQ(OnDisk(), before) << "freeing the list leaves the profile";
}

// The high number goes together with the last entry; no key with a zero count stays behind.
TEST_F(BuddyIgnoreListTest, RemovingTheOnlyEntryLeavesNoKeys) {
  Write("[qvlive_ignored]\nignore1=Troll\nignore_highnumber=1\n");
  INI_LIST* ignored = qvlilLoadList("user.ini");
  EXPECT_EQ(qvlilFind(ignored, "troll"), 1);
  EXPECT_EQ(qvlilDelete(ignored, "Troll"), 1);
  EXPECT_EQ(OnDisk().find("ignore1"), std::string::npos) << OnDisk();
  EXPECT_EQ(OnDisk().find("ignore_highnumber"), std::string::npos) << OnDisk();
  qvlilFreeList(ignored);
}

TEST_F(BuddyIgnoreListTest, GapsLoadInSlotOrder) {
  // The keys stand in the file as 5, then 2, but load by slot number. The empty slots 1, 3 and 4
  // are passed over.
  Write("[qvlive_buddies]\nbuddy5=Eve\nbuddy2=Bob\nbuddy_highnumber=5\n");
  INI_LIST* buddies = qvlblLoadList("user.ini");
  EXPECT_EQ(Nicks(buddies), (std::vector<std::string>{"Bob", "Eve"}));
  qvlblFreeList(buddies);
}

// Deleting from a null list gives 0, unlike deleting an unlisted nick from a real list, which
// gives 1.
TEST_F(BuddyIgnoreListTest, ANullListDoesNothing) {
  EXPECT_EQ(qvlblFind(nullptr, "Ann"), 0);
  EXPECT_EQ(qvlblAdd(nullptr, "Ann"), 0);
  EXPECT_EQ(qvlblDelete(nullptr, "Ann"), 0);
  EXPECT_EQ(qvlilAdd(nullptr, "Ann"), 0);
  EXPECT_TRUE(Nicks(nullptr).empty());
  qvlblFreeList(nullptr);
}

TEST_F(BuddyIgnoreListTest, DamagedSectionsLoadQuicklyAndWhole) {
  constexpr int kManyKeys = 2000;
  std::string text = "[qvlive_buddies]\nbuddy_highnumber=2147483648\n";
  // Each key is looked up through the profile calls, whose search is
  // linear: two thousand keys keep the test short.
  for (int n = 1; n <= kManyKeys; ++n) text += "buddy" + std::to_string(n) + "=Joueur" + std::to_string(n) + "\n";
  // The only entry sits in the very last slot an int can number, so a loader that tried every
  // number up to the high number would make two billion lookups. The value is 200 characters long,
  // one more than fits beside the terminator.
  text += "[qvlive_ignored]\nignore_highnumber=2147483647\nignore2147483647=" + std::string(200, 'x') + "\n";
  Write(text);
  INI_LIST* buddies = qvlblLoadList("user.ini");
  INI_LIST* ignored = qvlilLoadList("user.ini");
  // A high number past the largest int reads as the largest.
  EXPECT_EQ(Nicks(buddies).size(), static_cast<std::size_t>(kManyKeys));
  ASSERT_EQ(Nicks(ignored).size(), 1u);
  EXPECT_EQ(Nicks(ignored)[0], std::string(199, 'x')) << "a value is read into 200 bytes";
  // Slots 1 to 2000 are full, so the first gap is 2001, however large the stated high number is.
  EXPECT_EQ(qvlblAdd(buddies, "Nouveau"), 1);
  EXPECT_EQ(qvlblFind(buddies, "Nouveau"), 1);
  EXPECT_TRUE(Holds(OnDisk(), "buddy2001=Nouveau"));
  qvlblFreeList(buddies);
  qvlilFreeList(ignored);
}

class IgnoreMarkTest : public BuddyIgnoreListTest {
 protected:
  void SetUp() override {
    // The folder comes first, so that it is there when the client starts.
    BuddyIgnoreListTest::SetUp();
    mClient = std::make_unique<InProcessClient>();
    ASSERT_TRUE(mClient->started);
    Write("[qvlive_ignored]\nignore1=Troll\nignore_highnumber=1\n");
    // The session holds one ignore list. The old one is freed before the pointer is replaced, and
    // the new one then belongs to the session data, so no test frees it.
    qvlilFreeList(qvlGetData()->ignoreList);
    qvlGetData()->ignoreList = qvlilLoadList("user.ini");
  }
  void TearDown() override {
    // The client goes before the folder that holds its profile.
    mClient.reset();
    BuddyIgnoreListTest::TearDown();
  }
  static _USERINFO User(const char* nick) { return UserWith(nick); }

  std::unique_ptr<InProcessClient> mClient;
};

TEST_F(IgnoreMarkTest, TheMarkFollowsTheIgnoreList) {
  ASSERT_EQ(qvlulUserAdd(User("Troll"), 3), 1);
  ASSERT_EQ(qvlulUserAdd(User("Ann"), 4), 1);
  EXPECT_EQ(qvlulGetUserRecFromNick("Troll")->flags & kQvlUserIgnored, kQvlUserIgnored) << "marked on arrival";
  EXPECT_EQ(qvlulGetUserRecFromNick("Ann")->flags & kQvlUserIgnored, 0u);

  // The call toggles: Troll is listed and comes off, Ann is not and goes on. Troll's removal
  // emptied slot 1, so Ann lands there.
  EXPECT_EQ(qvlulChangeUserIgnored("Troll"), 0);
  EXPECT_EQ(qvlulGetUserRecFromNick("Troll")->flags & kQvlUserIgnored, 0u);
  EXPECT_EQ(OnDisk().find("Troll"), std::string::npos) << OnDisk();
  EXPECT_EQ(qvlulChangeUserIgnored("Ann"), 0);
  EXPECT_TRUE(Holds(OnDisk(), "ignore1=Ann")) << OnDisk();

  EXPECT_EQ(qvlulChangeUserIgnored("Absent"), -1) << "not in the session";
  EXPECT_TRUE(Holds(OnDisk(), "ignore2=Absent")) << "listed all the same: " << OnDisk();
  // The arrivals give the two 8192 notices and the toggles the two 2048 notices, in order. Absent
  // has no user record to mark and gives none.
  EXPECT_EQ(NoticeWindow::Notices(), (std::vector<std::string>{"8192 Troll", "8192 Ann", "2048 Troll", "2048 Ann"}));
}

}  // namespace
