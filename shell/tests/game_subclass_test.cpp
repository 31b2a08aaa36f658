// The game's subclass: its properties, the Mac types of created files, the
// modules loaded around the game, and Finder open requests.
#include <filesystem>

#include "CHWindow.h"
#include "CHWindowClass.h"
#include "CQuorvinGame.h"
#include "GameEntries.h"
#include "WinClasses.h"
#include "WinMessages.h"
#include "alert_capture.h"
#include "cwframe.h"
#include "menu_bar.h"
#include "carbon_test_support.h"
#include "window_test_support.h"
#include "shell_test_support.h"

namespace {

// Checks how the game object answers the shell: property codes, file types, running the game with
// its modules, and files opened from the Finder. CheckedGame stands in where the real game would
// start or refuse a file, and passes other property codes on to CQuorvinGame. Window procedures
// and the WinMain replacement carry no test object, so they report through globals that the
// fixtures reset before each test. The open tests need an application window in hWndApp, since the
// load command is sent there and its menu state is read from that window's frame record.
TEST(GameProperties, TheGameAnswersItsOwnAndFallsThroughToTheShells) {
  CQuorvinGame game;
  struct Text {
    const char* code;
    const char* expected;  // null: unanswered
  };
  const Text texts[] = {
      {"cnam", "Brevane"},
      {"pnam", "Quorvin"},
      {"regk", "Software\\Brevane\\Quorvin\\Setup"},
      {"afan", "Data"},
      {"dreg", "Mac/Mac Defaults"},
      {"mspt", "Mac/Language/%s/Mac Strings"},
      {"fnfe", "quorvin"},
      {"fnfu", "quorvin"},
      {"pcod", "QVRS"},
      {"cdpt", nullptr},
      {"splp", nullptr},
  };
  for (const Text& t : texts) {
    // ShellCode takes an array of five characters by reference, so the pointer is cast back to
    // one. Each code in the tables must therefore be exactly four characters long.
    const char* answer = game.GetPropertyString(ShellCode(reinterpret_cast<const char(&)[5]>(*t.code)));
    if (t.expected == nullptr) {
      EXPECT_EQ(answer, nullptr) << t.code;
    } else {
      ASSERT_NE(answer, nullptr) << t.code;
      EXPECT_STREQ(answer, t.expected) << t.code;
    }
  }
  struct Number {
    const char* code;
    long expected;
  };
  const Number numbers[] = {
      {"doct", long(ShellCode("????"))}, {"appt", long(ShellCode("Qvrs"))}, {"dwnw", 800}, {"dwnh", 600}, {"dvid", 16},
      {"dmdl", 1}, {"isfs", 0}, {"itun", 0}, {"icht", 0}, {"erst", 1000}, {"gert", 0}, {"nocl", 0}, {"rosx", 0x1040},
      {"rqtm", 0x300}, {"cpum", 0}, {"pram", 0}, {"minv", 0x400000}, {"recv", 0x1000000}, {"spav", 0x200000},
      {"rtvr", 0x400000}, {"stfe", 6}, {"spst", 1008}, {"upda", 0}, {"test", 0}, {"texo", 0x500}, {"rprm", 0},
      {"dmou", 0}, {"rwvk", 0}, {"pbby", 64}, {"dvby", 90}, {"grid", 22}, {"abou", 41}, {"sbar", 16},
  };
  for (const Number& n : numbers) {
    EXPECT_EQ(game.GetPropertyNumber(ShellCode(reinterpret_cast<const char(&)[5]>(*n.code))), n.expected) << n.code;
  }
  // The shell gets the game's entry point through this property. CheckedGame below relies on that
  // to put its own function in place.
  EXPECT_EQ(game.GetPropertyData(ShellCode("main")), reinterpret_cast<void*>(&WinMain));
  EXPECT_NE(game.GetPropertyData(ShellCode("dclb")), nullptr);
}

TEST(GameProperties, TheTestPanelNeedsTheLiteralSwitchOnTheBuiltCommandLine) {
  shelltest::ShellFixture fixture;
  CQuorvinGame game;
  // The longer word -showtestpanels must not count as the switch. The property follows the command
  // line built by InitialiseCommandLine, so that call is repeated after each change.
  shelltest::ShellFixture::SetCommandLine("-showtestpanels -grhost");
  game.InitialiseCommandLine();
  EXPECT_EQ(game.GetPropertyNumber(ShellCode("test")), 0);
  shelltest::ShellFixture::SetCommandLine("-grhost -showtestpanel");
  game.InitialiseCommandLine();
  EXPECT_EQ(game.GetPropertyNumber(ShellCode("test")), 1);
  // With the flag off, the switch is still on the command line set above but no longer counts.
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, shelltest::kGameKey, "GameUseCommandLine", false);
  game.InitialiseCommandLine();
  EXPECT_EQ(game.GetPropertyNumber(ShellCode("test")), 0);
}

TEST(TypeCreator, CreatedFilesTakeTheirTypeFromTheExtension) {
  struct Case {
    const char* name;
    const char* type;
    const char* creator;
  };
  const Case cases[] = {
      {"Partie.QVG", "Cqvg", "Qvrs"}, {"t.qvt", "Cqvt", "Qvrs"},     {"b.OBK", "Cobk", "Qvrs"},
      {"p.pgn", "Cpgn", "Qvrs"},     {"Notes.TXT", "TEXT", "????"}, {"i.bmp", "BMPf", "????"},
      {"x.dat", "????", "Qvrs"},     {"sans extension", "????", "Qvrs"},
  };
  for (const Case& c : cases) {
    // Type and creator go in with defaults and are changed only for known extensions. Thus x.dat
    // keeps both, while Notes.TXT gets a new type and loses the game's creator. Letter case in the
    // extension doesn't matter.
    OSType type = ShellCode("????"), creator = ShellCode("Qvrs");
    CQuorvinGame::TypeCreatorProc(CFile(CString("/tmp/") + CString(c.name), kCFURLPOSIXPathStyle), type, creator);
    EXPECT_EQ(type, ShellCode(reinterpret_cast<const char(&)[5]>(*c.type))) << c.name;
    EXPECT_EQ(creator, ShellCode(reinterpret_cast<const char(&)[5]>(*c.creator))) << c.name;
  }
}

// The game run by RunSelf: what it found loaded.
struct GameRunSeen {
  bool ran = false;
  bool resourceModuleIsTheApplications = false;
  bool textModuleLoaded = false;
} gSeen;

// Takes the place of the game's WinMain. The modules are looked up here because the resource
// module is freed again once the game returns.
int WINAPI CheckingWinMain(HINSTANCE instance, HINSTANCE, char*, int) {
  gSeen.ran = true;
  // The instance passed in must be the resource module, and asking for the application's own
  // module with a null name must give the same handle.
  gSeen.resourceModuleIsTheApplications =
      instance == GetModuleHandleA(CQuorvinGame::kResourceModule) && instance == GetModuleHandleA(nullptr);
  gSeen.textModuleLoaded = GetModuleHandleA(CQuorvinGame::kTextModule) != nullptr;
  return 0;
}

// Swaps the entry point for CheckingWinMain and counts refused files in place of the base class's
// response to them.
class CheckedGame : public CQuorvinGame {
 public:
  void* GetPropertyData(unsigned long code) override {
    return code == ShellCode("main") ? reinterpret_cast<void*>(&CheckingWinMain) : CQuorvinGame::GetPropertyData(code);
  }
  unsigned refusals = 0;

 protected:
  void RefuseOpen() override { ++refusals; }
};

// Supplies the modules as files of two bytes, so these tests are about which files are found and
// not about what is in them. Each test then removes the one it wants missing.
class ModulesTest : public wstest::WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    // The record is a global, so results of an earlier run would otherwise count for this one.
    gSeen = {};
    for (const char* name : {"ChessSnd.dll", "CTTMain.dll", "CustomGUI.dll", "MemManage.dll", "QVPrnFR.dll",
                             "QuorvinFR.dll"}) {
      fixture_.WriteData(name, "MZ");
    }
  }
  shelltest::ShellFixture fixture_;
};

TEST_F(ModulesTest, TheGameRunsWithItsModulesAndTheResourceModuleAsTheApplications) {
  CheckedGame game;
  game.RunSelf();
  EXPECT_TRUE(gSeen.ran);
  EXPECT_TRUE(gSeen.resourceModuleIsTheApplications);
  EXPECT_TRUE(gSeen.textModuleLoaded);
  EXPECT_TRUE(game.GetMissingModule().IsEmpty());
  EXPECT_EQ(GetModuleHandleA(CQuorvinGame::kResourceModule), nullptr);  // freed after the game
}

TEST_F(ModulesTest, WithoutTheTextModuleTheGameStillRuns) {
  // This is the text module. Its absence must show in the lookup without keeping the game from
  // running.
  std::filesystem::remove(fixture_.Data() / "CTTMain.dll");
  CheckedGame game;
  game.RunSelf();
  EXPECT_TRUE(gSeen.ran);
  EXPECT_FALSE(gSeen.textModuleLoaded);
}

TEST_F(ModulesTest, WithoutTheMemoryModuleTheGameNeverRunsAndTheFileIsNamed) {
  std::filesystem::remove(fixture_.Data() / "MemManage.dll");
  CheckedGame game;
  // Capturing starts before the run because the missing file is reported twice, in an alert and on
  // the error stream.
  testing::internal::CaptureStderr();
  const std::vector<std::string> alertTexts = shelltest::TextsOfTheAlertOf([&] { game.RunSelf(); });
  const std::string said = testing::internal::GetCapturedStderr();
  // Stops the test when no alert was shown, since the next line reads the first text.
  ASSERT_FALSE(alertTexts.empty());
  EXPECT_EQ(alertTexts[0], "Le fichier « MemManage.dll » est introuvable.");
  EXPECT_FALSE(gSeen.ran);
  EXPECT_EQ(game.GetMissingModule(), CString("MemManage.dll"));
  EXPECT_NE(said.find("\"MemManage.dll\""), std::string::npos) << said;
}

// The application window of the game: records the load commands it hears
// and the file each one finds.
std::vector<std::string> gLoads;

// The application window's frame record, whose menu bar holds the custom
// menu the game reads the load command's state from.
_MENUBAR gMenuBar{};
// Kept as a global because the window procedure hands out its address, which must stay valid as
// long as the window can be asked.
tag_CWDATA gFrame{};

LRESULT CALLBACK ApplicationProcedure(HWND, UINT message, WPARAM wParam, LPARAM) {
  // 0x0111 is WM_COMMAND. The file's name is read while the command is being handled, because the
  // file to open is no longer set once the opening is over.
  if (message == 0x0111 && wParam == CQuorvinGame::kLoadGameCommand) {
    gLoads.push_back(CQuorvinGame::GetFileToOpen().GetFileName().GetUTF8());
  }
  if (message == kFrameRecordRequest) return reinterpret_cast<LRESULT>(&gFrame);
  return 0;
}

// Sets up a Carbon window that also has a Win32 window class and procedure, and makes it the
// application window. Frame and menu bar start empty, so a test that sets no menu has no load
// command.
class OpenDocumentsTest : public carbontest::FakeClockTest {
 protected:
  void SetUp() override {
    gLoads.clear();
    WNDCLASSA record{};
    record.lpfnWndProc = ApplicationProcedure;
    record.lpszClassName = "OpenDocumentsTest";
    ASSERT_NE(RegisterClassA(&record), 0);
    const Rect content{100, 50, 400, 450};
    WindowRef carbonWindow = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &carbonWindow), 0);
    auto* windowClass = CHWindowClass::FindClass(nullptr, CWinResourceID("OpenDocumentsTest"));
    window_ = new CHWindow(carbonWindow, windowClass, false);
    // Connects the window to ApplicationProcedure through its class, so that commands sent to
    // hWndApp are recorded.
    window_->SetValue(GWL_WNDPROC, reinterpret_cast<LONG_PTR>(windowClass->GetWindowProcedure()->GetValue()), false);
    hWndApp = window_->GetHWND();
    gFrame = tag_CWDATA{};
    gMenuBar = _MENUBAR{};
  }
  void TearDown() override {
    // Only some tests create a menu, so the handle may still be null here. The window is released
    // before its class is unregistered, since a class in use can't be removed.
    cmDestroyMenu(gMenuBar.menu);
    gMenuBar.menu = nullptr;
    hWndApp = nullptr;
    window_->Release();
    UnregisterClassA("OpenDocumentsTest", nullptr);
    FakeClockTest::TearDown();
  }
  // Gives the application window a menu whose one item is the load
  // command, in the given state (MF_GRAYED, MF_DISABLED or 0).
  static void SetLoadCommandState(UINT state) {
    // Drops the menu of an earlier call first, so a test can go through several states in a row.
    cmDestroyMenu(gMenuBar.menu);
    gMenuBar.menu = cmCreatePopupMenu();
    ASSERT_EQ(cmAppendMenu(gMenuBar.menu, state, CQuorvinGame::kLoadGameCommand, "&Charger"), 1);
    gFrame.menuBar = &gMenuBar;
  }
  void OpenThree(CQuorvinGame& game) {
    for (const char* name : {"un.qvg", "deux.qvg", "trois.qvg"}) {
      game.DoOpenFile(CFile(CString("/tmp/") + CString(name), kCFURLPOSIXPathStyle));
    }
  }
  CHWindow* window_ = nullptr;
};

TEST_F(OpenDocumentsTest, EachOpenedFileIsOneLoadCommandInOrder) {
  SetLoadCommandState(0);
  CheckedGame game;
  OpenThree(game);
  EXPECT_EQ(gLoads, (std::vector<std::string>{"un.qvg", "deux.qvg", "trois.qvg"}));
  EXPECT_EQ(game.refusals, 0u);
  // After the last file nothing may be left waiting to be opened.
  EXPECT_FALSE(CQuorvinGame::GetFileToOpen().IsSpecified());
}

TEST_F(OpenDocumentsTest, ADisabledOrMissingLoadCommandRefusesEachFile) {
  CheckedGame game;
  // Three rounds of three files give the 9 refusals expected below: without a menu, with the
  // command disabled and with it greyed. None of them may reach the window as a load command.
  OpenThree(game);  // no such item
  SetLoadCommandState(MF_DISABLED);
  OpenThree(game);
  SetLoadCommandState(MF_GRAYED);
  OpenThree(game);
  EXPECT_TRUE(gLoads.empty());
  EXPECT_EQ(game.refusals, 9u);
}

}  // namespace
