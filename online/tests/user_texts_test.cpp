// The user list's texts and classes, and its questions about the session:
// rating classes of time controls, rating texts, which change of a block
// is applied, who watches a game and the order of the list's notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online_inprocess_support.h"
#include "online_user_texts.h"
#include "online_users.h"

namespace {

using namespace onlinetest;

class UserListTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test touches the list with a
  // client that did not start.
  void SetUp() override { ASSERT_TRUE(mClient.started); }
  static _USERINFO User(const char* nick, uint32_t state = 0, uint8_t game = 0) { return UserWith(nick, state, game); }

  InProcessClient mClient;
};

TEST_F(UserListTest, TimeControlsFallIntoTheirRatingClasses) {
  // The rows for 14 and 15 minutes pin the border between classes 1 and 2 for a plain game, while
  // 3 minutes falls in class 0. Flag 4 with no moves has nothing to divide the time by and must
  // still answer 2. In the last row 0x30 | 1 is classed by its 1, so two minutes give class 0.
  const struct {
    const char* name;
    uint32_t flags, first, second, ratingClass;
  } cases[] = {
      {"five minutes and three seconds", 2, 5, 3, 1}, {"forty moves in two hours", 4, 120, 40, 2},
      {"three minutes a game", 1, 3, 0, 0},           {"no clock", 0, 0, 0, 2},
      {"fourteen minutes a game", 1, 14, 0, 1},       {"fifteen minutes a game", 1, 15, 0, 2},
      {"no moves in ten minutes", 4, 10, 0, 2},       {"a flag beside the kind", 0x30 | 1, 2, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qvludGetGameClass(c.flags, c.first, c.second), c.ratingClass) << c.name;
  }
}

TEST_F(UserListTest, TextsNameRatingsTimeControlsClassesAndStates) {
  // The third argument shows beside the rating up to 19 and is dropped from 20 on; a rating of 0
  // shows as stars. The class texts are numbered 116 plus the class, so 7 gives #123 and is not
  // held to the range 0 to 2.
  const struct {
    std::string text, expected;
  } cases[] = {
      {qvludGetRatingString(0, 1500, 19), "1500/19"},
      {qvludGetRatingString(0, 1500, 20), "1500"},
      {qvludGetRatingString(0, 0, 3), "****"},
      {qvludGetRatingString(1, 1500, 25), "****"},
      {qvludGetGameTimeString(1, 5, 0), "5m"},
      {qvludGetGameTimeString(2, 5, 3), "5/3"},
      {qvludGetGameTimeString(4, 120, 40), "120/40"},
      {qvludGetGameTimeString(8, 30, 0), "30s"},
      {qvludGetGameTimeString(0, 0, 0), "#59"},
      {qvludGetTimeControlString(4), "#54"},
      {qvludGetTimeControlString(3), " "},
      {qvludGetGameClassString(0), "#116"},
      {qvludGetGameClassString(2), "#118"},
      {qvludGetGameClassString(7), "#123"},
      {qvludGetUserStateString(4), "#1198"},
      {qvludGetUserStateString(8), "#1197"},
      {qvludGetUserStateString(2048), "#1202"},
      {qvludGetUserStateString(3), "#1194"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST_F(UserListTest, OnlyTheFirstChangeOfABlockIsApplied) {
  ASSERT_EQ(qvlulUserAdd(User("Ann", 2, 7), 3), 1);
  _USERINFO change = User("Ann", 0, 9);
  change.challenge.firstTime = 5;
  // Of 32 | 128 the lowest bit, 32, wins: Ann's state goes from 2 to 0 and her game 7 is zeroed,
  // though the block names game 9. The 128 beside it is passed over, so the firstTime of 5 does
  // not arrive.
  change.changeKind = 32 | 128;
  qvlulUserChange(change, 3);
  const _USERDATA* ann = qvlulGetUserRecFromNick("Ann");
  EXPECT_EQ(ann->info.state, 0u) << "the state comes with the end of a game";
  EXPECT_EQ(ann->info.game.game, GuidBytes{}) << "the game is cleared";
  EXPECT_EQ(ann->info.challenge.firstTime, 0u) << "the challenge is not copied";
}

TEST_F(UserListTest, ViewersAreCountedWhateverTheArrayHolds) {
  ASSERT_EQ(qvlulUserAdd(User("Ann", 4, 7), 3), 1);
  ASSERT_EQ(qvlulUserAdd(User("Bob", 2, 7), 4), 1);
  ASSERT_EQ(qvlulUserAdd(User("Cid", 4, 7), 5), 1);
  ASSERT_EQ(qvlulUserAdd(User("Dan", 4, 8), 6), 1);
  GuidBytes game{};
  game[0] = 7;
  // Ann and Cid have state 4 and game 7; Bob has the game but state 2, Dan the state but game 8.
  // The count goes in as the room and comes back as 2 in each row, so a caller can size his array
  // from a failed call. One slot still receives id 3.
  const struct {
    const char* name;
    bool array;
    uint32_t room, count;
    int result;
    std::vector<uint32_t> ids;
  } cases[] = {
      {"one slot", true, 1, 2, -1, {3, 0}},
      {"room for both", true, 2, 2, 2, {3, 5}},
      {"no array", false, 0, 2, -1, {0, 0}},
      {"an empty array", true, 0, 2, -1, {0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> ids(2, 0);
    uint32_t count = c.room;
    EXPECT_EQ(qvlulGetViewers(&game, c.array ? ids.data() : nullptr, &count), c.result) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
    EXPECT_EQ(ids, c.ids) << c.name;
  }
  uint32_t count = 2;
  std::vector<uint32_t> ids(2, 0);
  const GuidBytes none{};
  EXPECT_EQ(qvlulGetViewers(&none, ids.data(), &count), -1) << "a zero game";
  EXPECT_EQ(qvlulGetViewers(nullptr, ids.data(), &count), -1) << "no game";
  EXPECT_EQ(qvlulGetViewers(&game, ids.data(), nullptr), -1) << "no count";
}

TEST_F(UserListTest, EnumeratingStopsAtTheFirstCallbackThatAnswers) {
  // The first letter serves as the id, 65 to 67, so the three users differ.
  for (const char* nick : {"Ann", "Bob", "Cid"}) ASSERT_EQ(qvlulUserAdd(User(nick), nick[0]), 1);
  std::vector<std::string> seen;
  // The lambda captures nothing and reaches the vector through the context, which lets it pass as
  // a plain callback.
  auto record = [](void* context, _USERDATA* entry) {
    static_cast<std::vector<std::string>*>(context)->push_back(entry->info.nick.data());
    return SameText(entry->info.nick, "Bob") ? 1 : 0;
  };
  EXPECT_EQ(qvlulEnumPlayers(&seen, record), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_EQ(qvlulEnumPlayers(&seen, nullptr), 0);
}

TEST_F(UserListTest, AddingAnnouncesBeforeChangesAndRemovalLast) {
  ASSERT_EQ(qvlulUserAdd(User("Ann"), 3), 1);
  _USERINFO change = User("Ann", 1);
  change.changeKind = 1;
  qvlulUserChange(change, 3);
  qvlulUserDelete(3);
  EXPECT_EQ(NoticeWindow::Notices(), (std::vector<std::string>{"8192 Ann", "1 Ann", "16384 Ann"}));
}

TEST_F(UserListTest, TheChatChannelIsTheUsersOwnAndAnnounced) {
  EXPECT_EQ(qvlulChangeChatChannel(nullptr), -1);
  // NickFromName builds the expected text, so the channel is held to the same conversion as a
  // nick.
  EXPECT_EQ(qvlulChangeChatChannel("Échecs du soir, long nom"), 0);
  EXPECT_STREQ(qvlGetData()->own.info.channel.data(), NickFromName("Échecs du soir, long nom").data());
}

}  // namespace
