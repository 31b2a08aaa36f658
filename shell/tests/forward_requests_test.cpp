// A later start brings the running copy forward: the request travels over
// the running copy's port, the screen is brought in front of other
// programs' windows and the game window in front of the copy's own, unless
// a modal dialog waits for an answer; the real program, started while the
// lock is taken, asks for it and ends with status 0.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "CQuorvinGame.h"
#include "ForwardRequests.h"
#include "InstanceLock.h"
#include "WindowSystem.h"
#include "shell_test_support.h"
#include "window_test_support.h"

extern char** environ;

namespace {

// Stands for what shows the screen: counts the requests to come forward.
class CountingPresenter final : public wshost::ScreenPresenter {
 public:
  void Present(const std::uint32_t*, std::size_t, const std::vector<Rect>&) override {}
  void BringForward() override { ++broughtForward; }
  int broughtForward = 0;
};

class ForwardRequestsTest : public wstest::WindowSystemTest {
 protected:
  void SetUp() override {
    wstest::WindowSystemTest::SetUp();
    wshost::SetScreenPresenter(&presenter_);
    gameWindow_ = NewWindow(kDocumentWindowClass, Rect{100, 100, 400, 500});
    CMacGame::SetGameWindow(gameWindow_, false);
    NewWindow(kDocumentWindowClass, Rect{150, 150, 450, 550});
  }
  void TearDown() override {
    CMacGame::SetGameWindow(nullptr, false);
    wshost::SetScreenPresenter(nullptr);
    wstest::WindowSystemTest::TearDown();
  }
  // Turns the run loop until the screen was brought forward (two minutes
  // at most) or, given one, the process has ended and the request could
  // no longer come.
  bool WaitUntilBroughtForward() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (presenter_.broughtForward == 0 && std::chrono::steady_clock::now() < deadline) {
      CFRunLoopRunOneTurn(0.05);
    }
    return presenter_.broughtForward > 0;
  }

  shelltest::ShellFixture fixture_;
  CQuorvinGame game_;
  CountingPresenter presenter_;
  WindowRef gameWindow_ = nullptr;
};

TEST_F(ForwardRequestsTest, ARequestBringsTheScreenAndTheGameWindowForward) {
  const shell::ForwardListener listener;
  ASSERT_TRUE(listener.IsListening());
  ASSERT_NE(FrontWindow(), gameWindow_);
  ASSERT_TRUE(shell::AskToComeForward(getpid()));
  ASSERT_TRUE(WaitUntilBroughtForward());
  EXPECT_EQ(presenter_.broughtForward, 1);
  EXPECT_EQ(FrontWindow(), gameWindow_);
}

TEST_F(ForwardRequestsTest, AModalDialogStaysInFrontOfTheGameWindow) {
  const shell::ForwardListener listener;
  WindowRef dialog = NewWindow(kMovableModalWindowClass, Rect{200, 200, 300, 400});
  ASSERT_TRUE(shell::AskToComeForward(getpid()));
  ASSERT_TRUE(WaitUntilBroughtForward());
  EXPECT_EQ(FrontWindow(), dialog);
}

TEST_F(ForwardRequestsTest, NoCopyListeningMeansNoRequestDelivered) {
  EXPECT_FALSE(shell::AskToComeForward(getpid()));
}

// This test process is the running copy; the program itself is the later
// start, with the same preferences folder.
TEST_F(ForwardRequestsTest, ASecondStartOfTheProgramBringsTheRunningCopyForwardAndEnds) {
  const shell::InstanceLock lock(fixture_.Preferences() / "Quorvin.lock");
  ASSERT_TRUE(lock.IsHeld());
  const shell::ForwardListener listener;
  std::string program = QUORVIN_APP_PROGRAM;
  char* arguments[] = {program.data(), nullptr};
  pid_t second = 0;
  ASSERT_EQ(posix_spawn(&second, program.c_str(), nullptr, nullptr, arguments, environ), 0);
  EXPECT_TRUE(WaitUntilBroughtForward());
  int status = -1;
  ASSERT_EQ(waitpid(second, &status, 0), second);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(FrontWindow(), gameWindow_);
}

}  // namespace
