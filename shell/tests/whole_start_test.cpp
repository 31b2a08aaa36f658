// The game's whole start over the data folder the build lays out: the
// options dialog of the first start, the modules, the application window
// and its message loop, and the quit command that ends the run; and a data
// folder that lacks the game's modules.
#include <filesystem>
#include <fstream>

#include "CFileUtilities.h"
#include "CMacFilePath.h"
#include "COpenGLUtilities.h"
#include "Displays.h"
#include "CQuorvinGame.h"
#include "GameEntries.h"
#include "WinMessages.h"
#include "WinRegistry.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "alert_capture.h"
#include "png_reader.h"
#include "shell_test_support.h"
#include "window_test_support.h"

namespace {

using shelltest::kGameKey;

// What a timer saw of the running game before it asked it to quit.
struct SeenWindow {
  bool dialogFirst = false;
  std::uintptr_t mark = 0;
  RECT placed{};
  bool visible = false;
  bool takePicture = false;  // the screenshot command before the quit
  RECT client{};
  bool threeD = false;  // a 3D device's context drawing the window was current for the picture
  std::uint32_t shownMiddle = 0;  // 0xRRGGBB the screen showed in the middle of the client area
  bool answerAlerts = false;
  std::vector<std::vector<std::string>> unexpectedAlerts;
};

class WholeStartTest : public wstest::WindowSystemTest {
 protected:
  // A user logged in at the start and no intro movies: these tests follow
  // the start to the game's window, not the lobby's login or the movies.
  WholeStartTest() {
    const std::filesystem::path users = fixture_.Preferences() / "Utilisateurs";
    std::filesystem::create_directories(users / "Testeur");
    std::ofstream(users / "fr_qv.ini") << "[language]\nNLA=ENGMESS\n\n[engine]\nbook=mentorfrench.obk\n\n"
                                       << "[settings]\nIntroMovie=0\n\n"
                                       << "[debug]\nauto_login=1\nauto_login_user=Testeur\n";
  }
  // At every turn of the event loop (the tests' timer clock stands still):
  // OK for the options dialog when it is in front; once the game's window
  // shows, notes it and sends the quit command.
  static void Drive(EventLoopTimerRef timer, void* data) {
    auto* seen = static_cast<SeenWindow*>(data);
    WindowRef front = FrontWindow();
    WindowClass windowClass = 0;
    if (front != nullptr && GetWindowClass(front, &windowClass) == noErr && windowClass == kMovableModalWindowClass) {
      seen->dialogFirst = true;
      SendCommand(GetWindowEventTarget(front), ShellCode("ok  "));
    }
    // An error dialog the start did not expect is answered, so the start
    // ends and the test reports it instead of waiting for ever.
    if (seen->answerAlerts && front != nullptr &&
        (windowClass == kAlertWindowClass || windowClass == kMovableAlertWindowClass) &&
        seen->unexpectedAlerts.size() < 8) {
      seen->unexpectedAlerts.push_back(alerttest::StaticTexts(front));
      alerttest::PressKey(alerttest::kKeyReturn);
    }
    // The window shows once the first room is set up and the user logged in.
    if (hWndApp == nullptr || !Wyndle::IsWindowVisible(hWndApp)) {
      SetEventLoopTimerNextFireTime(timer, 0);
      return;
    }
    seen->mark = Wyndle::GetWindowProperty(Wyndle::GetWindowRef(hWndApp), ShellCode("ousa"));
    GetWindowRect(hWndApp, &seen->placed);
    seen->visible = Wyndle::IsWindowVisible(hWndApp);
    if (seen->takePicture) {
      GetClientRect(hWndApp, &seen->client);
      UpdateWindow(hWndApp);
      wshost::UpdateNow();
      POINT middle{(seen->client.right - seen->client.left) / 2, (seen->client.bottom - seen->client.top) / 2};
      ClientToScreen(hWndApp, &middle);
      seen->shownMiddle = ScreenPixel(middle.x, middle.y) & 0xFFFFFF;
      CRect frame(0, 0, 1, 1);
      CMemBuffer pixels;
      seen->threeD = COpenGLUtilities::ReadContextFrame(COpenGLUtilities::GetCurrentContext(), frame, pixels);
      SendCommand(GetApplicationEventTarget(), ShellCode("tsst"));
    }
    SendCommand(GetApplicationEventTarget(), ShellCode("quit"));
  }
  static void SendCommand(EventTargetRef target, UInt32 command) {
    CCarbonEvent event(kEventClassCommand, kEventCommandProcess);
    HICommandExtended record{};
    record.commandID = command;
    event.SetParameter(kEventParamDirectObject, typeHICommand, sizeof record, &record);
    event.SendToTarget(target);
  }
  int RunDriven(CQuorvinGame& game, SeenWindow& seen) {
    EventLoopTimerRef timer = nullptr;
    seen.answerAlerts = true;
    InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, &Drive, &seen, &timer);
    testing::internal::CaptureStderr();
    const int result = game.Run();
    testing::internal::GetCapturedStderr();
    RemoveEventLoopTimer(timer);
    for (const std::vector<std::string>& texts : seen.unexpectedAlerts) {
      ADD_FAILURE() << "the start showed an error dialog: " << (texts.empty() ? std::string() : texts[0]);
    }
    return result;
  }

  shelltest::ShellFixture fixture_;
};

TEST_F(WholeStartTest, TheFirstStartShowsTheDialogThenTheWindowUntilQuit) {
  SeenWindow seen;
  {
    CQuorvinGame game;
    EXPECT_EQ(RunDriven(game, seen), 0);
    EXPECT_TRUE(game.GetMissingModule().IsEmpty());
  }
  EXPECT_TRUE(seen.dialogFirst);
  EXPECT_EQ(seen.mark, 1u);
  // The game centres its window on the 1280-pixel screen.
  EXPECT_EQ(seen.placed.left, 640 - (seen.placed.right - seen.placed.left) / 2);
  EXPECT_TRUE(seen.visible);
  EXPECT_EQ(hWndApp, nullptr);
  EXPECT_TRUE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "GameOptionsDialogShown"));
  EXPECT_TRUE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "GameOptionsDialogShouldShow"));
  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kGameKey, "GameOptionsDialogLastTab"), 1u);
  std::uint32_t picked[4] = {};
  DWORD size = sizeof picked;
  ASSERT_TRUE(Wyndle::GetRegistryData(HKEY_CURRENT_USER, "Software\\Vexilon\\DirectDraw\\Config", "PickedDevice",
                                      picked, size));
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(picked[0], ShellCode("dmid"));
  EXPECT_NE(picked[1], 0u);
  // The data folder is the current folder and the maps are installed; the
  // ini was copied.
  const CString data = shelltest::ShellFixture::HfsPath(std::filesystem::canonical(QUORVIN_SHELL_DATA));
  EXPECT_EQ(CMacFilePath::GetCurrentDir() + CString(":"), data);
  const std::string preferences = shelltest::ShellFixture::HfsPath(fixture_.Preferences()).GetUTF8();
  const CString path("Quorvin\\Utilisateurs\\Ada\\profil.ini");
  EXPECT_EQ(std::string(CMacFilePath(path, CMacFilePath::kConvertPath).TranslatePath(path).GetUTF8()),
            preferences + "Utilisateurs:Ada:profil.ini");
  EXPECT_TRUE(std::filesystem::exists(fixture_.Preferences() / "Utilisateurs" / "fr_qv.ini"));
  // The game's names of its ini file lead to the user's copy: relative to
  // the data folder, in the data folder by its full path, and in the
  // application's folder, which stands for the data folder.
  const std::string copy = preferences + "Utilisateurs:fr_qv.ini";
  const std::string application =
      CFileUtilities::GetApplicationFile().GetParent().GetFullPath(kCFURLHFSPathStyle).GetUTF8();
  for (const std::string& name : {std::string("fr_qv.ini"), std::string(".\\FR_QV.INI"),
                                  std::string(data.GetUTF8()) + "fr_qv.ini", application + "fr_qv.ini"}) {
    const CString windowsName(name.c_str(), -1, kCFStringEncodingUTF8);
    EXPECT_EQ(std::string(CMacFilePath(windowsName, CMacFilePath::kConvertPath).TranslatePath(windowsName).GetUTF8()),
              copy)
        << name;
  }
  // The defaults file was merged and the registry holds the first-run values.
  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kGameKey, "Language"), 1u);
  EXPECT_TRUE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "PauseOnSuspend"));
}

// The screenshot command writes the window's content to the Desktop of the
// user, under the game's picture name, with the program and its build in
// the picture's text.
TEST_F(WholeStartTest, TheScreenshotCommandWritesTheWindowToTheDesktop) {
  const char* home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  setenv("HOME", fixture_.Root().c_str(), 1);
  SeenWindow seen;
  seen.takePicture = true;
  {
    CQuorvinGame game;
    EXPECT_EQ(RunDriven(game, seen), 0);
  }
  if (home != nullptr) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
  const std::filesystem::path picture = fixture_.Root() / "Desktop" / "Quorvin Picture 1.png";
  const ReadPng png = ReadPngFile(picture.string());
  ASSERT_TRUE(png.ok) << picture << " is no PNG file";
  EXPECT_EQ(int(png.width), seen.client.right - seen.client.left);
  EXPECT_EQ(int(png.height), seen.client.bottom - seen.client.top);
  ASSERT_GE(png.bytes.size(), 3u);
  const std::size_t middle = (png.height / 2 * png.width + png.width / 2) * (png.bytes.size() / (png.width * png.height));
  // What the window shows; with a 3D device drawing the window, its frame
  // is the picture, black while no scene has been drawn.
  const std::uint32_t shown = seen.threeD ? 0 : seen.shownMiddle;
  EXPECT_EQ(png.bytes[middle], shown >> 16 & 0xFF);
  EXPECT_EQ(png.bytes[middle + 1], shown >> 8 & 0xFF);
  EXPECT_EQ(png.bytes[middle + 2], shown & 0xFF);
  bool named = false;
  for (const auto& [key, text] : png.texts) named = named || text.find("Application: Quorvin") != std::string::npos;
  EXPECT_TRUE(named);
}

// Each start below is a run of its own: the menu bar a start installs
// stays for the rest of the process.
class LaterStartTest : public WholeStartTest {
 protected:
  // The registry as the first start left it, with the display of that ID
  // chosen.
  static void StoreChoice(std::uint32_t displayID) {
    Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "GameOptionsDialogShown", true);
    Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "GameOptionsDialogShouldShow", false);
    const std::uint32_t picked[4] = {ShellCode("dmid"), displayID, 0, 0};
    Wyndle::SetRegistryData(HKEY_CURRENT_USER, "Software\\Vexilon\\DirectDraw\\Config", "PickedDevice", picked,
                            sizeof picked, REG_BINARY);
  }
};

TEST_F(LaterStartTest, TheNextStartSkipsTheDialog) {
  DisplayIDType mainID = 0;
  ASSERT_EQ(DMGetDisplayIDByGDevice(GetMainDevice(), &mainID, false), noErr);
  StoreChoice(mainID);
  SeenWindow seen;
  CQuorvinGame game;
  EXPECT_EQ(RunDriven(game, seen), 0);
  EXPECT_FALSE(seen.dialogFirst);
  EXPECT_EQ(seen.mark, 1u);
}

TEST_F(LaterStartTest, AStoredDisplayThatIsGoneBringsTheDialogBack) {
  StoreChoice(0x7777);
  SeenWindow seen;
  CQuorvinGame game;
  EXPECT_EQ(RunDriven(game, seen), 0);
  EXPECT_TRUE(seen.dialogFirst);
}

TEST_F(WholeStartTest, APickedDeviceOfTheWrongSizeBringsTheDialogBack) {
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "GameOptionsDialogShown", true);
  const std::uint32_t shortName[2] = {ShellCode("dmid"), 1};
  Wyndle::SetRegistryData(HKEY_CURRENT_USER, "Software\\Vexilon\\DirectDraw\\Config", "PickedDevice", shortName,
                          sizeof shortName, REG_BINARY);
  SeenWindow seen;
  CQuorvinGame game;
  EXPECT_EQ(RunDriven(game, seen), 0);
  EXPECT_TRUE(seen.dialogFirst);
}

// The data folder is an empty one: the start names the first module it
// lacks and ends.
class EmptyDataGame : public CQuorvinGame {
 public:
  explicit EmptyDataGame(const std::filesystem::path& data) : data_(data) {}
  int InitialiseToolbox() override {
    const int result = CQuorvinGame::InitialiseToolbox();
    const CString data = shelltest::ShellFixture::HfsPath(data_);
    CMacFilePath::SetAppFolderMapping(CFileUtilities::GetApplicationFile().GetParent().GetFullPath(kCFURLHFSPathStyle),
                                      data);
    CMacFilePath::SetCurrentDir(data, false);
    return result;
  }

 private:
  std::filesystem::path data_;
};

TEST_F(WholeStartTest, AMissingModuleIsNamedAndEndsTheStart) {
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "GameOptionsDialogShown", true);
  EmptyDataGame game(fixture_.Data());
  EventLoopTimerRef timer = nullptr;
  SeenWindow seen;
  InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, &Drive, &seen, &timer);  // OK for the dialog
  int result = -1;
  testing::internal::CaptureStderr();
  const std::vector<std::string> texts = shelltest::TextsOfTheAlertOf([&] { result = game.Run(); });
  const std::string errors = testing::internal::GetCapturedStderr();
  RemoveEventLoopTimer(timer);
  EXPECT_EQ(result, 0);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Le fichier « ChessSnd.dll » est introuvable.");
  EXPECT_EQ(game.GetMissingModule(), CString("ChessSnd.dll"));
  EXPECT_NE(errors.find("ChessSnd.dll"), std::string::npos);
  EXPECT_EQ(game.GetRegionResFile(), -1);  // closed by the terminate steps
}

}  // namespace
