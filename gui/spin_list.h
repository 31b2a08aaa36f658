// "CC20SpinList": one item of a list shown at a time as a picture between a
// left and a right arrow button. The arrows, the arrow and page keys and an
// item's first letter move to another item; the change is animated, the new
// item sliding or wiping in over a few timer-driven frames. Items are 8-bit
// packed DIBs given by the sender, or names the control renders into
// pictures with the text renderer. The control answers a subset of the
// list-box messages plus its own, and tells its parent when an animated
// change starts (0x5D) and when the current item has changed (0x5C).
#pragma once

#include <cstdint>

#include "Win32.h"
#include "WinBitmap.h"

constexpr const char* kSpinListClassName = "CC20SpinList";

// Styles choosing the transition (tested in this order); none of them: a
// horizontal slide.
constexpr LONG kSpinListVerticalSlide = 0x2000;
constexpr LONG kSpinListHorizontalWipe = 0x4000;
constexpr LONG kSpinListVerticalWipe = 0x8000;

// The arrow buttons' control ids; the ids 17 and 18 move as 16 and 15 do.
constexpr int kSpinListLeftButtonId = 15;
constexpr int kSpinListRightButtonId = 16;
constexpr int kSpinListButtonWidth = 16;
// Where an item's picture is drawn in the client area.
constexpr int kSpinListItemLeft = 16;
constexpr int kSpinListItemTop = 1;

// Private messages.
constexpr UINT kSpinListReleasePictures = 0x8640;  // frees every picture, then empties the list
constexpr UINT kSpinListEmpty = 0x8641;            // frees the records, count 0, current -1
constexpr UINT kSpinListSort = 0x8643;             // wParam 0 ascending, 1 descending; lParam 6, 7 or other
constexpr UINT kSpinListSetBuilder = 0x8644;       // lParam a CTTBUILDSTRUCT; the previous one
constexpr UINT kSpinListSetItemSize = 0x8645;      // wParam width, lParam height, only while empty
// Sorting: keep the index (whatever item sorted into it), or make item 0
// current; any other lParam follows the current item.
constexpr LPARAM kSpinListSortKeepIndex = 7;
constexpr LPARAM kSpinListSortFirst = 6;

// Notification codes (WM_COMMAND to the parent).
constexpr WORD kSpinListChanged = 0x5C;
constexpr WORD kSpinListAnimationStarted = 0x5D;

// Timers: the transition's frames, then the change notification.
constexpr UINT_PTR kSpinListFrameTimer = 1;
constexpr UINT_PTR kSpinListNotifyTimer = 2;

// The item kinds.
constexpr std::int32_t kSpinListSenderDib = 1;  // a movable global block of the sender's
constexpr std::int32_t kSpinListNamedItem = 3;  // drawn from the name when no picture is given

// An item as the sender passes it with LB_ADDSTRING; the control keeps its
// own copy.
struct _SPINLIST_ITEM {
  char szName[64];
  BITMAPINFOHEADER* pDib;
  std::int32_t nKind;
};

// The window longs of the control (each one a long of the extra bytes).
enum SpinListLong {
  kSpinLongLeftButton,
  kSpinLongRightButton,
  kSpinLongCurrent,
  kSpinLongCount,
  kSpinLongItems,
  kSpinLongItemSize,
  kSpinLongBuilder,
  kSpinLongMouseWindow,
};

// Registers the class with the GUI library's instance; 1 when registered.
ATOM RegisterSpinList(HINSTANCE instance);
LRESULT CALLBACK SpinListWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Draws the item's picture at its place with the given context, or one of
// the control's own when none is given; nothing for an index outside the
// list or an item without a picture.
void PaintListItem(HDC dc, HWND control, int index);
// The item record at the index, null outside the list.
_SPINLIST_ITEM* SpinListItem(HWND control, int index);
// The item size: low word width, high word height.
int SpinListItemWidth(HWND control);
int SpinListItemHeight(HWND control);

// Transitions (one at a time in the process). Starts animating the change
// from the old to the new item; a transition still running, on this control
// or another, is first ended: its new item painted whole, its context
// released and its change notified.
void PaintItemTransition(HWND control, int oldItem, int newItem);
// Ends the control's running transition, if it has one, painting its new
// item whole when asked.
void EndTransitionOf(HWND control, bool paintNewItem);
// Whether a transition runs, and on which control.
HWND SpinListAnimatingControl();
