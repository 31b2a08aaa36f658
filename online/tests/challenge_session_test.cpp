// The challenge exchange between online_tool copies on loopback: a posted
// challenge answered by another user fits the post and starts the game
// with the poster's colour; a declined challenge tells the challenger why;
// a user who ignores all challenges cannot be sent one; the challenged
// user leaving withdraws the challenge.
#include <gtest/gtest.h>

#include <memory>

#include "online_test_support.h"

namespace {

using namespace onlinetest;

// Two real processes talk over loopback, Ann as host and Ben as guest. Tests type a command into
// one copy and wait for the lines the other prints, since a message takes time to cross.
class ChallengeSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mAnn = std::make_unique<ToolProcess>(mScene, "Ann", std::vector<std::string>{"host", "--session", "Salon"});
    // Ben can join only once the session is up, so the host's login is awaited first.
    ASSERT_TRUE(mAnn->WaitForLine("logged-in 1"));
    mBen = std::make_unique<ToolProcess>(mScene, "Ben", std::vector<std::string>{"join", "--address", "127.0.0.1"});
    // Each copy has to know the other before a test starts, because a challenge names its opponent
    // by nick.
    ASSERT_TRUE(mBen->WaitForPrefix("user-added Ann 1"));
    ASSERT_TRUE(mAnn->WaitForPrefix("user-added Ben "));
  }
  void TearDown() override {
    // The copies' output is printed only after a failure, where it shows which step never arrived.
    if (!HasFailure()) return;
    for (ToolProcess* tool : {mAnn.get(), mBen.get()}) {
      tool->ReadAvailable();
      std::string text;
      for (const std::string& line : tool->Lines()) text += "  " + line + "\n";
      ADD_FAILURE() << "copy printed:\n" << text;
    }
  }
  // Declared before the copies, so it outlives them both.
  Scene mScene;
  std::unique_ptr<ToolProcess> mAnn, mBen;
};

TEST_F(ChallengeSessionTest, AnAnsweredPostStartsTheGameWithThePostersColour) {
  ASSERT_EQ(mAnn->Ask("post 5 3 white 1 9999", "posted"), "posted 0");
  // Ben can answer only a post he has received; kind 128 is its announcement.
  ASSERT_TRUE(mBen->WaitForLine("user-changed Ann 128"));
  ASSERT_EQ(mBen->Ask("answer-post Ann", "answer-post-result"), "answer-post-result 0");
  ASSERT_TRUE(mAnn->WaitForLine("challenged-by Ben"));
  ASSERT_TRUE(mAnn->WaitForLine("challenge-matches-post Ben"));
  ASSERT_EQ(mAnn->Ask("accept", "sent"), "sent 0");
  ASSERT_TRUE(mAnn->WaitForPrefix("game-start "));
  ASSERT_TRUE(mBen->WaitForPrefix("game-start "));
  const std::string start = mAnn->LinesWith("game-start ").back();
  EXPECT_EQ(mBen->LinesWith("game-start ").back(), start);
  // The white player's name comes first, and both copies must print the same line.
  EXPECT_NE(start.find(" Ann Ben"), std::string::npos) << "the poster plays white";
  ASSERT_TRUE(mBen->WaitForLine("user-changed Ann 256")) << "the post is withdrawn while Ann plays";
}

TEST_F(ChallengeSessionTest, ADeclineTellsTheChallengerWhy) {
  ASSERT_EQ(mAnn->Ask("challenge Ben 5 3 random", "sent"), "sent 0");
  ASSERT_TRUE(mBen->WaitForLine("challenged-by Ann"));
  ASSERT_TRUE(mBen->WaitForLine("sound 12")) << "the challenge sound";
  ASSERT_EQ(mBen->Ask("decline", "sent"), "sent 0");
  ASSERT_TRUE(mAnn->WaitForLine("declined Ben 0"));
  ASSERT_TRUE(mAnn->WaitForPrefix("box modeless 1328 "));
  // The second challenge goes out only if the decline has freed both sides.
  EXPECT_EQ(mAnn->Ask("challenge Ben 5 3 white", "sent"), "sent 0") << "both are available again";
}

TEST_F(ChallengeSessionTest, AUserIgnoringAllChallengesIsNotSentOne) {
  ASSERT_EQ(mBen->Ask("ignore-all", "ignore-all-result"), "ignore-all-result 1");
  ASSERT_TRUE(mBen->WaitForLine("room menu 40174 checked"));
  // Without this wait the challenge could leave before Ann's copy has heard of Ben's new state.
  ASSERT_TRUE(mAnn->WaitForLine("user-changed Ben 1"));
  // The refusal comes from Ann's own copy, so nothing reaches Ben.
  EXPECT_EQ(mAnn->Ask("challenge Ben 5 3 white", "sent"), "sent -1");
  EXPECT_TRUE(mAnn->WaitForPrefix("box modeless 1313 ")) << "Ben has left Ann's player box";
  EXPECT_TRUE(mBen->LinesWith("challenged-by").empty());
}

TEST_F(ChallengeSessionTest, TheChallengedUserLeavingWithdrawsTheChallenge) {
  ASSERT_EQ(mAnn->Ask("challenge Ben 5 3 white", "sent"), "sent 0");
  ASSERT_TRUE(mBen->WaitForLine("challenged-by Ann"));
  // Ben is cut off with his challenge unanswered; Ann's copy has to notice the loss by itself and
  // withdraw.
  mBen->Kill();
  ASSERT_TRUE(mAnn->WaitForPrefix("box modeless 1312 "));
  EXPECT_EQ(mAnn->Ask("challenge Ben 5 3 white", "sent"), "sent -1") << "Ben is gone";
}

}  // namespace
