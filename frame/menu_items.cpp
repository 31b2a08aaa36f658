/*
 * Changes menu items by reading an item's state word, altering its bits and writing it back, so
 * that bits a change does not name survive. ReadState and WriteState do this for a custom menu
 * handle, ChangeState joins them, and the public functions supply the handle and the change.
 * syncWindowMenuChecks runs over fixed lists of command ids and sets or clears each mark from the
 * current windows and settings.
 */
#include "menu_commands.h"

#include "CQuorvinGame.h"
#include "environment.h"
#include "menu_bar.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

using namespace toolwindow;

constexpr UINT kChecked = 8;            // MFS_CHECKED
constexpr UINT kGreyed = 3;             // MFS_GRAYED | MFS_DISABLED
// The record's size field: the record as this build lays it out.
constexpr UINT kMenuItemInfoSize = sizeof(MENUITEMINFOA);

// A found item may well have state 0, so absence needs its own flag.
struct ItemState {
  bool found = false;
  UINT state = 0;
};

// MIIM_STATE limits a read or write to fState, so the item's text and submenu stay untouched.
MENUITEMINFOA StateRecord(UINT state) {
  MENUITEMINFOA info{};
  info.cbSize = kMenuItemInfoSize;
  info.fMask = MIIM_STATE;
  info.fState = state;
  return info;
}

ItemState ReadState(HCWMENU menu, UINT id) {
  if (menu == nullptr) return {};
  MENUITEMINFOA info = StateRecord(0);
  if (cmGetMenuItemInfo(menu, id, FALSE, &info) == 0) return {};
  return {true, info.fState};
}

int WriteState(HCWMENU menu, UINT id, UINT state) {
  const MENUITEMINFOA info = StateRecord(state);
  return cmSetMenuItemInfo(menu, id, FALSE, &info);
}

// Reads the item, changes its state word by `change` and writes it back.
template <typename Change>
int ChangeState(HCWMENU menu, UINT id, Change change) {
  const ItemState item = ReadState(menu, id);
  if (!item.found) return 0;
  return WriteState(menu, id, change(item.state));
}

void SetCheck(HWND window, UINT id, bool on) {
  if (on) {
    setMenuItemCheck(window, id);
  } else {
    clearMenuItemCheck(window, id);
  }
}

}  // namespace

// The answer is the new check mark, not the result of the write. A state of 0 becomes 8 and
// answers 1; 11 (checked and greyed) becomes 0 and answers 0.
int toggleMenuItemCheck(HWND window, UINT id) {
  HCWMENU menu = cmGetMenu(window);
  const ItemState item = ReadState(menu, id);
  if (!item.found) return 0;
  const bool nowChecked = (item.state & kChecked) == 0;
  WriteState(menu, id, nowChecked ? kChecked : 0);
  return nowChecked ? 1 : 0;
}

int setMenuItemCheck(HWND window, UINT id) {
  return ChangeState(cmGetMenu(window), id, [](UINT state) { return state | kChecked; });
}

int clearMenuItemCheck(HWND window, UINT id) {
  return ChangeState(cmGetMenu(window), id, [](UINT state) { return state & ~kChecked; });
}

int setPopupMenuItemCheck(HCWMENU menu, UINT id) {
  return ChangeState(menu, id, [](UINT state) { return state | kChecked; });
}

// The check mark survives both ways: disabling turns 8 into 11, enabling turns 11 back into 8.
int enableMenuItem(HWND window, UINT id, BOOL enable) {
  return ChangeState(cmGetMenu(window), id,
                     [enable](UINT state) { return enable != 0 ? state & ~kGreyed : state | kGreyed; });
}

long getMenuItemState(HWND window, UINT id) {
  const ItemState item = ReadState(cmGetMenu(window), id);
  return item.found ? static_cast<long>(item.state) : -1;
}

void syncWindowMenuChecks() {
  struct WindowCheck {
    UINT command;
    int id;
  };
  static constexpr WindowCheck kChecks[] = {
      {40035, kMwCoach},        {40088, kMwMoveList},   {40037, kMwCaptured},     {40032, kMwShortcuts},
      {40038, kMwPlayerStats},  {40034, kMwThinking},   {40181, kMwMentorLines},  {32, kMwVisualThinking},
      {40036, kMwAnnotation},   {40054, kMwChat},       {40055, kMwUserList},     {40033, kMwNavigation},
      {40065, kMwMonitor0 + 1}, {40066, kMwMonitor0},   {40067, kMwMonitor0 + 2}};
  for (const WindowCheck& check : kChecks) SetCheck(hWndApp, check.command, mwGetVisibility(check.id) != 0);
  const int notation = envGetNotation();
  // Six consecutive commands act as a radio group: notation 2 checks 40155 and clears the other
  // five, and a value outside 0 to 5 clears all six.
  for (int n = 0; n <= 5; ++n) SetCheck(hWndApp, 40153 + n, n == notation);
  SetCheck(hWndApp, 40180, envGetBlunderAlertStatus() != 0);
}

bool menuInitialiseUserLayout(const char* userName) { return CQuorvinGame::InitialiseLayout(userName); }
