// The received-challenge dialog on the X display: Ann's rated and unrated
// challenges as the user sees them (her rating, the clock, his colour and
// the rating change), declined with a click; an abort of another challenge
// leaves it, hers closes it; in scripted play it answers by itself once it
// is on the screen.
#include <string>

#include "WinDialogs.h"
#include "WinProfile.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "online_games.h"
#include "online_received_dialog.h"
#include "online_windows_fixture.h"

namespace {

using namespace onlinewindows;
using namespace rcvchalldlg;

using onlinetest::FromAnn;

class ReceivedChallengeDialogTest : public OnlineWindowsTest {
 protected:
  void SetUp() override {
    OnlineWindowsTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it is checked again here before
    // the client is touched.
    if (IsSkipped()) return;
    qvlscdUseDialog(true);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // A test stopped by a failed assertion can leave a dialog open, so it is declined while
      // dialogs are still in use and before the base takes the display down.
      qvlscdDecline();
      qvlscdUseDialog(false);
    }
    OnlineWindowsTest::TearDown();
  }
  // Delivers the challenge as coming from user 3, Ann, and returns the dialog, or null if none
  // opened. Settling moves it to a fixed place and pumps for 200 ms, so that clicks and pictures
  // meet a finished window.
  HWND Receive(const _CHALLSTATE& challenge, bool settle = true) {
    Deliver(3, qvlmpBuildMessage(kMsgChallenge, qvlmpChallengeBody(challenge)));
    const HWND dialog = qvlscdDialog();
    if (dialog != nullptr && settle) {
      SetWindowPos(dialog, nullptr, 140, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      PumpFor(std::chrono::milliseconds(200));
    }
    return dialog;
  }
};

TEST_F(ReceivedChallengeDialogTest, ARatedChallengeShowsTheGameAndTheRatingChange) {
  const HWND dialog = Receive(FromAnn(kTimeMinutesPlusIncrement | kGameRated | kGameFlagFallEnds | 0x80, 4));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(mwGetWindow(kManagedId), dialog);
  EXPECT_TRUE(Wyndle::IsWindowVisible(dialog));
  EXPECT_EQ(qvlGetData()->own.info.state, kUserConsidering);
  EXPECT_EQ(sink_.sounds, std::vector<int>{12});
  EXPECT_EQ(TextOf(dialog, kNick), "Ann");
  EXPECT_EQ(TextOf(dialog, kRating), "1600/12");
  EXPECT_EQ(TextOf(dialog, kClass), String(117));
  EXPECT_EQ(TextOf(dialog, kTimeControl), String(57));
  EXPECT_EQ(TextOf(dialog, kFirstValue), "5");
  EXPECT_EQ(TextOf(dialog, kSecondValue), "3");
  EXPECT_EQ(TextOf(dialog, kColour), String(1252)) << "drawn at random";
  EXPECT_EQ(TextOf(dialog, kFlagFall), "");
  EXPECT_FALSE(Visible(dialog, kResumption));
  _USERDATA* me = qvlulGetUserRecFromID(2);
  // The expected texts come from the client's own calculation for user 2 (me) against user 3
  // (Ann). The test therefore checks that win, loss and draw each land in their own field, not the
  // figures themselves.
  const auto changes = qvlRatingChangeTexts(me, qvlulGetUserRecFromID(3), FromAnn(0x22, 4));
  EXPECT_EQ(TextOf(dialog, kWin), changes[0]);
  EXPECT_EQ(TextOf(dialog, kLoss), changes[1]);
  EXPECT_EQ(TextOf(dialog, kDraw), changes[2]);
  Shot(dialog, "received_challenge_rated");
  ExpectMatchesGolden(dialog, "received_challenge_rated");

  // The click travels through the X server, so the dialog closes only while messages are pumped.
  // Its closing is awaited before the sent messages are counted.
  Click(GetDlgItem(dialog, kDecline));
  ASSERT_TRUE(PumpUntil([] { return qvlscdDialog() == nullptr; }));
  ASSERT_EQ(SentOfType(kMsgChallengeDeclined).size(), 1u);
  EXPECT_EQ(SentOfType(kMsgChallengeDeclined)[0].U32(8), 0u) << "declined by the user";
  EXPECT_EQ(qvlGetData()->own.info.state, kUserAvailable);
  EXPECT_EQ(mwGetWindow(kManagedId), nullptr);
}

TEST_F(ReceivedChallengeDialogTest, AnUnratedChallengeSaysSoAndNamesTheColour) {
  const HWND dialog = Receive(FromAnn(kTimeMinutesPlusIncrement | kGameTakebacksAllowed | 0x80, 0));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(TextOf(dialog, kRatedArea), String(146));
  EXPECT_FALSE(Visible(dialog, kWin));
  EXPECT_EQ(TextOf(dialog, kColour), String(1251)) << "Ann plays black";
  EXPECT_EQ(TextOf(dialog, kFlagFall), String(1188));
  EXPECT_EQ(TextOf(dialog, kTakebacks), String(1189));
  Shot(dialog, "received_challenge_unrated");
  ExpectMatchesGolden(dialog, "received_challenge_unrated");

  // The two withdrawals differ only in the first GUID byte, 0xEE here against the one FromAnn
  // gives, so the game's GUID decides whether the dialog closes.
  _CHALLSTATE other = FromAnn(0x82, 0);
  other.game[0] = 0xEE;
  Deliver(3, qvlmpBuildMessage(kMsgChallengeWithdrawn, qvlmpChallengeBody(other)));
  EXPECT_EQ(qvlscdDialog(), dialog) << "another challenge's abort";
  Deliver(3, qvlmpBuildMessage(kMsgChallengeWithdrawn, qvlmpChallengeBody(FromAnn(0x82, 0))));
  EXPECT_EQ(qvlscdDialog(), nullptr);
  // One box in all: the withdrawal of the other challenge told the user nothing.
  EXPECT_EQ(sink_.boxes, std::vector<UINT>{1186});
}

// Scripted play answers once the dialog is registered and shown, never
// inside its own opening.
TEST_F(ReceivedChallengeDialogTest, InScriptedPlayTheDialogAnswersAfterItShows) {
  // The setting must be in the profile before the challenge arrives. The dialog is then taken
  // unsettled, because 200 ms of pumping could let the scripted answer close it before the checks
  // below.
  WritePrivateProfileStringA("debug", "autoplay", "1", profile_.c_str());
  const HWND dialog = Receive(FromAnn(kTimeMinutesPlusIncrement | kGameTakebacksAllowed | 0x80, 3), false);
  ASSERT_NE(dialog, nullptr) << "registered and shown first";
  EXPECT_TRUE(Wyndle::IsWindowVisible(dialog));
  EXPECT_EQ(mwGetWindow(kManagedId), dialog);
  ASSERT_TRUE(PumpUntil([] { return qvlscdDialog() == nullptr; }));
  ASSERT_EQ(SentOfType(kMsgChallengeDeclined).size(), 1u) << "takebacks: declined";
  ASSERT_EQ(SentOfType(kMsgChat).size(), 1u) << "with a whisper";
  EXPECT_EQ(SentOfType(kMsgChat)[0].receiver, 3u);
  EXPECT_EQ(mwGetWindow(kManagedId), nullptr);
}

}  // namespace
