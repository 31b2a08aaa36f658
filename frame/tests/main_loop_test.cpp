// The message pump: the filters a message passes, as message sequences; the
// task lists run between messages only while tasks are enabled, list 0
// before list 1, none while the game loop is stopped and without the idle
// sleep while it runs flat out; and the switches of the accelerators, the
// game-execution state, the task count and the modeless dialog.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Displays.h"
#include "WinClasses.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinKernel.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "environment.h"
#include "main_loop.h"
#include "rooms.h"
#include "startup_standins.h"
#include "task_lists.h"
#include "win_main.h"

namespace {

constexpr UINT kKeyA = 0x41;
constexpr UINT kKeyTab = 0x09;
constexpr UINT kPing = 0x8801;

// What the recording windows received: window name and message.
std::vector<std::string> gReceived;
std::vector<std::string> gTaskTurns;

LRESULT CALLBACK Recording(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_CHAR || message == kPing) {
    const char* name = reinterpret_cast<const char*>(GetWindowLongA(window, GWL_USERDATA));
    gReceived.push_back(std::string(name != nullptr ? name : "?") + " " +
                        (message == WM_KEYDOWN ? "keydown" : message == WM_CHAR ? "char" : "ping"));
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

INT_PTR CALLBACK DialogRecording(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_CHAR || message == kPing) Recording(dialog, message, wParam, lParam);
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Takes every key-down; answers 0 for the rest.
std::vector<UINT> gAcceleratorSaw;
int TakeKeys(HWND, HACCEL, LPMSG msg) {
  gAcceleratorSaw.push_back(msg->message);
  return msg->message == WM_KEYDOWN ? 1 : 0;
}

int RecordTurn(void* context, int) {
  auto* turns = static_cast<int*>(context);
  gTaskTurns.push_back(std::to_string(turns[0]));
  if (--turns[1] == 0) PostQuitMessage(0);
  return 0;
}

class MainLoopTest : public testing::Test {
 protected:
  void SetUp() override {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    InitCommonControls();
    WNDCLASSA record{};
    record.lpfnWndProc = &Recording;
    record.lpszClassName = "MainLoopTest";
    ASSERT_NE(RegisterClassA(&record), 0);
    app_ = Window("app");
    other_ = Window("other");
    ASSERT_EQ(taskListCreate(0, 0), 1);
    ASSERT_EQ(taskListCreate(1, 0), 1);
  }
  void TearDown() override {
    mainLoopSetAcceleratorFilter(nullptr);
    hAccelerator = nullptr;
    hWndApp = nullptr;
    hMainDlg = nullptr;
    nTaskCount = 0;
    nGameExecState = 0;
    taskListDestroy(0);
    taskListDestroy(1);
    for (HWND window : {app_, other_}) DestroyWindow(window);
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    UnregisterClassA("MainLoopTest", nullptr);
    gReceived.clear();
    gTaskTurns.clear();
    gAcceleratorSaw.clear();
    standinsReset();
    MSG leftover{};
    while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  HWND Window(const char* name) {
    const HWND window = CreateWindowExA(0, "MainLoopTest", name, WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                        nullptr, nullptr);
    SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(name));
    return window;
  }
  HWND Dialog() {
    // A dialog template without items, in the Windows bytes: style
    // WS_POPUP | WS_VISIBLE, no extended style, no items, at 0,0 of
    // 100 x 50 units, no menu, class or title.
    alignas(4) static const std::uint8_t blank[] = {0, 0, 0, 0x90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                    100, 0, 50, 0, 0, 0, 0, 0, 0, 0};
    dialog_ = CreateDialogIndirectParamA(nullptr, &blank, nullptr, &DialogRecording, 0);
    SetWindowLongA(dialog_, GWL_USERDATA, reinterpret_cast<LONG_PTR>("dialog"));
    return dialog_;
  }
  // Posts a key-down to the window, a message of its own and the quit;
  // runs the pump.
  void PumpKeyTo(HWND target, UINT key) {
    PostMessageA(target, WM_KEYDOWN, key, 0);
    PostMessageA(target, kPing, 0, 0);
    PostQuitMessage(0);
    EXPECT_EQ(mainExecutionLoop(), 1);
  }

  HWND app_ = nullptr;
  HWND other_ = nullptr;
  HWND dialog_ = nullptr;
};

TEST_F(MainLoopTest, AMessageATakesFilterTakesIsNeitherTranslatedNorDispatched) {
  const struct {
    const char* name;
    bool accelerators;  // a table and the filter that takes keys
    bool appWindow;
    bool mainDialog;
    bool toDialog;
    std::vector<std::string> received;
  } cases[] = {
      {"no filter: translated and dispatched", false, true, false, false, {"other keydown", "other char", "other ping"}},
      {"taken by the accelerators", true, true, false, false, {"other ping"}},
      {"no accelerators without the application window", true, false, false, false,
       {"other keydown", "other char", "other ping"}},
      {"the modeless dialog takes its Tab key (it moves the focus)", false, true, true, true, {"dialog ping"}},
      {"the modeless dialog leaves other windows' messages", false, true, true, false,
       {"other keydown", "other char", "other ping"}},
      {"the accelerators come before the dialog", true, true, true, true, {"dialog ping"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gReceived.clear();
    gAcceleratorSaw.clear();
    mainLoopSetAcceleratorFilter(&TakeKeys);
    hAccelerator = c.accelerators ? reinterpret_cast<HACCEL>(0x77) : nullptr;
    hWndApp = c.appWindow ? app_ : nullptr;
    hMainDlg = c.mainDialog ? (dialog_ != nullptr ? dialog_ : Dialog()) : nullptr;
    if (c.mainDialog) {
      ASSERT_NE(hMainDlg, nullptr);
    }
    PumpKeyTo(c.toDialog ? dialog_ : other_, c.toDialog ? kKeyTab : kKeyA);
    EXPECT_EQ(gReceived, c.received);
    EXPECT_EQ(gAcceleratorSaw.empty(), !(c.accelerators && c.appWindow));
  }
}

TEST_F(MainLoopTest, WithoutEnabledTasksThePumpWaitsForMessagesAndRunsNoTask) {
  int turns[2] = {0, 100};
  const _TASK task{1, 1, 0, &RecordTurn, nullptr, turns};
  taskAdd(0, &task);
  PostMessageA(other_, kPing, 0, 0);
  PostMessageA(other_, kPing, 0, 0);
  PostQuitMessage(0);
  EXPECT_EQ(mainExecutionLoop(), 1);
  EXPECT_EQ(gReceived, (std::vector<std::string>{"other ping", "other ping"}));
  EXPECT_TRUE(gTaskTurns.empty());
}

TEST_F(MainLoopTest, EnabledTasksRunListZeroThenListOneEachIdleTurn) {
  int first[2] = {0, 100};
  int second[2] = {1, 3};  // posts the quit on its third turn
  const _TASK zero{1, 1, 0, &RecordTurn, nullptr, first};
  const _TASK one{2, 1, 0, &RecordTurn, nullptr, second};
  taskAdd(1, &one);
  taskAdd(0, &zero);
  EXPECT_EQ(enableTaskExecution(1), 1);
  EXPECT_EQ(mainExecutionLoop(), 1);
  EXPECT_EQ(gTaskTurns, (std::vector<std::string>{"0", "1", "0", "1", "0", "1"}));
}

void CALLBACK PostQuit(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) { PostQuitMessage(0); }

// The pump's idle turns in 150 ms, at the game-execution state.
int TurnsIn150ms(int state) {
  int counter[2] = {0, -1};
  gTaskTurns.clear();
  const _TASK counting{7, 7, 0, &RecordTurn, nullptr, counter};
  taskAdd(0, &counting);
  nGameExecState = state;
  nTaskCount = 1;
  timeSetEvent(150, 0, &PostQuit, 0, TIME_ONESHOT);
  mainExecutionLoop();
  const _TASK key{7, 7, 0, nullptr, nullptr, nullptr};
  taskRemove(0, &key);
  return static_cast<int>(gTaskTurns.size());
}

TEST_F(MainLoopTest, AStoppedGameLoopRunsNoTaskAndAFlatOutOneDoesNotSleep) {
  EXPECT_EQ(TurnsIn150ms(-1), 0) << "the game loop is stopped";
  const int sleeping = TurnsIn150ms(0);
  const int flatOut = TurnsIn150ms(1);
  EXPECT_GT(sleeping, 0);
  EXPECT_LE(sleeping, 20) << "about one turn in 10 ms";
  EXPECT_GT(flatOut, 3 * sleeping) << "no idle sleep";
}

TEST_F(MainLoopTest, TheGameExecutionStateCountsAndIsSavedOnce) {
  EXPECT_EQ(enableGameExecution(0), 0) << "never below 0";
  EXPECT_EQ(nGameExecState, 0);
  EXPECT_EQ(enableGameExecution(1), 1);
  EXPECT_EQ(enableGameExecution(1), 1);
  EXPECT_EQ(nGameExecState, 2);
  EXPECT_EQ(enableGameExecution(0), 1);
  EXPECT_EQ(enableGameExecution(0), 0);
  EXPECT_EQ(enableGameExecution(0), 0);
  EXPECT_EQ(nGameExecState, 0);
  // Saved and restored once; -2 without a saved state changes nothing.
  const struct {
    int argument;
    int result;
    int state;
  } steps[] = {{-2, 0, 0}, {3, 1, 3}, {-1, 0, -1}, {-2, 1, 3}, {-2, 1, 3}, {-5, 1, 3}, {0, 0, 0}, {-2, 1, 3}};
  for (const auto& step : steps) {
    EXPECT_EQ(setGameExecution(step.argument), step.result) << step.argument;
    EXPECT_EQ(nGameExecState, step.state) << step.argument;
  }
  setGameExecution(0);
  EXPECT_EQ(enableTaskExecution(0), 0) << "never below 0";
  EXPECT_EQ(enableTaskExecution(1), 1);
  EXPECT_EQ(enableTaskExecution(1), 2);
  EXPECT_EQ(enableTaskExecution(0), 1);
}

TEST_F(MainLoopTest, AcceleratorsComeBackOnlyInTheRoomThatGaveThemUp) {
  const HACCEL table = reinterpret_cast<HACCEL>(0x51);
  const HACCEL roomTable = reinterpret_cast<HACCEL>(0x52);
  // The rooms and their window, on the test's application window.
  ASSERT_EQ(initAppEnvironment(), 1);
  ASSERT_EQ(initRoomData(), 1);
  hWndApp = app_;
  ASSERT_TRUE(registerRoomWindow());
  const HWND rooms = createRoomWindow();
  // Two offs, one on, in the same room.
  selectRoom(1);
  hAccelerator = table;
  enableAccelerators(0);
  EXPECT_EQ(hAccelerator, nullptr);
  enableAccelerators(0);
  enableAccelerators(1);
  EXPECT_EQ(hAccelerator, table);
  // Off, a room change (which sets the room's own table), on.
  enableAccelerators(0);
  selectRoom(2);
  hAccelerator = roomTable;
  enableAccelerators(1);
  EXPECT_EQ(hAccelerator, roomTable) << "nothing restored after a room change";
  // On with nothing saved changes nothing.
  hAccelerator = nullptr;
  selectRoom(1);
  enableAccelerators(1);
  EXPECT_EQ(hAccelerator, table) << "back in the room that gave it up";
  enableAccelerators(1);
  EXPECT_EQ(hAccelerator, table);
  destroyAllRoomData();
  DestroyWindow(rooms);
  unregisterRoomWindow();
  terminateAppEnvironment();
}

TEST_F(MainLoopTest, TheModelessDialogIsInstalledClearedAndEnabled) {
  EXPECT_EQ(enableMainDlg(1), 0) << "none";
  EXPECT_EQ(setMainDlg(other_), nullptr);
  EXPECT_EQ(setMainDlg(app_), other_);
  EXPECT_EQ(enableMainDlg(0), 0);
  EXPECT_FALSE(IsWindowEnabled(app_));
  EXPECT_EQ(enableMainDlg(1), 1);
  EXPECT_TRUE(IsWindowEnabled(app_));
  EXPECT_EQ(clearMainDlg(), app_);
  EXPECT_EQ(hMainDlg, nullptr);
}

}  // namespace
