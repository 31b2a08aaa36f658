/*
 * Keeps one table of the game's managed windows, looked up by id, and for each room layout a
 * record of where those windows stand and whether they show. Windows enter the table through
 * mwWindowInfo, which also reads and changes their records in the current layout.
 * mwApplyRoomLayout switches layouts: it places the application window, the navigation bar and the
 * tool windows from the new records, then passes the result to mwAppPosChange, which tells the
 * inner windows their new space. mwInitWindowManagement wipes the table, so it has to run before a
 * window registers. The board presets at the end are separate and live in the user's layout file.
 */
#include "window_manager.h"

#include <cstdio>
#include <cstring>

#include "CQuorvinGame.h"
#include "MacWindows.h"
#include "WinFiles.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinProfile.h"
#include "WinRegions.h"
#include "WinWindowCalls.h"
#include "chess_board.h"
#include "environment.h"
#include "layout_files.h"
#include "startup_standins.h"

// Nonzero keeps the tool windows hidden whenever a layout is placed; their own visible flags stay
// as they are, so clearing it lets the next placement show them again.
int gMacHideFloaters = 0;

namespace {

constexpr UINT kAppResizedMessage = 0x8102;
constexpr int kToolBatchSize = kMwLastTool - kMwFirstTool + 1;
constexpr int kLobby = 0;
// Both flags leave the stacking order alone, so the null insert-after window passed along with
// them is ignored.
constexpr UINT kPlaceQuietly = SWP_NOZORDER | SWP_NOOWNERZORDER;
// Tool windows that keep their size when a layout is applied.
constexpr int kFixedSizeWindows[] = {9, 10, 15, 22, 23};

// The handles are shared by all layouts, while rectangles and visibility are held once per layout.
struct WindowManagement {
  std::int32_t initialised;
  std::int32_t screenWidth;
  std::int32_t screenHeight;
  std::int32_t safe;
  HWND windows[kManagedWindowCount];
  std::int32_t currentLayout;
  RoomLayout layouts[kLayoutCount];
};

WindowManagement wndManage{};

bool ValidId(int id) { return id >= 0 && id < kManagedWindowCount; }
bool ValidLayout(int layout) { return layout >= 0 && layout < kLayoutCount; }

// Falls back to layout 0 for a number out of range, so callers can use the reference without a
// test.
RoomLayout& Current() { return wndManage.layouts[ValidLayout(wndManage.currentLayout) ? wndManage.currentLayout : 0]; }

// An inverted rectangle counts as empty too, and so does an all-zero one, which is how a window
// without a stored place is recognised.
bool IsEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }
int Width(const RECT& rect) { return static_cast<int>(rect.right - rect.left); }
int Height(const RECT& rect) { return static_cast<int>(rect.bottom - rect.top); }

bool KeepsSize(int id) {
  for (int fixed : kFixedSizeWindows) {
    if (fixed == id) return true;
  }
  return false;
}

void ReadScreenSize() {
  wndManage.screenWidth = xGetSystemMetrics(SM_CXSCREEN);
  wndManage.screenHeight = xGetSystemMetrics(SM_CYSCREEN);
}

// The show action on one window of the current layout.
void Show(int id, int how) {
  WindowLayoutRecord& record = Current().windows[id];
  HWND window = wndManage.windows[id];
  const auto hide = [&] { Wyndle::ShowWindow(window, SW_HIDE); };
  const auto show = [&] { Wyndle::ShowWindow(window, SW_SHOW); };
  // Without a registered window the record keeps its flags as well.
  if (window == nullptr) return;
  switch (how) {
    case kMwShowHide:
      hide();
      record.visible = 0;
      break;
    case kMwShowShow:
      show();
      record.visible = 1;
      record.temporarilyHidden = 0;
      break;
    case kMwShowToggle:
      // A window hidden for a while counts as hidden here: with visible 1 and temporarilyHidden 1
      // the toggle shows it and clears the temporary mark.
      Show(id, record.visible != 0 && record.temporarilyHidden == 0 ? kMwShowHide : kMwShowShow);
      break;
    case kMwShowHideAWhile:
      // Only a window that is meant to be visible gets the mark, so kMwShowAgain does not bring up
      // one that was already closed. The visible flag stays 1 meanwhile.
      if (record.visible != 0) {
        hide();
        record.temporarilyHidden = 1;
      }
      break;
    case kMwShowAgain:
      if (record.temporarilyHidden != 0) {
        show();
        record.temporarilyHidden = 0;
      }
      break;
    default: break;
  }
}

void StorePosition(int id, const WINDOWPOS* position) {
  RECT rect{};
  if (position != nullptr) {
    rect = RECT{position->x, position->y, position->x + position->cx, position->y + position->cy};
  } else if (wndManage.windows[id] != nullptr) {
    GetWindowRect(wndManage.windows[id], &rect);
  } else {
    return;
  }
  // A reported move of the application window goes into every layout, so that changing rooms does
  // not make it jump; other windows keep a place per layout.
  if (id == kMwApplication && position != nullptr) {
    for (RoomLayout& layout : wndManage.layouts) layout.windows[id].rect = rect;
  } else {
    Current().windows[id].rect = rect;
  }
}

// An empty rectangle in the new layout takes the old layout's.
RECT& WithFallback(RoomLayout& layout, const RoomLayout& old, int id) {
  RECT& rect = layout.windows[id].rect;
  // The old rectangle is written into the new layout, not just returned, so later changes through
  // the reference are stored too. If both are empty the result is still empty, and callers must
  // test for that.
  if (IsEmpty(rect)) rect = old.windows[id].rect;
  return rect;
}

// Keeps the application rectangle inside the main screen's available
// window-positioning bounds: no wider than them, its bottom no lower. A
// rectangle wholly beside or below the bounds (a layout of another screen)
// is first moved to their edge, so that the window can be seen.
void FitToScreen(RECT& rect) {
  Rect bounds{};
  if (GetAvailableWindowPositioningBounds(GetMainDevice(), &bounds) != noErr) return;
  // With bounds from 0 to 1920, a rectangle starting at 2000 is shifted by 0 - 2000 and lands at
  // 0; one from -900 to -100 is shifted by +900 and lands there too.
  if (rect.left >= bounds.right || rect.right <= bounds.left) Wyndle::OffsetRect(&rect, bounds.left - rect.left, 0);
  if (rect.top >= bounds.bottom || rect.bottom <= bounds.top) Wyndle::OffsetRect(&rect, 0, bounds.top - rect.top);
  const int boundsWidth = bounds.right - bounds.left;
  if (Width(rect) > boundsWidth) rect.right = rect.left + boundsWidth;
  // This shortens the window and leaves its top in place. The shift above has already brought the
  // top over the lower bound, so some height remains.
  if (rect.bottom > bounds.bottom) rect.bottom = bounds.bottom;
}

void PlaceApplication(RoomLayout& layout, RoomLayout& old) {
  HWND application = wndManage.windows[kMwApplication];
  // When the old layout has no place for the application yet, its real position on screen is
  // taken, giving the fallback below something to copy.
  if (IsEmpty(old.windows[kMwApplication].rect) && application != nullptr) {
    GetWindowRect(application, &old.windows[kMwApplication].rect);
  }
  RECT& rect = WithFallback(layout, old, kMwApplication);
  if (IsEmpty(rect)) return;
  // The reference points into the layout, so the fitted rectangle is what gets stored and what
  // mwApplyRoomLayout reads afterwards.
  FitToScreen(rect);
  if (application == nullptr) return;
  // Holds back drawing during the move. Only one window can be locked at a time, and the call with
  // null releases it.
  LockWindowUpdate(application);
  SetWindowPos(application, nullptr, rect.left, rect.top, Width(rect), Height(rect),
               kPlaceQuietly | SWP_NOSENDCHANGING | SWP_NOACTIVATE);
  LockWindowUpdate(nullptr);
}

void PlaceNavigationBar(RoomLayout& layout, const RoomLayout& old) {
  const RECT& rect = WithFallback(layout, old, kMwNavigation);
  HWND navigation = wndManage.windows[kMwNavigation];
  if (navigation == nullptr) return;
  const UINT show = layout.windows[kMwNavigation].visible != 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  SetWindowPos(navigation, HWND_TOP, rect.left, rect.top, Width(rect), Height(rect), show | SWP_NOACTIVATE);
}

void PlaceToolWindows(RoomLayout& layout, const RoomLayout& old) {
  // The moves are collected and carried out together, so the tool windows change place in one go.
  HDWP batch = BeginDeferWindowPos(kToolBatchSize);
  for (int id = kMwFirstTool; id <= kMwLastTool; ++id) {
    HWND window = wndManage.windows[id];
    if (window == nullptr) continue;
    const RECT& rect = WithFallback(layout, old, id);
    // With no place in either layout the window is left alone, neither moved nor hidden.
    if (IsEmpty(rect)) continue;
    const WindowLayoutRecord& record = layout.windows[id];
    const bool shown =
        record.visible != 0 && layout.toolWindowsHidden == 0 && gMacHideFloaters == 0 && record.temporarilyHidden == 0;
    UINT flags = kPlaceQuietly | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    if (KeepsSize(id)) flags |= SWP_NOSIZE;
    // Each call may return a different handle, which must replace the old one, or null on failure,
    // after which the batch may not be used or ended. The loop still runs on then, filling in the
    // remaining empty rectangles.
    if (batch != nullptr) batch = DeferWindowPos(batch, window, nullptr, rect.left, rect.top, Width(rect), Height(rect), flags);
  }
  if (batch != nullptr) EndDeferWindowPos(batch);
}

// With Option held, the tool windows follow the application window.
void MoveToolWindowsWith(const WINDOWPOS& position) {
  // This must still be the position before the move, so mwAppPosChange stores the new one only
  // after this call. A stored left of 100 and a new x of 130 give dx 30, and a tool window stored
  // at 400 goes to 430.
  const RECT& stored = Current().windows[kMwApplication].rect;
  const int dx = position.x - static_cast<int>(stored.left);
  const int dy = position.y - static_cast<int>(stored.top);
  HDWP batch = BeginDeferWindowPos(kToolBatchSize);
  for (int id = kMwFirstTool; id <= kMwLastTool && batch != nullptr; ++id) {
    HWND window = wndManage.windows[id];
    if (window == nullptr) continue;
    const RECT& rect = Current().windows[id].rect;
    batch = DeferWindowPos(batch, window, nullptr, static_cast<int>(rect.left) + dx, static_cast<int>(rect.top) + dy,
                           0, 0, SWP_NOSIZE | kPlaceQuietly | SWP_NOACTIVATE);
  }
  if (batch != nullptr) EndDeferWindowPos(batch);
}

// The preset's section in the user's layout file.
struct PresetPlace {
  char file[MAX_PATH];
  char section[16];
};

PresetPlace PresetPlaceOf(int preset) {
  PresetPlace place{};
  layoutGetUserLayoutFileName(place.file);
  std::snprintf(place.section, sizeof place.section, "Preset_F%d", preset);
  return place;
}

// The keys, their defaults and the values arrays in LoadBoardPreset and SaveBoardPreset share one
// order: size, angle, rotation.
constexpr const char* kPresetKeys[] = {"board_size", "board_angle", "board_rotation"};
constexpr int kPresetDefaults[] = {2720, 0, 0};
constexpr unsigned kAllBoardSettings = 0xFFFFFF;

}  // namespace

int mwInitWindowManagement() {
  wndManage = WindowManagement{};
  wndManage.initialised = 1;
  ReadScreenSize();
  wndManage.currentLayout = 0;
  wndManage.layouts[0].windows[kMwApplication].visible = 1;
  return 0;
}

void mwSetNewScreenRes() { ReadScreenSize(); }

int mwSetSafe(int safe) {
  const int previous = wndManage.safe;
  wndManage.safe = safe;
  return previous;
}

int mwGetSafe() { return wndManage.safe; }
int mwScreenWidth() { return wndManage.screenWidth; }
int mwScreenHeight() { return wndManage.screenHeight; }

int mwGetTempHiddenStatus(int layout) {
  return ValidLayout(layout) ? wndManage.layouts[layout].toolWindowsHidden : 0;
}

// Only records the flag; the windows follow when the layout is next applied. The flag comes back
// even if the layout number was out of range.
int mwSetTempHiddenStatus(int layout, int flag) {
  if (ValidLayout(layout)) wndManage.layouts[layout].toolWindowsHidden = flag;
  return flag;
}

HWND mwGetWindow(int id) { return ValidId(id) ? wndManage.windows[id] : nullptr; }

int mwGetVisibility(int id) {
  if (!ValidId(id)) return 0;
  const WindowLayoutRecord& record = Current().windows[id];
  return record.visible != 0 && record.temporarilyHidden == 0 ? 1 : 0;
}

int mwGetCurrentLayout() { return wndManage.currentLayout; }

// The pointer leads into the live table, so writing through it changes the layout itself.
RoomLayout* mwGetRoomLayout(int layout) { return ValidLayout(layout) ? &wndManage.layouts[layout] : nullptr; }

int mwSetRoomLayout(int layout, const RoomLayout* record, int apply) {
  if (record == nullptr || !ValidLayout(layout)) return 0;
  wndManage.layouts[layout] = *record;
  // Here the old and new layout are the same record, so empty rectangles find no fallback, except
  // the application's, which is read from its window.
  if (apply != 0 && layout == wndManage.currentLayout) mwApplyRoomLayout(layout);
  return 1;
}

// Windows with ids below kMwBoard are not told. When posting, the result 1 means at least one
// message was queued; when sending, that at least one window answered nonzero.
int mwNotifyWindows(UINT message, WPARAM wParam, LPARAM lParam, int post) {
  int accepted = 0;
  for (int id = kMwBoard; id < kManagedWindowCount; ++id) {
    HWND window = wndManage.windows[id];
    if (window == nullptr) continue;
    const bool taken = post != 0 ? PostMessageA(window, message, wParam, lParam) != FALSE
                                 : SendMessageA(window, message, wParam, lParam) != 0;
    if (taken) accepted = 1;
  }
  return accepted;
}

// The action decides what param is: a window handle, a pointer to a rectangle, position or flag,
// or a show code. The answer is 1 for a known action even if nothing changed.
int mwWindowInfo(int action, int id, LONG_PTR param) {
  if (!ValidId(id)) return 0;
  WindowLayoutRecord& record = Current().windows[id];
  HWND& window = wndManage.windows[id];
  switch (action) {
    case kMwRegister: window = reinterpret_cast<HWND>(param); return 1;
    case kMwUnregister: window = nullptr; return 1;
    case kMwGetRect:
    case kMwGetRectToo:
      if (param != 0) *reinterpret_cast<RECT*>(param) = record.rect;
      return 1;
    case kMwSetRect: {
      const int* place = reinterpret_cast<const int*>(param);
      // The four numbers are left, top, width and height: 10, 20, 300, 200 become the edges 10,
      // 20, 310, 220.
      if (place != nullptr) record.rect = RECT{place[0], place[1], place[0] + place[2], place[1] + place[3]};
      return 1;
    }
    case kMwStorePosition: StorePosition(id, reinterpret_cast<const WINDOWPOS*>(param)); return 1;
    case kMwShow: Show(id, static_cast<int>(param)); return 1;
    case kMwDisable:
    case kMwEnable:
      if (window != nullptr) EnableWindow(window, action == kMwEnable ? TRUE : FALSE);
      return 1;
    case kMwReplace:
      if (param != 0) {
        // The old window is hidden but the new one is not shown here; a null replacement leaves
        // the slot as it was.
        if (window != nullptr) Wyndle::ShowWindow(window, SW_HIDE);
        window = reinterpret_cast<HWND>(param);
      }
      return 1;
    case kMwGetVisibleFlag:
      // The bare flag, which stays set while a window is hidden for a while; mwGetVisibility
      // answers 0 in that case.
      if (param != 0) *reinterpret_cast<int*>(param) = record.visible;
      return 1;
    default: return 0;
  }
}

int mwAppPosChange(const WINDOWPOS* position) {
  if (position == nullptr) return 1;
  if ((position->flags & SWP_NOSIZE) == 0) {
    RECT client{};
    HWND application = wndManage.windows[kMwApplication];
    if (application != nullptr) GetClientRect(application, &client);
    const LPARAM rect = reinterpret_cast<LPARAM>(&client);
    LRESULT navigation = 0;
    // The bar comes first because its answer is handed to the room and status windows. The
    // messages are sent, not posted, since they carry a pointer to a local rectangle.
    if (HWND bar = wndManage.windows[kMwNavigation]) navigation = SendMessageA(bar, kAppResizedMessage, 0, rect);
    if (HWND room = wndManage.windows[kMwRoom]) SendMessageA(room, kAppResizedMessage, static_cast<WPARAM>(navigation), rect);
    if (HWND status = CQuorvinGame::GetStatusWindow()) {
      SendMessageA(status, kAppResizedMessage, static_cast<WPARAM>(navigation), rect);
    }
  } else if ((position->flags & SWP_NOMOVE) == 0 && GetAsyncKeyState(static_cast<int>(VK_MENU)) < 0) {
    MoveToolWindowsWith(*position);
  }
  // All four numbers are used whatever the flags say, so the caller must fill them in even for a
  // pure move or resize.
  const RECT placed{position->x, position->y, position->x + position->cx, position->y + position->cy};
  for (RoomLayout& layout : wndManage.layouts) layout.windows[kMwApplication].rect = placed;
  return 1;
}

int mwApplyRoomLayout(int layout) {
  if (!ValidLayout(layout)) return layout;
  const int previous = wndManage.currentLayout;
  RoomLayout& old = wndManage.layouts[ValidLayout(previous) ? previous : 0];
  // Switched before anything moves, because SetWindowPos sends messages at once and a mwWindowInfo
  // call made in response must reach the new layout.
  wndManage.currentLayout = layout;
  RoomLayout& next = wndManage.layouts[layout];
  PlaceApplication(next, old);
  PlaceNavigationBar(next, old);
  PlaceToolWindows(next, old);
  // These windows are not moved here; they only inherit a missing rectangle.
  for (int id = kMwRoom; id <= kMwBoard; ++id) WithFallback(next, old, id);
  const RECT& application = next.windows[kMwApplication].rect;
  // SWP_NOSIZE is left out, so mwAppPosChange takes its resize branch and the inner windows are
  // laid out anew even if the size is unchanged.
  const WINDOWPOS position{wndManage.windows[kMwApplication], nullptr, static_cast<int>(application.left),
                           static_cast<int>(application.top), Width(application), Height(application),
                           SWP_NOZORDER | SWP_NOSENDCHANGING};
  mwAppPosChange(&position);
  // A null window makes Windows repaint every window on the screen.
  if (layout != kLobby) InvalidateRect(nullptr, nullptr, TRUE);
  return previous;
}

void LoadBoardPreset(int preset, bool redraw) {
  ChessBoard* board = envGetCurrentBoard();
  if (board == nullptr) return;
  const PresetPlace place = PresetPlaceOf(preset);
  int values[3];
  for (int index = 0; index < 3; ++index) {
    values[index] = static_cast<int>(
        GetPrivateProfileIntA(place.section, kPresetKeys[index], kPresetDefaults[index], place.file));
  }
  board->SetBoardSize(values[0]);
  board->SetBoardAngle(values[1]);
  board->SetBoardRotation(values[2]);
  if (redraw) {
    board->SettingsChanged(kAllBoardSettings);
    board->UpdateBoard();
  }
}

void SaveBoardPreset(int preset) {
  ChessBoard* board = envGetCurrentBoard();
  if (board == nullptr) return;
  const PresetPlace place = PresetPlaceOf(preset);
  // A nonzero lock entry protects the preset from being overwritten; a missing one reads as 0 and
  // allows saving.
  if (GetPrivateProfileIntA(place.section, "lock", 0, place.file) != 0) return;
  const int values[3] = {board->GetBoardSize(), board->GetBoardAngle(), board->GetBoardRotation()};
  for (int index = 0; index < 3; ++index) {
    // A value of -1 is not written, so the file keeps its earlier entry, or loading uses the
    // default.
    if (values[index] == -1) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%d", values[index]);
    WritePrivateProfileStringA(place.section, kPresetKeys[index], text, place.file);
  }
}
