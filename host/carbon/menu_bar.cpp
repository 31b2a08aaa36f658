// The menu bar's visibility.
#include "MenuBar.h"

namespace {

bool gMenuBarVisible = true;

}  // namespace

void HideMenuBar() { gMenuBarVisible = false; }
void ShowMenuBar() { gMenuBarVisible = true; }
bool IsMenuBarVisible() { return gMenuBarVisible; }
