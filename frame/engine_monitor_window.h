// The engine monitor windows: a floating window per engine that shows the
// traffic between the game and that engine (kept by the monitor text,
// dbgwin_text.h), which the user can pause, clear, copy to a log file,
// show in another font, and type commands into for the engine. Two are made
// at start-up for the white and black seats' engines (managed ids 25 and
// 24); the opening-book editor can make an unmanaged one (id 0).
#pragma once

#include <cstdarg>
#include <vector>

#include "WinTypes.h"
#include "dbgwin_text.h"

inline constexpr int kMonitorWhiteId = 25;
inline constexpr int kMonitorBlackId = 24;
inline constexpr int kMonitorThirdId = 26;
// The monitor dialog's template, its edit control, and the command
// dialog's template.
inline constexpr int kMonitorTemplate = 160;
inline constexpr int kMonitorEdit = 1851;
inline constexpr int kMonitorCommandTemplate = 158;
inline constexpr int kMonitorCommandEdit = 711;
inline constexpr int kMonitorCommandSend = 712;
// The window's commands (context menu).
inline constexpr int kMonitorSendCommand = 1025;
inline constexpr int kMonitorClear = 1026;
inline constexpr int kMonitorPause = 1027;
inline constexpr int kMonitorResume = 1028;
inline constexpr int kMonitorLogToFile = 1029;
inline constexpr int kMonitorCloseLog = 1030;
inline constexpr int kMonitorFont = 1031;
// Posted by a writer: refresh the edit control (removed bytes, lines).
inline constexpr UINT kMonitorRefresh = 0x401;

// Makes the white and then the black seat's window; 1.
int dbgwinCreateMonitorWindows();
int dbgwinDestroyMonitorWindows();
// The menu's toggle of the monitor of engine player 1 (white), 0 (black)
// or 2 (the third seat, which has no window).
void gameEngineMonitor(int player);
// One window of that managed id (0: unmanaged); null when it cannot be made.
HWND dbgwinCreate(void* ignored, int id);
void dbgwinDestroy(HWND window);
// Shows or hides it, checking or clearing the menu item of its id.
void dbgwinShow(HWND window, int id);
void dbgwinHide(HWND window, int id);
// The engine typed commands go to (null: none).
void dbgwinSetBrain(HWND window, WB_ENGINE* engine);
// Appends printf-formatted text while the window is visible and not paused.
void dbgwinODS(HWND window, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Opens the log file at path, or (null) at a path the user chooses.
void dbgwinSetLogFile(HWND window, const char* path);
// The window's text store; null for a window without one.
tag_DBGWINDATA* dbgwinData(HWND window);
// The window of a seat's engine (0 white, 1 black, 2 third); null for the
// third seat, which has none.
HWND dbgwinOfSeat(int seat);
// The font face and height now shared by the monitor windows made on it,
// set on the window's edit control and saved in the application ini.
void dbgwinApplyFont(HWND window, const char* face, int height);
// The context menu's items, in order, for the window's state (its
// commands; 0 for a separator).
std::vector<int> dbgwinContextMenuCommands(HWND window);

INT_PTR CALLBACK dbgWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK dbgwinCommandDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
