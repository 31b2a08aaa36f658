// "CGUIListViewWnd": the item model, selection and focus, sorting, the
// notifications to the parent and the window's life. Columns and the
// header live in list_view_columns.cpp, painting and input in
// list_view_paint.cpp.
#include "list_view.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "WinMemory.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "bitlist.h"
#include "cgui.h"
#include "game_memory.h"
#include "gui_sort.h"

// Implements the window procedure and item model of a list control that exists in report style
// only. LVWndProc allocates the state in WM_NCCREATE, frees it in WM_NCDESTROY and in between lets
// the item, column and paint handlers claim each message in turn. Items are slots pointing to
// blocks of records, one record per column; an owner-data list keeps just a count and, with
// multiple selection, a bit list. The embedded row layout has to be told of each change in the
// count. Notifications reach the parent synchronously and may destroy the list, so Alive tells
// whether the state can still be used afterwards.
WNDPROC pOrigHeaderWndProc = nullptr;

namespace {

// Room for one 4-byte value at offset 0 of the window's extra bytes: the state pointer that
// NcCreate stores, StateOf reads and LV_WndDestroy clears.
constexpr int kExtraBytes = 4;
// Slots added when an insertion finds the array full, so a run of 64 insertions costs one
// reallocation instead of 64.
constexpr int kSlotGrowth = 64;
// The most items a list without owner data holds: beyond it the slot
// array and its size computations stay far from overflowing.
constexpr std::int64_t kMaxItems = 0x1000000;
// RDW_UPDATENOW has the window painted before RedrawWindow returns, so the model must be
// consistent before RedrawWhole is called, not after.
constexpr UINT kRedrawAll = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_UPDATENOW;
constexpr LONG kBothScrollBars = 0x600;
constexpr LONG kCreationStyleRemoved = WS_HSCROLL | WS_VSCROLL;
constexpr LONG kClipChildren = 0x02000000;
constexpr const char* kHeightSample = "AWXZyjpg";
// 52 letters, each in both cases. LV_SetFont derives an average letter width from this count, so a
// change to the string needs a change to the division there.
constexpr const char* kWidthSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The action point reported for changes that come from a message rather than from the mouse.
constexpr POINT kNoPoint{0, 0};

using listview::IsOwnerData;
using listview::IsSingle;
using listview::ValidItem;

// To be asked after each notification before the state is touched again. It compares info as an
// address without reading through it, so it can be called when the block is already freed; a
// window that has lost its state, or a different window under the same handle, fails the
// comparison.
bool Alive(HWND window, const _CCLVINFO* info) { return IsWindow(window) && listview::StateOf(window) == info; }

// Selection has three homes: iSelected for single selection, the bit list for multiple selection
// with owner data, and the LVIS_SELECTED bit of record 0 for multiple selection with records. This
// test and the next pick between them.
bool UsesRecords(const _CCLVINFO& info) { return !IsOwnerData(info); }
bool UsesBits(const _CCLVINFO& info) { return IsOwnerData(info) && !IsSingle(info); }

// Gives the item's first record, the head of an array indexed by sub-item. Null for owner-data
// lists and indexes out of range; the callers that dereference the result unchecked have already
// ruled out both.
LVITEMA* RecordOf(const _CCLVINFO& info, int index) {
  if (!UsesRecords(info) || !ValidItem(info, index) || info.pItems == nullptr) return nullptr;
  return info.pItems[index].records;
}

// The caller owns the copy and releases it with memFree_rel, as FreeText does. Null when the
// allocation fails.
char* CopyText(const char* text) {
  const std::size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(memAlloc_rel(length + 1, 0));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

// LPSTR_TEXTCALLBACKA is a marker value, not the address of a string, so it must be neither freed
// nor measured.
bool OwnsText(const LVITEMA& record) { return record.pszText != nullptr && record.pszText != LPSTR_TEXTCALLBACKA; }

// Leaves the record without text, so a second call on the same record frees nothing twice.
void FreeText(LVITEMA& record) {
  if (OwnsText(record)) memFree_rel(record.pszText);
  record.pszText = nullptr;
  record.cchTextMax = 0;
}

// Replaces the record's text with a copy (the callback value as such);
// false when the copy fails, the old text gone.
bool StoreText(LVITEMA& record, const char* text) {
  // The text bit is set before the copy is tried, so a failed copy leaves a record that counts as
  // having text and that LV_GetItem reads as an empty string.
  FreeText(record);
  record.mask |= LVIF_TEXT;
  if (text == LPSTR_TEXTCALLBACKA) {
    record.pszText = LPSTR_TEXTCALLBACKA;
    return true;
  }
  record.pszText = CopyText(text != nullptr ? text : "");
  if (record.pszText == nullptr) return false;
  // The size includes the terminator: "abc" gives 3 + 1 = 4. The cap at INT_MAX - 1 keeps the
  // added one from overflowing. A callback text leaves the size at 0.
  record.cchTextMax = static_cast<int>(std::min<std::size_t>(std::strlen(record.pszText), INT_MAX - 1)) + 1;
  return true;
}

// The count must be the number of records the block was allocated with, that is RecordCount at
// that time; a larger one would free pointers read past the end, a smaller one would leak texts.
void FreeRecords(LVITEMA* records, int count) {
  if (records == nullptr) return;
  for (int at = 0; at < count; ++at) FreeText(records[at]);
  memFree_rel(records);
}

// Sub-items run from 0 to iMaxSubItem. NcCreate starts that at -1, which gives 0 records as long
// as there is no column.
int RecordCount(const _CCLVINFO& info) { return info.iMaxSubItem + 1; }

// Keeps the rule that each record's iItem equals the index of its slot. LV_SetItem refuses a
// record that breaks it, so whatever moves slots has to call this for the moved ones.
void RenumberRecords(_CCLVINFO& info, int index) {
  LVITEMA* records = info.pItems[index].records;
  if (records == nullptr) return;
  for (int at = 0; at < RecordCount(info); ++at) records[at].iItem = index;
}

// ---- Notifications -------------------------------------------------------------

LPARAM ItemParam(const _CCLVINFO& info, int index) {
  // Yields 0 when the item has no records, as in an owner-data list, or was never given a
  // parameter.
  const LVITEMA* record = RecordOf(info, index);
  return record != nullptr && (record->mask & LVIF_PARAM) != 0 ? record->lParam : 0;
}

// LVN_ITEMCHANGED for the state bit, then LVN_ODSTATECHANGED for the same
// item and states; false when the list went away while the parent heard.
bool NotifyChanged(HWND window, _CCLVINFO& info, int index, UINT bit, bool on, POINT point) {
  // Expects the model to hold the new state already, because the parent may query the list while
  // it handles the message. The old and new state carry just the one bit, on one side or the
  // other.
  NMLISTVIEW change{};
  change.iItem = index;
  change.uNewState = on ? bit : 0;
  change.uOldState = on ? 0 : bit;
  change.uChanged = bit;
  change.ptAction = point;
  change.lParam = ItemParam(info, index);
  listview::Notify(window, change.hdr, LVN_ITEMCHANGED);
  // The first message may have destroyed the list, in which case the second must not be sent for
  // it.
  if (!Alive(window, &info)) return false;
  NMLVODSTATECHANGE range{};
  range.iFrom = range.iTo = index;
  range.uNewState = change.uNewState;
  range.uOldState = change.uOldState;
  listview::Notify(window, range.hdr, LVN_ODSTATECHANGED);
  return Alive(window, &info);
}

// ---- Storage -------------------------------------------------------------------

bool GrowSlots(_CCLVINFO& info, std::int64_t capacity) {
  // The limit is tested in 64 bits before the value is narrowed to int below; LV_SetItemCount can
  // ask for as much as INT_MAX. The limit itself is still accepted.
  if (capacity > kMaxItems) return false;
  auto* slots = static_cast<LVITEMSLOT*>(memAlloc_rel(static_cast<std::size_t>(capacity) * sizeof(LVITEMSLOT), 0));
  // The old array is untouched up to here, so a failed growth leaves the list as it was.
  if (slots == nullptr) return false;
  if (info.pItems != nullptr) {
    // Only the slots in use are copied. The records stay where they are, so pointers to records
    // survive a growth while pointers to slots do not.
    std::memcpy(slots, info.pItems, sizeof(LVITEMSLOT) * static_cast<std::size_t>(info.nItems));
    memFree_rel(info.pItems);
  }
  const int added = static_cast<int>(capacity) - info.nItemCapacity;
  info.pItems = slots;
  info.nItemCapacity = static_cast<int>(capacity);
  // The layout is told the number of additional rows, not the new total: growing from 64 to 128
  // passes 64.
  if (added > 0) LL_InitStorage(&info.ll, added);
  return true;
}

// Takes the item's slot and records out of the list (no notification,
// no layout change).
void LW_ForgetItem(_CCLVINFO& info, int index) {
  // Must run while iMaxSubItem still describes the block, and before the slot holding its address
  // is overwritten.
  FreeRecords(info.pItems[index].records, RecordCount(info));
  // Closes the gap: with 5 items and index 1, the 5 - 1 - 1 = 3 slots behind it move down. For the
  // last item the length is 0.
  std::memmove(&info.pItems[index], &info.pItems[index + 1], sizeof(LVITEMSLOT) * (info.nItems - index - 1));
  info.nItems -= 1;
  // The move leaves a duplicate of the last slot behind. Clearing it keeps two slots from pointing
  // to the same records.
  info.pItems[info.nItems] = LVITEMSLOT{};
  for (int moved = index; moved < info.nItems; ++moved) RenumberRecords(info, moved);
}

// ---- Inserting --------------------------------------------------------------------

LVITEMA* NewRecords(const _CCLVINFO& info, int index, const LVITEMA& request) {
  // One block holds the records of the whole item. The request fills record 0 alone; the other
  // sub-items just get their numbers and receive their content through later set messages.
  auto* records = static_cast<LVITEMA*>(memAlloc_rel(sizeof(LVITEMA) * static_cast<std::size_t>(RecordCount(info)), 0));
  if (records == nullptr) return nullptr;
  for (int at = 0; at < RecordCount(info); ++at) {
    records[at].iItem = index;
    records[at].iSubItem = at;
  }
  LVITEMA& first = records[0];
  // Only flags that stand for no field are copied as they are. The other bits are set below
  // together with their values, so a set bit means that the field was really supplied.
  first.mask = request.mask & (LVIF_NORECOMPUTE | LVIF_DI_SETITEM);
  if ((request.mask & LVIF_IMAGE) != 0) {
    first.mask |= LVIF_IMAGE;
    first.iImage = request.iImage;
  }
  if ((request.mask & LVIF_INDENT) != 0) {
    first.mask |= LVIF_INDENT;
    first.iIndent = request.iIndent;
  }
  if ((request.mask & LVIF_PARAM) != 0) {
    first.mask |= LVIF_PARAM;
    first.lParam = request.lParam;
  }
  if ((request.mask & LVIF_STATE) != 0) listview::MergeState(first, request.stateMask, request.state);
  if ((request.mask & LVIF_TEXT) != 0 && !StoreText(first, request.pszText)) {
    // The item is not in the list yet, so its block can be dropped here without any change to
    // slots, marks or layout.
    FreeRecords(records, RecordCount(info));
    return nullptr;
  }
  return records;
}

// Makes the marks follow their items past an insertion at index. With multiple selection iSelected
// is not in use, and the selected state travels inside the records.
void ShiftMarksUp(_CCLVINFO& info, int index) {
  if (IsSingle(info) && info.iSelected >= index) info.iSelected += 1;
  if (info.iFocus >= index) info.iFocus += 1;
}

// Undoes ShiftMarksUp for the same index: a focus on 2 becomes 3 when an item is inserted at 2,
// and 3 > 2 brings it back to 2. After a deletion, marks equal to index must have been cleared
// first, since this leaves them alone.
void ShiftMarksDown(_CCLVINFO& info, int index) {
  if (IsSingle(info) && info.iSelected > index) info.iSelected -= 1;
  if (info.iFocus > index) info.iFocus -= 1;
}

// Owner-data lists are sized with LVM_SETITEMCOUNT only: an insertion
// there would add a row with no item behind it, so it is refused.
LRESULT LV_InsertItem(_CCLVINFO& info, const LVITEMA* request) {
  // Returns the new index or -1. The order is growth, records, slots, marks, layout: whatever can
  // fail before the slots move leaves the items untouched, and a failure of the layout is rolled
  // back.
  if (request == nullptr || IsOwnerData(info) || info.fSorting != 0) return -1;
  const int index = request->iItem;
  // An index equal to nItems appends. Without a column RecordCount would be 0 and the item would
  // have no record 0, so the insertion is refused.
  if (index < 0 || index > info.nItems || request->iSubItem != 0 || info.iMaxSubItem < 0) return -1;
  // The sum is formed in 64 bits so that GrowSlots can compare it with its limit without an
  // overflow.
  if (info.nItems >= info.nItemCapacity && !GrowSlots(info, std::int64_t{info.nItemCapacity} + kSlotGrowth)) return -1;
  LVITEMA* records = NewRecords(info, index, *request);
  if (records == nullptr) return -1;
  // Opens a gap at index; the slots behind it change position, so their records are renumbered
  // below.
  std::memmove(&info.pItems[index + 1], &info.pItems[index], sizeof(LVITEMSLOT) * (info.nItems - index));
  info.pItems[index] = LVITEMSLOT{records, 0};
  info.nItems += 1;
  for (int moved = index + 1; moved < info.nItems; ++moved) RenumberRecords(info, moved);
  ShiftMarksUp(info, index);
  // The layout has no row for the item if this fails. Marks and slots are then put back, so that
  // the item count and the row count agree again.
  if (LL_InsertItem(&info.ll, index, static_cast<std::uint32_t>(index), 0) < 0) {
    ShiftMarksDown(info, index);
    LW_ForgetItem(info, index);
    return -1;
  }
  return index;
}

// ---- Deleting ------------------------------------------------------------------------

void NotifyDeletion(HWND window, _CCLVINFO& info, UINT code, int index) {
  // A negative index stands for no particular item and gives a parameter of 0.
  NMLISTVIEW deletion{};
  deletion.iItem = index;
  deletion.lParam = index >= 0 ? ItemParam(info, index) : 0;
  listview::Notify(window, deletion.hdr, code);
}

// Returns 1 when the item is gone, 0 when it was refused. The steps are notification, model,
// marks, then layout, so the parent can still read the item while it is told. Deletion during a
// sort is refused because the sort is working on the slot array.
int LV_DeleteItem(HWND window, _CCLVINFO& info, int index, bool notify) {
  if (!ValidItem(info, index) || info.fSorting != 0) return 0;
  if (notify) {
    NotifyDeletion(window, info, LVN_DELETEITEM, index);
    // The parent may have deleted items or the list itself meanwhile.
    if (!Alive(window, &info) || !ValidItem(info, index)) return 0;
  }
  if (IsOwnerData(info)) {
    info.nItems -= 1;
    // Removes the bit itself instead of clearing it, so the selection of the later items moves
    // down with them.
    if (UsesBits(info)) bitlistDelete(info.selBits, index);
  } else {
    LW_ForgetItem(info, index);
  }
  // A mark on the deleted item is dropped before the later ones shift; otherwise it would end up
  // on the item that moves into its place. No change notification is sent for it.
  if (IsSingle(info) && info.iSelected == index) info.iSelected = -1;
  if (info.iFocus == index) info.iFocus = -1;
  ShiftMarksDown(info, index);
  if (info.iMark == index) info.iMark = -1;
  else if (info.iMark > index) info.iMark -= 1;
  LL_DeleteItems(&info.ll, index, index);
  return 1;
}

// Deletes from the end, so that no slot has to move and no record has to be renumbered. The loop
// asks Alive before it reads the count, since the notification for an item may destroy the list,
// and the count is read afresh because the parent may also delete items itself.
LRESULT LV_DeleteAllItems(HWND window, _CCLVINFO& info) {
  if (info.fSorting != 0) return 0;
  NMLISTVIEW all{};
  all.iItem = -1;
  const LRESULT answer = listview::Notify(window, all.hdr, LVN_DELETEALLITEMS);
  while (Alive(window, &info) && info.nItems > 0) LV_DeleteItem(window, info, info.nItems - 1, answer > 0);
  return 1;
}

// A count above the items of a list without owner data reserves room for
// that many: every item keeps its records and the count stays.
LRESULT LV_SetItemCount(HWND window, _CCLVINFO& info, WPARAM wParam, LPARAM flags) {
  // The count arrives as an unsigned word. Seen as signed, a request of -1 is refused instead of
  // being taken for a huge number.
  const auto count = static_cast<INT_PTR>(wParam);
  if (count < 0 || count > INT_MAX || info.fSorting != 0) return 0;
  const int n = static_cast<int>(count);
  // Marks at or beyond the new count would point to no item. With n = 6 a focus on 6 is dropped
  // and one on 5 stays.
  for (std::int32_t* mark : {&info.iSelected, &info.iFocus, &info.iMark}) {
    if (*mark >= n) *mark = -1;
  }
  if (IsOwnerData(info)) {
    // Clears the bits of the items that go away: shrinking from 10 to 6 clears 6 to 9. Otherwise
    // they would be counted as selected, and would show up again when the list grows.
    if (UsesBits(info) && info.nItems > n) bitlistClearRange(info.selBits, n, info.nItems - 1);
    info.nItems = n;
    LL_SetItemCount(&info.ll, n, 1);
  } else {
    while (info.nItems > n) LV_DeleteItem(window, info, info.nItems - 1, false);
    // Reserves slots only; nItems and the number of rows do not change.
    if (n > info.nItemCapacity && !GrowSlots(info, n)) return 0;
  }
  if ((flags & LVSICF_NOINVALIDATEALL) == 0) InvalidateRect(window, nullptr, TRUE);
  return 1;
}

// ---- Reading and writing items ----------------------------------------------------------

LVITEMA* RequestedRecord(const _CCLVINFO& info, const LVITEMA* request) {
  // Maps the request's item and sub-item to the stored record. The sub-item is checked here
  // because RecordOf validates the item alone, and a larger one would read past the block.
  if (request == nullptr || request->iSubItem < 0 || request->iSubItem > info.iMaxSubItem) return nullptr;
  LVITEMA* records = RecordOf(info, request->iItem);
  return records != nullptr ? &records[request->iSubItem] : nullptr;
}

// Fills the fields named in the request's mask and returns 0 at the first one that was never set.
// Fields handled before that point have already been written, so a caller must not rely on the
// request after a failure.
LRESULT LV_GetItem(const _CCLVINFO& info, LVITEMA* request) {
  const LVITEMA* record = RequestedRecord(info, request);
  if (record == nullptr) return 0;
  if ((request->mask & LVIF_TEXT) != 0) {
    if (record->pszText == LPSTR_TEXTCALLBACKA || request->pszText == nullptr) return 0;
    const char* text = record->pszText != nullptr ? record->pszText : "";
    const std::size_t length = std::strlen(text);
    // The buffer has to hold the terminator too: "abc" needs at least 4. A short buffer fails the
    // call; the text is not cut.
    if (request->cchTextMax <= 0 || static_cast<std::size_t>(request->cchTextMax) <= length) return 0;
    std::memcpy(request->pszText, text, length + 1);
  }
  if (request->iSubItem == 0) {
    if ((request->mask & LVIF_STATE) != 0) {
      // Replaces just the bits in the request's stateMask. The record's own stateMask takes part
      // as well, so a bit that was never set in the record reads as 0.
      request->state = (request->state & ~request->stateMask) | (record->state & record->stateMask & request->stateMask);
    }
    if ((request->mask & LVIF_PARAM) != 0) {
      if ((record->mask & LVIF_PARAM) == 0) return 0;
      request->lParam = record->lParam;
    }
  }
  if ((request->mask & LVIF_IMAGE) != 0) {
    if ((record->mask & LVIF_IMAGE) == 0) return 0;
    request->iImage = record->iImage;
  }
  if ((request->mask & LVIF_INDENT) != 0) {
    if ((record->mask & LVIF_INDENT) == 0) return 0;
    request->iIndent = record->iIndent;
  }
  return 1;
}

// Declared ahead because LV_SetItem applies the state part of a request through it.
int LV_SetItemState0(HWND window, _CCLVINFO& info, int index, const LVITEMA& request, bool* redrawn);

// Applies text, state, parameter and image in that order and draws the row once at the end. A
// failure returns 0 but does not take back the parts already applied.
LRESULT LV_SetItem(HWND window, _CCLVINFO& info, const LVITEMA* request) {
  LVITEMA* record = RequestedRecord(info, request);
  // During a sort the slots move before their records are renumbered, so an item that has already
  // moved is refused here.
  if (record == nullptr || record->iItem != request->iItem || record->iSubItem != request->iSubItem) return 0;
  const int index = request->iItem;
  bool redraw = false;
  bool textSet = false;
  if ((request->mask & LVIF_TEXT) != 0) {
    if (!StoreText(*record, request->pszText)) return 0;
    textSet = true;
  }
  bool stateRedrawn = false;
  if (request->iSubItem == 0) {
    if ((request->mask & LVIF_STATE) != 0) {
      if (LV_SetItemState0(window, info, index, *request, &stateRedrawn) == 0) return 0;
      // Setting the state can notify the parent, which may destroy the list or delete and
      // reallocate items. The record pointer is therefore looked up again; if the item has
      // vanished, the call still counts as done.
      if (!Alive(window, &info)) return 1;
      record = RequestedRecord(info, request);
      if (record == nullptr) return 1;
    }
    if ((request->mask & LVIF_PARAM) != 0) {
      // An equal parameter or image asks for no redraw, unless the field was unset before.
      redraw |= (record->mask & LVIF_PARAM) == 0 || record->lParam != request->lParam;
      record->mask |= LVIF_PARAM;
      record->lParam = request->lParam;
    }
  }
  if ((request->mask & LVIF_IMAGE) != 0) {
    redraw |= (record->mask & LVIF_IMAGE) == 0 || record->iImage != request->iImage;
    record->mask |= LVIF_IMAGE;
    record->iImage = request->iImage;
  }
  // New text alone needs no second draw when the state change has drawn the row already; a changed
  // parameter or image draws it in any case.
  if (redraw || (textSet && !stateRedrawn)) LL_DrawItem(&info.ll, index);
  return 1;
}

// The item index comes from wParam and replaces the one in the request, so the work is done on a
// copy and the caller's structure stays unchanged.
LRESULT SetItemText(_CCLVINFO& info, WPARAM wParam, const LVITEMA* request) {
  if (request == nullptr || !ValidItem(info, static_cast<INT_PTR>(wParam))) return 0;
  LVITEMA copy = *request;
  copy.iItem = static_cast<int>(wParam);
  LVITEMA* record = RequestedRecord(info, &copy);
  if (record == nullptr || record->iSubItem != request->iSubItem) return 0;
  if (!StoreText(*record, request->pszText)) return 0;
  LL_DrawItem(&info.ll, copy.iItem);
  return 1;
}

// ---- Item states ---------------------------------------------------------------------------

// The selected bit of one item or of all; whether a row was redrawn or the
// parent told, or the whole window must be redrawn.
struct StateChange {
  bool any = false;
  bool whole = false;
};

// Returns false only when the bit list cannot be set. With single selection, selecting all works
// for a list of exactly one item and otherwise does nothing, while deselecting clears the one
// selection.
bool SelectAllState(HWND window, _CCLVINFO& info, bool select, StateChange& change) {
  if (UsesBits(info)) {
    if (select) {
      if (info.nItems > 0 && bitlistSetRange(info.selBits, 0, info.nItems - 1) != 0) return false;
    } else if (info.nItems > 0) {
      bitlistClearRange(info.selBits, 0, info.nItems - 1);
    }
    // No rows are drawn one by one here; the caller redraws the window once. The change is
    // reported even if the bits were already as asked, because that is not compared.
    change.whole = change.any = true;
  } else if (IsSingle(info)) {
    if (select) {
      if (info.nItems == 1) change.any |= listview::LV_SetSingleSelection(window, info, 0, kNoPoint) != 0;
    } else {
      change.any |= listview::LV_SetSingleSelection(window, info, -1, kNoPoint) != 0;
    }
  } else {
    for (int index = 0; index < info.nItems; ++index) {
      // RecordOf cannot return null here: this branch is reached only for lists with records, and
      // the loop stays within nItems.
      if (listview::MergeState(*RecordOf(info, index), LVIS_SELECTED, select ? LVIS_SELECTED : 0)) {
        LL_DrawItem(&info.ll, index);
        change.any = true;
      }
    }
  }
  return true;
}

// Expects a valid index. Returns false only when the bit list refuses the change; a state that
// already matches is a success without a redraw.
bool SelectOneState(HWND window, _CCLVINFO& info, int index, bool select, StateChange& change) {
  if (UsesBits(info)) {
    const bool was = bitlistGet(info.selBits, index) != 0;
    if (bitlistSet(info.selBits, index, select ? 1 : 0) != 0) return false;
    if (was != select) {
      LL_DrawItem(&info.ll, index);
      change.any = true;
    }
  } else if (IsSingle(info)) {
    // Deselecting passes -1, so in a single-selection list it clears the current selection
    // whichever item was named.
    change.any |= listview::LV_SetSingleSelection(window, info, select ? index : -1, kNoPoint) != 0;
  } else if (listview::MergeState(*RecordOf(info, index), LVIS_SELECTED, select ? LVIS_SELECTED : 0)) {
    LL_DrawItem(&info.ll, index);
    change.any = true;
  }
  return true;
}

// Clearing the focus of one item removes it only from the focused item;
// asked of another item it changes nothing.
void FocusState(HWND window, _CCLVINFO& info, int index, bool focus, StateChange& change) {
  // Index -1 means all items. Since one item at most has the focus, giving it to all makes sense
  // for a list of one item, and taking it from all removes it wherever it is.
  if (index == -1) {
    if (focus && info.nItems == 1) change.any |= listview::LV_FocusItem(window, info, 0, kNoPoint) != 0;
    if (!focus) change.any |= listview::LV_FocusItem(window, info, -1, kNoPoint) != 0;
    return;
  }
  if (focus) change.any |= listview::LV_FocusItem(window, info, index, kNoPoint) != 0;
  else if (index == info.iFocus) change.any |= listview::LV_FocusItem(window, info, -1, kNoPoint) != 0;
}

// Handles the states kept in the records, such as cut and drop highlight. Owner-data lists have no
// place for them, so the request is passed over there.
void OtherStates(_CCLVINFO& info, int index, UINT mask, UINT values, StateChange& change) {
  if (!UsesRecords(info) || mask == 0) return;
  const int first = index == -1 ? 0 : index;
  // For an empty list asked about all items the range runs from 0 to -1 and the loop does not
  // start.
  const int last = index == -1 ? info.nItems - 1 : index;
  for (int at = first; at <= last; ++at) {
    if (listview::MergeState(*RecordOf(info, at), mask, values)) {
      LL_DrawItem(&info.ll, at);
      change.any = true;
    }
  }
}

// Takes an item index or -1 for all. Selection goes first, then focus, then the other bits.
// Returns 0 for a refused request and 1 otherwise, also when the parent destroyed the list on the
// way; redrawn is then left as the caller set it.
int LV_SetItemState0(HWND window, _CCLVINFO& info, int index, const LVITEMA& request, bool* redrawn) {
  const UINT mask = request.stateMask;
  const UINT values = request.state;
  // More than one item cannot share the focus or a single selection. The test uses mask & values,
  // so clearing these bits for all items is still allowed.
  if (index == -1 && info.nItems > 1) {
    if ((mask & values & LVIS_FOCUSED) != 0) return 0;
    if (IsSingle(info) && (mask & values & LVIS_SELECTED) != 0) return 0;
  }
  StateChange change;
  if ((mask & LVIS_SELECTED) != 0) {
    const bool select = (values & LVIS_SELECTED) != 0;
    const bool done = index == -1 ? SelectAllState(window, info, select, change)
                                  : SelectOneState(window, info, index, select, change);
    if (!done) return 0;
    if (!Alive(window, &info)) return 1;
  }
  if ((mask & LVIS_FOCUSED) != 0) {
    FocusState(window, info, index, (values & LVIS_FOCUSED) != 0, change);
    if (!Alive(window, &info)) return 1;
  }
  // The index is checked again because the notifications above may have deleted items. Focus and
  // selection are masked out, as they are not plain record bits in each kind of list.
  if (index == -1 || ValidItem(info, index)) OtherStates(info, index, mask & ~(LVIS_FOCUSED | LVIS_SELECTED), values, change);
  if (change.whole) listview::RedrawWhole(window, info);
  if (redrawn != nullptr) *redrawn = change.any;
  return 1;
}

LRESULT SetItemState(HWND window, _CCLVINFO& info, WPARAM wParam, const LVITEMA* request) {
  const auto index = static_cast<INT_PTR>(wParam);
  if (request == nullptr || index < -1 || index >= info.nItems) return 0;
  return LV_SetItemState0(window, info, static_cast<int>(index), *request, nullptr);
}

// Reports the focused and selected bits only; a request for other states gets 0 for them.
LRESULT GetItemState(const _CCLVINFO& info, WPARAM wParam, LPARAM mask) {
  const auto index = static_cast<INT_PTR>(wParam);
  if (!ValidItem(info, index)) return 0;
  UINT state = 0;
  if ((mask & LVIS_FOCUSED) != 0 && index == info.iFocus) state |= LVIS_FOCUSED;
  if ((mask & LVIS_SELECTED) != 0 && listview::IsSelected(info, static_cast<int>(index))) state |= LVIS_SELECTED;
  return state;
}

// Constant work for single selection; lists with records are counted item by item.
LRESULT SelectedCount(const _CCLVINFO& info) {
  if (IsSingle(info)) return info.iSelected >= 0 ? 1 : 0;
  if (IsOwnerData(info)) return static_cast<LRESULT>(bitlistCountSet(info.selBits));
  LRESULT count = 0;
  for (int index = 0; index < info.nItems; ++index) count += listview::IsSelected(info, index) ? 1 : 0;
  return count;
}

// ---- Finding items ------------------------------------------------------------------------

int LV_NextItemSelected(const _CCLVINFO& info, int from) {
  // Searches upwards from the given index, that index included, and returns -1 at the end. For
  // single selection the one comparison is enough: without a selection iSelected is -1, which is
  // below a start of 0 or more.
  if (IsSingle(info)) return info.iSelected >= from ? info.iSelected : -1;
  if (IsOwnerData(info)) {
    int next = -1;
    if (bitlistGetNextSet(info.selBits, from, &next) == 0 || next >= info.nItems) return -1;
    return next;
  }
  for (int index = from; index < info.nItems; ++index) {
    if (listview::IsSelected(info, index)) return index;
  }
  return -1;
}

// Each of the wanted marks must be set, not just one of them. No marks wanted counts as a match.
bool HasMarks(const _CCLVINFO& info, int index, UINT marks) {
  return marks == 0 || listview::EffectiveState(info, index, marks) == marks;
}

// Searches behind start, which is itself excluded; -1 searches from item 0. Focus, selection and
// marks combine as conditions that must all hold. Directional searches, and marks in owner-data
// lists, are answered with -1.
LRESULT LV_GetNextItem(const _CCLVINFO& info, WPARAM wParam, LPARAM lParam) {
  const auto start = static_cast<INT_PTR>(wParam);
  const UINT flags = static_cast<UINT>(lParam & 0xFFFF);
  const UINT marks = flags & (LVNI_CUT | LVNI_DROPHILITED);
  if ((flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED)) == 0) return -1;
  if ((marks != 0 && IsOwnerData(info)) || (flags & LVNI_DIRECTIONMASK) != 0) return -1;
  // Also rejects the last item as a start, since nothing follows it: with 5 items a start of 4
  // returns -1. For an empty list the bound is 0 - 1 = -1, so a start of -1 is caught too.
  if (start < -1 || start >= std::int64_t{info.nItems} - 1) return -1;
  // The search flags and the item states use different bit values, so they are translated before
  // the records are compared.
  const UINT wantedMarks = (marks & LVNI_CUT ? LVIS_CUT : 0) | (marks & LVNI_DROPHILITED ? LVIS_DROPHILITED : 0);
  if ((flags & LVNI_FOCUSED) != 0) {
    const int focus = info.iFocus;
    // The focused item has to lie behind start, so a caller that passes the item it just got
    // receives -1 and its loop ends.
    if (focus < 0 || focus <= start) return -1;
    if ((flags & LVNI_SELECTED) != 0 && !listview::IsSelected(info, focus)) return -1;
    return HasMarks(info, focus, wantedMarks) ? focus : -1;
  }
  if ((flags & LVNI_SELECTED) != 0) {
    for (int index = LV_NextItemSelected(info, static_cast<int>(start) + 1); index >= 0;
         index = LV_NextItemSelected(info, index + 1)) {
      if (HasMarks(info, index, wantedMarks)) return index;
      // The next search would start past the one selected item, so there is nothing more to find.
      if (IsSingle(info)) return -1;
    }
    return -1;
  }
  for (int index = static_cast<int>(start) + 1; index < info.nItems; ++index) {
    if (HasMarks(info, index, wantedMarks)) return index;
  }
  return -1;
}

// ---- Sorting -------------------------------------------------------------------------------

struct SortContext {
  // Carried through guiSort to both callbacks: the comparison uses the function and its value, the
  // swap uses the list.
  _CCLVINFO* info;
  PFNLVCOMPARE compare;
  LPARAM sortValue;
};

// Compares the parameters of the items, not their indexes. When the parent's function answers 0,
// the position before the sort decides, so equal items keep their order whatever algorithm guiSort
// uses.
int LV_SortFunc(const void* a, const void* b, void* context) {
  const auto& first = *static_cast<const LVITEMSLOT*>(a);
  const auto& second = *static_cast<const LVITEMSLOT*>(b);
  if (first.records == nullptr || second.records == nullptr) return 0;
  const auto& sort = *static_cast<const SortContext*>(context);
  const int answer = sort.compare(first.records[0].lParam, second.records[0].lParam, sort.sortValue);
  if (answer != 0) return answer;
  return first.sortKey < second.sortKey ? -1 : (first.sortKey > second.sortKey ? 1 : 0);
}

// Swaps whole slots, so records and sort key move together, and makes focus and single selection
// follow their items. Subtracting the array start turns the two addresses into indexes, so both
// must point into pItems.
void LV_Swapper(void* a, void* b, void* context) {
  auto& sort = *static_cast<SortContext*>(context);
  _CCLVINFO& info = *sort.info;
  auto* first = static_cast<LVITEMSLOT*>(a);
  auto* second = static_cast<LVITEMSLOT*>(b);
  std::swap(*first, *second);
  // The records learn their new index once the sort ends.
  const auto one = static_cast<int>(first - info.pItems);
  const auto other = static_cast<int>(second - info.pItems);
  for (std::int32_t* mark : {&info.iSelected, &info.iFocus}) {
    // With multiple selection the selected bit is in the records and has moved with the slot.
    if (mark == &info.iSelected && !IsSingle(info)) continue;
    // With the focus on 2, swapping 2 and 7 moves it to 7. The else keeps that result from being
    // swapped straight back to 2.
    if (*mark == one) *mark = other;
    else if (*mark == other) *mark = one;
  }
}

LRESULT SortItems(HWND window, _CCLVINFO& info, WPARAM wParam, LPARAM lParam) {
  const auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
  if (compare == nullptr || info.fSorting != 0 || IsOwnerData(info)) return 0;
  if (info.nItems < 2) return 1;
  if (info.pItems == nullptr) return 0;
  // The comparison function belongs to the parent and may send messages to the list. While the
  // flag is set, insertions, deletions, count changes and a nested sort are refused, so the array
  // keeps its address and length.
  info.fSorting = 1;
  // The keys must be written before the first swap; LV_SortFunc uses them to break ties.
  for (int index = 0; index < info.nItems; ++index) info.pItems[index].sortKey = index;
  SortContext context{&info, compare, static_cast<LPARAM>(wParam)};
  guiSort(info.pItems, static_cast<unsigned>(info.nItems), sizeof(LVITEMSLOT), LV_SortFunc, LV_Swapper, &context);
  // Renumbering and clearing the flag come before the redraw, which paints at once and has to find
  // consistent records.
  for (int index = 0; index < info.nItems; ++index) RenumberRecords(info, index);
  info.fSorting = 0;
  listview::RedrawWhole(window, info);
  return 1;
}

// ---- Image lists -----------------------------------------------------------------------------

HIMAGELIST* ImageListSlot(_CCLVINFO& info, WPARAM which) {
  switch (which) {
    case LVSIL_NORMAL: return &info.himlNormal;
    case LVSIL_SMALL: return &info.himlSmall;
    case LVSIL_STATE: return &info.himlState;
    default: return nullptr;
  }
}

// The previous list goes back to the caller and is not destroyed here. A 0 can mean that there was
// no previous list, that the same list was set again or that the kind is unknown.
LRESULT SetImageList(_CCLVINFO& info, WPARAM which, LPARAM lParam) {
  HIMAGELIST* slot = ImageListSlot(info, which);
  const auto list = reinterpret_cast<HIMAGELIST>(lParam);
  if (slot == nullptr || *slot == list) return 0;
  const HIMAGELIST previous = *slot;
  *slot = list;
  if (info.nItems > 0) LL_DrawItemRange(&info.ll, 0, info.nItems - 1);
  return reinterpret_cast<LRESULT>(previous);
}

// ---- Font and redrawing -------------------------------------------------------------------

LRESULT LV_SetFont(HWND window, _CCLVINFO& info, HFONT font, bool redraw) {
  // Without a font the stock system font is used, as at creation.
  if (font == nullptr) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  const HDC dc = GetDC(window);
  // The font stays selected when the function ends. The class has CS_OWNDC, so the window keeps
  // its device context and ReleaseDC does not reset it; later painting finds the font in place.
  const HGDIOBJ previous = SelectObject(dc, font);
  if (info.hwndHeader != nullptr) SendMessageA(info.hwndHeader, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  SIZE size{};
  GetTextExtentPoint32A(dc, kHeightSample, static_cast<int>(std::strlen(kHeightSample)), &size);
  SIZE wide{};
  GetTextExtentPoint32A(dc, kWidthSample, static_cast<int>(std::strlen(kWidthSample)), &wide);
  ReleaseDC(window, dc);
  LL_SetRowHeight(&info.ll, size.cy, 0);
  // Half of the width per pair of letters, rounded up, which is the average letter width. A sample
  // 364 wide gives 364 / 26 = 14 and (14 + 1) / 2 = 7; one 390 wide gives 15 and then 8.
  info.cxMargin = (wide.cx / 26 + 1) / 2;
  if (redraw) listview::RedrawWhole(window, info);
  return reinterpret_cast<LRESULT>(previous);
}

// The flag is kept in three places, for the list's own redraws, the header and the row layout, and
// these must change together. Switching drawing on again does not repaint by itself here.
void SetRedraw(_CCLVINFO& info, bool on) {
  info.fNoRedraw = on ? 0 : 1;
  if (info.hwndHeader != nullptr) SendMessageA(info.hwndHeader, WM_SETREDRAW, on ? 1 : 0, 0);
  info.fHeaderNoRedraw = info.fNoRedraw;
  LL_SetRedraw(&info.ll, on ? 1 : 0);
}

// The layout answers with a value other than 0 when it has no rectangle for the range. With
// drawing switched off, a valid range still returns 1.
LRESULT RedrawItems(_CCLVINFO& info, WPARAM first, LPARAM last) {
  RECT band{};
  if (LL_GetItemRectRange(&info.ll, static_cast<int>(static_cast<INT_PTR>(first)), static_cast<int>(last), &band) != 0) {
    return 0;
  }
  if (info.fNoRedraw == 0) InvalidateRect(info.ll.hwnd, &band, TRUE);
  return 1;
}

// ---- Creation and destruction ---------------------------------------------------------------

bool IsReport(LONG style) { return (style & LVS_TYPEMASK) == LVS_REPORT; }

// The creation style with a border and without the system scroll bars
// (the toolkit draws its own), clipping the header child; written back to
// the creation record and the window when it differs.
LONG FixedStyle(HWND window, CREATESTRUCTA* create, LONG style) {
  // A new style is written to the creation record too, because LV_WndCreate receives that record
  // later and the window itself must agree with it.
  const LONG fixed = ((style | WS_BORDER) & ~kCreationStyleRemoved) | kClipChildren;
  if (fixed != style) {
    if (create != nullptr) create->style = fixed;
    SetWindowLongA(window, GWL_STYLE, fixed);
  }
  return fixed;
}

// Returning FALSE makes the window creation fail. Only the report view exists, so other types are
// turned away before anything is allocated.
LRESULT NcCreate(HWND window, LPARAM lParam) {
  auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
  const LONG style = create != nullptr ? create->style : GetWindowLongA(window, GWL_STYLE);
  if (!IsReport(style)) return FALSE;
  auto* info = static_cast<_CCLVINFO*>(GlobalLock(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(_CCLVINFO))));
  if (info == nullptr) return FALSE;
  // The block arrives zeroed, and 0 would name item 0 as focused, selected and marked. -1 stands
  // for none; for iMaxSubItem it means that there is no column.
  info->iMaxSubItem = info->iFocus = info->iSelected = info->iMark = -1;
  info->dwStyle = static_cast<std::uint32_t>(FixedStyle(window, create, style));
  const LONG extended = (create != nullptr ? create->dwExStyle : GetWindowLongA(window, GWL_EXSTYLE)) | kBothScrollBars;
  const LLCALLBACKS callbacks{nullptr, listview::LV_PaintItem};
  LL_WndNCCreate2(window, &info->ll, extended, &callbacks, 1, 1);
  // Stored last. Messages that arrive earlier, such as those SetWindowLongA sends for a style
  // change, find no state and take the short path in LVWndProc.
  setWindowLongOffset(window, 0, 0, reinterpret_cast<LONG_PTR>(info));
  return TRUE;
}

// Returning -1 from WM_CREATE has the system destroy the window. WM_NCDESTROY follows, and
// LV_WndDestroy releases what was built so far, so the later failure paths do no cleanup.
LRESULT LV_WndCreate(HWND window, _CCLVINFO& info, LPARAM lParam) {
  auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  if (!IsReport(style)) return -1;
  info.dwStyle = static_cast<std::uint32_t>(FixedStyle(window, create, style));
  // Runs before the header exists and sets the row height and margin without painting; hwndHeader
  // is still null, so no font message is sent.
  LV_SetFont(window, info, nullptr, false);
  InitCommonControls();
  const LONG headerStyle = WS_CHILD | WS_VISIBLE | HDS_BUTTONS | ((style & LVS_NOCOLUMNHEADER) != 0 ? HDS_HIDDEN : 0);
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongA(window, GWL_HINSTANCE));
  const HWND header = CreateWindowExA(0, Wyndle::kSystemClassNameHeader, "", headerStyle, 0, 0, 400, 30, window,
                                      reinterpret_cast<HMENU>(INT_PTR{1}), instance, nullptr);
  if (header == nullptr) return -1;
  // The header is subclassed and its former procedure kept in one global for all lists. Their
  // headers share the system class, so the value serves each of them.
  pOrigHeaderWndProc = reinterpret_cast<WNDPROC>(
      SetWindowLongA(header, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(listview::LV_MyHeaderWndProc)));
  if (listview::LV_AdjustHeaderSize(window, header) != 0) {
    DestroyWindow(header);
    return -1;
  }
  // Set only after the header has been sized, so the state does not name a header that the failure
  // path above destroyed.
  info.hwndHeader = header;
  info.columns = llistCreate(0);
  if (info.columns == nullptr) return -1;
  // Only multiple selection with owner data needs the bit list; in other lists selBits stays null
  // and must not be used.
  if (UsesBits(info)) {
    info.selBits = llistCreate(0);
    if (info.selBits == nullptr) return -1;
  }
  LL_WndCreate(&info.ll);
  LL_SetLineInc(&info.ll, SB_VERT, 1);
  LL_SetLineInc(&info.ll, SB_HORZ, 6);
  LL_SetPageInc(&info.ll, SB_VERT, -2);
  LL_SetPageInc(&info.ll, SB_HORZ, 50);
  listview::LV_AdjustHeaderSize(window, header);
  return 0;
}

// Frees the items first, while the count and iMaxSubItem are intact. A null state means that
// NcCreate never finished, so there is nothing to free.
void LV_WndDestroy(HWND window, _CCLVINFO* info) {
  if (info == nullptr) return;
  if (info->pItems != nullptr) {
    for (int index = 0; index < info->nItems; ++index) FreeRecords(info->pItems[index].records, RecordCount(*info));
    memFree_rel(info->pItems);
  }
  LL_WndDestroy(&info->ll);
  llistDestroy(info->columns);
  llistDestroy(info->selBits);
  // Without LVS_SHAREIMAGELISTS the control owns the lists that are set when it goes away; lists
  // replaced earlier were handed back by SetImageList.
  if ((GetWindowLongA(window, GWL_STYLE) & LVS_SHAREIMAGELISTS) == 0) {
    for (HIMAGELIST list : {info->himlNormal, info->himlSmall, info->himlState}) {
      if (list != nullptr) ImageList_Destroy(list);
    }
  }
  // Cleared before the block is freed, so that a message arriving afterwards finds no state
  // instead of a stale address.
  setWindowLongOffset(window, 0, 0, 0);
  // Only the locked address was kept, so the handle is recovered from it before unlocking and
  // freeing.
  const HGLOBAL block = GlobalHandle(info);
  GlobalUnlock(block);
  GlobalFree(block);
}

// ---- The item messages ---------------------------------------------------------------------------

bool AnsweredWithZero(UINT message) {
  // Asked before the item, column and paint handlers, so a message listed here does not reach
  // them. To give one an implementation, take it out of this list or out of the ranges below.
  switch (message) {
    case LVM_GETBKCOLOR: case LVM_SETBKCOLOR: case LVM_GETCALLBACKMASK: case LVM_SETCALLBACKMASK:
    case LVM_FINDITEMA: case LVM_GETITEMRECT: case LVM_SETITEMPOSITION: case LVM_GETITEMPOSITION:
    case LVM_GETSTRINGWIDTHA: case LVM_SCROLL: case LVM_ARRANGE: case LVM_EDITLABELA: case LVM_GETEDITCONTROL:
    case LVM_CREATEDRAGIMAGE: case LVM_GETVIEWRECT: case LVM_GETTEXTCOLOR: case LVM_SETTEXTCOLOR:
    case LVM_GETTEXTBKCOLOR: case LVM_SETTEXTBKCOLOR: case LVM_GETORIGIN: case LVM_GETITEMTEXTA:
    case LVM_SETITEMPOSITION32: case LVM_GETITEMSPACING: case LVM_GETISEARCHSTRINGA: case LVM_SETICONSPACING:
    case LVM_GETSUBITEMRECT: case LVM_GETTOOLTIPS: case CCM_SETUNICODEFORMAT: case CCM_GETUNICODEFORMAT: return true;
    default:
      return (message >= LVM_SETCOLUMNORDERARRAY && message <= LVM_SETWORKAREAS) ||
             (message >= LVM_SETBKIMAGEA && message <= LVM_SETTOOLTIPS);
  }
}

// Last stop of ItemMessage. It clears handled for a message it does not know, and that is what
// sends the message on to the column and paint handlers.
LRESULT PrivateMessage(HWND window, _CCLVINFO& info, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = true;
  switch (message) {
    case kLVSelectAll:
      if (IsSingle(info)) return -1;
      if (info.nItems > 0) {
        listview::LV_SetBlockSelection(window, info, 0, info.nItems - 1, kNoPoint, (wParam & 1) != 0);
        // Selecting a block in an owner-data list notifies the parent, so the count below may be
        // read only if the list is still there.
        if (!Alive(window, &info)) return 0;
      }
      return info.nItems;
    case kLVGetFlags:
      if (lParam == 0) return 0;
      *reinterpret_cast<std::uint32_t*>(lParam) = static_cast<std::uint32_t>(wParam) & info.dwFlags;
      return 1;
    case kLVSetFlags:
      // Adds the bits in lParam, then keeps those in wParam, so wParam must also name the old bits
      // that are to stay. With flags 1, lParam 6 and wParam 5 the result is (1 | 6) & 5 = 5.
      info.dwFlags = (info.dwFlags | static_cast<std::uint32_t>(lParam)) & static_cast<std::uint32_t>(wParam);
      return 1;
    default: *handled = false; return 0;
  }
}

// Sets handled for each message it knows, because 0 is a valid answer and cannot tell an unknown
// message apart.
LRESULT ItemMessage(HWND window, _CCLVINFO& info, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = true;
  auto* item = reinterpret_cast<LVITEMA*>(lParam);
  switch (message) {
    case LVM_GETITEMCOUNT: return info.nItems;
    case LVM_SETIMAGELIST: return SetImageList(info, wParam, lParam);
    case LVM_GETIMAGELIST: {
      HIMAGELIST* slot = ImageListSlot(info, wParam);
      return slot != nullptr ? reinterpret_cast<LRESULT>(*slot) : 0;
    }
    case LVM_INSERTITEMA: return LV_InsertItem(info, item);
    // Deletes without LVN_DELETEITEM; LV_DeleteAllItems is the one caller that can ask for that
    // notification.
    case LVM_DELETEITEM: return LV_DeleteItem(window, info, static_cast<int>(static_cast<INT_PTR>(wParam)), false);
    case LVM_DELETEALLITEMS: return LV_DeleteAllItems(window, info);
    case LVM_SETITEMCOUNT: return LV_SetItemCount(window, info, wParam, lParam);
    case LVM_GETITEMA: return LV_GetItem(info, item);
    case LVM_SETITEMA: return LV_SetItem(window, info, item);
    case LVM_SETITEMTEXTA: return SetItemText(info, wParam, item);
    case LVM_SETITEMSTATE: return SetItemState(window, info, wParam, item);
    case LVM_GETITEMSTATE: return GetItemState(info, wParam, lParam);
    case LVM_GETNEXTITEM: return LV_GetNextItem(info, wParam, lParam);
    case LVM_GETSELECTEDCOUNT: return SelectedCount(info);
    case LVM_GETSELECTIONMARK: return info.iMark;
    case LVM_SETSELECTIONMARK: {
      const LRESULT previous = info.iMark;
      // A negative mark is ignored, so this message cannot clear the mark; the previous one is
      // returned either way.
      if (lParam >= 0 && lParam <= INT_MAX) info.iMark = static_cast<int>(lParam);
      return previous;
    }
    case LVM_SORTITEMS: return SortItems(window, info, wParam, lParam);
    case LVM_ENSUREVISIBLE:
      if (static_cast<INT_PTR>(wParam) < 0 || static_cast<INT_PTR>(wParam) > INT_MAX) return 0;
      LL_EnsureVisible(&info.ll, static_cast<int>(wParam), 0, nullptr);
      return 1;
    case LVM_GETTOPINDEX: return LL_GetTopIndex(&info.ll);
    case LVM_GETCOUNTPERPAGE: return LL_GetWholeVisibleCount(&info.ll);
    case LVM_REDRAWITEMS: return RedrawItems(info, wParam, lParam);
    case LVM_UPDATE:
      if (!ValidItem(info, static_cast<INT_PTR>(wParam))) return 0;
      // LVM_UPDATE draws the row through the immediate variant, unlike the set messages, which use
      // LL_DrawItem.
      LL_DrawItemNow(&info.ll, static_cast<int>(wParam));
      return 1;
    default: return PrivateMessage(window, info, message, wParam, lParam, handled);
  }
}

// Offers the message to one group after another and stops at the first that sets handled. After
// that point info must not be used, since a handler may have led to the destruction of the window.
LRESULT WindowMessage(HWND window, _CCLVINFO& info, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return LV_WndCreate(window, info, lParam);
    case WM_SETFONT: return LV_SetFont(window, info, reinterpret_cast<HFONT>(wParam), lParam != 0);
    case WM_SETREDRAW: SetRedraw(info, wParam != 0); return 0;
    default: break;
  }
  if (AnsweredWithZero(message)) return 0;
  bool handled = false;
  LRESULT answer = ItemMessage(window, info, message, wParam, lParam, &handled);
  if (handled) return answer;
  answer = listview::ColumnMessage(window, info, message, wParam, lParam, &handled);
  if (handled) return answer;
  answer = listview::PaintInputMessage(window, info, message, wParam, lParam, &handled);
  if (handled) return answer;
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

namespace listview {

// Null before NcCreate has stored the state and after LV_WndDestroy has cleared it.
_CCLVINFO* StateOf(HWND window) { return reinterpret_cast<_CCLVINFO*>(getWindowLongOffset(window, 0, 0)); }

// Hides where the selection is kept, so callers can ask about an item in each kind of list. An
// invalid index counts as not selected.
bool IsSelected(const _CCLVINFO& info, int index) {
  if (!ValidItem(info, index)) return false;
  if (IsSingle(info)) return index == info.iSelected;
  if (IsOwnerData(info)) return bitlistGet(info.selBits, index) != 0;
  return EffectiveState(info, index, LVIS_SELECTED) != 0;
}

// A bit counts only if the record has state at all and its stateMask covers the bit. Owner-data
// items have no record and yield 0.
UINT EffectiveState(const _CCLVINFO& info, int index, UINT bits) {
  const LVITEMA* record = RecordOf(info, index);
  if (record == nullptr || (record->mask & LVIF_STATE) == 0) return 0;
  return record->state & record->stateMask & bits;
}

// Changes just the given bits and returns whether their effective value differs, which callers use
// to avoid needless drawing. Selecting an unselected record returns true, selecting it again
// returns false.
bool MergeState(LVITEMA& record, UINT bits, UINT values) {
  // Without the state bit the two fields have no defined content, so they start from 0.
  if ((record.mask & LVIF_STATE) == 0) record.state = record.stateMask = 0;
  const UINT before = record.state & record.stateMask & bits;
  record.state = (record.state & ~bits) | (values & bits);
  record.stateMask |= bits;
  record.mask |= LVIF_STATE;
  return before != (values & bits);
}

// SendMessageA returns only after the parent has handled the message, and the parent may destroy
// this window meanwhile. Callers that go on using the state must ask Alive first. Without a parent
// the answer is 0.
LRESULT Notify(HWND window, NMHDR& header, UINT code) {
  const HWND parent = GetParent(window);
  if (parent == nullptr) return 0;
  header.hwndFrom = window;
  header.idFrom = static_cast<UINT_PTR>(GetWindowLongA(window, GWL_ID));
  header.code = code;
  return SendMessageA(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void RedrawWhole(HWND window, const _CCLVINFO& info) {
  if (info.fNoRedraw == 0) RedrawWindow(window, nullptr, nullptr, kRedrawAll);
}

// An index of -1 clears the selection. Returns 0 when nothing changes, otherwise 1, even if the
// list was destroyed on the way. The index must be valid or -1, as it is not checked here.
int LV_SetSingleSelection(HWND window, _CCLVINFO& info, int index, POINT point) {
  if (index == info.iSelected) return 0;
  const int old = info.iSelected;
  // Stored before drawing and notifying, so that the paint of the old row and questions from the
  // parent already see the new selection.
  info.iSelected = index;
  if (old >= 0) {
    LL_DrawItemNow(&info.ll, old);
    // The list is gone, so neither the new row nor its notification may follow.
    if (!NotifyChanged(window, info, old, LVIS_SELECTED, false, point)) return 1;
  }
  if (index >= 0) {
    LL_DrawItemNow(&info.ll, index);
    NotifyChanged(window, info, index, LVIS_SELECTED, true, point);
  }
  return 1;
}

// The result tells which side changed: 2 for an item that lost the focus, 1 for one that gained
// it. Moving from 3 to 5 returns 3, clearing returns 2, and the same index again returns 0.
int LV_FocusItem(HWND window, _CCLVINFO& info, int index, POINT point) {
  if (index == info.iFocus) return 0;
  const int old = info.iFocus;
  info.iFocus = index;
  int result = 0;
  if (old >= 0) {
    result |= 2;
    LL_DrawItemNow(&info.ll, old);
    if (!NotifyChanged(window, info, old, LVIS_FOCUSED, false, point)) return result;
  }
  if (index >= 0) {
    result |= 1;
    LL_DrawItemNow(&info.ll, index);
    NotifyChanged(window, info, index, LVIS_FOCUSED, true, point);
  }
  return result;
}

void LV_ToggleSelection(HWND window, _CCLVINFO& info, int index, POINT point) {
  if (index < 0 || !ValidItem(info, index)) return;
  if (IsSingle(info)) {
    LV_SetSingleSelection(window, info, index == info.iSelected ? -1 : index, point);
  } else if (IsOwnerData(info)) {
    if (bitlistSet(info.selBits, index, bitlistGet(info.selBits, index) == 0 ? 1 : 0) != 0) return;
    LL_DrawItem(&info.ll, index);
    NotifyChanged(window, info, index, LVIS_SELECTED, true, point);
  } else {
    MergeState(*RecordOf(info, index), LVIS_SELECTED, IsSelected(info, index) ? 0 : LVIS_SELECTED);
    LL_DrawItem(&info.ll, index);
  }
}

// Takes the ends in either order and cuts them to the items that exist: with 10 items, 12 and 7
// become 7 to 9. In an empty list last is -1 and nothing happens. It does not touch iSelected, so
// it is meant for multiple selection.
int LV_SetBlockSelection(HWND window, _CCLVINFO& info, int first, int last, POINT, bool select) {
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, info.nItems - 1);
  if (first > last) return 0;
  if (IsOwnerData(info)) {
    if (select) bitlistSetRange(info.selBits, first, last);
    else bitlistClearRange(info.selBits, first, last);
    LL_DrawItemRange(&info.ll, first, last);
    // One message covers the whole range, instead of one per item as in NotifyChanged. The list is
    // not used after it, so no Alive test is needed here.
    NMLVODSTATECHANGE range{};
    range.iFrom = first;
    range.iTo = last;
    range.uNewState = select ? LVIS_SELECTED : 0;
    range.uOldState = select ? 0 : LVIS_SELECTED;
    Notify(window, range.hdr, LVN_ODSTATECHANGED);
    return 1;
  }
  int changed = 0;
  for (int index = first; index <= last; ++index) {
    if (MergeState(*RecordOf(info, index), LVIS_SELECTED, select ? LVIS_SELECTED : 0)) {
      LL_DrawItem(&info.ll, index);
      changed = 1;
    }
  }
  return changed;
}

// Looks at the rows in view only, so the cost does not grow with the list. With 100 items, top 10
// and 20 visible rows it checks rows 30 down to 10; one row past the view does no harm.
void LV_RedrawSelectedItems(_CCLVINFO& info) {
  if (IsSingle(info)) {
    if (info.iSelected >= 0) LL_DrawItem(&info.ll, info.iSelected);
    return;
  }
  const int top = LL_GetTopIndex(&info.ll);
  for (int row = std::min(info.nItems - 1, top + LL_GetVisibleCount(&info.ll)); row >= top; --row) {
    if (IsSelected(info, row)) LL_DrawItem(&info.ll, row);
  }
}

}  // namespace listview

// Creation and destruction are handled before the state is used. Base handling of WM_NCDESTROY
// runs after the state is freed and no longer needs it.
LRESULT CALLBACK LVWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return NcCreate(window, lParam);
  _CCLVINFO* info = listview::StateOf(window);
  if (message == WM_NCDESTROY) {
    LV_WndDestroy(window, info);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  // Windows sends some messages, such as WM_GETMINMAXINFO, before WM_NCCREATE. Item messages get a
  // neutral answer here: -1 where 0 would name the first item, 0 for the others.
  if (info == nullptr) {
    if (message == LVM_HITTEST || message == LVM_SUBITEMHITTEST || message == LVM_INSERTITEMA) return -1;
    if (message == LVM_GETSELECTIONMARK) return -1;
    if (message >= LVM_FIRST && message < LVM_FIRST + 0x100) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  return WindowMessage(window, *info, message, wParam, lParam);
}

ATOM RegisterLVWnd(HINSTANCE instance) {
  WNDCLASSA record{};
  // CS_OWNDC is required by LV_SetFont, which selects the font once and relies on the device
  // context keeping it. CS_DBLCLKS is needed for double-click messages to arrive at all.
  record.style = CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  record.lpfnWndProc = LVWndProc;
  record.cbWndExtra = kExtraBytes;
  record.hInstance = instance;
  record.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
  record.lpszClassName = "CGUIListViewWnd";
  return RegisterClassA(&record);
}
