/*
 * Shows one picture at a time from a list of items, with a button at each side to step through
 * them. The window's extra bytes hold the state: count, current index, item array, item size,
 * buttons and text builder. Keys and buttons are both turned into WM_VSCROLL, and Move either
 * jumps to the target or starts a transition to it. Items are added with LB_ADDSTRING, and while
 * there are any the current index is valid; it is -1 once the list has been emptied. Pictures are
 * freed only on kSpinListReleasePictures, which must come before the list is emptied or destroyed.
 */
#include "spin_list.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinInput.h"
#include "WinMemory.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "ctt_main.h"
#include "dib.h"

extern HINSTANCE hInstDll;

namespace {

constexpr UINT kSpinListClassStyle = CS_GLOBALCLASS | CS_PARENTDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
// Room for nine 32-bit values, reached through Long and SetLong. They start at zero, which for the
// current index would mean the first item, so Create sets that one to -1.
constexpr int kSpinListExtraBytes = 36;
constexpr DWORD kButtonStyle = 0x50001080;  // child, visible, push-like, bitmap
// The item array grows by blocks of 32 pointers.
constexpr int kItemsPerBlock = 32;
// Used both for the first allocation and as the unit of growth; RoomForOneMore relies on the array
// being a whole number of these blocks.
constexpr SIZE_T kItemBlockBytes = kItemsPerBlock * sizeof(_SPINLIST_ITEM*);
constexpr int kPageStep = 10;
constexpr COLORREF kFrameColour = 0x2437F23;
constexpr int kFramePenWidth = 3;

// Width goes in the low word and height in the high word, so 120 by 20 is stored as 0x00140078.
// The step through DWORD avoids sign extension, and neither side may exceed 16 bits.
LONG_PTR SizeLong(int width, int height) { return static_cast<LONG_PTR>(static_cast<DWORD>(MAKELONG(width, height))); }

// The default look of named items.
constexpr int kNamedFontWidth = 8;
constexpr int kNamedFontHeight = 10;
constexpr int kNamedPatternWidth = 16;
constexpr int kNamedPatternHeight = 20;
constexpr int kNamedFillIndex = 38;

LONG_PTR Long(HWND control, SpinListLong index) { return getWindowLongOffset(control, 0, index); }
void SetLong(HWND control, SpinListLong index, LONG_PTR value) { setWindowLongOffset(control, 0, index, value); }

int Count(HWND control) { return static_cast<int>(Long(control, kSpinLongCount)); }
int Current(HWND control) { return static_cast<int>(Long(control, kSpinLongCurrent)); }
_SPINLIST_ITEM** Items(HWND control) { return reinterpret_cast<_SPINLIST_ITEM**>(Long(control, kSpinLongItems)); }

void Notify(HWND control, WORD code) {
  // Sent, not posted, so the parent has dealt with the change before the caller goes on.
  SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

bool HasBorder(HWND control) { return (GetWindowLongA(control, GWL_STYLE) & WS_BORDER) != 0; }

int CallbackBorderWidth() {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  return defaults != nullptr ? defaults->callbackBorderWidth : 0;
}

// ---- Items ------------------------------------------------------------

bool NewItemArray(HWND control) {
  // GHND asks for zero-filled memory, so slots not used yet are null. On failure the stored array
  // is null, and RoomForOneMore then refuses every add.
  const HGLOBAL block = GlobalAlloc(GHND, kItemBlockBytes);
  SetLong(control, kSpinLongItems, reinterpret_cast<LONG_PTR>(block));
  return block != nullptr;
}

// Frees the records and the array but not the pictures they point to. The count is left as it was,
// so the caller must set it to 0 before anything walks the list again.
void FreeItemRecords(HWND control) {
  _SPINLIST_ITEM** items = Items(control);
  if (items == nullptr) return;
  for (int i = 0; i < Count(control); ++i) GlobalFree(items[i]);
  GlobalFree(items);
  SetLong(control, kSpinLongItems, 0);
}

void EmptyList(HWND control) {
  // Any transition is ended before the records are freed.
  EndTransitionOf(control, false);
  FreeItemRecords(control);
  SetLong(control, kSpinLongCount, 0);
  SetLong(control, kSpinLongCurrent, -1);
  if (!NewItemArray(control)) MessageBoxA(nullptr, "SpinList clear fail!", "error", MB_OK);
}

void ReleasePictures(HWND control) {
  EndTransitionOf(control, false);
  for (int i = 0; i < Count(control); ++i) {
    _SPINLIST_ITEM* item = Items(control)[i];
    // How a picture is freed depends on the item's kind: a sender's picture is a global block that
    // is unlocked and freed, while a named item's goes through dibDelete. For other kinds the
    // pointer is just dropped.
    if (item->nKind == kSpinListSenderDib && item->pDib != nullptr) {
      GlobalUnlock(item->pDib);
      // GlobalFree returns null on success and the handle on failure.
      if (GlobalFree(item->pDib) != nullptr) MessageBoxA(nullptr, "GlobalFree Error", "SPINLIST", MB_OK);
    } else if (item->nKind == kSpinListNamedItem) {
      dibDelete(item->pDib);
    }
    item->pDib = nullptr;
  }
  EmptyList(control);
}

CTTBUILDSTRUCT* NamedItemBuilder(HWND control) {
  auto* builder = reinterpret_cast<CTTBUILDSTRUCT*>(Long(control, kSpinLongBuilder));
  // A builder is made only for the first named item and then kept. One installed earlier through
  // SetBuilder is used as it is, without the font and pattern set below.
  if (builder != nullptr) return builder;
  builder = cttCreateBuildStruct();
  if (builder == nullptr) return nullptr;
  cttSetMat(&builder->matrix, 1.0, 1.0, 0.0, 0.0);
  // The rectangle is fixed at the item size of this moment; MakeItemStringBmp corrects pictures
  // that come out at another size.
  builder->rect = RECT{0, 0, SpinListItemWidth(control), SpinListItemHeight(control)};
  const HFONT font = cttSetBuilderFont(builder, "Courier New", kNamedFontWidth, kNamedFontHeight, 400, 0, 0, 0);
  if (font != nullptr) DeleteObject(font);
  cttSetBuilderCharDib(builder, kNamedPatternWidth, kNamedPatternHeight, kNamedFillIndex);
  SetLong(control, kSpinLongBuilder, reinterpret_cast<LONG_PTR>(builder));
  return builder;
}

// The name drawn into a picture of the item size (null when it cannot be
// drawn).
BITMAPINFOHEADER* MakeItemStringBmp(HWND control, const char* name) {
  CTTBUILDSTRUCT* builder = NamedItemBuilder(control);
  if (builder == nullptr) return nullptr;
  BITMAPINFOHEADER* picture = cttBuilderStringRect(builder, name);
  const int width = SpinListItemWidth(control);
  const int height = SpinListItemHeight(control);
  // Exactly one picture is handed back: when the size differs, the resized one replaces the first,
  // which is freed here. If the result is null, the item is still added, and PaintListItem skips
  // it.
  if (picture != nullptr && (picture->biWidth != width || picture->biHeight != height)) {
    BITMAPINFOHEADER* centred = cttResizeDib(picture, width, height);
    cttFreeDib(picture);
    picture = centred;
  }
  return picture;
}

// Makes room for one more item pointer; false when the array cannot grow.
bool RoomForOneMore(HWND control) {
  const int count = Count(control);
  if (Items(control) == nullptr) return false;
  // The array is full only when the count is a non-zero multiple of 32. At 32 items it grows to 32
  // / 32 + 1 = 2 blocks, or 64 pointers, and the next growth comes at 64.
  if (count == 0 || count % kItemsPerBlock != 0) return true;
  const SIZE_T bytes = (static_cast<SIZE_T>(count) / kItemsPerBlock + 1) * kItemBlockBytes;
  // The block may move, so the result replaces the stored one. If the call fails, the old array is
  // still valid and still stored, and the list keeps its items.
  const HGLOBAL grown = GlobalReAlloc(Items(control), bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (grown == nullptr) {
    MessageBoxA(nullptr, "SpinList Reallocation fail!", "error", MB_OK);
    return false;
  }
  SetLong(control, kSpinLongItems, reinterpret_cast<LONG_PTR>(grown));
  return true;
}

// Copies the sender's record but only the pointer to its picture, so the sender must keep that
// picture alive while the item is listed. The answer is the new count, not an index: the first
// item gives 1, and a failure gives -1.
LRESULT AddItem(HWND control, const _SPINLIST_ITEM* given) {
  if (given == nullptr) return -1;
  if (!RoomForOneMore(control)) return -1;
  auto* record = static_cast<_SPINLIST_ITEM*>(GlobalAlloc(GHND, sizeof(_SPINLIST_ITEM)));
  if (record == nullptr) return -1;
  *record = *given;
  // Ends the name within its array whatever the sender supplied, because the searches, the sort
  // and LB_GETTEXT all read it as a terminated string.
  record->szName[sizeof record->szName - 1] = 0;
  if (record->nKind == kSpinListNamedItem && record->pDib == nullptr) {
    record->pDib = MakeItemStringBmp(control, record->szName);
  }
  // PaintListItem draws with DIB_PAL_COLORS, which takes the colour table as palette indices, so
  // the table is prepared when the item is added.
  dibColorsToIndices(record->pDib);
  const int count = Count(control);
  Items(control)[count] = record;
  SetLong(control, kSpinLongCount, count + 1);
  // The first item added to an empty list becomes the current one and is painted at once, without
  // a notification.
  if (Current(control) == -1) {
    SetLong(control, kSpinLongCurrent, 0);
    PaintListItem(nullptr, control, 0);
  }
  return count + 1;
}

// ---- Moving -----------------------------------------------------------

void ShowAtOnce(HWND control, int index) {
  // The transition is ended before the index changes, so that it can't go on over the new item.
  // The parent is not told; callers that need that call Notify afterwards.
  EndTransitionOf(control, false);
  SetLong(control, kSpinLongCurrent, index);
  PaintListItem(nullptr, control, index);
}

// Line steps wrap round and page steps stop at the ends. With 25 items, a line up from 0 goes to
// 24, a page down from 12 goes to 22, and another one stops at 24.
int MoveTarget(WORD code, int current, int count) {
  switch (code) {
    case SB_LINEUP: return current == 0 ? count - 1 : current - 1;
    case SB_LINEDOWN: return current == count - 1 ? 0 : current + 1;
    case SB_PAGEUP: return current - kPageStep <= 0 ? 0 : current - kPageStep;
    case SB_PAGEDOWN: return current + kPageStep >= count - 1 ? count - 1 : current + kPageStep;
    case SB_TOP: return 0;
    case SB_BOTTOM: return count - 1;
    default: return current;
  }
}

void Move(HWND control, WORD code) {
  const int count = Count(control);
  const int current = Current(control);
  if (count == 0) return;
  const int target = MoveTarget(code, current, count);
  // With a single item every code leads back to it, so nothing is painted or reported.
  if (target == current) return;
  if (code == SB_TOP || code == SB_BOTTOM) {
    ShowAtOnce(control, target);
    Notify(control, kSpinListChanged);
    return;
  }
  // The new index is stored before the transition starts. This path sends no notification itself;
  // the window procedure sends one when kSpinListNotifyTimer fires.
  SetLong(control, kSpinLongCurrent, target);
  PaintItemTransition(control, current, target);
}

bool StartsWith(const _SPINLIST_ITEM* item, int letter) {
  // The letter must already be lower case. The cast keeps characters above 127 from reaching
  // tolower as negative numbers, which it doesn't accept.
  return std::tolower(static_cast<unsigned char>(item->szName[0])) == letter;
}

void SelectByLetter(HWND control, WPARAM character) {
  const int current = Current(control);
  // The limit of 0xFF comes first because isalpha is defined only for values that fit an unsigned
  // char, and for EOF.
  if (character > 0xFF || !std::isalpha(static_cast<int>(character)) || current < 0) return;
  const int letter = std::tolower(static_cast<int>(character));
  const int count = Count(control);
  _SPINLIST_ITEM** items = Items(control);
  int found = -1;
  // Repeating a letter walks through neighbours that share it. With Ash, Beech, Birch and Cedar,
  // pressing B from Ash finds Beech, then Birch, then Beech again, because Cedar breaks the run
  // and the search restarts at the top.
  if (current + 1 < count && StartsWith(items[current], letter) && StartsWith(items[current + 1], letter)) {
    found = current + 1;
  } else {
    for (int i = 0; i < count && found < 0; ++i) {
      if (StartsWith(items[i], letter)) found = i;
    }
  }
  if (found < 0) return;
  ShowAtOnce(control, found);
  Notify(control, kSpinListChanged);
}

// Compares whole names without regard to case and returns the first match. LB_FINDSTRING ends up
// here, so a prefix finds nothing and the start index in wParam is ignored.
int FindByName(HWND control, const char* name) {
  if (name == nullptr || *name == 0 || Items(control) == nullptr) return -1;
  for (int i = 0; i < Count(control); ++i) {
    if (strcasecmp(Items(control)[i]->szName, name) == 0) return i;
  }
  return -1;
}

int ItemCompareAscending(const void* a, const void* b) {
  // The array holds pointers, so qsort passes pointers to pointers, and each has to be followed
  // once to reach a record.
  return strcasecmp((*static_cast<_SPINLIST_ITEM* const*>(a))->szName,
                    (*static_cast<_SPINLIST_ITEM* const*>(b))->szName);
}
int ItemCompareDescending(const void* a, const void* b) { return ItemCompareAscending(b, a); }

// An order of 0 sorts upwards and 1 downwards; any other order, or fewer than two items, answers
// -1 and changes nothing. The last parameter decides what is current afterwards: the same index,
// the first item, or the item that was current before.
LRESULT Sort(HWND control, WPARAM order, LPARAM follow) {
  const int count = Count(control);
  if (count < 2 || order > 1) return -1;
  EndTransitionOf(control, false);
  char remembered[sizeof(_SPINLIST_ITEM::szName)] = {};
  if (const _SPINLIST_ITEM* current = SpinListItem(control, Current(control))) {
    // The name has to be copied before the sort, since afterwards the old index may hold another
    // item.
    std::memcpy(remembered, current->szName, sizeof remembered);
  }
  std::qsort(Items(control), count, sizeof(_SPINLIST_ITEM*), order == 0 ? ItemCompareAscending : ItemCompareDescending);
  // The index stays but may now belong to another item. Nothing is repainted here.
  if (follow == kSpinListSortKeepIndex) return Current(control);
  if (follow == kSpinListSortFirst) {
    ShowAtOnce(control, 0);
    return 0;
  }
  // If several items share the name, the first of them becomes current. An empty name is never
  // found, so such an item leads to the -1 below.
  const int index = FindByName(control, remembered);
  if (index < 0) {
    PaintListItem(nullptr, control, Current(control));
    return -1;
  }
  ShowAtOnce(control, index);
  return index;
}

// ---- Window -----------------------------------------------------------

RECT InnerRect(HWND control) {
  RECT rect{};
  GetClientRect(control, &rect);
  // WM_NCCALCSIZE has already taken one border width off each side of the client area. This takes
  // a second one, which is why ResizeToItemSize adds two.
  if (HasBorder(control)) InflateRect(&rect, -CallbackBorderWidth(), -CallbackBorderWidth());
  return rect;
}

void Layout(HWND control) {
  const RECT inner = InnerRect(control);
  const int width = inner.right - inner.left;
  const int height = inner.bottom - inner.top;
  constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(reinterpret_cast<HWND>(Long(control, kSpinLongLeftButton)), nullptr, inner.left, inner.top,
               kSpinListButtonWidth, height, kFlags);
  SetWindowPos(reinterpret_cast<HWND>(Long(control, kSpinLongRightButton)), nullptr, width - (kSpinListButtonWidth - 1),
               inner.top, kSpinListButtonWidth, height, kFlags);
  const int itemWidth = width - 2 * kSpinListButtonWidth;
  // The item size is whatever the buttons leave free, so each WM_SIZE overwrites the size stored
  // before.
  SetLong(control, kSpinLongItemSize, SizeLong(itemWidth, height));
}

// The window keeps its place in the parent's client area and takes the
// item size plus the two buttons (and the border).
void ResizeToItemSize(HWND control, int width, int height) {
  // Refused once there are items, because their pictures may have been made for the present size.
  if (Count(control) != 0) return;
  SetLong(control, kSpinLongItemSize, SizeLong(width, height));
  RECT rect{};
  guiControlRectWithinParent(control, &rect);
  rect.right = rect.left + width + 2 * kSpinListButtonWidth;
  rect.bottom = rect.top + height;
  // With a border width of 2, the window becomes 8 wider than the item and buttons. WM_NCCALCSIZE
  // takes off 4 and InnerRect another 4, so Layout arrives at the requested item width again.
  if (HasBorder(control)) InflateRect(&rect, 2 * CallbackBorderWidth(), 2 * CallbackBorderWidth());
  Wyndle::MoveWindow(control, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

LRESULT Create(HWND control) {
  SetLong(control, kSpinLongCount, 0);
  SetLong(control, kSpinLongCurrent, -1);
  // The buttons start with no size at all; Layout gives them their place at the first WM_SIZE.
  for (const int id : {kSpinListLeftButtonId, kSpinListRightButtonId}) {
    const HWND button = CreateWindowExA(0, "CGUIBMPButton", nullptr, kButtonStyle, 0, 0, 0, 0, control,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), hInstDll, nullptr);
    SetLong(control, id == kSpinListLeftButtonId ? kSpinLongLeftButton : kSpinLongRightButton,
            reinterpret_cast<LONG_PTR>(button));
  }
  // Creation goes on even without an array. The control then exists, but each LB_ADDSTRING answers
  // -1.
  if (!NewItemArray(control)) MessageBoxA(nullptr, "SpinList allocation fail!", "error", MB_OK);
  return 0;
}

void Destroy(HWND control) {
  EndTransitionOf(control, false);
  FreeItemRecords(control);
  SetLong(control, kSpinLongCount, 0);
  auto* builder = reinterpret_cast<CTTBUILDSTRUCT*>(Long(control, kSpinLongBuilder));
  // Only a builder carrying the kCttBuilderOwned flag is freed. For one without it, just the
  // reference is dropped.
  if (builder != nullptr && (builder->flags & kCttBuilderOwned) != 0) cttFreeBuildStruct(builder);
  SetLong(control, kSpinLongBuilder, 0);
}

void PaintFrame(HWND control) {
  // A window context covers the border as well, and its origin is the window's own corner, hence
  // the rectangle starting at 0, 0.
  const HDC dc = GetWindowDC(control);
  RECT window{};
  GetWindowRect(control, &window);
  RECT rect{0, 0, window.right - window.left, window.bottom - window.top};
  const HPEN pen = CreatePen(PS_SOLID, kFramePenWidth, kFrameColour);
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  // The hollow brush makes Rectangle draw only the outline and leaves the item and buttons alone.
  const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  // DrawFocusRect inverts pixels, so drawing it twice in one place would erase it. The solid frame
  // drawn just before covers the earlier focus lines, which lets both rectangles start afresh on
  // each call.
  if (GetFocus() == control) {
    DrawFocusRect(dc, &rect);
    InflateRect(&rect, -1, -1);
    DrawFocusRect(dc, &rect);
  }
  SelectObject(dc, oldBrush);
  // The pen must be out of the context before it is deleted.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  ReleaseDC(control, dc);
}

LRESULT HitTest(HWND control, LPARAM lParam) {
  RECT window{};
  GetWindowRect(control, &window);
  // The words are read as signed because screen coordinates are negative on a monitor left of or
  // above the primary one.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (point.x >= window.right) return HTBORDER;
  // The whole window rectangle counts as client area, including the border, so clicks on the frame
  // arrive as ordinary mouse messages.
  return Wyndle::PtInRect(&window, point) ? HTCLIENT : HTNOWHERE;
}

bool OutsideHit(WPARAM hit) { return hit == HTBORDER || hit == HTNOWHERE; }

LRESULT NonClientMouse(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only hits that HitTest placed outside the window are handled. Moves are passed to the window
  // stored in kSpinLongMouseWindow if there is one, a press takes the capture, and a release or
  // double click gives it up.
  if (!OutsideHit(wParam)) return 0;
  if (message == WM_NCMOUSEMOVE) {
    const auto target = reinterpret_cast<HWND>(Long(control, kSpinLongMouseWindow));
    if (target != nullptr) SendMessageA(target, message, wParam, lParam);
  } else if (message == WM_NCLBUTTONDOWN) {
    guiSetCapture(control);
  } else {
    guiReleaseCapture();
  }
  return 0;
}

LRESULT KeyDown(HWND control, WPARAM key, LPARAM lParam) {
  WORD code = 0xFFFF;
  switch (key) {
    case VK_TAB: guiKeydownResponse(control, VK_TAB, lParam); return 0;
    case VK_ESCAPE:
      SendMessageA(GetParent(control), WM_KEYDOWN, key, lParam);
      return DefWindowProcA(control, WM_KEYDOWN, key, lParam);
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    case VK_LEFT:
    case VK_UP: code = SB_LINEUP; break;
    case VK_RIGHT:
    case VK_DOWN: code = SB_LINEDOWN; break;
    default: return DefWindowProcA(control, WM_KEYDOWN, key, lParam);
  }
  // Sent to the control itself, so keys and buttons share the same path through Move.
  SendMessageA(control, WM_VSCROLL, code, 0);
  return 0;
}

LRESULT ButtonCommand(HWND control, WPARAM wParam) {
  SetFocus(control);
  const int id = LOWORD(wParam);
  if (id == kSpinListRightButtonId || id == kSpinListRightButtonId + 1) {
    // Cancels a notification still waiting from an earlier step, so that it doesn't go out while
    // the next one begins.
    KillTimer(control, kSpinListNotifyTimer);
    SendMessageA(control, WM_VSCROLL, SB_LINEDOWN, 0);
  } else if (id == kSpinListLeftButtonId || id == kSpinListLeftButtonId + 3) {
    KillTimer(control, kSpinListNotifyTimer);
    SendMessageA(control, WM_VSCROLL, SB_LINEUP, 0);
  }
  return 1;
}

LRESULT SetBuilder(HWND control, LPARAM lParam) {
  auto* builder = reinterpret_cast<CTTBUILDSTRUCT*>(lParam);
  if (builder == nullptr || builder->size == 0) return 0;
  // The earlier builder is returned, not freed, so it is the caller's to deal with. An answer of 0
  // means either that there was none or that the new one was refused.
  const LONG_PTR previous = Long(control, kSpinLongBuilder);
  SetLong(control, kSpinLongBuilder, lParam);
  return previous;
}

LRESULT Paint(HWND control) {
  PAINTSTRUCT paint{};
  // Called even for an empty list, because BeginPaint validates the window; otherwise WM_PAINT
  // would keep coming.
  const HDC dc = BeginPaint(control, &paint);
  if (Current(control) >= 0) PaintListItem(dc, control, Current(control));
  EndPaint(control, &paint);
  return 0;
}

LRESULT ListMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  const int count = Count(control);
  const int index = static_cast<int>(wParam);
  switch (message) {
    case LB_ADDSTRING: return AddItem(control, reinterpret_cast<const _SPINLIST_ITEM*>(lParam));
    case LB_SETCURSEL:
      // The comparison is unsigned, so -1 becomes a huge number and is ignored like any index past
      // the end. A valid index is shown without notifying the parent.
      if (wParam < static_cast<WPARAM>(count)) ShowAtOnce(control, index);
      return DefWindowProcA(control, message, wParam, lParam);
    case LB_GETTEXT: {
      const _SPINLIST_ITEM* item = SpinListItem(control, wParam < static_cast<WPARAM>(count) ? index : -1);
      // Returns a pointer to the name inside the record instead of copying it to lParam. It is
      // valid only until the list is emptied or destroyed.
      return item != nullptr ? reinterpret_cast<LRESULT>(item->szName) : 0;
    }
    case LB_GETCURSEL: return Current(control);
    case LB_GETCOUNT: return count;
    case LB_FINDSTRING: return FindByName(control, reinterpret_cast<const char*>(lParam));
    default: return -1;  // LB_DELETESTRING, LB_SETSEL
  }
}

}  // namespace

_SPINLIST_ITEM* SpinListItem(HWND control, int index) {
  _SPINLIST_ITEM** items = Items(control);
  // Checks the index for its callers, so they may pass -1 or an outdated index and get null.
  if (items == nullptr || index < 0 || index >= Count(control)) return nullptr;
  return items[index];
}

int SpinListItemWidth(HWND control) { return LOWORD(Long(control, kSpinLongItemSize)); }
int SpinListItemHeight(HWND control) { return HIWORD(Long(control, kSpinLongItemSize)); }

void PaintListItem(HDC dc, HWND control, int index) {
  const _SPINLIST_ITEM* item = SpinListItem(control, index);
  if (item == nullptr || item->pDib == nullptr) return;
  const HDC target = dc != nullptr ? dc : GetDC(control);
  // The picture holds palette indices: the game's palette unless the
  // parent selects another as it prepares the context.
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  const HPALETTE previous =
      defaults != nullptr && defaults->palette != nullptr ? guiSelRealizeAppPalette(target, nullptr, defaults->palette)
                                                          : nullptr;
  // The parent may prepare the context here, after the default palette is in place, so its own
  // choice wins. The brush it returns is not used.
  SendMessageA(GetParent(control), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(target),
               reinterpret_cast<LPARAM>(control));
  BITMAPINFOHEADER* picture = item->pDib;
  // The item size, cut to the picture so that nothing past it is read.
  const int width = std::min(SpinListItemWidth(control), static_cast<int>(picture->biWidth));
  const int height = std::min(SpinListItemHeight(control), static_cast<int>(picture->biHeight));
  if (width > 0 && height > 0) {
    // Rows of a bottom-up picture count from the bottom, so the offset keeps its top part. A
    // picture 30 high in an item 20 high starts at row 10 and loses its lowest 10 rows.
    StretchDIBits(target, kSpinListItemLeft, kSpinListItemTop, width, height, 0, picture->biHeight - height, width,
                  height, dibPixelBase(picture), reinterpret_cast<const BITMAPINFO*>(picture), DIB_PAL_COLORS, SRCCOPY);
  }
  // The old palette goes back before the context is released, and also when the context belongs to
  // the caller.
  if (previous != nullptr) SelectPalette(target, previous, FALSE);
  if (dc == nullptr) ReleaseDC(control, target);
}

LRESULT CALLBACK SpinListWndProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return Create(control);
    case WM_DESTROY: Destroy(control); break;
    case WM_SIZE: Layout(control); break;
    case WM_PAINT: return Paint(control);
    case WM_MOUSEACTIVATE:
      InvalidateRect(control, nullptr, FALSE);
      SetFocus(control);
      break;
    case WM_LBUTTONDOWN: SetFocus(control); break;
    case WM_KILLFOCUS:
      // wParam names the window that gets the focus. If it is this control, the frame needs no
      // repaint.
      if (reinterpret_cast<HWND>(wParam) == control) break;
      [[fallthrough]];
    // Posted so that the focus change is complete when PaintFrame asks GetFocus whether to draw
    // the focus lines.
    case WM_SETFOCUS: PostMessageA(control, WM_NCPAINT, 0, 0); break;
    case WM_NCCALCSIZE: {
      // Both forms of this message have the proposed window rectangle at the start of lParam, so
      // wParam needs no check.
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (rect != nullptr && HasBorder(control)) InflateRect(rect, -CallbackBorderWidth(), -CallbackBorderWidth());
      return WVR_REDRAW;
    }
    case WM_NCPAINT: PaintFrame(control); return 0;
    case WM_NCHITTEST: return HitTest(control, lParam);
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK: return NonClientMouse(control, message, wParam, lParam);
    // Without these flags a dialog would use the arrow keys to move between controls and they
    // would not reach KeyDown.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: return KeyDown(control, wParam, lParam);
    case WM_CHAR: SelectByLetter(control, wParam); break;
    case WM_COMMAND: return ButtonCommand(control, wParam);
    case WM_VSCROLL: Move(control, LOWORD(wParam)); return 0;
    case WM_TIMER:
      if (wParam == kSpinListNotifyTimer) {
        // Windows timers repeat, so the timer is stopped before the parent is told, which gives
        // one notification for each time it is set.
        KillTimer(control, kSpinListNotifyTimer);
        Notify(control, kSpinListChanged);
      }
      break;
    case LB_ADDSTRING:
    case LB_DELETESTRING:
    case LB_SETSEL:
    case LB_SETCURSEL:
    case LB_GETTEXT:
    case LB_GETCURSEL:
    case LB_GETCOUNT:
    case LB_FINDSTRING: return ListMessage(control, message, wParam, lParam);
    case kSpinListReleasePictures: ReleasePictures(control); break;
    // Unlike the message above, this drops the records without freeing their pictures, which suits
    // a sender that still holds them.
    case kSpinListEmpty: EmptyList(control); break;
    case kSpinListSort: return Sort(control, wParam, lParam);
    case kSpinListSetBuilder: return SetBuilder(control, lParam);
    case kSpinListSetItemSize: ResizeToItemSize(control, static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    default:
      if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        return SendMessageA(GetParent(control), message, wParam, lParam);
      }
      break;
  }
  return DefWindowProcA(control, message, wParam, lParam);
}

ATOM RegisterSpinList(HINSTANCE instance) {
  WNDCLASSA record{};
  record.style = kSpinListClassStyle;
  record.lpfnWndProc = SpinListWndProc;
  record.cbWndExtra = kSpinListExtraBytes;
  record.hInstance = instance;
  record.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
  record.hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
  record.lpszClassName = kSpinListClassName;
  // Answers 1 or 0, not the class atom, so the result can't be used to create windows; that takes
  // the class name.
  return RegisterClassA(&record) != 0 ? 1 : 0;
}
