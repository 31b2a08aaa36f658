// The mentor lines window on a real display over a listed game: the
// mentor's lines ranked by first move with a maximum of three (a fourth
// pushes out the worst, a repeated first move replaces its row), the
// running log with a maximum of one and its single separator after a move,
// a line that yields no move adding no row, the statistics row stopping
// before "null", a double click on a row playing its first move, the copied
// text, the settings dialog's threshold edit and track bar, and the
// window's look.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinMemory.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "dialog_utilities.h"
#include "display_suites.h"
#include "environment.h"
#include "frame_services.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_moves.h"
#include "game_record.h"
#include "mentor_lines_window.h"
#include "on_screen_frame.h"
#include "thinking_lists.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

using namespace std::chrono_literals;

// The tests send this message with a gamechange code as wParam and the game's address as lParam.
constexpr UINT kGameChanged = 0x8103;
constexpr UINT kGetHeader = 0x101F;  // LVM_GETHEADER

class MentorLinesWindowTest : public frametest::OnScreenFrame {
 protected:
  // A skip or a failed assertion in the base SetUp returns only from that function, so IsSkipped
  // is checked before anything here touches the environment. The game is listed and made current
  // before the window is created, and the mentor's name is already in place because the title is
  // expected to carry it.
  void SetUp() override {
    OnScreenFrame::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(initAppEnvironment(), 1);
    installFrameServices();
    mwInitWindowManagement();
    game_ = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
    ASSERT_NE(game_, nullptr);
    addGameToGameList(game_, 1);
    setCurrentGame(game_);
    std::snprintf(game_->third.name, sizeof game_->third.name, "%s", "Mentor");
    window_ = mentorLinesCreate(appWindow_, hInstApp);
    ASSERT_NE(window_, nullptr);
    SetWindowPos(window_, HWND_TOP, 200, 200, 560, 260, SWP_NOACTIVATE);
  }
  // GoogleTest runs this even when SetUp skipped or stopped early, hence the test of pAppEnv. The
  // window goes first, while its game and the environment still exist. The environment goes last.
  void TearDown() override {
    if (pAppEnv != nullptr) {
      mentorLinesDestroy(window_);
      clearGameList();
      mwInitWindowManagement();
      terminateAppEnvironment();
    }
    OnScreenFrame::TearDown();
  }
  // The maximum is stored before the window is shown, so the window is already in ranking mode (3)
  // or log mode (1) when the first line arrives.
  void Show(int maximum) {
    envSetMentorMaxBestLines(maximum);
    mwWindowInfo(kMwShow, kMwMentorLinesWindow, kMwShowShow);
    PumpFor(50ms);
  }
  // A line reaches the window through the game's third.lastPost, which is replaced whole so that
  // nothing of the previous post survives. ply packs two depths: 12005 shows as 5/12, the
  // remainder before the thousands. score is in hundredths of a pawn (20 shows as 0.20), and so is
  // time in hundredths of a second: 6150 is 61.5 seconds, shown as 1:01.
  void Post(const char* pv, std::int32_t ply, std::int32_t score) {
    ENGINE_POST& post = game_->third.lastPost;
    post = ENGINE_POST{};
    post.ply = ply;
    post.score = score;
    post.time = 6150;
    post.nodes = 123456;
    std::snprintf(post.pv, sizeof post.pv, "%s", pv);
    mentorLinesAddBestMovePost(window_);
  }
  HWND Lines() const { return GetDlgItem(window_, kMentorLinesList); }
  // Reads column 4, the moves, from the top row down, so one comparison checks both the content
  // and the ranking.
  std::vector<std::string> LineColumn() const {
    std::vector<std::string> lines;
    for (int row = 0; row < thinkListCount(Lines()); ++row) lines.push_back(thinkListRow(Lines(), row)[4]);
    return lines;
  }
  tag_GAME* game_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(MentorLinesWindowTest, WithThreeLinesAFourthFirstMovePushesOutTheWorstAndARepeatedOneReplacesItsRow) {
  Show(3);
  EXPECT_EQ(frametest::TextOf(window_), std::string("Lignes du mentor (") + game_->third.name + ")");
  Post("e2e4 e7e5", 12005, 20);
  Post("d2d4 d7d5", 12005, 30);
  Post("g1f3", 12005, 10);
  EXPECT_EQ(LineColumn(), (std::vector<std::string>{"1.d4 d5", "1.e4 e5", "1.Nf3"}));
  // At equal depth the score decides: 25 lands between 30 and 20, and the row with 10 drops out.
  Post("c2c4 e7e5", 12005, 25);
  EXPECT_EQ(LineColumn(), (std::vector<std::string>{"1.d4 d5", "1.c4 e5", "1.e4 e5"}));
  // 1.e4 already has a row, so this post replaces it instead of pushing another out. Its new score
  // of 40 also lifts it to the top.
  Post("e2e4 c7c5 g1f3", 12005, 40);
  EXPECT_EQ(LineColumn(), (std::vector<std::string>{"1.e4 c5 2.Nf3", "1.d4 d5", "1.c4 e5"}));
  // A deeper line goes first whatever its score.
  Post("b2b3", 13006, -90);
  EXPECT_EQ(LineColumn().front(), "1.b3");
  // A line that yields no move adds no row.
  Post("zz9 e2e4", 14000, 500);
  EXPECT_EQ(LineColumn().size(), 3u);
  // The rejected post had the greatest depth and score, so it would stand here if it had been
  // accepted. The row also pins the formats: 13006 gives 6/13 and -90 gives -0.90.
  EXPECT_EQ(thinkListRow(Lines(), 0), (std::vector<std::string>{"1:01", "6/13", "-0.90", "123456", "1.b3"}));
  ExpectMatchesGolden(window_, "mentor_lines_window");
}

// With a maximum of one nothing is ranked or replaced: both lines begin with 1.e4 and both stay,
// in order of arrival.
TEST_F(MentorLinesWindowTest, WithOneLineTheLinesAreALogAndAMoveAddsOneSeparator) {
  Show(1);
  Post("e2e4", 5, 20);
  Post("e2e4 e7e5", 6, 25);
  EXPECT_EQ(LineColumn(), (std::vector<std::string>{"1.e4", "1.e4 e5"}));
  SendMessageA(window_, kGameChanged, gamechange::kNewMove, reinterpret_cast<LPARAM>(game_));
  // The second identical notice is deliberate: a separator must not follow another separator.
  SendMessageA(window_, kGameChanged, gamechange::kNewMove, reinterpret_cast<LPARAM>(game_));
  EXPECT_EQ(LineColumn(), (std::vector<std::string>{"1.e4", "1.e4 e5", "----"}));
  EXPECT_EQ(thinkListRow(Lines(), 2), (std::vector<std::string>(5, "----")));
  Post("d2d4", 7, 25);
  EXPECT_EQ(LineColumn().back(), "1.d4");
  // A jump freezes the window, its end empties it.
  SendMessageA(window_, kGameChanged, gamechange::kJumpBegins, reinterpret_cast<LPARAM>(game_));
  // Posted between the two jump notices, this line must leave the list as it was.
  Post("c2c4", 8, 25);
  EXPECT_EQ(LineColumn().back(), "1.d4");
  SendMessageA(window_, kGameChanged, gamechange::kJumpEnds, reinterpret_cast<LPARAM>(game_));
  EXPECT_TRUE(LineColumn().empty());
}

TEST_F(MentorLinesWindowTest, TheStatisticsRowStopsBeforeNullAndADoubleClickPlaysTheRowsFirstMove) {
  Show(3);
  ENGINE_STAT& stat = game_->third.lastStat;
  stat = ENGINE_STAT{};
  stat.time = 5900;
  stat.nodes = 4242;
  stat.depth = 9003;
  stat.movesLeft = 12;
  stat.totalMoves = 20;
  std::snprintf(stat.currentMove, sizeof stat.currentMove, "%s", "g1f3 null b8c6");
  game_->third.personality = nullptr;
  mentorLinesAddBestMoveStat(window_);
  const std::vector<std::string> row = thinkListRow(GetDlgItem(window_, kMentorStatsList), 0, 6);
  EXPECT_EQ(row[0], "0:59");
  EXPECT_EQ(row[2], "4242");
  EXPECT_EQ(row[3], "12");
  EXPECT_EQ(row[4], "20");
  // Equal depths, so the score of 30 keeps 1.d4 in the first row, the one clicked below.
  Post("d2d4 d7d5", 12005, 30);
  Post("e2e4 e7e5", 12005, 20);
  // The double click on the first row (1.d4) plays d2-d4.
  HWND header = reinterpret_cast<HWND>(SendMessageA(Lines(), kGetHeader, 0, 0));
  // The rows begin at the lower edge of the list's header, so a point 6 pixels below it falls in
  // the first row whatever the header's height.
  RECT below = ScreenRect(header != nullptr ? header : Lines());
  const int x = below.left + 40, y = below.bottom + 6;
  x_.MoveTo(x, y);
  // Two clicks at one unmoved point, close together, are what the window system turns into a
  // double click.
  x_.Click(x, y);
  x_.Click(x, y);
  EXPECT_TRUE(PumpUntil([&] { return gameMoveCount(game_) == 1; }));
  ASSERT_EQ(gameMoveCount(game_), 1);
  const CHESSMOVE* played = gameMoveGetByIndex(game_, 1);
  // Squares hold the row, counted from the eighth rank, in the high digit and the file in the low
  // one: 0x63 is row 6, rank 2, file d.
  EXPECT_EQ(played->from, 0x63);  // d2
  EXPECT_EQ(played->to, 0x43);    // d4
}

TEST_F(MentorLinesWindowTest, TheCopiedLinesAreTabSeparatedAndBrokenAfterThirtyFiveCharacters) {
  Show(3);
  Post("e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5", 12005, 20);
  SendMessageA(window_, kMentorCopyMessage, 0, 0);
  OpenClipboard(window_);
  HANDLE block = GetClipboardData(CF_TEXT);
  ASSERT_NE(block, nullptr);
  // The text is copied out while the block is locked and the clipboard is open, as the block
  // belongs to the clipboard. GlobalSize may exceed the length of the text, so the checks search
  // the string instead of comparing it whole.
  const std::string copied(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
  GlobalUnlock(block);
  CloseClipboard();
  EXPECT_NE(copied.find("1:01\t5/12"), std::string::npos) << copied;
  // The moves up to 4.Ba4 take 32 characters, and " Nf6" would make 36, so the break comes before
  // it. The five tabs put the rest under the moves' own column.
  EXPECT_NE(copied.find("\t0.20\t123456\t\t1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4\r\n\t\t\t\t\tNf6 5.O-O Be7 6.Re1 b5"),
            std::string::npos)
      << copied;
}

TEST_F(MentorLinesWindowTest, TheSettingsDialogsThresholdEditMovesTheTrackBarAndStoresTenthsAsHundredths) {
  // Starting from -1 proves that the 0 read at the end was really stored by the dialog.
  envSetEnginePriority(-1);
  struct Step {
    const char* typed;
    int trackbar;
    const char* shown;
  };
  // The track bar counts tenths: 1.5 is position 15. 31 lies beyond the end, so the bar stops at
  // 30 and the edit is rewritten as 3.0.
  const Step steps[] = {{"1.5", 15, "1.5"}, {"31", 30, "3.0"}};
  int checked = 0;
  // Registered before the dialog opens, because mentorSettingsDialog returns only once it is
  // closed. Returning false asks for another try until the dialog and its edit exist.
  WhileInsideTheLoop([&] {
    HWND dialog = GetActiveWindow();
    HWND edit = GetDlgItem(dialog, kBlunderEdit);
    if (edit == nullptr) return false;
    for (const Step& step : steps) {
      SetWindowTextA(edit, step.typed);
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kBlunderEdit, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
      EXPECT_EQ(SendDlgItemMessageA(dialog, kBlunderTrackbar, TBM_GETPOS, 0, 0), step.trackbar) << step.typed;
      EXPECT_EQ(frametest::TextOf(edit), step.shown) << step.typed;
      ++checked;
    }
    SendDlgItemMessageA(dialog, kPriorityTrackbar, TBM_SETPOS, TRUE, 0);
    SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    return true;
  });
  mentorSettingsDialog(appWindow_);
  // Shows that both steps ran inside the dialog. The last one left 3.0, which is stored as 300.
  EXPECT_EQ(checked, 2);
  EXPECT_EQ(envGetBlunderAlertThreshhold(), 300);
  EXPECT_EQ(envGetEnginePriority(), 0) << "priority 0 is stored too";
  EXPECT_EQ(mentorThresholdText(15), "1.5");
}

}  // namespace
