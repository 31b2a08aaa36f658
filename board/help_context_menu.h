// The one-item pop-up menu that the board's tool windows and dialogs offer
// on a right click: the application's command 40 (its help), captioned by
// string resource 2100 of the application module.
#pragma once

#include "WinTypes.h"

inline constexpr WORD kHelpContextCommand = 40;

// Shows the menu with its top-left corner at the screen point packed in
// `screenPoint` (the lParam of WM_CONTEXTMENU); the chosen command reaches
// `owner` as WM_COMMAND.
void showHelpContextMenu(HWND owner, LPARAM screenPoint);
