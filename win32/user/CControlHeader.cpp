/*
 * Runs a row of column headers whose state hangs off two private window values, a heap-allocated
 * item list and a record of the mouse gesture. WindowProc makes both in WM_CREATE, hands them to
 * the handlers and frees them in WM_DESTROY; without them a message goes to the default procedure.
 * A press fixes the item and the mode, moves update the record, and the release commits a click,
 * reorder or resize and tells the parent. Rectangles are derived from the widths by Layout, which
 * painting and hit testing run first. A message to the parent can end the header, so state is
 * fetched again after one.
 */
#include "CControlHeader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CHWindow.h"
#include "CString.h"
#include "Displays.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinRegions.h"
#include "WinWindowCalls.h"

namespace {

constexpr int kItemsValue = 5000;
constexpr int kTrackingValue = 5001;
// How near an item's edge a press starts a resize, how far a press must
// move to become a drag, and the narrowest a resize leaves an item.
constexpr int kGripWidth = 9;
constexpr int kDragDistance = 4;
constexpr int kNarrowestItem = 8;
constexpr ThemeCursor kClosedHandCursor = 8;
constexpr ThemeCursor kResizeLeftRightCursor = 17;

// The record's cxy is the width from which Layout computes rect. Its pszText stays null, because
// InsertItem clears it and CopyFields does not touch it; the text itself lives in the CString, so
// no text pointer of a caller is kept.
struct HeaderItem {
  HDITEMA item{};
  RECT rect{};
  CString text;
  std::string narrow;  // the text handed out by HDM_GETITEMA without a buffer
  std::uint32_t state = 0;
};
// The state word goes to the parent unchanged in DRAWITEMSTRUCT, where the value 1 is
// ODS_SELECTED, so this bit cannot be renumbered freely.
constexpr std::uint32_t kItemPressed = 1;

enum class Mode : int { kNone = 0, kPress = 1, kDrag = 2, kResize = 3 };

// The gesture in progress; item is -1 when there is none. The start point is where the button went
// down, and currentX is the latest x, which a resize move holds at a minimum distance from the
// item's left edge.
struct Tracking {
  int startX = 0;
  int startY = 0;
  int item = -1;
  Mode mode = Mode::kNone;
  int currentX = 0;
};

using Items = std::vector<std::unique_ptr<HeaderItem>>;

Items* ItemsOf(HWND header) { return reinterpret_cast<Items*>(GetWindowLongA(header, kItemsValue)); }
Tracking* TrackingOf(HWND header) { return reinterpret_cast<Tracking*>(GetWindowLongA(header, kTrackingValue)); }

// A tracking item of -1 turns into a huge unsigned index here, so the one bound check rejects it
// as well.
HeaderItem* ItemAt(Items& items, WPARAM index) { return index < items.size() ? items[index].get() : nullptr; }

int ClientWidth(HWND header) {
  RECT client{};
  GetClientRect(header, &client);
  return client.right - client.left;
}

// Packs the items from x = 0 and rewrites each iOrder to the item's place in the vector. The last
// item then takes the rest of the client: widths 50, 60 and 70 in a client 200 wide give 0-50,
// 50-110 and 110-200, and the last cxy becomes 90.
void Layout(HWND header, Items& items) {
  int x = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    HeaderItem& entry = *items[i];
    entry.rect = {x, 0, x + entry.item.cxy, kHeaderHeight};
    entry.item.iOrder = static_cast<int>(i);
    x += entry.item.cxy;
  }
  if (items.empty()) return;
  HeaderItem& last = *items.back();
  last.rect.right = ClientWidth(header);
  last.item.cxy = last.rect.right - last.rect.left;
}

// The right and bottom edges are excluded, so an x on the border of two items belongs to the right
// one alone.
bool Holds(const RECT& rect, int x, int y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

struct Hit {
  int item = -1;
  Mode mode = Mode::kNone;
};

// What a press at the point would start, and on which item.
Hit HitTest(const Items& items, int x, int y) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const RECT& rect = items[i]->rect;
    if (!Holds(rect, x, y)) continue;
    const int index = static_cast<int>(i);
    // The grip lies on both sides of a border and always resizes the item to its left. With a
    // border at x = 100, 92 to 99 hit the end of the left item and 100 to 108 the start of the
    // right one. The outer edges of the row have no grip, since the last item's width follows the
    // client.
    if (x - rect.left < kGripWidth && index > 0) return {index - 1, Mode::kResize};
    if (rect.right - x < kGripWidth && index + 1 < static_cast<int>(items.size())) return {index, Mode::kResize};
    return {index, Mode::kPress};
  }
  return {};
}

// Where a dragged item lands for the current x.
int DropIndex(const Items& items, int x, int dragged) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const RECT& rect = items[i]->rect;
    const int index = static_cast<int>(i);
    const int middle = rect.left + (rect.right - rect.left) / 2;
    // The left half of an item means before it and the right half after it, counted as if the
    // dragged item were already taken out. With three items 100 wide and item 0 dragged, x = 120
    // gives 0, which is no move, and x = 180 gives 1.
    if (rect.left < x && x <= middle) return index > dragged ? index - 1 : index;
    if (middle < x && x <= rect.right) return index < dragged ? index + 1 : index;
  }
  return static_cast<int>(items.size()) - 1;
}

void ChooseCursor(HWND header, Items& items, const Tracking& tracking, int x, int y) {
  Layout(header, items);
  Mode mode = tracking.mode;
  // A running gesture decides the cursor wherever the pointer is, so a resize keeps its cursor
  // when the pointer strays from the edge. Only without a gesture does the hit test count, and a
  // miss there falls to the arrow.
  if (mode == Mode::kNone) mode = HitTest(items, x, y).mode == Mode::kResize ? Mode::kResize : Mode::kPress;
  switch (mode) {
    case Mode::kDrag: SetThemeCursor(kClosedHandCursor); break;
    case Mode::kResize: SetThemeCursor(kResizeLeftRightCursor); break;
    default: SetThemeCursor(kThemeArrowCursor); break;
  }
}

void PaintNow(HWND header) { RedrawWindow(header, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

// --- Painting.

// Owner-drawn items are drawn by the parent; false when the header did
// not live through it.
bool DrawItems(HWND header, HDC dc) {
  const HWND parent = GetParent(header);
  const auto id = static_cast<UINT>(GetWindowLongA(header, GWL_ID));
  for (std::size_t i = 0;; ++i) {
    // The list is fetched on each turn because the parent's WM_DRAWITEM handler may insert or
    // delete items; the bound check then ends the loop in time. No reference to an item may be
    // kept across the send.
    Items* items = ItemsOf(header);
    if (items == nullptr || i >= items->size()) return items != nullptr;
    const HeaderItem& entry = *(*items)[i];
    if ((entry.item.fmt & HDF_OWNERDRAW) == 0) continue;
    DRAWITEMSTRUCT draw{ODT_HEADER, id, static_cast<UINT>(i), ODA_DRAWENTIRE, entry.state, header, dc, entry.rect, 0};
    SendMessageA(parent, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&draw));
    if (CHWindow::FromHandle(header) == nullptr) return false;
  }
}

// A resize shows as a vertical line at currentX, a drag as the item's outline shifted by the
// distance moved since the press. An item at 100-200 pressed at 130 with the pointer now at 170 is
// outlined at 140-240.
void DrawFeedback(HWND header, HDC dc, const Items& items, const Tracking& tracking) {
  const HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  if (tracking.mode == Mode::kResize) {
    RECT client{};
    GetClientRect(header, &client);
    MoveToEx(dc, tracking.currentX, client.top, nullptr);
    Wyndle::LineTo(dc, tracking.currentX, client.bottom);
  } else if (tracking.mode == Mode::kDrag && tracking.item >= 0 && tracking.item < static_cast<int>(items.size())) {
    RECT outline = items[static_cast<std::size_t>(tracking.item)]->rect;
    Wyndle::OffsetRect(&outline, tracking.currentX - tracking.startX, 0);
    MoveToEx(dc, outline.left, outline.top, nullptr);
    Wyndle::LineTo(dc, outline.left, outline.bottom - 1);
    Wyndle::LineTo(dc, outline.right - 1, outline.bottom - 1);
    Wyndle::LineTo(dc, outline.right - 1, outline.top);
    Wyndle::LineTo(dc, outline.left, outline.top);
  }
  if (old != nullptr) SelectObject(dc, old);
}

void Paint(HWND header) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(header, &paint);
  if (dc == nullptr) return;
  if (Items* items = ItemsOf(header)) {
    Layout(header, *items);
    // DrawItems returns true only while the header has its list, which is what allows both lookups
    // to be dereferenced. EndPaint below is reached on either result, to pair with BeginPaint.
    if (DrawItems(header, dc)) DrawFeedback(header, dc, *ItemsOf(header), *TrackingOf(header));
  }
  EndPaint(header, &paint);
}

// --- Mouse.

int PointX(LPARAM point) { return static_cast<short>(point & 0xFFFF); }
// Both halves of the point are sign-extended, because a captured mouse can be left of or above the
// client: 0xFFFB has to read as -5, not 65531.
int PointY(LPARAM point) { return static_cast<short>((point >> 16) & 0xFFFF); }

// Starts the gesture that MouseMove and ButtonUp continue. The capture keeps moves coming when the
// pointer leaves the header. Only a plain press sets the pressed bit; a resize leaves the item's
// state alone.
void ButtonDown(HWND header, Items& items, Tracking& tracking, LPARAM point) {
  if (!IsWindowEnabled(header)) return;
  const int x = PointX(point), y = PointY(point);
  Layout(header, items);  // a header never painted has its places too
  const Hit hit = HitTest(items, x, y);
  if (hit.item >= 0) {
    SetCapture(header);
    if (hit.mode == Mode::kPress) items[static_cast<std::size_t>(hit.item)]->state |= kItemPressed;
    tracking = {x, y, hit.item, hit.mode, x};
  }
  PaintNow(header);
}

// Advances the gesture only while the button is down, this header holds the capture and the
// tracked item still exists. Only horizontal travel turns a press into a drag: pressed at 100, x =
// 104 is still a press and 105 starts the drag.
void MouseMove(HWND header, Items& items, Tracking& tracking, WPARAM keys, LPARAM point) {
  const int x = PointX(point), y = PointY(point);
  HeaderItem* tracked = ItemAt(items, static_cast<WPARAM>(tracking.item));
  if ((keys & MK_LBUTTON) != 0 && GetCapture() == header && tracked != nullptr) {
    if (tracking.mode == Mode::kPress) {
      if (std::abs(x - tracking.startX) > kDragDistance) {
        tracking.mode = Mode::kDrag;
        tracking.currentX = x;
      } else {
        // Until a drag starts, leaving the item clears the pressed bit and returning sets it, so
        // FinishTracking reports no click for a release outside.
        const std::uint32_t state =
            Holds(tracked->rect, x, y) ? tracked->state | kItemPressed : tracked->state & ~kItemPressed;
        if (state != tracked->state) {
          tracked->state = state;
          PaintNow(header);
        }
      }
    } else if (tracking.mode == Mode::kDrag) {
      tracking.currentX = x;
    } else if (tracking.mode == Mode::kResize) {
      // Holding the edge here keeps the later width at 8 or more: for an item starting at 100,
      // currentX does not go below 108.
      tracking.currentX = std::max(x, static_cast<int>(tracked->rect.left) + kNarrowestItem);
      PaintNow(header);
    }
  }
  // PaintNow paints at once and so may run the parent's drawing code; the references passed in may
  // be stale by now, and the state is looked up anew.
  if (Items* now = ItemsOf(header)) ChooseCursor(header, *now, *TrackingOf(header), x, y);
}

// The notification a release ends with, or 0 for none; the items are
// changed as the release asks.
UINT FinishTracking(HWND header, Items& items, Tracking& tracking, int& index) {
  HeaderItem* tracked = ItemAt(items, static_cast<WPARAM>(tracking.item));
  if (tracked == nullptr) return 0;
  index = tracking.item;
  const bool pressed = (tracked->state & kItemPressed) != 0;
  tracked->state &= ~kItemPressed;
  switch (tracking.mode) {
    case Mode::kDrag: {
      // Moves no longer update the bit once the drag has begun. If the pointer had left the item
      // before that, the drag ends without a change.
      if (!pressed) return 0;
      const int drop = DropIndex(items, tracking.currentX, index);
      if (drop == index) return 0;
      std::unique_ptr<HeaderItem> moved = std::move(items[static_cast<std::size_t>(index)]);
      // DropIndex already counts without the dragged item, so erasing first makes the index fit.
      // For A, B, C with A dropped at 1, the erase leaves B, C and the insert gives B, A, C.
      items.erase(items.begin() + index);
      items.insert(items.begin() + drop, std::move(moved));
      index = drop;
      Layout(header, items);
      return HDN_ENDDRAG;
    }
    case Mode::kResize:
      // The left edge stays put and the width is the distance from it to the moved edge; Layout
      // then shifts the items that follow.
      tracked->item.cxy = tracking.currentX - tracked->rect.left;
      Layout(header, items);
      return HDN_ITEMCHANGEDA;
    case Mode::kPress: return pressed ? HDN_ITEMCLICKA : 0;
    default: return 0;
  }
}

void ButtonUp(HWND header, Items& items, Tracking& tracking, LPARAM point) {
  if (GetCapture() != header) return;
  ReleaseCapture();
  int index = -1;
  const UINT code = FinishTracking(header, items, tracking, index);
  // The gesture is reset after FinishTracking has read it and before the parent hears of the
  // result, so a parent that sends messages back finds an idle header. The notice points at the
  // live item record, which holds for the duration of the send.
  tracking = Tracking{};
  InvalidateRect(header, nullptr, FALSE);  // the feedback goes
  if (code != 0) {
    NMHEADERA notice{{header, static_cast<UINT_PTR>(GetWindowLongA(header, GWL_ID)), code},
                     index,
                     0,
                     &items[static_cast<std::size_t>(index)]->item};
    SendMessageW(GetParent(header), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
    if (CHWindow::FromHandle(header) == nullptr) return;
  }
  if (Items* now = ItemsOf(header)) ChooseCursor(header, *now, *TrackingOf(header), PointX(point), PointY(point));
}

// --- Items.

CString TextOf(LPCSTR text, int most) {
  // The callback marker is not a real address, so it must be caught before the text is read. The
  // bounded length lets a buffer without a terminator within its limit through.
  if (text == nullptr || text == LPSTR_TEXTCALLBACKA || most <= 0) return CString();
  return CString(text, static_cast<long>(strnlen(text, static_cast<std::size_t>(most))));
}

LRESULT InsertItem(Items& items, Tracking& tracking, WPARAM index, const HDITEMA* record) {
  if (record == nullptr) return -1;
  auto entry = std::make_unique<HeaderItem>();
  entry->item = *record;
  // The record's cchTextMax is not consulted on insertion, so the text has to be null-terminated.
  if ((record->mask & HDI_TEXT) != 0) entry->text = TextOf(record->pszText, std::numeric_limits<int>::max());
  entry->item.pszText = nullptr;
  entry->item.cchTextMax = 0;
  // An index past the end appends. The tracked index then moves along with its item: an insert at
  // 1 turns a tracked 2 into 3, while an idle -1 is below any place and stays.
  const std::size_t place = std::min<std::size_t>(index, items.size());
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(place), std::move(entry));
  if (tracking.item >= static_cast<int>(place)) ++tracking.item;
  return static_cast<LRESULT>(place);
}

LRESULT DeleteItem(HWND header, Items& items, Tracking& tracking, WPARAM index) {
  if (index >= items.size()) return FALSE;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
  const int removed = static_cast<int>(index);
  // Deleting the tracked item cancels the gesture and gives the capture back; deleting one before
  // it only shifts the index down.
  if (tracking.item == removed) {
    tracking = Tracking{};
    if (GetCapture() == header) ReleaseCapture();
  } else if (tracking.item > removed) {
    --tracking.item;
  }
  return TRUE;
}

// Copies the fields the mask names from one record to the other.
void CopyFields(HDITEMA& to, const HDITEMA& from, UINT mask) {
  if ((mask & HDI_WIDTH) != 0) to.cxy = from.cxy;
  if ((mask & HDI_BITMAP) != 0) to.hbm = from.hbm;
  if ((mask & HDI_FORMAT) != 0) to.fmt = from.fmt;
  if ((mask & HDI_LPARAM) != 0) to.lParam = from.lParam;
  if ((mask & HDI_IMAGE) != 0) to.iImage = from.iImage;
  if ((mask & HDI_ORDER) != 0) to.iOrder = from.iOrder;
  if ((mask & HDI_FILTER) != 0) {
    to.type = from.type;
    to.pvFilter = from.pvFilter;
  }
}

// The parent supplies the item's text: a pointer to its own text.
void AskParentForText(HWND header, int index, HDITEMA& record) {
  NMHDDISPINFOA request{{header, static_cast<UINT_PTR>(GetWindowLongA(header, GWL_ID)), HDN_GETDISPINFOA},
                        index,
                        HDI_TEXT,
                        nullptr,
                        0,
                        0,
                        0};
  SendMessageA(GetParent(header), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
  // A marker the parent left in place becomes null, so the caller never gets it as text. Otherwise
  // the pointer is the parent's own, and the header neither copies nor frees it.
  record.pszText = request.pszText == LPSTR_TEXTCALLBACKA ? nullptr : request.pszText;
  record.cchTextMax = record.pszText != nullptr ? static_cast<int>(std::strlen(record.pszText)) : 0;
}

// Without a buffer the caller gets a pointer into the item, good until the item's text is next
// asked for this way or the item is deleted. With one, the text is cut to leave room for the
// terminator: "Width" into 4 characters gives "Wid". A size of zero or less writes nothing.
void CopyTextOut(HeaderItem& entry, HDITEMA& record) {
  entry.narrow = entry.text.GetNarrow() != nullptr ? entry.text.GetNarrow() : "";
  if (record.pszText == nullptr) {
    record.pszText = entry.narrow.data();
    record.cchTextMax = static_cast<int>(entry.narrow.size());
  } else if (record.cchTextMax > 0) {
    const std::size_t kept = std::min(entry.narrow.size(), static_cast<std::size_t>(record.cchTextMax) - 1);
    std::memcpy(record.pszText, entry.narrow.data(), kept);
    record.pszText[kept] = 0;
  }
}

LRESULT GetItem(HWND header, WPARAM index, HDITEMA* record) {
  Items* items = ItemsOf(header);
  if (items == nullptr || record == nullptr || ItemAt(*items, index) == nullptr) return FALSE;
  CopyFields(*record, (*items)[index]->item, record->mask);
  if ((record->mask & HDI_TEXT) == 0) return TRUE;
  if (record->pszText == LPSTR_TEXTCALLBACKA) {
    AskParentForText(header, static_cast<int>(index), *record);
    return TRUE;
  }
  items = ItemsOf(header);
  if (items == nullptr || ItemAt(*items, index) == nullptr) return FALSE;
  CopyTextOut(*(*items)[index], *record);
  return TRUE;
}

// Here the text is bounded by cchTextMax, so a zero there empties it. A new width reaches the
// rectangles with the next Layout, at a paint or a mouse message.
LRESULT SetItem(Items& items, WPARAM index, const HDITEMA* record) {
  HeaderItem* entry = ItemAt(items, index);
  if (entry == nullptr || record == nullptr) return FALSE;
  CopyFields(entry->item, *record, record->mask);
  if ((record->mask & HDI_TEXT) != 0) entry->text = TextOf(record->pszText, record->cchTextMax);
  return TRUE;
}

// Only fills in the place the header should take, the full width at the top of the given
// rectangle; moving the window is left to the caller.
LRESULT LayOut(HWND header, HDLAYOUT* layout) {
  if (layout == nullptr || layout->prc == nullptr || layout->pwpos == nullptr) return FALSE;
  WINDOWPOS& place = *layout->pwpos;
  place.hwnd = header;
  place.hwndInsertAfter = nullptr;
  place.x = layout->prc->left;
  place.y = layout->prc->top;
  place.cx = layout->prc->right - layout->prc->left;
  place.cy = kHeaderHeight;
  return TRUE;
}

LRESULT Create(HWND header, WPARAM wParam, LPARAM lParam) {
  const LRESULT answer = DefWindowProcW(header, WM_CREATE, wParam, lParam);
  // A refusal by the default procedure is passed on before anything is allocated.
  if (answer != 0) return answer;
  SetWindowLongA(header, kItemsValue, reinterpret_cast<LONG_PTR>(new Items()));
  SetWindowLongA(header, kTrackingValue, reinterpret_cast<LONG_PTR>(new Tracking()));
  return 0;
}

LRESULT Destroy(HWND header, WPARAM wParam, LPARAM lParam) {
  delete ItemsOf(header);
  delete TrackingOf(header);
  // Clearing the values sends later messages to the default procedure through WindowProc's null
  // check, instead of to freed state.
  SetWindowLongA(header, kItemsValue, 0);
  SetWindowLongA(header, kTrackingValue, 0);
  return DefWindowProcW(header, WM_DESTROY, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK CControlHeader::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return Create(window, wParam, lParam);
  Items* items = ItemsOf(window);
  Tracking* tracking = TrackingOf(window);
  if (items == nullptr || tracking == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_DESTROY: return Destroy(window, wParam, lParam);
    case WM_PAINT: Paint(window); return 0;
    case WM_LBUTTONDOWN: ButtonDown(window, *items, *tracking, lParam); return 0;
    case WM_MOUSEMOVE: MouseMove(window, *items, *tracking, wParam, lParam); return 0;
    case WM_LBUTTONUP: ButtonUp(window, *items, *tracking, lParam); return 0;
    case HDM_GETITEMCOUNT: return static_cast<LRESULT>(items->size());
    case HDM_INSERTITEMA: return InsertItem(*items, *tracking, wParam, reinterpret_cast<const HDITEMA*>(lParam));
    case HDM_DELETEITEM: return DeleteItem(window, *items, *tracking, wParam);
    case HDM_GETITEMA: return GetItem(window, wParam, reinterpret_cast<HDITEMA*>(lParam));
    case HDM_SETITEMA: return SetItem(*items, wParam, reinterpret_cast<const HDITEMA*>(lParam));
    case HDM_LAYOUT: return LayOut(window, reinterpret_cast<HDLAYOUT*>(lParam));
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}
