// The process, other programs and documents, and system facts.
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "CCommandLine.h"
#include "CDMModuleCG.h"
#include "CDisplayManager.h"
#include "Displays.h"
#include "MacWindows.h"
#include "WinModules.h"
#include "WinServices.h"
#include "win32_files_test_support.h"

namespace win32test {
namespace {

// Each test starts with a last error of 0, so an error code read later was set by a call in that
// test.
class Win32ServicesTest : public filetest::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    SetLastError(0);
  }

  // A PATH on which the only program is an opener that succeeds (or none).
  void UseOpener(bool present) {
    // A program that needs nothing more from the folder once started.
    if (present) std::filesystem::create_symlink("/bin/true", Path("xdg-open"));
    // The scratch folder becomes the whole PATH, so an opener installed on the machine cannot be
    // found when present is false.
    path_.emplace("PATH", Path());
  }

  // Empty until UseOpener fills it, so the other tests keep the PATH the process started with.
  std::optional<filetest::EnvironmentScope> path_;
};

TEST_F(Win32ServicesTest, StartingProgramsStartsNothingAndSaysSo) {
  PROCESS_INFORMATION info;
  // The 0xAB fill makes the zeros checked below proof that the failing call cleared the structure
  // itself.
  std::memset(&info, 0xAB, sizeof info);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // An array and not a literal, because CreateProcessA takes a writable command line.
  char command[] = "notepad.exe readme.txt";
  EXPECT_FALSE(CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(info.hProcess, nullptr);
  EXPECT_EQ(info.hThread, nullptr);
  EXPECT_EQ(info.dwProcessId, 0u);
  EXPECT_EQ(info.dwThreadId, 0u);
  // WinExec reports success by a value above 31, so 11 reads as a failure to callers.
  EXPECT_EQ(WinExec("notepad.exe", 1), 11u);
}

TEST_F(Win32ServicesTest, OpeningADocumentReportsWhetherTheOpenerStarted) {
  UseOpener(true);
  // Success is a value above 32 by the Windows convention; here it is the program's own module
  // handle.
  EXPECT_EQ(ShellExecuteA(nullptr, "open", "https://www.example.org/", nullptr, nullptr, 1), GetModuleHandleA(nullptr));
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.lpVerb = "open";
  info.lpFile = "https://www.example.org/";
  EXPECT_TRUE(ShellExecuteExA(&info));
  // The address stays the same as in the call that succeeded, so the verb alone causes this
  // refusal.
  info.lpVerb = "print";
  EXPECT_FALSE(ShellExecuteExA(&info));
  info.lpVerb = "open";
  info.lpFile = "";
  EXPECT_FALSE(ShellExecuteExA(&info));
  EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
}

TEST_F(Win32ServicesTest, WithoutAnOpenerNothingIsReportedAsOpened) {
  UseOpener(false);
  // 29 is below the limit of 32, so callers that test the result by the Windows convention see a
  // failure.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ShellExecuteA(nullptr, "open", "https://www.example.org/", nullptr,
                                                           nullptr, 1)),
            29u);
  EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
}

TEST_F(Win32ServicesTest, TheCommandLineIsEveryArgumentJoined) {
  CCommandLine& line = CCommandLine::GetDefaultCommandLine();
  // The default command line is one object for the whole process, so its text is kept here and put
  // back at the end for later tests.
  const CString saved = line.GetArguments(0, -1);
  line.ClearArguments();
  line.AddMultipleArguments(CString("Quorvin -disable3D -brevnetstart"));
  EXPECT_STREQ(GetCommandLineA(), "Quorvin -disable3D -brevnetstart");
  line.ClearArguments();
  line.AddArgument(CString("Quorvin"));
  EXPECT_STREQ(GetCommandLineA(), "Quorvin") << "refreshed by each call";
  line.ClearArguments();
  line.AddMultipleArguments(saved);
}

TEST_F(Win32ServicesTest, SystemFacts) {
  EXPECT_EQ(Wyndle::GetCurrentProcess(), reinterpret_cast<HANDLE>(-1));
  EXPECT_NE(GetCurrentProcessId(), 0u);
  // Starts non-empty so that the empty string below shows the call wrote a terminator although it
  // returned 0.
  char directory[4] = "xyz";
  EXPECT_EQ(GetWindowsDirectoryA(directory, sizeof directory), 0u);
  EXPECT_STREQ(directory, "");
  OSVERSIONINFOA version;
  std::memset(&version, 0xAB, sizeof version);
  EXPECT_FALSE(GetVersionExA(&version));
  // The size is filled in even though the call fails: five DWORDs and 128 characters make 20 + 128
  // = 148.
  EXPECT_EQ(version.dwOSVersionInfoSize, 148u);
  EXPECT_EQ(version.dwMajorVersion, 0u);
  // The last character of the array shows that the clearing reaches the end of the structure.
  EXPECT_EQ(version.szCSDVersion[127], 0);
  EXPECT_EQ(Wyndle::_controlfp(0x10000, 0x30000), 0u);
  OutputDebugStringA("nothing to see");
}

TEST_F(Win32ServicesTest, SystemParameters) {
  // Starts as TRUE, so the FALSE below must have been written by the call.
  BOOL active = TRUE;
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_EQ(active, FALSE);
  // These actions are accepted without effect, and a value of 5 that survives each of them shows
  // that nothing is written through the pointer.
  int untouched = 5;
  for (UINT action : {SPI_SETSCREENSAVEACTIVE, SPI_GETFILTERKEYS, SPI_SETFILTERKEYS, SPI_GETTOGGLEKEYS,
                      SPI_SETTOGGLEKEYS, SPI_GETSTICKYKEYS, SPI_SETSTICKYKEYS}) {
    SCOPED_TRACE(action);
    EXPECT_TRUE(SystemParametersInfoA(action, 0, &untouched, 0));
    EXPECT_EQ(untouched, 5);
  }
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &untouched, 0));
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETWORKAREA, 0, nullptr, 0));
}

TEST_F(Win32ServicesTest, TheWorkAreaIsTheScreensPlaceForWindows) {
  RECT area{};
  // This check has to come before the module is added, since it needs a display manager without a
  // screen.
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) << "no display module, no screen";
  displayhost::SetDisplays({displayhost::Display{1, CGRect{{0, 0}, {1024, 768}}}});
  CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, new CDMModuleCG);
  CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
  Rect expected{};
  // The expected top is asked of the window positioning call and not fixed as a number; the other
  // three edges are those of the 1024 by 768 display.
  ASSERT_EQ(GetAvailableWindowPositioningBounds(GetMainDevice(), &expected), noErr);
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(area.left, 0);
  EXPECT_EQ(area.top, expected.top);
  EXPECT_EQ(area.right, 1024);
  EXPECT_EQ(area.bottom, 768);
  // Taken out again so that a later test does not find this module registered.
  CDisplayManager::RemoveDMModule(kCDMModuleTypeCoreGraphics);
}

}  // namespace
}  // namespace win32test
