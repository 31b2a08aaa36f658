// The frame's links to its in-frame menu bar and status bar.
#include "cw_links.h"

#include "WinMessages.h"

namespace {

UINT gWheelMessage = 0;

}  // namespace

UINT cwWheelMessage() {
  if (gWheelMessage == 0) gWheelMessage = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
  return gWheelMessage;
}

void cwLayOutMenuBar(tag_CWDATA&, RECT&) {}
void cwPaintMenuBar(HDC, tag_CWDATA&) {}
int cwMenuBarMouseDown(HWND, tag_CWDATA&, LPARAM) { return 0; }
int cwMenuBarMouseMove(HWND, tag_CWDATA&, LPARAM) { return 0; }
void cwMenuBarKey(HWND, tag_CWDATA&, LPARAM) {}
void cwResetMenuBar(HWND, tag_CWDATA&) {}
bool cwMenuBarHasPopup(const tag_CWDATA&) { return false; }
bool cwIsStatusMessage(UINT) { return false; }
LRESULT cwStatusMessage(HWND, tag_CWDATA&, UINT, WPARAM, LPARAM) { return 0; }
