// Online statistics and stored games: the ten stored games and what is
// refused, a rated game recorded in the profile and announced, and the
// answers to other users' requests for statistics, game lists and stored
// games, each checked against who asked.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "headless_player_services.h"
#include "online_inprocess_support.h"
#include "online_protocol.h"
#include "online_statistics.h"
#include "online_users.h"

namespace {

using namespace onlinetest;

// Only the first byte varies, so two ids differ exactly when their arguments do. The fixed last
// byte keeps even Guid(0) from being all zeros.
GuidBytes Guid(uint8_t first) {
  GuidBytes guid{};
  guid[0] = first;
  guid[15] = 0x5A;
  return guid;
}

// Games made here differ only in id and number of moves, so a refusal as "listed already" can rest
// only on the id. The moves are one repeated filler, not a playable game.
_NETGAME Game(uint8_t id, std::size_t moves = 2) {
  _NETGAME game;
  game.head.game.game = Guid(id);
  game.head.game.writer = NickFromName("Me");
  game.head.game.white = NickFromName("Me");
  game.head.game.black = NickFromName("Ann");
  game.moves.resize(moves, _NETMOVE{0x64, 0x44, 0, 0, {}});
  return game;
}

// Everything but version and nick starts at zero, including the announced game counts, which is
// why the first recorded game below is announced as game 1.
_USERINFO UserNamed(const char* nick) {
  _USERINFO info{};
  info.version = kQvlVersion;
  info.nick = NickFromName(nick);
  return info;
}

// The user "Me" (id 2) logged in with a profile at 1500 in every class,
// Ann (3) and Bob (4) in the session; the transport records its sends.
class OnlineStatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorded sends and the prepared results are globals, so what an earlier test left must
    // go first.
    gSent.clear();
    gSendResults.clear();
    mFolder = std::make_unique<ScratchFolder>("online_statistics");
    std::snprintf(mPlayers.user.name, sizeof mPlayers.user.name, "Me");
    std::snprintf(mPlayers.user.description, sizeof mPlayers.user.description, "Joue le soir.");
    for (TimeClassRecord& record : mPlayers.user.classes) record = {1500, 1500, "01/01/26 10:00:00", {}};
    mPlayers.iniFile = "user.ini";
    // Set before qvlInit so that whatever is sent from then on lands in gSent.
    MPG_SetBackEndSend(&RecordSend);
    ASSERT_EQ(qvlInit(mOwner.Handle(), kQvlOwnerMessage, 0, "Me", 1), 0);
    QVLDATA* data = qvlGetData();
    // No log-in takes place over the wire: the own id and record are written straight into the
    // shared data, and the same record then enters the user list under the same id.
    data->own.id = 2;
    data->own.info = UserNamed("Me");
    ASSERT_EQ(qvlulUserAdd(data->own.info, 2), 1);
    ASSERT_EQ(qvlulUserAdd(UserNamed("Ann"), 3), 1);
    ASSERT_EQ(qvlulUserAdd(UserNamed("Bob"), 4), 1);
  }
  // The recorder stays in place until qvlClose has returned, so a send made while closing would
  // still reach it. The folder goes last.
  void TearDown() override {
    qvlClose();
    MPG_SetBackEndSend(nullptr);
    mFolder.reset();
  }

  std::string Deliver(uint32_t sender, const std::vector<uint8_t>& message) {
    return onlinetest::Deliver(mSink, sender, message);
  }
  // The types of the messages sent so far, with their receivers.
  std::vector<std::string> SentTypes() const {
    std::vector<std::string> types;
    for (const SentMessage& sent : gSent) {
      // The type is a 16-bit number, low byte first, at offset 4: bytes 51 and 0 sent to user 3
      // give "51 to 3". The shift binds tighter than the |, so no brackets are needed.
      types.push_back(std::to_string(sent.bytes[4] | sent.bytes[5] << 8) + " to " + std::to_string(sent.receiver));
    }
    return types;
  }

  std::unique_ptr<ScratchFolder> mFolder;
  HeadlessPlayerServices mPlayers;
  // Must follow mPlayers: it is built from that object and, being destroyed earlier, never
  // outlives it.
  ScopedPlayerServices mInstalled{mPlayers};
  OwnerWindow mOwner;
  RecordingSink mSink;
};

TEST_F(OnlineStatisticsTest, TenGamesAreStoredAndNoMore) {
  QVLDATA* data = qvlGetData();
  for (uint8_t id = 1; id <= 10; ++id) {
    const _NETGAME game = Game(id);
    ASSERT_EQ(qvlndGamePut(data, &game), 0) << int{id};
  }
  // A copy, not a reference: it still holds the id of entry 2 after that game is deleted from the
  // live list, which the second deletion needs.
  const _NETGAMELIST full = data->storedGames;
  EXPECT_EQ(full.count, 10u);

  const struct {
    const char* name;
    _NETGAME game;
  } refused[] = {
      {"an eleventh game", Game(11)},
      {"a game listed already", Game(4)},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(qvlndGamePut(data, &c.game), -1) << c.name;
    EXPECT_EQ(data->storedGames.count, 10u) << c.name;
  }

  ASSERT_EQ(qvlndGameDel(data, &full.entries[2].game.game), 0);
  EXPECT_EQ(qvlndGameDel(data, &full.entries[2].game.game), -1) << "gone already";
  EXPECT_EQ(data->storedGames.count, 9u);
  const _NETGAME listed = Game(5);
  // Nine of ten places are in use here, so this refusal can come only from the duplicate id. In
  // the table above the list was full, which alone could have explained it.
  EXPECT_EQ(qvlndGamePut(data, &listed), -1) << "listed, though a place is free";
  const _NETGAME longest = Game(20, kQvlMaxStoredGameMoves);
  const _NETGAME tooLong = Game(21, kQvlMaxStoredGameMoves + 1);
  // The overlong game is tried while a place is still free, so its length is the only reason left
  // to refuse it. The longest allowed game, one move shorter, then takes that place.
  EXPECT_EQ(qvlndGamePut(data, &tooLong), -1) << "could not be read back whole";
  EXPECT_EQ(qvlndGamePut(data, &longest), 0);
  EXPECT_EQ(data->storedGames.entries[2].game.game, Guid(20)) << "the free place is taken";
}

TEST_F(OnlineStatisticsTest, AFirstRatedWinIsRecordedAndAnnounced) {
  // Class 1 goes from 1500 to 1516 by a win with white against 1620. As 1516 beats the old best of
  // 1500, the best rating and its date move too, and with one game played the average opponent is
  // simply 1620.
  ASSERT_EQ(qvludUpdateGameRecord(1, 1516, kQvlWin, true, 1620), 0);
  const TimeClassRecord& rapid = mPlayers.user.classes[1];
  EXPECT_EQ(rapid.rating, 1516);
  EXPECT_EQ(rapid.bestRating, 1516);
  EXPECT_STRNE(rapid.bestDate, "01/01/26 10:00:00") << "the date of the new highest rating";
  EXPECT_EQ(rapid.counters[classcount::kWinsAsWhite], 1);
  EXPECT_EQ(mPlayers.user.ratedGames, 1);
  EXPECT_EQ(mPlayers.user.classes[0].rating, 1500) << "other classes stay";
  EXPECT_NE(mFolder->Read("user.ini").find("average_opponent1=1620"), std::string::npos) << mFolder->Read("user.ini");

  const RatingRecord announced = qvlGetData()->own.info.ratings[1];
  EXPECT_EQ(announced.games, 1u);
  EXPECT_EQ(announced.rating, 1516u);
  ASSERT_EQ(gSent.size(), 1u) << "the change goes to the session";
  // The record starts after the message head, so the head is cut off before reading. The result is
  // empty when the bytes do not form a record, hence the check before it is used.
  const std::optional<_USERINFO> change =
      RecordFrom<_USERINFO, ReadUserInfo>(std::span(gSent[0].bytes).subspan(kQvlHeadBytes));
  ASSERT_TRUE(change.has_value());
  EXPECT_EQ(change->changeKind, 4u);
  EXPECT_EQ(mSink.rooms, (std::vector<std::string>{"statistics-refreshed"}));

  // A draw with black against 1400: the average takes both opponents.
  ASSERT_EQ(qvludUpdateGameRecord(1, 1510, kQvlDraw, false, 1400), 0);
  EXPECT_EQ(mPlayers.user.classes[1].counters[classcount::kDrawsAsBlack], 1);
  EXPECT_EQ(mPlayers.user.classes[1].bestRating, 1516) << "the highest stays";
  // (1620 + 1400) / 2 = 1510. That the new rating is also 1510 is a coincidence; the key read here
  // is the average.
  EXPECT_NE(mFolder->Read("user.ini").find("average_opponent1=1510"), std::string::npos) << mFolder->Read("user.ini");
}

TEST_F(OnlineStatisticsTest, AnnouncedGameCountsStopAtTwenty) {
  qvlGetData()->own.info.ratings[2].games = 19;
  // Uncapped, six games would take the count from 19 to 25. The first reaches the cap, and the
  // other five must leave it there while still being recorded with answer 0.
  for (int game = 0; game < 6; ++game) ASSERT_EQ(qvludUpdateGameRecord(2, 1500, kQvlDraw, true, 1500), 0);
  EXPECT_EQ(qvlGetData()->own.info.ratings[2].games, kQvlAnnouncedGamesCap);
}

// A peer's record may hold any counters: the profile's count of rated
// games stops at the largest it holds instead of wrapping round.
TEST_F(OnlineStatisticsTest, HugeGameCountsOfAPeerStopAtTheLargestCount) {
  _NETUSERDATA record;
  // One such counter already exceeds INT32_MAX and would turn negative as a signed number, and two
  // of them overflow 32 bits when added. The sum must therefore be limited as well as the final
  // conversion.
  for (_NETPLAYREC& rated : record.classes) rated.counters.fill(0xF0000000u);
  _USER_PROFILE profile{};
  ASSERT_EQ(MapNetUserDataToUserProfile(&profile, &record, true), 0);
  EXPECT_EQ(profile.ratedGames, INT32_MAX);
  EXPECT_EQ(qvludGetNetPlayRecGameCount(record.classes[0]), static_cast<uint32_t>(INT32_MAX));
}

TEST_F(OnlineStatisticsTest, WhatIsNotRecordedLeavesTheProfile) {
  // The rows share one profile and their order matters: the first three must leave class 0 at
  // 1500, so the loss, the only row that changes it, comes last. A game outside the service is no
  // error and answers 0, while an unknown result or a failed save answers -1. After a failed save
  // the rating in memory must still be the old one.
  const struct {
    const char* name;
    uint32_t service;
    bool saveFails;
    int result;
    int answer;
    int rating;  // of class 0 afterwards
    std::vector<std::string> boxes;
  } cases[] = {
      {"a result that is none", 1, false, 3, -1, 1500, {}},
      {"outside the service", 0, false, kQvlWin, 0, 1500, {}},
      {"the profile is not saved", 1, true, kQvlWin, -1, 1500, {"modeless 1415 #1415"}},
      {"a loss through the service", 1, false, kQvlLoss, 0, 1480, {}},
  };
  for (const auto& c : cases) {
    // The sink collects boxes across rows, so without this the failed save's box would also count
    // against the loss.
    mSink.boxes.clear();
    qvlGetData()->service = c.service;
    mPlayers.profileSavesFail = c.saveFails;
    EXPECT_EQ(qvludUpdateGameRecord(0, 1480, c.result, true, 1500), c.answer) << c.name;
    EXPECT_EQ(mPlayers.user.classes[0].rating, c.rating) << c.name;
    EXPECT_EQ(mSink.boxes, c.boxes) << c.name;
  }
}

TEST_F(OnlineStatisticsTest, RequestsAreAnsweredToTheirSenderOnly) {
  // Ann asks for our statistics: they go to her, with our profile's name.
  ASSERT_EQ(Deliver(3, qvlmpBuildMessage(kMsgStatisticsRequest, {})), "");
  ASSERT_EQ(SentTypes(), (std::vector<std::string>{"51 to 3"}));
  const auto sent = RecordFrom<_NETUSERINFO, ReadNetUserInfo>(std::span(gSent[0].bytes).subspan(kQvlHeadBytes));
  ASSERT_TRUE(sent.has_value());
  EXPECT_STREQ(sent->name.data(), "Me");
  EXPECT_STREQ(sent->profileText.data(), "Joue le soir.");
  EXPECT_EQ(sent->online.classes[1].rating, 1500u);
  gSent.clear();

  _NETUSERINFO ann;
  std::snprintf(ann.name.data(), ann.name.size(), "Ann");
  ann.online.classes[1].rating = 1712;
  // Differs from Ann's record in the name alone, so its refusal can only come from the name not
  // matching the sender.
  _NETUSERINFO forged = ann;
  std::snprintf(forged.name.data(), forged.name.size(), "Bob");
  const auto statistics = [](const _NETUSERINFO& info) {
    return qvlmpBuildMessage(kMsgStatistics, RecordBytes<_NETUSERINFO, WriteNetUserInfo>(info));
  };
  const _NETGAMELIST list{};
  const std::vector<uint8_t> games = qvlmpBuildMessage(kMsgGameList, RecordBytes<_NETGAMELIST, WriteNetGameList>(list));

  EXPECT_EQ(Deliver(3, games), "unasked") << "a game list nobody asked for";
  ASSERT_EQ(qvlmpSendNetUserDataReq("Ann"), 0);
  EXPECT_EQ(Deliver(3, statistics(forged)), "forged-name") << "Ann's answer with Bob's name";
  // Asked anew, so that Ann's genuine answer does not depend on whether the forged one used up the
  // first request.
  ASSERT_EQ(qvlmpSendNetUserDataReq("Ann"), 0);
  EXPECT_EQ(Deliver(3, statistics(ann)), "");
  // The two 50s are the requests made above. The single 52 is sent by the code itself once genuine
  // statistics arrive, asking for the game list; the forged answer triggers none.
  EXPECT_EQ(SentTypes(), (std::vector<std::string>{"50 to 3", "50 to 3", "52 to 3"}));
  EXPECT_EQ(Deliver(4, games), "unasked") << "asked of Ann";
  // Bob's list was turned away just before, and Ann's is still accepted, so a wrong sender does
  // not use up the pending request.
  EXPECT_EQ(Deliver(3, games), "");
  EXPECT_EQ(mSink.rooms, (std::vector<std::string>{"statistics Ann 0 1712 0", "game-list Ann 0"}));

  // A stored game nobody keeps is not answered.
  gSent.clear();
  // The request itself is accepted, as the empty verdict shows; the silence is the whole answer.
  EXPECT_EQ(Deliver(3, qvlmpBuildMessage(kMsgStoredGameRequest, qvlmpStoredGameRequestBody(1, Guid(7)))), "");
  EXPECT_TRUE(gSent.empty());
}

}  // namespace
