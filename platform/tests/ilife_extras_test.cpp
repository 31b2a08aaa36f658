// The chat and music applications do not run on this system: every
// operation takes its not-running path and changes nothing, and the undo
// operations still forget what the game had changed.
#include <gtest/gtest.h>

#include "CiLifeExtras.h"

namespace {

class ILifeExtrasTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CiLifeExtras::mWeSetiChatStatusMessage = false;
    CiLifeExtras::mWeSetIChatToAway = false;
    CiLifeExtras::mWePausediTunes = false;
    CiLifeExtras::mOriginalStatusMessage = CString();
  }
};

TEST_F(ILifeExtrasTest, ChatIsReportedNotRunning) {
  ProcessSerialNumber process{7, 7};
  EXPECT_FALSE(CiLifeExtras::IsiChatRunning(&process));
  EXPECT_EQ(process.lowLongOfPSN, 7u);  // untouched
  EXPECT_FALSE(CiLifeExtras::IsiChatRunning(nullptr));
  EXPECT_EQ(CiLifeExtras::GetCurrentiChatState(&process), kiChatNotRunning);
  EXPECT_EQ(CiLifeExtras::GetCurrentiChatState(nullptr), kiChatNotRunning);
}

TEST_F(ILifeExtrasTest, SettingTheChatStatusIsAParameterError) {
  for (iChatState state : {kiChatStateUnknown, kiChatNotRunning, kiChatAvailable, kiChatAway, kiChatIdle, kiChatOffline}) {
    EXPECT_EQ(CiLifeExtras::SetiChatState(state), -50) << state;
  }
}

TEST_F(ILifeExtrasTest, AwayAndMessageChangeNothingWhenChatIsNotRunning) {
  EXPECT_EQ(CiLifeExtras::SetiChatToAway(), kiChatNotRunning);
  CiLifeExtras::SetiChatMessage(CString("Playing chess"));
  CiLifeExtras::SetiChatMessage(CString(""));
  EXPECT_FALSE(CiLifeExtras::mWeSetIChatToAway);
  EXPECT_FALSE(CiLifeExtras::mWeSetiChatStatusMessage);
  EXPECT_TRUE(CiLifeExtras::mOriginalStatusMessage.IsEmpty());
}

TEST_F(ILifeExtrasTest, RestoringForgetsWhatTheGameChangedEvenWhenChatHasGone) {
  CiLifeExtras::mWeSetiChatStatusMessage = true;
  CiLifeExtras::mWeSetIChatToAway = true;
  CiLifeExtras::mOriginalStatusMessage = CString("At lunch");
  CiLifeExtras::SetiChatToAvailable();
  EXPECT_FALSE(CiLifeExtras::mWeSetiChatStatusMessage);
  EXPECT_FALSE(CiLifeExtras::mWeSetIChatToAway);
  EXPECT_TRUE(CiLifeExtras::mOriginalStatusMessage == CString("At lunch"));
}

TEST_F(ILifeExtrasTest, AwayMessagesHoldTheStandardOneAlone) {
  const CStringList messages = CiLifeExtras::GetiChatCustomAwayMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0] == CString("Away"));
}

TEST_F(ILifeExtrasTest, MusicIsReportedNotRunningAndNeitherPausedNorPlayed) {
  ProcessSerialNumber process{7, 7};
  EXPECT_EQ(CiLifeExtras::GetCurrentiTunesState(&process), kiTunesNotRunning);
  EXPECT_EQ(process.lowLongOfPSN, 7u);
  CiLifeExtras::PauseiTunes();
  EXPECT_FALSE(CiLifeExtras::mWePausediTunes);
  // Paused by the game, then the player went away: nothing is played, and
  // the mark stays for a player that comes back stopped or paused.
  CiLifeExtras::mWePausediTunes = true;
  CiLifeExtras::PlayiTunes();
  EXPECT_TRUE(CiLifeExtras::mWePausediTunes);
}

}  // namespace
