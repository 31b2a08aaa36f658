// The menu bar's visibility: the screen draws the menu bar while it is
// shown. Main thread only.
#pragma once

void HideMenuBar();
void ShowMenuBar();
bool IsMenuBarVisible();  // shown at start
