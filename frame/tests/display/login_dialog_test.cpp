// The login dialog on a real display, clicked through the X server's test
// extension: without users only "new user" and "quit" work; the lobby's
// puzzle is built when "Puzzle.drill" is missing and saved for the next
// start, a wrong move is taken back and the right one freezes the board. Screenshots go to $QUORVIN_SCREENSHOTS when set.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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
#include "worker_threads.h"

namespace {

namespace fs = std::filesystem;

// The message boxes' text control and their first button ("Oui").
constexpr int kBoxText = 301;
constexpr int kBoxYes = 300;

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
    // As the lobby leaves its record: its end ends the puzzle threads.
    room_->destroyHandler = &destroyLobby;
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
  // The message box shown over the dialogs: its text, or "" when none is.
  static HWND ShownBox() {
    const HWND active = GetActiveWindow();
    return active != nullptr && active != g_hLoginWnd && active != g_hCreateWnd &&
                   GetDlgItem(active, kBoxText) != nullptr
               ? active
               : nullptr;
  }
  static std::string BoxText() { return ShownBox() != nullptr ? Text(ShownBox(), kBoxText) : ""; }
  static bool ShowsBox(const std::string& text) { return BoxText() == text; }
  static bool CreateShown() { return g_hCreateWnd != nullptr && Wyndle::IsWindowVisible(g_hCreateWnd) != 0; }
  static int SelectedIndex() { return static_cast<int>(SendMessageA(Item(logindlg::kUsers), LB_GETCURSEL, 0, 0)); }
  static int ProfileRating(const char* name) {
    _USER_PROFILE profile{};
    getUserProfile(name, &profile);
    return profile.name[0] != '\0' ? profile.rating : -1;
  }
  // Steps of the create-user dialog: the name and rating typed in, Create
  // clicked, the box that follows shown with its text and answered.
  std::vector<Step> CreateSteps(const std::string& name, int rating, const std::string& boxText, bool logInAtOnce) {
    return {{[this, name, rating, logInAtOnce] {
               SetDlgItemTextA(g_hCreateWnd, createdlg::kName, name.c_str());
               SetDlgItemInt(g_hCreateWnd, createdlg::kRating, static_cast<UINT>(rating), FALSE);
               CheckDlgButton(g_hCreateWnd, createdlg::kLogInAtOnce, logInAtOnce ? BST_CHECKED : BST_UNCHECKED);
               Click(GetDlgItem(g_hCreateWnd, createdlg::kCreate));
             },
             [boxText] { return ShowsBox(boxText); }},
            {[this] { Click(GetDlgItem(ShownBox(), IDOK)); }, [] { return ShownBox() == nullptr; }}};
  }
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

// The create-user dialog takes ratings from 300 to 3,000: 299 and 3,001
// are refused with message 169 and nobody is made; 300 and 3,000 are
// taken, the user welcomed and, with "log in at once", logged in.
TEST_F(LoginDialogTest, TheCreateUserDialogTakesRatingsFromThreeHundredToThreeThousand) {
  pAppEnv->currentRoom = room_;
  const std::string range = String(169);
  std::vector<Step> steps{{[this] { Click(Item(logindlg::kNewUser)); }, [] { return CreateShown(); }}};
  for (const int refused : {299, 3001}) {
    for (Step& step : CreateSteps("Anne", refused, range, true)) steps.push_back(std::move(step));
    steps.push_back({[] {}, [] { return CreateShown() && userExists("Anne") == 0; }});
  }
  // 300: a welcome, the dialog closes, Anne listed and not logged in.
  steps.push_back({[this] {
                     SetDlgItemTextA(g_hCreateWnd, createdlg::kName, "Anne");
                     SetDlgItemInt(g_hCreateWnd, createdlg::kRating, 300, FALSE);
                     CheckDlgButton(g_hCreateWnd, createdlg::kLogInAtOnce, BST_UNCHECKED);
                     Click(GetDlgItem(g_hCreateWnd, createdlg::kCreate));
                   },
                   [] { return ShownBox() != nullptr && !BoxText().empty(); }});
  steps.push_back({[this] { Click(GetDlgItem(ShownBox(), IDOK)); },
                   [this] { return !CreateShown() && ListedUsers() == std::vector<std::string>{"Anne"}; }});
  // 3,000: Bob is made and logged in, which ends the login dialog.
  steps.push_back({[this] { Click(Item(logindlg::kNewUser)); }, [] { return CreateShown(); }});
  steps.push_back({[this] {
                     SetDlgItemTextA(g_hCreateWnd, createdlg::kName, "Bob");
                     SetDlgItemInt(g_hCreateWnd, createdlg::kRating, 3000, FALSE);
                     Click(GetDlgItem(g_hCreateWnd, createdlg::kCreate));
                   },
                   [] { return ShownBox() != nullptr && !BoxText().empty(); }});
  steps.push_back({[this] { Click(GetDlgItem(ShownBox(), IDOK)); }});
  EXPECT_EQ(Run(std::move(steps)), 1) << "Bob logged in";
  EXPECT_STREQ(envGetCurrentUserName(), "Bob");
  EXPECT_EQ(ProfileRating("Anne"), 300);
  EXPECT_EQ(ProfileRating("Bob"), 3000);
}

// Deleting asks first (1084, with the name); deleting the last name
// selects the new last one; the logged-in user cannot be deleted (1081).
TEST_F(LoginDialogTest, DeletingAsksSelectsTheNewLastAndSparesTheLoggedInUser) {
  pAppEnv->currentRoom = room_;
  for (const char* name : {"Anne", "Bob", "Cleo"}) ASSERT_EQ(createUser(name, "", "", 1500, nullptr), 1) << name;
  ASSERT_EQ(loginUserFromName("Anne", nullptr), 1);
  char question[512];
  std::snprintf(question, sizeof question, String(1084).c_str(), "Cleo");
  const std::string asked = question;
  const int answer = Run({
      {[this] { SendMessageA(Item(logindlg::kUsers), LB_SETCURSEL, 2, 0); Click(Item(logindlg::kDelete)); },
       [asked] { return ShowsBox(asked); }},
      {[this] { Click(GetDlgItem(ShownBox(), kBoxYes)); },
       [this] {
         return ShownBox() == nullptr && ListedUsers() == std::vector<std::string>{"Anne", "Bob"} && SelectedIndex() == 1;
       }},
      {[this] { SendMessageA(Item(logindlg::kUsers), LB_SETCURSEL, 0, 0); Click(Item(logindlg::kDelete)); },
       [this] { return ShowsBox(String(1081)); }},
      {[this] { Click(GetDlgItem(ShownBox(), IDOK)); },
       [this] { return ShownBox() == nullptr && ListedUsers() == std::vector<std::string>{"Anne", "Bob"}; }},
      {[this] { Click(Item(logindlg::kClose)); }},
  });
  EXPECT_EQ(answer, logindlg::kClose);
  EXPECT_EQ(userExists("Cleo"), 0) << "Cleo's files deleted";
  EXPECT_NE(userExists("Anne"), 0) << "Anne kept";
  EXPECT_STREQ(envGetCurrentUserName(), "Anne");
}

// Closing the login dialog while the puzzle is still being built cancels
// the build: the dialog's game goes, the thread ends and never touches it,
// and no puzzle is saved. The build runs while the dialog waits for input,
// so a close may come too late; the dialog is opened again until one
// comes while the build runs.
TEST_F(LoginDialogTest, ClosingTheDialogDuringTheBuildCancelsIt) {
  pAppEnv->currentRoom = room_;
  bool caught = false;
  for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
    fs::remove(PuzzleFile());
    const int answer = Run({{[&] {
      caught = loginPuzzleThreadRunning() && room_->board->GetHookData() == 0;
      Click(Item(logindlg::kQuit));
    }}});
    EXPECT_EQ(answer, logindlg::kQuit);
    EXPECT_EQ(getGameInRoom(0), nullptr) << "the puzzle game goes with the dialog";
    EXPECT_FALSE(threadAPIExists("PUZZLE_BUILD_THREAD")) << "no build outlives the dialog";
    // A save thread means the puzzle came before the close did.
    if (threadAPIExists("PUZZLE_SAVE_THREAD")) caught = false;
    if (caught) {
      EXPECT_FALSE(loginPuzzleThreadRunning()) << "the build is cancelled";
      PumpFor(std::chrono::milliseconds(1500));
      EXPECT_FALSE(fs::exists(PuzzleFile())) << "a cancelled build saves nothing";
    }
    endLoginPuzzleThreads();
  }
  EXPECT_TRUE(caught) << "no close came while the puzzle was being built";
}

}  // namespace
