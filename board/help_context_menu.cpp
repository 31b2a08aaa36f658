/*
 * Builds a one-item menu for a right click, tracks it at the given screen point and destroys it
 * again.
 */
#include "help_context_menu.h"

#include "cmenu.h"
#include "win32_helpers.h"

namespace {

constexpr UINT kHelpText = 2100;

}  // namespace

void showHelpContextMenu(HWND owner, LPARAM screenPoint) {
  HCWMENU menu = cmCreatePopupMenu();
  if (menu == nullptr) return;
  cmAppendMenu(menu, MF_ENABLED, kHelpContextCommand, getStringResource(kHelpText));
  // The cast to short keeps the sign: 0xFFF6 becomes -10, a point left of the primary monitor.
  const int x = static_cast<short>(LOWORD(screenPoint));
  const int y = static_cast<short>(HIWORD(screenPoint));
  const RECT at{x, y, x, y};
  LONG chosen = 0;
  cmTrackPopupMenu(menu, &at, owner, kPopupContextMenu, &chosen);
  cmDestroyMenu(menu);
}
