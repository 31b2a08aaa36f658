// Window frames and bounds, resize limits, placement and the screen area
// windows may use.
#include <algorithm>
#include <new>

#include "Displays.h"
#include "MenuBar.h"
#include "QDHost.h"
#include "window_system_internal.h"

namespace {

// The longest content side SetContentBounds accepts. It fits the 16-bit Rect fields and bounds the
// size of the pixel store; MakeWindow applies the same limit to new windows, so keep both
// constants equal.
constexpr int kLargestSide = 16384;

// Widths are in the order top, left, bottom, right. A top of 22 or 16 is enough for TitleBarRect
// to report a title bar, while a top of 1 is only a border. Classes that aren't listed get no
// frame, and DrawFrame skips them.
wshost::FrameWidths DrawnFrame(WindowClass windowClass) {
  switch (windowClass) {
    case kDocumentWindowClass: case kMovableModalWindowClass: case kMovableAlertWindowClass:
      return {22, 1, 1, 1};
    case kFloatingWindowClass: case kUtilityWindowClass:
      return {16, 1, 1, 1};
    case kAlertWindowClass: case kModalWindowClass:
      return {1, 1, 1, 1};
    default:
      return {};
  }
}

// A region of a window with a custom definition, as the definition gives it.
Rect DefinedRegion(WindowRecord& window, WindowRegionCode code) {
  OpaqueRgnHandle region;
  // The request carries a pointer to the local region, which the definition fills in during the
  // call; only its bounding box is kept.
  GetWindowRegionRec request{&region, code};
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // The definition runs with the window's port current, and the caller's port is restored after
  // it.
  SetPort(window.port);
  window.definition->defProc(0, &window, kWindowMsgGetRegion, reinterpret_cast<long>(&request));
  SetPort(saved);
  Rect bounds{};
  GetRegionBounds(&region, &bounds);
  return bounds;
}

// Moves a rectangle right by dh and down by dv. The sums are made as int and then narrowed to the
// 16-bit fields.
Rect Offset(Rect rect, int dh, int dv) {
  return Rect{static_cast<int16_t>(rect.top + dv), static_cast<int16_t>(rect.left + dh),
              static_cast<int16_t>(rect.bottom + dv), static_cast<int16_t>(rect.right + dh)};
}

// Reversed sides count as empty too, not just equal ones.
bool IsEmpty(const Rect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// A part of the frame, in global coordinates; empty when the window has none.
Rect FramePart(const WindowRecord& window, WindowRegionCode code) {
  const Rect structure = window.Structure();
  // TitleBarRect answers relative to the structure's corner, so it is shifted to global here. A
  // missing title bar stays empty after the shift, because both of its sides move alike.
  const Rect titleBar = Offset(wshost::TitleBarRect(window), structure.left, structure.top);
  switch (code) {
    // Dragging and the title text have no areas of their own; both answer with the whole title
    // bar.
    case kWindowTitleBarRgn: case kWindowDragRgn: case kWindowTitleTextRgn:
      return titleBar;
    case kWindowCloseBoxRgn:
      if (IsEmpty(titleBar) || (window.attributes & kWindowCloseBoxAttribute) == 0) return Rect{};
      // A square 8 pixels smaller than the bar, matching DrawCloseBox. With a 22-pixel bar at left
      // 100 and top 50 it spans 106 to 120 across and 54 to 68 down.
      return Rect{static_cast<int16_t>(titleBar.top + 4), static_cast<int16_t>(titleBar.left + 6),
                  static_cast<int16_t>(titleBar.bottom - 4), static_cast<int16_t>(titleBar.left + 6 + titleBar.bottom - titleBar.top - 8)};
    case kWindowGrowRgn:
      if ((window.attributes & kWindowResizableAttribute) == 0) return Rect{};
      // The last 15 pixels of the content in each direction, so the grow box lies inside the
      // content and not in the border.
      return Rect{static_cast<int16_t>(window.content.bottom - 15), static_cast<int16_t>(window.content.right - 15),
                  window.content.bottom, window.content.right};
    default:
      return Rect{};
  }
}

// Tells the window about a change already made: the current bounds are read from the record, so
// the caller must have stored the new content first. If the event can't be created, the change
// stands without a notice.
void SendBoundsChanged(WindowRecord& window, const Rect& previous, std::uint32_t attributes) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassWindow, kEventWindowBoundsChanged, 0, 0, &event) != noErr) return;
  WindowRef ref = &window;
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
  SetEventParameter(event, kEventParamAttributes, typeUInt32, sizeof attributes, &attributes);
  SetEventParameter(event, kEventParamPreviousBounds, typeQDRectangle, sizeof previous, &previous);
  SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof window.content, &window.content);
  SendEventToEventTarget(event, GetWindowEventTarget(ref));
  ReleaseEvent(event);
}

// The area of the rectangle that lies on the device.
long OverlapArea(const Rect& a, const Rect& b) {
  const long width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  // Both sides are tested, because two negative ones would multiply to a positive area for
  // rectangles that don't meet at all.
  return width > 0 && height > 0 ? width * height : 0;
}

// Keeps the size; only the top left corner is set.
Rect MoveTo(const Rect& rect, int left, int top) { return Offset(rect, left - rect.left, top - rect.top); }

}  // namespace

// Built-in classes have fixed widths. For a custom definition they are the gaps between the
// structure and content regions it reports, never below zero. It is asked with the window's port
// current, so MakeWindow places the port and gives it pixels before calling this.
wshost::FrameWidths wshost::FrameWidthsOf(WindowRecord& window) {
  if (window.definition == nullptr) return DrawnFrame(window.windowClass);
  const Rect structure = DefinedRegion(window, kWindowStructureRgn);
  const Rect content = DefinedRegion(window, kWindowContentRgn);
  // Without both regions there is nothing to measure, so the window gets no frame.
  if (IsEmpty(structure) || IsEmpty(content)) return {};
  return {std::max(0, content.top - structure.top), std::max(0, content.left - structure.left),
          std::max(0, structure.bottom - content.bottom), std::max(0, structure.right - content.right)};
}

Rect wshost::TitleBarRect(const WindowRecord& window) {
  // A custom window never has a title bar here, whatever its frame, so the close box and title bar
  // codes find nothing in it.
  if (window.definition != nullptr || window.frame.top < 16) return Rect{};
  return Rect{0, 0, static_cast<int16_t>(window.frame.top),
              static_cast<int16_t>(window.frame.left + window.ContentWidth() + window.frame.right)};
}

// Makes a new pixel store for the frame and content together and points the port at it. The old
// pixels are not kept, so the whole content is marked for update and the frame for drawing. Call
// it whenever the frame or the content size changes.
bool wshost::ResizeBackingStore(WindowRecord& window) {
  const int width = window.frame.left + window.ContentWidth() + window.frame.right;
  const int height = window.frame.top + window.ContentHeight() + window.frame.bottom;
  try {
    // Starts out opaque white. If memory runs out, pixelsWidth and pixelsHeight still hold their
    // former values, as they are set only after this succeeds.
    window.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFFFFu);
  } catch (const std::bad_alloc&) {
    return false;
  }
  window.pixelsWidth = width;
  window.pixelsHeight = height;
  // Skips the top frame rows and the left border. With frame widths 22, 1, 1, 1 and content 100
  // wide, a row is 102 pixels and the content starts at pixel 22 * 102 + 1 = 2245.
  std::uint32_t* contentPixels = window.pixels.data() + static_cast<size_t>(window.frame.top) * width + window.frame.left;
  // The port draws straight into the store, stepping by the full row including the borders. It
  // must be attached again after each assign, since the vector may have moved its memory.
  if (qdhost::AttachPortPixels(window.port, contentPixels, static_cast<std::uint32_t>(width) * 4,
                               static_cast<int16_t>(window.ContentWidth()),
                               static_cast<int16_t>(window.ContentHeight())) != noErr) {
    return false;
  }
  // There is no root yet when MakeWindow calls this; CompleteWindow then sets the same frame
  // itself. The root is placed in structure coordinates, past the left border and the title bar.
  if (window.root != nullptr) {
    window.root->frame = HIRect{{static_cast<CGFloat>(window.frame.left), static_cast<CGFloat>(window.frame.top)},
                                {static_cast<CGFloat>(window.ContentWidth()), static_cast<CGFloat>(window.ContentHeight())}};
  }
  const Rect all{0, 0, static_cast<int16_t>(window.ContentHeight()), static_cast<int16_t>(window.ContentWidth())};
  // The update region is kept in content coordinates; GetWindowBounds shifts it to global when
  // asked.
  RectRgn(&window.update, &all);
  window.frameNeedsDrawing = true;
  ScheduleUpdate();
  return true;
}

void wshost::PlacePort(WindowRecord& window) {
  qdhost::SetPortGlobalOrigin(window.port, Point{window.content.top, window.content.left});
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* outBounds) {
  if (outBounds == nullptr) return paramErr;
  *outBounds = Rect{};
  WindowRecord* record = wshost::LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  switch (regionCode) {
    case kWindowStructureRgn: case kWindowOpaqueRgn:
      *outBounds = record->Structure();
      return noErr;
    case kWindowContentRgn: case kWindowGlobalPortRgn:
      *outBounds = record->content;
      return noErr;
    case kWindowUpdateRgn:
      GetRegionBounds(&record->update, outBounds);
      // An empty region stays as it is and isn't moved to the content's corner.
      if (!IsEmpty(*outBounds)) *outBounds = Offset(*outBounds, record->content.left, record->content.top);
      return noErr;
    default:
      *outBounds = FramePart(*record, regionCode);
      // A part the window lacks and a code FramePart doesn't know give the same error, which is
      // how DrawGrowBox learns there is no grow box.
      return IsEmpty(*outBounds) ? OSStatus{errWindowRegionCodeInvalid} : OSStatus{noErr};
  }
}

// The one place where a live window's content rectangle changes: SetWindowBounds, and through it
// moving, repositioning and transitions, ends here, as does the grow box. The userChange bits are
// passed on in the event beside the size and origin bits worked out here.
OSStatus wshost::SetContentBounds(WindowRecord& window, const Rect& content, std::uint32_t userChange) {
  const int width = content.right - content.left, height = content.bottom - content.top;
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return paramErr;
  const Rect previous = window.content;
  const bool resized = width != window.ContentWidth() || height != window.ContentHeight();
  const bool moved = content.left != previous.left || content.top != previous.top;
  // Setting the same bounds again sends no event, so a handler that repeats them doesn't start
  // another round.
  if (!resized && !moved) return noErr;
  // Must come before the content changes, to cover the area the window is leaving. The second call
  // below covers where it arrives.
  if (window.visible) DamageGlobal(window.Structure());
  window.content = content;
  PlacePort(window);
  // A plain move keeps its pixels; only a new size needs a new store.
  if (resized && !ResizeBackingStore(window)) {
    window.content = previous;
    PlacePort(window);
    // The failed attempt may already have replaced the pixels, so the store is built again for the
    // old size. The caller gets memFullErr and no bounds event is sent.
    ResizeBackingStore(window);
    return memFullErr;
  }
  if (window.visible) DamageGlobal(window.Structure());
  ScheduleUpdate();
  // Sent last, once the port, store and root agree with the new bounds. A handler may close the
  // window, so the record isn't used after it.
  SendBoundsChanged(window, previous,
                    userChange | (resized ? kWindowBoundsChangeSizeChanged : 0u) |
                        (moved ? kWindowBoundsChangeOriginChanged : 0u));
  return noErr;
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect* bounds) {
  WindowRecord* record = wshost::LiveWindow(window);
  if (bounds == nullptr) return paramErr;
  if (record == nullptr) return errInvalidWindowPtr;
  if (regionCode != kWindowStructureRgn && regionCode != kWindowContentRgn) return errWindowRegionCodeInvalid;
  Rect content = *bounds;
  if (regionCode == kWindowStructureRgn) {
    // Takes the frame off each side. With widths 22, 1, 1, 1 a structure 102 wide and 123 high at
    // the origin gives content 100 by 100 at left 1 and top 22.
    content = Rect{static_cast<int16_t>(bounds->top + record->frame.top), static_cast<int16_t>(bounds->left + record->frame.left),
                   static_cast<int16_t>(bounds->bottom - record->frame.bottom),
                   static_cast<int16_t>(bounds->right - record->frame.right)};
  }
  return wshost::SetContentBounds(*record, content, 0);
}

// Moves the window by its outer corner. The size passes through unchanged, so SetContentBounds
// keeps the pixels and reports only a new origin.
OSStatus MoveWindowStructure(WindowRef window, short left, short top) {
  Rect structure{};
  if (OSStatus status = GetWindowBounds(window, kWindowStructureRgn, &structure)) return status;
  const Rect moved = MoveTo(structure, left, top);
  return SetWindowBounds(window, kWindowStructureRgn, &moved);
}

// Only stores the limits; a null pointer leaves that one as it was. The current size isn't
// adjusted, and SetContentBounds doesn't look at them: they are applied while the grow box is
// dragged.
OSStatus SetWindowResizeLimits(WindowRef window, const HISize* minimum, const HISize* maximum) {
  WindowRecord* record = wshost::LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  if (minimum != nullptr) record->minimumSize = *minimum;
  if (maximum != nullptr) record->maximumSize = *maximum;
  return noErr;
}

OSStatus GetWindowResizeLimits(WindowRef window, HISize* outMinimum, HISize* outMaximum) {
  WindowRecord* record = wshost::LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  if (outMinimum != nullptr) *outMinimum = record->minimumSize;
  if (outMaximum != nullptr) *outMaximum = record->maximumSize;
  return noErr;
}

OSStatus GetAvailableWindowPositioningBounds(GDHandle device, Rect* outBounds) {
  if (device == nullptr || outBounds == nullptr) return paramErr;
  *outBounds = (*device)->gdRect;
  // The menu bar takes room from the main screen alone, and only while it is showing.
  if (device == GetMainDevice() && IsMenuBarVisible()) {
    outBounds->top = static_cast<int16_t>(outBounds->top + wshost::kMenuBarHeight);
  }
  return noErr;
}

OSStatus GetWindowGreatestAreaDevice(WindowRef window, WindowRegionCode region, GDHandle* outDevice,
                                     Rect* outGreatestDeviceRect) {
  Rect bounds{};
  if (OSStatus status = GetWindowBounds(window, region, &bounds)) return status;
  // The answer for a window that lies on no active screen.
  GDHandle best = GetMainDevice();
  long bestArea = 0;
  for (GDHandle device = GetDeviceList(); device != nullptr; device = GetNextDevice(device)) {
    if (!TestDeviceAttribute(device, screenActive)) continue;
    const long area = OverlapArea(bounds, (*device)->gdRect);
    // Strictly greater, so of two screens with equal shares the earlier one in the device list
    // wins, unless the shares are zero.
    if (area > bestArea) {
      best = device;
      bestArea = area;
    }
  }
  if (outDevice != nullptr) *outDevice = best;
  if (outGreatestDeviceRect != nullptr) *outGreatestDeviceRect = best != nullptr ? (*best)->gdRect : Rect{};
  return noErr;
}

OSStatus RepositionWindow(WindowRef window, WindowRef parent, WindowPositionMethod method) {
  Rect structure{};
  if (OSStatus status = GetWindowBounds(window, kWindowStructureRgn, &structure)) return status;
  const bool onParent = method == kWindowCenterOnParentWindow || method == kWindowCascadeOnParentWindow ||
                        method == kWindowAlertPositionOnParentWindow;
  const bool onParentScreen = method == kWindowCenterOnParentWindowScreen ||
                              method == kWindowCascadeOnParentWindowScreen ||
                              method == kWindowAlertPositionOnParentWindowScreen;
  // The range test here and the comparison for alert positions further down both rely on the order
  // of the method values, with the alert ones last.
  if (method < kWindowCenterOnMainScreen || method > kWindowAlertPositionOnParentWindowScreen) return paramErr;
  Rect area{};
  if (onParent || onParentScreen) {
    // For the parent's screen this rectangle is replaced below, but the call still rejects an
    // invalid parent first.
    if (OSStatus status = GetWindowBounds(parent, kWindowStructureRgn, &area)) return status;
    if (onParentScreen) {
      GDHandle device = nullptr;
      GetWindowGreatestAreaDevice(parent, kWindowStructureRgn, &device, nullptr);
      GetAvailableWindowPositioningBounds(device, &area);
    }
  } else if (OSStatus status = GetAvailableWindowPositioningBounds(GetMainDevice(), &area)) {
    return status;
  }
  const int width = structure.right - structure.left, height = structure.bottom - structure.top;
  // Negative when the window is larger than the area. Centring then lets it stick out on both
  // sides.
  const int spareWidth = (area.right - area.left) - width, spareHeight = (area.bottom - area.top) - height;
  int left = area.left + spareWidth / 2, top = area.top + spareHeight / 2;
  if (method == kWindowCascadeOnMainScreen || method == kWindowCascadeOnParentWindow ||
      method == kWindowCascadeOnParentWindowScreen) {
    // Every cascaded window gets the same place, 20 pixels in from the area's corner; earlier
    // windows aren't taken into account.
    left = area.left + 20;
    top = area.top + 20;
  } else if (method >= kWindowAlertPositionOnMainScreen) {
    // A fifth of the spare height goes above, so a 100-pixel window in a 600-pixel area has its
    // top 100 down, where centring would put it 250 down. A window that is too tall starts at the
    // area's top. The horizontal place stays centred.
    top = area.top + std::max(0, spareHeight / 5);
  }
  return MoveWindowStructure(window, static_cast<short>(left), static_cast<short>(top));
}

// The effect is ignored and the change happens at once, without animation.
OSStatus TransitionWindow(WindowRef window, WindowTransitionEffect, WindowTransitionAction action, const Rect* bounds) {
  if (wshost::LiveWindow(window) == nullptr) return errInvalidWindowPtr;
  switch (action) {
    case kWindowShowTransitionAction: ShowWindow(window); return noErr;
    case kWindowHideTransitionAction: HideWindow(window); return noErr;
    case kWindowMoveTransitionAction:
    // Both actions set the full structure rectangle, so a move can also change the size. Null
    // bounds come back as paramErr from SetWindowBounds.
    case kWindowResizeTransitionAction: return SetWindowBounds(window, kWindowStructureRgn, bounds);
    default: return paramErr;
  }
}
