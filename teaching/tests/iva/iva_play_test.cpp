// Playing: commands fired one per idle turn when the stream (or the clock)
// reaches them, pauses, finishing, stopping, the events and the board hook.
#include <string>
#include <vector>

#include "WinMessages.h"
#include "WinFiles.h"
#include "WinProfile.h"
#include "game_memory.h"
#include "iva_test_support.h"

namespace {

using ivatest::IvaFixture;
using ivatest::Milliseconds;

constexpr unsigned char kE4 = 0x44, kD5 = 0x33;

class IvaPlayTest : public IvaFixture {
 protected:
  // Any kind of highlight counts, since these tests ask when a command fired and not how it looks.
  bool Marked(unsigned char square) const { return board_->GetSquareHighlight(square) != 0; }
  // Returns what Prepare gives: the same handle when the script has begun to play, or nullptr when
  // it ended before that.
  _IVA* Play(int type, const char* script) { return Prepare(startIVAWithoutHook(type, script)); }
  // Record is passed as a plain function with a null context, so its list has to be static. The
  // list outlives a test, and the test that uses it clears it first.
  static std::vector<int>& Events() {
    static std::vector<int> events;
    return events;
  }
  static void Record(int event, void*) { Events().push_back(event); }
};

TEST_F(IvaPlayTest, ACommandFiresWhenTheStreamReachesItOnePerIdleTurn) {
  _IVA* iva = Play(ivatype::kSpokenMoves, "{W:takes}{H:e4}{H2:d5}{W:takes}{S:e2e4}");
  ASSERT_NE(iva, nullptr);
  ASSERT_EQ(stream_.calls, std::vector<std::string>{"play"});
  // Nothing stands before the first voice, so the first command is due exactly when that voice
  // ends. Both highlights share this time, and the move after the second voice has a later one.
  const std::int32_t voice = static_cast<std::int32_t>(iva->preprocess->first->due);
  stream_.position = voice - 1;
  IdleTurn();
  EXPECT_FALSE(Marked(kE4)) << "not due yet";
  stream_.position = voice;
  IdleTurn();
  EXPECT_TRUE(Marked(kE4));
  EXPECT_FALSE(Marked(kD5)) << "one command per turn";
  IdleTurn();
  EXPECT_TRUE(Marked(kD5));
  IdleTurn();
  EXPECT_EQ(board_->GetPieceOnSquare(0x44), kNoPieceCode) << "the second voice has not ended";
  // The position is left at the end of the first voice, so only the finished status can make the
  // move due.
  stream_.status = soundstatus::kDone;
  IdleTurn();
  EXPECT_EQ(board_->GetPieceOnSquare(0x44), 0x15) << "a finished stream makes every command due";
  RunTasks();
  EXPECT_FALSE(ivaIsLive(iva));
  EXPECT_FALSE(Marked(kE4)) << "the end takes the marks back";
  EXPECT_EQ(board_->GetPieceOnSquare(0x64), 0x15) << "and the position";
  EXPECT_EQ(stream_.calls.back(), "free");
  EXPECT_TRUE(StreamFiles().empty());
}

TEST_F(IvaPlayTest, WithoutAStreamTheClockTimesTheCommandsAndAWaitHoldsThem) {
  _IVA* iva = Play(ivatype::kNoArchive, "{D:300}{H:e4}");
  ASSERT_NE(iva, nullptr);
  IdleTurn();
  EXPECT_NE(getIVAStatus(iva) & ivastatus::kWaiting, 0u) << "the wait is on";
  // One tick short of the wait of 300 must still hold the script; the tick added below completes
  // it.
  ivatest::gTicks += 299;
  IdleTurn();
  EXPECT_FALSE(Marked(kE4));
  ivatest::gTicks += 1;
  IdleTurn();
  EXPECT_EQ(getIVAStatus(iva) & ivastatus::kWaiting, 0u);
  EXPECT_TRUE(Marked(kE4)) << "fired in the turn the wait ended";
}

TEST_F(IvaPlayTest, APauseHoldsEverythingAndAPauseWhilePreparingIsForgotten) {
  _IVA* iva = startIVAWithoutHook(ivatype::kSpokenMoves, "{W:takes}{H:e4}");
  // The refused pause must leave nothing behind, which is why the status after preparation is
  // compared with kPlaying as a whole and not just for its pause bit.
  EXPECT_EQ(pauseIVA(iva), 0) << "not playing yet";
  ASSERT_EQ(Prepare(iva), iva);
  EXPECT_EQ(getIVAStatus(iva), ivastatus::kPlaying) << "the pause was dropped";
  EXPECT_EQ(pauseIVA(iva), 1);
  EXPECT_EQ(stream_.calls.back(), "pause");
  // Far beyond the time of the command, so the pause alone can be holding it back.
  stream_.position = 100000;
  for (int i = 0; i < 3; ++i) IdleTurn();
  EXPECT_FALSE(Marked(kE4)) << "held while paused";
  EXPECT_EQ(resumeIVA(iva), 1);
  EXPECT_EQ(stream_.calls.back(), "resume");
  IdleTurn();
  EXPECT_TRUE(Marked(kE4));
  // A stop while paused ends the IVA at its next turn.
  iva = Play(ivatype::kNoArchive, "{D:100000}{H:d5}");
  ASSERT_NE(iva, nullptr);
  pauseIVA(iva);
  EXPECT_EQ(stopIVA(iva), 1);
  for (int i = 0; i < 3; ++i) IdleTurn();
  EXPECT_FALSE(ivaIsLive(iva));
}

TEST_F(IvaPlayTest, FinishingFiresTheRestOnePerTurnAndSkipsWaits) {
  // The clock does not move in this test. The turns go: first wait, then after the finish is asked
  // for e4, the second wait passed over, d5, and the end.
  _IVA* iva = Play(ivatype::kNoArchive, "{D:100000}{H:e4}{D:100000}{H:d5}");
  ASSERT_NE(iva, nullptr);
  IdleTurn();  // the first wait
  EXPECT_EQ(forceFinishIVA(iva), 1);
  EXPECT_EQ(getIVAStatus(iva), ivastatus::kFinishing);
  IdleTurn();
  EXPECT_TRUE(Marked(kE4));
  IdleTurn();  // the second wait, skipped
  // Comparing the whole status shows that the second wait did not set its waiting bit.
  EXPECT_EQ(getIVAStatus(iva), ivastatus::kFinishing);
  IdleTurn();
  EXPECT_TRUE(Marked(kD5));
  IdleTurn();
  EXPECT_FALSE(ivaIsLive(iva)) << "ends without waiting for the voice";
}

TEST_F(IvaPlayTest, WithoutAUsersFolderTheScriptPlaysOnTheClock) {
  // With the folder gone the stream file cannot be written. The clip's length still goes into the
  // due time, so the highlight comes when the voice would have ended, now measured by the clock.
  RemoveDirectoryA(envGetUsersPath());
  _IVA* iva = Play(ivatype::kSpokenMoves, "{W:takes}{H:e4}");
  ASSERT_NE(iva, nullptr);
  EXPECT_TRUE(stream_.calls.empty()) << "no stream could be written";
  const std::uint32_t due = iva->preprocess->first->due;
  EXPECT_GT(due, 0u) << "the voice still counts";
  ivatest::gTicks += due - 1;
  IdleTurn();
  EXPECT_FALSE(Marked(kE4));
  ivatest::gTicks += 1;
  IdleTurn();
  EXPECT_TRUE(Marked(kE4));
}

TEST_F(IvaPlayTest, EventsStartsAndStaleHandles) {
  Events().clear();
  _IVA* first = Prepare(startIVAWithCallback(ivatype::kNoArchive, "{D:100000}{H:e4}", Record, nullptr));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Events(), std::vector<int>{ivaevent::kStarted});
  EXPECT_EQ(stopIVAImmediately(), 1);
  // 0 is the start and 1 the end. Callbacks have to bear a second end event for the same script.
  EXPECT_EQ(Events(), (std::vector<int>{0, 1, 1})) << "a stop at once while playing ends twice";
  EXPECT_EQ(getCurrentIVA(), nullptr);
  // The freed handle answers 0 everywhere.
  EXPECT_EQ(stopIVA(first), 0);
  EXPECT_EQ(pauseIVA(first), 0);
  EXPECT_EQ(resumeIVA(first), 0);
  EXPECT_EQ(forceFinishIVA(first), 0);
  EXPECT_EQ(getIVAStatus(first), 0u);
  // A start stops the one that plays after its current step ...
  _IVA* playing = Play(ivatype::kNoArchive, "{D:100000}{H:e4}");
  _IVA* next = startIVAWithoutHook(ivatype::kNoArchive, "{H:d5}");
  // The new start only sets a request. The old script is still live and its fields readable until
  // the idle turn below ends it.
  EXPECT_EQ(playing->play->stop, 1);
  IdleTurn();
  EXPECT_FALSE(ivaIsLive(playing));
  RunTasks();
  EXPECT_FALSE(ivaIsLive(next));
  // ... and ends one that prepares without playing it.
  _IVA* preparing = startIVAWithoutHook(ivatype::kSpokenMoves, "{W:takes}{H:e4}");
  _IVA* last = startIVAWithoutHook(ivatype::kNoArchive, "{H:d5}");
  // No turn is needed: a script still in preparation ends within the call that starts the next
  // one.
  EXPECT_FALSE(ivaIsLive(preparing)) << "never plays";
  EXPECT_EQ(getCurrentIVA(), last);
  RunTasks();
  EXPECT_TRUE(StreamFiles().empty());
}

TEST_F(IvaPlayTest, ACallbackMayPauseOrEndTheIvaWhenItStarts) {
  const auto pausing = [](int event, void* context) {
    if (event == ivaevent::kStarted) pauseIVA(*static_cast<_IVA**>(context));
  };
  _IVA* paused = nullptr;
  // The callback gets the address of the variable because the handle does not exist yet when the
  // context is passed. The start event comes during Prepare, when the variable has been filled.
  paused = startIVAWithCallback(ivatype::kNoArchive, "{H:e4}", pausing, &paused);
  ASSERT_EQ(Prepare(paused), paused);
  EXPECT_NE(getIVAStatus(paused) & ivastatus::kPaused, 0u) << "paused by its callback";
  stopIVAImmediately();
  RunTasks();
  const auto ending = [](int event, void*) {
    if (event == ivaevent::kStarted) stopIVAImmediately();
  };
  _IVA* ended = startIVAWithCallback(ivatype::kNoArchive, "{H:e4}", ending, nullptr);
  // Prepare has to cope with a script that goes away inside its own start event, and reports it as
  // nullptr.
  EXPECT_EQ(Prepare(ended), nullptr) << "ended by its callback";
  EXPECT_EQ(getCurrentIVA(), nullptr);
}

int gOwnHookCalls = 0;
int OwnHook(HWND, unsigned int, WPARAM, long, unsigned long) {
  ++gOwnHookCalls;
  return 0;
}

// A hook result of 0 lets the board handle the message and 1 keeps it from the board. The script's
// hook replaces the board's own while it plays, and an immediate stop restores the old one without
// an idle turn.
TEST_F(IvaPlayTest, AHookedIvaLetsMouseMovesThroughAndSwallowsClicks) {
  board_->SetHook(OwnHook, 7);
  _IVA* iva = Prepare(startIVA(ivatype::kNoArchive, "{D:100000}{H:e4}"));
  ASSERT_NE(iva, nullptr);
  EXPECT_EQ(board_->GetHook(), &IVABoardHook);
  EXPECT_EQ(board_->CallHook(WM_MOUSEMOVE, 0, 0), 0);
  EXPECT_EQ(board_->CallHook(WM_LBUTTONDOWN, 0, 0), 1);
  EXPECT_EQ(board_->CallHook(WM_LBUTTONUP, 0, 0), 1);
  stopIVAImmediately();
  EXPECT_EQ(board_->GetHook(), &OwnHook) << "the board's own hook is back";
  _IVA* unhooked = Prepare(startIVAWithoutHook(ivatype::kNoArchive, "{D:100000}"));
  ASSERT_NE(unhooked, nullptr);
  EXPECT_EQ(board_->GetHook(), &OwnHook);
  board_->SetHook(nullptr, 0);
}

TEST_F(IvaPlayTest, StartIvaObeysTheIniSwitchAndAnEmptyScriptOnlyStops) {
  _IVA* running = Prepare(startIVAWithoutHook(ivatype::kNoArchive, "{D:100000}"));
  ASSERT_NE(running, nullptr);
  // The nullptr means only that nothing new was started; the call still has an effect on the
  // running script.
  EXPECT_EQ(startIVA(ivatype::kNoArchive, ""), nullptr);
  EXPECT_EQ(running->play->stop, 1) << "the running one is asked to stop";
  // Lets the running script end first, so that the nullptr from getCurrentIVA below speaks for the
  // refused start alone.
  RunTasks();
  WritePrivateProfileStringA("debug", "DoIVA", "0", envGetPrivateProfile());
  EXPECT_EQ(startIVA(ivatype::kNoArchive, "{H:e4}"), nullptr);
  EXPECT_EQ(getCurrentIVA(), nullptr);
}

}  // namespace
