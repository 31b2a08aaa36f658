// The list box's selection and input: presses and keys move the caret and
// change the selection in single, multiple and extended mode, the keyboard
// add mode of extended lists blinks the caret, and the owner hears of
// changes with LBN_SELCHANGE.
#include <algorithm>
#include <climits>

#include "WinControls.h"
#include "WinInput.h"
#include "WinWindowCalls.h"
#include "cgui.h"
#include "list_box.h"

namespace {

// Turns mouse presses and keys into caret moves and selection changes on the list's shared
// _CCLISTINFO. A press is mapped through the layout to an item; a key is offered to the owner
// first when the style asks for it, then becomes a target item that is clamped and scrolled into
// view. Both paths move the caret, then change the selection, and notify the owner last. iAnchor
// is the fixed end of a block, iRangeEnd the moving end of the block last made in add mode (-1 for
// none), and a nonzero idAddModeTimer is what marks the add mode as on.
constexpr UINT kKeyNext = 0x22;
constexpr UINT kKeyEnd = 0x23;
constexpr UINT kKeyHome = 0x24;
constexpr UINT kKeyF8 = 0x77;
constexpr LRESULT kOwnerHandledKey = -2;

bool ShiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

void NotifyChange(HWND list, const _CCLISTINFO& info) {
  if ((info.dwStyle & LBS_NOTIFY) != 0) listbox::Notify(list, info, LBN_SELCHANGE);
}

// The caret field changes before either redraw, so that the old item paints without the caret and
// the new one with it. Clearing the blink flag shows the caret at once after a move.
void MoveCaret(_CCLISTINFO& info, int index) {
  if (index == info.iCaret) return;
  const int old = info.iCaret;
  info.iCaret = index;
  info.fCaretBlinkOff = 0;
  listbox::RedrawItem(info, old);
  listbox::RedrawItem(info, index);
}

void StartAddMode(HWND list, _CCLISTINFO& info) {
  SetTimer(list, kListAddModeTimer, kListAddModeBlinkMs, nullptr);
  info.idAddModeTimer = kListAddModeTimer;
  info.fCaretBlinkOff = 0;
  listbox::RedrawItem(info, info.iCaret);
}

// The only selected item becomes the anchor.
bool SelectAlone(HWND list, _CCLISTINFO& info, int index) {
  info.iAnchor = index;
  info.iRangeEnd = -1;
  return LW_SetExclusiveBlockSelection(list, &info, index, index);
}

// Relies on iSel naming the one selected item: only that item is cleared, not the whole list.
// Choosing it again answers false, so no change is reported.
bool SelectSingle(_CCLISTINFO& info, int index) {
  if (index == info.iSel) return false;
  listbox::SetItemSelected(info, info.iSel, false);
  listbox::SetItemSelected(info, index, true);
  info.iSel = index;
  return true;
}

bool Toggle(_CCLISTINFO& info, int index) {
  const bool selected = (info.pItems[index].state & kListItemSelected) != 0;
  return listbox::SetItemSelected(info, index, !selected);
}

// The item under a client point: -1 outside the arena or past the items.
int ItemAt(const _CCLISTINFO& info, LPARAM lParam) {
  // The casts to short keep the sign of client coordinates, which are negative left of or above
  // the client area.
  const POINT point{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
  int outside = 0;
  POINT content{};
  const int row = LL_ItemFromPoint3(&info.layout, &point, &outside, &content);
  if (row < 0 || outside != 0) return -1;
  if (!listbox::IsMultiColumn(info)) return row;
  // Each further column adds a full column of rows. With 10 rows per column, 80 pixel columns, row
  // 3 and content x 170, the column is 2 and the item 23; a blank cell after the last item answers
  // -1.
  const std::int64_t item =
      row + std::int64_t{listbox::RowsPerColumn(info)} * (content.x / std::max(1, info.cxColumn));
  return content.x < 0 || item >= info.nItems ? -1 : static_cast<int>(item);
}

// The page of the keys that move by one: the whole rows in view, or the
// items of the columns in view.
int Page(const _CCLISTINFO& info) {
  if (!listbox::IsMultiColumn(info)) return std::max(1, LL_GetWholeVisibleCount(&info.layout));
  RECT arena{};
  LL_GetArena(&info.layout, &arena);
  const int width = arena.right - arena.left;
  // Rounds up, so a column partly in view counts: 200 pixels with 80 pixel columns give 3.
  const int columns = (width + info.cxColumn - 1) / std::max(1, info.cxColumn);
  return std::max(1, listbox::RowsPerColumn(info) * columns);
}

enum class KeyTarget { kNone, kStop, kMove };

// Where a navigation key sends the caret from the start item (-1: none).
KeyTarget Target(const _CCLISTINFO& info, UINT key, int start, std::int64_t& target) {
  const bool multiColumn = listbox::IsMultiColumn(info);
  const int rows = listbox::RowsPerColumn(info);
  switch (key) {
    case VK_SPACE: target = start; return KeyTarget::kMove;
    // A page step keeps one item of overlap: with a page of 10, Page Up from item 20 wants 11 and
    // Page Down wants 29. Targets may run past either end, since LW_KeyDown clamps them.
    case VK_PRIOR: target = start < 0 ? 0 : std::int64_t{start} - Page(info) + 1; return KeyTarget::kMove;
    case kKeyNext: target = start < 0 ? 0 : std::int64_t{start} + Page(info) - 1; return KeyTarget::kMove;
    case kKeyEnd: target = info.nItems - 1; return KeyTarget::kMove;
    case kKeyHome: target = 0; return KeyTarget::kMove;
    case VK_UP: target = start < 0 ? 0 : std::int64_t{start} - 1; return KeyTarget::kMove;
    case VK_DOWN: target = start < 0 ? 0 : std::int64_t{start} + 1; return KeyTarget::kMove;
    case VK_LEFT:
      if (!multiColumn) return KeyTarget::kNone;
      // In the first column there is nothing to the left, so the key is dropped instead of being
      // clamped to item 0. With 10 rows, item 3 stays put and item 13 goes to 3.
      if (start >= 0 && start < rows) return KeyTarget::kNone;
      target = start < 0 ? 0 : std::int64_t{start} - rows;
      return KeyTarget::kMove;
    case VK_RIGHT:
      if (!multiColumn) return KeyTarget::kNone;
      target = start < 0 ? 0 : std::int64_t{start} + rows;
      return KeyTarget::kMove;
    default: return KeyTarget::kNone;
  }
}

// The selection a key makes at the target; whether it changed.
bool KeySelect(HWND list, _CCLISTINFO& info, UINT key, int target) {
  if (!listbox::IsExtended(info)) return SelectSingle(info, target);
  const bool shift = ShiftHeld();
  if (info.idAddModeTimer == 0) {
    // Outside the add mode Shift stretches the block from the anchor, which stays where it is so
    // that further keys can grow or shrink the same block.
    if (shift && info.iAnchor >= 0) return LW_SetExclusiveBlockSelection(list, &info, info.iAnchor, target);
    return SelectAlone(list, info, target);
  }
  if (!shift) {
    // In add mode a plain navigation key moves the caret only; Space toggles the item and makes it
    // the anchor of a new range.
    if (key != VK_SPACE) return false;
    info.iAnchor = target;
    info.iRangeEnd = -1;
    return Toggle(info, target);
  }
  if (info.iAnchor < 0) return false;
  bool changed = false;
  if (info.iRangeEnd >= 0) {
    const int low = std::min(info.iAnchor, info.iRangeEnd);
    const int high = std::max(info.iAnchor, info.iRangeEnd);
    for (int index = low; index <= high; ++index) {
      // Clears the range made by the previous Shift key but spares the anchor, whose state is read
      // next and given to the new range. With a selected anchor 4, an old end 8 and a target 6,
      // items 5 to 8 are cleared and then 4 to 6 selected.
      if (index != info.iAnchor) changed |= listbox::SetItemSelected(info, index, false);
    }
  }
  const bool anchorSelected = (info.pItems[info.iAnchor].state & kListItemSelected) != 0;
  for (int index = std::min(info.iAnchor, target); index <= std::max(info.iAnchor, target); ++index) {
    changed |= listbox::SetItemSelected(info, index, anchorSelected);
  }
  info.iRangeEnd = target;
  return changed;
}

}  // namespace

bool LW_SetExclusiveBlockSelection(HWND, _CCLISTINFO* info, int a, int b) {
  if (info == nullptr) return false;
  const int low = std::min(a, b);
  const int high = std::max(a, b);
  bool changed = false;
  for (int index = 0; index < info->nItems; ++index) {
    // Items outside the block are cleared in the same pass, and the order of a and b does not
    // matter.
    changed |= listbox::SetItemSelected(*info, index, index >= low && index <= high);
  }
  return changed;
}

void LW_StopAddMode(HWND list, _CCLISTINFO* info) {
  if (info == nullptr || info->idAddModeTimer == 0) return;
  KillTimer(list, kListAddModeTimer);
  info->idAddModeTimer = 0;
  info->fCaretBlinkOff = 0;
  listbox::RedrawItem(*info, info->iCaret);
}

void LW_AddModeTick(_CCLISTINFO* info) {
  if (info == nullptr || info->idAddModeTimer == 0) return;
  info->fCaretBlinkOff = info->fCaretBlinkOff != 0 ? 0 : 1;
  listbox::RedrawItem(*info, info->iCaret);
}

int LW_LButtonDown(HWND list, _CCLISTINFO* info, WPARAM wParam, LPARAM lParam) {
  if (info == nullptr) return 0;
  if (GetFocus() != list) {
    SetFocus(list);
    // The owner may have destroyed the list while it heard of the focus.
    if (!IsWindow(list)) return 0;
  }
  // Looked up before the add mode is stopped, so a press on no item leaves caret, selection and
  // add mode as they were.
  const int item = ItemAt(*info, lParam);
  if (item < 0) return 0;
  LW_StopAddMode(list, info);
  listbox::RedrawItem(*info, info->iCaret);
  MoveCaret(*info, item);
  bool changed = false;
  if (listbox::IsExtended(*info)) {
    const bool shift = (wParam & MK_SHIFT) != 0;
    if (shift && info->iAnchor >= 0) {
      changed = LW_SetExclusiveBlockSelection(list, info, info->iAnchor, item);
    } else if (!shift && (wParam & kListToggleKey) != 0) {
      Toggle(*info, item);
      changed = true;
    } else {
      changed = SelectAlone(list, *info, item);
    }
  } else {
    changed = SelectSingle(*info, item);
  }
  if (changed) NotifyChange(list, *info);
  return 0;
}

int LW_KeyDown(HWND list, _CCLISTINFO* info, UINT key, LPARAM) {
  if (info == nullptr) return 0;
  const bool plainList = !listbox::IsExtended(*info) && !listbox::IsMultiple(*info);
  // Without a caret, a single-selection list starts from its selected item; the other modes start
  // from none, and most moves then go to item 0.
  int start = info->iCaret >= 0 ? info->iCaret : (plainList ? info->iSel : -1);
  if ((info->dwStyle & LBS_WANTKEYBOARDINPUT) != 0) {
    const HWND owner = listbox::Owner(list, *info);
    if (owner != nullptr) {
      const LRESULT answer = SendMessageA(owner, WM_VKEYTOITEM, key & 0xFFFF, reinterpret_cast<LPARAM>(list));
      // The window is tested before info is used again, because the owner can destroy the list
      // while it answers.
      if (!IsWindow(list) || answer == kOwnerHandledKey) return 0;
      if (answer >= 0) start = static_cast<int>(std::min<LRESULT>(answer, INT_MAX));
    }
  }
  if (key == VK_RETURN) {
    listbox::Notify(list, *info, LBN_DBLCLK);
    return 0;
  }
  if (key == kKeyF8) {
    // Shift+F8 switches the add mode on or off. Only an extended list can enter it, but one
    // already in it can leave whatever its style.
    if (!ShiftHeld() || (!listbox::IsExtended(*info) && info->idAddModeTimer == 0)) return 0;
    if (info->idAddModeTimer != 0) LW_StopAddMode(list, info);
    else StartAddMode(list, *info);
    return 0;
  }
  std::int64_t wanted = 0;
  if (Target(*info, key, start, wanted) != KeyTarget::kMove) return 0;
  // Keeps the clamp below valid: for an empty list its upper bound would be -1, below the lower
  // one.
  if (info->nItems == 0) return 0;
  const int target = static_cast<int>(std::clamp<std::int64_t>(wanted, 0, info->nItems - 1));
  if (!listbox::LW_EnsureVisible(*info, target)) return 0;
  MoveCaret(*info, target);
  const bool changed = KeySelect(list, *info, key, target);
  const bool navigation = key != VK_SPACE;
  // A navigation key in a multiple or extended list is reported even when the selection stayed the
  // same, as when only the caret moved in add mode.
  if (changed || (navigation && !plainList)) NotifyChange(list, *info);
  return 0;
}
