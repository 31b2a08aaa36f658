// The tool windows (managed ids 5 to 29) as a group: made once at start-up,
// destroyed at shut-down, hidden and shown for a while, enabled and
// disabled together.
#pragma once

// Makes the tool windows, each with the application window and module; 1.
int createChildWindows();
// Destroys them in the same order; 1.
int destroyChildWindows();
// Hides every tool window for a while (non-zero) or shows again those so
// hidden (0); 1.
int hideChildWindows(int hide);
// Enables or disables every tool window; 1.
int enableChildWindows(int on);
// Hides or shows again every tool window by the visible room's
// temporarily-hidden flag and stores the flag inverted; the new flag.
int toggleChildWindows();
