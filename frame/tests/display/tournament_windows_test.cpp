// The tournament's game list and announcement on a real display, driven
// through the X server's test extension: the games not played yet listed
// in the chess font, an item clicked and played, a double click, automatic
// play offered only while two computers have a game left, closing; the
// announcement counting down on its own timer and starting the game,
// resuming with its own text, and cancelled. The play loop runs through
// the windows as it does in the room.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "display_suites.h"
#include "on_screen_frame.h"
#include "tournament_dialogs.h"
#include "tournament_test_support.h"
#include "win32_helpers.h"

namespace {

using Clock = std::chrono::steady_clock;

// The room's service with its windows: the game list and the
// announcement are the real dialogs, the texts the module's.
class WindowedTournamentRoom : public HeadlessTournamentRoom {
 public:
  std::string text(int id) override { return getStringResource(static_cast<UINT>(id)); }
  int runGameList() override { return TournamentRoomService::runGameList(); }
  int announce(const std::string& white, const std::string& black, bool resume) override {
    return TournamentRoomService::announce(white, black, resume);
  }
};

class TournamentWindowsTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    services_ = std::make_unique<ScopedGameServices>(games_);
    installTournamentRoomService(&room_);
    std::snprintf(szCurrentTournFileName, sizeof szCurrentTournFileName, "%s", "Open.QVT");
    std::snprintf(szCurrentTournDir, sizeof szCurrentTournDir, "%s", app_->Root().c_str());
  }
  void TearDown() override {
    room_.dropRoomGame();
    installTournamentRoomService(nullptr);
    services_.reset();
    OnScreenFrame::TearDown();
  }

  // A round robin of four (six games, colour choice 1), of people or of
  // computers.
  void Make(bool computers) {
    TournSettings settings;
    settings.swiss = false;
    settings.rounds = 1;
    settings.clock[0] = tourn::kClockFischer;
    settings.clock[1] = 300000;
    settings.clock[2] = 2000;
    ASSERT_TRUE(tournCreate(room_.tournament(), settings, tournamenttest::Entrants(4, computers), 1));
  }
  _TOURNAMENT& T() { return room_.tournament(); }

  // The dialog up now that holds the control, or null.
  static HWND DialogWith(int control) {
    const HWND dialog = GetActiveWindow();
    return dialog != nullptr && GetDlgItem(dialog, control) != nullptr ? dialog : nullptr;
  }

  // Runs `open`, which shows a modal dialog and answers; once the dialog
  // holding `marker` shows and has settled, `act` runs once, then `watch`
  // at every step until the dialog is gone. A dialog still up a generous
  // while later is cancelled as a failure.
  int WithDialog(int marker, std::function<void(HWND)> act, const std::function<int()>& open,
                 std::function<void(HWND)> watch = [](HWND) {}) {
    struct Progress {
      bool acted = false;
      Clock::time_point since;
    };
    auto progress = std::make_shared<Progress>();
    WhileInsideTheLoop([this, marker, act, watch, progress] {
      const HWND dialog = DialogWith(marker);
      if (dialog == nullptr || !Wyndle::IsWindowVisible(dialog)) return progress->acted;
      if (!progress->acted) {
        progress->acted = true;
        progress->since = Clock::now();
        SettledPixels(dialog);
        act(dialog);
        return false;
      }
      watch(dialog);
      if (Clock::now() - progress->since > std::chrono::seconds(60)) {
        ADD_FAILURE() << "the dialog stayed up";
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
      }
      return false;
    });
    const int answer = open();
    PumpFor(std::chrono::milliseconds(50));
    return answer;
  }

  // The screen rectangle of item k of the game list.
  static RECT ItemOnScreen(HWND dialog, int k) {
    const HWND list = GetDlgItem(dialog, tournlist::kGames);
    RECT item{};
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(&item));
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&item), 2);
    return item;
  }
  void ClickItem(HWND dialog, int k, int clicks = 1) {
    const RECT item = ItemOnScreen(dialog, k);
    for (int i = 0; i < clicks; ++i) x_.Click(item.left + 30, (item.top + item.bottom) / 2);
  }
  static int Chosen(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageA(dialog, tournlist::kGames, LB_GETCURSEL, 0, 0));
  }
  static std::vector<std::string> Items(HWND dialog) {
    const HWND list = GetDlgItem(dialog, tournlist::kGames);
    std::vector<std::string> items;
    const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[128] = {};
      SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }

  HeadlessGameServices games_;
  WindowedTournamentRoom room_;
  std::unique_ptr<ScopedGameServices> services_;
};

// The label of a slot as the list shows it.
std::string LabelOf(const _TOURNAMENT& t, int slot) { return t.pLabels[slot]; }

TEST_F(TournamentWindowsTest, TheListShowsTheGamesLeftAndItsThirdItemPlaysTheThirdUnplayedSlot) {
  Make(false);
  T().pGames[1].nResult = 1;  // the second game is played
  ++T().nGamesPlayed;
  std::vector<std::string> shown;
  bool automaticOffered = true;
  const int answer = WithDialog(
      tournlist::kGames,
      [&](HWND dialog) {
        shown = Items(dialog);
        automaticOffered = IsWindowEnabled(GetDlgItem(dialog, tournlist::kAutomaticPlay)) != 0;
        ExpectMatchesGolden(dialog, "tournament_list");
        ClickItem(dialog, 2);
        PumpUntil([dialog] { return Chosen(dialog) == 2; });
        Click(GetDlgItem(dialog, tournlist::kPlay));
      },
      [] { return TournListDlg(); });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(shown, (std::vector<std::string>{LabelOf(T(), 0), LabelOf(T(), 2), LabelOf(T(), 3), LabelOf(T(), 4),
                                             LabelOf(T(), 5)}));
  EXPECT_NE(shown.front().find(" contre "), std::string::npos) << shown.front();
  EXPECT_FALSE(automaticOffered) << "no game between two computers";
  EXPECT_EQ(GameOffset, 3);
  EXPECT_EQ(T().bAutoPlay, 0);
}

TEST_F(TournamentWindowsTest, ADoubleClickPlaysTheItemAndClosingPlaysNothing) {
  Make(false);
  EXPECT_EQ(WithDialog(
                tournlist::kGames, [&](HWND dialog) { ClickItem(dialog, 4, 2); }, [] { return TournListDlg(); }),
            1);
  EXPECT_EQ(GameOffset, 4);
  T().bAutoPlay = 1;
  EXPECT_EQ(WithDialog(
                tournlist::kGames, [&](HWND dialog) { Click(GetDlgItem(dialog, tournlist::kClose)); },
                [] { return TournListDlg(); }),
            0);
  EXPECT_EQ(T().bAutoPlay, 0);
}

TEST_F(TournamentWindowsTest, AutomaticPlayIsOfferedWhileTwoComputersHaveAGameLeft) {
  Make(true);
  T().pGames[0].nResult = 1;
  ++T().nGamesPlayed;
  EXPECT_EQ(WithDialog(
                tournlist::kGames,
                [&](HWND dialog) {
                  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, tournlist::kAutomaticPlay)));
                  Click(GetDlgItem(dialog, tournlist::kAutomaticPlay));
                },
                [] { return TournListDlg(); }),
            1);
  EXPECT_EQ(T().bAutoPlay, 1);
  EXPECT_EQ(GameOffset, 1) << "the next game between computers";
}

TEST_F(TournamentWindowsTest, TheAnnouncementCountsDownOnItsTimerAndStartsTheGame) {
  std::vector<std::string> counts;
  std::string pairing;
  const Clock::time_point opened = Clock::now();
  const int answer = WithDialog(
      tournannounce::kCount,
      [&](HWND dialog) {
        pairing = frametest::TextOf(GetDlgItem(dialog, tournannounce::kPairing));
        ExpectMatchesGolden(dialog, "tournament_announcement");
      },
      [] { return AnnounceGame("p1", "p2", 0); },
      [&](HWND dialog) {
        const std::string now = frametest::TextOf(GetDlgItem(dialog, tournannounce::kCount));
        if (counts.empty() || counts.back() != now) counts.push_back(now);
      });
  EXPECT_EQ(answer, 1);
  EXPECT_GE(Clock::now() - opened, std::chrono::seconds(4)) << "five ticks of a second";
  EXPECT_EQ(pairing, "p1 contre p2");
  const std::string starts = getStringResource(577);
  ASSERT_FALSE(counts.empty());
  // The first look may come after the first tick on a loaded machine.
  EXPECT_EQ(counts.back(), starts + " 1");
  for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_NE(counts[i], counts[i - 1]);
}

TEST_F(TournamentWindowsTest, AResumedGameIsAnnouncedWithItsOwnTextAndTicksCanBeInjected) {
  std::string first;
  const int answer = WithDialog(
      tournannounce::kCount,
      [&](HWND dialog) {
        first = frametest::TextOf(GetDlgItem(dialog, tournannounce::kCount));
        for (int tick = 0; tick < 5; ++tick) SendMessageA(dialog, WM_TIMER, tournannounce::kTimer, 0);
      },
      [] { return AnnounceGame("p3", "p4", 1); });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(first, std::string(getStringResource(578)) + " 5");
}

TEST_F(TournamentWindowsTest, CancellingTheAnnouncementStartsNothing) {
  EXPECT_EQ(WithDialog(
                tournannounce::kCount,
                [&](HWND dialog) { Click(GetDlgItem(dialog, tournannounce::kCancel)); },
                [] { return AnnounceGame("p1", "p2", 0); }),
            0);
}

// The loop through the windows: the list chooses the game, which starts
// without announcement; automatic play announces every game first.
TEST_F(TournamentWindowsTest, ThePlayLoopStartsTheGameChosenInTheList) {
  Make(false);
  const std::string white = T().pPlayers[T().pGames[1].nWhite - 1].szName;
  const std::string black = T().pPlayers[T().pGames[1].nBlack - 1].szName;
  WithDialog(
      tournlist::kGames,
      [&](HWND dialog) {
        ClickItem(dialog, 1);
        PumpUntil([dialog] { return Chosen(dialog) == 1; });
        Click(GetDlgItem(dialog, tournlist::kPlay));
      },
      [] {
        TournPlay(nullptr);
        return 0;
      });
  EXPECT_TRUE(room_.hasCall("game " + white + "-" + black));
  EXPECT_EQ(T().bGameInProgress, 1);
  EXPECT_EQ(GameOffset, 1);
}

}  // namespace
