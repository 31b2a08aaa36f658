// The in-frame menu bar: a skinned frame's menu shown as a row (or rows)
// of items drawn from the menu look above the client area. Clicking an
// item or typing its access key with the menu key opens the item's menu
// as a native context menu or, failing that, as a skinned popup window;
// moving along the bar switches menus. The frame procedures drive it.
#pragma once

#include <cstdint>

#include "Win32.h"
#include "WinBitmap.h"
#include "WinWindows.h"
#include "cmenu.h"

// One frame's menu bar. The item rectangles (relative to the bar) live in
// the menu's top-level nodes; their images are node images 0 (normal) and
// 1 (hot).
struct _MENUBAR {
  HWND window;               // the frame
  HWND openPopup;            // the popup window opened by the bar, or null
  CWMENURECT bar;            // window coordinates, set by the layout
  BITMAPINFOHEADER* background;  // the bar's size, rebuilt with the rectangle
  HCWMENU menu;              // its hot item is the item shown open (-1 none)
  POINT cursor;              // screen position when the last menu opened
  std::int32_t disabled;     // non-zero while the bar is disabled
  // The handle of the item's menu that the bar lent to its popup; kept
  // until the next menu opens or the bar goes, since the closing popup
  // still reads it when it reports the end of the menu loop.
  HCWMENU shownMenu;
};

// Largest distance (both directions) the mouse may move after a menu opens
// without switching to the item under it.
constexpr int kMenuBarJitter = 5;

// A new bar for the frame with the menu loaded from the module's RT_MENU
// resource, items measured and given their images; null when the menu is
// missing or the images cannot be made.
_MENUBAR* menubar_Create(HWND window, HINSTANCE menuModule, UINT menuId);
// Destroys the menu and the bar: 1, 0 for null.
int menubar_Destroy(_MENUBAR* menubar);
// Lays the bar out inside the area (window coordinates): the bar
// rectangle, whose height is the menu bar's, or null for null arguments.
// A bar whose rows do not fit into the area keeps its previous rectangle.
const CWMENURECT* menubar_SetRect(_MENUBAR* menubar, const RECT* area);
// Paints the whole bar into the DC, or into the window DC when it is null.
void menubar_NCPaint(HDC dc, _MENUBAR* menubar);
// Repaints one item in the window DC.
void menubar_PaintItem(_MENUBAR* menubar, int index);
// A press at the point (window coordinates): 1 when it opened or switched
// a menu, 0 otherwise (also while disabled).
int menubar_OnMouseDown(HWND window, _MENUBAR* menubar, LPARAM point);
// A move while a menu is open: 0 after switching to another item, 1
// otherwise.
int menubar_OnMouseMove(HWND window, _MENUBAR* menubar, LPARAM point);
// The menu key with a character: opens the item with that access key. 1
// when handled, 0 otherwise.
int menubar_OnMenuKey(HWND window, _MENUBAR* menubar, int character);
// Opens the menu step items away from the current one, wrapping: the new
// item's index (0 while disabled).
int menubar_ChangePopup(HWND window, _MENUBAR* menubar, int current, int step);
// Forgets the open item and popup and repaints the item: the bar.
_MENUBAR* menubar_Reset(HWND window, _MENUBAR* menubar);
// Measures the top-level items by the look's bar item mode: 1.
int menubar_InitItemRects(HCWMENU menu, _MENUBAR* menubar);
// Makes the items' normal and hot images (modes 1 and 3): 1, or 0 when an
// image cannot be made.
int menubar_InitItemDibs(HCWMENU menu, _MENUBAR* menubar);
// Places the items in rows inside the area and rebuilds the background
// when the bar rectangle changes: 1, or 0 when the rows do not fit into
// the area's height.
int sizeMenuBar(_MENUBAR* menubar, const tag_MENUDRAW* look, const RECT* area, CWMENURECT* bar);
// Installs the menu as the frame's menu-bar menu (measured, imaged, the
// frame laid out again, the native bar rebuilt): the menu installed
// before (its images released; the caller owns it), or 0.
HCWMENU cmSetMenu(HWND window, HCWMENU menu);
// The frame's menu-bar menu, or 0.
HCWMENU cmGetMenu(HWND window);
