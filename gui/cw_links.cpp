// The frame's links to its in-frame menu bar and its status bar.
#include "cw_links.h"

#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "menu_bar.h"
#include "status_bar.h"

namespace {

// Connects a frame record to its optional menu bar and status bar. Creation stores the bar
// pointers in tag_CWDATA, and the layout, paint, mouse and key calls reach the menu bar only while
// its pointer is set. For status requests the caller asks cwIsStatusMessage first and passes only
// accepted numbers to cwStatusMessage, so both switches must list the same messages. The cached
// wheel message number is the only state kept outside the frame record.
UINT gWheelMessage = 0;

constexpr UINT kSbSetText = 0x0401, kSbGetText = 0x0402, kSbGetTextLength = 0x0403, kSbSetParts = 0x0404,
               kSbGetParts = 0x0406, kSbGetRect = 0x040A;

}  // namespace

UINT cwWheelMessage() {
  // Registration gives the same number for this name throughout the session, so one successful
  // call is enough. A failed call returns 0, which leaves the cache empty and makes the next call
  // try again.
  if (gWheelMessage == 0) gWheelMessage = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
  return gWheelMessage;
}

void cwLayOutMenuBar(tag_CWDATA& data, RECT& client) {
  if ((data.flags & kCwFrameMenuBar) == 0 || data.menuBar == nullptr) return;
  const CWMENURECT* bar = menubar_SetRect(data.menuBar, &client);
  // A null result counts as height 0 and leaves the client rectangle as it was. With client.top at
  // 30 and a bar 20 high, the hot spot covers 30 to 50 and client.top becomes 50.
  const LONG height = bar != nullptr ? bar->bottom - bar->top : 0;
  data.hotSpots[kHitMenu].rect = RECT{client.left, client.top, client.right, client.top + height};
  client.top += height;
}

void cwPaintMenuBar(HDC dc, tag_CWDATA& data) {
  if (data.menuBar != nullptr) menubar_NCPaint(dc, data.menuBar);
}

void cwPaintStatusBar(HDC dc, tag_CWDATA& data) {
  if (data.statusBar != nullptr && data.defaults != nullptr) status_Paint(dc, data.statusBar, &data.defaults->statusLook);
}

// The answer says only that a bar exists, not what it did with the press. DoMouseDown passes it
// on, and 1 keeps the message from the default procedure.
int cwMenuBarMouseDown(HWND window, tag_CWDATA& data, LPARAM lParam) {
  if (data.menuBar == nullptr) return 0;
  menubar_OnMouseDown(window, data.menuBar, lParam);
  return 1;
}

int cwMenuBarMouseMove(HWND window, tag_CWDATA& data, LPARAM lParam) {
  if (data.menuBar == nullptr) return 0;
  menubar_OnMouseMove(window, data.menuBar, lParam);
  return 1;
}

void cwMenuBarKey(HWND window, tag_CWDATA& data, LPARAM character) {
  if (data.menuBar != nullptr) menubar_OnMenuKey(window, data.menuBar, static_cast<int>(character));
}

void cwResetMenuBar(HWND window, tag_CWDATA& data) {
  if (data.menuBar != nullptr) menubar_Reset(window, data.menuBar);
}

bool cwMenuBarHasPopup(const tag_CWDATA& data) { return data.menuBar != nullptr && data.menuBar->openPopup != nullptr; }

bool cwCreateBars(HWND window, tag_CWDATA& data, const tag_CWCREATEDATA* record) {
  if (record == nullptr) return true;
  if ((record->flags & kCwCreateMenuBar) != 0) {
    data.menuBar = menubar_Create(window, record->menus.menuModule, record->menus.menuBarId);
    if (data.menuBar == nullptr) return false;
    // Raised only once the bar exists, because cwLayOutMenuBar reserves space by this flag. The
    // system menu is loaded only along with a menu bar.
    data.flags |= kCwFrameMenuBar;
    if ((data.flags & kCwFrameSysMenu) != 0) {
      data.systemMenu = cmLoadMenu(record->menus.menuModule, record->menus.systemMenuId);
    }
  }
  // Only windowKind 0 gets a status bar, and a null result here does not fail the creation.
  if (data.windowKind == 0 && (record->flags & kCwCreateStatusBar) != 0) data.statusBar = status_Create();
  return true;
}

void cwDestroyBars(tag_CWDATA& data) {
  menubar_Destroy(data.menuBar);
  data.menuBar = nullptr;
  status_Destroy(data.statusBar);
  data.statusBar = nullptr;
}

bool cwIsStatusMessage(UINT message) {
  switch (message) {
    case kSbSetText:
    case kSbGetText:
    case kSbGetTextLength:
    case kSbSetParts:
    case kSbGetParts:
    case kSbGetRect:
    case kCwStatusSetText:
    case kCwStatusGetText:
    case kCwStatusGetTextLength:
    case kCwStatusSetParts:
    case kCwStatusGetParts:
    case kCwStatusSetPartDataType:
    case kCwStatusGetRect:
    case kCwStatusSetProgressRange:
    case kCwStatusSetProgressPos: return true;
    default: return false;
  }
}

LRESULT cwStatusMessage(HWND window, tag_CWDATA& data, UINT message, WPARAM wParam, LPARAM lParam) {
  tag_STATUSBAR* status = data.statusBar;
  switch (message) {
    case kSbSetText:
    case kCwStatusSetText: return status_SetText(window, status, wParam, reinterpret_cast<const char*>(lParam));
    case kSbGetText:
    case kCwStatusGetText: return status_GetText(window, status, wParam, reinterpret_cast<char*>(lParam));
    case kSbGetTextLength:
    case kCwStatusGetTextLength: return status_GetTextLength(window, status, wParam);
    case kSbSetParts:
    case kCwStatusSetParts: return status_SetParts(window, status, wParam, reinterpret_cast<const int*>(lParam));
    case kSbGetParts:
    case kCwStatusGetParts: return status_GetParts(window, status, wParam, reinterpret_cast<int*>(lParam));
    case kSbGetRect:
    case kCwStatusGetRect: return status_GetRect(window, status, wParam, reinterpret_cast<RECT*>(lParam));
    case kCwStatusSetPartDataType: return status_SetPartDataType(window, status, wParam, lParam);
    case kCwStatusSetProgressRange: return status_SetProgressRange(window, status, wParam, lParam);
    case kCwStatusSetProgressPos: return status_SetProgressPos(window, status, wParam, lParam);
    default: return 0;
  }
}
