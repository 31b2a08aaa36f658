// Presses in a window's frame: the close box, the grow box and the title bar.
#include <algorithm>

#include "window_system_internal.h"

namespace {

bool Contains(const Rect& rect, Point point) {
  return point.h >= rect.left && point.h < rect.right && point.v >= rect.top && point.v < rect.bottom;
}

Point GlobalPoint(HIPoint global) { return Point{static_cast<int16_t>(global.y), static_cast<int16_t>(global.x)}; }

// The part of the window's frame (global); empty when it has none.
Rect PartOf(WindowRecord* window, WindowRegionCode code) {
  Rect part{};
  GetWindowBounds(window, code, &part);
  return part;
}

// Follows the mouse until the button goes up, telling `moved` where it is
// (global) at each step; the last point, or nothing when the tracking was
// cut short.
template <typename Moved>
bool FollowMouse(Moved moved, Point* last) {
  MouseTrackingResult result = kMouseTrackingMouseDown;
  while (result != kMouseTrackingMouseUp && result != kMouseTrackingUserCancelled) {
    if (TrackMouseLocationWithOptions(nullptr, 0, kEventDurationForever, last, nullptr, &result) != noErr) return false;
    if (!moved(*last)) return false;
  }
  return result == kMouseTrackingMouseUp;
}

// A press in the close box: released inside it, the window is asked to
// close; a window with the standard handler that no one else closes then
// closes.
void TrackCloseBox(WindowRecord* window) {
  Point last{};
  const bool released = FollowMouse([window](Point) { return wshost::LiveWindow(window) != nullptr; }, &last);
  if (!released || wshost::LiveWindow(window) == nullptr || !Contains(PartOf(window, kWindowCloseBoxRgn), last)) return;
  const OSStatus status = wshost::SendWindowEvent(*window, kEventWindowClose);
  if (status == eventNotHandledErr && wshost::LiveWindow(window) != nullptr &&
      (window->attributes & kWindowStandardHandlerAttribute) != 0) {
    DisposeWindow(window);
  }
}

void DragWindow(WindowRecord* window, Point start) {
  const Rect structure = window->Structure();
  const int offsetX = start.h - structure.left, offsetY = start.v - structure.top;
  Point last{};
  FollowMouse(
      [&](Point point) {
        if (wshost::LiveWindow(window) == nullptr) return false;
        MoveWindowStructure(window, static_cast<short>(point.h - offsetX), static_cast<short>(point.v - offsetY));
        return true;
      },
      &last);
}

// The content the grow box asks for, within the window's resize limits.
Rect GrownContent(const WindowRecord& window, const Rect& start, int dx, int dy) {
  const int width = std::clamp(start.right - start.left + dx, static_cast<int>(window.minimumSize.width),
                               static_cast<int>(window.maximumSize.width));
  const int height = std::clamp(start.bottom - start.top + dy, static_cast<int>(window.minimumSize.height),
                                static_cast<int>(window.maximumSize.height));
  return Rect{start.top, start.left, static_cast<int16_t>(start.top + height), static_cast<int16_t>(start.left + width)};
}

// Offers the new content to the window ("wind" 26, whose handlers may
// change it), then applies it.
void Resize(WindowRecord* window, Rect wanted) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassWindow, kEventWindowBoundsChanging, 0, 0, &event) != noErr) return;
  WindowRef ref = window;
  const std::uint32_t attributes = kWindowBoundsChangeUserResize | kWindowBoundsChangeSizeChanged;
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
  SetEventParameter(event, kEventParamAttributes, typeUInt32, sizeof attributes, &attributes);
  SetEventParameter(event, kEventParamPreviousBounds, typeQDRectangle, sizeof window->content, &window->content);
  SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof wanted, &wanted);
  SendEventToEventTarget(event, GetWindowEventTarget(ref));
  GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof wanted, nullptr, &wanted);
  ReleaseEvent(event);
  if (wshost::LiveWindow(window) != nullptr) wshost::SetContentBounds(*window, wanted, kWindowBoundsChangeUserResize);
}

void TrackGrowBox(WindowRecord* window, Point start) {
  const Rect startContent = window->content;
  wshost::SendWindowEvent(*window, kEventWindowResizeStarted);
  Point last{};
  FollowMouse(
      [&](Point point) {
        if (wshost::LiveWindow(window) == nullptr) return false;
        const Rect wanted = GrownContent(*window, startContent, point.h - start.h, point.v - start.v);
        if (wanted.right != window->content.right || wanted.bottom != window->content.bottom) Resize(window, wanted);
        return wshost::LiveWindow(window) != nullptr;
      },
      &last);
  if (wshost::LiveWindow(window) != nullptr) wshost::SendWindowEvent(*window, kEventWindowResizeCompleted);
}

}  // namespace

bool wshost::TrackFrameClick(WindowRecord* window, HIPoint global) {
  const Point point = GlobalPoint(global);
  if (Contains(PartOf(window, kWindowCloseBoxRgn), point)) {
    TrackCloseBox(window);
  } else if (Contains(PartOf(window, kWindowGrowRgn), point)) {
    TrackGrowBox(window, point);
  } else if (Contains(PartOf(window, kWindowTitleBarRgn), point)) {
    DragWindow(window, point);
  } else {
    return false;
  }
  return true;
}
