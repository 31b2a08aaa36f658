// The application window in the test's process, made as the start makes it
// (GUI set-up, window manager, the skinned frame of menu 27 with its status
// bar): its window procedure as a message table, the close sequence asked
// by the game, the safe rectangle for a stored place that does not fit, and
// the room menu switch. The close question is answered on a real display
// (display/app_window_close_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWindowManager.h"
#include "Displays.h"
#include "MacWindows.h"
#include "WinClasses.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "WindowSystem.h"
#include "app_window.h"
#include "cmenu.h"
#include "cwframe.h"
#include "environment.h"
#include "frame_test_support.h"
#include "gui_setup.h"
#include "main_loop.h"
#include "menu_bar.h"
#include "sound.h"
#include "iva.h"
#include "startup_standins.h"
#include "task_lists.h"
#include "window_manager.h"

namespace {

constexpr UINT kRetakeSound = 0x810E;
// 0x8110 is 33040 in decimal, the form in which gHeard shows it.
constexpr UINT kActivation = 0x8110;
constexpr UINT kRoomRectRequest = 0x830F;
constexpr UINT kFrameEvent = 0x8503;
constexpr WPARAM kScreenSave = 0xF140;
constexpr const char* kToolClass = "AppWindowTestTool";

// What the managed test windows heard, as "message:wParam".
std::vector<std::string> gHeard;

// Records the four messages the tests follow and leaves the others to the default procedure. The
// 77 for a key press is a marker: when the sender at the application window gets it back, the
// board window's answer has been passed on.
LRESULT CALLBACK ToolProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kActivation || message == WM_KEYDOWN || message == WM_CHAR || message == WM_MOUSEWHEEL) {
    gHeard.push_back(std::to_string(message) + ":" + std::to_string(wParam));
    return message == WM_KEYDOWN ? 77 : 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Takes command 500 and refuses the others, so a test can see both a command that stops at the
// room and one that goes on to the dispatch.
int RoomHandler(HWND, WPARAM command, LPARAM) { return LOWORD(command) == 500 ? 1 : 0; }

class AppWindowTest : public testing::Test {
 protected:
  // A failed ASSERT here skips the test body but not TearDown. The globals at the end outlive a
  // test, so each test starts with them reset.
  void SetUp() override {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 1024)}});
    wshost::RouteInputToWindows(true);
    folder_.LinkBuilt("GUIResourceFR.dll");
    ASSERT_NE(CustomWindowsLibraryInit(nullptr), 0);
    ASSERT_TRUE(cmMenuLibraryInit(nullptr));
    mwInitWindowManagement();
    ASSERT_NE(initGUI(), nullptr);
    ASSERT_EQ(registerAppWindow(), 1);
    WNDCLASSA tool{};
    tool.lpfnWndProc = &ToolProc;
    tool.lpszClassName = kToolClass;
    ASSERT_NE(RegisterClassA(&tool), 0);
    gHeard.clear();
    gShutdown = 0;
    pfnRoomMenuHandler = nullptr;
  }
  // Windows go before their classes, because a class with a window still open cannot be
  // unregistered, and the queue is emptied so that a leftover message such as WM_QUIT does not
  // reach the next test. hWndApp is null here when a close during the test has cleared it.
  void TearDown() override {
    if (hWndApp != nullptr) DestroyWindow(hWndApp);
    for (HWND window : tools_) DestroyWindow(window);
    DrainQueue();
    UnregisterClassA(kToolClass, nullptr);
    unregisterAppWindow();
    shutdownGUI(hInstApp);
    cmMenuLibraryDestroy(nullptr);
    UnregisterClassA(kCwDialogClassName, nullptr);
    mwInitWindowManagement();
    wshost::RouteInputToWindows(false);
    nGameExecState = 0;
  }
  // Makes a window and registers it with the window manager under the id, so the application
  // window finds it as that managed window. It stays in tools_ for TearDown to destroy.
  HWND Tool(int id) {
    HWND window = CreateWindowExA(0, kToolClass, "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    mwWindowInfo(kMwRegister, id, reinterpret_cast<LONG_PTR>(window));
    tools_.push_back(window);
    return window;
  }
  // The messages waiting in the queue, removed.
  static std::vector<UINT> DrainQueue() {
    std::vector<UINT> messages;
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) messages.push_back(msg.message);
    return messages;
  }
  static bool Called(const std::string& call) {
    return std::find(standinCalls().begin(), standinCalls().end(), call) != standinCalls().end();
  }
  static int Count(const std::string& call) {
    return static_cast<int>(std::count(standinCalls().begin(), standinCalls().end(), call));
  }

  frametest::AppFolder folder_;
  std::vector<HWND> tools_;
};

TEST_F(AppWindowTest, TheWindowIsTheSkinnedFrameOfMenu27TitledString1) {
  ASSERT_NE(createAppWindow(), nullptr);
  char title[64] = "";
  GetWindowTextA(hWndApp, title, sizeof title);
  EXPECT_STREQ(title, "Quorvin");
  EXPECT_EQ(mwGetWindow(kMwApplication), hWndApp) << "registered on WM_CREATE";
  const tag_CWDATA* frame = cwFrameData(hWndApp);
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(frame->statusBar, nullptr);
  EXPECT_NE(frame->menuBar, nullptr);
  EXPECT_EQ(hCWStartupMenu, cmGetMenu(hWndApp));
  // Only the return value counts: FALSE makes the number a command id rather than a position, so
  // true means the menu has that command.
  MENUITEMINFOA item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_STATE;
  EXPECT_TRUE(cmGetMenuItemInfo(hCWStartupMenu, 40011, FALSE, &item)) << "Quit";
  EXPECT_TRUE(cmGetMenuItemInfo(hCWStartupMenu, 40217, FALSE, &item)) << "the last command of the dispatch";
  EXPECT_EQ(findAppWindow(), hWndApp);
  RECT place{};
  GetWindowRect(hWndApp, &place);
  EXPECT_EQ(place.right - place.left, 800) << "no stored place: the safe 800 x 600";
  EXPECT_EQ(mwGetSafe(), 1);
}

TEST_F(AppWindowTest, AStoredPlaceLargerThanTheScreenGivesTheSafeWindowAtTheOrigin) {
  // Rows 1 and 2 are larger than their screens and row 4 has its right edge at 400, left of its
  // left edge at 500, so they fall back to the safe window. Row 3 ends at 1010 and 820, inside
  // 1280 x 1024, so its place is kept and safe is 0.
  const struct {
    int screenWidth, screenHeight;
    RECT stored;
    RECT expected;
    int safe;
  } cases[] = {
      {1024, 768, {0, 0, 2000, 1500}, {0, 0, 800, 600}, 1},
      {1000, 700, {0, 0, 2000, 1500}, {0, 0, 800, 557}, 1},
      {1280, 1024, {10, 20, 1010, 820}, {10, 20, 1010, 820}, 0},
      {1280, 1024, {500, 500, 400, 400}, {0, 0, 800, 600}, 1},  // inverted: empty
  };
  for (const auto& c : cases) {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, c.screenWidth, c.screenHeight)}});
    mwInitWindowManagement();
    mwGetRoomLayout(0)->windows[kMwApplication].rect = c.stored;
    ASSERT_NE(createAppWindow(), nullptr);
    RECT place{};
    GetWindowRect(hWndApp, &place);
    EXPECT_EQ(place.left, c.expected.left) << c.screenWidth;
    EXPECT_EQ(place.top, c.expected.top) << c.screenWidth;
    EXPECT_EQ(place.right - place.left, c.expected.right - c.expected.left) << c.screenWidth;
    EXPECT_EQ(place.bottom - place.top, c.expected.bottom - c.expected.top) << c.screenWidth;
    EXPECT_EQ(mwGetSafe(), c.safe) << c.screenWidth;
    DestroyWindow(hWndApp);
    DrainQueue();
  }
}

TEST_F(AppWindowTest, TheMessageTable) {
  ASSERT_NE(createAppWindow(), nullptr);
  HWND window = hWndApp;
  // Zeroed, so the sizes checked below can only come from the window's answer. The largest equals
  // the display made in SetUp.
  MINMAXINFO sizes{};
  EXPECT_EQ(SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&sizes)), 0);
  EXPECT_EQ(sizes.ptMinTrackSize.x, 320);
  EXPECT_EQ(sizes.ptMinTrackSize.y, 280);
  EXPECT_EQ(sizes.ptMaxTrackSize.x, 1280);
  EXPECT_EQ(sizes.ptMaxTrackSize.y, 1024);

  EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, kScreenSave, 0), 1) << "no screen saver";
  // Has to come before the board tool exists: the same key gives 0 now and 77 afterwards, and only
  // the second is recorded.
  EXPECT_EQ(SendMessageA(window, WM_KEYDOWN, 'A', 0), 0) << "no board window";
  Tool(kMwBoard);
  EXPECT_EQ(SendMessageA(window, WM_KEYDOWN, 'A', 0), 77) << "the board window's answer";
  EXPECT_EQ(SendMessageA(window, WM_CHAR, 'a', 0), 0);
  // The high word of wParam is the wheel movement, 120 for one notch: 120 x 65536 = 7864320, the
  // number expected in gHeard.
  EXPECT_EQ(SendMessageA(window, WM_MOUSEWHEEL, 120u << 16, 0), 0);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"256:65", "258:97", "522:7864320"}));

  // The request passes a RECT to fill in lParam and gets that same pointer back; a null one gets
  // 0. The right edge of 3 shows that the stored room rectangle was copied.
  mwGetRoomLayout(0)->windows[kMwRoom].rect = RECT{1, 2, 3, 4};
  RECT room{};
  EXPECT_EQ(SendMessageA(window, kRoomRectRequest, 0, reinterpret_cast<LPARAM>(&room)), reinterpret_cast<LRESULT>(&room));
  EXPECT_EQ(room.right, 3);
  EXPECT_EQ(SendMessageA(window, kRoomRectRequest, 0, 0), 0);

  // The frame's notifications: kinds above 9 are taken; a close from the
  // caption is taken only with the window-close sound on.
  for (WPARAM kind : {0u, 1u, 2u, 3u, 5u, 9u}) EXPECT_EQ(SendMessageA(window, kFrameEvent, kind, 0), 0) << kind;
  for (WPARAM kind : {10u, 200u}) EXPECT_EQ(SendMessageA(window, kFrameEvent, kind, 0), 1) << kind;

  // Commands: the room's handler first, 40011 closes, others dispatched:
  // 11 turns the board (0x810D posted to the managed windows).
  pfnRoomMenuHandler = &RoomHandler;
  DrainQueue();
  SendMessageA(window, WM_COMMAND, 500, 0);
  EXPECT_TRUE(DrainQueue().empty()) << "the room took it";
  SendMessageA(window, WM_COMMAND, 11, 0);
  EXPECT_EQ(DrainQueue(), (std::vector<UINT>{0x810D}));

  // The system menu's close asks through WM_CLOSE.
  DrainQueue();
  EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  MSG posted{};
  // The close is posted, not carried out at once. Taking it from the queue here keeps it from
  // being dispatched, which would ask the question.
  ASSERT_TRUE(PeekMessageA(&posted, window, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  EXPECT_EQ(posted.lParam, 0) << "asked";
}

// The sound device as the sound module sees it: how often it was given up
// and taken back, and whether taking it back is refused.
int gReleases = 0;
int gReacquires = 0;
// Read at each call, so the test can change the device's answer between two retries.
bool gReacquireRefused = false;

TEST_F(AppWindowTest, ActivationBothWaysTellsTheManagedWindowsAndRetakesTheSound) {
  gReleases = gReacquires = 0;
  gReacquireRefused = false;
  // Lambdas without captures turn into plain function pointers, which is why the counters are
  // globals. The comma operator counts the call first and then gives the result, 1 for accepted or
  // 0 for refused.
  soundSetDeviceCalls({nullptr, [](Wyndle::HDIGDRIVER) { return ++gReleases, Wyndle::S32{1}; },
                       [](Wyndle::HDIGDRIVER) { return ++gReacquires, Wyndle::S32{gReacquireRefused ? 0 : 1}; }});
  ASSERT_EQ(soundInit(1), 1);
  ASSERT_NE(createAppWindow(), nullptr);
  ASSERT_EQ(initAppEnvironment(), 1);
  Tool(6);
  Tool(kMwBoard);
  SendMessageA(hWndApp, WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(envIsAppActive(), 0);
  EXPECT_EQ(gReleases, 1) << "the device given up";
  // The sound device refuses twice: the retry is posted again each time.
  gReacquireRefused = true;
  DrainQueue();
  SendMessageA(hWndApp, WM_ACTIVATEAPP, 1, 0);
  EXPECT_EQ(envIsAppActive(), 1);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"33040:0", "33040:0", "33040:1", "33040:1"}))
      << "0x8110 to the board (4) and the move list (6), both ways";
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, hWndApp, kRetakeSound, kRetakeSound, PM_REMOVE));
  DispatchMessageA(&msg);
  ASSERT_TRUE(PeekMessageA(&msg, hWndApp, kRetakeSound, kRetakeSound, PM_REMOVE)) << "reposted";
  gReacquireRefused = false;
  DispatchMessageA(&msg);
  EXPECT_FALSE(PeekMessageA(&msg, hWndApp, kRetakeSound, kRetakeSound, PM_REMOVE)) << "accepted: no more";
  // One try on activation and one at the first dispatch, both refused, then the accepted one at
  // the second dispatch: 3.
  EXPECT_EQ(gReacquires, 3);
  terminateAppEnvironment();
  soundShutdown();
  soundSetDeviceCalls({});
}

TEST_F(AppWindowTest, AnEndAskedByTheGameClosesWithoutAQuestionAndQuits) {
  ASSERT_NE(createAppWindow(), nullptr);
  DrainQueue();
  // The voice works through task lists 0 and 1, so they are made before it starts.
  for (int list : {0, 1}) ASSERT_EQ(taskListCreate(list, 0), 1);
  ASSERT_NE(startIVAWithoutHook(ivatype::kNoArchive, "{D:600000}"), nullptr);
  // An lParam of 1 marks a close asked by the game; the system menu's close carries 0 and asks
  // first.
  EXPECT_EQ(SendMessageA(hWndApp, WM_CLOSE, 0, 1), 0);
  EXPECT_EQ(hWndApp, nullptr) << "destroyed";
  EXPECT_EQ(gShutdown, 1);
  EXPECT_EQ(nGameExecState, -1) << "the game loop stopped";
  EXPECT_FALSE(Called("enableAppInterface 0")) << "no question";
  EXPECT_EQ(getCurrentIVA(), nullptr) << "the voice was stopped";
  // The slots are global, and taskListCreate answers 0 for a slot still taken.
  for (int list : {0, 1}) taskListDestroy(list);
  EXPECT_TRUE(Called("internetRoomDisconnect 1"));
  const std::vector<UINT> queued = DrainQueue();
  EXPECT_NE(std::find(queued.begin(), queued.end(), WM_QUIT), queued.end()) << "WM_DESTROY posted WM_QUIT";
}

TEST_F(AppWindowTest, ARoomMenuNeedsAHandler) {
  ASSERT_NE(createAppWindow(), nullptr);
  // A second copy of menu 27: same contents, another handle, so the comparisons below tell it from
  // the start-up menu.
  HCWMENU roomMenu = cmLoadMenu(hInstApp, 27);
  ASSERT_NE(roomMenu, nullptr);
  EXPECT_EQ(setRoomSpecificMenu(roomMenu, nullptr), 0);
  EXPECT_EQ(cmGetMenu(hWndApp), hCWStartupMenu) << "nothing changed";
  EXPECT_EQ(setRoomSpecificMenu(roomMenu, &RoomHandler), 1);
  EXPECT_EQ(cmGetMenu(hWndApp), roomMenu);
  EXPECT_EQ(pfnRoomMenuHandler, &RoomHandler);
  DestroyWindow(hWndApp);  // the start-up menu is destroyed here, the room's by the frame
  DrainQueue();
}

TEST_F(AppWindowTest, TheInterfaceIsDisabledAndEnabledTogether) {
  ASSERT_NE(createAppWindow(), nullptr);
  HWND navigation = Tool(kMwNavigation);
  HWND coach = Tool(16);
  enableAppInterface(0);
  // Windows are created enabled, so without this first half the later checks would pass even if
  // enableAppInterface did nothing.
  EXPECT_FALSE(IsWindowEnabled(navigation));
  EXPECT_FALSE(IsWindowEnabled(coach));
  enableAppInterface(1);
  EXPECT_TRUE(IsWindowEnabled(navigation));
  EXPECT_TRUE(IsWindowEnabled(coach));
}

}  // namespace
