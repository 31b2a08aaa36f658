// The internet room's session on the X display: the session dialog while
// nobody is logged in; the login block opens the chat, user list and
// challenge windows once; entering and leaving set the user's state;
// leaving during a game asks first; the host leaving, a lost session and
// the client's fatal notice end the session and bring the dialog back; the
// board's context menus and the menu commands as tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WinMemory.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "on_screen_frame.h"
#include "online_challenges.h"
#include "online_client.h"
#include "online_events.h"
#include "online_internet_room.h"
#include "online_session_dialog.h"
#include "online_user_texts.h"
#include "program_game_services.h"
#include "room_record.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

using namespace inetroom;

// The cases run whole internet sessions without a network. Outgoing messages are dropped here, and
// each case plays the transport by handing the room a logged-in block, a fatal notice or the id of
// a player who left. The Sink notes every box and question and answers at once, so no case waits
// for a user. What follows is read from the session dialog, the connected flag, the user's own
// state and the three tool windows known to the window manager. The last test needs none of this
// and checks a menu table by itself.
HRESULT DropSend(void*, DWORD, const void*, DWORD) { return S_OK; }

struct Sink : OnlineEventSink {
  bool Box(UINT id, const char*, bool) override {
    boxes.push_back(id);
    return true;
  }
  int Question(UINT id, const char*) override {
    questions.push_back(id);
    return answer;
  }
  std::vector<UINT> boxes;
  std::vector<UINT> questions;
  // The answer returned to every question. Cases switch it to IDNO to see an action refused, then
  // back to IDYES to let it through.
  int answer = IDYES;
};

class InternetRoomTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    if (IsSkipped()) return;
    mwInitWindowManagement();
    qvlSetEventSink(&sink_);
    onlinewindows::InstallProgramGameServices();
    MPG_SetBackEndSend(&DropSend);
    // The window manager, the sink, the game services and the send hook are all in place before
    // the session opens.
    inetroomOpenSession(2);
    ASSERT_NE(internetRoomSessionDialog(), nullptr);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // The room is ended first, and then any tool window still registered is destroyed. The hooks
      // come off after that, so whatever the shutdown sends or asks still finds them.
      destroyInternetRoom(nullptr, 1);
      for (int id : {kChatWindow, kUserListWindow, kChallengeWindow}) {
        if (HWND window = mwGetWindow(id)) DestroyWindow(window);
      }
      qvlcdReset();
      MPG_SetBackEndSend(nullptr);
      onlinewindows::RemoveProgramGameServices();
      // The sink is a member of this fixture, so the client must let go of it before the fixture
      // is gone.
      qvlSetEventSink(nullptr);
      mwInitWindowManagement();
    }
    OnScreenFrame::TearDown();
  }
  // The transport's report that the user is logged in as player `id`.
  static void LoggedIn(uint32_t id) {
    MPG_HDR* block = MPG_AllocBlock(kMpgLoggedIn, id, 0, 16);
    internetRoomReceiveMsgOnline(0, reinterpret_cast<LPARAM>(block));
  }
  static std::vector<HWND> ToolWindows() {
    return {mwGetWindow(kChatWindow), mwGetWindow(kUserListWindow), mwGetWindow(kChallengeWindow)};
  }
  // Hands out a reference, so cases can write the user's state and playing flag directly to set a
  // scene.
  static _USERDATA& Own() { return qvlGetData()->own; }

  Sink sink_;
};

TEST_F(InternetRoomTest, TheLoginOpensTheToolWindowsOnce) {
  EXPECT_EQ(internetRoomIsConnectedOnline(), 0);
  for (HWND window : ToolWindows()) EXPECT_EQ(window, nullptr);
  LoggedIn(2);
  EXPECT_EQ(internetRoomSessionDialog(), nullptr);
  EXPECT_EQ(internetRoomIsConnectedOnline(), 1);
  EXPECT_EQ(Own().id, 2u);
  const std::vector<HWND> first = ToolWindows();
  for (HWND window : first) EXPECT_NE(window, nullptr);
  LoggedIn(2);
  // The handles themselves are compared, so closing the windows and opening new ones would fail as
  // well.
  EXPECT_EQ(ToolWindows(), first) << "a second logged-in block opens no second set";
}

TEST_F(InternetRoomTest, EnteringSetsTheDefaultStateAndLeavingMarksTheUserAway) {
  LoggedIn(2);
  _ROOM room{};
  room.id = 7;
  room.initialised = 1;
  // The state is set to away first, so that finding it available afterwards can only be the work
  // of entering the room.
  Own().info.state = kUserAway;
  EXPECT_EQ(selectInternetRoomOnline(&room), 1);
  EXPECT_EQ(Own().info.state, kUserAvailable);
  EXPECT_EQ(unselectInternetRoomOnline(&room), 1);
  EXPECT_EQ(Own().info.state, kUserAway);
  // With the option on, entering gives the not-accepting state where it gave available before.
  qvlcdToggleIgnoreChallenges();
  EXPECT_EQ(selectInternetRoomOnline(&room), 1);
  EXPECT_EQ(Own().info.state, kUserNotAccepting);
  // During a game leaving asks first; no keeps the user in the room.
  Own().playing = 1;
  sink_.answer = IDNO;
  // A result of 0 means the user stays, and the state must then be untouched. The playing flag
  // remains set, so the second attempt asks again and goes through on yes.
  EXPECT_EQ(unselectInternetRoomOnline(&room), 0);
  EXPECT_EQ(sink_.questions, std::vector<UINT>{kLeaveDuringGame});
  EXPECT_EQ(Own().info.state, kUserNotAccepting);
  sink_.answer = IDYES;
  EXPECT_EQ(unselectInternetRoomOnline(&room), 1);
  EXPECT_EQ(Own().info.state, kUserAway);
}

TEST_F(InternetRoomTest, TheHostLeavingEndsTheSessionAndBringsTheDialogBack) {
  LoggedIn(2);
  // The host is player 1. Player 3 leaving has no effect, while the same call with 1 shows the
  // notice and closes everything.
  MacHandleHostDisconnected(3);
  EXPECT_EQ(internetRoomIsConnectedOnline(), 1) << "another player leaving ends nothing";
  MacHandleHostDisconnected(1);
  EXPECT_EQ(sink_.boxes, std::vector<UINT>{kHostLeftText});
  EXPECT_NE(internetRoomSessionDialog(), nullptr);
  EXPECT_EQ(internetRoomIsConnectedOnline(), 0);
  for (HWND window : ToolWindows()) EXPECT_EQ(window, nullptr);
}

TEST_F(InternetRoomTest, TheHostItselfStaysWhenItsOwnIdIsReported) {
  // Here the user is player 1, so the report about the host names the user and must not end the
  // session.
  LoggedIn(1);
  MacHandleHostDisconnected(1);
  EXPECT_TRUE(sink_.boxes.empty());
  EXPECT_EQ(internetRoomIsConnectedOnline(), 1);
}

TEST_F(InternetRoomTest, AFatalNoticeEndsTheSessionAsAForcedDisconnect) {
  LoggedIn(2);
  // A game is running, which makes an ordinary disconnect ask first, so the empty question list
  // shows that the forced path skips the question.
  Own().playing = 1;
  // The client's notice carries no block.
  internetRoomReceiveMsgOnline(kQvlFatalErrorNotice, 0);
  EXPECT_TRUE(sink_.questions.empty()) << "a forced disconnect asks nothing";
  EXPECT_NE(internetRoomSessionDialog(), nullptr);
  for (HWND window : ToolWindows()) EXPECT_EQ(window, nullptr);
}

TEST_F(InternetRoomTest, DisconnectingDuringAGameAsksFirst) {
  LoggedIn(2);
  Own().playing = 1;
  sink_.answer = IDNO;
  // The return value tells whether the session ended: 0 after a no, with the connection kept, and
  // 1 after a yes.
  EXPECT_EQ(internetRoomDisconnectOnline(0), 0);
  EXPECT_EQ(sink_.questions, std::vector<UINT>{kDisconnectDuringGame});
  EXPECT_EQ(internetRoomIsConnectedOnline(), 1);
  sink_.answer = IDYES;
  EXPECT_EQ(internetRoomDisconnectOnline(0), 1);
  EXPECT_EQ(internetRoomIsConnectedOnline(), 0);
}

TEST_F(InternetRoomTest, MenuCommandsAreTheRooms) {
  LoggedIn(2);
  struct Case {
    int command;
    int handled;
  };
  // A result of 1 means the room took the command, and 0 means it left the command alone.
  for (const Case& c : {Case{40032, 1}, Case{40024, 1}, Case{40025, 1}, Case{40018, 1}, Case{40007, 0},
                        Case{40014, 0}, Case{40017, 0}}) {
    EXPECT_EQ(InternetRoomMenuHandler(appWindow_, c.command, 0), c.handled) << c.command;
  }
  // Not playing: draw, resign and takeback send and ask nothing.
  EXPECT_TRUE(sink_.questions.empty());
  // Both toggles are compared with the value read just before, so the case does not depend on how
  // the option or the window starts out.
  const bool ignoring = qvlcdState().ignoreAll;
  EXPECT_EQ(InternetRoomMenuHandler(appWindow_, 40174, 0), 1);
  EXPECT_NE(qvlcdState().ignoreAll, ignoring);
  const int chatShown = mwGetVisibility(kChatWindow);
  EXPECT_EQ(InternetRoomMenuHandler(appWindow_, 40054, 0), 1);
  EXPECT_NE(mwGetVisibility(kChatWindow), chatShown);
}

TEST(InternetRoomMenusTest, TheBoardsContextMenuFollowsWhatLiesUnderThePointer) {
  // The menu is a flat list of ints in which separators and the start and end of a submenu are
  // special values among the command ids.
  constexpr int S = kSeparator, B = kSubmenuStart, E = kSubmenuEnd;
  struct Case {
    const char* name;
    bool onBoard, onPiece, remote, playing, watching;
    std::vector<int> items;
  };
  // The five flags are on the board, on a piece, the piece is the remote player's, playing, and
  // watching. Command 40048 ends the menu exactly when the user is watching, and 40024 and 40025
  // appear only on an own piece during a game.
  const Case cases[] = {
      {"outside", false, false, false, false, false,
       {40, S, 40178, B, 40088, 40037, 40054, 40055, E, S, 40165, 40166, S, 40047, 40013}},
      {"outside watching", false, false, false, false, true,
       {40, S, 40178, B, 40088, 40037, 40054, 40055, E, S, 40165, 40166, S, 40047, 40013, 40048}},
      {"empty square", true, false, false, true, false, {40, S, 40087, 40030, S, 11, 40163, 40009}},
      {"empty square watching", true, false, false, false, true, {40, S, 40087, 40030, S, 11, 40163, 40009, S, 40048}},
      {"own piece playing", true, true, false, true, false, {40, S, 40087, S, 40024, 40025}},
      {"own piece idle", true, true, false, false, false, {40, S, 40087}},
      {"opponent's piece", true, true, true, true, false, {40, S, 40087}},
      {"watched player's piece", true, true, true, false, true, {40, S, 40087, S, 40048}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inetRoomContextMenuItems(c.onBoard, c.onPiece, c.remote, c.playing, c.watching), c.items) << c.name;
  }
}

}  // namespace
