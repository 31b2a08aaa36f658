// The room shortcut dialog: a floating tool window (template 119, owned by
// the application window, managed id 10) whose contents each room gives
// as a tile dialog, a grid of shortcut buttons on a tiled picture. A tile
// clicked calls the room's shortcut handler with the tile's command id.
// The dialog keeps a state record (its user long) with the room whose
// tiles it shows, the tile dialog, the tile picture and the handler.
#pragma once

#include "WinTypes.h"

inline constexpr int kShortcutDialogTemplate = 119;
inline constexpr int kMwShortcuts = 10;
// The menu command that shows and hides the dialog.
inline constexpr UINT kShortcutMenuCommand = 40032;

// Makes the dialog (hidden) with a zeroed state record; null on failure.
HWND shortcutDlgCreate(HWND owner, HINSTANCE module);
// Destroys the dialog when it exists; 1.
int shortcutDlgDestroy();
// Fills the dialog with the room's tiles from the tile template, the tile
// picture (a bitmap of the 256-colour library, null: none) behind them,
// and sizes the dialog to them plus its frame. Nothing happens without the
// dialog, for template 0, or when the dialog already shows the room.
void shortcutDlgSetContents(int room, unsigned int tileTemplate, const char* tilePicture);
// The tile dialog shown now, or null.
HWND shortcutDlgTiles();

INT_PTR CALLBACK shortcutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK shortcutDlgSubProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
