// The thinking lines window on a real display over a listed game: a
// section per engine player (human-engine, two engines, two humans with
// the timer off), the book depth text, an outside engine's large score in
// pawns, one separator after each move, the tournament room's rule, a real
// engine thinking behind the window with "." sent to it every third tick
// and its statistics shown, and the window's look.
#include <gtest/gtest.h>

#include <string>

#include "WinProfile.h"
#include "engine_monitor_window.h"
#include "game_engine.h"
#include "pipe.h"
#include "rooms.h"
#include "runtime_dir.h"
#include "win32_helpers.h"
#include "xboard.h"
#include <vector>

#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "display_suites.h"
#include "environment.h"
#include "frame_services.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_record.h"
#include "personality.h"
#include "on_screen_frame.h"
#include "thinking_lines_window.h"
#include "thinking_lists.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

using namespace std::chrono_literals;

constexpr UINT kGameChanged = 0x8103;

class ThinkingLinesWindowTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(initAppEnvironment(), 1);
    installFrameServices();
    mwInitWindowManagement();
  }
  void TearDown() override {
    if (game_ != nullptr) game_->white.personality = nullptr;
    if (pAppEnv != nullptr) {
      thinkLinesDlgDestroy(mwGetWindow(kMwThinkingLinesWindow));
      clearGameList();
      mwInitWindowManagement();
      terminateAppEnvironment();
    }
    OnScreenFrame::TearDown();
  }
  // A listed current game between players of those types (1 an engine).
  void Open(int whiteType, int blackType) {
    game_ = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
    ASSERT_NE(game_, nullptr);
    game_->white.role = kRoleWhite;
    game_->black.role = kRoleBlack;
    game_->white.type = whiteType;
    game_->black.type = blackType;
    std::snprintf(game_->white.name, sizeof game_->white.name, "%s", "Ann");
    std::snprintf(game_->black.name, sizeof game_->black.name, "%s", "Bob");
    addGameToGameList(game_, 1);
    setCurrentGame(game_);
    ASSERT_EQ(thinkLinesDlgCreate(appWindow_, hInstApp), 0);
    window_ = mwGetWindow(kMwThinkingLinesWindow);
    ASSERT_NE(window_, nullptr);
    SetWindowPos(window_, HWND_TOP, 200, 150, 560, 400, SWP_NOACTIVATE);
    mwWindowInfo(kMwShow, kMwThinkingLinesWindow, kMwShowShow);
    PumpFor(50ms);
  }
  void Post(tag_PLAYER& player, const char* pv, std::int32_t ply, std::int32_t score) {
    player.lastPost = ENGINE_POST{};
    player.lastPost.ply = ply;
    player.lastPost.score = score;
    player.lastPost.time = 250;
    player.lastPost.nodes = 999;
    std::snprintf(player.lastPost.pv, sizeof player.lastPost.pv, "%s", pv);
    thinkLinesDlgAddPost(window_, &game_->id, player.role, 0);
  }
  std::vector<std::string> Lines(int id) const {
    std::vector<std::string> lines;
    HWND list = GetDlgItem(window_, id);
    for (int row = 0; row < thinkListCount(list); ++row) lines.push_back(thinkListRow(list, row)[4]);
    return lines;
  }
  tag_GAME* game_ = nullptr;
  HWND window_ = nullptr;
  tag_PERSONALITY own_{};
};

TEST_F(ThinkingLinesWindowTest, ASectionIsShownForEachEnginePlayerOnly) {
  const struct {
    int white, black;
    bool whiteShown, blackShown;
  } cases[] = {{0, 1, false, true}, {1, 1, true, true}, {0, 0, false, false}};
  for (const auto& kind : cases) {
    SCOPED_TRACE(std::to_string(kind.white) + "-" + std::to_string(kind.black));
    Open(kind.white, kind.black);
    EXPECT_EQ(thinkLinesDlgSectionShown(window_, 1), kind.whiteShown);
    EXPECT_EQ(thinkLinesDlgSectionShown(window_, 0), kind.blackShown);
    EXPECT_EQ(frametest::TextOf(GetDlgItem(window_, kThinkWhiteLabel)), "Ann (Blancs):");
    thinkLinesDlgDestroy(window_);
    clearGameList();
    game_ = nullptr;
  }
}

TEST_F(ThinkingLinesWindowTest, LinesShowTheBookDepthPawnsForOutsideEnginesAndOneSeparatorAfterAMove) {
  Open(1, 1);
  // White is the program's own engine, black an outside one.
  own_.type = kPersonalityUserMade;
  game_->white.personality = &own_;
  Post(game_->white, "e2e4 e7e5", 100001, 15);
  EXPECT_EQ(thinkListRow(GetDlgItem(window_, kThinkWhiteLines), 0),
            (std::vector<std::string>{"0:02", "Livre", "0.15", "999", "1.e4 e5"}));
  // An outside engine (not the program's own: no personality of its kind)
  // shows 12,000 as pawns.
  Post(game_->black, "e2e4 e7e5", 7, 12000);
  const std::vector<std::string> black = thinkListRow(GetDlgItem(window_, kThinkBlackLines), 0);
  ASSERT_EQ(black.size(), 5u);
  EXPECT_EQ(black[2], "120.00");
  EXPECT_EQ(black[1], "7");
  EXPECT_EQ(black[4], "e2e4 e7e5") << "an outside engine's line is shown as it came";
  SendMessageA(window_, kGameChanged, gamechange::kNewMove, reinterpret_cast<LPARAM>(game_));
  SendMessageA(window_, kGameChanged, gamechange::kNewMove, reinterpret_cast<LPARAM>(game_));
  EXPECT_EQ(Lines(kThinkWhiteLines), (std::vector<std::string>{"1.e4 e5", "----"}));
  EXPECT_EQ(Lines(kThinkBlackLines).back(), "----");
  Post(game_->white, "d2d4", 5003, -30);
  EXPECT_EQ(Lines(kThinkWhiteLines).back(), "1.d4");
  ExpectMatchesGolden(window_, "thinking_lines_window");
  // A takeback empties the lists.
  SendMessageA(window_, kGameChanged, gamechange::kTakeback, reinterpret_cast<LPARAM>(game_));
  EXPECT_TRUE(Lines(kThinkWhiteLines).empty());
}

TEST_F(ThinkingLinesWindowTest, InTheTournamentRoomOnlyAGameBetweenTwoEnginesShowsItsSections) {
  ASSERT_TRUE(registerRoomWindow());
  HWND room = createRoomWindow();
  ASSERT_NE(room, nullptr);
  constexpr int kTournamentRoom = 6;
  constexpr int kShownRoomWord = 1;
  setWindowLong(room, kShownRoomWord, kTournamentRoom);
  const struct {
    int white, black;
    bool shown;
  } cases[] = {{0, 1, false}, {1, 0, false}, {1, 1, true}};
  for (const auto& kind : cases) {
    SCOPED_TRACE(std::to_string(kind.white) + "-" + std::to_string(kind.black));
    Open(kind.white, kind.black);
    EXPECT_EQ(thinkLinesDlgSectionShown(window_, kRoleWhite), kind.shown);
    EXPECT_EQ(thinkLinesDlgSectionShown(window_, kRoleBlack), kind.shown);
    thinkLinesDlgDestroy(window_);
    clearGameList();
    game_ = nullptr;
  }
  DestroyWindow(room);
  unregisterRoomWindow();
}

// The real engine thinks as White behind the window: its lines come
// through the room's move queue, each third tick of the window's timer
// sends it "." (seen in its monitor), and its statistics answer fills the
// statistics row.
TEST_F(ThinkingLinesWindowTest, ARealEngineIsAskedForStatisticsEveryThirdTickAndTheyShow) {
  RuntimeDir ports;
  ASSERT_TRUE(ports.ok());
  pipeSetEngineProgram(QUORVIN_MT_PATH);
  pipeSetStartWait(10000);
  WritePrivateProfileStringA("debug", "dbgwnd_show", "1", envGetQuorvinProfile());
  dbgwinCreateMonitorWindows();
  ASSERT_TRUE(registerRoomWindow());
  HWND room = createRoomWindow();
  ASSERT_NE(room, nullptr);
  Open(1, 0);
  initNewPersonality(own_);
  own_.type = kPersonalityUserMade;
  game_->white.personality = &own_;
  ASSERT_EQ(gameEngineInit(&game_->white, game_), 0);
  auto* link = static_cast<WB_ENGINE*>(game_->white.engine);
  ASSERT_NE(link, nullptr);
  wbNewGame(link);
  wbChangeLevel(link, 40, 300, 0, 0);
  wbAcceptMoves(link);
  wbWakeUp(link, 30000, 30000, 0, 1);
  HWND lines = GetDlgItem(window_, kThinkWhiteLines), stats = GetDlgItem(window_, kThinkWhiteStats);
  EXPECT_TRUE(PumpUntil([&] { return thinkListCount(lines) > 0; })) << "the engine's lines show";

  // The window's ticks, given by hand: "." goes out on every third.
  KillTimer(window_, kThinkTimer);
  HWND monitor = mwGetWindow(kMonitorWhiteId);
  const auto periodicUpdates = [&] {
    const std::string shown = frametest::TextOf(GetDlgItem(monitor, kMonitorEdit));
    int count = 0;
    for (std::size_t at = shown.find("<- .\r\n"); at != std::string::npos; at = shown.find("<- .\r\n", at + 1)) ++count;
    return count;
  };
  // The counter runs on from the window's earlier ticks: any three
  // ticks in a row send exactly one ".".
  std::vector<int> sent{periodicUpdates()};
  for (int tick = 1; tick <= 9; ++tick) {
    SendMessageA(window_, WM_TIMER, kThinkTimer, 0);
    PumpFor(20ms);
    sent.push_back(periodicUpdates());
  }
  for (std::size_t tick = 3; tick < sent.size(); ++tick)
    EXPECT_EQ(sent[tick] - sent[tick - 3], 1) << "ticks " << tick - 2 << " to " << tick;
  EXPECT_TRUE(PumpUntil([&] {
    SendMessageA(window_, WM_TIMER, kThinkTimer, 0);
    return thinkListCount(stats) > 0;
  })) << "the engine's statistics show";
  const std::vector<std::string> row = thinkListRow(stats, 0, kStatColumns);
  EXPECT_NE(row[4], "0") << "the root moves in all";
  wbMoveNow(link);
  gameEngineQuit(&game_->white);
  DestroyWindow(room);
  unregisterRoomWindow();
  dbgwinDestroyMonitorWindows();
  pipeSetEngineProgram(nullptr);
}

}  // namespace
