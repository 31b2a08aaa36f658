/*
 * Drives list views, popup menus and spin edits by messages, keeping no state between calls: the
 * caller passes the window or menu each time. An init call inserts the columns and then aligns
 * them, and aligning tells the two kinds of list apart by their column count alone. A row carries
 * a caller's record as its item data; the list never frees it, but hands it to the caller's
 * release callback before the row goes. Trimming and appending work as a pair, since trimming
 * leaves room for one more row.
 */
#include "thinking_lists.h"

#include <algorithm>
#include <cstring>

#include "CWindowManager.h"
#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "WinMemory.h"
#include "WinMessages.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "cmenu.h"
#include "cwframe.h"
#include "gui_setup.h"
#include "list_view.h"
#include "spin_edit.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

// Column titles (string ids) and widths; the last column takes the rest.
constexpr UINT kLineTitles[kLineColumns] = {2204, 2205, 2206, 2209, 2208};
constexpr int kLineWidths[kLineColumns - 1] = {63, 55, 65, 110};
constexpr UINT kStatTitles[kStatColumns] = {2204, 2205, 2209, 2210, 2211, 2212};
constexpr int kStatWidths[kStatColumns - 1] = {63, 55, 110, 90, 95};
constexpr int kNarrowestLastColumn = 10;
constexpr UINT kCopyHeading = 1062;
constexpr std::size_t kCellSize = 2048;
constexpr int kHelpCommand = 40;
constexpr UINT kHelpText = 2100;
constexpr int kAdviceWindow = 5;

// Expects one width fewer than count: the last column gets a placeholder width until the closing
// thinkListAlign call sizes it.
void InsertColumns(HWND list, const UINT* titles, const int* widths, int count) {
  SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(hChessFont), FALSE);
  // A zero mask in wParam makes this replace all extended styles, so header dragging is the only
  // one left on.
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_HEADERDRAGDROP);
  for (int column = 0; column < count; ++column) {
    char title[256];
    // The column record wants a writable pointer, so the title goes through a local buffer;
    // anything past 255 characters is cut.
    std::snprintf(title, sizeof title, "%s", getStringResource(titles[column]));
    LVCOLUMNA record{};
    record.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    record.pszText = title;
    record.cx = column + 1 < count ? widths[column] : kNarrowestLastColumn;
    record.iSubItem = column;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&record));
  }
  thinkListAlign(list);
}

// The list's font (the chess font, its header's too) measuring a text.
tagSIZE TextSize(HWND list, const char* text) {
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, hChessFont);
  tagSIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
  // The old font must be back in the device context before it is released.
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  return size;
}

// The width a column needs for its whole title: the title and the
// header's margins on both sides.
int TitleWidth(HWND list, int column) {
  char title[256] = {};
  LVCOLUMNA record{};
  record.mask = LVCF_TEXT;
  record.pszText = title;
  // One less than the buffer, so the zeroed last byte still ends a title that fills it.
  record.cchTextMax = sizeof title - 1;
  if (SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&record)) == 0) return 0;
  return TextSize(list, title).cx + TextSize(list, "nn").cx + 6;
}

// Probes columns from 0 until the control refuses one. Only the width is asked for, so no text
// buffer is needed.
int ColumnCount(HWND list) {
  int count = 0;
  LVCOLUMNA record{};
  record.mask = LVCF_WIDTH;
  while (SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&record)) != 0) ++count;
  return count;
}

void SetCell(HWND list, int row, int column, const std::string& text) {
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text.c_str());
  SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

void thinkListInitLines(HWND list) { InsertColumns(list, kLineTitles, kLineWidths, kLineColumns); }

void thinkListInitStats(HWND list) { InsertColumns(list, kStatTitles, kStatWidths, kStatColumns); }

// Each column but the last gets the larger of its table width and its title's width. If no title
// is wider, a lines list uses 63 + 55 + 65 + 110 = 293 pixels: a client width of 500 leaves 207
// for the last column, while 300 would leave 7 and is raised to 10. Widths follow the client size
// at the time of the call, so call it again after a resize.
void thinkListAlign(HWND list) {
  const int count = ColumnCount(list);
  if (count == 0) return;
  const int* widths = count == kLineColumns ? kLineWidths : kStatWidths;
  RECT client{};
  GetClientRect(list, &client);
  int used = 0;
  for (int column = 0; column + 1 < count; ++column) {
    const int width = std::max(widths[column], TitleWidth(list, column));
    SendMessageA(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width);
    used += width;
  }
  SendMessageA(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(count - 1),
               std::max<LONG>(kNarrowestLastColumn, client.right - used));
}

int thinkListOneRowHeight(HWND list) {
  RECT outer{}, client{}, header{};
  GetWindowRect(list, &outer);
  GetClientRect(list, &client);
  GetWindowRect(reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0)), &header);
  // A client rectangle starts at 0, so its bottom is its height; the difference is what the
  // borders take.
  const int frame = (outer.bottom - outer.top) - client.bottom;
  return frame + (header.bottom - header.top) + TextSize(list, "Ag").cy + 2;
}

// The first text goes in with the row, the others afterwards, because a cell can only be set on a
// row that exists. A negative result means that nothing was inserted and the list did not take the
// record.
int thinkListAppend(HWND list, const std::vector<std::string>& columns, LPARAM record) {
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = thinkListCount(list);
  item.pszText = const_cast<char*>(columns.empty() ? "" : columns[0].c_str());
  item.lParam = record;
  const int row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  if (row < 0) return row;
  for (std::size_t column = 1; column < columns.size(); ++column)
    SetCell(list, row, static_cast<int>(column), columns[column]);
  return row;
}

// Overwrites row 0 in place when it exists; cells beyond the given columns keep their old text.
void thinkListSetStats(HWND list, const std::vector<std::string>& columns) {
  if (thinkListCount(list) == 0) {
    thinkListAppend(list, columns);
    return;
  }
  for (std::size_t column = 0; column < columns.size(); ++column) SetCell(list, 0, static_cast<int>(column), columns[column]);
}

// Stops one row short of a page so the next append still fits: with a page of 10 and 12 rows,
// three go and nine stay.
void thinkListTrimToPage(HWND list, void (*release)(LPARAM record)) {
  const int page = thinkListPerPage(list);
  while (thinkListCount(list) >= page) thinkListDelete(list, 0, release);
}

void thinkListDelete(HWND list, int row, void (*release)(LPARAM record)) {
  // The record has to be read before the deletion, after which the index means another row. A row
  // appended without a record passes 0 to release.
  if (release != nullptr) release(thinkListRecord(list, row));
  SendMessageA(list, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
}

void thinkListClear(HWND list, void (*release)(LPARAM record)) {
  if (release != nullptr) {
    for (int row = 0; row < thinkListCount(list); ++row) release(thinkListRecord(list, row));
  }
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
}

int thinkListCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

std::vector<std::string> thinkListRow(HWND list, int row, int columns) {
  std::vector<std::string> texts;
  for (int column = 0; column < columns; ++column) {
    char text[kCellSize] = {};
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    texts.emplace_back(text);
  }
  return texts;
}

// Answers 0 for a row that cannot be read, which looks the same as a row stored with record 0.
LPARAM thinkListRecord(HWND list, int row) {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) == 0) return 0;
  return item.lParam;
}

// Only for a lines list: thinkListRow's default column count yields exactly the five cells indexed
// here.
std::string thinkListCopyText(HWND list) {
  std::vector<ThinkRow> rows;
  for (int row = 0; row < thinkListCount(list); ++row) {
    const std::vector<std::string> cells = thinkListRow(list, row);
    rows.push_back(ThinkRow{cells[0], cells[1], cells[2], cells[3], cells[4]});
  }
  return thinkCopyText(getStringResource(kCopyHeading), rows);
}

bool thinkListToClipboard(const std::string& text) {
  const HGLOBAL block = GlobalAlloc(GMEM_FIXED, text.size());
  if (block == nullptr) return false;
  std::memcpy(GlobalLock(block), text.data(), text.size());
  GlobalUnlock(block);
  OpenClipboard(hWndApp);
  EmptyClipboard();
  const bool put = SetClipboardData(CF_TEXT, block) != nullptr;
  // The system owns the block once the clipboard accepts it, so it is freed here only after a
  // refusal.
  if (!put) GlobalFree(block);
  CloseClipboard();
  return put;
}

tag_CWMENU* thinkContextMenu(bool adviceItems) {
  HCWMENU menu = cmCreatePopupMenu();
  if (menu == nullptr) return nullptr;
  cmAppendMenu(menu, MF_ENABLED, kHelpCommand, getStringResource(kHelpText));
  cmAppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  if (!adviceItems) return menu;
  cmAppendMenu(menu, MF_ENABLED, 40026, getStringResource(2106));
  // The check mark shows the window's visibility at the moment the menu is built.
  cmAppendMenu(menu, MF_ENABLED | (mwGetVisibility(kAdviceWindow) != 0 ? MF_CHECKED : 0), 40027,
               getStringResource(2107));
  cmAppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  cmAppendMenu(menu, MF_ENABLED, 40029, getStringResource(2105));
  return menu;
}

// Takes over the menu and destroys it after tracking, so the caller must not use it again.
void thinkTrackContextMenu(tag_CWMENU* menu, LPARAM screenPoint) {
  if (menu == nullptr) return;
  // The cast to short keeps the sign of points on monitors left of or above the primary one:
  // 0xFFF6 becomes -10, not 65526.
  const int x = static_cast<short>(LOWORD(screenPoint));
  const int y = static_cast<short>(HIWORD(screenPoint));
  const RECT at{x, y, x, y};
  LONG chosen = 0;
  cmTrackPopupMenu(menu, &at, hWndApp, kPopupContextMenu, &chosen);
  cmDestroyMenu(menu);
}

tag_CWMENU* thinkPopupMenu() { return cmCreatePopupMenu(); }

void thinkMenuItem(tag_CWMENU* menu, int command, UINT text, bool checked) {
  if (menu != nullptr)
    cmAppendMenu(menu, MF_ENABLED | (checked ? MF_CHECKED : 0), static_cast<UINT_PTR>(command), getStringResource(text));
}

void thinkMenuSubmenu(tag_CWMENU* menu, tag_CWMENU* submenu, UINT text) {
  if (menu != nullptr && submenu != nullptr)
    cmAppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), getStringResource(text));
}

// The floor of 1 lets thinkListTrimToPage end: with a page of 0, an empty list would still satisfy
// its loop condition.
int thinkListPerPage(HWND list) { return std::max(1, static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0))); }

// The control passes compare the records of two rows, not their indexes, with value as the third
// argument.
void thinkListSort(HWND list, int (*compare)(LPARAM, LPARAM, LPARAM), LPARAM value) {
  SendMessageA(list, LVM_SORTITEMS, static_cast<WPARAM>(value), reinterpret_cast<LPARAM>(compare));
}

int thinkListActivatedRow(const void* notification, int listId) {
  const auto* header = static_cast<const NMHDR*>(notification);
  // The code is checked before the cast below, because other notifications carry other structures.
  if (header == nullptr || header->idFrom != static_cast<UINT_PTR>(listId) || header->code != LVN_ITEMACTIVATE) return -1;
  return static_cast<const NMITEMACTIVATE*>(notification)->iItem;
}

void thinkSpinSet(HWND spin, int value, int lowest, int highest) {
  // Both limits share one LPARAM, 16 bits each: 1 and 99 are packed as 0x00630001.
  SendMessageA(spin, kSpinSetRange, static_cast<WPARAM>(value), MAKELPARAM(lowest, highest));
}

int thinkSpinValue(HWND spin) { return static_cast<int>(SendMessageA(spin, kSpinGetValue, 0, 0)); }

RECT thinkFrameAround(RECT client, DWORD style) {
  cwAdjustWindowRect(&client, style, FALSE);
  return client;
}
