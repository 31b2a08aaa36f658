/*
 * Pumps messages until WM_QUIT and runs the two task lists when the queue is empty. HandleMessage
 * offers each message to the accelerators, the main dialog and the message boxes before normal
 * dispatch. Code reached from there flips the switches at the end, and mainExecutionLoop reads
 * their globals anew on each round: nTaskCount chooses between waiting and polling, nGameExecState
 * whether the lists run and the loop sleeps.
 */
#include "main_loop.h"

#include "CProcessUtilities.h"
#include "WinDialogs.h"
#include "WinKernel.h"
#include "WinServices.h"
#include "WinWindowCalls.h"
#include "room_record.h"
#include "message_boxes.h"
#include "startup_standins.h"
#include "task_lists.h"
#include "win_main.h"

HWND hMainDlg = nullptr;
HACCEL hAccelerator = nullptr;
int nGameExecState = 0;
int nTaskCount = 0;

namespace {

// The pump's first message number: anything but WM_QUIT.
constexpr UINT kNoMessageYet = 0x400;
constexpr DWORD kIdleSleep = 10;
constexpr int kNothingSaved = -2;

AcceleratorFilter gAcceleratorFilter = &TranslateAcceleratorA;

// The filters in order; the first that takes the message ends its way.
void HandleMessage(MSG& msg) {
  // Accelerators come first, so a shortcut wins over the dialog's own keyboard handling.
  if (hAccelerator != nullptr && hWndApp != nullptr && gAcceleratorFilter(hWndApp, hAccelerator, &msg) != 0) return;
  if (hMainDlg != nullptr && IsDialogMessageA(hMainDlg, &msg)) return;
  if (IsQVOMsgboxMessage(&msg)) return;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

void LetMoviesRun() { CProcessUtilities::Yield(CProcessUtilities::kYieldMovies, 0, 0); }

}  // namespace

int mainExecutionLoop() {
  static const HANDLE process = Wyndle::GetCurrentProcess();
  MSG msg{};
  msg.message = kNoMessageYet;
  while (msg.message != WM_QUIT) {
    LetMoviesRun();
    if (nTaskCount == 0) {
      GetMessageA(&msg, nullptr, 0, 0);
      if (msg.message == WM_QUIT) break;
      HandleMessage(msg);
      if (nGameExecState >= 0 && WaitForInputIdle(process, 0) == 0) Wyndle::Sleep(kIdleSleep);
      continue;
    }
    // Waiting messages are all handled before the tasks get a turn, so input is not held up behind
    // them.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      HandleMessage(msg);
      continue;
    }
    if (nGameExecState >= 0) {
      taskListExecute(0);
      taskListExecute(1);
      if (nGameExecState > 0) continue;
    }
    Wyndle::Sleep(kIdleSleep);
  }
  return 1;
}

HWND setMainDlg(HWND dialog) {
  const HWND previous = hMainDlg;
  hMainDlg = dialog;
  return previous;
}

HWND clearMainDlg() { return setMainDlg(nullptr); }

int enableMainDlg(int on) {
  if (hMainDlg == nullptr) return 0;
  EnableWindow(hMainDlg, on != 0 ? TRUE : FALSE);
  return IsWindowEnabled(hMainDlg) ? 1 : 0;
}

void enableAccelerators(int on) {
  static HACCEL savedAccelerator = nullptr;
  static int savedRoom = kNoRoom;
  if (on == 0) {
    if (hAccelerator == nullptr) return;
    savedAccelerator = hAccelerator;
    savedRoom = roomGetMode();
    hAccelerator = nullptr;
    return;
  }
  // In another room the table stays saved, so a later call back in the first room can still
  // restore it.
  if (savedAccelerator != nullptr && roomGetMode() == savedRoom) {
    hAccelerator = savedAccelerator;
    savedAccelerator = nullptr;
  }
}

int enableGameExecution(int on) {
  if (on != 0) {
    ++nGameExecState;
  } else {
    // A state of -1 is left alone here; counting up brings it to 0 first.
    if (nGameExecState <= 0) return 0;
    --nGameExecState;
  }
  return nGameExecState > 0 ? 1 : 0;
}

int setGameExecution(int state) {
  static int savedState = kNothingSaved;
  if (state >= -1) {
    // Only one state is kept. Going from 0 to 1 and then to -1 keeps 1, so -2 restores 1 and a
    // second -2 changes nothing.
    savedState = nGameExecState;
    nGameExecState = state;
  } else if (state == kNothingSaved && savedState != kNothingSaved) {
    nGameExecState = savedState;
    savedState = kNothingSaved;
  }
  return nGameExecState > 0 ? 1 : 0;
}

int enableTaskExecution(int on) {
  if (on != 0) {
    ++nTaskCount;
  } else if (nTaskCount > 0) {
    --nTaskCount;
  }
  return nTaskCount;
}

void mainLoopSetAcceleratorFilter(AcceleratorFilter filter) {
  gAcceleratorFilter = filter != nullptr ? filter : &TranslateAcceleratorA;
}
