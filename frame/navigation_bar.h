// The navigation bar: a column of eight picture buttons, 72 pixels wide,
// at the left edge of the application window (class
// "WC_QUORVIN_NAVIGATION", child id 2, managed id 2), each selecting a
// room. Its extra words: word 1 its background picture ("NAVBAR" of the
// 256-colour library, owned by the bar), word 2 the room that waits to be
// selected while a voiced instruction finishes.
#pragma once

#include "WinTypes.h"

inline constexpr const char* kNavigationClass = "WC_QUORVIN_NAVIGATION";
inline constexpr int kNavigationWidth = 72;
// The first and last room button ids.
inline constexpr int kNavFirstButton = 21550;
inline constexpr int kNavLastButton = 21595;
// The timer that waits for a voiced instruction's end, and its period.
inline constexpr UINT_PTR kNavVoiceTimer = 1;
inline constexpr UINT kNavVoiceTimerMilliseconds = 300;

// Registers the class: 1 when it was registered, else 0.
int registerNavigationWindow();
// Makes the bar (not yet shown) at the current layout's place, or down the
// application window's left edge above the status bar when the layout has
// none or the window manager is in safe mode; the place is recorded in the
// layout. Null on failure.
HWND createNavigationWindow();
// Shows the bar at its stored place and marks it visible: 1, or 0 when the
// layout holds no place for it. In the database room the database window
// moves right of the bar.
int navWndShow();
// Hides the bar and marks it hidden: 1. In the database room the database
// window then takes the whole client area.
int navWndHide();
// Checks the room's button: its id, or -1 for the lobby (no button checked).
int navCheckRoomButton(int room);
// Selects the room as a room button does; the room shown before. While a
// voiced instruction of a game that waits for its voice (flag 0x1000) runs,
// the instruction is asked to finish and the switch happens on the first
// 300 ms tick after it has ended.
int navSelectRoom(int room);
// The room a button id selects; -1 for an id that is no room button.
int navRoomOfButton(int buttonId);
// The button id of the room; 0 for an id that is no room.
int navButtonOfRoom(int room);

LRESULT CALLBACK navigationWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
