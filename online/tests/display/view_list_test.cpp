// The view-list dialog: each mode's rows, title and buttons as a table;
// on the X display the games to watch (each game once) and the buddy
// list, a click on the action button before any row does nothing, and a
// double click on a buddy ends the dialog with 1 and changes nothing.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "WinDialogs.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "list_view.h"
#include "online_lists.h"
#include "online_games.h"
#include "online_view_list.h"
#include "program_game_services.h"
#include "online_windows_fixture.h"

namespace {

using namespace onlinewindows;
using namespace viewlistdlg;

// Bob (white) plays Cy; Ann is available; Dee watches Bob's game. Ann and
// Zed (offline) are buddies; Nemo (offline) is ignored.
class ViewListDialogTest : public OnlineWindowsTest {
 protected:
  void SetUp() override {
    OnlineWindowsTest::SetUp();
    if (IsSkipped()) return;
    UseProfileLists();
    QVLDATA* data = qvlGetData();
    game_.game[0] = 0x42;
    game_.flags = kTimeMinutesPlusIncrement | kGameRated;
    game_.firstTime = 5;
    game_.secondTime = 3;
    game_.white = NickFromName("Bob");
    game_.black = NickFromName("Cy");
    for (const auto& [nick, id, state] : {std::tuple{"Bob", 4u, kUserPlaying}, std::tuple{"Cy", 5u, kUserPlaying},
                                          std::tuple{"Dee", 6u, kUserWatching}}) {
      _USERINFO info = Member(nick, state, 1500, 20);
      info.game = game_;
      info.game.writer = NickFromName(nick);
      if (id == 4) {
        info.changeKind = 16;
        qvlulUserChange(info, id);
      } else {
        qvlulUserAdd(info, id);
      }
    }
    qvlblAdd(data->buddyList, "Zed");
    qvlblAdd(data->buddyList, "Ann");
    qvlulChangeUserIgnored("Nemo");
  }
  // Runs the dialog of the mode; the step acts on it once it shows and
  // answers true when done.
  int Run(int mode, std::function<bool(HWND)> step) {
    // A step that pumps the loop itself (a screenshot) is not entered again
    // from inside.
    auto busy = std::make_shared<bool>(false);
    WhileInsideTheLoop([step, busy] {
      const HWND dialog = GetActiveWindow();
      if (*busy || dialog == nullptr || GetDlgItem(dialog, kList) == nullptr || !Wyndle::IsWindowVisible(dialog)) {
        return false;
      }
      *busy = true;
      const bool done = step(dialog);
      *busy = false;
      return done;
    });
    return vldDoDlg(appWindow_, hInstApp, mode);
  }
  // Where a row of the list shows on the screen: below the header, one
  // text line a row (the list view answers no item rectangles).
  static RECT RowRect(HWND dialog, int row) {
    constexpr LONG kRowPitch = 13;
    const HWND list = GetDlgItem(dialog, kList);
    RECT header{};
    GetWindowRect(reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0)), &header);
    RECT bounds{};
    GetWindowRect(list, &bounds);
    const LONG top = header.bottom + row * kRowPitch;
    return RECT{bounds.left + 2, top, bounds.right - 2, top + kRowPitch};
  }
  _GAMESTATE game_{};
};

TEST_F(ViewListDialogTest, EachModeListsItsRowsUnderItsTitle) {
  const struct {
    int mode;
    std::vector<std::string> rows;
    UINT title, action;
  } kModes[] = {
      {kWatchGame, {"Bob"}, 1230, 1231},
      {kMemberStatistics, {"Ann", "Bob", "Cy", "Dee"}, 1232, 1231},
      {kIgnorePlayer, {"Ann", "Bob", "Cy", "Dee"}, 1233, 8},
      {kIgnoredPlayers, {"Nemo"}, 1237, 1238},
      {kMyViewers, {}, 1243, 0},
      {kAddBuddy, {"Bob", "Cy", "Dee"}, 1235, 1236},
      {kRemoveBuddy, {"Ann", "Zed"}, 1239, 1240},
      {kMyBuddies, {"Ann", "Zed"}, 1241, 0},
      {kBuddiesOnline, {"Ann"}, 1242, 0},
  };
  for (const auto& c : kModes) {
    std::vector<std::string> firsts;
    for (const ViewListRow& row : vldRows(c.mode)) firsts.push_back(row.texts[0]);
    EXPECT_EQ(firsts, c.rows) << c.mode;
    EXPECT_EQ(vldTitle(c.mode), c.title) << c.mode;
    EXPECT_EQ(vldActionText(c.mode), c.action) << c.mode;
  }
  const std::vector<ViewListRow> games = vldRows(kWatchGame);
  ASSERT_EQ(games.size(), 1u) << "both players' records give one game";
  EXPECT_EQ(games[0].texts, (std::vector<std::string>{"Bob", "1450", "Cy", "1500", "R-" + String(117), "5/3"}));

  // My own game's viewers: Dee, once I play Bob's game.
  qvlGetData()->own.info.game = game_;
  EXPECT_EQ(vldRows(kMyViewers).size(), 1u);
  EXPECT_TRUE(vldRows(kWatchGame).empty()) << "not the game I am in";
}

TEST_F(ViewListDialogTest, GamesToWatchShowOnceAndTheActionWaitsForARow) {
  bool tried = false;
  std::chrono::steady_clock::time_point clicked;
  const int result = Run(kWatchGame, [&](HWND dialog) {
    if (!tried) {
      tried = true;
      EXPECT_EQ(SendDlgItemMessageA(dialog, kList, LVM_GETITEMCOUNT, 0, 0), 1);
      EXPECT_TRUE(Visible(dialog, kAction));
      EXPECT_FALSE(Visible(dialog, kClose));
      EXPECT_EQ(TextOf(dialog, kAction), String(1231));
      char title[128] = "";
      GetWindowTextA(dialog, title, sizeof title);
      EXPECT_EQ(std::string(title), String(1230));
      Shot(dialog, "view_list_games");
      ExpectMatchesGolden(dialog, "view_list_games");
      Click(GetDlgItem(dialog, kAction));
      clicked = std::chrono::steady_clock::now();
      return false;
    }
    if (std::chrono::steady_clock::now() - clicked < std::chrono::milliseconds(400)) return false;
    EXPECT_TRUE(IsWindow(dialog)) << "no row: nothing done";
    EXPECT_TRUE(SentOfType(19).empty());
    Click(GetDlgItem(dialog, kCancel));
    return true;
  });
  EXPECT_EQ(result, 0);
}

TEST_F(ViewListDialogTest, ADoubleClickOnABuddyEndsWithOneAndChangesNothing) {
  bool clicked = false;
  std::chrono::steady_clock::time_point since;
  const int result = Run(kMyBuddies, [&](HWND dialog) {
    if (clicked) {
      // Still up long after the double click: it failed; the dialog is closed.
      if (std::chrono::steady_clock::now() - since < std::chrono::seconds(20)) return false;
      ADD_FAILURE() << "the double click did not end the dialog; selected "
                    << SendDlgItemMessageA(dialog, kList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
      Click(GetDlgItem(dialog, kClose));
      return true;
    }
    clicked = true;
    EXPECT_FALSE(Visible(dialog, kAction));
    EXPECT_TRUE(Visible(dialog, kClose));
    EXPECT_EQ(TextOf(dialog, kClose), String(63));
    Shot(dialog, "view_list_buddies");
    ExpectMatchesGolden(dialog, "view_list_buddies");
    const RECT row = RowRect(dialog, 1);
    x_.MoveTo(row.left + 20, (row.top + row.bottom) / 2);
    for (int press = 0; press < 2; ++press) {
      x_.Button(true);
      x_.Button(false);
    }
    x_.Sync();
    since = std::chrono::steady_clock::now();
    return false;
  });
  EXPECT_EQ(result, 1);
  std::string buddies;
  qvlblEnum(qvlGetData()->buddyList, [](const char* nick, void* text) {
    *static_cast<std::string*>(text) += std::string(nick) + " ";
    return 1;
  }, &buddies);
  EXPECT_EQ(buddies, "Zed Ann ");
}

// An online game's clocks run on the opponent's copy: the dialog does not
// stop them on the user's.
TEST_F(ViewListDialogTest, AnOnlineGamesClocksRunOnWhileItIsOpen) {
  onlinewindows::InstallProgramGameServices();
  _GAMESTATE game;
  game.game[0] = 0x77;
  game.flags = kTimeMinutesPlusIncrement | kGameFlagFallEnds;
  game.firstTime = 5;
  game.secondTime = 3;
  game.white = NickFromName("Me");
  game.black = NickFromName("Ann");
  ASSERT_EQ(inetroomStartNetGame(game, {}), 1);
  ASSERT_TRUE(onlinewindows::RoomGameClocksRunning());
  bool runningInside = false;
  const int result = Run(kMyBuddies, [&](HWND dialog) {
    runningInside = onlinewindows::RoomGameClocksRunning();
    Click(GetDlgItem(dialog, kClose));
    return true;
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(runningInside);
  inetroomEndNetGame(kQvlAborted);
  onlinewindows::RemoveProgramGameServices();
}

}  // namespace
