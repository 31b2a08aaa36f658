/*
 * Makes, destroys, hides and enables a fixed set of tool windows as one group. Creation and
 * destruction call each window's own functions, while the other operations walk the managed ids
 * and pass one operation code to the window manager for each window that exists. The handles and
 * each room's hidden flag are asked of the window manager, so nothing is stored here.
 */
#include "child_windows.h"

#include "captured_window.h"
#include "engine_monitor_window.h"
#include "mentor_lines_window.h"
#include "notation_window.h"
#include "thinking_lines_window.h"
#include "visual_thinking_window.h"
#include "rooms.h"
#include "shortcut_dialog.h"
#include "player_stats.h"
#include "startup_standins.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

constexpr int kFirstToolWindow = 5;
constexpr int kLastToolWindow = 29;
constexpr int kMoveListWindow = 6;
constexpr int kCapturedWindow = 7;
constexpr int kThinkingLinesWindow = 8;
constexpr int kVisualThinkingWindow = 9;
constexpr int kCurriculumWindow = 22;
constexpr int kMentorLinesWindow = 27;

// The window manager's operations on a managed window.
constexpr int kShowOperation = 6;
constexpr int kDisableOperation = 7;
constexpr int kEnableOperation = 8;
constexpr int kHideForAWhile = 12;
constexpr int kShowAfterAWhile = 13;

// Applies the window manager's operation to every tool window that exists.
void ForEachToolWindow(int operation, int value) {
  for (int id = kFirstToolWindow; id <= kLastToolWindow; ++id) {
    if (mwGetWindow(id) != nullptr) mwWindowInfo(operation, id, value);
  }
}

}  // namespace

// hWndApp and hInstApp must be set before this call, as they are passed straight on to the
// windows' own functions.
int createChildWindows() {
  mldCreate(hWndApp, hInstApp);
  PlayerStatsDlgCreate(hWndApp, hInstApp, nullptr);
  capturedCreate(hWndApp, hInstApp);
  annotationDlgCreate(nullptr);
  dbgwinCreateMonitorWindows();
  shortcutDlgCreate(hWndApp, hInstApp);
  coachDlgCreate(hWndApp, hInstApp);
  thinkLinesDlgCreate(hWndApp, hInstApp);
  visualThinkingDlgCreate(hWndApp, hInstApp);
  curriculumDlgCreate(hWndApp, hInstApp);
  mentorLinesCreate(hWndApp, hInstApp);
  return 1;
}

int destroyChildWindows() {
  // Handles are looked up in the window manager at this moment, so the windows must still be
  // registered under their ids.
  mldDestroy(mwGetWindow(kMoveListWindow));
  PlayerStatsDlgDestroy();
  capturedDestroy(mwGetWindow(kCapturedWindow));
  annotationDlgDestroy();
  dbgwinDestroyMonitorWindows();
  shortcutDlgDestroy();
  coachDlgDestroy();
  thinkLinesDlgDestroy(mwGetWindow(kThinkingLinesWindow));
  visualThinkingDlgDestroy(mwGetWindow(kVisualThinkingWindow));
  curriculumDlgDestroy(mwGetWindow(kCurriculumWindow));
  mentorLinesDestroy(mwGetWindow(kMentorLinesWindow));
  return 1;
}

int hideChildWindows(int hide) {
  // The room's hidden flag is left as it is; toggleChildWindows is the one that changes it here.
  ForEachToolWindow(kShowOperation, hide != 0 ? kHideForAWhile : kShowAfterAWhile);
  return 1;
}

int enableChildWindows(int on) {
  ForEachToolWindow(on != 0 ? kEnableOperation : kDisableOperation, 0);
  return 1;
}

int toggleChildWindows() {
  const int room = roomGetMode();
  // A flag of 0 hides the windows, then stores and returns 1; the next call in the same room finds
  // 1, shows them and returns 0.
  const int hidden = mwGetTempHiddenStatus(room);
  ForEachToolWindow(kShowOperation, hidden != 0 ? kShowAfterAWhile : kHideForAWhile);
  const int flag = hidden != 0 ? 0 : 1;
  mwSetTempHiddenStatus(room, flag);
  return flag;
}
