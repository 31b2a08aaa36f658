// The toolkit's own menus. The game never holds a platform menu handle:
// every menu (the application's bar, the rooms' menus, the frames' system
// menus, the context menus) is a tree of items loaded from an RT_MENU
// resource or built item by item, and the `cm` calls stand in for the
// Win32 menu calls. A tree is shown three ways: mirrored on the native
// menu bar, offered as a native context menu, or drawn as skinned popup
// windows of the class "CGUIMenuPopup" when no native menu can be built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "CString.h"
#include "Menus.h"
#include "Win32.h"
#include "WinBitmap.h"
#include "WinWindows.h"
#include "llist.h"

// ---- Win32 menu constants and records ----------------------------------

constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_UNCHECKED = 0x0;
constexpr UINT MF_ENABLED = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;
constexpr UINT MF_BITMAP = 0x4;
constexpr UINT MF_CHECKED = 0x8;
constexpr UINT MF_POPUP = 0x10;
constexpr UINT MF_MENUBARBREAK = 0x20;
constexpr UINT MF_MENUBREAK = 0x40;
constexpr UINT MF_END = 0x80;
constexpr UINT MF_OWNERDRAW = 0x100;
constexpr UINT MF_BYPOSITION = 0x400;
constexpr UINT MF_SEPARATOR = 0x800;
constexpr UINT MFS_GRAYED = 0x3;
constexpr UINT MFS_CHECKED = 0x8;
constexpr UINT MIIM_STATE = 0x1;
constexpr UINT MIIM_ID = 0x2;
constexpr UINT MIIM_TYPE = 0x10;

struct MENUITEMINFOA {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  void* hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPSTR dwTypeData;
  UINT cch;
};

// ---- The tree -------------------------------------------------------------

constexpr int kMenuTextSize = 128;  // 127 characters and the NUL
// Transient state kept in the flag word while a popup is open.
constexpr UINT kMenuStateMask = 0xFFF00000;
constexpr UINT kMenuItemHighlighted = 0x100000;

struct CWMENURECT {
  std::int16_t left, top, right, bottom;
};

struct tag_CWMENUNODE {
  char text[kMenuTextSize];  // item data instead for MF_BITMAP and MF_OWNERDRAW
  std::int16_t mnemonic;     // the lower-cased access key, 0 for none
  BITMAPINFOHEADER* image[2];  // menu-bar item images: normal, hot
  CWMENURECT rect;
  UINT_PTR id;  // the command; 0 for popups read from a resource
  UINT flags;
  std::int32_t childCount;
  tag_CWMENUNODE* children;
  MenuRef nativeMenu;  // built for this node's children
};

struct tag_CWMENU {
  std::int32_t count;
  tag_CWMENUNODE* items;
  std::int32_t popupSelection;  // -1 none
  std::int32_t hotItem;         // -1 none
};
using HCWMENU = tag_CWMENU*;

// The menu look shared by the menu bar and the popups. Image fields hold
// bitmap resource ids (cast) until cmLoadDibs loads them.
struct tag_MENUDRAW {
  std::int32_t defined;
  std::int32_t loaded;
  std::int32_t framed;  // popups draw border and separator images
  std::int32_t barItemMode;
  char faceName[48];
  HFONT font;
  std::int32_t pointSize;
  std::int32_t barItemGap;
  BITMAPINFOHEADER* barBackground[3];  // first, middle, last
  std::int32_t barStartX, barStartY;
  std::int32_t hotTextX, hotTextY;
  COLORREF barText, barHotText;
  COLORREF popupText;
  COLORREF popupHighlightText;
  COLORREF popupBackground;
  COLORREF popupHighlightFill;
  COLORREF popupGreyText;
  COLORREF popupGreyHighlightText;
  BITMAPINFOHEADER* itemPieces[2][3];  // normal, hot; first, middle, last
  BITMAPINFOHEADER* border[8];         // nine-piece border order
  BITMAPINFOHEADER* separator[3];
  BITMAPINFOHEADER* checkMark[2];  // normal, highlighted
  BITMAPINFOHEADER* arrow[2];
  std::int32_t statusHelp;
  std::int32_t helpBase;
  HINSTANCE helpModule;
  std::int32_t helpPart;
};

// A bitmap resource id in an image field, before cmLoadDibs.
inline BITMAPINFOHEADER* MenuImageId(std::uint16_t id) {
  return reinterpret_cast<BITMAPINFOHEADER*>(static_cast<std::uintptr_t>(id));
}

// The deepest nesting of popups a resource may hold; deeper ones are
// refused.
constexpr int kMenuMaxDepth = 16;

// The RT_MENU resource's data, its size and the handle to free later;
// null when missing.
const void* menuLoadResource(HINSTANCE module, UINT id, DWORD* size, HGLOBAL* resource);
// A new handle holding the resource's items; null when the resource is
// missing, is an extended (MENUEX) menu or no handle can be had.
HCWMENU menuInitFromResource(HINSTANCE module, UINT id);
// The same from the resource's bytes (header included): the items of the
// lists that parse whole; null for an extended menu or bytes shorter than
// the header.
HCWMENU menuInitFromData(const void* data, std::size_t size);
// Parses one list from data, never reading at or past end, into the
// growing array; the position behind the list, or null (a truncated or
// unterminated list, nesting deeper than kMenuMaxDepth, no memory).
const std::uint8_t* menuParseResource(tag_CWMENUNODE** items, const std::uint8_t* data, const std::uint8_t* end,
                                      std::int32_t* count);
// Grows the game-allocated array by one copy of the element: the new
// count, or -1 (the array unchanged).
int appendData(void** array, const void* element, int count, std::size_t elementSize);
tag_CWMENUNODE* menuAddNode(HCWMENU menu, int position);
tag_CWMENUNODE* menuFindItemByIndex(HCWMENU menu, int index);
tag_CWMENUNODE* menuFindItemById(tag_CWMENUNODE* items, int count, UINT_PTR id);
int menuItemFromPoint(const tag_CWMENUNODE* items, int count, LPARAM point);
int menuItemFromChar(const tag_CWMENUNODE* items, int count, int character);
int menuGetPrefixChar(const char* text);
void menuCleanBranch(tag_CWMENUNODE* items, int count);
void menuFreeBranch(tag_CWMENUNODE* items, int count);
void menuReleaseDibs(HCWMENU menu);
// The text an item shows, as the Win32 menu text draws it: each access-key
// ampersand hidden, "&&" shown as one; empty for bitmap and owner-drawn
// items, which hold data.
std::string menuShownText(const tag_CWMENUNODE& node);

// ---- The menu API ---------------------------------------------------------

int cmMenuLibraryInit(HINSTANCE instance);
int cmMenuLibraryDestroy(HINSTANCE instance);
HCWMENU cmLoadMenu(HINSTANCE module, UINT id);
int cmDestroyMenu(HCWMENU menu);
HCWMENU cmCreatePopupMenu();
int cmAppendMenu(HCWMENU menu, UINT flags, UINT_PTR idOrSubmenu, const char* text);
HCWMENU cmGetSubMenu(HCWMENU menu, int position);
void cmDestroySubMenu(HCWMENU menu);
int cmSetMenuItemInfo(HCWMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);
int cmGetMenuItemInfo(HCWMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info);
// The previous flag word, or -1.
long cmCheckMenuItem(HCWMENU menu, UINT item, UINT flags);
long cmEnableMenuItem(HCWMENU menu, UINT item, UINT flags);
int cmLoadDibs(tag_MENUDRAW* look, HINSTANCE module, BOOL mapToPalette);

// ---- Native menus ---------------------------------------------------------

// Item properties of a native item: command id, target window.
constexpr OSType kMenuPropertyCommand = 0x776D656E;  // "wmen"
constexpr OSType kMenuPropertyTarget = 0x776D7467;   // "wmtg"
// The id of the temporary root of a native context menu.
constexpr MenuID kContextMenuRootId = 12345;
// The key codes of the command-key table: bit 16 marks a character.
constexpr unsigned long kMenuCharacterKey = 0x10000;
// Modifiers of an Alt accelerator: option, and no command key.
constexpr unsigned char kMenuAltModifiers = 0x0A;

// Splits "title<TAB>accelerator" into the shown title (ampersands removed)
// and the command key and modifiers (0 and 0 for none).
void ParseMenuTitle(const CString& text, CString& title, unsigned long& key, unsigned char& modifiers);
// The native menu of the node's children, items carrying the command id
// and the target window; null when it cannot be made.
MenuRef BuildMenu(tag_CWMENUNODE* node, HWND target);
// Rebuilds the native menu bar: the application's own menu first, then one
// menu per top-level item of the menu with the window as target, enabled
// or disabled as a whole.
void cmBuildNativeMenuBar(HCWMENU menu, HWND target, BOOL disabled);
// Enables or disables the native bar built for the window; the previous
// disabled state, 0 for a window the bar was not built for.
int cwEnableMenu(HWND window, BOOL enable);
// Mirrors the node's check and grey state on its native item.
void SyncMenuItemState(const tag_CWMENUNODE* node);
// Offers the menu as a native context menu with its top-left corner at the
// rectangle's; falls back to a skinned popup window. The popup window, or
// 0 (the native path, or nothing shown).
HWND cmTrackPopupMenu(HCWMENU menu, const RECT* at, HWND owner, int kind, LONG* result);

// ---- Skinned popup windows ------------------------------------------------

inline constexpr const char* kMenuPopupClassName = "CGUIMenuPopup";
constexpr int kPopupContextMenu = 0;
constexpr int kPopupMenuBarMenu = 1;
constexpr int kPopupSystemMenu = 2;
constexpr UINT_PTR kPopupSubmenuTimer = 99;
constexpr UINT kPopupSubmenuDelay = 300;
// To the application main window when a chain closes: wParam 1 for a
// menu-bar menu, 2 otherwise.
constexpr UINT kMenuLoopEndedMessage = 0x8402;
constexpr UINT kFrameRecordRequest = 0x8403;
constexpr UINT kFrameNotification = 0x8503;
constexpr UINT kStatusHelpMessage = 0x8504;

struct tag_POPUPMENU {
  HWND owner;
  RECT anchor;
  HCWMENU menu;
  UINT_PTR kind;  // 0-2, or the parent popup window of a submenu
  HWND child;
};

int cmMenuPopupInit(HINSTANCE instance);
int cmMenuPopupDestroy(HINSTANCE instance);
HWND cmCreatePopup(HCWMENU menu, const RECT* anchor, HWND owner, UINT_PTR kind);
void cmChangePopup(HWND popup, HCWMENU menu, const RECT* anchor);
void cmDestroyPopup(HWND popup);
LRESULT CALLBACK popup_PopupMenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
