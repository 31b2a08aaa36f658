// The list layout engine: items in an arena, rows of one pitch, the top
// row and horizontal position kept in step with the two scroll bars,
// invalidation of rows and the paint dispatch to the owner.
#include "list_layout.h"

#include <algorithm>
#include <cstring>

#include "WinWindowCalls.h"
#include "ccdefaults.h"
#include "cgui.h"

namespace {

// Keeps a list's items as an array of fixed-size entries and shows them as rows of equal height
// inside an arena rectangle, with all state in one LLAYOUT. Changes of size or row height recount
// the rows that fit; these and item changes then refresh the bar ranges, which can show or hide a
// bar and so change the window frame. Scrolling sets iTop or xScroll, tells the parent if asked to
// and repaints, while painting walks down from iTop and hands each row to the owner's callback.
// LL_WndNCCreate2 must run first because it clears the structure, then LL_WndCreate takes the
// arena.
constexpr UINT kRedrawFlags = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE;
constexpr UINT kFrameChangeFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_FRAMECHANGED;
constexpr LONG kSkinnedBorderStyle = 0x800;

// One observer serves every layout in the process. It runs after each invalidation made through
// Redraw, where a null rectangle means the whole client area.
LLRedrawObserver gRedrawObserver = nullptr;

// Geometry is computed in 64 bits and cut to the int range here, so that a large index times the
// row pitch cannot wrap round to a visible coordinate.
int Clamp64(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Only a layout with both flags set has no arena: its item data is the index and its widths are
// not kept.
bool HasStorage(const LLAYOUT& layout) { return layout.fIndexData == 0 || layout.fNoWidths == 0; }
bool StoresWidths(const LLAYOUT& layout) { return layout.fNoWidths == 0; }

// Both data and width take 8 bytes, one of them 4, none 0. The size follows from the two flags
// alone, so they must not change once entries are stored.
std::size_t EntrySize(const LLAYOUT& layout) {
  if (layout.fIndexData == 0 && layout.fNoWidths == 0) return 8;
  return HasStorage(layout) ? 4 : 0;
}

// Does no range check. It is meant for layouts with storage, and the index may be one past the
// last entry when entries are being moved.
std::int32_t* Entry(const LLAYOUT& layout, int index) {
  return reinterpret_cast<std::int32_t*>(static_cast<char*>(layout.pArena) + EntrySize(layout) * index);
}

int WidthAt(const LLAYOUT& layout, int index) {
  if (!StoresWidths(layout) || layout.pArena == nullptr) return 0;
  return Entry(layout, index)[0];
}

std::uint32_t StoredData(const LLAYOUT& layout, int index) {
  if (layout.fIndexData != 0 || layout.pArena == nullptr) return static_cast<std::uint32_t>(index);
  // The data is the second word when widths are stored and the first when they are not, matching
  // StoreEntry.
  return static_cast<std::uint32_t>(Entry(layout, index)[layout.fNoWidths == 0 ? 1 : 0]);
}

void StoreEntry(LLAYOUT& layout, int index, std::uint32_t data, int width) {
  std::int32_t* entry = Entry(layout, index);
  if (layout.fIndexData == 0 && layout.fNoWidths == 0) {
    entry[0] = width;
    entry[1] = static_cast<std::int32_t>(data);
  } else if (layout.fIndexData == 0) {
    entry[0] = static_cast<std::int32_t>(data);
  } else {
    entry[0] = width;
  }
}

int ArenaWidth(const LLAYOUT& layout) { return layout.rcArena.right - layout.rcArena.left; }
int ArenaHeight(const LLAYOUT& layout) { return layout.rcArena.bottom - layout.rcArena.top; }
// The row height is 0 until LL_SetRowHeight is called; the floor of 1 keeps divisions by the pitch
// valid until then.
int RowPitch(const LLAYOUT& layout) { return std::max(layout.cyRow, 1); }
// The highest top index a list of the layout's items allows.
int LastTop(const LLAYOUT& layout) { return std::max(layout.nCount - 1, 0); }

// Honours the redraw switch for both the window and the observer. An empty rectangle is dropped
// here, so callers can pass rows that lie outside the arena.
void Redraw(const LLAYOUT& layout, const RECT* rect) {
  if (layout.fNoRedraw != 0 || layout.hwnd == nullptr) return;
  if (rect != nullptr && IsRectEmpty(rect)) return;
  RedrawWindow(layout.hwnd, rect, nullptr, kRedrawFlags);
  if (gRedrawObserver != nullptr) gRedrawObserver(layout.hwnd, rect);
}

// The row of an index (in range or not), clipped to the arena; empty when
// it lies outside.
RECT RowRect(const LLAYOUT& layout, int index) {
  // With the arena at 2, top index 3 and a pitch of 17, index 5 spans 36 to 53; an arena ending at
  // 50 cuts it there. The index is not checked against the count, which lets a deletion repaint
  // rows that have just become blank.
  const std::int64_t top = std::int64_t{layout.rcArena.top} + (std::int64_t{index} - layout.iTop) * RowPitch(layout);
  RECT row{layout.rcArena.left, Clamp64(top), layout.rcArena.right, Clamp64(top + RowPitch(layout))};
  RECT clipped{};
  IntersectRect(&clipped, &row, &layout.rcArena);
  return clipped;
}

void RedrawRow(const LLAYOUT& layout, int index) {
  const RECT row = RowRect(layout, index);
  Redraw(layout, &row);
}

// The message is sent, not posted, so the parent has handled it before the caller goes on. The
// layout's field must already hold the new value by then.
void NotifyParent(const LLAYOUT& layout, UINT message, int value) {
  const HWND parent = layout.hwnd != nullptr ? GetParent(layout.hwnd) : nullptr;
  if (parent != nullptr) SendMessageA(parent, message, reinterpret_cast<WPARAM>(layout.hwnd), value);
}

void NotifyTop(const LLAYOUT& layout) {
  if (layout.fNotifyVert != 0) NotifyParent(layout, kLLTopChanged, layout.iTop);
}

void NotifyHorizontal(const LLAYOUT& layout) {
  if (layout.fNotifyHorz != 0) NotifyParent(layout, kLLHorzChanged, layout.xScroll);
}

void SetBarValues(LLAYOUT& layout, int bar, UINT mask, int minimum, int maximum, int page, int position) {
  // The mask decides which values count, so callers pass 0 for the others. A negative page is
  // raised to 0 because the field is unsigned and would otherwise become huge.
  SCROLLINFO info{sizeof info, mask, minimum, maximum, static_cast<UINT>(std::max(page, 0)), position, 0};
  SB_SetScrollInfo(&layout.sbInfo, bar, &info);
}

void RequestFrameChange(LLAYOUT& layout) {
  // Does nothing while fInFrameCalc is set, which keeps a frame calculation from starting another
  // one.
  if (layout.fInFrameCalc != 0 || layout.hwnd == nullptr) return;
  SetWindowPos(layout.hwnd, nullptr, 0, 0, 0, 0, kFrameChangeFlags);
  InvalidateRect(layout.hwnd, nullptr, TRUE);
}

// Shows or hides the bar as needed; the frame follows a change.
void ShowBarAsNeeded(LLAYOUT& layout, int bar, bool needed) {
  // Acts only on a real change. Without this test each size or count update would ask for a new
  // frame, and a new frame can itself lead to another size update.
  const bool visible = SB_IsVisible(layout.hwnd, &layout.sbInfo, bar) != 0;
  if (needed == visible) return;
  SB_Show(layout.hwnd, &layout.sbInfo, bar, needed ? 1 : 0);
  RequestFrameChange(layout);
}

void RecountRows(LLAYOUT& layout) {
  // Without a row height the counts stay as they are.
  if (layout.cyRow == 0) return;
  const std::int64_t height = ArenaHeight(layout);
  layout.nWholeVisible = Clamp64(height / RowPitch(layout));
  // Rounds up so that a row cut off at the bottom counts as visible. A height of 100 with a pitch
  // of 17 gives 5 whole rows and 6 visible ones.
  layout.nVisible = Clamp64((height + RowPitch(layout) - 1) / RowPitch(layout));
}

// An inverted rectangle collapses to an empty one, so the arena's width and height are not
// negative in later arithmetic.
void TakeArena(LLAYOUT& layout, const RECT& arena) {
  layout.rcArena = arena;
  layout.rcArena.right = std::max(layout.rcArena.right, layout.rcArena.left);
  layout.rcArena.bottom = std::max(layout.rcArena.bottom, layout.rcArena.top);
}

RECT ClientArena(const LLAYOUT& layout) {
  RECT client{};
  if (layout.hwnd != nullptr) GetClientRect(layout.hwnd, &client);
  return client;
}

// Moves the top row after a scroll: notify, repaint the arena.
void MoveTop(LLAYOUT& layout, int top) {
  // Allows any item as the top row, not just those that fill the arena, and gives 0 for an empty
  // list.
  top = std::clamp(top, 0, LastTop(layout));
  if (top == layout.iTop) return;
  layout.iTop = top;
  // The parent hears of the new top before the repaint, so what it keeps in step with the list is
  // up to date when UpdateWindow paints at once.
  NotifyTop(layout);
  Redraw(layout, &layout.rcArena);
  if (layout.hwnd != nullptr) UpdateWindow(layout.hwnd);
}

// Moves the horizontal position: the pixels drawn move with it and only
// the uncovered band is repainted.
void MoveHorizontal(LLAYOUT& layout, int position) {
  position = std::clamp(position, 0, std::max(layout.cxContent - 1, 0));
  if (position == layout.xScroll) return;
  const int old = layout.xScroll;
  layout.xScroll = position;
  NotifyHorizontal(layout);
  if (layout.hwnd == nullptr) return;
  RECT update{};
  // The pixels move against the position: going from 30 to 50 shifts them 20 to the left. The
  // uncovered strip comes back in update and is invalidated through Redraw, so the redraw switch
  // and the observer apply to it too.
  ScrollWindowEx(layout.hwnd, old - position, 0, &layout.rcArena, &layout.rcArena, nullptr, &update, SW_ERASE);
  Redraw(layout, &update);
  UpdateWindow(layout.hwnd);
}

// A missing bar gives a step of 0, which leaves the position unchanged.
int LineIncrement(const tag_CCSBBAR* bar) { return bar != nullptr ? bar->nLineInc : 0; }

// The new position of a scroll code: the position, the extent of the
// content, the viewport and the two increments; the position itself when
// the code's guard fails.
int ScrolledPosition(int code, int position, int extent, int viewport, int line, int page, int thumb) {
  // What is still hidden beyond the viewport; zero or less means the end is in view. With an
  // extent of 100, position 85 and a viewport of 10 it is 5, so a page down of 9 moves only to 90.
  const std::int64_t left = std::int64_t{extent} - position - viewport;
  switch (code) {
    case SB_LINEUP:
      if (extent > viewport && position >= 1) return position - std::min(line, position);
      return position;
    case SB_LINEDOWN:
      if (left > 0) return Clamp64(position + std::min<std::int64_t>(line, left));
      return position;
    case SB_PAGEUP:
      if (position != 0 && extent >= viewport) return position - std::min(page, position);
      return position;
    case SB_PAGEDOWN:
      if (left > 0) return Clamp64(position + std::min<std::int64_t>(page, left));
      return position;
    // The thumb position passes through unchecked; MoveTop and MoveHorizontal clamp it.
    case SB_THUMBTRACK: return thumb;
    default: return position;
  }
}

}  // namespace

void llSetRedrawObserver(LLRedrawObserver observer) { gRedrawObserver = observer; }

// ---- Creation and teardown -------------------------------------------------

int LL_WndNCCreate2(HWND window, LLAYOUT* layout, LONG barRequest, const LLCALLBACKS* callbacks, int indexData,
                    int noWidths) {
  // The structure is cleared as a whole next, so it must not still hold an arena: the pointer to
  // it would be lost.
  if (layout == nullptr) return 0;
  *layout = LLAYOUT{};
  layout->hwnd = window;
  layout->pfnPaintItem = callbacks != nullptr ? callbacks->paintItem : nullptr;
  layout->fIndexData = indexData != 0 ? 1 : 0;
  layout->fNoWidths = noWidths != 0 ? 1 : 0;
  SB_OnNCCreate2(&layout->sbInfo, window, barRequest);
  return 1;
}

int LL_WndNCCreate(HWND window, LLAYOUT* layout, LONG barRequest, const LLCALLBACKS* callbacks) {
  return LL_WndNCCreate2(window, layout, barRequest, callbacks, 0, 0);
}

int LL_WndCreate(LLAYOUT* layout) {
  if (layout == nullptr) return 0;
  TakeArena(*layout, ClientArena(*layout));
  // Has an effect only if a row height is already set; otherwise LL_SetRowHeight does the first
  // count.
  RecountRows(*layout);
  SetBarValues(*layout, kSbVertical, SIF_RANGE | SIF_PAGE, 0, 0, layout->nWholeVisible, 0);
  // The range runs over the arena's own width with a page of the same size, for instance 0 to 199
  // with a page of 200, so there is nothing to scroll yet.
  SetBarValues(*layout, kSbHorizontal, SIF_RANGE | SIF_PAGE, 0, ArenaWidth(*layout) - 1, ArenaWidth(*layout), 0);
  return 0;
}

int LL_WndDestroy(LLAYOUT* layout) {
  if (layout == nullptr) return 0;
  if (layout->pArena != nullptr) {
    GlobalUnlock(layout->pArena);
    GlobalFree(layout->pArena);
    layout->pArena = nullptr;
  }
  layout->nCapacity = 0;
  SB_OnNCDestroy2(&layout->sbInfo);
  return 0;
}

int LL_InitStorage(LLAYOUT* layout, int n) {
  if (layout == nullptr) return -1;
  // n is the number of further entries, not a total, so zero or less simply answers the present
  // capacity. Failures are negative: -1 for no layout, -2 for too many entries or no memory.
  if (n <= 0) return layout->nCapacity;
  const std::int64_t capacity = std::int64_t{layout->nCapacity} + n;
  if (capacity > INT32_MAX) return -2;
  // Without storage the capacity is only a number, and no memory is requested.
  if (!HasStorage(*layout)) {
    layout->nCapacity = static_cast<int>(capacity);
    return layout->nCapacity;
  }
  const auto bytes = static_cast<SIZE_T>(capacity) * EntrySize(*layout);
  void* arena = layout->pArena;
  if (arena == nullptr) {
    arena = GlobalLock(GlobalAlloc(GHND, bytes));
  } else if (GlobalSize(arena) < bytes) {
    // The block at least doubles, so that a long run of insertions copies
    // each entry a bounded number of times; the capacity still counts only
    // the entries asked for.
    const SIZE_T reserved = std::max<SIZE_T>(bytes, 2 * GlobalSize(arena));
    GlobalUnlock(arena);
    const HGLOBAL grown = GlobalReAlloc(arena, reserved, GMEM_MOVEABLE | GMEM_ZEROINIT);
    arena = GlobalLock(grown != nullptr ? grown : layout->pArena);
    if (grown == nullptr) {
      layout->pArena = arena;
      return -2;
    }
  }
  if (arena == nullptr) return -2;
  layout->pArena = arena;
  layout->nCapacity = static_cast<int>(capacity);
  return layout->nCapacity;
}

// ---- Items -------------------------------------------------------------------

int LL_InsertItem(LLAYOUT* layout, int index, std::uint32_t data, int width) {
  // An index equal to the count appends. The result is the new item count, not the index, or a
  // negative value on failure.
  if (layout == nullptr || index < 0 || index > layout->nCount) return -1;
  if (HasStorage(*layout)) {
    // Room is made before anything moves, so a failed growth leaves the items and the count
    // untouched.
    if (layout->nCount >= layout->nCapacity && LL_InitStorage(layout, kLLArenaGrowth) < 0) return -2;
    std::int32_t* at = Entry(*layout, index);
    // Source and destination overlap, which memmove allows. Inserting at 2 among 5 entries moves
    // entries 2 to 4 up by one.
    std::memmove(Entry(*layout, index + 1), at, EntrySize(*layout) * (layout->nCount - index));
    StoreEntry(*layout, index, data, width);
  }
  layout->nCount += 1;
  // All rows from the insertion down have shifted, so the repaint runs to the last visible row or
  // the last item. An item inserted below the view gives an empty range, which LL_DrawItemRange
  // ignores.
  LL_DrawItemRange(layout, std::max(index, layout->iTop),
                   std::min(layout->iTop + layout->nVisible - 1, layout->nCount - 1));
  // The bar matters only once the items outnumber the whole rows, so shorter lists skip the
  // update.
  if (layout->nCount > layout->nWholeVisible) LL_AdjustVertScrollCapacity(layout);
  // The content width only grows here. LL_DeleteItems shrinks it again when a widest item goes.
  if (StoresWidths(*layout) && width > layout->cxContent) {
    layout->cxContent = width;
    LL_AdjustHorizScrollCapacity(layout);
  }
  return layout->nCount;
}

int LL_DeleteItems(LLAYOUT* layout, int first, int last) {
  if (layout == nullptr || first < 0 || last < first || last >= layout->nCount) return -1;
  int widest = 0;
  if (StoresWidths(*layout) && layout->pArena != nullptr) {
    // The widths must be read now, because the move below overwrites the deleted entries.
    for (int index = first; index <= last; ++index) widest = std::max(widest, WidthAt(*layout, index));
  }
  const int oldCount = layout->nCount;
  if (HasStorage(*layout) && layout->pArena != nullptr) {
    std::memmove(Entry(*layout, first), Entry(*layout, last + 1), EntrySize(*layout) * (oldCount - last - 1));
  }
  layout->nCount -= last - first + 1;
  LL_AdjustVertScrollCapacity(layout);
  // Only the loss of an item as wide as the content can narrow it, so other deletions avoid the
  // full scan. With widths 40, 90 and 60, deleting the 90 leaves 60; deleting the 40 scans
  // nothing.
  if (StoresWidths(*layout) && widest != 0 && widest == layout->cxContent) {
    int content = 0;
    for (int index = 0; index < layout->nCount; ++index) content = std::max(content, WidthAt(*layout, index));
    layout->cxContent = content;
    LL_AdjustHorizScrollCapacity(layout);
  }
  const int lowest = std::max(layout->iTop, first);
  // Runs over the old count so that rows left blank at the end are repainted as well as those that
  // moved up. Rows outside the arena come out empty and are dropped in Redraw.
  for (int row = std::min(oldCount, layout->iTop + layout->nVisible); row >= lowest; --row) RedrawRow(*layout, row);
  return layout->nCount;
}

int LL_DeleteItem(LLAYOUT* layout, int index) { return LL_DeleteItems(layout, index, index); }

int LL_SetItemCount(LLAYOUT* layout, int n, int adjust) {
  if (layout == nullptr || n < 0) return 0;
  // The count is only set here for owners without storage: the arena of
  // the others holds exactly its capacity, which must not move alone.
  if (HasStorage(*layout)) return 1;
  // The capacity moves by the same amount as the count: with capacity 10 and count 4, a new count
  // of 7 makes it 13.
  layout->nCapacity = Clamp64(std::int64_t{layout->nCapacity} + n - layout->nCount);
  if (n < layout->nCount) {
    LL_DeleteItems(layout, n, layout->nCount - 1);
  } else if (n > layout->nCount) {
    const int old = layout->nCount;
    layout->nCount = n;
    LL_DrawItemRange(layout, old, n - 1);
  }
  if (adjust != 0) LL_AdjustVertScrollCapacity(layout);
  return 1;
}

void LL_ResetContent(LLAYOUT* layout) {
  if (layout == nullptr || layout->nCount == 0) return;
  // The capacity and any arena are kept, so refilling the list reuses the storage. An already
  // empty list returns above without notifying or repainting.
  layout->nCount = 0;
  layout->iTop = 0;
  NotifyTop(*layout);
  layout->cxContent = 0;
  constexpr UINT kAll = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  // An upper bound of -1 with a lower one of 0 is how an empty list is described, the same values
  // LL_AdjustVertScrollCapacity gives for a count of 0.
  SetBarValues(*layout, kSbVertical, kAll, 0, -1, layout->nWholeVisible, 0);
  SetBarValues(*layout, kSbHorizontal, kAll, 0, ArenaWidth(*layout) - 1, ArenaWidth(*layout), 0);
  if (SB_IsVisible(layout->hwnd, &layout->sbInfo, kSbVertical) != 0 ||
      SB_IsVisible(layout->hwnd, &layout->sbInfo, kSbHorizontal) != 0) {
    SB_Show(layout->hwnd, &layout->sbInfo, kSbVertical, 0);
    SB_Show(layout->hwnd, &layout->sbInfo, kSbHorizontal, 0);
    RequestFrameChange(*layout);
  }
  Redraw(*layout, nullptr);
}

std::uint32_t LL_GetItemData(const LLAYOUT* layout, int index) {
  if (layout == nullptr) return 0;
  // In index mode the index is returned without a range check. Elsewhere an index out of range
  // answers 0, which looks the same as an item whose data is 0.
  if (layout->fIndexData != 0) return static_cast<std::uint32_t>(index);
  if (index < 0 || index >= layout->nCount) return 0;
  return StoredData(*layout, index);
}

int LL_LookupItem(const LLAYOUT* layout, int start, std::uint32_t data) {
  if (layout == nullptr) return -1;
  // In index mode the data is the index itself, so it is returned unsearched and is not checked
  // against the count.
  if (layout->fIndexData != 0) return static_cast<int>(data);
  if (start != -1 && (start < 0 || start >= layout->nCount)) return -1;
  const int from = std::max(start, 0);
  for (int step = 0; step < layout->nCount; ++step) {
    // The search includes the start item and wraps round: from 3 in a list of 5 it visits 3, 4, 0,
    // 1, 2. A start of -1 begins at the first item.
    const int index = (from + step) % layout->nCount;
    if (StoredData(*layout, index) == data) return index;
  }
  return -1;
}

// Sets the content width directly, which gives a layout that stores no widths a horizontal range.
// A later call replaces the value even if it is smaller.
void LL_AdjustFixedWidth(LLAYOUT* layout, int width) {
  if (layout == nullptr || width <= 0) return;
  layout->cxContent = width;
  LL_AdjustHorizScrollCapacity(layout);
}

// ---- Geometry and queries ------------------------------------------------------

void LL_SetRowHeight(LLAYOUT* layout, int height, int redraw) {
  if (layout == nullptr) return;
  const int old = layout->cyRow;
  // A row is at least one pixel high.
  layout->cyRow = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{height} + 1, 1, INT32_MAX));
  // The rows must be recounted first, since the bar's page and its visibility come from the
  // whole-row count. A height of 16 was stored as a pitch of 17.
  RecountRows(*layout);
  LL_AdjustVertScrollCapacity(layout);
  if (redraw != 0 && layout->cyRow != old) Redraw(*layout, nullptr);
}

int LL_GetRowHeight(const LLAYOUT* layout) { return layout != nullptr ? layout->cyRow : -1; }
int LL_GetTopIndex(const LLAYOUT* layout) { return layout != nullptr ? layout->iTop : -1; }
int LL_GetWholeVisibleCount(const LLAYOUT* layout) { return layout != nullptr ? layout->nWholeVisible : -1; }
int LL_GetVisibleCount(const LLAYOUT* layout) { return layout != nullptr ? layout->nVisible : -1; }

int LL_GetArena(const LLAYOUT* layout, RECT* rect) {
  if (layout == nullptr || rect == nullptr) return 1;
  *rect = layout->rcArena;
  return 0;
}

int LL_ItemIsVisible(const LLAYOUT* layout, int index) {
  if (layout == nullptr) return 0;
  // A bottom row shown only in part counts as visible. The item count is not consulted, so blank
  // rows in view count too.
  return index >= layout->iTop && std::int64_t{index} < std::int64_t{layout->iTop} + layout->nVisible ? 1 : 0;
}

// The rectangle is clipped to the arena. An item scrolled out of view answers -1 and leaves rect
// unwritten.
int LL_GetItemRect(const LLAYOUT* layout, int index, RECT* rect) {
  return LL_GetItemRectRange(layout, index, index, rect);
}

int LL_GetItemRectRange(const LLAYOUT* layout, int first, int last, RECT* rect) {
  if (layout == nullptr || rect == nullptr || first < 0 || first > last || last >= layout->nCount) return -1;
  RECT band = RowRect(*layout, first);
  const RECT end = RowRect(*layout, last);
  Wyndle::UnionRect(&band, &band, &end);
  if (IsRectEmpty(&band)) return -1;
  *rect = band;
  return 0;
}

int LL_WndSize(LLAYOUT* layout, int width, int height) { return LL_WndSizeAndArena(layout, width, height, nullptr); }

// The width and height are ignored: the arena comes from the given rectangle or, when that is
// null, from the current client area.
int LL_WndSizeAndArena(LLAYOUT* layout, int, int, const RECT* arena) {
  if (layout == nullptr) return 0;
  TakeArena(*layout, arena != nullptr ? *arena : ClientArena(*layout));
  if (layout->cyRow != 0) {
    RecountRows(*layout);
    LL_AdjustVertScrollCapacity(layout);
  }
  LL_AdjustHorizScrollCapacity(layout);
  return 0;
}

void LL_AdjustVertScrollCapacity(LLAYOUT* layout) {
  if (layout == nullptr || layout->sbInfo.pVert == nullptr) return;
  // No SIF_POS in the mask, so the 0 passed as the position is not applied. The range counts
  // items, with the last index as its upper bound and the whole rows as the page.
  SetBarValues(*layout, kSbVertical, SIF_RANGE | SIF_PAGE, 0, layout->nCount - 1, layout->nWholeVisible, 0);
  // A single item never brings up the bar, even when the arena is lower than one row.
  ShowBarAsNeeded(*layout, kSbVertical, layout->nCount > 1 && layout->nCount > layout->nWholeVisible);
}

void LL_AdjustHorizScrollCapacity(LLAYOUT* layout) {
  if (layout == nullptr || layout->sbInfo.pHorz == nullptr) return;
  SetBarValues(*layout, kSbHorizontal, SIF_RANGE | SIF_PAGE, 0, layout->cxContent - 1, ArenaWidth(*layout), 0);
  // An empty list hides the bar even if a fixed content width is set.
  ShowBarAsNeeded(*layout, kSbHorizontal, layout->nCount > 0 && layout->cxContent > ArenaWidth(*layout));
}

// ---- Hit testing -------------------------------------------------------------

int LL_ItemFromPoint3(const LLAYOUT* layout, const POINT* point, int* outside, POINT* contentPoint) {
  if (layout == nullptr || point == nullptr || layout->nCount <= 0) return -1;
  const std::int64_t pitch = RowPitch(*layout);
  // With the arena at 0, a pitch of 17 and top index 3, y = 40 is 2 rows down and gives row 5; its
  // content y below is 40 + 51 = 91. Points above or below the rows are pulled to the nearest one
  // in view.
  std::int64_t row = (std::int64_t{point->y} - layout->rcArena.top) / pitch + layout->iTop;
  row = std::min<std::int64_t>(row, layout->nCount - 1);
  row = std::min<std::int64_t>(row, std::int64_t{layout->iTop} + layout->nVisible - 1);
  row = std::max<std::int64_t>(row, layout->iTop);
  // A top left past the items by a deletion must not answer a row that
  // holds none.
  row = std::min<std::int64_t>(row, layout->nCount - 1);
  // The row is still the nearest one when the point lies outside; this flag is how callers tell
  // the two apart. It is not written when the list is empty.
  if (outside != nullptr) *outside = Wyndle::PtInRect(&layout->rcArena, *point) ? 0 : 1;
  if (contentPoint != nullptr) {
    contentPoint->x = Clamp64(std::int64_t{point->x} - layout->rcArena.left + layout->xScroll);
    contentPoint->y = Clamp64(std::int64_t{point->y} - layout->rcArena.top + std::int64_t{layout->iTop} * pitch);
  }
  return static_cast<int>(row);
}

int LL_ItemFromPoint2(const LLAYOUT* layout, const POINT* point, int* outside) {
  return LL_ItemFromPoint3(layout, point, outside, nullptr);
}

int LL_ItemFromPoint(const LLAYOUT* layout, const POINT* point) {
  int outside = 0;
  const int row = LL_ItemFromPoint2(layout, point, &outside);
  if (row < 0) return -1;
  // Packs the row into the low 16 bits and the outside flag into bit 16. Row numbers from 65536 on
  // do not fit, so longer lists need LL_ItemFromPoint2.
  return (row & 0xFFFF) | (outside != 0 ? 0x10000 : 0);
}

// ---- Scrolling -------------------------------------------------------------------

int LL_SetTopIndex(LLAYOUT* layout, int index) {
  if (layout == nullptr || index < 0 || index >= layout->nCount) return -1;
  if (index == layout->iTop) return 0;
  // iTop is set before the parent is told and before the bar position is written, so code running
  // in the notification already reads the new top. Both success and an unchanged top answer 0.
  layout->iTop = index;
  NotifyTop(*layout);
  SetBarValues(*layout, kSbVertical, SIF_POS, 0, 0, 0, index);
  Redraw(*layout, nullptr);
  return 0;
}

int LL_EnsureVisible(LLAYOUT* layout, int index, int toTop, int* scrolled) {
  if (scrolled != nullptr) *scrolled = 0;
  if (layout == nullptr || index < 0 || index >= layout->nCount) return 0;
  if (index == layout->iTop) return 1;
  int top = layout->iTop;
  // When everything fits there is no reason to stay scrolled, so the list goes back to the first
  // item.
  if (layout->nCount <= layout->nWholeVisible) {
    top = 0;
  } else {
    if (toTop != 0 || index < layout->iTop) top = index;
    else if (std::int64_t{index} >= std::int64_t{layout->iTop} + layout->nWholeVisible) {
      // Scrolls just far enough to make the item the last whole row: with top 20 and 10 whole
      // rows, item 35 gives top 26.
      top = index - layout->nWholeVisible + 1;
    }
    // Avoids blank rows after the last item. Of 100 items with 10 whole rows, asking for item 95
    // at the top gives 90.
    if (std::int64_t{top} + layout->nWholeVisible > layout->nCount) top = layout->nCount - layout->nWholeVisible;
  }
  if (top == layout->iTop) return 1;
  if (LL_SetTopIndex(layout, top) != 0) return 0;
  if (scrolled != nullptr) *scrolled = 1;
  return 1;
}

int LL_EnsureVisibleHorizontally(LLAYOUT* layout, int left, int right) {
  if (layout == nullptr || left < 0 || left > right || layout->sbInfo.pHorz == nullptr) return 1;
  const SCROLLINFO& si = layout->sbInfo.pHorz->si;
  std::int64_t position = si.nPos;
  if (right > position + si.nPage - 1) position = std::int64_t{right} - si.nPage + 1;
  // Tested after the right edge so that the left edge wins when the span is wider than the page.
  // With a page of 100 at position 0, the span 120 to 149 moves to 50, while 120 to 299 first
  // gives 200 and then 120.
  if (left < position) position = left;
  if (position == si.nPos) return 0;
  layout->xScroll = Clamp64(position);
  NotifyHorizontal(*layout);
  SetBarValues(*layout, kSbHorizontal, SIF_POS, 0, 0, 0, layout->xScroll);
  Redraw(*layout, nullptr);
  return 0;
}

int LL_VScroll(LLAYOUT* layout, WPARAM wParam, LPARAM) {
  if (layout == nullptr) return 0;
  const int code = static_cast<int>(wParam & 0xFFFF);
  // Takes the line, page and thumb-track codes only. The final thumb position, top, bottom and end
  // codes are ignored.
  if (code > SB_THUMBTRACK || code == SB_THUMBPOSITION) return 0;
  const tag_CCSBBAR* bar = layout->sbInfo.pVert;
  const int thumb = static_cast<int>((wParam >> 16) & 0xFFFF);
  // Rows count: the extent is the item count, the viewport the rows wholly
  // shown.
  MoveTop(*layout, ScrolledPosition(code, layout->iTop, layout->nCount, layout->nWholeVisible, LineIncrement(bar),
                                    SB_GetPageIncrement(bar), thumb));
  return 0;
}

int LL_HScroll(LLAYOUT* layout, WPARAM wParam, LPARAM) {
  if (layout == nullptr) return 0;
  const int code = static_cast<int>(wParam & 0xFFFF);
  if (code > SB_THUMBTRACK || code == SB_THUMBPOSITION) return 0;
  const tag_CCSBBAR* bar = layout->sbInfo.pHorz;
  const int thumb = static_cast<int>((wParam >> 16) & 0xFFFF);
  MoveHorizontal(*layout, ScrolledPosition(code, layout->xScroll, layout->cxContent, ArenaWidth(*layout),
                                           LineIncrement(bar), SB_GetPageIncrement(bar), thumb));
  return 0;
}

// Takes the full position as an int, whereas the thumb position in LL_VScroll is limited to 16
// bits.
int LL_VTrack(LLAYOUT* layout, int position, LPARAM) {
  if (layout != nullptr) MoveTop(*layout, position);
  return 0;
}

int LL_HTrack(LLAYOUT* layout, int position, LPARAM) {
  if (layout != nullptr) MoveHorizontal(*layout, position);
  return 0;
}

int LL_SetLineInc(LLAYOUT* layout, int bar, int n) {
  return layout != nullptr ? SB_SetLineIncrement(&layout->sbInfo, bar, n) : 0;
}

int LL_SetPageInc(LLAYOUT* layout, int bar, int n) {
  return layout != nullptr ? SB_SetPageIncrement(&layout->sbInfo, bar, n) : 0;
}

int LL_GetScrollSize(const LLAYOUT* layout, int bar) {
  return layout != nullptr ? SB_GetScrollSize(&layout->sbInfo, bar) : 0;
}

// Bit 1 asks for horizontal and bit 2 for vertical notifications; 3 turns on both and 0 neither.
// The result is a code: 1 for done, 3 for no layout, 4 for bits out of range.
int LL_ScrollNotifyParent(LLAYOUT* layout, int bits) {
  if (layout == nullptr) return 3;
  if (bits < 0 || bits > 3) return 4;
  layout->fNotifyHorz = (bits & 1) != 0 ? 1 : 0;
  layout->fNotifyVert = (bits & 2) != 0 ? 1 : 0;
  return 1;
}

// ---- Drawing -------------------------------------------------------------------

void LL_DrawItem(LLAYOUT* layout, int index) {
  if (layout == nullptr || index < 0 || index >= layout->nCount) return;
  RedrawRow(*layout, index);
}

void LL_DrawItemNow(LLAYOUT* layout, int index) { LL_DrawItem(layout, index); }

void LL_DrawItemRange(LLAYOUT* layout, int first, int last) {
  if (layout == nullptr || first < 0 || first > last || last >= layout->nCount) return;
  const RECT top = RowRect(*layout, first);
  const RECT bottom = RowRect(*layout, last);
  RECT band{};
  Wyndle::UnionRect(&band, &top, &bottom);
  Redraw(*layout, &band);
}

// Repaints the first item that carries the data. Items further on with the same data are not
// touched.
void LL_DrawFoundItem(LLAYOUT* layout, std::uint32_t data) {
  if (layout == nullptr) return;
  const int index = LL_LookupItem(layout, -1, data);
  if (index >= 0) LL_DrawItem(layout, index);
}

int LL_PaintRect2(LLAYOUT* layout, HDC dc, const RECT* update, void* context, std::uint32_t flag, int allRows) {
  if (layout == nullptr || layout->pfnPaintItem == nullptr) return 0;
  // With allRows set the callback also gets the blank rows after the last item, so it must cope
  // with an index at or past the count. Otherwise the rows stop at the last item, and a top past
  // the items paints none.
  const int rows = allRows != 0 ? layout->nVisible : std::min(layout->nVisible, layout->nCount - layout->iTop);
  for (int row = 0; row < rows; ++row) {
    const int index = layout->iTop + row;
    const std::int64_t top = std::int64_t{layout->rcArena.top} + std::int64_t{row} * RowPitch(*layout);
    // The left edge moves with the horizontal position while the right edge stays at the arena's,
    // so the callback can draw from the left and have the content appear scrolled.
    tagPAINTLLITEMSTRUCT item{context, index, flag, dc,
                              RECT{layout->rcArena.left - layout->xScroll, Clamp64(top), layout->rcArena.right,
                                   Clamp64(top + RowPitch(*layout))},
                              0};
    RECT common{};
    // Rows that do not touch the update rectangle are skipped before their data is looked up; a
    // null rectangle paints every row.
    if (update != nullptr && !IntersectRect(&common, &item.rcItem, update)) continue;
    item.itemData = LL_GetItemData(layout, index);
    layout->pfnPaintItem(&item);
  }
  return 0;
}

int LL_PaintRect(LLAYOUT* layout, HDC dc, const RECT* update, void* context, std::uint32_t flag) {
  return LL_PaintRect2(layout, dc, update, context, flag, 0);
}

void LL_SetRedraw(LLAYOUT* layout, int on) {
  if (layout == nullptr) return;
  // The flag is the inverse of the argument. Invalidations dropped while it is set are not
  // remembered here, so the owner repaints after switching redraw on.
  layout->fNoRedraw = on != 0 ? 0 : 1;
  SB_SetRedraw(&layout->sbInfo, on);
}

int LL_WndErase(LLAYOUT* layout, HDC dc) {
  if (layout == nullptr || layout->hwnd == nullptr) return 1;
  const HWND parent = GetParent(layout->hwnd);
  // The parent is asked as for a system list box: it may set up the DC and return a background
  // brush. Without one, the first of the default list colours fills the client area.
  const auto brush = reinterpret_cast<HBRUSH>(
      parent != nullptr ? SendMessageA(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(layout->hwnd))
                        : 0);
  const RECT client = ClientArena(*layout);
  if (brush != nullptr) {
    guiFillRectUsingBrush(dc, &client, brush);
  } else if (const CCDEFAULTDATA* defaults = ccGetDefaultData()) {
    guiFillRectUsingColorref(dc, &client, defaults->list.colours[0]);
  }
  return 1;
}

// ---- Non-client area -----------------------------------------------------------

int LL_NCCalcSize(LLAYOUT* layout, WPARAM wParam, RECT* rect) {
  return layout != nullptr ? SB_OnNCCalcSize(&layout->sbInfo, wParam, rect) : 0;
}

LRESULT LL_NCHitTest(LLAYOUT* layout, LPARAM screenPoint) {
  return layout != nullptr ? SB_OnNCHitTest(&layout->sbInfo, screenPoint) : 0;
}

int LL_NCLButtonDown(LLAYOUT* layout, LRESULT hit, LPARAM screenPoint) {
  // Only presses on the two scroll bars are passed on, whereas releases and moves go on for any
  // hit code.
  if (layout == nullptr || (hit != HTHSCROLL && hit != HTVSCROLL)) return 0;
  SB_OnNCLButtonDown(&layout->sbInfo, hit, screenPoint);
  return 0;
}

int LL_NCLButtonUp(LLAYOUT* layout, LRESULT hit, LPARAM screenPoint) {
  if (layout != nullptr) SB_OnNCLButtonUp(&layout->sbInfo, hit, screenPoint);
  return 0;
}

int LL_NCMouseMove(LLAYOUT* layout, LRESULT hit, LPARAM screenPoint) {
  if (layout != nullptr) SB_OnNCMouseMove(&layout->sbInfo, hit, screenPoint);
  return 0;
}

int LL_Timer(LLAYOUT* layout, UINT_PTR id) {
  // Only the bar's repeat timer belongs to the layout; other timer ids of the window are left
  // alone.
  if (layout == nullptr || id != kSbRepeatTimer) return 0;
  SB_ScrollTimer(layout->hwnd, &layout->sbInfo);
  return 0;
}

int LL_MouseWheel(LLAYOUT* layout, WPARAM wParam, LPARAM) {
  if (layout == nullptr) return 0;
  // The wheel distance is the signed high word, so the cast to short keeps its direction. It goes
  // to the vertical bar.
  return SB_MouseWheel(&layout->sbInfo, kSbVertical, static_cast<short>((wParam >> 16) & 0xFFFF));
}

void LL_BeingHidden(LLAYOUT* layout) {
  if (layout != nullptr) SB_BeingHidden(&layout->sbInfo);
}

int LL_NCPaint(LLAYOUT* layout, HRGN) {
  if (layout == nullptr || layout->hwnd == nullptr) return 0;
  const HWND window = layout->hwnd;
  const HDC dc = GetWindowDC(window);
  if (const HWND parent = GetParent(window)) {
    SendMessageA(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
  }
  ReleaseDC(window, dc);
  const LONG_PTR style = GetWindowLongA(window, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongA(window, GWL_EXSTYLE);
  CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (defaults != nullptr && ((style & WS_BORDER) != 0 || (exStyle & kSkinnedBorderStyle) != 0)) {
    RECT frame{};
    GetWindowRect(window, &frame);
    // Moves the frame from screen coordinates to the window's own, with its top left corner at 0,
    // 0.
    Wyndle::OffsetRect(&frame, -frame.left, -frame.top);
    // A border callback takes the place of the default border, which is built from the edit
    // control's pieces.
    if (defaults->borderCallback != nullptr) {
      defaults->borderCallback(window, &frame, defaults);
    } else {
      CGUIBORDERSET pieces{};
      std::copy(std::begin(defaults->edit.border), std::end(defaults->edit.border), pieces);
      guiPaint9DibBorder(window, &frame, pieces, defaults->palette);
    }
  }
  // The bars are painted after the border, and also when the window has no skinned border or no
  // defaults exist.
  SB_NCPaint(&layout->sbInfo);
  return 0;
}
