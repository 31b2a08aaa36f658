// Closing the application window on a real display: the question (string
// 10147) in a game message box, No leaving everything as it was, a second
// close while the question is open asking nothing, Quit (40011) and Yes
// ending the program.
#include <gtest/gtest.h>

#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "main_loop.h"
#include "on_screen_frame.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

class AppWindowCloseTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    mwInitWindowManagement();
    ASSERT_EQ(registerAppWindow(), 1);
    ASSERT_NE(createAppWindow(), nullptr);
    window_ = hWndApp;
    gShutdown = 0;
  }
  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
    MSG leftover{};
    while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {
    }
    unregisterAppWindow();
    hWndApp = appWindow_;
    nGameExecState = 0;
    OnScreenFrame::TearDown();
  }
  // The question the close shows now.
  static HWND Question() {
    const HWND box = GetActiveWindow();
    char name[32] = {};
    if (box == nullptr || GetClassNameA(box, name, sizeof name) == 0) return nullptr;
    return std::string(name) == "QVOMSGBOX" ? box : nullptr;
  }
  // Answers the question with its button (300 Yes, 1 No), after closing
  // once more from inside it when asked.
  void AnswerWith(int button, int* nestedAnswer = nullptr) {
    WhileInsideTheLoop([this, button, nestedAnswer] {
      const HWND box = Question();
      if (box == nullptr) return false;
      if (nestedAnswer != nullptr) *nestedAnswer = static_cast<int>(SendMessageA(window_, WM_CLOSE, 0, 0));
      Click(GetDlgItem(box, button));
      return true;
    });
  }
  HWND window_ = nullptr;
};

TEST_F(AppWindowCloseTest, NoLeavesEverythingAndASecondCloseAsksNothing) {
  int nested = -1;
  AnswerWith(1, &nested);
  EXPECT_EQ(SendMessageA(window_, WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(nested, 0) << "the second close returned at once";
  EXPECT_TRUE(IsWindow(window_)) << "No leaves the program";
  EXPECT_EQ(gShutdown, 0);
  EXPECT_EQ(sbWaitingForExitResponces, 0);
  EXPECT_NE(nGameExecState, -1);
}

TEST_F(AppWindowCloseTest, QuitAndYesEndTheProgram) {
  AnswerWith(300);
  SendMessageA(window_, WM_COMMAND, 40011, 0);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(gShutdown, 1);
  EXPECT_EQ(nGameExecState, -1);
  MSG quit{};
  EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the pump ends";
  EXPECT_EQ(quit.wParam, 0u) << "status 0";
}

}  // namespace
