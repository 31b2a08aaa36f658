// The player statistics window on a real display: another user's
// statistics shown modally (his description read-only, his rated games
// and opponents, the provisional rating "rating/20" up to 20 games), the
// current user's window kept by the window manager with his description
// editable, and the stored online games it keeps for the online room.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "display_suites.h"
#include "environment.h"
#include "frame_services.h"
#include "game_files.h"
#include "menu_commands.h"
#include "on_screen_frame.h"
#include "online_statistics_window.h"
#include "player_stats.h"
#include "skinned_toolkit.h"
#include "user_profiles.h"
#include "window_manager.h"

namespace {

using Step = frametest::UserStep;

// Drives the statistics window with real clicks and keys and compares what its controls show with
// profiles whose numbers are built by formula. Another user's window is modal, so its steps are
// queued before the blocking call and run inside its message loop. The current user's window
// returns from creation at once, and those tests pump messages themselves until an effect shows.
// The fixture supplies the application window, the current user and the step builders that the
// tests combine.
constexpr UINT LB_GETTEXT = 0x189, LB_GETCOUNT = 0x18B;
constexpr LONG kReadOnlyStyle = 0x800;  // an edit control's read-only style

// Zoe, rated 1500 after 30 rated games, is the current user in each test; the other names stand
// for someone else, saved on disk or received online.
class PlayerStatisticsWindowTest : public frametest::OnScreenFrame {
 protected:
  // The order matters: the environment and window manager come before the application window, and
  // the user data before the current user is set. A failed ASSERT here skips the test body, but
  // googletest still runs TearDown.
  void SetUp() override {
    OnScreenFrame::SetUp();
    ASSERT_EQ(initAppEnvironment(), 1);
    mwInitWindowManagement();
    ASSERT_EQ(registerAppWindow(), 1);
    ASSERT_NE(createAppWindow(), nullptr);
    installFrameServices();
    initUserData();
    _USER_PROFILE zoe = Profile("Zoe", 1500, 30);
    envSetCurrentUser(&zoe);
  }
  void TearDown() override {
    // The statistics window goes first, while the user data and the application window it was
    // created under still exist; the rest is undone roughly in reverse of SetUp.
    PlayerStatsDlgDestroy();
    destroyUserData();
    EndTheProgramsAppWindow();
    mwInitWindowManagement();
    terminateAppEnvironment();
    OnScreenFrame::TearDown();
  }

  // A user's folder, as making the user makes it.
  static void MakeUserFolder(const char* name) {
    std::filesystem::create_directories(std::filesystem::path(gameHostPath(envGetDataPath())) / "Utilisateurs" / name);
  }
  // Builds a profile whose numbers differ per time class c, so that a swapped column shows up in
  // the table. With rating 1450 the class ratings are 1450, 1460, 1470, the best ratings 1500,
  // 1501, 1502, and counter k of class c is c * 10 + k, so class 2 has 23 in counter 3.
  static _USER_PROFILE Profile(const char* name, int rating, int games) {
    _USER_PROFILE profile{};
    std::snprintf(profile.name, sizeof profile.name, "%s", name);
    std::snprintf(profile.description, sizeof profile.description, "Joue le dimanche au club.");
    profile.rating = rating;
    profile.ratedGames = games;
    for (int c = 0; c < kTimeClassCount; ++c) {
      profile.classes[c].rating = rating + 10 * c;
      profile.classes[c].bestRating = rating + 50 + c;
      std::snprintf(profile.classes[c].bestDate, sizeof profile.classes[c].bestDate, "0%d/15/26 10:20:30", c + 1);
      for (int k = 0; k < classcount::kCount; ++k) profile.classes[c].counters[k] = c * 10 + k;
    }
    // Three different counts, so that wins, losses and draws cannot be exchanged unnoticed: the
    // list line must read "Quorvin (+3 -1 =2)".
    RatedOpponentRecord quorvin{};
    std::snprintf(quorvin.name, sizeof quorvin.name, "Quorvin");
    quorvin.wins = 3;
    quorvin.losses = 1;
    quorvin.draws = 2;
    profile.opponents.push_back(quorvin);
    return profile;
  }

  static bool Shown(HWND window) { return window != nullptr && Wyndle::IsWindowVisible(window) != 0; }
  static HWND Page(int index) { return playerStatsPage(index); }

  // Runs the named user's window; the steps run once it shows, each when
  // its effect shows.
  int ShowModally(const char* name, std::vector<Step> steps) {
    // The steps must be queued before the create call, because with a name that call returns only
    // when the window has closed. The last function closes whatever is still open, the opponents
    // list before the window beneath it, so that the call can return.
    RunSteps(std::move(steps), &playerStatsWindow, [] {
      if (playerStatsOpponentsDialog() != nullptr) PostMessageA(playerStatsOpponentsDialog(), WM_COMMAND, IDOK, 0);
      if (playerStatsWindow() != nullptr) PostMessageA(playerStatsWindow(), WM_COMMAND, IDOK, 0);
    });
    return PlayerStatsDlgCreate(hWndApp, hInstApp, name);
  }
  Step ClickTab(int index) {
    // Clicks the middle of the tab, then waits until its page shows and the other is hidden. The 1
    // - index works only for the two pages 0 and 1.
    return {[this, index] {
              const RECT tab = frametest::TabScreenRect(GetDlgItem(playerStatsWindow(), 2201), index);
              x_.Click((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
            },
            [index] { return Shown(Page(index)) && !Shown(Page(1 - index)); }};
  }
  // The window is passed as a function because the steps are built before any window exists; it is
  // asked for its handle only when the click happens.
  Step ClickOn(std::function<HWND()> window, int id, std::function<bool()> shown) {
    return {[this, window, id] { Click(GetDlgItem(window(), id)); }, std::move(shown)};
  }
  // Nothing is left to wait for after this click, so the condition is true at once; it belongs at
  // the end of a list of steps.
  Step Close() {
    return ClickOn(&playerStatsWindow, IDOK, [] { return true; });
  }
  // Another user's statistics, modally: what the window and the opponents
  // list show.
  struct Seen {
    std::string title, description, table, rating;
    std::vector<std::string> opponents;
  };
  // The profile is saved first because the window is given only a name. The checks here are
  // EXPECT, since googletest's ASSERT needs a function returning void. The steps fill seen by
  // reference, which holds because ShowModally returns only after the window has closed.
  Seen ShowOther(int games, bool golden = false) {
    MakeUserFolder("Ariane");
    _USER_PROFILE ariane = Profile("Ariane", 1450, games);
    EXPECT_EQ(saveUserProfile(&ariane), 1);
    Seen seen;
    const int answer = ShowModally(
        "Ariane",
        {{[&] {
            seen.title = frametest::TextOf(playerStatsWindow());
            seen.description = frametest::TextOf(GetDlgItem(Page(0), 585));
            if (golden) ExpectMatchesGolden(playerStatsWindow(), "player_statistics_info");
          }},
         ClickTab(1),
         {[&] {
            seen.table = frametest::TextOf(GetDlgItem(Page(1), 586));
            if (golden) ExpectMatchesGolden(playerStatsWindow(), "player_statistics_rated_games");
          }},
         ClickOn(&Page1, 2202, [] { return Shown(playerStatsOpponentsDialog()); }),
         {[&] {
            const HWND list = playerStatsOpponentsDialog();
            seen.rating = frametest::TextOf(GetDlgItem(list, 2199));
            const HWND lines = GetDlgItem(list, 2200);
            for (LRESULT i = 0; i < SendMessageA(lines, LB_GETCOUNT, 0, 0); ++i) {
              // LB_GETTEXT is told no buffer size, so a list line must stay below 200 characters.
              char line[200] = {};
              SendMessageA(lines, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
              seen.opponents.push_back(line);
            }
            if (golden) ExpectMatchesGolden(list, "player_statistics_opponents");
          }},
         ClickOn(&playerStatsOpponentsDialog, IDOK, [] { return playerStatsOpponentsDialog() == nullptr; }),
         Close()});
    EXPECT_EQ(answer, 0);
    return seen;
  }
  // ClickOn wants a function without arguments, which Page is not.
  static HWND Page1() { return Page(1); }
};

// Twenty games is the last count that still shows the provisional form, hence "1450/20". In the
// table the dates lose their time of day, and "10 / 13" pairs counters 0 and 3 of class 1.
TEST_F(PlayerStatisticsWindowTest, AnotherUsersStatisticsAreShownReadOnly) {
  const Seen seen = ShowOther(20, true);
  EXPECT_NE(seen.title.find("Ariane"), std::string::npos) << seen.title;
  EXPECT_EQ(seen.description, "Joue le dimanche au club.");
  EXPECT_NE(seen.table.find("1450\t1460\t1470"), std::string::npos) << seen.table;
  EXPECT_NE(seen.table.find("1500\t1501\t1502"), std::string::npos) << seen.table;
  EXPECT_NE(seen.table.find("01/15/26\t02/15/26\t03/15/26"), std::string::npos) << seen.table;
  EXPECT_NE(seen.table.find("0 / 3\t10 / 13\t20 / 23"), std::string::npos) << seen.table;
  EXPECT_EQ(seen.rating, "1450/20");
  EXPECT_EQ(seen.opponents, std::vector<std::string>{"Quorvin (+3 -1 =2)"});
}

// One game past the limit: 21 drops the "/games" part.
TEST_F(PlayerStatisticsWindowTest, TwentyOneGamesShowTheRatingAlone) {
  EXPECT_EQ(ShowOther(21).rating, "1450");
}

// Waiting for the focus first makes sure the letters really go to the description box; otherwise
// the unchanged text would prove nothing.
TEST_F(PlayerStatisticsWindowTest, AnotherUsersDescriptionCannotBeEdited) {
  MakeUserFolder("Ariane");
  _USER_PROFILE ariane = Profile("Ariane", 1450, 5);
  ASSERT_EQ(saveUserProfile(&ariane), 1);
  std::string after;
  // Shared between the step's action, which sets the time, and its condition, which reads it. A
  // fixed wait of 500 ms is needed because there is no effect to wait for when the letters are
  // refused.
  auto typed = std::make_shared<std::chrono::steady_clock::time_point>();
  EXPECT_EQ(ShowModally("Ariane", {ClickOn([] { return Page(0); }, 585,
                                           [] { return GetFocus() == GetDlgItem(Page(0), 585); }),
                                   // Typed letters would show within a moment.
                                   {[this, typed] {
                                      for (char c : std::string("xyz")) x_.TypeLetter(c);
                                      *typed = std::chrono::steady_clock::now();
                                    },
                                    [typed] { return std::chrono::steady_clock::now() - *typed > std::chrono::milliseconds(500); }},
                                   {[&after] { after = frametest::TextOf(GetDlgItem(Page(0), 585)); }},
                                   Close()}),
            0);
  EXPECT_EQ(after, "Joue le dimanche au club.");
  EXPECT_STREQ(envGetCurrentUser()->description, "Joue le dimanche au club.") << "the current user's text stays";
}

// The current user's window: shown by the window manager, his typed
// description copied into his profile; the stored online games kept for
// him, one deleted from the middle leaving its slot empty.
TEST_F(PlayerStatisticsWindowTest, TheCurrentUsersWindowEditsAndKeepsLiveGames) {
  // Without a name the call creates the managed window and returns 0 immediately, so the test goes
  // on to fill it, show it and pump messages itself.
  ASSERT_EQ(PlayerStatsDlgCreate(hWndApp, hInstApp, nullptr), 0);
  ASSERT_NE(mwGetWindow(toolwindow::kMwPlayerStats), nullptr);
  PlayerStatsDlgUpdate(envGetCurrentUser());
  PlayerStatsDlgShow(1, -1);
  const HWND edit = GetDlgItem(playerStatsPage(0), 585);
  ASSERT_TRUE(PumpUntil([&] { return Shown(edit); }));
  Click(edit);
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
  // Control+End puts the caret after the existing text, wherever the click left it, so "abc" is
  // appended.
  x_.Key("End", {"Control_L"});
  for (char c : std::string("abc")) x_.TypeLetter(c);
  // The profile must follow the typing while the window stays open, with no OK pressed.
  EXPECT_TRUE(PumpUntil([] { return std::strstr(envGetCurrentUser()->description, "abc") != nullptr; }))
      << envGetCurrentUser()->description;

  PlayerLiveGames games{};
  // Identifiers are GUIDs: these three differ only after a zero byte.
  games.count = 3;
  // The identifier starts at byte 48 and the player's name at byte 76. The identifiers begin 0 1,
  // 0 2 and 0 3, so a comparison that stopped at the first zero byte would take all three for the
  // same game.
  for (int slot = 0; slot < 3; ++slot) {
    games.slots[slot][48 + 1] = static_cast<std::uint8_t>(slot + 1);
    std::snprintf(reinterpret_cast<char*>(games.slots[slot] + 76), 16, "Zoe");
  }
  // This comes before the accepted update, so that a count of 0 shows the refusal.
  PlayerStatsDlgUpdateLiveGames(&games, "Someone else");
  EXPECT_EQ(playerStatsLiveGames()->count, 0) << "another player's games are not kept";
  PlayerStatsDlgUpdateLiveGames(&games, "Zoe");
  // Matches slot 1: first byte 0, second byte 2, the rest zero.
  const std::uint8_t second[kLiveGameIdSize] = {0, 2};
  PlayerStatsDlgDeleteLiveGame(second);
  const PlayerLiveGames* kept = playerStatsLiveGames();
  // The count falls from 3 to 2 but the third game stays in slot 2. Whoever walks the slots must
  // therefore look at all of them and not stop at the count.
  EXPECT_EQ(kept->count, 2);
  EXPECT_EQ(kept->slots[0][49], 1);
  EXPECT_EQ(kept->slots[1][49], 0) << "the middle slot is left empty";
  EXPECT_EQ(kept->slots[1][76], 0);
  EXPECT_EQ(kept->slots[2][49], 3);
  ExpectMatchesGolden(playerStatsWindow(), "player_statistics_floating");
}

// Another online user's statistics, from what he sent: his name,
// description (not editable here) and the ratings of offline play; his
// opponents are not sent, so their button is disabled.
TEST_F(PlayerStatisticsWindowTest, AnOnlineUsersStatisticsAreShownFromWhatHeSent) {
  ASSERT_EQ(PlayerStatsDlgCreate(hWndApp, hInstApp, nullptr), 0);
  PlayerStatsDlgShow(1, 1);
  _NETUSERINFO info{};
  std::snprintf(info.name.data(), info.name.size(), "Bruno");
  std::snprintf(info.profileText.data(), info.profileText.size(), "Blitz le soir.");
  // Gives class k the rating 1700 + k, the best rating 1800 + k and a date starting with k + 4, so
  // the expected row begins "04/02/26".
  for (std::size_t k = 0; k < info.offline.classes.size(); ++k) {
    info.offline.classes[k].rating = 1700 + static_cast<uint32_t>(k);
    info.offline.classes[k].highestRating = 1800 + static_cast<uint32_t>(k);
    std::snprintf(info.offline.classes[k].highestDate.data(), 32, "0%zu/02/26 08:00:00", k + 4);
  }
  // Only this counter is set, so class 1 reads "7 / 0", the second number being its counter 3.
  info.offline.classes[1].counters[0] = 7;  // wins as white
  PlayerStatsDlgRecvNetUserData(info);
  const HWND description = GetDlgItem(Page(0), 585);
  const HWND table = GetDlgItem(Page(1), 586);
  // The title is the signal that the data has arrived; the description and table are then read
  // without further waiting, so they must be filled by that time.
  ASSERT_TRUE(PumpUntil([&] { return frametest::TextOf(playerStatsWindow()).find("Bruno") != std::string::npos; }));
  EXPECT_EQ(frametest::TextOf(description), "Blitz le soir.");
  EXPECT_NE(GetWindowLongA(description, GWL_STYLE) & kReadOnlyStyle, 0);
  const std::string rated = frametest::TextOf(table);
  EXPECT_NE(rated.find("1700\t1701\t1702"), std::string::npos) << rated;
  EXPECT_NE(rated.find("1800\t1801\t1802"), std::string::npos) << rated;
  EXPECT_NE(rated.find("04/02/26\t05/02/26\t06/02/26"), std::string::npos) << rated;
  EXPECT_NE(rated.find("7 / 0"), std::string::npos) << rated;
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Page(1), 2202)));
  // The user's own statistics bring the button back.
  PlayerStatsDlgUpdate(envGetCurrentUser());
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Page(1), 2202)));
  EXPECT_EQ(frametest::TextOf(description), "Joue le dimanche au club.");
  EXPECT_EQ(GetWindowLongA(description, GWL_STYLE) & kReadOnlyStyle, 0);
}

}  // namespace
