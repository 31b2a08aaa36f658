// The login dialog on a real display, clicked through the X server's test
// extension: without users only "new user" and "quit" work; the lobby's
// puzzle is built when "Puzzle.drill" is missing and saved for the next
// start, a wrong move is taken back and the right one freezes the board. Screenshots go to $QUORVIN_SCREENSHOTS when set.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "chess_board.h"
#include "chess_rules.h"
#include "drill_builder.h"
#include "environment.h"
#include "game_list.h"
#include "game_record.h"
#include "lobby.h"
#include "login_dialogs.h"
#include "on_screen_frame.h"
#include "room_record.h"
#include "rooms.h"
#include "settings.h"
#include "user_profiles.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

namespace fs = std::filesystem;

struct Step {
  std::function<void()> act;
  std::function<bool()> shown = [] { return true; };
};

class LoginDialogTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    if (IsSkipped()) return;
    app_->LinkBuilt("FR_QVDEFAULT.INI");
    app_->LinkBuilt("fr_qv.ini");
    fs::create_directories(app_->Data() / "Quorvin");  // the user base
    ASSERT_EQ(initAppEnvironment(), 1);
    sets_ = std::make_unique<frametest::BuiltSets>(*app_);
    ASSERT_EQ(initUserData(), 1);
    ASSERT_EQ(initRoomData(), 1);
    mwInitWindowManagement();
    room_ = roomGetRoom(0);
    ASSERT_EQ(setupLoginPuzzle(room_), 1);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      destroyAllRoomData();
      clearGameList();
      destroyUserData();
      sets_.reset();
      MSG leftover{};
      while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {
      }
      mwInitWindowManagement();
      terminateAppEnvironment();
    }
    OnScreenFrame::TearDown();
  }

  fs::path PuzzleFile() const { return app_->Data() / "Quorvin" / "Puzzle.drill"; }
  static HWND Item(int id) { return GetDlgItem(g_hLoginWnd, id); }
  static bool Enabled(int id) { return IsWindowEnabled(Item(id)) != 0; }
  static bool Visible(int id) { return Wyndle::IsWindowVisible(Item(id)) != 0; }
  static std::string Text(HWND window, int id) {
    char text[300] = {};
    GetDlgItemTextA(window, id, text, sizeof text);
    return text;
  }
  static std::string String(int id) { return getStringResource(static_cast<UINT>(id)); }
  static std::string PuzzleText() { return Text(g_hLoginWnd, logindlg::kPuzzleText); }
  std::vector<std::string> ListedUsers() const {
    std::vector<std::string> names;
    const int count = static_cast<int>(SendMessageA(Item(logindlg::kUsers), LB_GETCOUNT, 0, 0));
    for (int k = 0; k < count; ++k) {
      char name[64] = "";
      SendMessageA(Item(logindlg::kUsers), LB_GETTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(name));
      names.emplace_back(name);
    }
    return names;
  }
  void Shot(HWND window, const std::string& name) {
    const char* folder = std::getenv("QUORVIN_SCREENSHOTS");
    if (folder == nullptr) return;
    const RECT rect = ScreenRect(window);
    x_.SavePng((fs::path(folder) / (name + ".png")).string(), rect.left, rect.top, rect.right - rect.left,
               rect.bottom - rect.top);
  }

  // Runs the login dialog; the steps run one after the other once it
  // shows, each when the previous one's effect shows.
  int Run(std::vector<Step> steps) {
    struct Progress {
      std::size_t next = 0;
      bool acted = false;
      std::chrono::steady_clock::time_point since;
    };
    auto progress = std::make_shared<Progress>();
    auto script = std::make_shared<std::vector<Step>>(std::move(steps));
    WhileInsideTheLoop([progress, script] {
      if (g_hLoginWnd == nullptr || !Wyndle::IsWindowVisible(g_hLoginWnd)) return false;
      Progress& p = *progress;
      if (p.next >= script->size()) return true;
      if (!p.acted) {
        p.acted = true;
        p.since = std::chrono::steady_clock::now();
        (*script)[p.next].act();
        return false;
      }
      if ((*script)[p.next].shown()) {
        ++p.next;
        p.acted = false;
      } else if (std::chrono::steady_clock::now() - p.since > std::chrono::seconds(60)) {
        char active[64] = "", focus[64] = "";
        GetClassNameA(GetActiveWindow(), active, sizeof active);
        GetClassNameA(GetAncestor(GetFocus(), GA_ROOT), focus, sizeof focus);
        ADD_FAILURE() << "step " << p.next << " did not take effect; active " << active << ", focus " << focus;
        PostMessageA(g_hLoginWnd, WM_COMMAND, logindlg::kClose, 0);
        return true;
      }
      return p.next >= script->size();
    });
    return loginDialog(appWindow_);
  }

  std::unique_ptr<frametest::BuiltSets> sets_;
  _ROOM* room_ = nullptr;
};

TEST_F(LoginDialogTest, WithoutUsersOnlyNewUserAndQuitWork) {
  pAppEnv->currentRoom = room_;
  bool checked = false;
  const int answer = Run({{[&] {
                             EXPECT_TRUE(ListedUsers().empty());
                             for (int id : {logindlg::kLogIn, logindlg::kDelete, logindlg::kStatistics})
                               EXPECT_FALSE(Enabled(id)) << id;
                             EXPECT_TRUE(Enabled(logindlg::kNewUser));
                             EXPECT_TRUE(Visible(logindlg::kQuit));
                             EXPECT_FALSE(Visible(logindlg::kClose));
                             checked = true;
                             Click(Item(logindlg::kQuit));
                           }}});
  EXPECT_TRUE(checked);
  EXPECT_EQ(answer, logindlg::kQuit);
  EXPECT_STREQ(envGetCurrentUserName(), "");
}

TEST_F(LoginDialogTest, ThePuzzleIsBuiltSavedAndAnswered) {
  pAppEnv->currentRoom = room_;
  // First start: no file; the board waits with prompt 89 until the build
  // thread delivers, then the save thread writes the next puzzle.
  std::string prompt;
  const int first = Run({{[&] { prompt = PuzzleText(); },
                          [this] { return getGameInRoom(0) != nullptr && !loginPuzzleThreadRunning() &&
                                          room_->board->GetHookData() != 0; }},
                         {[this] {
                            Shot(g_hLoginWnd, "login_dialog");
                            Click(Item(logindlg::kQuit));
                          }}});
  EXPECT_EQ(first, logindlg::kQuit);
  EXPECT_EQ(prompt, String(puzzlestring::kPreparing));
  ASSERT_TRUE(fs::exists(PuzzleFile()));
  EXPECT_EQ(fs::file_size(PuzzleFile()), kPuzzleFileSize);

  // Second start: the saved puzzle; a wrong move is taken back, the right
  // one freezes the board.
  std::string wrongText, solvedText;
  bool takenBack = false, frozen = false;
  const int second = Run({{[&] {
                            tag_GAME* game = getGameInRoom(0);
                            ASSERT_NE(game, nullptr);
                            const Board88Type start = game->board;
                            CHESSMOVE moves[kMoveListCapacity];
                            std::uint16_t count = 0;
                            eGenerateOnlyLegalMoves(start, moves, count, 0x10);
                            CHESSMOVE* wrong = nullptr;
                            CHESSMOVE* right = nullptr;
                            for (int k = 0; k < count; ++k) {
                              const bool solves = moves[k].from == start[drill::kSolutionFromCell] &&
                                                  moves[k].to == start[drill::kSolutionToCell];
                              (solves ? right : wrong) = &moves[k];
                            }
                            ASSERT_NE(right, nullptr);
                            ASSERT_NE(wrong, nullptr);
                            ChessBoard* board = room_->board;
                            board->CallHook(0x8001, reinterpret_cast<WPARAM>(wrong), reinterpret_cast<long>(game));
                            wrongText = PuzzleText();
                            takenBack = true;
                            for (int square = 0; square < 128; ++square)
                              if ((square & 0x88) == 0 && game->board[square] != start[square]) takenBack = false;
                            board->CallHook(0x8001, reinterpret_cast<WPARAM>(right), reinterpret_cast<long>(game));
                            solvedText = PuzzleText();
                            frozen = board->GetHookData() == 0 && !Enabled(logindlg::kShowAnswer);
                            Click(Item(logindlg::kQuit));
                          }}});
  EXPECT_EQ(second, logindlg::kQuit);
  EXPECT_EQ(wrongText, String(puzzlestring::kWrongMove));
  EXPECT_TRUE(takenBack);
  EXPECT_EQ(solvedText, String(puzzlestring::kSolved));
  EXPECT_TRUE(frozen);
  EXPECT_EQ(getGameInRoom(0), nullptr) << "the puzzle game goes with the dialog";
}

}  // namespace
