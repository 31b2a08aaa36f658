// The Menu Manager: menus of items, each with a text, a command id, a mark
// and properties, that can be enabled and disabled; and the menu bar, the
// menus the screen shows along its top. Menus are used on the main thread.
#pragma once

#include <vector>

#include "CFString.h"
#include "CarbonEvents.h"

using MenuID = std::int16_t;
using MenuAttributes = std::uint32_t;
using MenuItemAttributes = std::uint32_t;

// A new empty menu; memFullErr when there is no memory.
OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenu);
void DisposeMenu(MenuRef menu);
MenuID GetMenuID(MenuRef menu);
// A menu is made with one reference; DisposeMenu deletes it whatever the
// count, the last ReleaseMenu too.
OSStatus RetainMenu(MenuRef menu);
OSStatus ReleaseMenu(MenuRef menu);

// Appends an enabled item with a copy of the text (null: empty); its index
// (from 1) goes to outIndex when that is not null.
OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
                                        MenuCommand commandID, MenuItemIndex* outIndex);
// Inserts an enabled item after the item (0: first; past the end: last).
OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand commandID);
// Removes the item; nothing for an item the menu lacks.
void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
std::uint16_t CountMenuItems(MenuRef menu);
// A new string of the item's text; paramErr for an item the menu lacks.
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outString);

// Enable or disable the first item of the menu that has the command id;
// nothing when there is none or the menu is null.
void EnableMenuCommand(MenuRef menu, MenuCommand commandID);
void DisableMenuCommand(MenuRef menu, MenuCommand commandID);
// False also when no item has the command.
bool IsMenuCommandEnabled(MenuRef menu, MenuCommand commandID);

// Item 0 stands for the whole menu: a disabled menu disables every item.
void EnableMenuItem(MenuRef menu, MenuItemIndex item);
void DisableMenuItem(MenuRef menu, MenuItemIndex item);
bool IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID);
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID);
// The `index`th item (from 1) with the command, searching this menu only,
// or with a null menu the menu bar's menus and their submenus;
// menuItemNotFoundErr when there is none.
OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand commandID, std::uint32_t index, MenuRef* outMenu,
                                     MenuItemIndex* outIndex);
OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text);

// Marks: a character shown before the item (0: none; checkMark 18).
enum : std::uint16_t { noMark = 0, checkMark = 0x12 };
void SetItemMark(MenuRef menu, MenuItemIndex item, std::uint16_t mark);
void GetItemMark(MenuRef menu, MenuItemIndex item, std::uint16_t* outMark);
void CheckMenuItem(MenuRef menu, MenuItemIndex item, bool checked);

// Item properties: bytes by creator and tag.
enum : OSStatus { menuPropertyNotFoundErr = -5604, menuItemNotFoundErr = -5620, menuNotFoundErr = -5623 };
OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType creator, OSType tag, std::uint32_t size,
                             const void* data);
OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType creator, OSType tag, std::uint32_t bufferSize,
                             std::uint32_t* actualSize, void* buffer);
OSStatus GetMenuItemPropertySize(MenuRef menu, MenuItemIndex item, OSType creator, OSType tag, std::uint32_t* size);
OSStatus RemoveMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType creator, OSType tag);

OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef title);
OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outTitle);

// The menu bar. InsertMenu puts the menu before the one with beforeID (at
// the end for 0 or when none has it); a menu is in the bar at most once, and
// DisposeMenu of a menu in the bar takes it out first.
void InsertMenu(MenuRef menu, MenuID beforeID);
void DeleteMenu(MenuID menuID);
void ClearMenuBar();
MenuRef GetMenuRef(MenuID menuID);  // of a menu in the bar; null when none
// Asks the screen to show the menu bar again after changes.
void DrawMenuBar();

namespace carbonhost {

// The menus of the bar, left to right.
const std::vector<MenuRef>& MenuBarMenus();
// Called by DrawMenuBar (the window system's screen sets it).
using MenuBarChangedProc = void (*)();
void SetMenuBarChangedProc(MenuBarChangedProc proc);
// While set, CreateNewMenu fails as when memory runs out (for testing what
// callers do without a native menu).
void SetMenuCreationFails(bool fails);

}  // namespace carbonhost

// ---- Command keys, submenus, menus by id and menu tracking ---------------

// Item attributes read by the append and insert calls.
enum : MenuItemAttributes { kMenuItemAttrDisabled = 0x1, kMenuItemAttrSeparator = 0x40 };
// Modifier bits of an item's command key: none set is the Command key.
enum : std::uint8_t {
  kMenuNoModifiers = 0,
  kMenuShiftModifier = 0x1,
  kMenuOptionModifier = 0x2,
  kMenuControlModifier = 0x4,
  kMenuNoCommandModifier = 0x8
};
// The key that chooses the item: a virtual key code (virtualKey true) or a
// character; 0 for none.
OSStatus SetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, bool virtualKey, std::uint16_t key);
OSStatus GetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, bool virtualKey, std::uint16_t* outKey);
OSStatus SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, std::uint8_t modifiers);
OSStatus GetMenuItemModifiers(MenuRef menu, MenuItemIndex item, std::uint8_t* outModifiers);
bool IsMenuItemSeparator(MenuRef menu, MenuItemIndex item);
// The submenu shown beside the item (null: none). The item keeps its own
// reference to it.
OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef submenu);
OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outSubmenu);
// The application's menu of the id that is already made (the one the menu
// bar was built from at start-up); null when there is none.
MenuRef GetMenu(MenuID resourceID);

// Shows the menu with its top-left corner at (left, top) in global
// coordinates, the initial item marked (0: none), and tracks the mouse
// until an item is chosen or the menu is dismissed. The chosen menu's id in
// the high 16 bits and the item in the low 16 bits; 0 when none was chosen.
std::int32_t PopUpMenuSelect(MenuRef menu, std::int16_t top, std::int16_t left, std::int16_t popUpItem);
// Finds the enabled item of the bar's menus (and their submenus) whose
// command key and modifiers match the key press; its menu id and item as
// PopUpMenuSelect answers them, 0 when none matches; the item's menu goes
// to outMenu when that is not null.
std::int32_t MenuKeyEvent(std::uint16_t virtualKey, std::uint16_t character, std::uint32_t keyModifiers,
                          MenuRef* outMenu = nullptr);

namespace carbonhost {

// The window system's tracking of a shown menu, installed by the screen.
using PopUpMenuProc = std::int32_t (*)(MenuRef menu, std::int16_t top, std::int16_t left, std::int16_t popUpItem);
void SetPopUpMenuProc(PopUpMenuProc proc);
// Sends kEventCommandProcess for the chosen item (menu id and item as
// PopUpMenuSelect answers them) to the user focus: the target the window
// system names (the window taking keys, from which unhandled commands go on
// to the application), else the application.
void SendMenuCommand(MenuRef menu, MenuItemIndex item);
using UserFocusTargetProc = EventTargetRef (*)();
void SetUserFocusTargetProc(UserFocusTargetProc proc);

}  // namespace carbonhost
