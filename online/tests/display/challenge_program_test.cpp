// The online client with its challenge windows on the X display, hosting
// a real session that online_tool copies join over loopback: the user
// sends the challenge of his window with a click and the peer's accept
// starts the game on both; a peer's challenge pops up as the received
// dialog, and a click on its accept button starts the game on both; a
// peer that accepts and leaves at once leaves the window as it was.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "OpenPlay.h"
#include "WinClasses.h"
#include "WinDialogs.h"
#include "WinMemory.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "on_screen_frame.h"
#include "online_challenge_window.h"
#include "online_challenges.h"
#include "online_client.h"
#include "online_events.h"
#include "online_games.h"
#include "online_received_challenge.h"
#include "online_received_dialog.h"
#include "online_test_support.h"
#include "online_user_texts.h"
#include "online_users.h"
#include "program_game_services.h"
#include "window_manager.h"

namespace {

constexpr uint32_t kConnectTcpIp = 2;

// Records what the client reports so that the tests can wait for it in their loop. Boxes and
// questions are answered at once, since nobody is there to click them away.
struct ProgramSink : OnlineEventSink {
  void LoggedIn(uint32_t) override { loggedIn = true; }
  void UserAdded(const _USERDATA& user) override { added.push_back(user.info.nick.data()); }
  bool Box(UINT id, const char*, bool) override {
    boxes.push_back(id);
    return true;
  }
  int Question(UINT, const char*) override { return 6; }
  void GameStarted(const _GAMESTATE& game) override { starts.push_back(game); }
  void GameEnded(uint32_t status) override { ends.push_back(status); }
  // The time is taken in the event itself and not when the test's loop notices it, so the measured
  // delay does not contain the polling.
  void ChallengeShown(const _CHALLSTATE&) override { shownAt = std::chrono::steady_clock::now(); }
  bool loggedIn = false;
  std::vector<std::string> added;
  std::vector<UINT> boxes;
  std::vector<_GAMESTATE> starts;
  std::vector<uint32_t> ends;
  std::chrono::steady_clock::time_point shownAt{};
};
ProgramSink* gSink = nullptr;

LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kQvlOwnerMessage) return DefWindowProcA(window, message, wParam, lParam);
  auto* block = reinterpret_cast<MPG_HDR*>(lParam);
  // A result other than 0 means the client did not take the block, so it still belongs to this
  // procedure and is freed here. A block that was taken must not be freed again.
  if (block != nullptr && qvlRecvMsg(wParam, block) != 0) GlobalFree(block);
  return 0;
}

// Writes two small hex digits a byte, the high half first, so 0xA5 gives "a5". The text must equal
// the one online_tool prints, as the tests compare whole lines.
std::string Hex(const GuidBytes& guid) {
  std::string text;
  for (uint8_t byte : guid) text += "0123456789abcdef"[byte >> 4], text += "0123456789abcdef"[byte & 15];
  return text;
}

// "Me" hosts the session "Salon" in this process, with the challenge
// window up and received challenges shown in their dialog; Ann joins.
class ChallengeProgramTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    // A skip in the base class only leaves the base's SetUp, so it has to be asked for here before
    // any window is made.
    if (IsSkipped()) return;
    mwInitWindowManagement();
    gSink = &sink_;
    // Set before the client starts, so that no event of the login is missed.
    qvlSetEventSink(&sink_);
    onlinewindows::InstallProgramGameServices();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &OwnerProcedure;
    windowClass.lpszClassName = "OnlineProgramOwner";
    RegisterClassA(&windowClass);
    // Never shown: this window is only there to receive the client's messages, which
    // OwnerProcedure passes on.
    owner_ = CreateWindowExA(0, "OnlineProgramOwner", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // The scene's own discovery port has to be set before the session is opened below.
    NMSetDiscoveryScope(static_cast<uint16_t>(scene_.discovery), true);
    ASSERT_EQ(qvlInit(owner_, kQvlOwnerMessage, 0, "Me", 0), 0);
    const std::string address = "127.0.0.1:" + std::to_string(scene_.port);
    ASSERT_EQ(qvlConnect(owner_, kQvlOwnerMessage, kConnectTcpIp, 1, address.c_str(), nullptr, nullptr), 0);
    ASSERT_EQ(qvlLogin(owner_, kQvlOwnerMessage, nullptr, TRUE, "Salon", nullptr, 0), 0);
    // The login call only begins the login. Its end comes through messages to the owner window, so
    // the loop must run until the sink hears of it.
    ASSERT_TRUE(PumpUntil([&] { return sink_.loggedIn; }));
    window_ = qvlcdCreate(appWindow_, hInstApp);
    ASSERT_NE(window_, nullptr);
    SetWindowPos(window_, nullptr, 80, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    qvlcdShow(window_, true);
    // From here a received challenge opens the dialog that the tests click on.
    qvlscdUseDialog(true);
    ann_ = std::make_unique<onlinetest::ToolProcess>(scene_, "Ann", std::vector<std::string>{"join", "--address", "127.0.0.1"});
    ASSERT_TRUE(AnnSaysPrefix("user-added Me 1"));
    // Ann must be in the window's player list before a test clicks the send button, or there would
    // be nobody to challenge.
    ASSERT_TRUE(PumpUntil([&] { return qvlcdState().players == std::vector<std::string>{"Ann"}; }));
  }
  void TearDown() override {
    if (!IsSkipped()) {
      if (HasFailure() && ann_ != nullptr) {
        ann_->ReadAvailable();
        std::string text;
        for (const std::string& line : ann_->Lines()) text += "  " + line + "\n";
        ADD_FAILURE() << "Ann printed:\n" << text;
      }
      ann_.reset();
      // A challenge still open is declined while the dialog is in use and the session is up; the
      // windows and the client go after it.
      qvlscdDecline();
      qvlscdUseDialog(false);
      if (window_ != nullptr && IsWindow(window_)) qvlcdDestroy(window_);
      qvlClose();
      qvlcdReset();
      onlinewindows::RemoveProgramGameServices();
      // The sink is taken away only after the client has closed, so events of the closing still
      // find it, and before the fixture that owns it is gone.
      qvlSetEventSink(nullptr);
      if (owner_ != nullptr) DestroyWindow(owner_);
      UnregisterClassA("OnlineProgramOwner", nullptr);
      mwInitWindowManagement();
      gSink = nullptr;
    }
    OnScreenFrame::TearDown();
  }
  // Waits for Ann's line while this process runs its loop.
  bool AnnSays(const std::string& line, size_t from = 0) {
    // This process hosts the session, so it has to go on handling messages while it waits; a plain
    // blocking wait would leave Ann without answers. Lines before "from" are not looked at, so a
    // line of an earlier game cannot match.
    return PumpUntil([&] {
      ann_->ReadAvailable();
      for (size_t i = from; i < ann_->Lines().size(); ++i) {
        if (ann_->Lines()[i] == line) return true;
      }
      return false;
    });
  }
  bool AnnSaysPrefix(const std::string& prefix) {
    // Looks at all lines since Ann's start, so it suits only a line that has not been printed
    // before.
    return PumpUntil([&] {
      ann_->ReadAvailable();
      return !ann_->LinesWith(prefix).empty();
    });
  }

  onlinetest::Scene scene_;
  ProgramSink sink_;
  HWND owner_ = nullptr;
  HWND window_ = nullptr;
  std::unique_ptr<onlinetest::ToolProcess> ann_;
};

TEST_F(ChallengeProgramTest, TheWindowsChallengeAndTheAcceptStartsBothGames) {
  // The user's challenge: a click on the send button.
  Click(GetDlgItem(window_, challengedlg::kSend));
  ASSERT_TRUE(AnnSays("challenged-by Me"));
  ann_->Send("accept");
  ASSERT_TRUE(PumpUntil([&] { return !sink_.starts.empty(); }));
  ASSERT_TRUE(AnnSaysPrefix("game-start "));
  const _GAMESTATE& game = sink_.starts.back();
  // Both copies must have started the same game: the same GUID, and the same players with the same
  // colours.
  EXPECT_EQ(ann_->LinesWith("game-start ").back(),
            "game-start " + Hex(game.game) + " " + game.white.data() + " " + game.black.data());
  EXPECT_EQ(qvlGetData()->own.info.state, kUserPlaying);
  EXPECT_NE(std::find(sink_.boxes.begin(), sink_.boxes.end(), 1324u), sink_.boxes.end()) << "the game is announced";
  ASSERT_EQ(inetroomResign(), 0);
  ASSERT_TRUE(AnnSaysPrefix("game-end "));
  ASSERT_TRUE(AnnSays("user-changed Me 32")) << "Me is available again";
  ASSERT_TRUE(PumpUntil([&] { return qvlcdState().players == std::vector<std::string>{"Ann"}; }));

  // Ann's challenge: the dialog, and a click on its accept button.
  const size_t from = ann_->Lines().size();
  // Taken before the command is written, so the recorded time covers Ann's copy, the way over
  // loopback and the opening of the dialog.
  const auto sent = std::chrono::steady_clock::now();
  ann_->Send("challenge Me 5 3 white");
  // The dialog may exist before it is on the screen, and a click needs it visible.
  ASSERT_TRUE(PumpUntil([] { return qvlscdDialog() != nullptr && Wyndle::IsWindowVisible(qvlscdDialog()); }));
  const auto onScreen = std::chrono::duration_cast<std::chrono::milliseconds>(sink_.shownAt - sent);
  RecordProperty("received_challenge_on_screen_ms", static_cast<int>(onScreen.count()));
  const HWND dialog = qvlscdDialog();
  // Gives the new dialog time to work through its first messages before it is clicked.
  PumpFor(std::chrono::milliseconds(150));
  Click(GetDlgItem(dialog, rcvchalldlg::kAccept));
  ASSERT_TRUE(PumpUntil([&] { return sink_.starts.size() == 2; }));
  // Ann asked for white, so she is named first. The search starts at "from" because the first game
  // left a start line as well.
  ASSERT_TRUE(AnnSays("game-start " + Hex(sink_.starts.back().game) + " Ann Me", from));
  // Accepting closes the dialog, so none is left over the game.
  EXPECT_EQ(qvlscdDialog(), nullptr);
  ann_->Send("move e2e4");
  ASSERT_TRUE(AnnSays("move e2e4", from));
  // Black's reply once Ann's move has reached this copy.
  bool played = false;
  // The move is tried again on each turn of the loop until it is accepted. Once it has been,
  // "played" stops further tries, so the reply is made only once.
  ASSERT_TRUE(PumpUntil([&] { return played || (played = onlinewindows::PlayProgramMove("e7e5")); }));
  ASSERT_TRUE(AnnSays("move e7e5", from));
}

TEST_F(ChallengeProgramTest, APeerThatAcceptsAndLeavesLeavesTheWindowAsItWas) {
  Click(GetDlgItem(window_, challengedlg::kSend));
  ASSERT_TRUE(AnnSays("challenged-by Me"));
  ann_->Send("accept");
  // Sent right behind the accept without waiting for a game to start, so the accept comes from a
  // peer that is about to be gone.
  ann_->Send("quit");
  EXPECT_EQ(ann_->WaitForExit(), 0);
  ASSERT_TRUE(PumpUntil([&] { return qvlulGetUserRecFromNick("Ann") == nullptr; }));
  // Ann's record is gone, but messages may still be waiting. The extra time lets them be handled,
  // so the checks below see the final state and not one in between.
  PumpFor(std::chrono::milliseconds(200));
  // No challenge may stay pending, as there is nobody left to answer it.
  EXPECT_EQ(qvlcdState().challengedUser, 0u);
  EXPECT_EQ(qvlGetData()->own.info.state, kUserAvailable);
  EXPECT_EQ(qvlGetData()->own.playing, 0u);
  // The window can be used again at once, although its player list is now empty.
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, challengedlg::kSend)));
  EXPECT_TRUE(qvlcdState().players.empty());
}

}  // namespace
