/*
 * Turns a nested list of entries into a skinned menu, tracks it at a screen point and destroys it
 * before returning.
 */
#include "popup_menu.h"

#include "cmenu.h"

namespace {

// Calls itself for submenus. An entry that has one loses its own command and check mark.
HCWMENU Build(const std::vector<PopupEntry>& entries) {
  HCWMENU menu = cmCreatePopupMenu();
  if (menu == nullptr) return nullptr;
  for (const PopupEntry& entry : entries) {
    if (!entry.submenu.empty()) {
      HCWMENU inner = Build(entry.submenu);
      // A submenu that cannot be made costs only its own entry.
      if (inner == nullptr) continue;
      cmAppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), entry.text.c_str());
      // The menu took the submenu's items; only its handle goes.
      cmDestroySubMenu(inner);
    } else if (entry.command == 0 && entry.text.empty()) {
      cmAppendMenu(menu, MF_SEPARATOR, 0, "-");
    } else {
      cmAppendMenu(menu, MF_ENABLED | (entry.checked ? MF_CHECKED : 0), static_cast<UINT_PTR>(entry.command),
                   entry.text.c_str());
    }
  }
  return menu;
}

}  // namespace

void enableMenuBar(HWND window, bool enable) { cwEnableMenu(window, enable ? TRUE : FALSE); }

int showPopupMenu(const std::vector<PopupEntry>& entries, POINT screen, HWND owner) {
  if (entries.empty()) return 0;
  HCWMENU menu = Build(entries);
  if (menu == nullptr) return 0;
  // An empty rectangle, so the point itself is the anchor.
  const RECT at{screen.x, screen.y, screen.x, screen.y};
  LONG chosen = 0;
  // The choice is not passed on: the result is 1 whatever was picked.
  cmTrackPopupMenu(menu, &at, owner, kPopupContextMenu, &chosen);
  cmDestroyMenu(menu);
  return 1;
}
