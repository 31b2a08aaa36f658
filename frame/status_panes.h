// The application window's status bar as the game drives it: pane edges
// by room, pane texts and the progress bar. Everything goes to the
// application window as the skinned frame's status messages; its default
// procedure keeps the bar's model, which the shell's status window paints.
#pragma once

#include "WinTypes.h"

// Pane texts: the pane number, or every pane at once.
constexpr int kStatusEveryPane = 256;

// Sets the pane edges of the window's status bar for a bar `width` pixels
// wide: one pane of 99 per cent while the lobby is shown, otherwise three
// panes ending at 60, 80 and 99 per cent.
void statSetPaneSizes(HWND window, int width);
// Sizes the application window's panes again for the bar's present width
// and the room now shown (a room switch into or out of the lobby).
void statRefreshPaneSizes();
// Shows the text in the pane (0 first); a null text empties it.
void statSetPaneText(int pane, const char* text);
void statClearPane(int pane);
// Empties every pane.
void statClear();
// Turns the second pane into a progress bar standing at `percent` (0 when
// the value is not positive).
void statCreateProgressBar(int percent);
// Moves the progress bar to `percent` (0 to 100).
void statUpdateProgress(int percent);
