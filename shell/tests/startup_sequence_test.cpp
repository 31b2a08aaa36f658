// The start-up and terminate steps, recorded by a scripted application
// object and compared with tables; quitting; the program's exit status.
#include <map>
#include <string>
#include <vector>

#include "CHWindow.h"
#include "CHWindowClass.h"
#include "CMacGame.h"
#include "CQuorvinGame.h"
#include "CWindowManager.h"
#include "ExitStatus.h"
#include "WinClasses.h"
#include "WinMessages.h"
#include "carbon_test_support.h"
#include "shell_test_support.h"

namespace {

using Steps = std::vector<std::string>;

// Global because RecordingWinMain is a plain function with no object to write to. It also outlives
// the game objects, so a test can still read it after a run, and a test that runs several games
// has to clear it between them.
Steps gRecorded;

// Handed to the game as the address behind the 'main' property. It records the text it was given,
// so a stored "-grname Ada" shows up as "WinMain -grname Ada" and proves that the command line
// reached the entry point.
int WINAPI RecordingWinMain(HINSTANCE, HINSTANCE, char* commandLine, int) {
  gRecorded.push_back(std::string("WinMain ") + commandLine);
  return 0;
}

// Records every step it runs and answers the scripted result.
template <class Base>
class ScriptedGame : public Base {
 public:
  // Result by step name; a step without an entry answers 0. A misspelt name raises no error, the
  // step just succeeds.
  std::map<std::string, int> results;
  // Needs a value of its own for "not scripted", since 0 and 1 are both answers that the tests
  // script.
  long permissionsProperty = -1;  // -1: the base's answer

  void* GetPropertyData(unsigned long code) override {
    if (code == ShellCode("main")) return reinterpret_cast<void*>(&RecordingWinMain);
    return Base::GetPropertyData(code);
  }
  long GetPropertyNumber(unsigned long code) override {
    if (code == ShellCode("rprm") && permissionsProperty != -1) return permissionsProperty;
    return Base::GetPropertyNumber(code);
  }

  // This override and the plain ones below replace the base's work completely, so a run exercises
  // the order of the steps and the handling of their results without opening a display or changing
  // files. What Step returns is what the caller gets as the step's result.
  int InitialiseTextEncodingOverride() override { return Step("InitialiseTextEncodingOverride"); }
  int StartInitialiseSelf() override { return Step("StartInitialiseSelf"); }
  int InitialiseDisplayManagerModules() override { return Step("InitialiseDisplayManagerModules"); }
  int InitialiseToolbox() override { return Step("InitialiseToolbox"); }
  int InitialisePreferences() override { return Step("InitialisePreferences"); }
  int InitialiseCommandLine() override {
    // The real work is kept here, because WinMain could not receive the stored text otherwise. It
    // calls CMacGame's version whatever Base is, and the scripted result replaces the real one.
    CMacGame::InitialiseCommandLine();
    return Step("InitialiseCommandLine");
  }
  int InitialiseRegion() override { return Step("InitialiseRegion"); }
  int CheckSystemRequirements() override { return Step("CheckSystemRequirements"); }
  int CheckUpgrader() override { return Step("CheckUpgrader"); }
  int DoStartupDialog() override { return Step("DoStartupDialog"); }
  int OpenSplashWindow() override { return Step("OpenSplashWindow"); }
  int InitializeExtras() override { return Step("InitializeExtras"); }
  int CopyRequiredDataFilesToPrefs() override { return Step("CopyRequiredDataFilesToPrefs"); }
  int ChangePermissionsOfDataFiles() override { return Step("ChangePermissionsOfDataFiles"); }
  int InitialiseSelf() override { return Step("InitialiseSelf"); }
  int InitialiseDisplay() override { return Step("InitialiseDisplay"); }
  int InitialiseMouse() override { return Step("InitialiseMouse"); }
  int InitialiseMultiplayer(CGameRanger* gameRanger) override {
    // Runs the shell's own step for its effects and drops its result; the scripted one is
    // returned.
    CMacGame::InitialiseMultiplayer(gameRanger);
    return Step("InitialiseMultiplayer");
  }
  int FinishInitialiseSelf() override { return Step("FinishInitialiseSelf"); }
  void RunSelf() override {
    // Recorded before the real RunSelf, which calls WinMain, so the list reads "RunSelf" and then
    // "WinMain ...".
    Step("RunSelf");
    CMacGame::RunSelf();
  }
  int StartTerminateSelf() override { return Step("StartTerminateSelf"); }
  int TerminateDisplay() override { return Step("TerminateDisplay"); }
  int TerminateSelf() override { return Step("TerminateSelf"); }
  int TerminateToolbox() override { return Step("TerminateToolbox"); }
  int TerminateRegion() override { return Step("TerminateRegion"); }
  int FinishTerminateSelf() override { return Step("FinishTerminateSelf"); }

 private:
  int Step(const std::string& name) {
    // Recorded before the result is looked up, so a step that fails is still in the list.
    // StartUntil relies on this when it includes the failing step.
    gRecorded.push_back(name);
    const auto found = results.find(name);
    return found != results.end() ? found->second : 0;
  }
};

// The 17 steps common to the complete starts tested here. InitialiseMultiplayer is left out
// because it depends on the command line, and FinishInitialiseSelf because a start that fails goes
// from the failing step straight to the terminate steps.
const Steps kStartSteps = {"InitialiseTextEncodingOverride", "StartInitialiseSelf", "InitialiseDisplayManagerModules",
                           "InitialiseToolbox", "InitialisePreferences", "InitialiseCommandLine", "InitialiseRegion",
                           "CheckSystemRequirements", "CheckUpgrader", "DoStartupDialog", "OpenSplashWindow",
                           "InitializeExtras", "CopyRequiredDataFilesToPrefs", "ChangePermissionsOfDataFiles",
                           "InitialiseSelf", "InitialiseDisplay", "InitialiseMouse"};
// Expected after a failed start as well as after a normal run, and in the same order.
const Steps kTerminateSteps = {"StartTerminateSelf", "TerminateDisplay", "TerminateSelf",
                               "TerminateToolbox", "TerminateRegion", "FinishTerminateSelf"};

// The start steps up to and including the named one.
Steps StartUntil(const std::string& last) {
  Steps steps;
  for (const std::string& step : kStartSteps) {
    // Added before the comparison, so the named step is part of the result:
    // StartUntil("InitialisePreferences") gives five steps. A name that is not in the table gives
    // all 17.
    steps.push_back(step);
    if (step == last) break;
  }
  return steps;
}

// Takes whole lists, so a single step is passed as a braced list of one, as in Join({kStartSteps,
// {"RunSelf"}}).
Steps Join(std::initializer_list<Steps> parts) {
  Steps joined;
  for (const Steps& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

class StartupSequenceTest : public carbontest::FakeClockTest {
 protected:
  // The list is global and would still hold the steps of the test that ran before.
  void SetUp() override { gRecorded.clear(); }
  shelltest::ShellFixture fixture_;
};

TEST_F(StartupSequenceTest, TheFirstFailingStepEndsTheStartAndTheTerminateStepsStillRun) {
  // 17 start steps, three for finishing and running, and six terminate steps: 26 entries in all.
  const Steps normalRun = Join({kStartSteps, {"FinishInitialiseSelf", "RunSelf", "WinMain -grname Ada"}, kTerminateSteps});
  struct Case {
    const char* name;
    std::map<std::string, int> results;
    long permissionsProperty;
    int expectedResult;
    Steps expected;
  };
  // Each row gives the scripted results, the 'rprm' answer, the expected result of Run() and the
  // expected steps. With ChangePermissionsOfDataFiles at -54 and 'rprm' at 1, the start ends after
  // its 14th step, the six terminate steps follow and Run() returns -54. With 'rprm' at 0 the same
  // failure changes nothing: all 26 steps run and the result is 0.
  const Case cases[] = {
      {"normal run", {}, -1, 0, normalRun},
      {"user cancel at step 8", {{"CheckUpgrader", -128}}, -1, -128,
       Join({StartUntil("CheckUpgrader"), kTerminateSteps})},
      {"failing preferences", {{"InitialisePreferences", -50}}, -1, -50,
       Join({StartUntil("InitialisePreferences"), kTerminateSteps})},
      {"text encoding and splash results are ignored", {{"InitialiseTextEncodingOverride", 7}, {"OpenSplashWindow", 9}},
       -1, 0, normalRun},
      {"permissions stop the start when 'rprm' is set", {{"ChangePermissionsOfDataFiles", -54}}, 1, -54,
       Join({StartUntil("ChangePermissionsOfDataFiles"), kTerminateSteps})},
      {"permissions do not stop the start when 'rprm' is 0", {{"ChangePermissionsOfDataFiles", -54}}, 0, 0, normalRun},
      {"failing display", {{"InitialiseDisplay", -27}}, -1, -27,
       Join({StartUntil("InitialiseDisplay"), kTerminateSteps})},
  };
  // Stored once for the whole table; the game of each row reads it again in its own
  // InitialiseCommandLine step.
  shelltest::ShellFixture::SetCommandLine("-grname Ada");
  for (const Case& c : cases) {
    gRecorded.clear();
    // Made inside the loop, so one application object is gone before the next is constructed.
    ScriptedGame<CQuorvinGame> game;
    game.results = c.results;
    game.permissionsProperty = c.permissionsProperty;
    EXPECT_EQ(game.Run(), c.expectedResult) << c.name;
    EXPECT_EQ(gRecorded, c.expected) << c.name;
  }
}

TEST_F(StartupSequenceTest, TheGameAnswersNoPermissionStopAndRunsMultiplayerOnlyWhenStartedToHostOrJoin) {
  {
    ScriptedGame<CQuorvinGame> game;
    // permissionsProperty stays at -1, so the game's own 'rprm' answer decides. A result of 0 in
    // spite of the -54 shows that this answer does not stop the start.
    game.results = {{"ChangePermissionsOfDataFiles", -54}};
    EXPECT_EQ(game.Run(), 0);
    // No command line has been stored yet, so nothing asks to host or join.
    EXPECT_EQ(std::count(gRecorded.begin(), gRecorded.end(), "InitialiseMultiplayer"), 0);
  }
  gRecorded.clear();
  // Drops the answers found during the first run, so that the second game looks at "-grhost"
  // afresh.
  CGameRanger::ForgetStartQueries();
  shelltest::ShellFixture::SetCommandLine("-grhost");
  ScriptedGame<CQuorvinGame> game;
  EXPECT_EQ(game.Run(), 0);
  const auto mouse = std::find(gRecorded.begin(), gRecorded.end(), "InitialiseMouse");
  // Has to stop the test on failure, because the next lines step past this position and must not
  // do so from the end of the list.
  ASSERT_NE(mouse, gRecorded.end());
  // Multiplayer comes between the last common start step and FinishInitialiseSelf.
  EXPECT_EQ(*(mouse + 1), "InitialiseMultiplayer");
  EXPECT_EQ(*(mouse + 2), "FinishInitialiseSelf");
}

TEST_F(StartupSequenceTest, WithoutWinMainTheEventLoopEndsAndTheTerminateStepsRun) {
  class NoEntry : public ScriptedGame<CMacGame> {
    // Answers null for every code, 'main' included, so CMacGame::RunSelf has no entry point to
    // call. The expected list therefore has "RunSelf" but no "WinMain" entry.
    void* GetPropertyData(unsigned long) override { return nullptr; }
  } game;
  EXPECT_EQ(game.Run(), 0);
  EXPECT_EQ(gRecorded, Join({kStartSteps, {"FinishInitialiseSelf", "RunSelf"}, kTerminateSteps}));
}

TEST_F(StartupSequenceTest, TheApplicationObjectIsKnownOnlyWhileItLives) {
  // Checked before and after the inner block: the constructor makes the object known and the
  // destructor takes it back, so GetMacGame() can be null and callers outside a game's lifetime
  // must expect that.
  EXPECT_EQ(CMacGame::GetMacGame(), nullptr);
  {
    CQuorvinGame game;
    EXPECT_EQ(CMacGame::GetMacGame(), &game);
    EXPECT_EQ(CMacGame::GetGameRanger(), &*CMacGame::GetGameRanger());
    EXPECT_FALSE(game.SetCanQuit(true));  // the game starts unable to quit
  }
  EXPECT_EQ(CMacGame::GetMacGame(), nullptr);
}

TEST_F(StartupSequenceTest, TerminatingTheRegionTwiceClosesTheLanguageFileOnce) {
  CQuorvinGame game;
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, shelltest::kGameKey, "Language", 0);
  // The scratch data folder holds no language file, so the current folder is moved to the shell's
  // test data before InitialiseRegion looks for one.
  CMacFilePath::SetCurrentDir(shelltest::ShellFixture::HfsPath(QUORVIN_SHELL_DATA), false);
  ASSERT_EQ(game.InitialiseRegion(), 0);
  // -1 means that no language file is open. Without this check the later -1 would prove nothing,
  // as the file might never have been opened.
  ASSERT_NE(game.GetRegionResFile(), -1);
  EXPECT_EQ(game.TerminateRegion(), 0);
  EXPECT_EQ(game.GetRegionResFile(), -1);
  // The first call left the file number at -1, so the second has nothing to close and still
  // reports success.
  EXPECT_EQ(game.TerminateRegion(), 0);
}

TEST(ExitStatus, FailuresAndMissingModulesExitNonZero) {
  EXPECT_EQ(shell::ExitStatusOfRun(0, false), 0);
  // -128 is the result the table above uses for a user's cancel; it counts as a normal end, while
  // -27 and -50 give 1.
  EXPECT_EQ(shell::ExitStatusOfRun(-128, false), 0);
  EXPECT_EQ(shell::ExitStatusOfRun(-27, false), 1);
  EXPECT_EQ(shell::ExitStatusOfRun(-50, false), 1);
  EXPECT_EQ(shell::ExitStatusOfRun(0, true), 1);
  EXPECT_EQ(shell::ExitStatusOfRun(0, false, false, 1), 1) << "the game's start failed";
  // A fourth argument of 1 gives exit status 1 even when the third is true and the run itself
  // returned 0.
  EXPECT_EQ(shell::ExitStatusOfRun(0, false, true, 1), 1);
}

// Quitting: the game window's Win32 handle hears the quit request unless
// an application-modal window is up.
class QuitTest : public carbontest::FakeClockTest {
 protected:
  static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM) { return 0; }
  void SetUp() override {
    WNDCLASSA record{};
    record.lpfnWndProc = Procedure;
    record.lpszClassName = "QuitTest";
    // The class must be registered before the CHWindow below is made, since FindClass looks it up
    // by name.
    ASSERT_NE(RegisterClassA(&record), 0);
    const Rect content{100, 50, 400, 450};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &carbonWindow_), 0);
    window_ = new CHWindow(carbonWindow_, CHWindowClass::FindClass(nullptr, CWinResourceID("QuitTest")), false);
    // As the window layer marks the Mac windows of its top-level windows.
    const HWND handle = window_->GetHWND();
    SetWindowProperty(carbonWindow_, ShellCode("wynd"), ShellCode("whnd"), sizeof handle, &handle);
  }
  void TearDown() override {
    CWindowManager& manager = CWindowManager::GetWindowManager();
    // A test that stops early can leave its window modal. That state is ended before the window is
    // released, so the manager does not keep a pointer to it.
    if (manager.GetAppModal() == window_) manager.EndAppModal(window_);
    window_->Release();
    // Follows the release of the window, because Win32 refuses to unregister a class that still
    // has windows.
    UnregisterClassA("QuitTest", nullptr);
    FakeClockTest::TearDown();
  }
  // The messages posted to the window, taken off its queue.
  std::vector<std::pair<UINT, WPARAM>> Posted() const {
    std::vector<std::pair<UINT, WPARAM>> posted;
    // PM_REMOVE empties the queue, so each call reports what arrived since the one before. Tests
    // also call Posted() just to discard earlier messages.
    MSG message{};
    while (PeekMessageA(&message, window_->GetHWND(), 0, 0, PM_REMOVE)) posted.emplace_back(message.message, message.wParam);
    return posted;
  }

  shelltest::ShellFixture fixture_;
  WindowRef carbonWindow_ = nullptr;
  CHWindow* window_ = nullptr;
};

TEST_F(QuitTest, TheGameIsAskedToCloseItsWindowUnlessAModalWindowIsUp) {
  CQuorvinGame game;
  // The game starts unable to quit, so without this the request would not reach the window.
  game.SetCanQuit(true);
  CMacGame::SetGameWindow(carbonWindow_, false);
  Posted();  // the window was told that it is active
  // The same -9874 comes back below while a modal window blocks the request, so the result does
  // not tell whether anything was posted. The queue has to be checked as well.
  EXPECT_EQ(game.DoEventQuit(), -9874);
  EXPECT_EQ(Posted(), (std::vector<std::pair<UINT, WPARAM>>{{0x112, 0xF060}}));

  CWindowManager::GetWindowManager().BeginAppModal(window_);
  // The modal window alone makes this false; SetCanQuit(true) from above has not been taken back.
  EXPECT_FALSE(game.GetCanQuit());
  EXPECT_EQ(game.DoEventQuit(), -9874);
  EXPECT_TRUE(Posted().empty());

  CWindowManager::GetWindowManager().EndAppModal(window_);
  // With the modal window gone, the game's own setting is the one thing left that holds the
  // request back.
  game.SetCanQuit(false);
  game.DoEventQuit();
  EXPECT_TRUE(Posted().empty());
}

TEST_F(QuitTest, TheShellItselfPostsQuit) {
  CMacGame game;
  CMacGame::SetGameWindow(carbonWindow_, false);
  // Checks the messages that SetGameWindow causes and also takes them off the queue, so the next
  // Posted() shows the effect of DoEventQuit alone.
  EXPECT_EQ(Posted(), (std::vector<std::pair<UINT, WPARAM>>{{0x05, 0}, {0x06, 1}, {0x1C, 1}}));
  game.DoEventQuit();
  EXPECT_EQ(Posted(), (std::vector<std::pair<UINT, WPARAM>>{{WM_QUIT, 0}}));
}

}  // namespace

namespace {

// Records the files it is asked to open, after or before the game ran.
class DocumentsGame : public ScriptedGame<CQuorvinGame> {
 public:
  // Records the file name without its folder, so "/tmp/un.qvg" becomes "open un.qvg". The file is
  // not opened.
  void DoOpenFile(const CFile& file) override { gRecorded.push_back("open " + std::string(file.GetFileName().GetUTF8())); }
};

TEST_F(StartupSequenceTest, FilesNamedOnTheProgramsCommandLineArriveAsOpenRequests) {
  DocumentsGame game;
  // The documents are handed over before Run(), and the order given here is the order in which the
  // requests are expected.
  game.SetDocumentsToOpen({CFile(CString("/tmp/un.qvg"), kCFURLPOSIXPathStyle),
                           CFile(CString("/tmp/deux.pgn"), kCFURLPOSIXPathStyle)});
  EXPECT_EQ(game.Run(), 0);
  const Steps opened = [] {
    Steps only;
    for (const std::string& step : gRecorded) {
      // rfind with position 0 tests for a prefix. The lower-case "open " with its space keeps
      // "OpenSplashWindow" out of the result.
      if (step.rfind("open ", 0) == 0) only.push_back(step);
    }
    return only;
  }();
  EXPECT_EQ(opened, (Steps{"open un.qvg", "open deux.pgn"}));
  // Requests come from the event loop, after the start-up steps.
  const auto finish = std::find(gRecorded.begin(), gRecorded.end(), "FinishInitialiseSelf");
  const auto first = std::find(gRecorded.begin(), gRecorded.end(), "open un.qvg");
  // These iterators point into one vector, so comparing them compares the order in which the steps
  // were recorded.
  EXPECT_LT(finish, first);
  EXPECT_LT(first, std::find(gRecorded.begin(), gRecorded.end(), "StartTerminateSelf"));
}

}  // namespace

namespace {

TEST(ExitStatus, AStartEndedInTheOptionsDialogExitsZero) {
  // The third argument turns the failing -27, which gives 1 without it, into a normal end.
  EXPECT_EQ(shell::ExitStatusOfRun(-27, false, true), 0);
  EXPECT_EQ(shell::ExitStatusOfRun(-27, true, true), 1);  // a missing module still counts
}

}  // namespace
