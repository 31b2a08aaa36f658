// Menus, their items and the menu bar.
#include "Menus.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <new>
#include <utility>
#include <vector>

// A menu as its reference points to it: an id, its items in display order, a title, its own
// enabled flag and a reference count. The count starts at 1 for the creator. An item that shows
// this menu as its submenu adds one, while a place in the menu bar adds none.
struct OpaqueMenuRef {
  struct Item {
    std::vector<UniChar> text;
    MenuCommand commandID;
    bool enabled = true;
    std::uint16_t mark = noMark;
    // Values are keyed by creator and tag together, so the same tag under two creators names two
    // separate values.
    std::map<std::pair<OSType, OSType>, std::vector<std::uint8_t>> properties;
    bool separator = false;
    std::uint16_t commandKey = 0;
    // Tells how commandKey is to be read: as a virtual key code when true, as a character when
    // false. KeyChooses compares it with a different argument in each case.
    bool virtualKey = false;
    std::uint8_t modifiers = kMenuNoModifiers;
    MenuRef submenu = nullptr;  // holds a reference
  };
  MenuID id;
  std::vector<Item> items;
  std::vector<UniChar> title;
  bool enabled = true;
  int references = 1;

  // Returns the first item with the command, or null. Later items with the same command are not
  // reached, and submenus are not searched. The pointer goes stale once items are inserted or
  // erased.
  Item* FindCommand(MenuCommand commandID) {
    const auto it =
        std::find_if(items.begin(), items.end(), [commandID](const Item& item) { return item.commandID == commandID; });
    return it != items.end() ? &*it : nullptr;
  }
  // Item numbers start at 1, so number 1 is items[0]. Number 0 and numbers past the end give null,
  // which the callers rely on as their range check.
  Item* At(MenuItemIndex index) { return index >= 1 && index <= items.size() ? &items[index - 1] : nullptr; }
};

namespace {

// The bar's menus from left to right, held without a reference: DisposeMenu has to take a menu out
// of here before deleting it. The vector is never freed, so it can still be used while static
// objects are destroyed at exit.
std::vector<MenuRef>& Bar() {
  static auto* bar = new std::vector<MenuRef>;
  return *bar;
}

// Each of these hooks may be null. Then DrawMenuBar does nothing, PopUpMenuSelect returns 0 and
// SendMenuCommand sends to the application target.
carbonhost::MenuBarChangedProc gMenuBarChanged = nullptr;
carbonhost::PopUpMenuProc gPopUpMenu = nullptr;
carbonhost::UserFocusTargetProc gUserFocusTarget = nullptr;


// A null string gives an empty vector, so null and empty text are stored alike.
std::vector<UniChar> UnitsOf(CFStringRef text) {
  std::vector<UniChar> units(text != nullptr ? CFStringGetLength(text) : 0);
  if (!units.empty()) CFStringGetCharacters(text, CFRange{0, static_cast<CFIndex>(units.size())}, units.data());
  return units;
}

// The new string belongs to the caller, who must release it.
OSStatus CopyUnits(const std::vector<UniChar>& units, CFStringRef* outString) {
  *outString = CFStringCreateWithCharacters(units.data(), static_cast<CFIndex>(units.size()));
  return *outString != nullptr ? OSStatus{noErr} : memFullErr;
}

OpaqueMenuRef::Item* ItemOf(MenuRef menu, MenuItemIndex item) { return menu != nullptr ? menu->At(item) : nullptr; }

// Every menu made and not yet disposed, oldest first.
std::vector<MenuRef>& LiveMenus() {
  static auto* menus = new std::vector<MenuRef>;
  return *menus;
}

// Only the disabled and separator bits of the attributes are read. The initializer is positional
// and stops at properties, so a change to the order of Item's fields must be repeated here. Key,
// modifiers and submenu keep their defaults.
OpaqueMenuRef::Item NewItem(CFStringRef text, MenuItemAttributes attributes, MenuCommand commandID) {
  OpaqueMenuRef::Item item{UnitsOf(text), commandID, (attributes & kMenuItemAttrDisabled) == 0, noMark, {}};
  item.separator = (attributes & kMenuItemAttrSeparator) != 0;
  return item;
}

// Gives up the item's reference, which disposes the submenu if it was the last one. Erasing an
// item does not do this by itself, because the field is a plain pointer.
void ReleaseSubmenu(OpaqueMenuRef::Item& item) {
  if (item.submenu != nullptr) ReleaseMenu(item.submenu);
  item.submenu = nullptr;
}

// The `index`th item with the command in the menu (and, when deep, the
// submenus of its items, each menu once), counting in `seen`.
bool FindCommandIn(MenuRef menu, MenuCommand commandID, std::uint32_t index, std::uint32_t& seen, bool deep,
                   std::vector<MenuRef>& visited, MenuRef* outMenu, MenuItemIndex* outIndex) {
  // `visited` is shared by the whole search, so a menu reachable by two paths is counted once and
  // a cycle of submenus ends.
  if (std::find(visited.begin(), visited.end(), menu) != visited.end()) return false;
  visited.push_back(menu);
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const OpaqueMenuRef::Item& item = menu->items[i];
    // `seen` rises only on a match and carries on through the submenus. With index 2 and commands
    // A, B, A, a search for A counts 1 at item 1 and 2 at item 3, so it reports 3. An item is
    // counted before the contents of its submenu.
    if (item.commandID == commandID && ++seen == index) {
      if (outMenu != nullptr) *outMenu = menu;
      if (outIndex != nullptr) *outIndex = static_cast<MenuItemIndex>(i + 1);
      return true;
    }
    if (deep && item.submenu != nullptr &&
        FindCommandIn(item.submenu, commandID, index, seen, deep, visited, outMenu, outIndex)) {
      return true;
    }
  }
  return false;
}

}  // namespace

namespace {
// While set, CreateNewMenu reports memFullErr without allocating, which lets the failure path be
// run on demand.
bool gMenuCreationFails = false;
}  // namespace

void carbonhost::SetMenuCreationFails(bool fails) { gMenuCreationFails = fails; }

// The caller receives the menu's one reference and ends it with ReleaseMenu or DisposeMenu. The
// attributes are ignored, and a failed creation leaves null in outMenu.
OSStatus CreateNewMenu(MenuID menuID, MenuAttributes, MenuRef* outMenu) {
  if (outMenu == nullptr) return paramErr;
  if (gMenuCreationFails) {
    *outMenu = nullptr;
    return memFullErr;
  }
  *outMenu = new (std::nothrow) OpaqueMenuRef{menuID, {}, {}, true, 1};
  if (*outMenu == nullptr) return memFullErr;
  LiveMenus().push_back(*outMenu);
  return noErr;
}

// Deletes the menu whatever its reference count is. ReleaseMenu comes here when the count runs
// out, but a direct call also ends the menu for everyone else who retained it.
void DisposeMenu(MenuRef menu) {
  if (menu == nullptr) return;
  // Both lists hold plain pointers, so the menu leaves them before it is deleted. With it gone
  // from the live list, the loop below skips the menu's own items.
  std::erase(Bar(), menu);
  std::erase(LiveMenus(), menu);
  for (MenuRef other : LiveMenus()) {  // no item keeps showing a deleted menu
    for (OpaqueMenuRef::Item& item : other->items) {
      // Cleared without ReleaseSubmenu: the menu is already being deleted, and dropping the count
      // here could enter DisposeMenu for it a second time.
      if (item.submenu == menu) item.submenu = nullptr;
    }
  }
  // The items outlive the menu because releasing their submenus can dispose those too, and each
  // such call walks the live menus. By then this menu is out of that list and its items sit in a
  // local vector the walk cannot reach.
  std::vector<OpaqueMenuRef::Item> items = std::move(menu->items);
  delete menu;
  for (OpaqueMenuRef::Item& item : items) ReleaseSubmenu(item);
}

MenuID GetMenuID(MenuRef menu) { return menu != nullptr ? menu->id : 0; }

OSStatus RetainMenu(MenuRef menu) {
  if (menu == nullptr) return paramErr;
  ++menu->references;
  return noErr;
}

// The reference must not be used afterwards unless the caller holds another one, since the last
// release deletes the menu.
OSStatus ReleaseMenu(MenuRef menu) {
  if (menu == nullptr) return paramErr;
  if (--menu->references <= 0) DisposeMenu(menu);
  return noErr;
}

OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand commandID) {
  if (menu == nullptr) return paramErr;
  // The number of the item to insert after equals the zero-based position of the new one: 0 puts
  // it first, 2 makes it the third item. A number beyond the end appends.
  const size_t at = std::min<size_t>(afterItem, menu->items.size());
  menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at), NewItem(text, attributes, commandID));
  return noErr;
}

void DeleteMenuItem(MenuRef menu, MenuItemIndex item) {
  if (ItemOf(menu, item) == nullptr) return;
  // Has to come before the erase, which would drop the pointer and leave the submenu's count too
  // high.
  ReleaseSubmenu(menu->items[item - 1]);
  menu->items.erase(menu->items.begin() + (item - 1));
}

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
                                        MenuCommand commandID, MenuItemIndex* outIndex) {
  if (menu == nullptr) return paramErr;
  menu->items.push_back(NewItem(text, attributes, commandID));
  // The size after the push is the new item's number, as numbers start at 1.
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

// Changes only the first item with the command in this menu. An unknown command is ignored.
void EnableMenuCommand(MenuRef menu, MenuCommand commandID) {
  if (menu == nullptr) return;
  if (OpaqueMenuRef::Item* item = menu->FindCommand(commandID)) item->enabled = true;
}

void DisableMenuCommand(MenuRef menu, MenuCommand commandID) {
  if (menu == nullptr) return;
  if (OpaqueMenuRef::Item* item = menu->FindCommand(commandID)) item->enabled = false;
}

// Reads the item's own flag only. Unlike IsMenuItemEnabled, it does not consider whether the whole
// menu is disabled.
bool IsMenuCommandEnabled(MenuRef menu, MenuCommand commandID) {
  if (menu == nullptr) return false;
  const OpaqueMenuRef::Item* item = menu->FindCommand(commandID);
  return item != nullptr && item->enabled;
}

// Item 0 stands for the menu itself, and ItemOf gives null for it, so the second line then does
// nothing. The items keep their own flags while the menu is disabled and show them again once it
// is enabled.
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

// A missing item still sets the output to 0, so it is defined whenever the pointer is not null.
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID) {
  if (outCommandID == nullptr) return paramErr;
  OpaqueMenuRef::Item* found = ItemOf(menu, item);
  *outCommandID = found != nullptr ? found->commandID : 0;
  if (found == nullptr) return menuItemNotFoundErr;
  return noErr;
}

// With a menu, only that menu's own items are searched. With null, the bar's menus are searched
// from left to right together with their submenus. The index counts from 1, and the outputs stay
// untouched when nothing is found.
OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand commandID, std::uint32_t index, MenuRef* outMenu,
                                     MenuItemIndex* outIndex) {
  std::uint32_t seen = 0;
  std::vector<MenuRef> visited;
  const std::vector<MenuRef> searched = menu != nullptr ? std::vector<MenuRef>{menu} : Bar();
  for (MenuRef each : searched) {
    if (FindCommandIn(each, commandID, index, seen, menu == nullptr, visited, outMenu, outIndex)) return noErr;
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

// Shares the one mark field with SetItemMark, so checking replaces any other mark and unchecking
// removes whatever mark is there.
void CheckMenuItem(MenuRef menu, MenuItemIndex item, bool checked) {
  SetItemMark(menu, item, checked ? std::uint16_t{checkMark} : std::uint16_t{noMark});
}

OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType creator, OSType tag, std::uint32_t size,
                             const void* data) {
  OpaqueMenuRef::Item* found = ItemOf(menu, item);
  if (found == nullptr) return menuItemNotFoundErr;
  if (size != 0 && data == nullptr) return paramErr;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Replaces an earlier value under the same key. A size of 0 stores an empty value, which is
  // later found with size 0 and is not the same as a missing property.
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
    // Copies no more than fits, while actualSize has the full size: an 8-byte value read into a
    // 4-byte buffer copies 4 bytes and reports 8, so the caller can tell it was cut short.
    std::memcpy(buffer, it->second.data(), std::min<size_t>(bufferSize, it->second.size()));
  }
  return noErr;
}

OSStatus GetMenuItemPropertySize(MenuRef menu, MenuItemIndex item, OSType creator, OSType tag, std::uint32_t* size) {
  if (size == nullptr) return paramErr;
  // A null buffer makes the getter skip the copy and report just the size.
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
  // Taking the menu out first keeps it in the bar at most once, so inserting it again moves it. It
  // must also precede the search below, whose iterator an erase could invalidate.
  std::erase(bar, menu);
  if (beforeID == 0) {  // 0 always appends, whatever ids the bar's menus have
    bar.push_back(menu);
    return;
  }
  // In a bar with ids 1, 2, 3, inserting menu 3 before 2 gives 1, 3, 2. An id that is not in the
  // bar yields end(), so the menu is appended.
  const auto before = std::find_if(bar.begin(), bar.end(), [beforeID](MenuRef m) { return m->id == beforeID; });
  bar.insert(before, menu);
}

// Takes every menu with the id off the bar but releases none; they stay alive and GetMenu still
// finds them.
void DeleteMenu(MenuID menuID) {
  std::erase_if(Bar(), [menuID](MenuRef menu) { return menu->id == menuID; });
}

void ClearMenuBar() { Bar().clear(); }

// Looks in the bar only, and the leftmost menu wins when ids repeat.
MenuRef GetMenuRef(MenuID menuID) {
  for (MenuRef menu : Bar()) {
    if (menu->id == menuID) return menu;
  }
  return nullptr;
}

// The functions that change the bar do not call the hook themselves, so a change is announced only
// when the caller follows it with this.
void DrawMenuBar() {
  if (gMenuBarChanged != nullptr) gMenuBarChanged();
}

// This is the live list, not a copy: later changes to the bar show through it and invalidate its
// iterators.
const std::vector<MenuRef>& carbonhost::MenuBarMenus() { return Bar(); }

void carbonhost::SetMenuBarChangedProc(MenuBarChangedProc proc) { gMenuBarChanged = proc; }

OSStatus SetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, bool virtualKey, std::uint16_t key) {
  OpaqueMenuRef::Item* found = ItemOf(menu, item);
  if (found == nullptr) return menuItemNotFoundErr;
  found->commandKey = key;
  found->virtualKey = virtualKey;
  return noErr;
}

// A key stored as the other kind reads as 0 with noErr, so a caller can ask for the character and
// the virtual key in turn.
OSStatus GetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, bool virtualKey, std::uint16_t* outKey) {
  OpaqueMenuRef::Item* found = ItemOf(menu, item);
  if (found == nullptr || outKey == nullptr) return menuItemNotFoundErr;
  *outKey = found->virtualKey == virtualKey ? found->commandKey : 0;
  return noErr;
}

OSStatus SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, std::uint8_t modifiers) {
  OpaqueMenuRef::Item* found = ItemOf(menu, item);
  if (found == nullptr) return menuItemNotFoundErr;
  found->modifiers = modifiers;
  return noErr;
}

OSStatus GetMenuItemModifiers(MenuRef menu, MenuItemIndex item, std::uint8_t* outModifiers) {
  OpaqueMenuRef::Item* found = ItemOf(menu, item);
  if (found == nullptr || outModifiers == nullptr) return menuItemNotFoundErr;
  *outModifiers = found->modifiers;
  return noErr;
}

bool IsMenuItemSeparator(MenuRef menu, MenuItemIndex item) {
  const OpaqueMenuRef::Item* found = ItemOf(menu, item);
  return found != nullptr && found->separator;
}

OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef submenu) {
  OpaqueMenuRef::Item* found = ItemOf(menu, item);
  if (found == nullptr) return menuItemNotFoundErr;
  // Retaining first matters when the item already shows this submenu and holds its last reference:
  // the count goes 1, 2, 1. Releasing first would reach 0 and delete the menu about to be stored.
  if (submenu != nullptr) RetainMenu(submenu);
  ReleaseSubmenu(*found);
  found->submenu = submenu;
  return noErr;
}

// The submenu is returned without an added reference, so a caller who keeps it must retain it.
OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outSubmenu) {
  OpaqueMenuRef::Item* found = ItemOf(menu, item);
  if (found == nullptr || outSubmenu == nullptr) return menuItemNotFoundErr;
  *outSubmenu = found->submenu;
  return noErr;
}

// Searches the menus already created, in the bar or not, and returns the oldest one with the id.
// Nothing is loaded or retained.
MenuRef GetMenu(MenuID resourceID) {
  for (MenuRef menu : LiveMenus()) {
    if (menu->id == resourceID) return menu;
  }
  return nullptr;
}

std::int32_t PopUpMenuSelect(MenuRef menu, std::int16_t top, std::int16_t left, std::int16_t popUpItem) {
  if (menu == nullptr || gPopUpMenu == nullptr) return 0;
  return gPopUpMenu(menu, top, left, popUpItem);
}

namespace {

// Whether the key press matches the item's command key and modifiers: the
// Command key must be down unless the item says it needs none, and the
// other modifiers must be exactly those the item names (Shift aside for a
// character key, whose character may need it).
bool KeyChooses(const OpaqueMenuRef::Item& item, std::uint16_t virtualKey, std::uint16_t character,
                std::uint32_t keyModifiers) {
  if (item.commandKey == 0 || !item.enabled || item.separator) return false;
  // Characters are compared in upper case, so an item with S answers to both s and S. Virtual key
  // codes must be equal.
  const bool keyMatches = item.virtualKey ? item.commandKey == virtualKey
                                          : std::toupper(item.commandKey) == std::toupper(character);
  if (!keyMatches) return false;
  const bool wantsCommand = (item.modifiers & kMenuNoCommandModifier) == 0;
  const auto has = [keyModifiers](std::uint32_t bit) { return (keyModifiers & bit) != 0; };
  // Each comparison requires the modifier to be down exactly when the item wants it. A character
  // item S without modifiers matches Command-S and Command-Shift-S, but not Command-Option-S.
  return has(cmdKey) == wantsCommand && has(optionKey) == ((item.modifiers & kMenuOptionModifier) != 0) &&
         (!item.virtualKey || has(shiftKey) == ((item.modifiers & kMenuShiftModifier) != 0)) &&
         has(controlKey) == ((item.modifiers & kMenuControlModifier) != 0);
}

std::int32_t FindKeyIn(MenuRef menu, std::uint16_t virtualKey, std::uint16_t character, std::uint32_t keyModifiers,
                       std::vector<MenuRef>& visited, MenuRef* outMenu) {
  // A disabled menu hides its whole subtree from the keyboard, and a menu already searched is not
  // entered again, which ends cycles.
  if (!menu->enabled || std::find(visited.begin(), visited.end(), menu) != visited.end()) return 0;
  visited.push_back(menu);
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const OpaqueMenuRef::Item& item = menu->items[i];
    if (KeyChooses(item, virtualKey, character, keyModifiers)) {
      if (outMenu != nullptr) *outMenu = menu;
      // The menu id goes in the upper 16 bits and the item number in the lower: id 129 and item 3
      // give 0x00810003. Item numbers start at 1, so a match is distinct from the 0 that means
      // none.
      return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(menu->id)) << 16) |
                                       (i + 1));
    }
    // An item's own key is tried before its submenu, and a disabled item closes off the submenu
    // behind it.
    if (item.submenu != nullptr && item.enabled) {
      if (const std::int32_t found = FindKeyIn(item.submenu, virtualKey, character, keyModifiers, visited, outMenu)) {
        return found;
      }
    }
  }
  return 0;
}

}  // namespace

// The first match in bar order wins. It is only reported: no command is sent from here.
std::int32_t MenuKeyEvent(std::uint16_t virtualKey, std::uint16_t character, std::uint32_t keyModifiers,
                          MenuRef* outMenu) {
  std::vector<MenuRef> visited;
  for (MenuRef menu : Bar()) {
    if (const std::int32_t found = FindKeyIn(menu, virtualKey, character, keyModifiers, visited, outMenu)) {
      return found;
    }
  }
  return 0;
}

void carbonhost::SetPopUpMenuProc(PopUpMenuProc proc) { gPopUpMenu = proc; }

void carbonhost::SetUserFocusTargetProc(UserFocusTargetProc proc) { gUserFocusTarget = proc; }

// Turns a chosen item into a command event and sends it at once. The enabled flags are not
// consulted, so the caller decides whether the item may be chosen.
void carbonhost::SendMenuCommand(MenuRef menu, MenuItemIndex item) {
  MenuCommand command = 0;
  if (menu == nullptr || GetMenuItemCommandID(menu, item, &command) != noErr) return;
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeNone, &event) != noErr) return;
  HICommandExtended extended{};
  extended.attributes = kHICommandFromMenu;
  extended.commandID = command;
  extended.source.menu.menuRef = menu;
  extended.source.menu.menuItemIndex = item;
  SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof extended, &extended);
  // The focus is asked for at each send, so the command follows the current focus, with the
  // application as the fallback.
  EventTargetRef focus = gUserFocusTarget != nullptr ? gUserFocusTarget() : nullptr;
  SendEventToEventTarget(event, focus != nullptr ? focus : GetApplicationEventTarget());
  ReleaseEvent(event);
}
