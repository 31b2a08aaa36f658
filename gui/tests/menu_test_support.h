// What the menu tests share: the test module of menus, and the handler that
// turns a chosen native menu item into the command of its window.
#pragma once

#include <filesystem>
#include <string>

#include "CMenuUtilities.h"
#include "cmenu.h"
#include "pe_test_support.h"

namespace guitest {

// The test menus (modules/menus.rc) built with the MinGW tools into the
// folder, copied there as "Menus.dll" and loaded by that name; null when
// the module could not be built or loaded.
inline HINSTANCE LoadMenusModule(const std::string& folder) {
  const std::string built = petest::BuildModule("menus", folder);
  if (built.empty()) return nullptr;
  std::filesystem::copy_file(built, std::filesystem::path(folder) / "Menus.dll");
  return LoadLibraryA("Menus.dll");
}

// Turns a chosen native item into WM_COMMAND for the window its
// properties name, as the application's command handler does.
inline OSStatus MenuCommandHandler(EventHandlerCallRef, EventRef event, void*) {
  HICommandExtended command{};
  GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
  if ((command.attributes & kHICommandFromMenu) == 0) return eventNotHandledErr;
  MenuRef menu = command.source.menu.menuRef;
  const MenuItemIndex item = command.source.menu.menuItemIndex;
  const auto target = reinterpret_cast<HWND>(CMenuUtilities::GetMenuItemProperty(menu, item, kMenuPropertyTarget));
  if (target == nullptr) return eventNotHandledErr;
  PostMessageA(target, WM_COMMAND, CMenuUtilities::GetMenuItemProperty(menu, item, kMenuPropertyCommand), 0);
  return noErr;
}

}  // namespace guitest
