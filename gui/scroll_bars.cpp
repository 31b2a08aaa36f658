// The window side of the toolkit's scroll bars: their records, values,
// non-client room, painting from the skin, the mouse with capture and
// auto-repeat, the thumb drag and the wheel.
#include "scroll_bars.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ccdefaults.h"
#include "cgui.h"
#include "dib_display.h"

namespace {

// Keeps a window's scroll bars in one tag_CCSBINFO, with a separately allocated record for each
// bar it has. SB_OnNCCalcSize lays the bars out in window coordinates; hit testing, presses and
// painting then work from those rectangles. A press stores the bar and part in iTrackBar and
// iTrackPart, which later moves, timer ticks and the release read back. Movement goes through
// scrollControl, which acts on the bar in iTrackBar, so that field must be set first. It moves the
// thumb, repaints and then tells the owner by a synchronous message, during which the owner may
// destroy the window and the state with it.
POINT Unpacked(LPARAM value) {
  return POINT{static_cast<short>(value & 0xFFFF), static_cast<short>((value >> 16) & 0xFFFF)};
}

// The block comes zeroed, so a new bar starts hidden, with no part pressed and with the automatic
// page step (nPageInc 0). Null when the allocation fails.
tag_CCSBBAR* NewBar() {
  const HGLOBAL block = GlobalAlloc(GHND, sizeof(tag_CCSBBAR));
  auto* bar = static_cast<tag_CCSBBAR*>(GlobalLock(block));
  if (bar == nullptr) return nullptr;
  bar->si.cbSize = sizeof(SCROLLINFO);
  bar->nLineInc = 1;
  return bar;
}

void FreeBar(tag_CCSBBAR*& bar) {
  if (bar == nullptr) return;
  GlobalUnlock(bar);
  GlobalFree(bar);
  bar = nullptr;
}

bool IsVertical(int bar) { return bar == kSbVertical; }

// Taken from the control defaults at each call and not kept in the record, so the sizes follow
// whatever skin the defaults hold at that moment.
SbMetrics MetricsOf(int bar) { return sbMetrics(ccGetDefaultData(), IsVertical(bar)); }

POINT WindowOrigin(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return POINT{rect.left, rect.top};
}

// Screen coordinates are negative on a monitor left of or above the primary one; the casts to
// short in Unpacked keep that sign.
POINT ScreenToWindow(HWND window, LPARAM screenPoint) {
  POINT point = Unpacked(screenPoint);
  const POINT origin = WindowOrigin(window);
  return POINT{point.x - origin.x, point.y - origin.y};
}

// Window coordinates to the owner's client coordinates.
RECT WindowToClient(HWND window, RECT rect) {
  POINT client{0, 0};
  ClientToScreen(window, &client);
  const POINT origin = WindowOrigin(window);
  Wyndle::OffsetRect(&rect, origin.x - client.x, origin.y - client.y);
  return rect;
}

// Gives back only a capture that the press itself took. The flag is cleared first, so a call that
// comes back here while the capture is being released returns at once.
void ReleaseOwnCapture(tag_CCSBINFO* state) {
  if (state->fOwnCapture == 0) return;
  state->fOwnCapture = 0;
  guiReleaseCapture();
}

// SendMessage returns only after the owner has handled the message. A caller that goes on to use
// the state must first check that the window still exists.
void Notify(HWND owner, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsWindow(owner)) SendMessageA(owner, message, wParam, lParam);
}

// The track of a state: an image tiled along the bar, or a colour.
void PaintTrack(HDC dc, const RECT& rect, const tag_CCSCROLLDATA& scroll, bool vertical, bool pressed) {
  const std::int32_t present = vertical ? scroll.verticalTrackPresent : scroll.horizontalTrackPresent;
  const tag_CCSCROLLSET& track = vertical ? scroll.verticalTrack : scroll.horizontalTrack;
  CCIMAGE image = track.states[pressed ? 1 : 0];
  if (present != 0) {
    // Tiles from the near edge, the last one cut at the far edge: a short
    // page area never spills over the arrows or the thumb.
    if (image != nullptr && !ccHoldsImageId(image)) guiTileDCRect(dc, image, &rect);
    return;
  }
  // Without a track image the same slot holds a colour, which ccStateColour takes out of it. The
  // null pen keeps an outline from being drawn around the fill.
  const HBRUSH brush = CreateSolidBrush(ccStateColour(image));
  const HGDIOBJ oldBrush = SelectObject(dc, brush);
  const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, rect.left, rect.top, rect.right + 2, rect.bottom + 2);
  // The old objects go back in before the delete, as a brush still selected into a DC cannot be
  // deleted.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

void PaintPart(HDC dc, const tag_CCSBBAR& bar, int part, const tag_CCSCROLLDATA& scroll, bool vertical) {
  const RECT& rect = bar.rcPart[part];
  if (IsRectEmpty(&rect)) return;
  const bool pressed = (bar.nPressed & (1u << part)) != 0;
  const int state = pressed ? 1 : 0;
  const tag_CCSCROLLSET* sets = vertical ? scroll.vertical : scroll.horizontal;
  switch (part) {
    case kSbFirstArrow:
    case kSbSecondArrow: {
      CCIMAGE arrow = sets[part].states[state];
      if (arrow != nullptr && !ccHoldsImageId(arrow)) {
        dibDisplay(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0, arrow);
      }
      return;
    }
    case kSbPageBefore:
    case kSbPageAfter: PaintTrack(dc, rect, scroll, vertical, pressed); return;
    default:
      // Part numbers and image sets agree only for the arrows. The thumb is part 4 but is drawn
      // from the three sets 2, 3 and 4, and the page areas take their look from the separate track
      // fields.
      guiLinearTileDC(dc, &rect, sets[2].states[state], sets[3].states[state], sets[4].states[state],
                      vertical ? TRUE : FALSE);
  }
}

// The corner square between two visible bars shows the parent's
// background: the parent erases into a picture of its client area whose
// corner is copied into the window.
void PaintCorner(tag_CCSBINFO* state) {
  const HWND window = state->hwnd;
  // The corner has the columns of the vertical bar and the rows of the horizontal one. In a 200 by
  // 100 window with bars 16 thick, the vertical bar is (184, 0, 200, 84) and the horizontal one
  // (0, 84, 184, 100), which leaves (184, 84, 200, 100).
  const RECT corner{state->pVert->rcBar.left, state->pHorz->rcBar.top, state->pVert->rcBar.right,
                    state->pHorz->rcBar.bottom};
  const int width = corner.right - corner.left, height = corner.bottom - corner.top;
  if (GetParent(window) == nullptr || width <= 0 || height <= 0) return;
  const HDC dc = GetWindowDC(window);
  const HDC memory = CreateCompatibleDC(dc);
  const HBITMAP picture = CreateCompatibleBitmap(dc, width, height);
  const HGDIOBJ old = SelectObject(memory, picture);
  guiEraseBehind(window, memory, POINT{corner.left, corner.top});
  BitBlt(dc, corner.left, corner.top, width, height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(window, dc);
}

}  // namespace

// Null for a null state, for a bar the window doesn't have and for the number -1. Callers can
// therefore pass iTrackBar as it is and test only the answer.
tag_CCSBBAR* sbBar(const tag_CCSBINFO* state, int bar) {
  if (state == nullptr) return nullptr;
  if (bar == kSbVertical) return state->pVert;
  if (bar == kSbHorizontal) return state->pHorz;
  return nullptr;
}

// Overwrites the whole record without freeing anything, so a state that still has bars must go
// through SB_OnNCDestroy2 first. The track fields start at -1 because 0 is a valid bar and a valid
// part. The answer is null when no bar was requested or none could be allocated; if just one of
// two allocations fails, the state is still returned with the other bar.
tag_CCSBINFO* SB_OnNCCreate2(tag_CCSBINFO* state, HWND window, LONG request) {
  if (state == nullptr) return nullptr;
  *state = tag_CCSBINFO{};
  state->hwnd = window;
  state->iTrackBar = -1;
  state->iTrackPart = -1;
  if ((request & kSbWantVertical) != 0) state->pVert = NewBar();
  if ((request & kSbWantHorizontal) != 0) state->pHorz = NewBar();
  return state->pVert == nullptr && state->pHorz == nullptr ? nullptr : state;
}

// The heap form of SB_OnNCCreate2, to be paired with SB_OnNCDestroy, which also deletes the state.
// A state embedded in another record uses the two functions ending in 2 instead.
tag_CCSBINFO* SB_OnNCCreate(HWND window, LONG request) {
  auto* state = new tag_CCSBINFO{};
  if (SB_OnNCCreate2(state, window, request) == nullptr) {
    delete state;
    return nullptr;
  }
  return state;
}

// FreeBar sets each pointer to null, so a second call on the same state finds no bars left.
void SB_OnNCDestroy2(tag_CCSBINFO* state) {
  if (state == nullptr) return;
  ReleaseOwnCapture(state);
  FreeBar(state->pVert);
  FreeBar(state->pHorz);
}

void SB_OnNCDestroy(tag_CCSBINFO* state) {
  SB_OnNCDestroy2(state);
  delete state;
}

int SB_SetScrollInfo(tag_CCSBINFO* state, int bar, const SCROLLINFO* info) {
  tag_CCSBBAR* record = sbBar(state, bar);
  if (record == nullptr || info == nullptr) return 0;
  // The owner hears of the change only when the requested position did not fit the range, and then
  // gets the corrected one.
  if (sbApplyScrollInfo(record->si, *info)) {
    Notify(state->hwnd, IsVertical(bar) ? kSbVertClamped : kSbHorzClamped, static_cast<WPARAM>(record->si.nPos),
           reinterpret_cast<LPARAM>(state->hwnd));
  }
  // The parts are not laid out here. The flag leaves that to the next SB_NCPaint or press, so
  // several changes in a row cost one layout.
  record->fRectsDirty = 1;
  // Both visible bars are invalidated, not just the one that was set.
  for (const tag_CCSBBAR* each : {state->pVert, state->pHorz}) {
    if (each == nullptr || each->fVisible == 0 || !IsWindow(state->hwnd)) continue;
    const RECT inClient = WindowToClient(state->hwnd, each->rcBar);
    InvalidateRect(state->hwnd, &inClient, TRUE);
  }
  return 1;
}

// The info's fMask does not select fields: it is itself overwritten with the record's. With a
// cbSize of 24 the 20 bytes after cbSize are copied and nTrackPos is left alone; with 4 or less
// nothing is copied, yet the answer is still 1. The caller's cbSize never changes.
int SB_GetScrollInfo(const tag_CCSBINFO* state, int bar, SCROLLINFO* info) {
  const tag_CCSBBAR* record = sbBar(state, bar);
  if (record == nullptr || info == nullptr) return 0;
  // Every field after cbSize that the caller's size covers, never more than
  // the record holds.
  const std::size_t wanted = std::min<std::size_t>(info->cbSize, sizeof(SCROLLINFO));
  if (wanted > sizeof info->cbSize) {
    std::memcpy(reinterpret_cast<char*>(info) + sizeof info->cbSize,
                reinterpret_cast<const char*>(&record->si) + sizeof info->cbSize, wanted - sizeof info->cbSize);
  }
  return 1;
}

// A bar number other than kSbVertical means the horizontal bar here, unlike in sbBar. The answer
// is the previous increment, so a 0 may also mean that there is no such bar.
int SB_SetLineIncrement(tag_CCSBINFO* state, int bar, int n) {
  tag_CCSBBAR* record = sbBar(state, bar == kSbVertical ? kSbVertical : kSbHorizontal);
  if (record == nullptr) return 0;
  return std::exchange(record->nLineInc, n);
}

int SB_SetPageIncrement(tag_CCSBINFO* state, int bar, int n) {
  tag_CCSBBAR* record = sbBar(state, bar == kSbVertical ? kSbVertical : kSbHorizontal);
  if (record == nullptr) return 0;
  return std::exchange(record->nPageInc, n);
}

// The room the bar takes from the window at present: 0 while it is hidden, even though the record
// exists.
int SB_GetScrollSize(const tag_CCSBINFO* state, int bar) {
  const tag_CCSBBAR* record = sbBar(state, bar);
  if (record == nullptr || record->fVisible == 0) return 0;
  return MetricsOf(bar).thickness;
}

int SB_IsVisible(HWND, const tag_CCSBINFO* state, int bar) {
  const tag_CCSBBAR* record = sbBar(state, bar);
  return record != nullptr ? record->fVisible : 0;
}

// Changes only the flag. The room for the bar changes at the next SB_OnNCCalcSize, so the caller
// has to have the frame recalculated. The answer says that the bar exists, not that anything
// changed.
int SB_Show(HWND window, tag_CCSBINFO* state, int bar, int show) {
  tag_CCSBBAR* record = sbBar(state, bar);
  if (record == nullptr) return 0;
  const std::int32_t visible = show != 0 ? 1 : 0;
  if (record->fVisible != visible) {
    const HWND parent = window != nullptr ? GetParent(window) : nullptr;
    // Sent before the flag changes: a parent that calls SB_IsVisible while handling this still
    // gets the old value.
    if (parent != nullptr && IsWindow(parent)) SendMessageA(parent, kSbShownOrHidden, bar, visible);
    record->fVisible = visible;
  }
  return 1;
}

void SB_SetRedraw(tag_CCSBINFO* state, BOOL on) {
  // Goes straight to the default procedure, past any WM_SETREDRAW handling in the window's own
  // procedure.
  if (state != nullptr && IsWindow(state->hwnd)) DefWindowProcA(state->hwnd, WM_SETREDRAW, on, 0);
}

int SB_OnNCCalcSize(tag_CCSBINFO* state, WPARAM, RECT* rect) {
  if (state == nullptr || rect == nullptr) return 0;
  const RECT old = *rect;
  tag_CCSBBAR* vertical = state->pVert != nullptr && state->pVert->fVisible != 0 ? state->pVert : nullptr;
  tag_CCSBBAR* horizontal = state->pHorz != nullptr && state->pHorz->fVisible != 0 ? state->pHorz : nullptr;
  // Both edges are moved before either bar is placed, so that each bar ends where the other begins
  // and the corner stays free. In a window 10 wide with a bar 16 thick, the limit keeps right at 0
  // rather than -6, and the bar gets the 10 pixels there are.
  if (vertical != nullptr) rect->right = std::max(rect->left, rect->right - MetricsOf(kSbVertical).thickness);
  if (horizontal != nullptr) rect->bottom = std::max(rect->top, rect->bottom - MetricsOf(kSbHorizontal).thickness);
  if (vertical != nullptr) {
    vertical->rcBar = RECT{rect->right, rect->top, old.right, rect->bottom};
    sbCalcParts(*vertical, MetricsOf(kSbVertical), kSbAllParts);
  }
  if (horizontal != nullptr) {
    horizontal->rcBar = RECT{rect->left, rect->bottom, rect->right, old.bottom};
    sbCalcParts(*horizontal, MetricsOf(kSbHorizontal), kSbAllParts);
  }
  return vertical != nullptr || horizontal != nullptr ? 1 : 0;
}

// The shift is needed because SB_OnNCCalcSize stores the bars' rectangles in window coordinates.
// With origin (50, 30) and a vertical bar 16 thick, (50, 30, 250, 130) becomes (0, 0, 200, 100),
// is cut to (0, 0, 184, 100) and goes back as (50, 30, 234, 130).
int sbCalcSizeAt(tag_CCSBINFO* state, WPARAM wParam, RECT* rect, POINT origin) {
  if (rect == nullptr) return 0;
  Wyndle::OffsetRect(rect, -origin.x, -origin.y);
  const int answer = SB_OnNCCalcSize(state, wParam, rect);
  Wyndle::OffsetRect(rect, origin.x, origin.y);
  return answer;
}

// 0 means that the point is on neither visible bar, and the caller then decides by itself. The
// corner between two bars also gives 0, as it belongs to neither rectangle.
LRESULT SB_OnNCHitTest(const tag_CCSBINFO* state, LPARAM screenPoint) {
  if (state == nullptr) return 0;
  const POINT point = ScreenToWindow(state->hwnd, screenPoint);
  if (state->pVert != nullptr && state->pVert->fVisible != 0 && Wyndle::PtInRect(&state->pVert->rcBar, point)) {
    return HTVSCROLL;
  }
  if (state->pHorz != nullptr && state->pHorz->fVisible != 0 && Wyndle::PtInRect(&state->pHorz->rcBar, point)) {
    return HTHSCROLL;
  }
  return 0;
}

void SB_LMouseButtonDown(tag_CCSBINFO* state, LRESULT hit, POINT point) {
  if (state == nullptr) return;
  const int barNumber = hit == HTVSCROLL ? kSbVertical : kSbHorizontal;
  tag_CCSBBAR* bar = sbBar(state, barNumber);
  if (bar == nullptr) return;
  // Noted before the capture is set. If the window already held it, the release of the press
  // leaves it in place.
  state->fOwnCapture = GetCapture() != state->hwnd ? 1 : 0;
  guiSetCapture(state->hwnd);
  state->nRepeatDelay = kSbFirstRepeatDelay;
  state->iTrackBar = barNumber;
  // The parts are found where the bar's current values put them.
  if (bar->fRectsDirty != 0) calcScrollRects(state, barNumber, kSbAllParts);
  int part = 0;
  while (part < kSbPartCount && !Wyndle::PtInRect(&bar->rcPart[part], point)) ++part;
  // A point on the bar but in no part undoes the start of the press, so that no tracking is left
  // behind.
  if (part == kSbPartCount) {
    ReleaseOwnCapture(state);
    state->iTrackBar = -1;
    return;
  }
  bar->nPressed |= 1u << part;
  state->iTrackPart = part;
  SB_Paint(state, barNumber, 1 << part);
  if (part == kSbThumb) {
    const bool vertical = IsVertical(barNumber);
    // Where inside the thumb it was gripped. Drags subtract this, so the thumb doesn't jump to put
    // its edge under the cursor. A thumb press makes no step and starts no timer.
    state->nGrabOffset = vertical ? point.y - bar->rcPart[kSbThumb].top : point.x - bar->rcPart[kSbThumb].left;
    return;
  }
  // The owner may close the window on the step: its state then is gone.
  const HWND owner = state->hwnd;
  // The first step happens at once, and the timer adds the repeats after the longer first delay.
  scrollControl(state, part, 0, &point);
  if (IsWindow(owner)) SetTimer(owner, kSbRepeatTimer, kSbFirstRepeatDelay, nullptr);
}

void SB_OnNCLButtonDown(tag_CCSBINFO* state, LRESULT hit, LPARAM screenPoint) {
  if (state == nullptr) return;
  SB_LMouseButtonDown(state, hit, ScreenToWindow(state->hwnd, screenPoint));
}

void SB_OnLButtonDown(tag_CCSBINFO* state, LRESULT hit, LPARAM windowPoint) {
  SB_LMouseButtonDown(state, hit, Unpacked(windowPoint));
}

void SB_OnNCMouseMove(tag_CCSBINFO* state, LRESULT, LPARAM screenPoint) {
  if (state == nullptr || state->iTrackPart != kSbThumb) return;
  const tag_CCSBBAR* bar = sbBar(state, state->iTrackBar);
  if (bar == nullptr) return;
  const POINT point = ScreenToWindow(state->hwnd, screenPoint);
  const bool vertical = IsVertical(state->iTrackBar);
  const LONG along = vertical ? point.y : point.x;
  const LONG trackStart = vertical ? bar->rcPart[kSbPageBefore].top : bar->rcPart[kSbPageBefore].left;
  // Passes the place the thumb's near edge should take within the track. If the track starts at 16
  // and the thumb, with its edge at 40, was gripped at 45, the grab offset is 5; moving to 55
  // gives 55 - 16 - 5 = 34, which is the edge at 50.
  scrollControl(state, kSbDragStep, along - trackStart - state->nGrabOffset, nullptr);
}

void SB_OnNCLButtonUp(tag_CCSBINFO* state, LRESULT, LPARAM) {
  if (state == nullptr) return;
  ReleaseOwnCapture(state);
  KillTimer(state->hwnd, kSbRepeatTimer);
  if (tag_CCSBBAR* bar = sbBar(state, state->iTrackBar); bar != nullptr && state->iTrackPart >= 0) {
    // The pressed bit is cleared and the part repainted before the owner is told, as the state may
    // be gone afterwards.
    bar->nPressed &= ~(1u << state->iTrackPart);
    SB_Paint(state, state->iTrackBar, 1 << state->iTrackPart);
  }
  const HWND owner = state->hwnd;
  // Needs iTrackBar, which is why the track fields are reset only after it. If the owner closed
  // the window meanwhile, they must not be touched.
  scrollControl(state, kSbReleaseStep, 0, nullptr);
  if (owner != nullptr && !IsWindow(owner)) return;
  state->iTrackBar = -1;
  state->iTrackPart = -1;
}

void SB_ScrollTimer(HWND window, tag_CCSBINFO* state) {
  // Only the arrows and page areas repeat; the thumb and an ended press are left out, so a late
  // tick does nothing.
  if (state == nullptr || state->iTrackPart < 0 || state->iTrackPart >= kSbThumb) return;
  POINT cursor{};
  // The cursor is read anew for each tick, so sbStepAmount can withhold the step once the cursor
  // has left the page area or the thumb has reached it.
  GetCursorPos(&cursor);
  const POINT origin = WindowOrigin(window);
  POINT point{cursor.x - origin.x, cursor.y - origin.y};
  scrollControl(state, state->iTrackPart, 0, &point);
  if (!IsWindow(window)) return;
  // Runs once per press: the first tick comes after 200 ms, then the timer is set again for ticks
  // every 25 ms.
  if (state->nRepeatDelay == kSbFirstRepeatDelay) {
    KillTimer(window, kSbRepeatTimer);
    state->nRepeatDelay = kSbRepeatDelay;
    SetTimer(window, kSbRepeatTimer, kSbRepeatDelay, nullptr);
  }
}

// Borrows iTrackBar for the length of the turn, because scrollControl works on the tracked bar.
int SB_MouseWheel(tag_CCSBINFO* state, int bar, int delta) {
  tag_CCSBBAR* record = sbBar(state, bar);
  if (record == nullptr) return 0;
  state->iTrackBar = bar;
  const SbWheelTurn turn = sbWheelTurn(record->nWheelRemainder, delta);
  const int lines = CCGetNumScrollLines();
  // A line count of -1 is the system setting for one page per notch. Two notches make 2 page steps
  // then, and 6 arrow steps with a setting of 3 lines. With no full notch there are no steps and
  // only the remainder changes.
  const int part = turn.notches > 0 ? (lines == -1 ? kSbPageBefore : kSbFirstArrow)
                                    : (lines == -1 ? kSbPageAfter : kSbSecondArrow);
  const std::int64_t steps = std::int64_t{turn.notches < 0 ? -turn.notches : turn.notches} * (lines == -1 ? 1 : lines);
  // Steps stop at the first that cannot move: the rest could not either.
  for (std::int64_t step = 0; step < steps && scrollControl(state, part, 0, nullptr) != 0; ++step) {
  }
  // Stored after the steps, since scrollControl sets the remainder to 0 each time.
  record->nWheelRemainder = turn.remainder;
  state->iTrackBar = -1;
  return 0;
}

// Drops a press without telling the owner a final position. The repeat timer is not stopped here,
// but SB_ScrollTimer ignores its ticks once iTrackPart is -1.
void SB_BeingHidden(tag_CCSBINFO* state) {
  if (state == nullptr) return;
  ReleaseOwnCapture(state);
  if (tag_CCSBBAR* bar = sbBar(state, state->iTrackBar)) bar->nPressed = 0;
  state->iTrackPart = -1;
}

int scrollControl(tag_CCSBINFO* state, int part, int position, const POINT* point) {
  tag_CCSBBAR* bar = sbBar(state, state != nullptr ? state->iTrackBar : -1);
  if (bar == nullptr) return 0;
  // A scroll by any other means drops the part of a wheel notch collected so far.
  bar->nWheelRemainder = 0;
  const int barNumber = state->iTrackBar;
  const HWND owner = state->hwnd;
  if (part == kSbReleaseStep) {
    // Sent at the end of every kind of press, not just a drag, with 0 as lParam, where the step
    // messages carry the owner's handle.
    Notify(owner, IsVertical(barNumber) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, bar->si.nPos), 0);
    if (owner != nullptr && !IsWindow(owner)) return 0;
  }
  const SbMetrics metrics = MetricsOf(barNumber);
  const std::optional<std::int64_t> step = sbStepAmount(*bar, metrics, part, position, point);
  if (!step) return 0;
  // The step is taken off, so a negative one moves down or right: from 90 a step of -5 gives 95,
  // cut to 91 if that is the largest position. The inner max keeps the upper limit from falling
  // below nMin, for which clamp has no defined result.
  const std::int64_t moved = std::clamp<std::int64_t>(std::int64_t{bar->si.nPos} - *step, bar->si.nMin,
                                                      std::max<std::int64_t>(bar->si.nMin, sbMaxPosition(bar->si)));
  bar->si.nPos = static_cast<int>(moved);
  bar->si.nTrackPos = bar->si.nPos;
  calcScrollRects(state, barNumber, kSbMovingParts);
  SB_Paint(state, barNumber, kSbMovingParts);
  if (part == kSbDragStep) {
    // The drag passes the whole position in wParam. The scroll codes below have only its low 16
    // bits, so 70000 arrives as 4464 and an owner with a long range should ask SB_GetScrollInfo.
    Notify(owner, IsVertical(barNumber) ? kSbVertTrack : kSbHorzTrack, static_cast<WPARAM>(bar->si.nPos),
           reinterpret_cast<LPARAM>(owner));
  } else {
    Notify(owner, IsVertical(barNumber) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(part, bar->si.nPos),
           reinterpret_cast<LPARAM>(owner));
  }
  // Nothing of the state is read after the notification, which may have freed it.
  return 1;
}

int calcScrollRects(tag_CCSBINFO* state, int bar, int mask) {
  tag_CCSBBAR* record = sbBar(state, bar);
  if (record == nullptr) return 0;
  return sbCalcParts(*record, MetricsOf(bar), mask);
}

void SB_Paint(tag_CCSBINFO* state, int bar, int mask) {
  const tag_CCSBBAR* record = sbBar(state, bar);
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (record == nullptr || record->fVisible == 0 || defaults == nullptr || !Wyndle::IsWindowVisible(state->hwnd)) return;
  // The window DC has its origin at the window's corner, which is where the part rectangles count
  // from.
  const HDC dc = GetWindowDC(state->hwnd);
  const HPALETTE oldPalette = defaults->palette != nullptr ? SelectPalette(dc, defaults->palette, FALSE) : nullptr;
  for (int part = 0; part < kSbPartCount; ++part) {
    const RECT& rect = record->rcPart[part];
    // An all-zero rectangle has not been laid out. Later parts are computed from earlier ones, so
    // painting stops here.
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) break;
    if ((mask & (1 << part)) != 0) PaintPart(dc, *record, part, defaults->scroll, IsVertical(bar));
  }
  if (oldPalette != nullptr) SelectPalette(dc, oldPalette, FALSE);
  ReleaseDC(state->hwnd, dc);
}

void SB_NCPaint(tag_CCSBINFO* state) {
  if (state == nullptr) return;
  for (int bar : {kSbVertical, kSbHorizontal}) {
    tag_CCSBBAR* record = sbBar(state, bar);
    if (record == nullptr || record->fVisible == 0) continue;
    // Settles the layout that SB_SetScrollInfo put off; it must come before the painting, which
    // uses the rectangles as they stand.
    if (record->fRectsDirty != 0) calcScrollRects(state, bar, kSbAllParts);
    SB_Paint(state, bar, kSbAllParts);
  }
  if (state->pVert != nullptr && state->pHorz != nullptr && state->pVert->fVisible != 0 &&
      state->pHorz->fVisible != 0) {
    PaintCorner(state);
  }
}
