/*
 * Places dialogs and controls by rectangle arithmetic, fits list-view columns to their window and
 * paints the dialog background. FixupLocation gathers the bounds and the visible board in screen
 * coordinates; FixupLocationWithin then tries a shift into the bounds, FitAround, and last a push
 * beside the board or the top-left corner. The helpers that spread controls work in the dialog's
 * client coordinates instead, so the two kinds of rectangle must not be mixed. For list views,
 * GetColumnsInfo has to fill the table before AlignColumns runs, because AlignColumns takes widths
 * and orders from the table and not from the view.
 */
#include "dialog_utilities.h"

#include <algorithm>
#include <cmath>

#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinRegions.h"
#include "WinServices.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "environment.h"
#include "list_view.h"
#include "win_main.h"

namespace {

// ---- Rectangles

RECT WorkArea() {
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

RECT ClientOnScreen(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  POINT topLeft{client.left, client.top}, bottomRight{client.right, client.bottom};
  ClientToScreen(window, &topLeft);
  ClientToScreen(window, &bottomRight);
  return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

LONG Width(const RECT& rect) { return rect.right - rect.left; }
LONG Height(const RECT& rect) { return rect.bottom - rect.top; }

// Rectangles that merely touch do not cover one another, and an empty one covers nothing, because
// IntersectRect then finds no area. The placements rely on this: a dialog whose bottom equals the
// board's top counts as clear.
bool Covers(const RECT& rect, const RECT& obstacle) {
  RECT common{};
  return IntersectRect(&common, &rect, &obstacle) != FALSE;
}

bool Inside(const RECT& rect, const RECT& bounds) {
  return rect.left >= bounds.left && rect.top >= bounds.top && rect.right <= bounds.right &&
         rect.bottom <= bounds.bottom;
}

void MoveTo(RECT& rect, LONG x, LONG y) { Wyndle::OffsetRect(&rect, x - rect.left, y - rect.top); }

// The free space on each side of the obstacle within the bounds (0 when
// negative).
struct Space {
  LONG above, left, right, below;
};

Space SpaceAround(const RECT& obstacle, const RECT& bounds) {
  return Space{std::max<LONG>(0, obstacle.top - bounds.top), std::max<LONG>(0, obstacle.left - bounds.left),
               std::max<LONG>(0, bounds.right - obstacle.right), std::max<LONG>(0, bounds.bottom - obstacle.bottom)};
}

// Moves the rectangle into the bounds edge by edge; whether it moved
// vertically and horizontally.
std::pair<bool, bool> BringInside(RECT& rect, const RECT& bounds) {
  bool vertical = false, horizontal = false;
  // The far edges come first and the near ones last, so a rectangle too large for the bounds ends
  // with its top and left visible. With bounds from 0 to 100, one at 20..150 is first shifted to
  // -30..100 and then to 0..130.
  if (rect.bottom > bounds.bottom) Wyndle::OffsetRect(&rect, 0, bounds.bottom - rect.bottom), vertical = true;
  if (rect.top < bounds.top) Wyndle::OffsetRect(&rect, 0, bounds.top - rect.top), vertical = true;
  if (rect.right > bounds.right) Wyndle::OffsetRect(&rect, bounds.right - rect.right, 0), horizontal = true;
  if (rect.left < bounds.left) Wyndle::OffsetRect(&rect, bounds.left - rect.left, 0), horizontal = true;
  return {vertical, horizontal};
}

// The current board as the user sees it, in screen coordinates.
RECT VisibleBoard(const RECT& bounds) {
  HWND boardWindow = nullptr;
  RECT board{};
  envGetCurrentBoardRect(&boardWindow, &board);
  if (boardWindow != nullptr) {
    POINT topLeft{board.left, board.top}, bottomRight{board.right, board.bottom};
    ClientToScreen(boardWindow, &topLeft);
    ClientToScreen(boardWindow, &bottomRight);
    board = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    // The result can be ignored: when nothing of the board shows, the rectangle is left empty, and
    // an empty board hinders no placement.
    RectVisibleInClient(boardWindow, &board);
  }
  RECT visible{};
  IntersectRect(&visible, &board, &bounds);
  return visible;
}

// Without a corner to go to: the rectangle moves off the board towards the
// side with more room, vertically and horizontally, staying in the bounds.
int MoveBesideBoard(RECT& rect, const RECT& board, const RECT& bounds) {
  // A push is made only while the rectangle still covers the board, so a vertical move that clears
  // it makes the sideways push unnecessary. Pulling back into the bounds may bring the overlap
  // back, which is why the sideways pass tests again.
  const Space space = SpaceAround(board, bounds);
  if (space.above > space.below) {
    if (Covers(rect, board)) Wyndle::OffsetRect(&rect, 0, board.top - rect.bottom);
    if (rect.top < bounds.top) Wyndle::OffsetRect(&rect, 0, bounds.top - rect.top);
  } else {
    if (Covers(rect, board)) Wyndle::OffsetRect(&rect, 0, board.bottom - rect.top);
    if (rect.bottom > bounds.bottom) Wyndle::OffsetRect(&rect, 0, bounds.bottom - rect.bottom);
  }
  if (space.left < space.right) {
    if (Covers(rect, board)) Wyndle::OffsetRect(&rect, board.right - rect.left, 0);
    if (rect.right > bounds.right) Wyndle::OffsetRect(&rect, bounds.right - rect.right, 0);
  } else {
    if (Covers(rect, board)) Wyndle::OffsetRect(&rect, board.left - rect.right, 0);
    if (rect.left < bounds.left) Wyndle::OffsetRect(&rect, bounds.left - rect.left, 0);
  }
  return Covers(rect, board) ? 0 : 1;
}

// ---- Spreading controls

struct ItemBox {
  HWND window;
  RECT rect;  // in the dialog's client coordinates
};

ItemBox ItemIn(HWND dialog, int id) {
  ItemBox item{GetDlgItem(dialog, id), {}};
  // A missing control keeps an empty rectangle, so it counts as width 0 in the spreading sums and
  // MoveItemTo passes it over.
  if (item.window == nullptr) return item;
  GetWindowRect(item.window, &item.rect);
  POINT topLeft{item.rect.left, item.rect.top}, bottomRight{item.rect.right, item.rect.bottom};
  ScreenToClient(dialog, &topLeft);
  ScreenToClient(dialog, &bottomRight);
  item.rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  return item;
}

BOOL MoveItemTo(const ItemBox& item, LONG left) {
  if (item.window == nullptr) return FALSE;
  return Wyndle::MoveWindow(item.window, left, item.rect.top, Width(item.rect), Height(item.rect), FALSE);
}

LONG DialogWidth(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  return Width(client);
}

// ---- List-view columns

int ColumnCount(const ListColumnRecord* table) {
  int count = 0;
  while (table != nullptr && table[count].words[0] != 0) ++count;
  return count;
}

LONG ColumnWidth(const ListColumnRecord& record) { return static_cast<LONG>(record.words[kColumnWidthWord]); }

}  // namespace

// ---------------------------------------------------------------------------
// Placing dialogs

int RectVisibleInClient(HWND window, RECT* rect) {
  if (rect == nullptr) return 0;
  // The clip narrows at each level, since a child shows only where its ancestors do. A hidden
  // window contributes an empty rectangle and so ends the walk with 0.
  for (HWND current = window; current != nullptr; current = GetParent(current)) {
    const LONG_PTR style = GetWindowLongA(current, GWL_STYLE);
    const RECT client = (style & WS_VISIBLE) != 0 ? ClientOnScreen(current) : RECT{};
    if (!IntersectRect(rect, rect, &client)) return 0;
    // The walk stops at the first window that is not a child, because GetParent would go on to its
    // owner, whose client area does not clip it.
    if ((style & WS_CHILD) == 0) break;
  }
  const RECT area = WorkArea();
  return IntersectRect(rect, rect, &area);
}

int FitAround(RECT* rect, const RECT* obstacle, const RECT* bounds) {
  if (rect == nullptr || obstacle == nullptr || bounds == nullptr) return 0;
  const RECT original = *rect;
  const Space space = SpaceAround(*obstacle, *bounds);
  // Every attempt starts from a copy of the original, and the caller's rectangle is written only
  // when the copy lies inside the bounds, so a failed attempt leaves no trace.
  const auto tryPlacement = [&](bool fits, auto&& place) {
    if (!fits) return false;
    RECT moved = original;
    place(moved);
    if (!Inside(moved, *bounds)) return false;
    *rect = moved;
    return true;
  };
  // The size is tested on one axis; on the other the rectangle keeps its place, and Inside rejects
  // it if it sticks out there. With bounds from 0 and the board's top at 100, a dialog at 50..130
  // covers the board and moves up to 20..100.
  if (tryPlacement(Height(original) <= space.above, [&](RECT& r) {
        if (r.top < bounds->top) Wyndle::OffsetRect(&r, 0, bounds->top - r.top);
        if (Covers(r, *obstacle)) Wyndle::OffsetRect(&r, 0, obstacle->top - r.bottom);
      })) {
    return 1;
  }
  if (tryPlacement(Width(original) <= space.left, [&](RECT& r) {
        if (r.left < bounds->left) Wyndle::OffsetRect(&r, bounds->left - r.left, 0);
        if (Covers(r, *obstacle)) Wyndle::OffsetRect(&r, obstacle->left - r.right, 0);
      })) {
    return 1;
  }
  if (tryPlacement(Width(original) <= space.right, [&](RECT& r) {
        if (r.right > bounds->right) Wyndle::OffsetRect(&r, bounds->right - r.right, 0);
        if (Covers(r, *obstacle)) Wyndle::OffsetRect(&r, obstacle->right - r.left, 0);
      })) {
    return 1;
  }
  if (tryPlacement(Height(original) <= space.below, [&](RECT& r) {
        if (r.bottom > bounds->bottom) Wyndle::OffsetRect(&r, 0, bounds->bottom - r.bottom);
        if (Covers(r, *obstacle)) Wyndle::OffsetRect(&r, 0, obstacle->bottom - r.top);
      })) {
    return 1;
  }
  return 0;
}

int FixupLocation(HWND window, RECT* rect, int toCorner) {
  if (rect == nullptr) return 0;
  RECT bounds = WorkArea();
  if (window != nullptr) {
    bounds = ClientOnScreen(window);
    RectVisibleInClient(window, &bounds);
  }
  const RECT board = VisibleBoard(bounds);
  return FixupLocationWithin(rect, toCorner, &bounds, &board);
}

int FixupLocationWithin(RECT* rect, int toCorner, const RECT* bounds, const RECT* board) {
  if (rect == nullptr || bounds == nullptr || board == nullptr) return 0;
  const RECT original = *rect;
  const auto [vertical, horizontal] = BringInside(*rect, *bounds);
  if (toCorner != 0 && vertical && horizontal) MoveTo(*rect, bounds->left, bounds->top);
  if (!Covers(*rect, *board)) return 1;
  *rect = original;
  if (FitAround(rect, board, bounds)) return 1;
  if (toCorner == 0) return MoveBesideBoard(*rect, *board, *bounds);
  // From the corner the dialog is inside on both axes if it fits at all, so FitAround can now
  // succeed where a position out of bounds made it fail before.
  MoveTo(*rect, bounds->left, bounds->top);
  if (FitAround(rect, board, bounds)) return 1;
  *rect = original;
  // Nothing clears the board, so an original position inside the bounds is kept, overlap included,
  // and one that sticks out goes to the corner.
  if (!Inside(*rect, *bounds)) MoveTo(*rect, bounds->left, bounds->top);
  return 0;
}

BOOL CenterItemHorizontally(HWND dialog, int id) {
  const ItemBox item = ItemIn(dialog, id);
  return MoveItemTo(item, (DialogWidth(dialog) - Width(item.rect)) / 2);
}

BOOL CenterTwoButtons(HWND dialog, int id1, int id2) {
  const ItemBox first = ItemIn(dialog, id1), second = ItemIn(dialog, id2);
  const LONG free = DialogWidth(dialog) - Width(first.rect) - Width(second.rect);
  MoveItemTo(first, free / 3);
  // Multiplying before dividing keeps the rounding error small. In a dialog 300 wide, buttons of
  // 60 and 90 leave 150 free: the first starts at 50, the second at 60 + 100 = 160, and all three
  // gaps are 50.
  return MoveItemTo(second, Width(first.rect) + 2 * free / 3);
}

BOOL Center3ItemsHorizontally(HWND dialog, int id1, int id2, int id3) {
  const ItemBox first = ItemIn(dialog, id1), second = ItemIn(dialog, id2), third = ItemIn(dialog, id3);
  const LONG free = DialogWidth(dialog) - Width(first.rect) - Width(second.rect) - Width(third.rect);
  MoveItemTo(first, free / 4);
  MoveItemTo(second, Width(first.rect) + free / 2);
  return MoveItemTo(third, Width(first.rect) + Width(second.rect) + 3 * free / 4);
}

// ---------------------------------------------------------------------------
// Report-style list views

int IsLegalColumn(const ListColumnRecord* table, int index) {
  if (table == nullptr || index < 0) return 0;
  // Checking from record 0 stops at the end record, so an index past the end is refused without
  // reading beyond the table.
  for (int i = 0; i <= index; ++i) {
    if (table[i].words[0] == 0) return 0;
  }
  return 1;
}

int GetColumnsInfo(HWND listView, ListColumnRecord* table) {
  for (int index = 0; IsLegalColumn(table, index) != 0; ++index) {
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH | LVCF_ORDER;
    SendMessageA(listView, LVM_GETCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
    table[index].words[kColumnWidthWord] = static_cast<std::uint32_t>(column.cx);
    table[index].words[kColumnOrderWord] = static_cast<std::uint32_t>(column.iOrder);
  }
  return 1;
}

int AlignColumns(HWND listView, ListColumnRecord* table, int n) {
  const int count = ColumnCount(table);
  if (count > 0) {
    RECT client{};
    GetClientRect(listView, &client);
    const auto stretches = [&](const ListColumnRecord& record) {
      const auto order = static_cast<int>(record.words[kColumnOrderWord]);
      // Orders count display positions from 0. Of four columns, n = 4 stretches orders 0 to 2,
      // while n = 1 keeps order 0 and stretches 1 to 3.
      return n == count ? order <= n - 2 : order >= n;
    };
    LONG remaining = Width(client), total = 0;
    for (int i = 0; i < count; ++i) {
      if (stretches(table[i])) {
        total += ColumnWidth(table[i]);
      } else {
        remaining -= ColumnWidth(table[i]);
      }
    }
    for (int i = 0; i < count; ++i) {
      if (!stretches(table[i])) continue;
      const LONG width = ColumnWidth(table[i]);
      // Each share is taken from what is still left, so rounding errors do not add up. With 100
      // left for three columns of width 10, the results are 33, then 67 * 10 / 20 rounded to 34,
      // then 33, which makes exactly 100.
      LONG stretched = total == 0 ? kMinimumColumnWidth
                                  : static_cast<LONG>(std::lround(double(remaining) * double(width) / double(total)));
      // The floor also catches a negative remainder, when the fixed columns already exceed the
      // view; the columns are then wider in total than the client area. The new width goes to the
      // view alone, so the table keeps the old one until GetColumnsInfo runs again.
      stretched = std::max<LONG>(stretched, kMinimumColumnWidth);
      total -= width;
      remaining -= stretched;
      LVCOLUMNA column{};
      column.mask = LVCF_WIDTH;
      column.cx = stretched;
      SendMessageA(listView, LVM_SETCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
  }
  RedrawWindow(listView, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ALLCHILDREN);
  return 1;
}

INT_PTR fillDialogFace(HWND dialog, HDC dc) {
  constexpr COLORREF kDialogFace = 0x00ECECEC;
  // The palette has to be selected and realized before the fill, so that on a palette display the
  // brush colour is matched against it.
  SelectPalette(dc, hPalApp, FALSE);
  RealizePalette(dc);
  RECT client{};
  GetClientRect(dialog, &client);
  const HBRUSH brush = CreateSolidBrush(kDialogFace);
  Wyndle::FillRect(dc, &client, brush);
  DeleteObject(brush);
  return TRUE;
}
