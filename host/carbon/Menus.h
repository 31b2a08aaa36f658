// The Menu Manager: menus of items, each with a text and a command id that
// can be enabled and disabled. Menus are used on the main thread.
#pragma once

#include "CFString.h"
#include "CarbonEvents.h"

using MenuID = std::int16_t;
using MenuAttributes = std::uint32_t;
using MenuItemAttributes = std::uint32_t;

// A new empty menu; memFullErr when there is no memory.
OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenu);
void DisposeMenu(MenuRef menu);
MenuID GetMenuID(MenuRef menu);

// Appends an enabled item with a copy of the text (null: empty); its index
// (from 1) goes to outIndex when that is not null.
OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
                                        MenuCommand commandID, MenuItemIndex* outIndex);
std::uint16_t CountMenuItems(MenuRef menu);
// A new string of the item's text; paramErr for an item the menu lacks.
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outString);

// Enable or disable the first item of the menu that has the command id;
// nothing when there is none or the menu is null.
void EnableMenuCommand(MenuRef menu, MenuCommand commandID);
void DisableMenuCommand(MenuRef menu, MenuCommand commandID);
// False also when no item has the command.
bool IsMenuCommandEnabled(MenuRef menu, MenuCommand commandID);
