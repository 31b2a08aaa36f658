// The display side of the application object: the display options in the
// registry, the video-memory check as a table of cards, the desktop mode
// taken with "-nomonitorswitch", a changed card, the main screen's gamma
// and the game window's placement; and what the game window hears when the
// application is suspended and activated, full-screen mouse confinement
// and the application's commands.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AGLRenderer.h"
#include "CDisplayManager.h"
#include "CGDirectDisplay.h"
#include "CHWindow.h"
#include "CHWindowClass.h"
#include "CQuorvinGame.h"
#include "WinClasses.h"
#include "WinMessages.h"
#include "WinRegistry.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "alert_test_support.h"
#include "shell_test_support.h"
#include "window_test_support.h"

namespace {

using shelltest::kGameKey;
constexpr long kMiB = 0x100000;
// The test keeps its own copy of both limits; if the game's values change, the table of cards
// below has to change with them.
constexpr long kMinimum = 0x400000;      // the game's 'minv'
constexpr long kRecommended = 0x1000000;  // 'recv'

class DisplayTest : public wstest::WindowSystemTest {
 protected:
  // The window system comes up first, then the display modules, and the main device becomes the
  // screen device that the checks are later given.
  void SetUp() override {
    WindowSystemTest::SetUp();
    game_.InitialiseDisplayManagerModules();
    CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
  }
  void TearDown() override {
    aglhost::SetRenderers(aglhost::DescribeXServerRenderers());
    WindowSystemTest::TearDown();
  }
  // Replaces the renderer list with a single accelerated card of the given size. The screen device
  // is set again afterwards, so that it is taken up with the new card already in place.
  static void SetVideoMemory(long bytes) {
    aglhost::Renderer renderer;
    renderer.rendererID = kAGLRendererAcceleratedID;
    renderer.accelerated = true;
    renderer.videoMemory = static_cast<GLint>(bytes);
    aglhost::SetRenderers({renderer});
    CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
  }
  // The first lines of the alerts the action showed, each answered with
  // Return.
  template <class Action>
  static std::vector<std::string> AlertsOf(Action action) {
    std::vector<std::string> lines;
    // The same answer is queued four times, enough for up to four alerts; a test that expects
    // fewer, or none, leaves the rest unused. Each answer notes the alert's first text before
    // pressing Return, because the alert must still be open to be read.
    std::vector<alerttest::AlertScript::Action> answers(4, [&](WindowRef alert) {
      const std::vector<std::string> texts = alerttest::StaticTexts(alert);
      // An alert without text is recorded as an empty line, so the number of lines still equals
      // the number of alerts answered.
      std::string line = texts.empty() ? std::string() : texts.front();
      std::replace(line.begin(), line.end(), '\r', ' ');  // the alert breaks long lines
      lines.push_back(line);
      alerttest::PressKey(alerttest::kKeyReturn);
    });
    // The script has to exist before the action runs, since the alerts are answered from inside
    // the action; it refers to the local list, which outlives it.
    alerttest::AlertScript script(answers);
    action();
    return lines;
  }
  static DWORD Value(const char* name) { return Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kGameKey, name); }

  // Members are built in this order and destroyed in reverse, so the game lives wholly within the
  // environment the fixture sets up.
  shelltest::ShellFixture fixture_;
  CQuorvinGame game_;
};

// Whole texts are compared, after AlertsOf has turned line breaks into spaces, so any change of
// wording fails the tests that expect them.
const std::string kBelowMinimum = "La mémoire vidéo de votre carte graphique est insuffisante.";
const std::string kBelowRecommended = "La mémoire vidéo de votre carte graphique est limitée.";
const std::string kUnknown = "La quantité de mémoire vidéo ne peut pas être déterminée.";
const std::string kModeTooLarge = "Ce mode d'affichage demande plus de mémoire vidéo que votre carte n'en possède.";

TEST_F(DisplayTest, OptionsStartFromTheGamesDefaultsAndRoundTrip) {
  VideoOptions options;
  // Nothing has been saved yet, so loading has to supply the defaults by itself.
  game_.LoadDisplayOptions(options);
  EXPECT_EQ(options, (VideoOptions{0, 0, 800, 600, 16, 0, 0}));
  game_.SaveDefaultDisplayOptions(false);
  EXPECT_EQ(Value("ScreenW"), 800u);
  EXPECT_TRUE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "RestoreResOnSuspend"));
  EXPECT_TRUE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, "Software\\Vexilon\\DirectDraw\\Config", "BlankAllScreens"));
  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, "Software\\Vexilon\\Direct3D\\Config", "FSAALevel"), 0u);

  // Every field but the second differs from its default, so a value lost on the way to or from the
  // registry shows up in the comparison. 60 << 16 is 3932160 and checks that a number wider than
  // 16 bits survives.
  const VideoOptions chosen{1, 0, 1024, 768, 32, 60 << 16, 2};
  game_.SaveDisplayOptions(chosen);
  game_.LoadDisplayOptions(options);
  EXPECT_EQ(options, chosen);
  game_.SaveDefaultDisplayOptions(false);  // present values stay
  EXPECT_EQ(Value("ScreenW"), 1024u);
  // The argument decides about values already present: false fills only the gaps, so 1024 stayed
  // above, while true overwrites and brings back 800.
  game_.SaveDefaultDisplayOptions(true);
  EXPECT_EQ(Value("ScreenW"), 800u);
}

// One card and command line with the expected outcome: the first text of each alert in order, and
// the check's result, which is 0 when the game may go on.
struct VRAMCase {
  const char* name;
  long videoMemory;
  const char* switches;
  std::vector<std::string> alerts;
  int result;
};

class VRAMTest : public DisplayTest, public testing::WithParamInterface<VRAMCase> {};

TEST_P(VRAMTest, TheVideoMemoryPicksTheAlert) {
  const VRAMCase& test = GetParam();
  // The card and the parsed switches must both be in place before the check runs, as either can
  // change which alert appears.
  SetVideoMemory(test.videoMemory);
  shelltest::ShellFixture::SetCommandLine(test.switches);
  game_.InitialiseCommandLine();
  int result = 0;
  EXPECT_EQ(AlertsOf([&] { result = game_.CheckDisplayVRAM(CDisplayManager::GetScreenDevice()); }), test.alerts);
  EXPECT_EQ(result, test.result);
}

// A card may fall short of a limit by just under one MiB. The minimum of 0x400000 less one MiB is
// 3145728: exactly that much is refused, and 3145729 passes with only the lesser warning. Likewise
// 15728641 bytes already count as the recommended 16 MiB. A size of 0 means unknown and is refused
// with an alert of its own, unless the check is switched off.
INSTANTIATE_TEST_SUITE_P(
    Cards, VRAMTest,
    testing::Values(VRAMCase{"AtMinimumLessOneMiB", kMinimum - kMiB, "", {kBelowMinimum}, -27},
                    VRAMCase{"OneByteMore", kMinimum - kMiB + 1, "", {kBelowRecommended}, 0},
                    VRAMCase{"OneByteMoreWithoutWarning", kMinimum - kMiB + 1, "-nolowvramwarning", {}, 0},
                    VRAMCase{"Recommended", kRecommended - kMiB + 1, "", {}, 0},
                    VRAMCase{"Unknown", 0, "", {kUnknown}, -27},
                    VRAMCase{"NoCheck", 0, "-novramcheck", {}, 0}),
    [](const testing::TestParamInfo<VRAMCase>& info) { return std::string(info.param.name); });

TEST_F(DisplayTest, TooLittleMemoryStillRunsWhenTheUserSaysSo) {
  SetVideoMemory(kMiB);
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "RunEvenIfNotEnoughVRAM", true);
  // Starts at -1, so that the 0 expected below can only come from the check. The flag changes the
  // result and not the alert, which is still shown.
  int result = -1;
  EXPECT_EQ(AlertsOf([&] { result = game_.CheckDisplayVRAM(CDisplayManager::GetScreenDevice()); }),
            std::vector<std::string>{kBelowMinimum});
  EXPECT_EQ(result, 0);
}

TEST_F(DisplayTest, OnlyAChosenModeIsFittedAndAModeThatDoesNotFitIsReset) {
  SetVideoMemory(kRecommended);  // 800 x 600 x 16 fits whatever the spare; 2048 x 2048 x 32 does not
  // No mode has been stored at this point, so there is nothing to fit and no alert.
  EXPECT_TRUE(AlertsOf([&] { game_.CheckDisplayVRAM(CDisplayManager::GetScreenDevice()); }).empty());
  // At four bytes a pixel, 2048 x 2048 takes 16777216 bytes, all the memory of this card for a
  // single buffer. The default mode needs only 960000 bytes a buffer.
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kGameKey, "ScreenW", 2048);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kGameKey, "ScreenH", 2048);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kGameKey, "ScreenD", 32);
  EXPECT_EQ(AlertsOf([&] { game_.CheckDisplayVRAM(CDisplayManager::GetScreenDevice()); }),
            std::vector<std::string>{kModeTooLarge});
  // All three values are put back together, so no mix of the refused mode and the default remains.
  EXPECT_EQ(Value("ScreenW"), 800u);
  EXPECT_EQ(Value("ScreenH"), 600u);
  EXPECT_EQ(Value("ScreenD"), 16u);
}

TEST_F(DisplayTest, NoMonitorSwitchStoresTheDesktopModeButNotA24BitDepth) {
  displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800), 24}});
  // The display list has just been replaced, so the screen device is taken again from the new main
  // device.
  CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
  shelltest::ShellFixture::SetCommandLine("-nomonitorswitch");
  game_.InitialiseCommandLine();
  EXPECT_EQ(game_.CheckDisplayRes(), 0);
  EXPECT_EQ(Value("ScreenW"), 1280u);
  EXPECT_EQ(Value("ScreenH"), 800u);
  // Tests for a missing value, since reading the number could not tell a missing depth from a
  // stored one.
  EXPECT_FALSE(Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, kGameKey, "ScreenD"));
}

TEST_F(DisplayTest, AChangedRendererDeletesTheOpenGLSwitches) {
  SetVideoMemory(kRecommended);
  // The first call records the card's identity, which later calls compare with the card they find.
  // The switches are set only after it, so that the second call meets them with an unchanged card.
  EXPECT_EQ(game_.InitialiseDisplay(), 0);
  for (const char* name : {"UseVBO", "UsePLVP", "UseCOpenGLTexture"}) {
    Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, kGameKey, name, true);
  }
  game_.InitialiseDisplay();  // the same card: the switches stay
  EXPECT_TRUE(Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, kGameKey, "UseVBO"));
  // Altering the stored name has the same effect as changing the card: the next call finds a
  // difference and deletes the switches.
  Wyndle::SetRegistryString(HKEY_CURRENT_USER, kGameKey, "CardRenderer", CString("Another renderer"));
  game_.InitialiseDisplay();
  for (const char* name : {"UseVBO", "UsePLVP", "UseCOpenGLTexture"}) {
    EXPECT_FALSE(Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, kGameKey, name)) << name;
  }
  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, "Software\\Wyndle\\Config", "InitialWindowBackgroundColor"), 0u);
}

TEST_F(DisplayTest, TheGammaTableIsSavedOnceAndRestored) {
  EXPECT_EQ(game_.RestoreDisplayGammaTable(), 0);  // nothing saved yet: nothing asked
  EXPECT_TRUE(displayhost::GetRequests().transfers.empty());
  EXPECT_EQ(game_.SaveDisplayGammaTable(), 0);
  game_.SetGameGamma(1.8f);
  // The gamma has been changed since the first save; a second save that took the table again would
  // keep the game's gamma in place of the desktop's.
  EXPECT_EQ(game_.SaveDisplayGammaTable(), 0);  // saved once a run
  // Drops the requests made so far, among them any from setting the game's gamma, so that the one
  // counted below belongs to the restore.
  displayhost::ClearRequests();
  // The X server keeps its gamma: the request is recorded (and refused).
  game_.RestoreDisplayGammaTable();
  const auto& transfers = displayhost::GetRequests().transfers;
  ASSERT_EQ(transfers.size(), 1u);
  EXPECT_FALSE(transfers[0].carriedOut);
  EXPECT_EQ(transfers[0].display, CGMainDisplayID());
}

// The game window: marked, placed below the menu bar, told it is active.
class GameWindowTest : public DisplayTest {
 protected:
  // Leaves everything to the default procedure; the tests look at the message queue and not at
  // what arrives here.
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  void SetUp() override {
    DisplayTest::SetUp();
    WNDCLASSA record{};
    record.lpfnWndProc = Procedure;
    record.lpszClassName = "GameWindowTest";
    // Registration returns 0 on failure, for instance when the class name is still taken by an
    // earlier test.
    ASSERT_NE(RegisterClassA(&record), 0);
    handle_ = CreateWindowExA(0, "GameWindowTest", "Quorvin", WS_CAPTION, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(handle_, nullptr);
    // The same window under both its names: the HWND for the Win32 calls and the WindowRef for the
    // game.
    window_ = Wyndle::GetWindowRef(handle_);
  }
  // The window goes first, because Win32 refuses to unregister a class while a window of it
  // exists. Each test registers the name anew.
  void TearDown() override {
    DestroyWindow(handle_);
    UnregisterClassA("GameWindowTest", nullptr);
    DisplayTest::TearDown();
  }
  // Returns the numbers of the messages waiting for this window, oldest first, and removes them.
  // Tests also call it just to empty the queue before the step they check.
  std::vector<UINT> Posted() const {
    std::vector<UINT> posted;
    MSG message{};
    while (PeekMessageA(&message, handle_, 0, 0, PM_REMOVE)) posted.push_back(message.message);
    return posted;
  }
  HWND handle_ = nullptr;
  WindowRef window_ = nullptr;
};

TEST_F(GameWindowTest, TheWindowIsMarkedPlacedAndToldItIsActive) {
  game_.SetFullScreen(false);
  // Discards what creating the window has posted, so that the list below holds only what
  // SetGameWindow causes.
  Posted();
  CMacGame::SetGameWindow(window_, true);
  EXPECT_EQ(CMacGame::GetGameWindow(), window_);
  // The property marks the game's own window with 1; ActivationTest below uses 2 for render
  // windows.
  EXPECT_EQ(Wyndle::GetWindowProperty(window_, ShellCode("ousa")), 1u);
  RECT placed{};
  GetWindowRect(handle_, &placed);
  EXPECT_EQ(placed.left, 10);
  EXPECT_EQ(placed.top, 30 + 22);
  const std::vector<UINT> posted = Posted();
  EXPECT_EQ(posted, (std::vector<UINT>{0x05, 0x06, 0x1C}));
}

// A windowed game places its window once: a second call leaves a window
// the user moved where it is; the next game (the next run) places it again.
TEST_F(GameWindowTest, AWindowedGamePlacesItsWindowOnceAndTheNextGameAgain) {
  game_.SetFullScreen(false);
  CMacGame::SetGameWindow(window_, true);
  RECT placed{};
  GetWindowRect(handle_, &placed);
  EXPECT_EQ(placed.left, 10);
  // Stands for the user's move; the flags leave stacking order and activation alone, so only the
  // position changes.
  SetWindowPos(handle_, nullptr, 200, 250, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
  CMacGame::SetGameWindow(window_, true);
  GetWindowRect(handle_, &placed);
  EXPECT_EQ(placed.left, 200) << "placed once";
  {
    // Building another game is enough to allow a new placement, even though game_ still exists.
    CQuorvinGame next;
    next.SetFullScreen(false);
    CMacGame::SetGameWindow(window_, true);
    GetWindowRect(handle_, &placed);
    EXPECT_EQ(placed.left, 10) << "the next game places it";
    EXPECT_EQ(placed.top, 30 + 22);
  }
}

// Activation and suspension.
class ActivationTest : public GameWindowTest {
 protected:
  void SetUp() override {
    GameWindowTest::SetUp();
    game_.SetFullScreen(false);
    // The window is shown first, so that the later visibility checks can notice it being hidden.
    Wyndle::ShowWindow(handle_, SW_SHOW);
    CMacGame::SetGameWindow(window_, false);
    Posted();
  }
  // Hands the event straight to the game, so the status is the game's own answer. -9874 leaves the
  // event to the standard handler, even where the game has acted on it.
  OSStatus SendApplicationEvent(std::uint32_t kind) {
    CCarbonEvent event(kEventClassApplication, kind);
    return game_.DoAppEvent(event);
  }
  // Attributes default to 0, a command from outside the menus; kHICommandFromMenu marks one chosen
  // from a menu.
  OSStatus SendCommand(UInt32 command, UInt32 attributes = 0) {
    CCarbonEvent event(kEventClassCommand, kEventCommandProcess);
    HICommandExtended record{};
    record.commandID = command;
    record.attributes = attributes;
    event.SetParameter(kEventParamDirectObject, typeHICommand, sizeof record, &record);
    return game_.DoAppEvent(event);
  }
};

TEST_F(ActivationTest, DeactivateAndActivatePostTheirMessagesOnce) {
  EXPECT_EQ(SendApplicationEvent(kEventAppDeactivated), -9874);
  EXPECT_TRUE(game_.IsSuspended());
  // Leaving posts the three messages of activation in reverse order, followed by 0x08. The
  // repeated event below posts nothing, because the game already counts as suspended.
  EXPECT_EQ(Posted(), (std::vector<UINT>{0x1C, 0x06, 0x05, 0x08}));
  SendApplicationEvent(kEventAppDeactivated);  // already suspended: nothing
  EXPECT_TRUE(Posted().empty());
  EXPECT_TRUE(IsWindowVisible(window_));  // the game's 'isfs' is 0: nothing is hidden
  EXPECT_EQ(SendApplicationEvent(kEventAppActivated), -9874);
  EXPECT_FALSE(game_.IsSuspended());
  EXPECT_EQ(Posted(), (std::vector<UINT>{0x05, 0x06, 0x1C}));
  SendApplicationEvent(kEventAppActivated);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(ActivationTest, RenderWindowsStayHiddenAtActivation) {
  // Both extra windows are made alike and only this one gets the property value 2, so that mark
  // alone explains why it stays hidden.
  WindowRef render = NewWindow(kDocumentWindowClass, Rect{0, 0, 64, 64}, false);
  Wyndle::SetWindowProperty(render, ShellCode("ousa"), 2);
  WindowRef plain = NewWindow(kDocumentWindowClass, Rect{0, 0, 64, 64}, false);
  SelectWindow(window_);  // the other windows lie behind the game's
  SendApplicationEvent(kEventAppDeactivated);
  SendApplicationEvent(kEventAppActivated);
  EXPECT_FALSE(IsWindowVisible(render));
  EXPECT_TRUE(IsWindowVisible(plain));  // no Win32 window: shown again
  EXPECT_TRUE(IsWindowVisible(window_));
}

TEST_F(ActivationTest, CommandsToggleFullScreenQuitAndReachTheGameMenu) {
  EXPECT_EQ(SendCommand(ShellCode("tfls")), 0);
  EXPECT_TRUE(game_.IsFullScreen());
  // The same command toggles, so sending it twice ends in the windowed state it started from.
  EXPECT_EQ(SendCommand(ShellCode("tfls")), 0);
  EXPECT_FALSE(game_.IsFullScreen());
  EXPECT_EQ(SendCommand(ShellCode("tpfl")), 0);
  EXPECT_EQ(SendCommand(ShellCode("xxxx")), -9874);
  // Quit from the menus asks the game window to close as its close box does.
  game_.SetCanQuit(true);
  // The attribute picks the path: 'quit' from a menu posts 0x112 with 0xF060, the same command
  // without it posts 0x10. Each peek removes one message, so the second finds the later quit's.
  SendCommand(ShellCode("quit"), kHICommandFromMenu);
  MSG message{};
  ASSERT_TRUE(PeekMessageA(&message, handle_, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, 0x112u);
  EXPECT_EQ(message.wParam, 0xF060u);
  // A quit from outside the menus (the program told to end) closes it
  // without asking, even while quitting is not allowed yet.
  game_.SetCanQuit(false);
  SendCommand(ShellCode("quit"));
  ASSERT_TRUE(PeekMessageA(&message, handle_, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, 0x10u);
  EXPECT_EQ(message.lParam, 1);
  // A menu item without a Win32 command is left to the standard handler.
  EXPECT_EQ(SendCommand(ShellCode("mnu1"), kHICommandFromMenu), -9874);
}

TEST_F(ActivationTest, AFullScreenMouseEventIsClampedAndForwardedOnce) {
  game_.SetFullScreen(true);
  Rect content{};
  GetWindowBounds(window_, kWindowContentRgn, &content);
  int forwarded = 0;
  CGPoint seen{};
  // Counts the mouse-downs that reach the window, which shows whether the game has passed the
  // event on.
  wstest::Recorder recorder(GetWindowEventTarget(window_), {{kEventClassMouse, kEventMouseDown}});
  CCarbonEvent event(kEventClassMouse, kEventMouseDown);
  const CGPoint outside{static_cast<CGFloat>(content.right + 50), static_cast<CGFloat>(content.bottom + 50)};
  event.SetParameter(kEventParamMouseLocation, typeHIPoint, sizeof outside, &outside);
  game_.DoAppEvent(event);
  forwarded = static_cast<int>(recorder.seen.size());
  event.GetParameter(kEventParamMouseLocation, typeHIPoint, sizeof seen, &seen);
  // Right and bottom lie just outside the content, so the last point inside is one less: with a
  // right edge of 400, a click at 450 becomes 399. The game writes the new location back into the
  // same event.
  EXPECT_EQ(seen.x, content.right - 1);
  EXPECT_EQ(seen.y, content.bottom - 1);
  EXPECT_EQ(game_.DoAppEvent(event), 0);  // 'pmhd' set: consumed, not forwarded again
  EXPECT_EQ(static_cast<int>(recorder.seen.size()), forwarded);
  // Without this check, the comparison above would also hold if neither call had forwarded
  // anything.
  EXPECT_EQ(forwarded, 1);
}

}  // namespace
