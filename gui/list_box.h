// "CGUIListWnd": the toolkit's skinned list box. It keeps an item table of
// owned strings or owner-supplied values with per-item data next to the
// list layout engine's rows (whose item data is simply the index), answers
// the list-box message set, selects in single, multiple and extended mode
// (with the keyboard add mode), lays items out in columns on request and
// notifies its owner with WM_COMMAND codes.
#pragma once

#include <cstdint>

#include "Win32.h"
#include "list_layout.h"

// Item state bits: selected, drawn highlighted (always set together).
constexpr std::uint32_t kListItemSelected = 0x01;
constexpr std::uint32_t kListItemHighlighted = 0x10;
constexpr std::uint32_t kListItemSelectedBoth = kListItemSelected | kListItemHighlighted;

// The style of a list owned by a combo box; the combo box's private
// messages the list answers or sends.
constexpr LONG kListComboOwned = 0x4000;
constexpr UINT kListFrameChanged = 0x8601;
constexpr UINT kListComboClosed = 0x8670;
constexpr UINT kListGetOwner = 0x86B0;
constexpr UINT kListBarWidth1 = 0x86B1;
constexpr UINT kListBarWidth2 = 0x86B2;
constexpr UINT kListTabQuery = 0x0384;
// The add mode's caret-blink timer.
constexpr UINT_PTR kListAddModeTimer = 131;
constexpr UINT kListAddModeBlinkMs = 500;
// The column width of a new multi-column list.
constexpr int kListDefaultColumnWidth = 80;
// Mouse key-state bit of the Command key.
constexpr WPARAM kListToggleKey = 0x20;

struct ListItem {
  std::uint32_t state;
  std::int32_t width;
  char* text;           // the owned copy, or null when strings are not owned
  std::uint32_t value;  // the item's value when strings are not owned
  std::uint32_t data;
};

struct _CCLISTINFO {
  std::int32_t nItems;
  std::int32_t iSel;
  std::int32_t iAnchor;
  std::int32_t iRangeEnd;
  std::int32_t iCaret;
  ListItem* pItems;
  std::int32_t nCapacity;
  std::uint32_t idAddModeTimer;
  std::int32_t fCaretBlinkOff;
  std::uint32_t dwStyle;
  std::int32_t cxAveChar;
  std::int32_t nTabs;
  int* pTabs;
  std::int32_t fNoRedraw;
  std::int32_t cxColumn;
  LLAYOUT layout;
};

ATOM RegisterListWnd(HINSTANCE instance);
LRESULT CALLBACK ListWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shared by the list box's message handling and its selection and input.
namespace listbox {
bool OwnsStrings(const _CCLISTINFO& info);
bool IsMultiColumn(const _CCLISTINFO& info);
bool IsExtended(const _CCLISTINFO& info);
bool IsMultiple(const _CCLISTINFO& info);
// Rows per column of a multi-column list (1 at least).
int RowsPerColumn(const _CCLISTINFO& info);
HWND Owner(HWND list, const _CCLISTINFO& info);
void Notify(HWND list, const _CCLISTINFO& info, WORD code);
void RedrawItem(_CCLISTINFO& info, int index);
// Sets or clears both state bits; whether the item changed (redrawn then).
bool SetItemSelected(_CCLISTINFO& info, int index, bool selected);
bool LW_EnsureVisible(_CCLISTINFO& info, int index);
}  // namespace listbox

// Adds "[-a-]" and the like for each drive letter whose bit is set; the
// item count.
int LW_AddDrives(HWND list, _CCLISTINFO* info, DWORD drives);
int LW_LButtonDown(HWND list, _CCLISTINFO* info, WPARAM wParam, LPARAM lParam);
int LW_KeyDown(HWND list, _CCLISTINFO* info, UINT key, LPARAM lParam);
bool LW_SetExclusiveBlockSelection(HWND list, _CCLISTINFO* info, int a, int b);
// Timer 131: the caret blinks while the add mode is on.
void LW_AddModeTick(_CCLISTINFO* info);
void LW_StopAddMode(HWND list, _CCLISTINFO* info);
