// Context menus built from a list of entries and shown at a screen point
// as the skinned toolkit shows them; the chosen command goes to the owner
// as WM_COMMAND.
#pragma once

#include <string>
#include <vector>

#include "WinTypes.h"

struct PopupEntry {
  int command = 0;  // 0 with an empty text: a separator
  std::string text;
  bool checked = false;
  std::vector<PopupEntry> submenu;  // not empty: the entry opens it
};

// The application's menu bar enabled or disabled as a whole.
void enableMenuBar(HWND window, bool enable);

// 1 when the menu was made and shown; 0 without entries or when the menu
// could not be made.
int showPopupMenu(const std::vector<PopupEntry>& entries, POINT screen, HWND owner);
