// The board settings dialog: the appearance, move-entry, announcement and
// 3D options of the board settings block on three pages of a tab control.
// OK copies the controls into the block and writes the "board_settings"
// keys of the user's profile; Cancel changes nothing.
#pragma once

#include "WinTypes.h"

struct _BOARD_SETTINGS;

// Runs the dialog modally over the block (the game's clocks keep running):
// 1 after OK, 0 after Cancel or without a block.
INT_PTR boardSettingsDialog(HWND parent, _BOARD_SETTINGS* settings);

// The dialog while it runs, and its pages (0 appearance, 1 function, 2 3D);
// null otherwise.
HWND boardSettingsDialogWindow();
HWND boardSettingsPage(int index);
// The page the dialog shows first: the one shown when it last closed.
int boardSettingsCurrentTab();
