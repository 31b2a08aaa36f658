// What a frame asks of its in-frame menu bar and its status bar: the
// frame procedures and the layout go through these, and each does nothing
// (or answers 0) for a frame without the bar.
#pragma once

#include "cwframe.h"

// Lays the menu bar out at the top of the client rectangle, which loses
// the bar's height; the menu hot spot follows.
void cwLayOutMenuBar(tag_CWDATA& data, RECT& client);
void cwPaintMenuBar(HDC dc, tag_CWDATA& data);
// The status bar's painting hook.
void cwPaintStatusBar(HDC dc, tag_CWDATA& data);
// 1 when the bar took the press or the move.
int cwMenuBarMouseDown(HWND window, tag_CWDATA& data, LPARAM lParam);
int cwMenuBarMouseMove(HWND window, tag_CWDATA& data, LPARAM lParam);
void cwMenuBarKey(HWND window, tag_CWDATA& data, LPARAM character);
void cwResetMenuBar(HWND window, tag_CWDATA& data);
bool cwMenuBarHasPopup(const tag_CWDATA& data);

// Makes the menu bar (with the system menu) and the status bar the creation
// record asks for: false when the menu bar cannot be made, which fails the
// window's creation.
bool cwCreateBars(HWND window, tag_CWDATA& data, const tag_CWCREATEDATA* record);
void cwDestroyBars(tag_CWDATA& data);

// The status-bar requests a frame answers (SB_* and the toolkit's own).
bool cwIsStatusMessage(UINT message);
LRESULT cwStatusMessage(HWND window, tag_CWDATA& data, UINT message, WPARAM wParam, LPARAM lParam);
