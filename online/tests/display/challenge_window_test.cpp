// The challenge window on the X display, clicked through the X server's
// test extension: it opens in player mode with the available players and
// the rating change a rated game with the selected one would bring,
// switches to post mode, sends and withdraws a challenge, and the rated box
// forces a clock whose fallen flag loses and no takebacks.
#include <string>

#include "WinDialogs.h"
#include "WinProfile.h"
#include "combo_box.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "online_challenge_window.h"
#include "online_windows_fixture.h"

namespace {

using namespace onlinewindows;
using namespace challengedlg;

// Each case drives a freshly made challenge window with pointer clicks, then reads the outcome in
// up to three places: the controls, qvlcdState() and the messages caught by the fixture's send
// hook. The base SetUp has to run first, because it starts the client and adds Ann (3, available)
// and Bob (4, playing) before the window is created on top of them. Since Bob is busy, Ann is the
// one player who can be challenged. TearDown takes the layers down in the opposite order.
class ChallengeWindowTest : public OnlineWindowsTest {
 protected:
  void SetUp() override {
    OnlineWindowsTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so it is tested again here.
    // window_ then stays null and TearDown passes over it.
    if (IsSkipped()) return;
    window_ = qvlcdCreate(appWindow_, hInstApp);
    ASSERT_NE(window_, nullptr);
    SetWindowPos(window_, nullptr, 120, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    qvlcdShow(window_, true);
    PumpFor(std::chrono::milliseconds(200));
  }
  void TearDown() override {
    // The window goes before the base TearDown closes the client underneath it.
    if (window_ != nullptr && IsWindow(window_)) qvlcdDestroy(window_);
    OnlineWindowsTest::TearDown();
  }
  HWND Item(int id) const { return GetDlgItem(window_, id); }
  void ClickItem(int id) {
    Click(Item(id));
    // The click arrives through the X server, so messages are pumped for a while before a case
    // reads the state it changed.
    PumpFor(std::chrono::milliseconds(150));
  }
  HWND window_ = nullptr;
};

TEST_F(ChallengeWindowTest, ItOpensInPlayerModeWithTheBuiltInDefault) {
  EXPECT_EQ(mwGetWindow(kManagedId), window_);
  char line[128] = "";
  // The fallback is an empty string, so a missing key fails the comparison below instead of
  // passing unnoticed.
  GetPrivateProfileStringA("onlineroom", kDefaultChallengeKey, "", line, sizeof line, profile_.c_str());
  EXPECT_STREQ(line, "0,0,0,0,162,5,3,2,1,9999");
  EXPECT_EQ(IsDlgButtonChecked(window_, kPlayerMode), BST_CHECKED);
  EXPECT_TRUE(Visible(window_, kPlayers));
  EXPECT_FALSE(Visible(window_, kLowest));
  EXPECT_FALSE(Visible(window_, kIgnoreAll));
  EXPECT_EQ(TextOf(window_, kSend), String(1318));
  EXPECT_EQ(IsDlgButtonChecked(window_, kFischer), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window_, kRated), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window_, kFlagFall), BST_CHECKED) << "rated: a fallen flag loses";
  EXPECT_FALSE(Enabled(window_, kFlagFall));
  EXPECT_FALSE(Enabled(window_, kNoTimeLimit)) << "rated";
  EXPECT_EQ(SendDlgItemMessageA(window_, kColour, CB_GETCURSEL, 0, 0), 2) << "random";
  EXPECT_EQ(qvlcdState().players, std::vector<std::string>{"Ann"}) << "Bob plays";
  // The texts are compared with the preview the code itself computes, in the order win, loss,
  // draw. The one independent check on the numbers is the minus sign of the loss.
  const auto preview = qvlcdRatingPreview();
  EXPECT_EQ(TextOf(window_, kWin), preview[0]);
  EXPECT_EQ(TextOf(window_, kLoss), preview[1]);
  EXPECT_EQ(TextOf(window_, kDraw), preview[2]);
  EXPECT_EQ(preview[1][0], '-');
  EXPECT_TRUE(Enabled(window_, kSend));
  EXPECT_FALSE(Enabled(window_, kWithdraw));
  Shot(window_, "challenge_window_player");
  ExpectMatchesGolden(window_, "challenge_window_player");

  ClickItem(kPostMode);
  EXPECT_TRUE(qvlcdState().postMode);
  EXPECT_TRUE(Visible(window_, kLowest));
  EXPECT_FALSE(Visible(window_, kPlayers));
  EXPECT_EQ(TextOf(window_, kSend), String(1317));
  Shot(window_, "challenge_window_post");
  ExpectMatchesGolden(window_, "challenge_window_post");
}

TEST_F(ChallengeWindowTest, SendingAndWithdrawingGoToTheSelectedPlayer) {
  ClickItem(kSend);
  ASSERT_EQ(SentOfType(kMsgChallenge).size(), 1u);
  // No row was clicked: with Ann alone in the box, she is already the selected player.
  EXPECT_EQ(SentOfType(kMsgChallenge)[0].receiver, 3u);
  // Random is settled when the challenge is sent, so either drawn value is right. The state holds
  // the drawn colour while the combo box stays on index 2.
  const uint32_t colour = qvlcdState().challenge.colour;
  EXPECT_TRUE(colour == kChallDrawnWhite || colour == kChallDrawnBlack) << colour;
  EXPECT_EQ(SendDlgItemMessageA(window_, kColour, CB_GETCURSEL, 0, 0), 2) << "a drawn colour shows as random";
  EXPECT_FALSE(Enabled(window_, kSend));
  EXPECT_TRUE(Enabled(window_, kWithdraw));
  EXPECT_EQ(qvlGetData()->own.info.state, kUserChallenging);
  ClickItem(kWithdraw);
  ASSERT_EQ(SentOfType(kMsgChallengeWithdrawn).size(), 1u);
  EXPECT_EQ(qvlGetData()->own.info.state, kUserAvailable);
  EXPECT_TRUE(Enabled(window_, kSend));
}

TEST_F(ChallengeWindowTest, TheRatedBoxDecidesTheFlagAndTheTakebacks) {
  // The window opens with the rated box checked, so this first click clears it and frees the two
  // options a rated game locks.
  ClickItem(kRated);
  EXPECT_EQ(IsDlgButtonChecked(window_, kRated), BST_UNCHECKED);
  EXPECT_TRUE(Enabled(window_, kNoTimeLimit));
  EXPECT_TRUE(Enabled(window_, kTakebacks));
  ClickItem(kTakebacks);
  EXPECT_NE(qvlcdState().challenge.flags & 0x100, 0u);
  // Choosing no time limit disables the rated box, so a clock has to be picked again before the
  // click on kRated further down can take effect.
  ClickItem(kNoTimeLimit);
  EXPECT_EQ(qvlcdState().challenge.flags & kGameTimeKindMask, kTimeNone);
  EXPECT_FALSE(Enabled(window_, kRated));
  EXPECT_FALSE(Visible(window_, kFirst));
  ClickItem(kMinutesPerGame);
  EXPECT_TRUE(Visible(window_, kFirst));
  EXPECT_FALSE(Visible(window_, kSecond));
  ClickItem(kRated);
  // Rating the game again rewrites the flags: 0x20 and 0x10 must be set, and the 0x100 that the
  // takebacks click set earlier must be gone.
  const uint32_t flags = qvlcdState().challenge.flags;
  EXPECT_NE(flags & 0x20, 0u);
  EXPECT_NE(flags & 0x10, 0u) << "a rated game's fallen flag loses";
  EXPECT_EQ(flags & 0x100, 0u) << "and it has no takebacks";
  EXPECT_FALSE(Enabled(window_, kTakebacks));
  EXPECT_EQ(IsDlgButtonChecked(window_, kFlagFall), BST_CHECKED);
}

TEST_F(ChallengeWindowTest, ClosingHidesAndThePlayerLeavingEmptiesTheBox) {
  ClickItem(kSend);
  ASSERT_EQ(qvlcdState().challengedUser, 3u);
  // Ann leaves while the challenge to her is still open. The user gets box 1312, the list is empty
  // because Bob is still playing, and the send button works again.
  qvlulUserDelete(3);
  PumpFor(std::chrono::milliseconds(100));
  EXPECT_EQ(sink_.boxes, std::vector<UINT>{1312});
  EXPECT_EQ(SendDlgItemMessageA(window_, kPlayers, CB_GETCOUNT, 0, 0), 0);
  EXPECT_TRUE(Enabled(window_, kSend));
  ClickItem(kClose);
  EXPECT_FALSE(Wyndle::IsWindowVisible(window_));
  EXPECT_EQ(sink_.rooms.back(), "menu 40047 unchecked");
}

}  // namespace
