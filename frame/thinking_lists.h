// The lists the thinking-lines and mentor-lines windows share: a list of
// an engine's lines (time, depth, score, nodes, line) and a one-row list of
// its search statistics, both in the chess font with fixed column widths
// and the last column taking the rest; rows trimmed to a page, copied to
// the clipboard as text.
#pragma once

#include <string>
#include <vector>

#include "WinTypes.h"
#include "thinking_lines_text.h"

inline constexpr int kLineColumns = 5;
inline constexpr int kStatColumns = 6;
// Fills every column of a separator row.
inline constexpr const char* kSeparatorText = "----";

// Sets the font and the columns of a lines list or a statistics list.
void thinkListInitLines(HWND list);
void thinkListInitStats(HWND list);
// Gives the last column the client width the others leave.
void thinkListAlign(HWND list);
// The height of a list that shows its header and one row whole.
int thinkListOneRowHeight(HWND list);
// Appends a row (item data: record) and answers its index.
int thinkListAppend(HWND list, const std::vector<std::string>& columns, LPARAM record = 0);
// Row 0 of a statistics list, inserted or replaced.
void thinkListSetStats(HWND list, const std::vector<std::string>& columns);
// Removes the first row while the list holds at least a page of rows,
// handing each row's record to release first when given.
void thinkListTrimToPage(HWND list, void (*release)(LPARAM record) = nullptr);
// Removes one row, or every row, the same way.
void thinkListDelete(HWND list, int row, void (*release)(LPARAM record) = nullptr);
void thinkListClear(HWND list, void (*release)(LPARAM record) = nullptr);
int thinkListCount(HWND list);
std::vector<std::string> thinkListRow(HWND list, int row, int columns = kLineColumns);
LPARAM thinkListRecord(HWND list, int row);
// The lines list as the clipboard's text (the heading, then the rows).
std::string thinkListCopyText(HWND list);
// Puts the text on the clipboard; false when it could not.
bool thinkListToClipboard(const std::string& text);
// The tool windows' context menu: help, the advice items and, after them,
// whatever the caller appends; tracked at the screen point with its
// commands going to the application window.
struct tag_CWMENU;
tag_CWMENU* thinkContextMenu(bool adviceItems);
void thinkTrackContextMenu(tag_CWMENU* menu, LPARAM screenPoint);
tag_CWMENU* thinkPopupMenu();
void thinkMenuItem(tag_CWMENU* menu, int command, UINT text, bool checked = false);
void thinkMenuSubmenu(tag_CWMENU* menu, tag_CWMENU* submenu, UINT text);

// The list views' rows per page, sorting by the rows' records, and the row
// a notification activates (a double click; -1 for another notification).
int thinkListPerPage(HWND list);
void thinkListSort(HWND list, int (*compare)(LPARAM, LPARAM, LPARAM), LPARAM value);
int thinkListActivatedRow(const void* notification, int listId);

// A spin edit's range and value (set without notice), and its value; the
// notification code of a changed value.
void thinkSpinSet(HWND spin, int value, int lowest, int highest);
int thinkSpinValue(HWND spin);
inline constexpr WORD kThinkSpinChanged = 0x5C;

// The skinned frame of that style around a client rectangle.
RECT thinkFrameAround(RECT client, DWORD style);
