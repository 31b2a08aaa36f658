// The rated-game dialogs on a real display, clicked through the X server's
// test extension over the shipped personalities: the four time-control
// layouts and their boxes, the expected rating changes (hidden for a
// random opponent), the choose button's maximum rating, the list of
// adjourned games, and the look against a golden picture.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "data_slots.h"
#include "display_suites.h"
#include "environment.h"
#include "frame_services.h"
#include "on_screen_frame.h"
#include "personality_list.h"
#include "personality_selection.h"
#include "rated_game_dialog.h"
#include "rated_play.h"
#include "game_files.h"
#include "rooms.h"
#include "user_profiles.h"
#include "win32_helpers.h"
#include "window_manager.h"

namespace {

using Step = frametest::UserStep;

constexpr UINT kSpinSetValue = 0x8654, kSpinGetValue = 0x8653;
// The list box messages (the controls header meets the game records' GUID).
constexpr UINT LB_SETCURSEL = 0x186, LB_GETTEXT = 0x189, LB_GETCOUNT = 0x18B;

class RatedGameDialogTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    for (const char* file : {"faces.idx", "faces.dat"}) app_->LinkBuilt(file);
    app_->LinkBuilt("Quorvin/Personnalités");
    ASSERT_EQ(initAppEnvironment(), 1);
    mwInitWindowManagement();
    ASSERT_EQ(registerAppWindow(), 1);
    ASSERT_NE(createAppWindow(), nullptr);
    ASSERT_EQ(dataFileInit("faces", dataslot::kFaces, 1), 1);
    installFrameServices();
    resetDefaultRatedGame();
    ratedTimeControls() = RatedTimeControls{};
  }
  void TearDown() override {
    destroyUserData();
    dataFileFreeAll();
    EndTheProgramsAppWindow();
    mwInitWindowManagement();
    terminateAppEnvironment();
    OnScreenFrame::TearDown();
  }

  // A user of that rating with that many rated games, all against one
  // opponent.
  void LogIn(int rating, int ratedGames) {
    if (envGetCurrentUser() == nullptr) initUserData();
    _USER_PROFILE user{};
    std::snprintf(user.name, sizeof user.name, "Zoe");
    user.rating = rating;
    user.ratedGames = ratedGames;
    RatedOpponentRecord record{};
    std::snprintf(record.name, sizeof record.name, "Quorvin");
    record.wins = ratedGames;
    user.opponents.push_back(record);
    envSetCurrentUser(&user);
  }

  // Runs the set-up dialog; the steps run one after the other once the
  // window `shownWindow` answers shows, each when its effect shows.
  void Script(std::vector<Step> steps, std::function<HWND()> shownWindow = &ratedGameDialog) {
    RunSteps(std::move(steps), std::move(shownWindow), [] {
      for (HWND open : {selectPersonalityDialog(), ratedGameDialog(), adjournedGamesDialog()})
        if (open != nullptr) PostMessageA(open, WM_COMMAND, open == ratedGameDialog() ? 3084 : IDCANCEL, 0);
    });
  }
  int Run(std::vector<Step> steps) {
    Script(std::move(steps));
    return runRatedGameDialog(hWndApp);
  }

  static HWND Item(int id) { return GetDlgItem(ratedGameDialog(), id); }
  static bool Visible(int id) { return Wyndle::IsWindowVisible(Item(id)) != 0; }
  static std::string Text(int id) { return frametest::TextOf(Item(id)); }
  Step ClickOn(int id, std::function<bool()> shown = [] { return true; }) {
    return {[this, id] { Click(Item(id)); }, std::move(shown)};
  }
  Step Ok() { return ClickOn(3082); }
  Step Cancel() { return ClickOn(3084); }
};

std::string Signed(int change) { return (change < 0 ? "-" : "+") + std::to_string(std::abs(change)); }

// Each time-control button shows its own boxes and labels; the values
// typed into the boxes are kept when the dialog closes with OK.
TEST_F(RatedGameDialogTest, EachTimeControlShowsItsBoxes) {
  LogIn(1500, 25);
  struct Layout {
    int button;
    UINT firstLabel;
    bool second, suddenDeath;
    UINT secondLabel;
  };
  const Layout layouts[] = {{3077, 1255, true, true, 1258},
                            {3078, 1254, true, false, 1256},
                            {3079, 1257, false, false, 0},
                            {3076, 1254, false, false, 0}};
  std::vector<Step> steps;
  for (const Layout& layout : layouts) {
    steps.push_back(ClickOn(layout.button, [layout] {
      return IsDlgButtonChecked(ratedGameDialog(), layout.button) != 0 && Visible(3073) &&
             Text(3072) == getStringResource(layout.firstLabel) && Visible(3075) == layout.second &&
             Visible(1620) == layout.suddenDeath && Visible(1630) == layout.suddenDeath &&
             (!layout.second || Text(3074) == getStringResource(layout.secondLabel));
    }));
  }
  // Moves in minutes (sudden death ticked: 40 minutes at the start): 30
  // moves in 45 minutes, then 15 minutes sudden death.
  steps.push_back(ClickOn(3077, [] { return Visible(1620); }));
  steps.push_back({[] {
                     SendMessageA(Item(3073), kSpinSetValue, 30, 0);
                     SendMessageA(Item(3075), kSpinSetValue, 45, 0);
                   },
                   [] { return SendMessageA(Item(3075), kSpinGetValue, 0, 0) == 45; }});
  steps.push_back(ClickOn(1620, [] { return !Visible(1630) && !Visible(1632); }));
  steps.push_back(ClickOn(1620, [] { return Visible(1630) && Visible(1632); }));
  steps.push_back({[] { SendMessageA(Item(1630), kSpinSetValue, 15, 0); },
                   [] { return SendMessageA(Item(1630), kSpinGetValue, 0, 0) == 15; }});
  // The hourglass keeps at least 5 seconds.
  steps.push_back(ClickOn(3079, [] { return !Visible(1620) && !Visible(1630); }));
  steps.push_back({[] { SendMessageA(Item(3073), kSpinSetValue, 2, 0); },
                   [] { return SendMessageA(Item(3073), kSpinGetValue, 0, 0) == 5; }});
  steps.push_back(Ok());
  EXPECT_EQ(Run(steps), 1);
  EXPECT_EQ(g_rRated.timeType, ratedtime::kHourglass);
  EXPECT_EQ(ratedTimeControls().moves, 30);
  EXPECT_EQ(ratedTimeControls().minutesPerMoves, 45);
  EXPECT_EQ(ratedTimeControls().suddenDeathMinutes, 15);
  EXPECT_EQ(ratedTimeControls().hourglassSeconds, 5);
}

// The expected changes follow the chosen opponent; a random opponent
// shows "???", hides the list, disables the choose button and enables the
// hidden-name box; OK then draws an opponent near the user's rating.
TEST_F(RatedGameDialogTest, ExpectedChangesAndARandomOpponent) {
  LogIn(1500, 25);
  const std::vector<PersonalityListEntry> opponents = ratedGameOpponents();
  ASSERT_FALSE(opponents.empty());
  const PersonalityListEntry& first = opponents.front();
  const auto changeAgainst = [](int rating, int outcome) {
    return static_cast<int>(CalcNewRating(1500, static_cast<std::uint32_t>(rating), 25, 20, outcome)) - 1500;
  };
  const int answer = Run({
      {[] {},
       [&] {
         return Text(1041) == "1500" && Text(3063) == Signed(changeAgainst(first.rating, ratedoutcome::kWin)) &&
                Text(3064) == Signed(changeAgainst(first.rating, ratedoutcome::kLoss)) &&
                Text(3065) == Signed(changeAgainst(first.rating, ratedoutcome::kDraw)) &&
                !IsWindowEnabled(Item(724));
       }},
      ClickOn(723,
              [] {
                return Text(3063) == "???" && Text(3064) == "???" && Text(3065) == "???" && !Visible(1178) &&
                       !IsWindowEnabled(Item(3061)) && IsWindowEnabled(Item(724));
              }),
      ClickOn(724, [] { return IsDlgButtonChecked(ratedGameDialog(), 724) != 0; }),
      Ok(),
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(g_rRated.randomOpponent, 1);
  EXPECT_EQ(g_rRated.hiddenOpponent, 1);
  EXPECT_GT(g_rRated.opponentRating, 1300);
  EXPECT_LT(g_rRated.opponentRating, 1700);
}

// A user with fewer than 20 rated games chooses among opponents at most
// 400 above him; the one chosen becomes the dialog's selection.
TEST_F(RatedGameDialogTest, TheChooseButtonOffersOpponentsWithinReach) {
  LogIn(1000, 5);
  auto chosen = std::make_shared<std::string>();
  EXPECT_EQ(Run({{[this] { Click(Item(3061)); },
                  [] { return selectPersonalityDialog() != nullptr && selectPersonalityState().loadedCount > 0; }},
                 {[] {},
                  [] {
                    const SelectPersonalityState state = selectPersonalityState();
                    for (int i = 0; i < state.loadedCount; ++i)
                      if (selectPersonalityEntry(i)->rating > 1400) return false;
                    return true;
                  }},
                 {[this] { Click(selectPersonalityCard(1)); },
                  [chosen] {
                    const SelectPersonalityState state = selectPersonalityState();
                    if (state.selected != selectPersonalityCardEntry(1) || state.selected < 0) return false;
                    *chosen = selectPersonalityEntry(state.selected)->name;
                    return true;
                  }},
                 {[this] { Click(GetDlgItem(selectPersonalityDialog(), IDOK)); },
                  [] { return selectPersonalityDialog() == nullptr; }},
                 Ok()}),
            1);
  EXPECT_EQ(g_rRated.opponentName, *chosen);
}

// Cancel changes nothing; the dialog as a user sees it.
TEST_F(RatedGameDialogTest, LooksAsDrawnAndCancelKeepsTheSettings) {
  LogIn(1500, 25);
  ratedTimeControls().minutes = 25;
  EXPECT_EQ(Run({ClickOn(3078, [] { return Visible(3075); }), ClickOn(3076, [] { return !Visible(3075); }),
                 {[this] {
                   SendMessageA(Item(3073), kSpinSetValue, 7, 0);
                   ExpectMatchesGolden(ratedGameDialog(), "rated_game");
                 }},
                 Cancel()}),
            0);
  EXPECT_EQ(g_rRated.timeType, ratedtime::kMinutesPerGame);
  EXPECT_EQ(g_rRated.opponentName[0], '\0');
}

// The adjourned-games list, in the tournament room: none shows a message
// and no list; a file that does not load leaves the room's game and
// stays on disk.
class AdjournedGamesTest : public RatedGameDialogTest {
 protected:
  void SetUp() override {
    RatedGameDialogTest::SetUp();
    LogIn(1500, 25);
    ASSERT_TRUE(registerRoomWindow());
    ASSERT_EQ(initRoomData(), 1);
    ASSERT_NE(createRoomWindow(), nullptr);
    ASSERT_EQ(selectRoom(roomid::kTournament), roomid::kTournament);
    // The user's folder with its adjourned games, as a login makes it.
    std::filesystem::create_directories(std::filesystem::path(gameHostPath(envGetDataPath())) / "Utilisateurs" / "Zoe" /
                                        "Parties ajournées");
    folder_ = gameHostPath(envGetUserAdjournPath());
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    destroyAllRoomData();
    if (IsWindow(roomGetWindow())) DestroyWindow(roomGetWindow());
    unregisterRoomWindow();
    RatedGameDialogTest::TearDown();
  }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  // The text of the next game message box, read once it shows; then it
  // is closed.
  void ReadAndCloseTheNextBox(std::string& shown) {
    WhileInsideTheLoop([this, &shown] {
      const HWND box = frametest::ModalBox();
      if (box == nullptr) return false;
      shown = frametest::TextOf(GetDlgItem(box, 301));
      Click(GetDlgItem(box, 1));
      return true;
    });
  }
  std::filesystem::path folder_;
};

TEST_F(AdjournedGamesTest, NoneShowsItsMessageAndNoList) {
  std::string shown;
  ReadAndCloseTheNextBox(shown);
  EXPECT_EQ(doLoadAdjournedRatedGame(hWndApp), 0);
  EXPECT_EQ(shown, getStringResource(176));
}

TEST_F(AdjournedGamesTest, AGameThatDoesNotLoadStaysWhereItIs) {
  Put("Zoe - Quorvin 2026.01.02.QVG", "not a game");
  Put("Ariane - Zoe 2026.01.01.QVG", "not a game either");
  Put(".hidden.QVG", "");
  Put("notes.txt", "");
  // The list shows; the second game is chosen; the message that it does
  // not load is read and closed.
  std::vector<std::string> listed;
  std::string shown;
  int phase = 0;
  WhileInsideTheLoop([&] {
    const HWND list = GetDlgItem(adjournedGamesDialog(), 1100);
    if (phase == 0 && list != nullptr && Wyndle::IsWindowVisible(list)) {
      const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; ++i) {
        char text[300] = {};
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        listed.push_back(text);
      }
      EXPECT_EQ(frametest::TextOf(adjournedGamesDialog()), getStringResource(420));
      SendMessageA(list, LB_SETCURSEL, 1, 0);
      Click(GetDlgItem(adjournedGamesDialog(), IDOK));
      phase = 1;
      return false;
    }
    const HWND box = frametest::ModalBox();
    if (phase != 1 || box == nullptr) return false;
    shown = frametest::TextOf(GetDlgItem(box, 301));
    Click(GetDlgItem(box, 1));
    return true;
  });
  EXPECT_EQ(doLoadAdjournedRatedGame(hWndApp), 0);
  EXPECT_EQ(listed, (std::vector<std::string>{"Ariane - Zoe 2026.01.01", "Zoe - Quorvin 2026.01.02"}));
  EXPECT_NE(shown.find("Zoe - Quorvin 2026.01.02.QVG"), std::string::npos) << shown;
  EXPECT_TRUE(std::filesystem::exists(folder_ / "Zoe - Quorvin 2026.01.02.QVG"));
}

}  // namespace
