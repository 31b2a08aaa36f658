// The in-frame menu bar: measuring the items by the menu look's mode,
// laying them out in rows, painting them from their images, and opening
// their menus from the mouse and the keyboard.
#include "menu_bar.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "WinText.h"
#include "cgui.h"
#include "ctt_main.h"
#include "cwframe.h"
#include "dib.h"
#include "dib_copy.h"
#include "dib_display.h"
#include "game_memory.h"

namespace {

// The look's barItemMode selects how an item gets its size and its images. The two text modes have
// images built for them by menubar_InitItemDibs, while image mode keeps the ones the item already
// holds.
constexpr int kTextMode = 1;
constexpr int kImageMode = 2;
constexpr int kRenderedTextMode = 3;
constexpr int kTrueColour = 24;

// Points into the shared instance data rather than at a copy, and is null while there is none; the
// public functions test it before they measure, lay out or paint.
const tag_MENUDRAW* Look() {
  const tag_CWINSTDATA* defaults = cwInstData();
  return defaults != nullptr ? &defaults->menuLook : nullptr;
}

HFONT MenuFont(const tag_MENUDRAW& look) {
  return look.font != nullptr ? look.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int ImageWidth(const BITMAPINFOHEADER* image) { return image != nullptr ? image->biWidth : 0; }
int ImageHeight(const BITMAPINFOHEADER* image) { return image != nullptr ? std::abs(image->biHeight) : 0; }

// The open item's index is stored in the menu, not in the bar, with -1 for none. Painting reads
// the same field to choose an item's image, so it has to be set before the item is repainted.
int& OpenItem(_MENUBAR& menubar) { return menubar.menu->hotItem; }

// ---- Measuring and images ---------------------------------------------------

void MeasureItem(HDC dc, const tag_MENUDRAW& look, tag_CWMENUNODE& node) {
  // Leaves a size, not a place: left and top are 0, so right is the width and bottom the height.
  // sizeMenuBar later turns it into a position. An unknown mode leaves the rect as it was.
  CWMENURECT& rect = node.rect;
  const std::string text = menuShownText(node);
  switch (look.barItemMode) {
    case kTextMode: {
      RECT measured{0, 0, 0, 0};
      // DT_CALCRECT only fills in the rectangle and draws nothing. A caption of 40 by 13 with
      // offsets 6 and 3 gives an item of 52 by 19.
      DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &measured,
                DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
      // Padded by the text offset on every side.
      rect = CWMENURECT{0, 0, static_cast<std::int16_t>(measured.right - measured.left + 2 * look.barStartX),
                        static_cast<std::int16_t>(measured.bottom - measured.top + 2 * look.barStartY)};
      return;
    }
    case kImageMode:
      rect = CWMENURECT{0, 0, static_cast<std::int16_t>(ImageWidth(node.image[0])),
                        static_cast<std::int16_t>(ImageHeight(node.image[0]))};
      return;
    case kRenderedTextMode: {
      // Only the width follows the text; the height is that of the second piece for the closed
      // state.
      SIZE size{};
      cttBasicStringSize(&size, dc, text.c_str());
      rect = CWMENURECT{0, 0, static_cast<std::int16_t>(2 * look.barStartX + size.cx),
                        static_cast<std::int16_t>(ImageHeight(look.itemPieces[0][1]))};
      return;
    }
    default: return;
  }
}

// An item image of the item's measured size, filled with the look's item
// pieces of the state (left clear when the look has none).
BITMAPINFOHEADER* ItemImage(const tag_MENUDRAW& look, const tag_CWMENUNODE& node, int state) {
  // Reads right and bottom as width and height, which holds only between MeasureItem and
  // sizeMenuBar. Negative values count as 0.
  BITMAPINFOHEADER* image = dibCreateWithColors(std::max<int>(node.rect.right, 0), std::max<int>(node.rect.bottom, 0),
                                                kTrueColour);
  if (image == nullptr) return nullptr;
  BITMAPINFOHEADER* const* pieces = look.itemPieces[state];
  if (pieces[0] != nullptr || pieces[1] != nullptr || pieces[2] != nullptr) {
    guiLinearTileDib(image, pieces[0], pieces[1], pieces[2], FALSE);
  }
  return image;
}

// The background of a bar of the width and rows: its first row tiled from
// the look's three pieces, the others copies of it.
BITMAPINFOHEADER* BarBackground(const tag_MENUDRAW& look, int width, int rowHeight, int rows) {
  BITMAPINFOHEADER* background = dibCreateWithColors(width, rowHeight * rows, kTrueColour);
  BITMAPINFOHEADER* row = dibCreateWithColors(width, rowHeight, kTrueColour);
  // If just the row failed, the caller gets the background without its tiles; if the background
  // failed, it gets null and the row is still freed.
  if (background == nullptr || row == nullptr) {
    dibDelete(row);
    return background;
  }
  guiLinearTileDib(row, look.barBackground[0], look.barBackground[1], look.barBackground[2], FALSE);
  // With two rows of 20 the copies land at y 0 and y 20.
  for (int index = 0; index < rows; ++index) dibCopyDIB(background, row, 0, index * rowHeight, 0, 0, width, rowHeight);
  dibDelete(row);
  return background;
}

// ---- Painting -----------------------------------------------------------------

void DrawItem(HDC dc, const _MENUBAR& menubar, const tag_MENUDRAW& look, const tag_CWMENUNODE& node, bool open) {
  // Index 1 is the open state, 0 the closed one. An item without the image for its state is
  // skipped entirely, caption included.
  BITMAPINFOHEADER* image = node.image[open ? 1 : 0];
  if (image == nullptr) return;
  // Item rects count from the bar and the bar's rect from the window's corner, so the DC has to be
  // a window DC, not a client one.
  const int x = menubar.bar.left + node.rect.left;
  const int y = menubar.bar.top + node.rect.top;
  // Limited to the smaller of rect and image, since layout stretches the rect to the row height:
  // an image of 60 by 20 in a rect of 60 by 24 is painted 60 by 20.
  const int width = std::min(node.rect.right - node.rect.left, ImageWidth(image));
  const int height = std::min(node.rect.bottom - node.rect.top, ImageHeight(image));
  if (width <= 0 || height <= 0) return;  // a hidden item
  dibDisplay(dc, x, y, width, height, 0, 0, image);
  if (look.barItemMode != kTextMode) return;
  const std::string text = menuShownText(node);
  // Text mode draws the caption over the image at each paint, and the open state has its own
  // colour and offsets.
  SetTextColor(dc, open ? look.barHotText : look.barText);
  TextOutA(dc, x + (open ? look.hotTextX : look.barStartX), y + (open ? look.hotTextY : look.barStartY), text.c_str(),
           static_cast<int>(text.size()));
}

// Runs the drawing with the palette, the menu font and a transparent
// background in the DC (the window DC when null).
template <typename Draw>
void WithBarDC(HDC dc, const _MENUBAR& menubar, const tag_MENUDRAW& look, Draw draw) {
  // Only a DC obtained here is released; one passed in stays with the caller.
  const bool own = dc == nullptr;
  if (own) dc = GetWindowDC(menubar.window);
  if (dc == nullptr) return;
  // Saved before anything is selected, so that RestoreDC takes the palette, font, mode and colour
  // out again before the DC is released or handed back.
  const int saved = SaveDC(dc);
  // Needs no null check: the look passed in comes from Look, which gives one only when the
  // instance data exists.
  SelectPalette(dc, cwInstData()->palette, FALSE);
  RealizePalette(dc);
  SelectObject(dc, MenuFont(look));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, look.barText);
  draw(dc);
  RestoreDC(dc, saved);
  if (own) ReleaseDC(menubar.window, dc);
}

// ---- Opening menus ------------------------------------------------------------

void Repaint(_MENUBAR& menubar, int index) { menubar_PaintItem(&menubar, index); }

// Frees the menu handle lent to the last popup once no popup shows it.
void ReplaceShownMenu(_MENUBAR& menubar, HCWMENU menu) {
  // Passing the handle already held keeps it alive; passing null just frees the old one.
  if (menubar.shownMenu != nullptr && menubar.shownMenu != menu) cmDestroySubMenu(menubar.shownMenu);
  menubar.shownMenu = menu;
}

// Whether the bar's popup still shows one of its menus: the window is
// reused by other popups once its chain has closed.
bool PopupOpen(const _MENUBAR& menubar) {
  if (menubar.openPopup == nullptr || !IsWindow(menubar.openPopup)) return false;
  // The popup window stores a pointer to its record at offset 0 of its extra bytes.
  const auto* record = reinterpret_cast<const tag_POPUPMENU*>(GetWindowLongA(menubar.openPopup, 0));
  // Kind and owner must both match, so neither another sort of popup of this frame nor the menu of
  // another frame's bar is taken for this one.
  return record != nullptr && record->kind == kPopupMenuBarMenu && record->owner == menubar.window;
}

void CloseOpenPopup(_MENUBAR& menubar) {
  // A window that no longer shows this bar's menu is merely forgotten, because destroying it would
  // close someone else's popup.
  if (PopupOpen(menubar)) cmDestroyPopup(menubar.openPopup);
  menubar.openPopup = nullptr;
}

// Opens the item's menu next to it: 1, or 0 for an item without a menu. A
// native menu has been tracked and closed again when this returns, and the
// bar then shows no open item.
int menubar_OpenPopup(_MENUBAR& menubar, int index) {
  // Remembered for menubar_OnMouseMove, which ignores moves that stay close to this point.
  GetCursorPos(&menubar.cursor);
  HCWMENU submenu = cmGetSubMenu(menubar.menu, index);
  if (submenu == nullptr) return 0;
  RECT window{};
  GetWindowRect(menubar.window, &window);
  const CWMENURECT& item = menubar.menu->items[index].rect;
  // The anchor is in screen coordinates: with the window at 100, the bar at 4 and an item from 10
  // to 60, it spans 114 to 164.
  const int left = window.left + menubar.bar.left;
  const int top = window.top + menubar.bar.top;
  const RECT anchor{left + item.left, top + item.top, left + item.right, top + item.bottom};
  if (PopupOpen(menubar)) {
    // The open popup is switched to the new menu first and the old handle freed afterwards, so the
    // popup is never left showing a freed menu.
    cmChangePopup(menubar.openPopup, submenu, &anchor);
    ReplaceShownMenu(menubar, submenu);
    return 1;
  }
  ReplaceShownMenu(menubar, submenu);
  const HWND frame = menubar.window;
  const HWND popup = cmTrackPopupMenu(submenu, &anchor, frame, kPopupMenuBarMenu, nullptr);
  // A native menu is tracked to its end here: the frame, and the bar with
  // it, may have been destroyed meanwhile.
  if (!IsWindow(frame)) return 1;
  menubar.openPopup = popup;
  if (menubar.openPopup == nullptr) {
    // Tracked natively (or not shown at all): the menu is closed again.
    const int shown = OpenItem(menubar);
    // Cleared before the repaint, which would otherwise draw the item as open again.
    OpenItem(menubar) = -1;
    Repaint(menubar, shown);
    ReplaceShownMenu(menubar, nullptr);
  }
  return 1;
}

// Makes the item the open one, both items repainted, and opens its menu;
// without a menu to open no item stays open. 1 when a menu opened.
int SwitchTo(_MENUBAR& menubar, int index) {
  // The new index is stored first, so the two repaints draw the old item closed and the new one
  // open. A previous index of -1 paints nothing.
  const int previous = std::exchange(OpenItem(menubar), index);
  Repaint(menubar, previous);
  Repaint(menubar, index);
  // After a 1 the frame and the bar may be gone, so nothing here touches them any more.
  if (menubar_OpenPopup(menubar, index) != 0) return 1;
  OpenItem(menubar) = -1;
  Repaint(menubar, index);
  // Closes the popup of the item that was open before, which would otherwise stay up with no item
  // marked as open.
  CloseOpenPopup(menubar);
  return 0;
}

// The point of a screen-coordinate parameter relative to the bar.
LPARAM BarPoint(const _MENUBAR& menubar, LPARAM point) {
  RECT window{};
  GetWindowRect(menubar.window, &window);
  // The cast keeps the sign, since screen coordinates are negative left of or above the primary
  // monitor. A low word of 0xFFF6 is -10; with the window at -200 and the bar at 4 that gives 186.
  const int x = static_cast<std::int16_t>(point & 0xFFFF) - window.left - menubar.bar.left;
  const int y = static_cast<std::int16_t>((point >> 16) & 0xFFFF) - window.top - menubar.bar.top;
  // Packed again as two 16-bit halves, the form in which menuItemFromPoint takes its point.
  return static_cast<LPARAM>((static_cast<DWORD>(y & 0xFFFF) << 16) | static_cast<DWORD>(x & 0xFFFF));
}

}  // namespace

_MENUBAR* menubar_Create(HWND window, HINSTANCE menuModule, UINT menuId) {
  HCWMENU menu = menuInitFromResource(menuModule, menuId);
  if (menu == nullptr) return nullptr;
  auto* menubar = static_cast<_MENUBAR*>(memAlloc_rel(sizeof(_MENUBAR), 0));
  // Until the bar exists nothing owns the menu, so it is freed here; later failures leave that to
  // menubar_Destroy.
  if (menubar == nullptr) {
    cmDestroyMenu(menu);
    return nullptr;
  }
  menubar->window = window;
  menubar->menu = menu;
  // Set by hand because 0 would mean that the first item is open.
  menu->popupSelection = menu->hotItem = -1;
  // Sizes come before images, because each image is created at its item's measured size.
  menubar_InitItemRects(menu, menubar);
  if (menubar_InitItemDibs(menu, menubar) == 0) {
    menubar_Destroy(menubar);
    return nullptr;
  }
  return menubar;
}

int menubar_Destroy(_MENUBAR* menubar) {
  if (menubar == nullptr) return 0;
  // The popup closes before the menu handle it shows is freed, and the bar's own menu goes after
  // both.
  CloseOpenPopup(*menubar);
  ReplaceShownMenu(*menubar, nullptr);
  cmDestroyMenu(menubar->menu);
  dibDelete(menubar->background);
  memFree_rel(menubar);
  return 1;
}

int menubar_InitItemRects(HCWMENU menu, _MENUBAR* menubar) {
  const tag_MENUDRAW* look = Look();
  if (menu == nullptr || menubar == nullptr || look == nullptr) return 1;
  const HDC dc = GetWindowDC(menubar->window);
  // Measures with the font that painting selects, so captions fit their items; the old font goes
  // back in before the DC is released.
  const HGDIOBJ font = SelectObject(dc, MenuFont(*look));
  for (int index = 0; index < menu->count; ++index) MeasureItem(dc, *look, menu->items[index]);
  SelectObject(dc, font);
  ReleaseDC(menubar->window, dc);
  return 1;
}

int menubar_InitItemDibs(HCWMENU menu, _MENUBAR* menubar) {
  const tag_MENUDRAW* look = Look();
  if (menu == nullptr || menubar == nullptr || look == nullptr) return 1;
  // In image mode the pictures belong to the items and were what MeasureItem measured, so they
  // must not be released or replaced here.
  if (look->barItemMode != kTextMode && look->barItemMode != kRenderedTextMode) return 1;
  // The loop overwrites both image pointers of each item, so earlier images have to be freed
  // first.
  menuReleaseDibs(menu);
  for (int index = 0; index < menu->count; ++index) {
    tag_CWMENUNODE& node = menu->items[index];
    for (int state = 0; state < 2; ++state) {
      node.image[state] = ItemImage(*look, node, state);
      // Stops at the first failure, with the images made so far still in the menu. menubar_Create
      // then gives up the whole bar; cmSetMenu carries on, and painting skips items without an
      // image.
      if (node.image[state] == nullptr) return 0;
    }
  }
  return 1;
}

int sizeMenuBar(_MENUBAR* menubar, const tag_MENUDRAW* look, const RECT* area, CWMENURECT* bar) {
  if (menubar == nullptr || look == nullptr || area == nullptr || bar == nullptr) return 0;
  const int width = std::max<int>(area->right - area->left, 0);
  const int height = area->bottom - area->top;
  // The height of the second background piece sets the height of each row; without that piece it
  // is 0.
  const int rowHeight = ImageHeight(look->barBackground[1]);
  int x = look->barStartX;
  int y = 0;
  int rows = 1;
  for (int index = 0; menubar->menu != nullptr && index < menubar->menu->count; ++index) {
    CWMENURECT& rect = menubar->menu->items[index].rect;
    const int itemWidth = rect.right - rect.left;
    // Starts a new row when the item would pass the right edge. With width 200, start 4, gap 2 and
    // row height 20, items of 90, 90 and 60 begin at 4, 96 and 188; the last would end at 248, so
    // it moves to x 4, y 20.
    if (x + itemWidth > width) {
      if (itemWidth > width) {  // wider than the whole bar: hidden
        // Only the height is cleared. The width survives, so a later layout in a wider area can
        // show the item again.
        rect.top = rect.bottom = 0;
        continue;
      }
      ++rows;
      // Gives up before the bar's rect or its background is changed.
      if (rows * rowHeight > height) return 0;
      x = look->barStartX;
      y += rowHeight;
    }
    // The rect now holds a position within the bar and fills the row's height. Its width stays the
    // measured one, so the layout can be repeated without measuring again.
    rect = CWMENURECT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                      static_cast<std::int16_t>(x + itemWidth), static_cast<std::int16_t>(y + rowHeight)};
    x += itemWidth + look->barItemGap;
  }
  const CWMENURECT laid{static_cast<std::int16_t>(area->left), static_cast<std::int16_t>(area->top),
                        static_cast<std::int16_t>(area->right), static_cast<std::int16_t>(area->top + rows * rowHeight)};
  const bool same = laid.left == bar->left && laid.top == bar->top && laid.right == bar->right &&
                    laid.bottom == bar->bottom;
  // The background depends on the width and the number of rows. Going from one row of 20 to two
  // moves the bottom edge by 20, so the comparison notices it.
  if (same && menubar->background != nullptr) return 1;
  *bar = laid;
  dibDelete(menubar->background);
  // If this yields null, the next call builds it again even for an unchanged rect.
  menubar->background = BarBackground(*look, width, rowHeight, rows);
  return 1;
}

const CWMENURECT* menubar_SetRect(_MENUBAR* menubar, const RECT* area) {
  if (menubar == nullptr || area == nullptr) return nullptr;
  // When the rows do not fit, the rect returned is the one from the last layout that did. The
  // pointer leads into the bar and is valid only as long as the bar is.
  sizeMenuBar(menubar, Look(), area, &menubar->bar);
  return &menubar->bar;
}

void menubar_NCPaint(HDC dc, _MENUBAR* menubar) {
  const tag_MENUDRAW* look = Look();
  if (menubar == nullptr || look == nullptr || menubar->menu == nullptr) return;
  WithBarDC(dc, *menubar, *look, [&](HDC target) {
    BITMAPINFOHEADER* background = menubar->background;
    // The background goes down first, since the items are painted over it.
    dibDisplay(target, menubar->bar.left, menubar->bar.top, ImageWidth(background), ImageHeight(background), 0, 0,
               background);
    for (int index = 0; index < menubar->menu->count; ++index) {
      DrawItem(target, *menubar, *look, menubar->menu->items[index], index == menubar->menu->hotItem);
    }
  });
}

void menubar_PaintItem(_MENUBAR* menubar, int index) {
  const tag_MENUDRAW* look = Look();
  if (menubar == nullptr || look == nullptr || menubar->menu == nullptr) return;
  const tag_CWMENUNODE* node = menuFindItemByIndex(menubar->menu, index);
  // Callers pass the former open item without checking it, so -1 has to be harmless here.
  if (node == nullptr || index < 0) return;
  WithBarDC(nullptr, *menubar, *look,
            [&](HDC target) { DrawItem(target, *menubar, *look, *node, index == menubar->menu->hotItem); });
}

// Answers 1 when the click changed which item is open and 0 when it did not land on a different
// one. With nothing open, a click on item 3 opens it and gives 1; a second click on it closes it
// and gives 0.
int menubar_OnMouseDown(HWND, _MENUBAR* menubar, LPARAM point) {
  if (menubar == nullptr || menubar->menu == nullptr || menubar->disabled != 0) return 0;
  const int picked = menuItemFromPoint(menubar->menu->items, menubar->menu->count, BarPoint(*menubar, point));
  // A chain that closed without the bar being told (it tells only the
  // application main window) leaves no item open.
  if (OpenItem(*menubar) >= 0 && menubar->openPopup != nullptr && !PopupOpen(*menubar)) {
    menubar_Reset(menubar->window, menubar);
  }
  // Read only after the possible reset. A click on the item whose popup had already closed then
  // opens it again instead of just closing it.
  const int open = OpenItem(*menubar);
  if (picked != open) {
    OpenItem(*menubar) = picked;
    Repaint(*menubar, open);
    if (picked < 0) return 1;
    Repaint(*menubar, picked);
    // A 0 means that the item has no menu, so the mark is taken back and the former item's popup
    // closed. After any other answer the bar may no longer exist and is left alone.
    if (menubar_OpenPopup(*menubar, picked) == 0) {
      OpenItem(*menubar) = -1;
      Repaint(*menubar, picked);
      CloseOpenPopup(*menubar);
    }
    return 1;
  }
  if (open >= 0) {
    OpenItem(*menubar) = -1;
    Repaint(*menubar, open);
    CloseOpenPopup(*menubar);
  }
  return 0;
}

int menubar_OnMouseMove(HWND, _MENUBAR* menubar, LPARAM point) {
  // Moving the mouse only switches between menus once one is open. Here 1 means that nothing
  // changed and 0 that another item took over.
  if (menubar == nullptr || menubar->menu == nullptr || OpenItem(*menubar) < 0) return 1;
  const int x = static_cast<std::int16_t>(point & 0xFFFF);
  const int y = static_cast<std::int16_t>((point >> 16) & 0xFFFF);
  // Both points are in screen coordinates and each axis is tested alone. A mouse that barely moves
  // after a switch by keyboard therefore does not pull the menu back to the item beneath it.
  if (std::abs(x - menubar->cursor.x) <= kMenuBarJitter && std::abs(y - menubar->cursor.y) <= kMenuBarJitter) return 1;
  const int picked = menuItemFromPoint(menubar->menu->items, menubar->menu->count, BarPoint(*menubar, point));
  if (picked < 0 || picked == OpenItem(*menubar)) return 1;
  // On a disabled bar only the highlight follows the mouse; no menu is opened.
  if (menubar->disabled != 0) {
    const int previous = std::exchange(OpenItem(*menubar), picked);
    Repaint(*menubar, previous);
    Repaint(*menubar, picked);
    return 0;
  }
  SwitchTo(*menubar, picked);
  return 0;
}

int menubar_OnMenuKey(HWND, _MENUBAR* menubar, int character) {
  if (menubar == nullptr || menubar->menu == nullptr || menubar->disabled != 0) return 0;
  // While an item is open the key is reported as handled, but the bar does nothing with it.
  if (OpenItem(*menubar) >= 0) return 1;
  const int picked = menuItemFromChar(menubar->menu->items, menubar->menu->count, character);
  if (picked < 0) return 0;
  CloseOpenPopup(*menubar);
  // The result is ignored: a matching character counts as handled even when its item has no menu
  // to open.
  SwitchTo(*menubar, picked);
  return 1;
}

int menubar_ChangePopup(HWND, _MENUBAR* menubar, int current, int step) {
  if (menubar == nullptr || menubar->menu == nullptr || menubar->disabled != 0 || menubar->menu->count <= 0) return 0;
  const int count = menubar->menu->count;
  int next = current + step;
  // Stepping past an end goes to the opposite end, whatever the size of the step. With five items,
  // 4 plus 1 gives 0 and 0 minus 1 gives 4, but 3 plus 4 also gives 0.
  if (next < 0) next = count - 1;
  if (next >= count) next = 0;
  SwitchTo(*menubar, next);
  // Returned whether or not a menu opened, and read from a local because the bar may be gone by
  // now. An answer of 0 can mean the first item or a refused call.
  return next;
}

_MENUBAR* menubar_Reset(HWND, _MENUBAR* menubar) {
  if (menubar == nullptr || menubar->menu == nullptr) return menubar;
  const int open = std::exchange(OpenItem(*menubar), -1);
  // Forgets the popup without destroying it, for a chain that has already closed. The lent handle
  // in shownMenu stays until the next ReplaceShownMenu.
  menubar->openPopup = nullptr;
  Repaint(*menubar, open);
  return menubar;
}

HCWMENU cmSetMenu(HWND window, HCWMENU menu) {
  tag_CWDATA* frame = window != nullptr && menu != nullptr ? cwFrameData(window) : nullptr;
  // Setting the menu the bar already has changes nothing and gives null, just like a window
  // without a bar.
  if (frame == nullptr || frame->menuBar == nullptr || frame->menuBar->menu == menu) return nullptr;
  _MENUBAR& menubar = *frame->menuBar;
  // Popup and lent handle go while the old menu is still in place, because they were opened from
  // it.
  CloseOpenPopup(menubar);
  ReplaceShownMenu(menubar, nullptr);
  HCWMENU previous = menubar.menu;
  if (previous != nullptr) {
    // The old menu is handed back to the caller, not destroyed; only its images and its open mark
    // are cleared.
    menuReleaseDibs(previous);
    previous->hotItem = -1;
  }
  menu->popupSelection = menu->hotItem = -1;
  menubar.menu = menu;
  menubar_InitItemRects(menu, &menubar);
  menubar_InitItemDibs(menu, &menubar);
  // Size, place and order stay as they are; SWP_FRAMECHANGED alone makes Windows work out the
  // non-client area again, which is where the bar lies.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  cmBuildNativeMenuBar(menu, window, menubar.disabled);
  return previous;
}

HCWMENU cmGetMenu(HWND window) {
  // The menu returned still belongs to the bar, which destroys it along with itself.
  const tag_CWDATA* frame = window != nullptr ? cwFrameData(window) : nullptr;
  return frame != nullptr && frame->menuBar != nullptr ? frame->menuBar->menu : nullptr;
}
