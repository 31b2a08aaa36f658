// The application window: the game's one top-level frame, a skinned window
// of the class "QVXK_APP_CLASS" holding the menu bar of menu 27, the status
// bar, the navigation bar and the room window. Its procedure handles
// activation, the palette, display changes, menu commands, closing and the
// end of the program for the whole game, and sends keyboard and wheel input
// on to the board window.
#pragma once

#include "WinTypes.h"

// The toolkit's custom menu (cmenu.h).
struct tag_CWMENU;
using HCWMENU = tag_CWMENU*;

inline constexpr const char* kAppWindowClass = "QVXK_APP_CLASS";

// The visible room's menu-command handler: non-zero when it took the
// command.
using RoomMenuHandler = int (*)(HWND window, WPARAM command, LPARAM lParam);
extern RoomMenuHandler pfnRoomMenuHandler;
// The menu the window was made with; destroyed with the window.
extern HCWMENU hCWStartupMenu;
// Set while a close request is being answered.
extern int sbWaitingForExitResponces;
// 1 once the user confirmed the end of the program; never cleared.
extern int gShutdown;

// Registers and unregisters the class: 1 on success.
int registerAppWindow();
int unregisterAppWindow();
// Makes the window at the current layout's place (or the safe 800 x 600),
// stores it in hWndApp and gives it to the shell; null on failure.
HWND createAppWindow();
// Shows the application and room windows and brings the first forward; 1.
int displayApp(int flag);
// A running copy's application window ("QVXK_APP_CLASS" titled string 1).
HWND findAppWindow();
// Enables or disables the menu bar, the accelerators, the tool windows and
// the navigation bar together; the last call's result.
int enableAppInterface(int on);
// Installs a room's menu and its handler: 1; without a handler nothing
// changes and the answer is 0.
int setRoomSpecificMenu(HCWMENU menu, RoomMenuHandler handler);
// A room's menu from the application module, and its end (a menu the
// frame does not show).
HCWMENU loadRoomMenu(UINT id);
void destroyRoomMenu(HCWMENU menu);
// Shows the start-up menu (every command) again, without a room handler:
// the menu of a room that has none of its own. 1, or 0 without a window.
int showStartupMenu();

LRESULT CALLBACK appWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
