// Statistics and lists between copies: a user asks another for his
// statistics and gets them with his game list; buddy and ignore lists live
// in each user's own profile, and a user who joins on someone's ignore list
// arrives marked.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "online_test_support.h"

namespace {

using namespace onlinetest;

std::string ProfileOf(const Scene& scene, const std::string& name) {
  std::ifstream file(scene.home / name / "qv.ini");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class OnlineStatisticsSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mAnn.WaitForLine("logged-in 1"));
    ASSERT_TRUE(mBen.WaitForPrefix("user-added Ann 1"));
    ASSERT_TRUE(mAnn.WaitForPrefix("user-added Ben "));
  }

  Scene mScene;
  ToolProcess mAnn{mScene, "Ann", {"--service", "host", "--session", "Salon"}};
  ToolProcess mBen{mScene, "Ben", {"join", "--address", "127.0.0.1"}};
};

TEST_F(OnlineStatisticsSessionTest, StatisticsComeFromTheUserAskedWithHisGameList) {
  EXPECT_EQ(mBen.Ask("stats Ann", "sent"), "sent 0");
  ASSERT_TRUE(mBen.WaitForLine("room statistics Ann 1500 1500 1500"));
  ASSERT_TRUE(mBen.WaitForLine("room game-list Ann 0"));
  EXPECT_EQ(mBen.LinesWith("refused").size(), 0u);
  EXPECT_EQ(mBen.Ask("stats Zoe", "sent"), "sent -1") << "nobody of that name";
}

TEST_F(OnlineStatisticsSessionTest, ListsAreEachUsersOwnAndMarkWhoArrives) {
  EXPECT_EQ(mBen.Ask("buddy add Ann", "buddies"), "buddies Ann");
  EXPECT_EQ(mAnn.Ask("ignore Cid", "ignore"), "ignore -1") << "Cid is not here yet";
  EXPECT_NE(ProfileOf(mScene, "Ben").find("buddy1=Ann"), std::string::npos);
  EXPECT_NE(ProfileOf(mScene, "Ann").find("ignore1=Cid"), std::string::npos);
  EXPECT_EQ(ProfileOf(mScene, "Ann").find("buddy"), std::string::npos) << "Ben's buddy is his own";

  ToolProcess cid{mScene, "Cid", {"join", "--address", "127.0.0.1"}};
  ASSERT_TRUE(mAnn.WaitForPrefix("user-added Cid "));
  EXPECT_EQ(mAnn.Ask("ignore Cid", "ignore"), "ignore 0") << "now he is, and no longer ignored";
  EXPECT_EQ(mAnn.Ask("lists", "ignored"), "ignored");
}

}  // namespace
