// Menus and their items.
#include "Menus.h"

#include <algorithm>
#include <new>
#include <vector>

struct OpaqueMenuRef {
  struct Item {
    std::vector<UniChar> text;
    MenuCommand commandID;
    bool enabled = true;
  };
  MenuID id;
  std::vector<Item> items;

  Item* FindCommand(MenuCommand commandID) {
    const auto it =
        std::find_if(items.begin(), items.end(), [commandID](const Item& item) { return item.commandID == commandID; });
    return it != items.end() ? &*it : nullptr;
  }
};

OSStatus CreateNewMenu(MenuID menuID, MenuAttributes, MenuRef* outMenu) {
  if (outMenu == nullptr) return paramErr;
  *outMenu = new (std::nothrow) OpaqueMenuRef{menuID, {}};
  return *outMenu != nullptr ? noErr : memFullErr;
}

void DisposeMenu(MenuRef menu) { delete menu; }

MenuID GetMenuID(MenuRef menu) { return menu != nullptr ? menu->id : 0; }

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes, MenuCommand commandID,
                                        MenuItemIndex* outIndex) {
  if (menu == nullptr) return paramErr;
  std::vector<UniChar> units(text != nullptr ? CFStringGetLength(text) : 0);
  if (!units.empty()) CFStringGetCharacters(text, CFRange{0, static_cast<CFIndex>(units.size())}, units.data());
  menu->items.push_back({std::move(units), commandID});
  if (outIndex != nullptr) *outIndex = static_cast<MenuItemIndex>(menu->items.size());
  return noErr;
}

std::uint16_t CountMenuItems(MenuRef menu) {
  return menu != nullptr ? static_cast<std::uint16_t>(menu->items.size()) : 0;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outString) {
  if (menu == nullptr || outString == nullptr || item < 1 || item > menu->items.size()) return paramErr;
  const std::vector<UniChar>& text = menu->items[item - 1].text;
  *outString = CFStringCreateWithCharacters(text.data(), static_cast<CFIndex>(text.size()));
  return *outString != nullptr ? noErr : memFullErr;
}

void EnableMenuCommand(MenuRef menu, MenuCommand commandID) {
  if (menu == nullptr) return;
  if (OpaqueMenuRef::Item* item = menu->FindCommand(commandID)) item->enabled = true;
}

void DisableMenuCommand(MenuRef menu, MenuCommand commandID) {
  if (menu == nullptr) return;
  if (OpaqueMenuRef::Item* item = menu->FindCommand(commandID)) item->enabled = false;
}

bool IsMenuCommandEnabled(MenuRef menu, MenuCommand commandID) {
  if (menu == nullptr) return false;
  const OpaqueMenuRef::Item* item = menu->FindCommand(commandID);
  return item != nullptr && item->enabled;
}
