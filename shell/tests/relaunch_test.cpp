// The options dialog's relaunch: OK after a change that only a new process
// takes up shows error 32, answers false and starts the program again.
// The program that is started again is this test program itself: the
// relaunch passes on the environment, which tells the new copy to run only
// the test that reports it was started.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "CGameOptionsDialog.h"
#include "CQuorvinGame.h"
#include "CRegistryCheckBox.h"
#include "CRegistryOptionsPanel.h"
#include "WinRegistry.h"
#include "alert_capture.h"
#include "shell_test_support.h"
#include "window_test_support.h"

namespace {

using shelltest::kGameKey;

// The file the started copy writes: its process number and program.
constexpr const char* kMarkVariable = "QUORVIN_RELAUNCHED_COPY_MARK";
constexpr const char* kStartedCopyTest = "RelaunchedCopy.ReportsThatItStarted";

TEST(RelaunchedCopy, ReportsThatItStarted) {
  const char* mark = std::getenv(kMarkVariable);
  if (mark == nullptr) GTEST_SKIP() << "runs only in the copy that a relaunch starts";
  // Written aside and renamed, so the waiting test never reads half of it.
  const std::string partial = std::string(mark) + ".partial";
  std::ofstream(partial) << getpid() << '\n' << std::filesystem::read_symlink("/proc/self/exe").string() << '\n';
  std::filesystem::rename(partial, mark);
}

class RelaunchTest : public wstest::WindowSystemTest {
 protected:
  void TearDown() override {
    unsetenv(kMarkVariable);
    unsetenv("GTEST_FILTER");
    wstest::WindowSystemTest::TearDown();
  }
  static void QueueOK(CGameOptionsDialog& dialog) {
    CCarbonEvent event(kEventClassCommand, kEventCommandProcess);
    HICommandExtended record{};
    record.commandID = ShellCode("ok  ");
    event.SetParameter(kEventParamDirectObject, typeHICommand, sizeof record, &record);
    event.SetEventTarget(GetWindowEventTarget(dialog.GetWindowRef()));
    event.PostToQueue(GetMainEventQueue(), kEventPriorityStandard);
  }
  // Waits (two minutes at most) for the file to appear.
  static bool WaitForFile(const std::filesystem::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!std::filesystem::exists(file)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  // Waits for the process to end, so no copy outlives the test.
  static void WaitForEnd(pid_t process) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (kill(process, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  shelltest::ShellFixture fixture_;
  CQuorvinGame game_;
};

TEST_F(RelaunchTest, AChangedRestartBoxShowsError32AndStartsTheProgramAgain) {
  const std::filesystem::path mark = fixture_.Root() / "relaunched";
  setenv(kMarkVariable, mark.c_str(), 1);
  setenv("GTEST_FILTER", kStartedCopyTest, 1);

  CGameOptionsDialog dialog;
  dialog.Initialise();
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "NeedsRestart", false);
  auto* panel = new CRegistryOptionsPanel(dialog.GetWindowRef(), CRect(0, 0, 400, 300), CString("Essais"), 0, false,
                                          true);
  CRegistryCheckBox* box = panel->AddCheckBox(CString("Relancer"), Wyndle::GetRegistryKey(HKEY_CURRENT_USER, kGameKey),
                                              "NeedsRestart", false, true, true);
  dialog.AddOptionsPanel(panel);
  box->SetCurrentValue(1);  // the user's click
  CCarbonEvent hit(kEventClassControl, kEventControlHit);
  box->DoEventControlHit(hit);
  QueueOK(dialog);
  bool confirmed = true;
  const std::vector<std::string> texts = shelltest::TextsOfTheAlertOf([&] { confirmed = dialog.DoDialog(); });

  EXPECT_FALSE(confirmed);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Quorvin doit redémarrer pour appliquer vos réglages.");
  EXPECT_TRUE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "NeedsRestart"));  // saved before the relaunch

  ASSERT_TRUE(WaitForFile(mark)) << "no copy of the program was started";
  std::ifstream report(mark);
  pid_t copy = 0;
  std::string program;
  report >> copy >> program;
  EXPECT_GT(copy, 0);
  EXPECT_NE(copy, getpid());
  EXPECT_EQ(program, std::filesystem::read_symlink("/proc/self/exe").string());
  WaitForEnd(copy);
}

}  // namespace
