// "CGUIListWnd": the item table, the list-box messages, painting and the
// non-client area. The selection and input live in list_box_input.cpp.
#include "list_box.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinFiles.h"
#include "WinRegions.h"
#include "WinGDIObjects.h"
#include "WinServices.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "game_memory.h"

namespace {

// Window extra storage for two values: the state pointer under index 0 and, for a list that
// belongs to a combo box, the combo's window handle under index 1.
constexpr int kListExtraBytes = 8;
constexpr int kStateIndex = 0;
constexpr int kComboIndex = 1;
// Items added per growth. The table starts with this much room and gains the same again each time
// an insertion finds it full.
constexpr int kStorageStep = 64;
// The most items a list holds: beyond it reserving answers "no room"
// before any size computation can overflow.
constexpr std::int64_t kMaxItems = 0x1000000;
// RDW_UPDATENOW makes RedrawWindow paint before it returns, so callers must have the item table
// and the layout in a consistent state first.
constexpr UINT kRedrawAll = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_UPDATENOW;
constexpr UINT kRedrawFont = RDW_INTERNALPAINT | RDW_UPDATENOW;
// Added to the extended style in LW_WndNCCreate to ask the layout for its own scroll bars, since
// the WS_HSCROLL and WS_VSCROLL styles are taken off the window.
constexpr LONG kWantHorizontal = 0x400;
constexpr LONG kWantVertical = 0x200;
// The owner is offered each item with the measuring message's number
// first; it draws with WM_DRAWITEM only when that goes unanswered.
constexpr UINT kOwnerDrawMeasure = 0x2C;
constexpr UINT kActivateApp = 0x1C;
constexpr UINT kNcLButtonUp = 0xA2;
// The WM_GETDLGCODE answer that makes a dialog pass every key to the list instead of using arrows,
// Enter or Tab itself.
constexpr LRESULT kWantAllKeys = 4;
// For DrawTextA: an ampersand in an item is drawn as it is instead of underlining the next letter.
constexpr UINT kNoPrefix = 0x800;
constexpr const char* kHeightSample = "AWXZyjpg";
constexpr const char* kWidthSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Null until LW_WndNCCreate has stored the state and again after NcDestroy has cleared it, so
// ListWndProc has to test the result.
_CCLISTINFO* StateOf(HWND list) {
  return reinterpret_cast<_CCLISTINFO*>(getWindowLongOffset(list, 0, kStateIndex));
}

// The cast through INT_PTR turns a WPARAM of -1 into a negative number, so it fails the first test
// instead of passing as a huge index. Handlers rely on this check before they use wParam directly
// as a subscript.
bool ValidIndex(const _CCLISTINFO& info, WPARAM index) {
  return static_cast<std::int64_t>(static_cast<INT_PTR>(index)) >= 0 &&
         static_cast<std::int64_t>(static_cast<INT_PTR>(index)) < info.nItems;
}

bool MultiOrExtended(const _CCLISTINFO& info) { return listbox::IsMultiple(info) || listbox::IsExtended(info); }

// Does nothing while WM_SETREDRAW has switched drawing off. The caller then has to redraw after
// switching it on again.
void RedrawWhole(HWND list, const _CCLISTINFO& info) {
  if (info.fNoRedraw == 0) RedrawWindow(list, nullptr, nullptr, kRedrawAll);
}

// ---- Storage ---------------------------------------------------------------

int LW_InitStorage(_CCLISTINFO& info, std::int64_t more) {
  if (more < 0) return LB_ERRSPACE;
  const std::int64_t capacity = std::int64_t{info.nCapacity} + more;
  if (capacity > kMaxItems) return LB_ERRSPACE;
  if (capacity > info.nCapacity) {
    auto* table = static_cast<ListItem*>(memAlloc_rel(static_cast<std::size_t>(capacity) * sizeof(ListItem), 0));
    if (table == nullptr) return LB_ERRSPACE;
    if (info.pItems != nullptr) {
      // Only the live entries are copied. The strings move over by pointer, so the old table is
      // freed without freeing the texts, which now belong to the new one.
      std::memcpy(table, info.pItems, sizeof(ListItem) * static_cast<std::size_t>(info.nItems));
      memFree_rel(info.pItems);
    }
    info.pItems = table;
    info.nCapacity = static_cast<std::int32_t>(capacity);
  }
  // The layout may already be ahead, hence the floor of zero. If this step fails the item table
  // keeps its new size, so a later insertion can find room in the table and still be refused by
  // the layout; LW_InternalInsertString handles that case.
  const int arena = LL_InitStorage(&info.layout, std::max(0, info.nCapacity - info.layout.nCapacity));
  if (arena < 0) return LB_ERRSPACE;
  return std::max(arena, info.nCapacity);
}

// ---- Multi-column grid -------------------------------------------------------

void LW_AdjustLayoutGrid(_CCLISTINFO& info) {
  const int rows = listbox::RowsPerColumn(info);
  LL_SetItemCount(&info.layout, std::min(rows, info.nItems), 1);
  const std::int64_t columns = (std::int64_t{info.nItems} + rows - 1) / rows;
  // The product is 64-bit and clamped to the int range. An empty list has zero columns and still
  // gets a width of 1.
  LL_AdjustFixedWidth(&info.layout, static_cast<int>(std::clamp<std::int64_t>(columns * info.cxColumn, 1, INT_MAX)));
}

// A single column scrolls sideways by fixed steps. A grid scrolls by whole columns, and a page
// leaves one column of the old view visible: with 350 pixels in view and 100-pixel columns, 3 fit,
// so a line is 100 and a page 200. If not even one column fits, a line falls back to 6 pixels so
// that the hidden part can be reached.
void LW_SetHorizScrollIncrements(_CCLISTINFO& info) {
  if (!listbox::IsMultiColumn(info)) {
    LL_SetLineInc(&info.layout, SB_HORZ, 6);
    LL_SetPageInc(&info.layout, SB_HORZ, 50);
    return;
  }
  RECT arena{};
  LL_GetArena(&info.layout, &arena);
  const int inView = (arena.right - arena.left) / std::max(1, info.cxColumn);
  LL_SetLineInc(&info.layout, SB_HORZ, inView > 0 ? info.cxColumn : 6);
  LL_SetPageInc(&info.layout, SB_HORZ, info.cxColumn * (inView > 1 ? inView - 1 : 1));
}

void RedrawFrom(_CCLISTINFO& info, int index) {
  const int rows = listbox::RowsPerColumn(info);
  if (index < rows) LL_DrawItemRange(&info.layout, index, rows - 1);
  else LL_DrawItemRange(&info.layout, 0, rows - 1);
}

// ---- Items -----------------------------------------------------------------

int LW_CompareItem(HWND list, const _CCLISTINFO& info, const char* text, std::uint32_t value, int index) {
  const ListItem& item = info.pItems[index];
  if (listbox::OwnsStrings(info)) return lstrcmpiA(text, item.text);
  COMPAREITEMSTRUCT compare{};
  compare.CtlType = ODT_LISTBOX;
  compare.CtlID = static_cast<UINT>(GetDlgCtrlID(list));
  compare.hwndItem = list;
  // The item being placed or searched for has no index yet, so -1 stands in for it and the owner
  // has to go by itemData1.
  compare.itemID1 = static_cast<UINT>(-1);
  compare.itemData1 = value;
  compare.itemID2 = static_cast<UINT>(index);
  compare.itemData2 = item.value;
  const HWND owner = listbox::Owner(list, info);
  // With nobody to ask, everything ties, so LW_AddItem puts new items at the end.
  if (owner == nullptr) return 0;
  return static_cast<int>(SendMessageA(owner, WM_COMPAREITEM, compare.CtlID, reinterpret_cast<LPARAM>(&compare)));
}

// Inserts at a place already chosen and returns it. The item is built completely and room is
// secured before the table is touched, so failures up to that point only have to free the text. A
// refusal by the layout comes later and is undone step by step.
int LW_InternalInsertString(HWND list, _CCLISTINFO& info, int index, LPARAM lParam) {
  const bool owned = listbox::OwnsStrings(info);
  const char* text = reinterpret_cast<const char*>(lParam);
  const bool ownerDrawn = (info.dwStyle & LBS_OWNERDRAWFIXED) != 0;
  if (owned && text == nullptr) return LB_ERR;
  // The owner-draw test has to come first: in a list without strings lParam is a plain number, and
  // reading text[0] would follow it as an address.
  if (!ownerDrawn && text != nullptr && text[0] == '\0') return LB_ERR;
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > info.nItems) return LB_ERR;
  ListItem item{};
  if (owned) {
    const std::size_t length = std::strlen(text);
    // The list keeps its own copy, so the caller may reuse its buffer at once. The copy is freed
    // when the item is deleted, the content is reset or the window goes away.
    item.text = static_cast<char*>(memAlloc_rel(length + 1, 0));
    if (item.text == nullptr) return LB_ERRSPACE;
    std::memcpy(item.text, text, length + 1);
    // The window class has CS_OWNDC, so this is the same device context in which SetFont left its
    // font selected, and the width is measured in the font used for painting.
    const HDC dc = GetDC(list);
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::min<std::size_t>(length, INT_MAX)), &size);
    ReleaseDC(list, dc);
    item.width = size.cx;
  } else {
    // Without strings the item is just this number, cut to its low 32 bits.
    item.value = static_cast<std::uint32_t>(lParam);
  }
  if (info.nItems >= info.nCapacity && LW_InitStorage(info, kStorageStep) < 0) {
    memFree_rel(item.text);
    return LB_ERRSPACE;
  }
  std::memmove(&info.pItems[index + 1], &info.pItems[index], sizeof(ListItem) * (info.nItems - index));
  info.pItems[index] = item;
  info.nItems += 1;
  // Marks at or after the new place move up so that they stay on the same items: with the
  // selection at 3, inserting at 3 makes it 4. Marks of -1 stay unset because index is never
  // negative here.
  for (std::int32_t* mark : {&info.iSel, &info.iAnchor, &info.iRangeEnd, &info.iCaret}) {
    if (*mark >= index) *mark += 1;
  }
  // A grid never inserts single rows into the layout, since a layout row holds one item from each
  // column. The grid is measured anew instead.
  if (listbox::IsMultiColumn(info)) {
    LW_AdjustLayoutGrid(info);
    RedrawFrom(info, index);
    return index;
  }
  // When the layout has no room, the steps above are reversed so that the table and the layout
  // agree on the number of items.
  if (LL_InsertItem(&info.layout, index, static_cast<std::uint32_t>(index), item.width) == LB_ERRSPACE) {
    std::memmove(&info.pItems[index], &info.pItems[index + 1], sizeof(ListItem) * (info.nItems - index - 1));
    info.nItems -= 1;
    // The slot still holds a copy of the last item's pointer after the move, so it is cleared to
    // leave each text with a single holder.
    info.pItems[info.nItems] = ListItem{};
    // No mark can equal index at this point, because those at or after it were raised. A mark that
    // went from 3 to 4 for index 3 returns to 3, and one at 2 was never touched.
    for (std::int32_t* mark : {&info.iSel, &info.iAnchor, &info.iRangeEnd, &info.iCaret}) {
      if (*mark > index) *mark -= 1;
    }
    memFree_rel(item.text);
    return LB_ERRSPACE;
  }
  return index;
}

// The place of a new item: the end, or in sorted order after the items
// that compare equal.
int LW_AddItem(HWND list, _CCLISTINFO& info, LPARAM lParam) {
  const char* text = reinterpret_cast<const char*>(lParam);
  const bool owned = listbox::OwnsStrings(info);
  if (owned && text == nullptr) return LB_ERR;
  const auto value = static_cast<std::uint32_t>(lParam);
  int place = info.nItems;
  // The last item is tested first, so input that arrives in order is appended after one comparison
  // instead of a search.
  if ((info.dwStyle & LBS_SORT) != 0 && info.nItems > 0 &&
      LW_CompareItem(list, info, text, value, info.nItems - 1) < 0) {
    const int first = LW_CompareItem(list, info, text, value, 0);
    if (first < 0) {
      place = 0;
    } else if (first == 0) {
      place = 1;
    } else {
      // The first item is not greater and the last is: find the first
      // greater item between them.
      int low = 0;
      // Throughout the loop the item at low is not greater than the new one and the item at high
      // is. In b, d, d, f a new d starts with 0 and 3, moves low to 1 and then 2 on the ties, and
      // ends at place 3, behind both.
      int high = info.nItems - 1;
      while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        if (LW_CompareItem(list, info, text, value, middle) < 0) high = middle;
        else low = middle;
      }
      place = high;
    }
  }
  return LW_InternalInsertString(list, info, place, lParam);
}

// Expects a valid index, which LB_DELETESTRING checks. Returns the number of items left.
LRESULT LW_DeleteString(_CCLISTINFO& info, int index) {
  memFree_rel(info.pItems[index].text);
  std::memmove(&info.pItems[index], &info.pItems[index + 1], sizeof(ListItem) * (info.nItems - index - 1));
  info.nItems -= 1;
  // Clears the slot vacated at the end, which still holds a copy of the last item's text pointer.
  info.pItems[info.nItems] = ListItem{};
  // A mark on the deleted item is unset, and marks behind it move down to follow their items:
  // deleting item 2 turns a selection of 5 into 4.
  for (std::int32_t* mark : {&info.iSel, &info.iAnchor, &info.iRangeEnd, &info.iCaret}) {
    if (*mark == index) *mark = -1;
    else if (*mark > index) *mark -= 1;
  }
  if (listbox::IsMultiColumn(info)) {
    LW_AdjustLayoutGrid(info);
    RedrawFrom(info, index);
  } else {
    LL_DeleteItem(&info.layout, index);
  }
  return info.nItems;
}

// Frees the texts but keeps the table and its capacity, so a list that is refilled needs no new
// allocation up to its old size. An already empty list answers LB_ERR.
LRESULT LW_ResetContent(_CCLISTINFO& info) {
  if (info.nItems == 0) return LB_ERR;
  for (int index = 0; index < info.nItems; ++index) {
    memFree_rel(info.pItems[index].text);
    info.pItems[index] = ListItem{};
  }
  info.nItems = 0;
  info.iSel = info.iAnchor = info.iRangeEnd = info.iCaret = -1;
  LL_ResetContent(&info.layout);
  return 0;
}

// Tests one item for LW_FindString0. With strings, exact compares the whole text and otherwise
// only the beginning, both without regard to case. Without strings lParam is compared as a number,
// except that an exact search in a sorted list lets the owner decide through LW_CompareItem.
bool Matches(HWND list, const _CCLISTINFO& info, int index, LPARAM lParam, bool exact) {
  const ListItem& item = info.pItems[index];
  const char* text = reinterpret_cast<const char*>(lParam);
  if (listbox::OwnsStrings(info)) {
    if (exact) return lstrcmpiA(text, item.text) == 0;
    const std::size_t length = std::strlen(text);
    // A shorter item cannot begin with the text. Leaving here also keeps the loop below inside
    // item.text.
    if (std::strlen(item.text) < length) return false;
    for (std::size_t at = 0; at < length; ++at) {
      // std::tolower is defined only for unsigned char values and EOF, so a character above 127 in
      // a signed char must be converted first.
      const auto a = static_cast<unsigned char>(text[at]);
      const auto b = static_cast<unsigned char>(item.text[at]);
      if (std::tolower(a) != std::tolower(b)) return false;
    }
    return true;
  }
  if (exact && (info.dwStyle & LBS_SORT) != 0) {
    return LW_CompareItem(list, info, text, static_cast<std::uint32_t>(lParam), index) == 0;
  }
  return item.value == static_cast<std::uint32_t>(lParam);
}

// Searches every item once, beginning with the start item itself and wrapping at the end: with 5
// items and start 3 the order is 3, 4, 0, 1, 2. A start of -1 means from the top.
LRESULT LW_FindString0(HWND list, const _CCLISTINFO& info, WPARAM wParam, LPARAM lParam, bool exact) {
  const auto start = static_cast<INT_PTR>(wParam);
  if (listbox::OwnsStrings(info) && lParam == 0) return LB_ERR;
  if (start != -1 && !ValidIndex(info, wParam)) return LB_ERR;
  const int first = start == -1 ? 0 : static_cast<int>(start);
  // For an empty list the loop body never runs, which also keeps the remainder below from dividing
  // by zero.
  for (int step = 0; step < info.nItems; ++step) {
    const int index = (first + step) % info.nItems;
    if (Matches(list, info, index, lParam, exact)) return index;
  }
  return LB_ERR;
}

// Moves the one selection of a single-selection list; an index of -1 only clears it. The old item
// is deselected first, and choosing the current item again does not touch it in between.
void SelectSingle(_CCLISTINFO& info, int index) {
  if (info.iSel >= 0 && info.iSel != index) listbox::SetItemSelected(info, info.iSel, false);
  if (index >= 0) listbox::SetItemSelected(info, index, true);
  info.iSel = index;
}

// ---- Tab stops and drives ---------------------------------------------------

LRESULT LW_SetTabStops(_CCLISTINFO& info, WPARAM wParam, LPARAM lParam) {
  if ((info.dwStyle & LBS_USETABSTOPS) == 0) return FALSE;
  const auto count = static_cast<INT_PTR>(wParam);
  const auto* values = reinterpret_cast<const int*>(lParam);
  // A missing array is accepted only with a count of zero. The upper limit keeps the byte size
  // computed below, and the count stored in nTabs, within int range.
  if (count < 0 || (count > 0 && values == nullptr) || count > INT_MAX / static_cast<INT_PTR>(sizeof(int))) {
    return FALSE;
  }
  const int unit = info.cxAveChar != 0 ? info.cxAveChar : 4 * (GetDialogBaseUnits() & 0xFFFF);
  const INT_PTR stops = count == 0 ? 1 : count;
  auto* tabs = static_cast<int*>(memAlloc_rel(sizeof(int) * static_cast<std::size_t>(stops), 0));
  if (tabs == nullptr) return FALSE;
  if (count == 0) tabs[0] = unit / 2;
  for (INT_PTR at = 0; at < count; ++at) {
    // Multiplied in 64 bits so that a large stop is clamped instead of overflowing.
    tabs[at] = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{unit} * values[at] / 4, INT_MIN, INT_MAX));
  }
  // The old stops are released only once the new array is complete, so a failed allocation leaves
  // the former setting in force.
  memFree_rel(info.pTabs);
  info.pTabs = tabs;
  info.nTabs = static_cast<int>(stops);
  return TRUE;
}

}  // namespace

// Adds one entry for each set bit among the lowest 26, with bit 0 as drive a: a mask of 5 gives
// "[-a-]" and "[-c-]". The entries go through LW_AddItem, so a sorted list files them in order.
// Returns the total item count, not the number added.
int LW_AddDrives(HWND list, _CCLISTINFO* info, DWORD drives) {
  if (info == nullptr) return LB_ERR;
  for (int bit = 0; bit < 26; ++bit) {
    if ((drives & (DWORD{1} << bit)) == 0) continue;
    char text[8];
    std::snprintf(text, sizeof text, "[-%c-]", 'a' + bit);
    LW_AddItem(list, *info, reinterpret_cast<LPARAM>(text));
  }
  return info->nItems;
}

namespace {

// ---- Painting ----------------------------------------------------------------

struct PaintContext {
  _CCLISTINFO* info;
  const CCDEFAULTDATA* defaults;
};

// The caret needs the input focus. It is steady unless the add-mode timer runs, in which case
// fCaretBlinkOff hides it for part of the time.
bool CaretShown(const _CCLISTINFO& info, int index) {
  return index == info.iCaret && GetFocus() == info.layout.hwnd &&
         (info.idAddModeTimer == 0 || info.fCaretBlinkOff == 0);
}

// Fills in a DRAWITEMSTRUCT and leaves the drawing to the owner. A brush of the list's background
// colour is selected in the device context while the owner draws.
void PaintOwnerDrawn(const PaintContext& context, int index, HDC dc, const RECT& rect, UINT action) {
  _CCLISTINFO& info = *context.info;
  const HWND list = info.layout.hwnd;
  const HWND owner = listbox::Owner(list, info);
  const COLORREF background = context.defaults != nullptr ? context.defaults->list.colours[0] : 0xFFFFFF;
  const HBRUSH brush = CreateSolidBrush(background);
  const HGDIOBJ oldBrush = SelectObject(dc, brush);
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_LISTBOX;
  draw.CtlID = static_cast<UINT>(GetDlgCtrlID(list));
  draw.itemID = static_cast<UINT>(index);
  draw.itemAction = action;
  const ListItem& item = info.pItems[index];
  draw.itemState = ((item.state & kListItemSelected) != 0 ? ODS_SELECTED : 0) | (CaretShown(info, index) ? ODS_FOCUS : 0);
  draw.hwndItem = list;
  draw.hDC = dc;
  draw.rcItem = rect;
  // Lists with strings keep the caller's number in data, the others in value, the same choice that
  // SetItemData and LB_GETITEMDATA make.
  draw.itemData = listbox::OwnsStrings(info) ? item.data : item.value;
  if (owner != nullptr) {
    // The owner sees the measuring message first; only when it leaves it
    // unanswered does it get the drawing message.
    if (SendMessageA(owner, kOwnerDrawMeasure, 0, reinterpret_cast<LPARAM>(&draw)) == 0) {
      SendMessageA(owner, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    }
  }
  // A brush must not be deleted while it is selected in a device context, so the old one goes back
  // first.
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

void PaintText(const PaintContext& context, int index, HDC dc, const RECT& rect) {
  const _CCLISTINFO& info = *context.info;
  const ListItem& item = info.pItems[index];
  // Text is drawn without a background of its own, so that it does not paint over the highlight
  // filled in below.
  SetBkMode(dc, TRANSPARENT);
  const CCDEFAULTDATA* defaults = context.defaults;
  if (defaults != nullptr && defaults->palette != nullptr) {
    SelectPalette(dc, defaults->palette, FALSE);
    RealizePalette(dc);
  }
  const bool highlighted = (item.state & kListItemHighlighted) != 0;
  // Without default data the colours are fixed: a dark blue bar, as a COLORREF keeps blue in its
  // high byte, and black text.
  if (highlighted) guiFillRectUsingColorref(dc, &rect, defaults != nullptr ? defaults->list.colours[1] : 0x800000);
  SetTextColor(dc, defaults != nullptr ? defaults->list.colours[highlighted ? 4 : 3] : 0);
  if (item.text == nullptr) return;
  const int length = static_cast<int>(std::min<std::size_t>(std::strlen(item.text), INT_MAX));
  if ((info.dwStyle & LBS_USETABSTOPS) != 0 && info.nTabs > 0) {
    // The last argument measures the tab stops from the item's left edge, so they line up within
    // each column of a grid too. This branch starts at the top of the row, while the other one
    // centres the text vertically.
    TabbedTextOutA(dc, rect.left, rect.top, item.text, length, info.nTabs, info.pTabs, rect.left);
    return;
  }
  RECT box = rect;
  DrawTextA(dc, item.text, length, &box, DT_SINGLELINE | DT_VCENTER | kNoPrefix);
}

void LW_PaintItem(const PaintContext& context, int index, HDC dc, const RECT& rect, UINT action) {
  if ((context.info->dwStyle & LBS_OWNERDRAWFIXED) != 0) PaintOwnerDrawn(context, index, dc, rect, action);
  else PaintText(context, index, dc, rect);
}

// The layout's paint callback, registered in LW_WndNCCreate and called with one layout row at a
// time.
LRESULT LW_PaintString(tagPAINTLLITEMSTRUCT* row) {
  const auto& context = *static_cast<const PaintContext*>(row->context);
  const _CCLISTINFO& info = *context.info;
  if (!listbox::IsMultiColumn(info)) {
    if (row->index < info.nItems) LW_PaintItem(context, row->index, row->hdc, row->rcItem, row->flag);
    return 0;
  }
  const int rows = listbox::RowsPerColumn(info);
  // In a grid a layout row holds one item per column, each a full column length after the previous
  // one: with 10 items and 4 rows, row 1 paints items 1, 5 and 9. The row count has to match the
  // one LW_AdjustLayoutGrid used, or items land in the wrong cells.
  for (std::int64_t index = row->index, column = 0; index < info.nItems; index += rows, ++column) {
    RECT cell = row->rcItem;
    cell.left = static_cast<LONG>(row->rcItem.left + column * info.cxColumn);
    cell.right = cell.left + info.cxColumn;
    LW_PaintItem(context, static_cast<int>(index), row->hdc, cell, row->flag);
  }
  return 0;
}

// BeginPaint and EndPaint run even when nothing needs painting, because they are what marks the
// window as valid; otherwise WM_PAINT would keep coming.
void LW_Paint(HWND list, _CCLISTINFO& info) {
  PAINTSTRUCT ps{};
  const HDC dc = BeginPaint(list, &ps);
  if (!IsRectEmpty(&ps.rcPaint)) {
    if (const HWND owner = listbox::Owner(list, info)) {
      // Lets the owner adjust the device context before any item is drawn. The brush it may return
      // is not used.
      SendMessageA(owner, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list));
    }
    // WM_ERASEBKGND is answered with 1 in WindowMessage, which tells BeginPaint that the
    // background is done, so the painting branch is the usual one.
    if (ps.fErase) {
      SetBkMode(dc, OPAQUE);
    } else {
      PaintContext context{&info, ccGetDefaultData()};
      LL_PaintRect(&info.layout, dc, &ps.rcPaint, &context, ODA_DRAWENTIRE);
    }
  }
  EndPaint(list, &ps);
}

// ---- Non-client area -------------------------------------------------------

LRESULT LW_NCCalcSize(_CCLISTINFO& info, WPARAM wParam, LPARAM lParam) {
  auto* rect = reinterpret_cast<RECT*>(lParam);
  if (rect == nullptr) return 0;
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  int border = 0;
  if (defaults != nullptr) border = defaults->borderCallback != nullptr ? defaults->callbackBorderWidth
                                                                         : defaults->list.borderWidth;
  rect->left += border;
  rect->top += border;
  // Keeps a window narrower than its borders from getting an inverted rectangle: from 0 to 10 with
  // a border of 6, left becomes 6 and right stays at 6 instead of 4.
  rect->right = std::max(rect->left, rect->right - border);
  rect->bottom = std::max(rect->top, rect->bottom - border);
  LL_NCCalcSize(&info.layout, wParam, rect);
  return wParam != 0 ? (WVR_VALIDRECTS | WVR_REDRAW) : 0;
}

// The layout's scroll bars are asked first, and any nonzero answer from them is final.
LRESULT NcHitTest(HWND list, _CCLISTINFO& info, LPARAM lParam) {
  const LRESULT bars = LL_NCHitTest(&info.layout, lParam);
  if (bars != 0) return bars;
  RECT window{};
  GetWindowRect(list, &window);
  // The casts to short keep the sign, because screen coordinates are negative on a monitor left of
  // or above the primary one.
  POINT point{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
  const POINT client{point.x - window.left, point.y - window.top};
  RECT clientRect{};
  GetClientRect(list, &clientRect);
  if (Wyndle::PtInRect(&clientRect, client)) return HTCLIENT;
  if (Wyndle::PtInRect(&window, point) || Wyndle::IsWindowVisible(list)) return HTBORDER;
  return 0;
}

// Tells the combo box about a mouse event, with the mouse message number in the high word of
// wParam. Does nothing while no combo handle is stored.
void ReportToCombo(HWND list, WPARAM wParam) {
  const auto combo = reinterpret_cast<HWND>(getWindowLongOffset(list, 0, kComboIndex));
  if (combo != nullptr) SendMessageA(combo, kGuiMouseEventMessage, wParam, reinterpret_cast<LPARAM>(list));
}

bool IsComboList(const _CCLISTINFO& info) { return (info.dwStyle & kListComboOwned) != 0; }

LRESULT NcButton(HWND list, _CCLISTINFO& info, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto hit = static_cast<LRESULT>(wParam);
  if (hit == HTCLIENT) {
    UINT client = message;
    WPARAM keys = wParam;
    LPARAM where = lParam;
    // The conversion writes its results through pointers, so it works on copies and the original
    // arguments stay as they were.
    convertNCMouseMessageToNonNC(list, &client, &keys, &where);
    return SendMessageA(list, client, keys, where);
  }
  if (hit == HTHSCROLL || hit == HTVSCROLL) return LL_NCLButtonDown(&info.layout, hit, lParam);
  // A press on the border of a combo's list is passed on as a button release, the same report that
  // WM_LBUTTONUP sends.
  if (hit == HTBORDER && IsComboList(info)) ReportToCombo(list, static_cast<WPARAM>(WM_LBUTTONUP) << 16);
  return 0;
}

// ---- Creation --------------------------------------------------------------

LRESULT LW_WndNCCreate(HWND list, WPARAM wParam, LPARAM lParam) {
  const LONG style = GetWindowLongA(list, GWL_STYLE) | WS_BORDER;
  if ((style & LBS_OWNERDRAWVARIABLE) != 0) return FALSE;
  auto* info = static_cast<_CCLISTINFO*>(memAlloc_rel(sizeof(_CCLISTINFO), 0));
  if (info == nullptr) return FALSE;
  // -1 means "none" for all four marks; zero would point at the first item.
  info->iCaret = info->iSel = info->iAnchor = info->iRangeEnd = -1;
  info->cxColumn = kListDefaultColumnWidth;
  LONG request = GetWindowLongA(list, GWL_EXSTYLE);
  // The scroll bar wishes have to be read before the next step removes the styles. Left in place,
  // those styles would make Windows add its own bars beside those of the layout.
  if ((style & (WS_HSCROLL | LBS_MULTICOLUMN)) != 0) request |= kWantHorizontal;
  if ((style & WS_VSCROLL) != 0) request |= kWantVertical;
  const LONG stripped = style & ~(WS_HSCROLL | WS_VSCROLL);
  SetWindowLongA(list, GWL_STYLE, stripped);
  info->dwStyle = static_cast<std::uint32_t>(stripped);
  const LLCALLBACKS callbacks{nullptr, LW_PaintString};
  // The layout must exist before LW_InitStorage, which enlarges its storage along with the item
  // table.
  LL_WndNCCreate2(list, &info->layout, request, &callbacks, 1, (stripped & LBS_MULTICOLUMN) != 0 ? 1 : 0);
  if (LW_InitStorage(*info, kStorageStep) < 0) {
    // The state pointer has not been stored in the window yet, so later messages, WM_NCDESTROY
    // included, find no state and cannot free it a second time.
    LL_WndDestroy(&info->layout);
    memFree_rel(info->pItems);
    memFree_rel(info);
    return FALSE;
  }
  setWindowLongOffset(list, 0, kStateIndex, reinterpret_cast<LONG_PTR>(info));
  return DefWindowProcA(list, WM_NCCREATE, wParam, lParam);
}

// Selects the font and derives the row height and the average character width from it. Returns the
// font that was selected before.
LRESULT SetFont(HWND list, _CCLISTINFO& info, WPARAM wParam, LPARAM lParam) {
  HFONT font = reinterpret_cast<HFONT>(wParam);
  if (font == nullptr) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  const HDC dc = GetDC(list);
  // The font is deliberately left selected: the window owns its device context, so later measuring
  // and painting find it there.
  const HGDIOBJ previous = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, kHeightSample, static_cast<int>(std::strlen(kHeightSample)), &size);
  SIZE wide{};
  GetTextExtentPoint32A(dc, kWidthSample, static_cast<int>(std::strlen(kWidthSample)), &wide);
  ReleaseDC(list, dc);
  LL_SetRowHeight(&info.layout, size.cy, 0);
  // The sample has 52 letters, so this is the width divided by 52 and rounded: 390 pixels give 15,
  // then (15 + 1) / 2 = 8.
  info.cxAveChar = (wide.cx / 26 + 1) / 2;
  // A new row height changes how many rows fit in a column, and with that the number of columns.
  if (listbox::IsMultiColumn(info)) LW_AdjustLayoutGrid(info);
  if (lParam != 0) RedrawWindow(list, nullptr, nullptr, kRedrawFont);
  return reinterpret_cast<LRESULT>(previous);
}

LRESULT OnCreate(HWND list, _CCLISTINFO& info, LPARAM lParam) {
  SetWindowLongA(list, GWL_STYLE, GetWindowLongA(list, GWL_STYLE) & ~(WS_HSCROLL | WS_VSCROLL));
  const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
  if (IsComboList(info) && create != nullptr) {
    // A combo's list receives the combo's handle as its creation parameter. It has to be stored
    // before listbox::Owner is used, which reads it from here.
    setWindowLongOffset(list, 0, kComboIndex, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // Sets the system font so that the row height and character width are known even if no
  // WM_SETFONT ever arrives.
  SetFont(list, info, 0, 0);
  LL_WndCreate(&info.layout);
  LL_SetLineInc(&info.layout, SB_VERT, 1);
  LL_SetPageInc(&info.layout, SB_VERT, -2);
  if (listbox::IsMultiColumn(info)) LW_AdjustLayoutGrid(info);
  LW_SetHorizScrollIncrements(info);
  return 0;
}

// Releases all that the state owns, then the state itself. The layout is part of that same block,
// so it must be destroyed before the block is freed. Clearing the window slot sends any later
// message to DefWindowProcA.
void NcDestroy(HWND list, _CCLISTINFO* info) {
  if (info == nullptr) return;
  for (int index = 0; index < info->nItems; ++index) memFree_rel(info->pItems[index].text);
  memFree_rel(info->pItems);
  memFree_rel(info->pTabs);
  if (info->idAddModeTimer != 0) KillTimer(list, kListAddModeTimer);
  LL_WndDestroy(&info->layout);
  memFree_rel(info);
  setWindowLongOffset(list, 0, kStateIndex, 0);
}

void OnSize(HWND list, _CCLISTINFO& info, LPARAM lParam) {
  // The layout has to learn the new size first, since the rows per column and the scroll steps
  // below are computed from it.
  LL_WndSize(&info.layout, static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
  if (!listbox::IsMultiColumn(info)) {
    listbox::RedrawItem(info, info.iCaret);
    return;
  }
  LW_AdjustLayoutGrid(info);
  LW_SetHorizScrollIncrements(info);
  RedrawWhole(list, info);
}

void OnFocus(HWND list, _CCLISTINFO& info, UINT message, WPARAM wParam) {
  // wParam names the other window in the focus change. If that is the list itself, nothing has
  // changed and the owner is not told.
  if (reinterpret_cast<HWND>(wParam) == list) return;
  // Starts with the blink in its visible phase, so the caret shows as soon as the focus arrives.
  if (message == WM_SETFOCUS) info.fCaretBlinkOff = 0;
  listbox::RedrawItem(info, info.iCaret);
  // Comes last because the owner's handler may do anything, even destroy the list, after which
  // info must not be used.
  listbox::Notify(list, info, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

// ---- Item messages -----------------------------------------------------------

LRESULT SetSel(_CCLISTINFO& info, WPARAM wParam, LPARAM lParam) {
  if (!MultiOrExtended(info)) return LB_ERR;
  const auto index = static_cast<INT_PTR>(lParam);
  if (index != -1 && !ValidIndex(info, static_cast<WPARAM>(lParam))) return LB_ERR;
  const int first = index == -1 ? 0 : static_cast<int>(index);
  const int last = index == -1 ? info.nItems - 1 : static_cast<int>(index);
  for (int at = first; at <= last; ++at) listbox::SetItemSelected(info, at, wParam != 0);
  return 0;
}

// An index of -1 clears the selection and is returned as is, so this success has the same value as
// LB_ERR.
LRESULT SetCurSel(_CCLISTINFO& info, WPARAM wParam, bool scroll) {
  if (MultiOrExtended(info)) return LB_ERR;
  const auto index = static_cast<INT_PTR>(wParam);
  if (index != -1 && !ValidIndex(info, wParam)) return LB_ERR;
  SelectSingle(info, static_cast<int>(index));
  if (scroll && index >= 0) listbox::LW_EnsureVisible(info, static_cast<int>(index));
  return index;
}

// Copies the text with its terminating zero but returns the length without it. The message carries
// no buffer size, so the caller must provide LB_GETTEXTLEN plus one bytes. Without strings the
// four bytes of the value are copied instead.
LRESULT GetText(const _CCLISTINFO& info, WPARAM wParam, LPARAM lParam) {
  if (!ValidIndex(info, wParam) || lParam == 0) return LB_ERR;
  const ListItem& item = info.pItems[wParam];
  if (listbox::OwnsStrings(info)) {
    const std::size_t length = std::strlen(item.text);
    std::memcpy(reinterpret_cast<char*>(lParam), item.text, length + 1);
    return static_cast<LRESULT>(length);
  }
  std::memcpy(reinterpret_cast<void*>(lParam), &item.value, sizeof item.value);
  return sizeof item.value;
}

// Writes the selected indices in ascending order and stops when the caller's array is full, so the
// result can be lower than LB_GETSELCOUNT.
LRESULT GetSelItems(const _CCLISTINFO& info, WPARAM wParam, LPARAM lParam) {
  if (!MultiOrExtended(info)) return LB_ERR;
  auto* out = reinterpret_cast<int*>(lParam);
  const auto room = static_cast<INT_PTR>(wParam);
  if (out == nullptr || room <= 0) return 0;
  int written = 0;
  for (int index = 0; index < info.nItems && written < room; ++index) {
    if ((info.pItems[index].state & kListItemSelected) != 0) out[written++] = index;
  }
  return written;
}

LRESULT SetItemData(_CCLISTINFO& info, WPARAM wParam, LPARAM lParam) {
  if (!ValidIndex(info, wParam)) return LB_ERR;
  ListItem& item = info.pItems[wParam];
  std::uint32_t& field = listbox::OwnsStrings(info) ? item.data : item.value;
  const auto value = static_cast<std::uint32_t>(lParam);
  // The owner may draw from this number, so a change repaints the item; writing the same value
  // again does not.
  if (field != value) {
    field = value;
    listbox::RedrawItem(info, static_cast<int>(wParam));
  }
  return 0;
}

LRESULT SetColumnWidth(HWND list, _CCLISTINFO& info, WPARAM wParam) {
  const auto width = static_cast<INT_PTR>(wParam);
  if (!listbox::IsMultiColumn(info) || width < 1 || width > INT_MAX) return 0;
  info.cxColumn = static_cast<int>(width);
  LW_SetHorizScrollIncrements(info);
  LW_AdjustLayoutGrid(info);
  RedrawWhole(list, info);
  return 0;
}

LRESULT ItemMessage(HWND list, _CCLISTINFO& info, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LB_ADDSTRING: return LW_AddItem(list, info, lParam);
    case LB_INSERTSTRING:
      if (listbox::OwnsStrings(info) && lParam == 0) return LB_ERR;
      // A sorted list accepts a chosen place only while it is empty, because the search in
      // LW_AddItem depends on the items being in order.
      if ((info.dwStyle & LBS_SORT) != 0 && info.nItems > 0) return LB_ERR;
      if (static_cast<INT_PTR>(wParam) < 0 || static_cast<INT_PTR>(wParam) > info.nItems) return LB_ERR;
      return LW_InternalInsertString(list, info, static_cast<int>(wParam), lParam);
    case LB_DELETESTRING: return ValidIndex(info, wParam) ? LW_DeleteString(info, static_cast<int>(wParam)) : LB_ERR;
    case LB_RESETCONTENT: return LW_ResetContent(info);
    case LB_SETSEL: return SetSel(info, wParam, lParam);
    case LB_SETCURSEL: return SetCurSel(info, wParam, true);
    case LB_GETSEL: return ValidIndex(info, wParam) ? (info.pItems[wParam].state & kListItemSelected) : LB_ERR;
    // A list with several selections has no single current item, so the caret position is returned
    // instead.
    case LB_GETCURSEL: return MultiOrExtended(info) ? info.iCaret : info.iSel;
    case LB_GETTEXT: return GetText(info, wParam, lParam);
    case LB_GETTEXTLEN:
      if (!ValidIndex(info, wParam)) return LB_ERR;
      return listbox::OwnsStrings(info) ? static_cast<LRESULT>(std::strlen(info.pItems[wParam].text)) : 4;
    case LB_GETCOUNT: return info.nItems;
    case LB_SELECTSTRING: {
      if (MultiOrExtended(info) || info.nItems == 0) return LB_ERR;
      const LRESULT found = LW_FindString0(list, info, wParam, lParam, false);
      // Selects the match without scrolling to it. When nothing matches, the present selection
      // stays.
      if (found >= 0) SetCurSel(info, static_cast<WPARAM>(found), false);
      return found;
    }
    // Adds the drives of the system; the attributes and the path that come with the message are
    // not looked at.
    case LB_DIR: return LW_AddDrives(list, &info, GetLogicalDrives());
    case LB_GETTOPINDEX: return LL_GetTopIndex(&info.layout);
    case LB_FINDSTRING: return LW_FindString0(list, info, wParam, lParam, false);
    case LB_FINDSTRINGEXACT: return LW_FindString0(list, info, wParam, lParam, true);
    case LB_GETSELCOUNT: {
      if (!MultiOrExtended(info)) return LB_ERR;
      int count = 0;
      for (int index = 0; index < info.nItems; ++index) count += (info.pItems[index].state & kListItemSelected) != 0;
      return count;
    }
    case LB_GETSELITEMS: return GetSelItems(info, wParam, lParam);
    case LB_SETTABSTOPS: return LW_SetTabStops(info, wParam, lParam);
    case LB_SETCOLUMNWIDTH: return SetColumnWidth(list, info, wParam);
    case LB_SETTOPINDEX:
      if (!ValidIndex(info, wParam)) return LB_ERR;
      return LL_SetTopIndex(&info.layout, static_cast<int>(wParam));
    case LB_GETITEMRECT:
      if (!ValidIndex(info, wParam) || lParam == 0) return LB_ERR;
      return LL_GetItemRect(&info.layout, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
    case LB_GETITEMDATA:
      if (!ValidIndex(info, wParam)) return LB_ERR;
      return listbox::OwnsStrings(info) ? info.pItems[wParam].data : info.pItems[wParam].value;
    case LB_SETITEMDATA: return SetItemData(info, wParam, lParam);
    case LB_SETITEMHEIGHT:
      if ((lParam & 0xFFFF) == 0) return LB_ERR;
      LL_SetRowHeight(&info.layout, static_cast<int>(lParam & 0xFFFF), 1);
      // Other row heights mean another number of rows per column, so the grid is measured again.
      if (listbox::IsMultiColumn(info)) LW_AdjustLayoutGrid(info);
      return 0;
    case LB_GETITEMHEIGHT: return LL_GetRowHeight(&info.layout);
    case LB_INITSTORAGE: return LW_InitStorage(info, static_cast<std::int64_t>(wParam));
    case LB_ITEMFROMPOINT: {
      if (info.nItems == 0 || lParam == 0) return LB_ERR;
      const POINT point{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
      return LL_ItemFromPoint(&info.layout, &point);
    }
    default: return DefWindowProcA(list, message, wParam, lParam);
  }
}

LRESULT InputMessage(HWND list, _CCLISTINFO& info, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      // The shared key handling goes first, and the list acts on a key only when that returns
      // zero.
      if (guiKeydownResponse(list, static_cast<UINT>(wParam), lParam) == 0) {
        LW_KeyDown(list, &info, static_cast<UINT>(wParam), lParam);
      }
      return 0;
    case WM_SYSKEYDOWN: {
      const HWND owner = listbox::Owner(list, info);
      return owner != nullptr ? SendMessageA(owner, message, wParam, lParam) : 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The owner may destroy the list while it hears of the change.
      const HWND owner = listbox::Owner(list, info);
      // The style and the control id are read before the click is handled, because info may be
      // gone afterwards.
      const bool notify = (info.dwStyle & LBS_NOTIFY) != 0;
      const auto id = static_cast<DWORD>(GetDlgCtrlID(list)) & 0xFFFF;
      LW_LButtonDown(list, &info, wParam, lParam);
      if (notify && owner != nullptr && IsWindow(list)) {
        const WORD code = message == WM_LBUTTONDOWN ? LBN_SELCHANGE : LBN_DBLCLK;
        // Posted rather than sent, so the owner reacts after this handler has returned and the
        // list is no longer in use on the stack.
        PostMessageA(owner, WM_COMMAND, static_cast<WPARAM>((static_cast<DWORD>(code) << 16) | id),
                     reinterpret_cast<LPARAM>(list));
      }
      return 0;
    }
    case WM_LBUTTONUP:
      if (IsComboList(info)) {
        ReportToCombo(list, static_cast<WPARAM>(WM_LBUTTONUP) << 16);
        const auto combo = reinterpret_cast<HWND>(getWindowLongOffset(list, 0, kComboIndex));
        // The combo may have destroyed the list during the report above, so the window is checked
        // before the closing message is sent.
        if (combo != nullptr && IsWindow(list)) SendMessageA(combo, kListComboClosed, 0, reinterpret_cast<LPARAM>(list));
      }
      return 0;
    case WM_MOUSEMOVE: return 0;
    case WM_MOUSEWHEEL: return LL_MouseWheel(&info.layout, wParam, lParam);
    case WM_TIMER:
      // The layout sees each timer message too, whether or not it was the one for add mode.
      if (wParam == kListAddModeTimer && info.idAddModeTimer != 0) LW_AddModeTick(&info);
      return LL_Timer(&info.layout, wParam);
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (message == WM_VSCROLL) LL_VScroll(&info.layout, wParam, lParam);
      else LL_HScroll(&info.layout, wParam, lParam);
      listbox::RedrawItem(info, info.iCaret);
      return 0;
    default: return ItemMessage(list, info, message, wParam, lParam);
  }
}

// First stage of the dispatch: window and frame messages are handled here, the rest goes to
// InputMessage, then ItemMessage, and finally to DefWindowProcA.
LRESULT WindowMessage(HWND list, _CCLISTINFO& info, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return OnCreate(list, info, lParam);
    case WM_NCCALCSIZE: return LW_NCCalcSize(info, wParam, lParam);
    case WM_NCHITTEST: return NcHitTest(list, info, lParam);
    case WM_NCPAINT: return LL_NCPaint(&info.layout, reinterpret_cast<HRGN>(wParam));
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: return NcButton(list, info, message, wParam, lParam);
    case kNcLButtonUp:
      LL_NCLButtonUp(&info.layout, static_cast<LRESULT>(wParam), lParam);
      if (IsComboList(info) && IsWindow(list)) ReportToCombo(list, static_cast<WPARAM>(kNcLButtonUp) << 16);
      return 0;
    case WM_NCMOUSEMOVE: return LL_NCMouseMove(&info.layout, static_cast<LRESULT>(wParam), lParam);
    case WM_PAINT: LW_Paint(list, info); return 0;
    // Returning 1 reports the background as erased, which is what lets LW_Paint go on to draw the
    // items.
    case WM_ERASEBKGND: LL_WndErase(&info.layout, reinterpret_cast<HDC>(wParam)); return 1;
    case WM_SIZE: OnSize(list, info, lParam); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: OnFocus(list, info, message, wParam); return 0;
    case WM_SETFONT: return SetFont(list, info, wParam, lParam);
    case WM_SETREDRAW:
      // Two switches have to agree: this flag holds back RedrawWhole, and the layout is told
      // separately for the drawing it does itself.
      info.fNoRedraw = wParam == 0 ? 1 : 0;
      LL_SetRedraw(&info.layout, wParam != 0 ? 1 : 0);
      return 0;
    case WM_SHOWWINDOW:
      if (wParam == 0) LL_BeingHidden(&info.layout);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
      // A window can also be hidden through SetWindowPos, which does not send WM_SHOWWINDOW, so
      // the flag is checked here as well.
      if (position != nullptr && (position->flags & SWP_HIDEWINDOW) != 0) LL_BeingHidden(&info.layout);
      // Must reach DefWindowProcA, which sends WM_SIZE and WM_MOVE from this message; without it
      // OnSize would never run.
      return DefWindowProcA(list, message, wParam, lParam);
    }
    case kActivateApp:
      // When another application becomes active, the combo gets the same report as for a button
      // release.
      if (wParam == 0 && IsComboList(info)) ReportToCombo(list, static_cast<WPARAM>(WM_LBUTTONUP) << 16);
      return 0;
    case WM_GETDLGCODE: return kWantAllKeys;
    case 0x8611:
    case 0x8613: return LL_HTrack(&info.layout, static_cast<int>(wParam), lParam);
    case 0x8612:
    case 0x8614: return LL_VTrack(&info.layout, static_cast<int>(wParam), lParam);
    case kListFrameChanged:
      // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again, so the border is recomputed
      // without moving or resizing the window.
      SetWindowPos(list, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
      return 0;
    case kListGetOwner: return reinterpret_cast<LRESULT>(listbox::Owner(list, info));
    case kListBarWidth1:
    case kListBarWidth2: return LL_GetScrollSize(&info.layout, SB_VERT);
    case kListTabQuery: return 1;
    case WM_CTLCOLORLISTBOX: return 0;
    default: return InputMessage(list, info, message, wParam, lParam);
  }
}

}  // namespace

namespace listbox {

// Decides which fields of an item count. If true, text is the list's own copy and data the
// caller's number; if false, text stays null and value is the whole item.
bool OwnsStrings(const _CCLISTINFO& info) {
  return (info.dwStyle & LBS_OWNERDRAWFIXED) == 0 || (info.dwStyle & LBS_HASSTRINGS) != 0;
}
bool IsMultiColumn(const _CCLISTINFO& info) { return (info.dwStyle & LBS_MULTICOLUMN) != 0; }
bool IsExtended(const _CCLISTINFO& info) { return (info.dwStyle & LBS_EXTENDEDSEL) != 0; }
bool IsMultiple(const _CCLISTINFO& info) { return (info.dwStyle & LBS_MULTIPLESEL) != 0; }

// At least 1 even in a window too low for a whole row, because callers divide by it.
int RowsPerColumn(const _CCLISTINFO& info) { return std::max(1, LL_GetWholeVisibleCount(&info.layout)); }

// The window that gets notifications and drawing requests: the combo box for a combo's list,
// otherwise the parent. Can be null, so callers check.
HWND Owner(HWND list, const _CCLISTINFO& info) {
  if ((info.dwStyle & kListComboOwned) != 0) return reinterpret_cast<HWND>(getWindowLongOffset(list, 0, kComboIndex));
  return GetParent(list);
}

// Sent, not posted, so the owner's handler has finished when this returns.
void Notify(HWND list, const _CCLISTINFO& info, WORD code) {
  const HWND owner = Owner(list, info);
  if (owner == nullptr) return;
  const auto id = static_cast<DWORD>(GetDlgCtrlID(list)) & 0xFFFF;
  SendMessageA(owner, WM_COMMAND, static_cast<WPARAM>((static_cast<DWORD>(code) << 16) | id),
               reinterpret_cast<LPARAM>(list));
}

// Ignores an index out of range, so callers can pass iCaret even when it is -1. In a grid the
// whole layout row is redrawn: item 9 with 4 rows is row 9 % 4 = 1, which also holds items 1 and
// 5.
void RedrawItem(_CCLISTINFO& info, int index) {
  if (index < 0 || index >= info.nItems) return;
  LL_DrawItem(&info.layout, IsMultiColumn(info) ? index % RowsPerColumn(info) : index);
}

// Returns whether anything changed, and repaints only then. It does not update iSel, which
// SelectSingle does for single-selection lists.
bool SetItemSelected(_CCLISTINFO& info, int index, bool selected) {
  if (index < 0 || index >= info.nItems) return false;
  std::uint32_t& state = info.pItems[index].state;
  const std::uint32_t wanted = selected ? (state | kListItemSelectedBoth) : (state & ~kListItemSelectedBoth);
  if (wanted == state) return false;
  state = wanted;
  RedrawItem(info, index);
  return true;
}

// In a grid the column is brought into view sideways and the row vertically: item 9 with 4 rows
// and 100-pixel columns is column 2, pixels 200 to 299, row 1. The result reports the vertical
// step only.
bool LW_EnsureVisible(_CCLISTINFO& info, int index) {
  if (index < 0 || index >= info.nItems) return false;
  if (!IsMultiColumn(info)) return LL_EnsureVisible(&info.layout, index, 0, nullptr) != 0;
  const int rows = RowsPerColumn(info);
  const std::int64_t column = index / rows;
  const std::int64_t left = column * info.cxColumn;
  LL_EnsureVisibleHorizontally(&info.layout, static_cast<int>(std::min<std::int64_t>(left, INT_MAX)),
                               static_cast<int>(std::min<std::int64_t>(left + info.cxColumn - 1, INT_MAX)));
  return LL_EnsureVisible(&info.layout, index % rows, 0, nullptr) != 0;
}

}  // namespace listbox

// WM_NCCREATE is handled before the state is looked up, as it creates it. Windows sends
// WM_GETMINMAXINFO even earlier, and such messages without a state go to DefWindowProcA.
LRESULT CALLBACK ListWndProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return LW_WndNCCreate(list, wParam, lParam);
  _CCLISTINFO* info = StateOf(list);
  if (message == WM_NCDESTROY) {
    NcDestroy(list, info);
    return 0;
  }
  if (info == nullptr) return DefWindowProcA(list, message, wParam, lParam);
  return WindowMessage(list, *info, message, wParam, lParam);
}

ATOM RegisterListWnd(HINSTANCE instance) {
  WNDCLASSEXA record{};
  record.cbSize = sizeof record;
  // CS_OWNDC is essential, since the font chosen in SetFont stays selected only in a private
  // device context. CS_DBLCLKS is needed for the double-click messages to arrive at all.
  record.style = CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  record.lpfnWndProc = ListWndProc;
  record.cbWndExtra = kListExtraBytes;
  record.hInstance = instance;
  record.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
  record.lpszClassName = "CGUIListWnd";
  return RegisterClassExA(&record);
}
