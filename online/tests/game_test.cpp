// Online games between online_tool copies on loopback: a challenge starts
// the game on both copies, moves go both ways and to the viewers, and
// takebacks, draws, resignation, aborts, adjournment, watching and the
// departure of a player or a viewer end or change the game alike on every
// copy.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "online_test_support.h"
#include "rated_play.h"

namespace {

using namespace onlinetest;

// Statuses of the game's end.
constexpr int kDrawAgreed = 9;
constexpr int kBlackResigned = 11;
constexpr int kAdjourned = 15;
constexpr int kAborted = 16;
constexpr int kAbandoned = 17;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Ann hosts and plays white, Ben joins and plays black; each answers every
// question as his fixture says.
class OnlineGameTest : public ::testing::Test {
 protected:
  void Begin(const std::string& annAnswer, const std::string& benAnswer, const std::string& options = "") {
    std::vector<std::string> annWords{"--answer", annAnswer, "--pgn", (mScene.home / "ann.pgn").string()};
    if (mService) annWords.push_back("--service");
    if (mUserData) annWords.insert(annWords.end(), {"--user-data", (mScene.home / "ann-data").string()});
    annWords.insert(annWords.end(), {"host", "--session", "Salon"});
    mAnn = std::make_unique<ToolProcess>(mScene, "Ann", annWords);
    ASSERT_TRUE(Ann().WaitForLine("logged-in 1"));
    std::vector<std::string> benWords{"--answer", benAnswer, "--pgn", (mScene.home / "ben.pgn").string()};
    if (mService) benWords.push_back("--service");
    if (mUserData) benWords.insert(benWords.end(), {"--user-data", (mScene.home / "ben-data").string()});
    benWords.insert(benWords.end(), {"join", "--address", "127.0.0.1"});
    mBen = std::make_unique<ToolProcess>(mScene, "Ben", benWords);
    ASSERT_TRUE(Ben().WaitForPrefix("user-added Ann 1"));
    ASSERT_TRUE(Ann().WaitForPrefix("user-added Ben "));
    ASSERT_EQ(Ann().Ask("challenge Ben 5 3 white " + options, "sent"), "sent 0");
    ASSERT_TRUE(Ben().WaitForLine("challenged-by Ann"));
    ASSERT_EQ(Ben().Ask("accept", "sent"), "sent 0");
    ASSERT_TRUE(Ben().WaitForPrefix("game-start "));
    ASSERT_TRUE(Ann().WaitForPrefix("game-start "));
    mGameLine = Ann().LinesWith("game-start ").back();
    EXPECT_EQ(Ben().LinesWith("game-start ").back(), mGameLine);
    EXPECT_NE(mGameLine.find(" Ann Ben"), std::string::npos) << mGameLine;
  }
  // Cid joins and watches Ben's game.
  void Watch() {
    mCid = std::make_unique<ToolProcess>(mScene, "Cid", std::vector<std::string>{"join", "--address", "127.0.0.1"});
    ASSERT_TRUE(Cid().WaitForPrefix("user-added Ann "));
    ASSERT_TRUE(Cid().WaitForPrefix("user-added Ben "));
    ASSERT_TRUE(Ann().WaitForPrefix("user-added Cid "));
    ASSERT_TRUE(Ben().WaitForPrefix("user-added Cid "));
    ASSERT_EQ(Cid().Ask("watch Ben", "watch-result"), "watch-result 0");
    ASSERT_TRUE(Cid().WaitForLine(mGameLine));
  }
  // The mover plays the move; every copy shows it.
  void Play(ToolProcess& mover, const std::string& move) {
    const size_t annFrom = Ann().Lines().size(), benFrom = Ben().Lines().size();
    const size_t cidFrom = mCid ? Cid().Lines().size() : 0;
    ASSERT_EQ(mover.Ask("move " + move, "move-result"), "move-result 0") << move;
    ASSERT_TRUE(Ann().WaitFor([&](const std::string& line) { return line == "move " + move; }, annFrom));
    ASSERT_TRUE(Ben().WaitFor([&](const std::string& line) { return line == "move " + move; }, benFrom));
    if (mCid) {
      ASSERT_TRUE(Cid().WaitFor([&](const std::string& line) { return line == "move " + move; }, cidFrom));
    }
  }
  void PlayOpening() {
    Play(Ann(), "e2e4");
    Play(Ben(), "e7e5");
    Play(Ann(), "g1f3");
    Play(Ben(), "b8c6");
  }
  // Every copy in the list ends the game with the status.
  void ExpectEnd(std::initializer_list<ToolProcess*> tools, int status) {
    for (ToolProcess* tool : tools) {
      ASSERT_TRUE(tool->WaitForPrefix("game-end ")) << "no end";
      EXPECT_EQ(tool->LinesWith("game-end ").back(), "game-end " + std::to_string(status));
    }
  }

  // What each copy printed, when the test failed.
  void TearDown() override {
    if (!HasFailure()) return;
    for (auto* tool : {mAnn.get(), mBen.get(), mCid.get()}) {
      if (tool == nullptr) continue;
      tool->ReadAvailable();
      std::string text;
      for (const std::string& line : tool->Lines()) text += "  " + line + "\n";
      ADD_FAILURE() << "copy printed:\n" << text;
    }
  }

  ToolProcess& Ann() { return *mAnn; }
  ToolProcess& Ben() { return *mBen; }
  ToolProcess& Cid() { return *mCid; }

  Scene mScene;
  std::unique_ptr<ToolProcess> mAnn, mBen, mCid;
  std::string mGameLine;
  bool mService = false;  // the session goes through the service
  bool mUserData = false;  // the users' stored games are kept as the service keeps them
};

TEST_F(OnlineGameTest, MovesGoBothWaysAndIllegalOnesAreNotPlayed) {
  Begin("no", "no");
  EXPECT_EQ(Ben().Ask("move e7e5", "move-result"), "move-result -1") << "not Ben's turn";
  EXPECT_EQ(Ann().Ask("move e2e5", "move-result"), "move-result -1") << "not a legal move";
  PlayOpening();
  EXPECT_EQ(Ann().LinesWith("move "), Ben().LinesWith("move "));
  EXPECT_EQ(Ann().LinesWith("refused").size(), 0u);
  EXPECT_EQ(Ben().LinesWith("refused").size(), 0u);
}

// White may ask from his first move on, black from his; at the start
// neither may.
TEST_F(OnlineGameTest, TakebackPermissionFollowsTheMovesMade) {
  Begin("no", "no");
  EXPECT_EQ(Ann().Ask("takeback", "takeback-result"), "takeback-result -1") << "index 0, white";
  EXPECT_EQ(Ben().Ask("takeback", "takeback-result"), "takeback-result -1") << "index 0, black";
  Play(Ann(), "e2e4");
  EXPECT_EQ(Ben().Ask("takeback", "takeback-result"), "takeback-result -1") << "index 1, black";
  EXPECT_EQ(Ann().Ask("takeback", "takeback-result"), "takeback-result 0") << "index 1, white";
  ASSERT_TRUE(Ben().WaitForLine("question 1407"));
  ASSERT_TRUE(Ann().WaitForPrefix("box modeless 1408 ")) << "Ben answers no";
  EXPECT_TRUE(Ann().LinesWith("takeback ").empty());
  Play(Ben(), "e7e5");
  EXPECT_EQ(Ben().Ask("takeback", "takeback-result"), "takeback-result 0") << "index 2, black";
}

TEST_F(OnlineGameTest, AnAcceptedTakebackGoesBackOnEveryCopy) {
  Begin("yes", "yes");
  Watch();
  PlayOpening();
  Play(Ann(), "f1c4");
  // Black is to move: white's takeback removes his own last move only.
  ASSERT_EQ(Ann().Ask("takeback", "takeback-result"), "takeback-result 0");
  for (ToolProcess* tool : {mAnn.get(), mBen.get(), mCid.get()}) ASSERT_TRUE(tool->WaitForLine("takeback 1"));
  Play(Ann(), "f1b5");
  Play(Ben(), "a7a6");
  // White is to move and asks: black's move and his own go.
  ASSERT_EQ(Ann().Ask("takeback", "takeback-result"), "takeback-result 0");
  for (ToolProcess* tool : {mAnn.get(), mBen.get(), mCid.get()}) ASSERT_TRUE(tool->WaitForLine("takeback 2"));
  Play(Ann(), "f1c4");  // the bishop is back on f1
  Play(Ben(), "g8f6");
  EXPECT_EQ(Ann().LinesWith("move "), Cid().LinesWith("move "));
  EXPECT_EQ(Ann().LinesWith("move "), Ben().LinesWith("move "));
}

TEST_F(OnlineGameTest, ADeclinedDrawIsToldAndAnAcceptedOneEndsTheGame) {
  Begin("yes", "no");
  Play(Ann(), "e2e4");
  ASSERT_EQ(Ann().Ask("draw", "draw-result"), "draw-result 0");
  ASSERT_TRUE(Ben().WaitForLine("question 706"));
  ASSERT_TRUE(Ann().WaitForPrefix("box modeless 121 "));
  ASSERT_EQ(Ben().Ask("draw", "draw-result"), "draw-result 0");
  ASSERT_TRUE(Ann().WaitForLine("question 706"));
  ExpectEnd({mAnn.get(), mBen.get()}, kDrawAgreed);
  EXPECT_EQ(Ann().Ask("move d2d4", "move-result"), "move-result -1") << "the game is over";
}

TEST_F(OnlineGameTest, BlackResignsOnEveryCopyViewersToo) {
  Begin("no", "no");
  Watch();
  PlayOpening();
  ASSERT_EQ(Ben().Ask("resign", "resign-result"), "resign-result 0");
  ExpectEnd({mAnn.get(), mBen.get(), mCid.get()}, kBlackResigned);
  EXPECT_TRUE(Cid().WaitForPrefix("box modeless 215 "));
}

TEST_F(OnlineGameTest, AnAbortEndsBothCopies) {
  Begin("no", "no");
  Play(Ann(), "d2d4");
  ASSERT_EQ(Ben().Ask("abort", "abort-result"), "abort-result 0");
  ExpectEnd({mAnn.get(), mBen.get()}, kAborted);
}

// An accepted adjournment ends both copies with 15, and each is offered
// his opponent as a buddy.
TEST_F(OnlineGameTest, AnAdjournmentEndsBothAndOffersTheOpponentAsBuddy) {
  Begin("yes", "yes");
  PlayOpening();
  ASSERT_EQ(Ann().Ask("adjourn", "adjourn-result"), "adjourn-result 0");
  ASSERT_TRUE(Ben().WaitForLine("question 1419"));
  ExpectEnd({mAnn.get(), mBen.get()}, kAdjourned);
  ASSERT_TRUE(Ann().WaitForLine("question 1406"));
  ASSERT_TRUE(Ben().WaitForLine("question 1406"));
  EXPECT_EQ(Ann().Ask("lists", "buddies"), "buddies Ben");
  EXPECT_EQ(Ben().Ask("lists", "buddies"), "buddies Ann");
}

TEST_F(OnlineGameTest, ADeclinedAdjournmentIsToldAndTheGameGoesOn) {
  Begin("no", "no");
  Play(Ann(), "e2e4");
  ASSERT_EQ(Ben().Ask("adjourn", "adjourn-result"), "adjourn-result 0");
  ASSERT_TRUE(Ann().WaitForLine("question 1419"));
  ASSERT_TRUE(Ben().WaitForPrefix("box modeless 1420 "));
  Play(Ben(), "e7e5");
  EXPECT_TRUE(Ann().LinesWith("game-end").empty());
}

// The viewer asks the player who is not to move, who refuses; the other
// serves the snapshot, and the viewer sees the moves so far and the next.
TEST_F(OnlineGameTest, AViewerAskingThePlayerNotOnMoveIsSentToTheOther) {
  Begin("no", "no");
  Play(Ann(), "e2e4");
  mCid = std::make_unique<ToolProcess>(mScene, "Cid", std::vector<std::string>{"join", "--address", "127.0.0.1"});
  ASSERT_TRUE(Cid().WaitForPrefix("user-added Ben "));
  ASSERT_TRUE(Cid().WaitForPrefix("user-added Ann "));
  ASSERT_EQ(Cid().Ask("watch Ann", "watch-result"), "watch-result 0");
  ASSERT_TRUE(Cid().WaitForLine(mGameLine));
  ASSERT_TRUE(Cid().WaitForLine("move e2e4"));
  Play(Ben(), "e7e5");
  Play(Ann(), "d2d4");
  // Stopping shows nothing and leaves the game to its players.
  ASSERT_EQ(Cid().Ask("unwatch", "unwatch-result"), "unwatch-result 0");
  ASSERT_TRUE(Cid().WaitForLine("game-end " + std::to_string(kAbandoned)));
  ASSERT_EQ(Ben().Ask("move e5d4", "move-result"), "move-result 0");
  ASSERT_TRUE(Ann().WaitForLine("move e5d4"));
  EXPECT_TRUE(Cid().LinesWith("box").empty());
  EXPECT_TRUE(Ann().LinesWith("game-end").empty());
}

TEST_F(OnlineGameTest, AGameWithoutViewersRefusesThem) {
  Begin("no", "no", "noviewers");
  mCid = std::make_unique<ToolProcess>(mScene, "Cid", std::vector<std::string>{"join", "--address", "127.0.0.1"});
  ASSERT_TRUE(Cid().WaitForPrefix("user-added Ann "));
  ASSERT_TRUE(Cid().WaitForPrefix("user-added Ben "));
  ASSERT_EQ(Cid().Ask("watch Ann", "watch-result"), "watch-result 0");
  ASSERT_TRUE(Cid().WaitForPrefix("box modeless 1409 "));
  EXPECT_TRUE(Cid().LinesWith("game-start").empty());
}

// The opponent's process dies: the other copy ends the game as his
// resignation and keeps it whole, as its PGN shows.
TEST_F(OnlineGameTest, AnOpponentWhoLeavesResigns) {
  Begin("no", "no");
  PlayOpening();
  Ben().Kill();
  ExpectEnd({mAnn.get()}, kBlackResigned);
  const std::string pgn = ReadFile(mScene.home / "ann.pgn");
  EXPECT_NE(pgn.find("1.e4 e5 2.Nf3 Nc6"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("1-0"), std::string::npos) << pgn;
}

TEST_F(OnlineGameTest, AViewerWhoLeavesLeavesTheGameGoingOn) {
  Begin("no", "no");
  Watch();
  Play(Ann(), "e2e4");
  Cid().Kill();
  ASSERT_TRUE(Ann().WaitForLine("user-removed Cid"));
  ASSERT_TRUE(Ben().WaitForLine("user-removed Cid"));
  mCid.reset();
  Play(Ben(), "e7e5");
  Play(Ann(), "g1f3");
  EXPECT_TRUE(Ann().LinesWith("game-end").empty());
  EXPECT_TRUE(Ben().LinesWith("game-end").empty());
}

// Through the service a rated game counts: Ann's win and Ben's loss in
// class 1 (5 + 3) follow the rating formula, are announced as changes of
// class 1 (4) and reach the third copy.
TEST_F(OnlineGameTest, ARatedGameThroughTheServiceChangesBothRatings) {
  mService = true;
  Begin("no", "no", "rated");
  Watch();
  Play(Ann(), "e2e4");
  ASSERT_EQ(Ben().Ask("resign", "resign-result"), "resign-result 0");
  ExpectEnd({mAnn.get(), mBen.get(), mCid.get()}, kBlackResigned);
  const std::string win = "rating 1 1500 " + std::to_string(CalcNewRating(1500, 1500, 0, 0, ratedoutcome::kWin));
  const std::string loss = "rating 1 1500 " + std::to_string(CalcNewRating(1500, 1500, 0, 0, ratedoutcome::kLoss));
  ASSERT_TRUE(Ann().WaitForLine(win));
  ASSERT_TRUE(Ben().WaitForLine(loss));
  ASSERT_TRUE(Cid().WaitForLine("user-changed Ann 4"));
  ASSERT_TRUE(Cid().WaitForLine("user-changed Ben 4"));
}

TEST_F(OnlineGameTest, AnUnratedGameOrOneOutsideTheServiceChangesNoRating) {
  Begin("no", "no", "rated");
  ASSERT_EQ(Ben().Ask("resign", "resign-result"), "resign-result 0");
  ExpectEnd({mAnn.get(), mBen.get()}, kBlackResigned);
  EXPECT_TRUE(Ann().LinesWith("rating").empty());
  EXPECT_TRUE(Ben().LinesWith("rating").empty());
}

}  // namespace

// With their stored data kept as the service keeps it, both players store
// an adjourned game; either examines it (Ben asks Ann for hers); Ann
// resumes it, Ben accepts, and both boards go on from its last move.
TEST_F(OnlineGameTest, AnAdjournedGameIsExaminedAndResumedWhole) {
  mUserData = true;
  Begin("yes", "yes");
  PlayOpening();
  ASSERT_EQ(Ann().Ask("adjourn", "adjourn-result"), "adjourn-result 0");
  ExpectEnd({&Ann(), &Ben()}, kAdjourned);
  const std::string guid = mGameLine.substr(std::string("game-start ").size(), 32);
  EXPECT_EQ(Ann().Ask("stored", "stored "), "stored " + guid + " Ann Ben");
  EXPECT_EQ(Ben().Ask("stored", "stored "), "stored " + guid + " Ann Ben");

  const std::string examined = "examined " + guid + " Ann Ben 4";
  EXPECT_EQ(Ann().Ask("examine Ann " + guid, "examine-result"), "examine-result 0");
  EXPECT_TRUE(Ann().WaitForLine(examined)) << "her own copy";
  EXPECT_EQ(Ben().Ask("examine Ann " + guid, "examine-result"), "examine-result 0");
  EXPECT_TRUE(Ben().WaitForLine(examined)) << "Ann's copy, asked of her";
  EXPECT_EQ(Ann().Ask("examine Ann 00112233445566778899aabbccddeeff", "examine-result"), "examine-result -1");
  EXPECT_TRUE(Ann().WaitForPrefix("box modal 1418 "));

  const size_t annFrom = Ann().Lines().size(), benFrom = Ben().Lines().size();
  ASSERT_EQ(Ann().Ask("resume Ann " + guid, "resume-result"), "resume-result 0");
  ASSERT_TRUE(Ben().WaitFor([](const std::string& line) { return line == "challenged-by Ann"; }, benFrom));
  ASSERT_EQ(Ben().Ask("accept", "sent"), "sent 0");
  for (ToolProcess* tool : {&Ann(), &Ben()}) {
    const size_t from = tool == &Ann() ? annFrom : benFrom;
    ASSERT_TRUE(tool->WaitFor([&](const std::string& line) { return line == mGameLine; }, from));
    ASSERT_TRUE(tool->WaitFor([](const std::string& line) { return line == "move b8c6"; }, from)) << "the stored moves";
  }
  Play(Ann(), "f1c4");
  Play(Ben(), "g8f6");
  EXPECT_EQ(Ann().Ask("stored", "stored-count"), "stored-count 0") << "a resumed game leaves the list";
  EXPECT_EQ(Ben().Ask("stored", "stored-count"), "stored-count 0");
  EXPECT_TRUE(Ann().LinesWith("refused").empty());
  EXPECT_TRUE(Ben().LinesWith("refused").empty());
}

// Without stored data (a DirectPlay session) nothing is stored, and a
// stored game asked for cannot be read.
TEST_F(OnlineGameTest, WithoutStoredDataAnAdjournedGameIsNotKept) {
  Begin("yes", "yes");
  Play(Ann(), "e2e4");
  ASSERT_EQ(Ann().Ask("adjourn", "adjourn-result"), "adjourn-result 0");
  ExpectEnd({&Ann(), &Ben()}, kAdjourned);
  EXPECT_EQ(Ann().Ask("stored", "stored-count"), "stored-count 0");
  const std::string guid = mGameLine.substr(std::string("game-start ").size(), 32);
  EXPECT_EQ(Ann().Ask("resume Ann " + guid, "resume-result"), "resume-result -1");
  EXPECT_TRUE(Ann().WaitForPrefix("box modal 1418 "));
}
