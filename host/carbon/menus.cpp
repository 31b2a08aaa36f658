// Menus, their items and the menu bar.
#include "Menus.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <utility>
#include <vector>

struct OpaqueMenuRef {
  struct Item {
    std::vector<UniChar> text;
    MenuCommand commandID;
    bool enabled = true;
    std::uint16_t mark = noMark;
    std::map<std::pair<OSType, OSType>, std::vector<std::uint8_t>> properties;
  };
  MenuID id;
  std::vector<Item> items;
  std::vector<UniChar> title;
  bool enabled = true;
  int references = 1;

  Item* FindCommand(MenuCommand commandID) {
    const auto it =
        std::find_if(items.begin(), items.end(), [commandID](const Item& item) { return item.commandID == commandID; });
    return it != items.end() ? &*it : nullptr;
  }
  Item* At(MenuItemIndex index) { return index >= 1 && index <= items.size() ? &items[index - 1] : nullptr; }
};

namespace {

std::vector<MenuRef>& Bar() {
  static auto* bar = new std::vector<MenuRef>;
  return *bar;
}

carbonhost::MenuBarChangedProc gMenuBarChanged = nullptr;

std::vector<UniChar> UnitsOf(CFStringRef text) {
  std::vector<UniChar> units(text != nullptr ? CFStringGetLength(text) : 0);
  if (!units.empty()) CFStringGetCharacters(text, CFRange{0, static_cast<CFIndex>(units.size())}, units.data());
  return units;
}

OSStatus CopyUnits(const std::vector<UniChar>& units, CFStringRef* outString) {
  *outString = CFStringCreateWithCharacters(units.data(), static_cast<CFIndex>(units.size()));
  return *outString != nullptr ? OSStatus{noErr} : memFullErr;
}

OpaqueMenuRef::Item* ItemOf(MenuRef menu, MenuItemIndex item) { return menu != nullptr ? menu->At(item) : nullptr; }

}  // namespace

OSStatus CreateNewMenu(MenuID menuID, MenuAttributes, MenuRef* outMenu) {
  if (outMenu == nullptr) return paramErr;
  *outMenu = new (std::nothrow) OpaqueMenuRef{menuID, {}, {}, true, 1};
  return *outMenu != nullptr ? OSStatus{noErr} : memFullErr;
}

void DisposeMenu(MenuRef menu) {
  if (menu == nullptr) return;
  std::erase(Bar(), menu);
  delete menu;
}

MenuID GetMenuID(MenuRef menu) { return menu != nullptr ? menu->id : 0; }

OSStatus RetainMenu(MenuRef menu) {
  if (menu == nullptr) return paramErr;
  ++menu->references;
  return noErr;
}

OSStatus ReleaseMenu(MenuRef menu) {
  if (menu == nullptr) return paramErr;
  if (--menu->references <= 0) DisposeMenu(menu);
  return noErr;
}

OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes, MenuCommand commandID) {
  if (menu == nullptr) return paramErr;
  const size_t at = std::min<size_t>(afterItem, menu->items.size());
  menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at),
                     OpaqueMenuRef::Item{UnitsOf(text), commandID, true, noMark, {}});
  return noErr;
}

void DeleteMenuItem(MenuRef menu, MenuItemIndex item) {
  if (ItemOf(menu, item) != nullptr) menu->items.erase(menu->items.begin() + (item - 1));
}

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes, MenuCommand commandID,
                                        MenuItemIndex* outIndex) {
  if (menu == nullptr) return paramErr;
  menu->items.push_back(OpaqueMenuRef::Item{UnitsOf(text), commandID, true, noMark, {}});
  if (outIndex != nullptr) *outIndex = static_cast<MenuItemIndex>(menu->items.size());
  return noErr;
}

std::uint16_t CountMenuItems(MenuRef menu) {
  return menu != nullptr ? static_cast<std::uint16_t>(menu->items.size()) : 0;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outString) {
  OpaqueMenuRef::Item* found = ItemOf(menu, item);
  if (found == nullptr || outString == nullptr) return paramErr;
  return CopyUnits(found->text, outString);
}

OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text) {
  OpaqueMenuRef::Item* found = ItemOf(menu, item);
  if (found == nullptr) return paramErr;
  found->text = UnitsOf(text);
  return noErr;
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

void EnableMenuItem(MenuRef menu, MenuItemIndex item) {
  if (menu != nullptr && item == 0) menu->enabled = true;
  if (OpaqueMenuRef::Item* found = ItemOf(menu, item)) found->enabled = true;
}

void DisableMenuItem(MenuRef menu, MenuItemIndex item) {
  if (menu != nullptr && item == 0) menu->enabled = false;
  if (OpaqueMenuRef::Item* found = ItemOf(menu, item)) found->enabled = false;
}

bool IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
  if (menu == nullptr || !menu->enabled) return false;
  if (item == 0) return true;
  const OpaqueMenuRef::Item* found = ItemOf(menu, item);
  return found != nullptr && found->enabled;
}

OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID) {
  OpaqueMenuRef::Item* found = ItemOf(menu, item);
  if (found == nullptr) return menuItemNotFoundErr;
  found->commandID = commandID;
  return noErr;
}

OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID) {
  if (outCommandID == nullptr) return paramErr;
  OpaqueMenuRef::Item* found = ItemOf(menu, item);
  *outCommandID = found != nullptr ? found->commandID : 0;
  if (found == nullptr) return menuItemNotFoundErr;
  return noErr;
}

OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand commandID, std::uint32_t index, MenuRef* outMenu,
                                     MenuItemIndex* outIndex) {
  if (menu == nullptr) return menuNotFoundErr;
  std::uint32_t seen = 0;
  for (size_t i = 0; i < menu->items.size(); ++i) {
    if (menu->items[i].commandID != commandID || ++seen != index) continue;
    if (outMenu != nullptr) *outMenu = menu;
    if (outIndex != nullptr) *outIndex = static_cast<MenuItemIndex>(i + 1);
    return noErr;
  }
  return menuItemNotFoundErr;
}

void SetItemMark(MenuRef menu, MenuItemIndex item, std::uint16_t mark) {
  if (OpaqueMenuRef::Item* found = ItemOf(menu, item)) found->mark = mark;
}

void GetItemMark(MenuRef menu, MenuItemIndex item, std::uint16_t* outMark) {
  if (outMark == nullptr) return;
  const OpaqueMenuRef::Item* found = ItemOf(menu, item);
  *outMark = found != nullptr ? found->mark : std::uint16_t{noMark};
}

void CheckMenuItem(MenuRef menu, MenuItemIndex item, bool checked) {
  SetItemMark(menu, item, checked ? std::uint16_t{checkMark} : std::uint16_t{noMark});
}

OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType creator, OSType tag, std::uint32_t size,
                             const void* data) {
  OpaqueMenuRef::Item* found = ItemOf(menu, item);
  if (found == nullptr) return menuItemNotFoundErr;
  if (size != 0 && data == nullptr) return paramErr;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  found->properties[{creator, tag}].assign(bytes, bytes + size);
  return noErr;
}

OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType creator, OSType tag, std::uint32_t bufferSize,
                             std::uint32_t* actualSize, void* buffer) {
  OpaqueMenuRef::Item* found = ItemOf(menu, item);
  if (found == nullptr) return menuItemNotFoundErr;
  const auto it = found->properties.find({creator, tag});
  if (it == found->properties.end()) return menuPropertyNotFoundErr;
  if (actualSize != nullptr) *actualSize = static_cast<std::uint32_t>(it->second.size());
  if (buffer != nullptr && !it->second.empty()) {
    std::memcpy(buffer, it->second.data(), std::min<size_t>(bufferSize, it->second.size()));
  }
  return noErr;
}

OSStatus GetMenuItemPropertySize(MenuRef menu, MenuItemIndex item, OSType creator, OSType tag, std::uint32_t* size) {
  if (size == nullptr) return paramErr;
  return GetMenuItemProperty(menu, item, creator, tag, 0, size, nullptr);
}

OSStatus RemoveMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType creator, OSType tag) {
  OpaqueMenuRef::Item* found = ItemOf(menu, item);
  if (found == nullptr) return menuItemNotFoundErr;
  if (found->properties.erase({creator, tag}) == 0) return menuPropertyNotFoundErr;
  return noErr;
}

OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef title) {
  if (menu == nullptr) return paramErr;
  menu->title = UnitsOf(title);
  return noErr;
}

OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outTitle) {
  if (menu == nullptr || outTitle == nullptr) return paramErr;
  return CopyUnits(menu->title, outTitle);
}

void InsertMenu(MenuRef menu, MenuID beforeID) {
  if (menu == nullptr) return;
  std::vector<MenuRef>& bar = Bar();
  std::erase(bar, menu);
  const auto before = std::find_if(bar.begin(), bar.end(), [beforeID](MenuRef m) { return m->id == beforeID; });
  bar.insert(before, menu);
}

void DeleteMenu(MenuID menuID) {
  std::erase_if(Bar(), [menuID](MenuRef menu) { return menu->id == menuID; });
}

void ClearMenuBar() { Bar().clear(); }

MenuRef GetMenuRef(MenuID menuID) {
  for (MenuRef menu : Bar()) {
    if (menu->id == menuID) return menu;
  }
  return nullptr;
}

void DrawMenuBar() {
  if (gMenuBarChanged != nullptr) gMenuBarChanged();
}

const std::vector<MenuRef>& carbonhost::MenuBarMenus() { return Bar(); }

void carbonhost::SetMenuBarChangedProc(MenuBarChangedProc proc) { gMenuBarChanged = proc; }
