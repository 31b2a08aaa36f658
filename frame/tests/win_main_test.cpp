// WinMain in the test's process over a scratch application folder: the steps
// of a whole run in the order of the step trace; the failure paths (another
// copy, each step of the application data, the game-service client) with
// the text each shows and WinMain's answer; the 3D switches; the logins of
// the command line and of the application ini.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CCommandLine.h"
#include "Displays.h"
#include "MacWindows.h"
#include "WinKernel.h"
#include "WinMessages.h"
#include "WinProfile.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "WindowSystem.h"
#include "alert_test_support.h"
#include "data_slots.h"
#include "environment.h"
#include "frame_test_support.h"
#include "main_loop.h"
#include "start_steps.h"
#include "message_units.h"
#include "task_lists.h"
#include "registry_keys.h"
#include "sound.h"
#include "splash_window.h"
#include "win_main.h"

namespace {

// Closes the application window from outside once it is shown (the end a
// system asks for), from a timer of the event loop.
// Whether the splash window was still there when the application window
// showed.
bool gSplashWithTheWindow = false;
// A thread timer that keeps firing through the end of the run.
bool gTimerThroughTheEnd = false;

void CloseWhenShown(EventLoopTimerRef timer, void*) {
  if (hWndApp != nullptr && Wyndle::IsWindowVisible(hWndApp)) {
    gSplashWithTheWindow = splashWindow() != nullptr;
    if (gTimerThroughTheEnd) SetTimer(nullptr, 0, 1, nullptr);
    PostMessageA(hWndApp, WM_CLOSE, 0, 1);
    return;
  }
  SetEventLoopTimerNextFireTime(timer, 0.001);
}

class WinMainTest : public testing::Test {
 protected:
  void SetUp() override {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 1024)}});
    // The alerts' answers reach them as a user's keys would.
    wshost::RouteInputToWindows(true);
    folder_.LinkStartData();
    // No disc is ever there: every disc request is cancelled.
    setDiscRequestHandler([](int, const char*) { return IDCANCEL; });
    trace_ = folder_.Root() / "trace.txt";
    setenv("QUORVIN_STEP_TRACE", trace_.c_str(), 1);
    CCommandLine::GetDefaultCommandLine().ClearArguments();
    CCommandLine::GetDefaultCommandLine().AddArgument(CString("Quorvin"));
  }
  void TearDown() override {
    setDiscRequestHandler(nullptr);
    wshost::RouteInputToWindows(false);
    unsetenv("QUORVIN_STEP_TRACE");
    nGameExecState = 0;
    CCommandLine::GetDefaultCommandLine().ClearArguments();
  }

  // The built archive of that name linked in the chess-set archive's place.
  void SwapSetArchive(const std::string& archive) {
    for (const char* extension : {".idx", ".dat"}) {
      std::filesystem::remove(folder_.Data() / (std::string("fr_qvsets") + extension));
      folder_.Link(frametest::BuiltData() / (archive + extension), std::string("fr_qvsets") + extension);
    }
  }

  // WinMain's answer, with the texts of the alerts it showed (each
  // answered with Return).
  int Run(const std::string& commandLine = "") {
    alerts_.clear();
    // Ini files the test changed are read afresh.
    Wyndle::FlushIniFiles();
    // A quit left by an earlier run's window would end this run's pump.
    MSG leftover{};
    while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {
    }
    std::vector<alerttest::AlertScript::Action> answers(
        8, [this](WindowRef alert) {
          const std::vector<std::string> texts = alerttest::StaticTexts(alert);
          alerts_.push_back(texts.empty() ? std::string() : texts.front());
          alerttest::PressKey(alerttest::kKeyReturn);
        });
    alerttest::AlertScript script(answers);
    EventLoopTimerRef closer = nullptr;
    InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, &CloseWhenShown, nullptr, &closer);
    std::string arguments = commandLine;
    testing::internal::CaptureStderr();
    const int result = WinMain(folder_.Module(), nullptr, arguments.data(), 0);
    stderr_ = testing::internal::GetCapturedStderr();
    RemoveEventLoopTimer(closer);
    return result;
  }
  std::vector<std::string> Trace() const {
    std::istringstream lines(frametest::ReadFile(trace_));
    std::vector<std::string> steps;
    for (std::string line; std::getline(lines, line);) steps.push_back(line.substr(0, line.find('\t')));
    return steps;
  }
  bool Called(const std::string& call) const {
    return std::find(standinCalls().begin(), standinCalls().end(), call) != standinCalls().end();
  }
  // The rooms other than the lobby that the run entered.
  static std::vector<std::string> RoomsEntered() {
    std::vector<std::string> rooms;
    for (const std::string& call : standinCalls()) {
      for (const char* prefix : {"practiceRoomSelect", "kidsRoomSelect", "classRoomSelect", "selectLibraryRoom",
                                 "selectDatabaseRoom", "tournRoomSelect", "selectInternetRoom"}) {
        if (call.rfind(prefix, 0) == 0) rooms.push_back(call);
      }
    }
    return rooms;
  }
  std::string AppIni() const { return frametest::ReadFile(folder_.Root() / "fr_qv.ini"); }

  frametest::AppFolder folder_;
  std::filesystem::path trace_;
  std::vector<std::string> alerts_;
  std::string stderr_;
};

TEST_F(WinMainTest, AWholeRunTakesTheStepsInOrderAndEndsWithTheTaskLists) {
  gSplashWithTheWindow = true;
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(gSplashWithTheWindow) << "the splash went before the window showed";
  EXPECT_EQ(frametest::FirstDifference(Trace(), frametest::WholeRun()), "");
  EXPECT_TRUE(alerts_.empty());
  EXPECT_EQ(hWndApp, nullptr);
  EXPECT_EQ(envGetEnvironment(), nullptr);
  EXPECT_EQ(MessageUnitCount(), 0u);
  EXPECT_EQ(taskListExecute(0), 0) << "the task lists are gone";
  EXPECT_EQ(RoomsEntered(), std::vector<std::string>{}) << "the lobby, no other room";
  EXPECT_TRUE(alerts_.empty());
  EXPECT_STREQ(regCompanyKey(), "Brevane");
  EXPECT_STREQ(regSoftwareKey(), "Quorvin");
  // Every line holds the milliseconds since WinMain began, in order.
  std::istringstream lines(frametest::ReadFile(trace_));
  long previous = 0;
  for (std::string line; std::getline(lines, line);) {
    const long milliseconds = std::stol(line.substr(line.find('\t') + 1));
    EXPECT_GE(milliseconds, previous) << line;
    previous = milliseconds;
  }
}

// The run's answer is the process's exit status: a timer's message
// waiting when the pump has ended does not make a normal end a failure.
TEST_F(WinMainTest, ANormalEndAnswersZeroWhateverMessageWaitsAfterThePump) {
  gTimerThroughTheEnd = true;
  const int answer = Run();
  gTimerThroughTheEnd = false;
  MSG leftover{};
  while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {
  }
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(Trace().back(), "taskListDestroy") << "a whole run";
}

TEST_F(WinMainTest, FailedStartsShowWhyTearDownWhatStartedAndAnswerAFailure) {
  const struct {
    const char* name;
    bool soundRefused;          // the sound driver will not open
    const char* missingFile;    // or the data file that is not there
    const char* alert;
    std::string lastDataStep;
  } cases[] = {
      {"sound", true, nullptr, "Le son ne peut pas d\xC3\xA9marrer", "soundInit"},
      {"faces", false, "faces.idx", "Des fichiers de donn\xC3\xA9" "es", "dataFileInit"},
      {"sets archive", false, "fr_qvsets.idx", "Des fichiers de donn\xC3\xA9" "es", "dataFileInit"},
      {"sets data, the disc request cancelled", false, "fr_qvsets.dat", "Des fichiers de donn\xC3\xA9" "es",
       "dataFileInit"},
      {"sets without their tables", false, nullptr, "Des fichiers de donn\xC3\xA9" "es", "initLoadSets"},
      {"256-colour library", false, "QV256FR.dll", "Des fichiers de donn\xC3\xA9" "es", "resLibraryInit"},
      {"message unit", false, "ENGMESS.CEL", "Des fichiers de donn\xC3\xA9" "es", "LoadMessageUnit"},
      {"mentor book", false, "Quorvin/Livres d'ouvertures/mentorfrench.obk", "Le livre d'ouvertures du mentor",
       "eLoadBookData"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    standinsReset();
    if (c.soundRefused) soundSetDeviceCalls({[](Wyndle::HDIGDRIVER*, void**, Wyndle::S32, void*) { return -1; }});
    if (c.missingFile != nullptr) std::filesystem::remove(folder_.Data() / c.missingFile);
    // An archive of faces in the chess-set archive's place opens, but holds no set tables.
    const bool tablesMissing = !c.soundRefused && c.missingFile == nullptr;
    if (tablesMissing) SwapSetArchive("faces");
    EXPECT_EQ(Run(), kStartFailed);
    soundSetDeviceCalls({});
    EXPECT_EQ(splashWindow(), nullptr) << "the splash went";
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0].rfind(c.alert, 0), 0u) << alerts_[0];
    const std::vector<std::string> steps = Trace();
    const auto last = std::find(steps.begin(), steps.end(), "YieldMask");
    ASSERT_NE(last, steps.end()) << "shutdownApp ran";
    EXPECT_EQ(*(last - 1), c.lastDataStep);
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "mainExecutionLoop"), steps.end());
    EXPECT_EQ(steps.back(), "CloseHandle");
    EXPECT_EQ(envGetEnvironment(), nullptr);
    EXPECT_EQ(MessageUnitCount(), 0u);
    EXPECT_EQ(hMutexInstance, nullptr);
    EXPECT_EQ(hWndApp, nullptr) << "the window went before the shut-down";
    if (c.missingFile != nullptr) folder_.LinkBuilt(c.missingFile);
    if (tablesMissing) SwapSetArchive("fr_qvsets");
  }
}

TEST_F(WinMainTest, ADamagedBookIsRefusedWithItsMessage) {
  std::filesystem::remove(folder_.Data() / "Quorvin/Livres d'ouvertures/mentorfrench.obk");
  folder_.Write("Data/Quorvin/Livres d'ouvertures/mentorfrench.obk", "BOO!\x05");
  EXPECT_EQ(Run(), kStartFailed);
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].rfind("Le livre d'ouvertures du mentor", 0), 0u);
  EXPECT_NE(stderr_.find("mentorfrench.obk"), std::string::npos) << stderr_;
}

TEST_F(WinMainTest, SoundSwitchedOffIsSaidAndTheStartGoesOnWithoutIt) {
  folder_.Write("fr_qv.ini", "[debug]\nNoAudio=1\n");
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].rfind("Le son est coup\xC3\xA9", 0), 0u);
  const std::vector<std::string> steps = Trace();
  EXPECT_EQ(std::find(steps.begin(), steps.end(), "soundInit"), steps.end());
  EXPECT_EQ(std::find(steps.begin(), steps.end(), "soundShutdown"), steps.end());
  EXPECT_NE(std::find(steps.begin(), steps.end(), "mainExecutionLoop"), steps.end());
}

TEST_F(WinMainTest, WithoutTheIntroMovieSettingNoMoviePlays) {
  folder_.Write("fr_qv.ini", "[settings]\nIntroMovie=0\n");
  EXPECT_EQ(Run(), 0);
  const std::vector<std::string> steps = Trace();
  EXPECT_EQ(std::find(steps.begin(), steps.end(), "moviePlayIntroMovie"), steps.end());
  EXPECT_NE(std::find(steps.begin(), steps.end(), "mainExecutionLoop"), steps.end());
}

TEST_F(WinMainTest, AnotherCopyEndsThisOneBeforeAnythingElse) {
  const HANDLE other = CreateMutexA(nullptr, FALSE, "QUORVIN_MUTEX");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(Run(), 0);
  CloseHandle(other);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"initCheck16BitVideo", "splashCreate", "timeInitGameTime", "initApp",
                                               "initInstance"}));
  ASSERT_EQ(alerts_.size(), 1u) << "the other copy's window cannot be found";
  EXPECT_EQ(alerts_[0], "Quorvin est d\xC3\xA9j\xC3\xA0 ouvert, mais sa fen\xC3\xAAtre est introuvable.");
  EXPECT_EQ(hMutexInstance, nullptr);
}

TEST_F(WinMainTest, TheGameServiceClientTakesOverBeforeTheLoop) {
  EXPECT_EQ(Run("-brevnetstart"), 0);
  const std::vector<std::string> steps = Trace();
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back(), "qvoLaunchGSA");
  EXPECT_EQ(std::find(steps.begin(), steps.end(), "YieldMask"), steps.end()) << "no shut-down on this path";
  // What the process would leave to its end.
  DestroyWindow(hWndApp);
  hWndApp = nullptr;
  shutdownApp();
}

TEST_F(WinMainTest, TheThreeDSwitchesWriteTheApplicationIni) {
  const struct {
    const char* commandLine;
    const char* written;  // the Disable3D value, or null for none
    bool deviceMade;
  } cases[] = {{"", nullptr, true},
               {"-disable3D", "Disable3D=1", false},
               {"-enable3D", "Disable3D=0", true},
               {"-enable3D -disable3D", "Disable3D=1", false},
               {"-disable3D -enable3D", "Disable3D=1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    std::filesystem::remove(folder_.Root() / "fr_qv.ini");
    standinsReset();
    EXPECT_EQ(Run(c.commandLine), 0);
    if (c.written != nullptr) {
      EXPECT_NE(AppIni().find(c.written), std::string::npos) << AppIni();
    } else {
      EXPECT_EQ(AppIni(), "");
    }
    const std::vector<std::string> steps = Trace();
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "Display3D::Init") != steps.end(), c.deviceMade);
  }
}

TEST_F(WinMainTest, LoginsOfTheCommandLineAndOfTheApplicationIni) {
  const std::string forty(40, 'z');
  const struct {
    const char* name;
    std::string commandLine;  // the process's arguments after its name
    std::string ini;
    std::string user;  // the user created and logged in ("" none)
    int room;
  } cases[] = {
      {"no login", "", "", "", 0},
      {"online name cut at its blank", "-server playername=Ada Lovelace", "", "Ada", 7},
      {"online name of 40 characters", "-client playername=" + forty, "", forty.substr(0, 31), 7},
      {"online name without -server or -client", "playername=Ada", "", "", 0},
      {"an empty online name", "-server playername=", "", "", 7},
      {"auto-login user and room", "", "[debug]\nauto_login=1\nauto_login_user=Ada Lovelace\nauto_room_select=4\n",
       "Ada", 4},
      {"auto-login with the default user", "", "[debug]\nauto_login=1\n", "TestUser", 0},
      {"auto-login of an empty name logs nobody in", "", "[debug]\nauto_login=1\nauto_login_user=\nauto_room_select=2\n",
       "", 2},
      {"a room that does not exist", "", "[debug]\nauto_room_select=42\n", "", 0},
  };
  const std::filesystem::path users = folder_.Data() / "Quorvin" / "Utilisateurs";
  const std::filesystem::path userBaseIni = folder_.Data() / "Quorvin" / "fr_qv.ini";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.Write("fr_qv.ini", c.ini);
    std::filesystem::remove_all(users);
    std::filesystem::remove(userBaseIni);
    CCommandLine& line = CCommandLine::GetDefaultCommandLine();
    line.ClearArguments();
    line.AddArgument(CString("Quorvin"));
    line.AddMultipleArguments(CString(c.commandLine.c_str()));
    standinsReset();
    EXPECT_EQ(Run(c.commandLine), 0);
    // The lobby is the room itself; every other room a recorded entry.
    const std::vector<std::string> rooms = RoomsEntered();
    ASSERT_LE(rooms.size(), 1u);
    const std::string entered = rooms.empty() ? "0" : rooms.front().substr(rooms.front().rfind(' ') + 1);
    EXPECT_EQ(entered, std::to_string(c.room));
    if (!c.user.empty()) {
      EXPECT_TRUE(std::filesystem::exists(users / c.user / (c.user + ".usr"))) << "created";
      EXPECT_NE(frametest::ReadFile(userBaseIni).find("LastUser=" + c.user), std::string::npos)
          << "logged in, and out at the end";
    } else {
      EXPECT_FALSE(std::filesystem::exists(users)) << "nobody created";
    }
    const std::vector<std::string> steps = Trace();
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "moviePlayIntroMovie") != steps.end(), c.room != 7)
        << "no intro before an online login";
  }
  EXPECT_NE(stderr_.find("auto_room_select=42"), std::string::npos) << stderr_;
}

}  // namespace
