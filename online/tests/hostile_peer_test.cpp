// A hostile peer in a session of two copies: random messages, every type a
// byte short and long, oversized messages, floods and forged names, and a
// death in the middle of it all. The copies refuse what is wrong, say why,
// and carry on with each other unchanged.
#include <gtest/gtest.h>

#include <chrono>

#include "online_inprocess_support.h"
#include "online_protocol.h"
#include "online_test_support.h"

namespace {

using namespace onlinetest;

class OnlineHostilePeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvlGetData()->own.info.version = kQvlVersion;  // the messages built here carry it
    ASSERT_TRUE(mAnn.WaitForLine("logged-in 1"));
    ASSERT_TRUE(mBen.WaitForPrefix("user-added Ann 1"));
    ASSERT_TRUE(mRaw.WaitForPrefix("joined "));
    mRawId = std::stoul(mRaw.LinesWith("joined ")[0].substr(7));
  }
  void TearDown() override { qvlGetData()->own.info.version = 0; }

  // The raw peer says hello as the user Rex; his user record.
  _USERINFO HelloAsRex() {
    _USERINFO rex;
    rex.version = kQvlVersion;
    rex.nick = NickFromName("Rex");
    mRaw.Send("bytes " + Hex(qvlmpBuildMessage(kMsgHello, qvlmpUserInfoBody(rex))));
    return rex;
  }

  // Ann and Ben still know each other and still talk.
  void ExpectSessionUnchanged(const std::string& word) {
    for (ToolProcess* copy : {&mAnn, &mBen}) {
      const std::string users = copy->Users() + " ";
      EXPECT_NE(users.find(" Ann:1 "), std::string::npos) << users;
      EXPECT_NE(users.find(" Ben:"), std::string::npos) << users;
    }
    // Ben to Ann: the host's own queue to Ben may still hold the peer's
    // relayed messages, and a send behind a full backlog is refused.
    mBen.Send("chat 1 Ann " + word);
    ASSERT_TRUE(mAnn.WaitForLine("chat Ben 1 " + word));
  }

  Scene mScene;
  ToolProcess mAnn{mScene, "Ann", {"host", "--session", "Salon"}};
  ToolProcess mBen{mScene, "Ben", {"join", "--address", "127.0.0.1"}};
  ToolProcess mRaw{mScene, "raw", {"rawpeer", "--address", "127.0.0.1"}};
  unsigned long mRawId = 0;
};

TEST_F(OnlineHostilePeerTest, RandomAndMisSizedMessagesAreRefusedWithTheirReasons) {
  mRaw.Send("random 10000 7");
  ASSERT_TRUE(mRaw.WaitForLine("done random"));
  // Each type a byte short and a byte long.
  for (uint32_t type : {1u, 5u, 9u, 22u, 23u, 24u, 25u, 26u, 27u, 32u, 50u, 51u, 52u, 53u, 54u, 55u, 56u}) {
    for (size_t size : {7u, 8u, 9u, 27u, 29u, 67u, 69u, 83u, 85u, 151u, 153u, 219u, 221u, 983u, 985u, 1251u, 1253u}) {
      std::vector<uint8_t> message = qvlmpBuildMessage(type, std::vector<uint8_t>(size > 8 ? size - 8 : 0, 0x41));
      message.resize(size);
      mRaw.Send("bytes " + Hex(message));
    }
  }
  mRaw.Send("flood 1048576 1");
  ASSERT_TRUE(mRaw.WaitForLine("done flood"));
  ExpectSessionUnchanged("apres");
  for (ToolProcess* copy : {&mAnn, &mBen}) {
    const std::vector<std::string> refused = copy->LinesWith("refused ");
    EXPECT_GT(refused.size(), 100u);
    for (const std::string& line : refused) {
      EXPECT_NE(line.find(" " + std::to_string(mRawId) + " "), std::string::npos) << line;
    }
    EXPECT_TRUE(copy->LinesWith("user-added raw").empty());
  }
}

TEST_F(OnlineHostilePeerTest, AFloodOfChatsIsCutAndCounted) {
  mRaw.Send("bytes " + Hex(qvlmpBuildMessage(kMsgHello, qvlmpUserInfoBody([] {
                                _USERINFO info;
                                info.version = kQvlVersion;
                                info.nick = NickFromName("Rex");
                                return info;
                              }()))));
  ASSERT_TRUE(mBen.WaitForPrefix("user-added Rex "));
  const auto start = std::chrono::steady_clock::now();
  mRaw.Send("flood 40 100000");
  ASSERT_TRUE(mRaw.WaitForLine("done flood"));
  ASSERT_TRUE(mBen.WaitForPrefix("refused 27 " + std::to_string(mRawId) + " flood"));
  ExpectSessionUnchanged("calme");
  const std::string answer = mBen.Ask("stats", "dropped ");
  ASSERT_FALSE(answer.empty());
  EXPECT_GT(std::stoul(answer.substr(8)), 0u);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  EXPECT_LE(mBen.LinesWith("chat Rex").size(), kQvlMaxMessagesPerSecond * (seconds.count() + 2));
}

TEST_F(OnlineHostilePeerTest, ForgedNamesAreRefused) {
  const _USERINFO rex = HelloAsRex();
  ASSERT_TRUE(mAnn.WaitForPrefix("user-added Rex "));
  _GAMESTATE game;
  game.white = NickFromName("Ann");
  game.black = NickFromName("Ben");
  game.writer = NickFromName("Ben");
  mRaw.Send("bytes " + Hex(qvlmpBuildMessage(9, qvlmpGameStateBody(game))));
  // A user message with Ben's own name would end Ben's session.
  _USERINFO asBen = rex;
  asBen.nick = NickFromName("Ben");
  mRaw.Send("bytes " + Hex(qvlmpBuildMessage(kMsgUser, qvlmpUserInfoBody(asBen))));
  ASSERT_TRUE(mAnn.WaitForLine("refused 9 " + std::to_string(mRawId) + " forged-writer"));
  ASSERT_TRUE(mBen.WaitForLine("refused 24 " + std::to_string(mRawId) + " repeated"));
  ASSERT_TRUE(mAnn.WaitForLine("refused 24 " + std::to_string(mRawId) + " unasked"));
  EXPECT_TRUE(mAnn.LinesWith("fatal-error").empty());
  EXPECT_TRUE(mBen.LinesWith("fatal-error").empty());
  ExpectSessionUnchanged("toujours");
}

// Rex claims a game with Ann: a viewer he serves a snapshot with an
// illegal move aborts watching it (1410); his resignation of that game
// reaches Ann and Ben's own game as another game's and changes nothing.
TEST_F(OnlineHostilePeerTest, AHostileGamePeerChangesNoRunningGame) {
  _USERINFO rex;
  rex.version = kQvlVersion;
  rex.nick = NickFromName("Rex");
  rex.state = 2;
  rex.game.game[0] = 0x5A;
  rex.game.flags = 0x80;
  rex.game.white = rex.nick;
  rex.game.black = NickFromName("Ann");
  rex.game.writer = rex.nick;
  mRaw.Send("bytes " + Hex(qvlmpBuildMessage(kMsgHello, qvlmpUserInfoBody(rex))));
  ASSERT_TRUE(mBen.WaitForPrefix("user-added Rex "));
  _NETGAME snapshot;
  snapshot.head.game = rex.game;
  snapshot.moves.push_back({0x64, 0x34});  // e2e5
  mRaw.Send("answer 19 " + Hex(qvlmpBuildMessage(kMsgViewerGame, qvlmpViewerGameBody(snapshot))));
  ASSERT_TRUE(mRaw.WaitForLine("done answer"));
  EXPECT_EQ(mBen.Ask("watch Rex", "watch-result"), "watch-result 0");
  ASSERT_TRUE(mBen.WaitForLine("game-end 16"));
  ASSERT_TRUE(mBen.WaitForPrefix("box modeless 1410 "));
  ASSERT_TRUE(mAnn.WaitForLine("user-changed Ben 4096")) << "Ben is available again";

  ASSERT_EQ(mAnn.Ask("challenge Ben 5 0 white", "sent"), "sent 0");
  ASSERT_TRUE(mBen.WaitForLine("challenged-by Ann"));
  mBen.Send("accept");
  ASSERT_TRUE(mAnn.WaitForPrefix("game-start "));
  mAnn.Send("move d2d4");
  ASSERT_TRUE(mBen.WaitForLine("move d2d4"));
  mRaw.Send("bytes " + Hex(qvlmpBuildMessage(9, qvlmpGameStateBody(rex.game))));
  ASSERT_TRUE(mAnn.WaitForLine("refused 9 " + std::to_string(mRawId) + " other-game"));
  mBen.Send("move d7d5");
  ASSERT_TRUE(mAnn.WaitForLine("move d7d5"));
  EXPECT_EQ(mAnn.LinesWith("game-end").size(), 0u);
}

TEST_F(OnlineHostilePeerTest, StatisticsAndGameListsAreTakenOnlyAsAskedAndUnderTheirOwnName) {
  HelloAsRex();
  ASSERT_TRUE(mBen.WaitForPrefix("user-added Rex "));
  const std::string rexId = std::to_string(mRawId);
  _NETUSERINFO asAnn;
  std::snprintf(asAnn.name.data(), asAnn.name.size(), "Ann");
  const std::vector<uint8_t> statistics =
      qvlmpBuildMessage(kMsgStatistics, RecordBytes<_NETUSERINFO, WriteNetUserInfo>(asAnn));
  const std::vector<uint8_t> gameList =
      qvlmpBuildMessage(kMsgGameList, RecordBytes<_NETGAMELIST, WriteNetGameList>(_NETGAMELIST{}));
  mRaw.Send("bytes " + Hex(statistics));
  mRaw.Send("bytes " + Hex(gameList));
  ASSERT_TRUE(mBen.WaitForLine("refused 51 " + rexId + " unasked"));
  ASSERT_TRUE(mBen.WaitForLine("refused 53 " + rexId + " unasked"));
  // Asked, Rex answers with Ann's statistics: they are not shown as his.
  mRaw.Send("answer 50 " + Hex(statistics));
  EXPECT_EQ(mBen.Ask("stats Rex", "sent"), "sent 0");
  ASSERT_TRUE(mBen.WaitForLine("refused 51 " + rexId + " forged-name"));
  // Requests of games nobody stored, and for statistics, are harmless.
  GuidBytes game{};
  game.fill(0xEE);
  for (int i = 0; i < 50; ++i) {
    mRaw.Send("bytes " + Hex(qvlmpBuildMessage(kMsgStoredGameRequest, qvlmpStoredGameRequestBody(i, game))));
    mRaw.Send("bytes " + Hex(qvlmpBuildMessage(kMsgStatisticsRequest, {})));
  }
  EXPECT_TRUE(mBen.LinesWith("room ").empty()) << "nothing shown";
  ExpectSessionUnchanged("statistiques");
}

TEST_F(OnlineHostilePeerTest, APeerKilledMidMessageLeavesNoTrace) {
  HelloAsRex();
  ASSERT_TRUE(mBen.WaitForPrefix("user-added Rex "));
  mRaw.Send("flood 1048576 20");
  mRaw.Kill();
  ASSERT_TRUE(mAnn.WaitForLine("user-removed Rex"));
  ASSERT_TRUE(mBen.WaitForLine("user-removed Rex"));
  ExpectSessionUnchanged("encore");
}

}  // namespace
