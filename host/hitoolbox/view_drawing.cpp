// Invalidation and drawing of views: update regions, the draw pass of a
// window's content, and scrolling of drawn pixels.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "window_system_internal.h"

namespace {

// Limits a coordinate to the 16 bits of a Rect before the cast, because casting an out-of-range
// double is undefined. The fraction is dropped, so callers round first.
int16_t Clamp16(double value) { return static_cast<int16_t>(std::clamp(value, -32767.0, 32767.0)); }

// The smallest whole-pixel rectangle around the port rectangle.
Rect PixelRect(const HIRect& rect) {
  // The top left is rounded down and the bottom right up, so partly covered pixels count: x 10.4
  // with width 5 gives 10 to 16.
  return Rect{Clamp16(std::floor(rect.origin.y)), Clamp16(std::floor(rect.origin.x)),
              Clamp16(std::ceil(rect.origin.y + rect.size.height)), Clamp16(std::ceil(rect.origin.x + rect.size.width))};
}

Rect ContentRect(const WindowRecord& window) {
  return Rect{0, 0, static_cast<int16_t>(window.ContentHeight()), static_cast<int16_t>(window.ContentWidth())};
}

// The area is in port coordinates, whose origin is the content's corner, while the buffer holds
// the frame too; hence the frame offsets. Nothing is clipped here, so the area must lie within the
// content, as InvalidateWindowArea ensures for what it adds.
void FillArea(WindowRecord& window, const OpaqueRgnHandle& area, std::uint32_t colour) {
  const size_t width = static_cast<size_t>(window.pixelsWidth);
  for (const Rect& band : area.rects) {
    for (int y = band.top; y < band.bottom; ++y) {
      std::uint32_t* row = window.pixels.data() + (y + window.frame.top) * width + window.frame.left;
      std::fill(row + band.left, row + band.right, colour);
    }
  }
}

std::vector<CGRect> RectsOf(const OpaqueRgnHandle& area) {
  std::vector<CGRect> rects;
  for (const Rect& r : area.rects) rects.push_back(CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top));
  return rects;
}

// Sends the view its draw event, drawing within `area` (port coordinates).
void DrawView(WindowRecord& window, ControlRef view, const OpaqueRgnHandle& area) {
  // Handlers can draw through QuickDraw or through the context, so both are clipped. SetClip acts
  // on the current port, which DrawWindow has set to this window's.
  SetClip(const_cast<RgnHandle>(&area));
  // The context begins at the content's corner but steps by the row length of the whole window, so
  // it draws straight into the shared buffer without reaching the frame.
  std::uint32_t* content = window.pixels.data() + static_cast<size_t>(window.frame.top) * window.pixelsWidth + window.frame.left;
  CGContextRef context =
      cghost::CreateFlippedContext(content, static_cast<size_t>(window.ContentWidth()), static_cast<size_t>(window.ContentHeight()),
                                   static_cast<size_t>(window.pixelsWidth) * 4, kCGImageAlphaNoneSkipFirst);
  const std::vector<CGRect> rects = RectsOf(area);
  // The clip rectangles are in port coordinates and so must be applied before the translation
  // below.
  CGContextClipToRects(context, rects.data(), rects.size());
  const HIRect inPort = wshost::ViewRectInPort(view);
  // Puts the view's own coordinates in place: with the view at port x 20 and a bounds origin of 5,
  // the shift is 15, and local 5 lands on 20.
  CGContextTranslateCTM(context, inPort.origin.x - view->boundsOrigin.x, inPort.origin.y - view->boundsOrigin.y);
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassControl, kEventControlDraw, 0, 0, &event) == noErr) {
    const ControlPartCode part = 0;
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    SetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, sizeof context, &context);
    SendEventToEventTarget(event, GetControlEventTarget(view));
    ReleaseEvent(event);
  }
  CGContextRelease(context);
}

// Parents before children; each view within its own area.
void DrawTree(WindowRecord& window, ControlRef view, const OpaqueRgnHandle& update) {
  if (!view->visible || !view->live) return;
  OpaqueRgnHandle area;
  wshost::VisibleViewArea(view, area);
  SectRgn(&area, const_cast<RgnHandle>(&update), &area);
  // Stopping here loses no child, because a child's visible area is cut to those of its parents.
  if (EmptyRgn(&area)) return;
  // The draw handler may dispose of the view; the retain keeps it until its children are done.
  CFRetain(view);
  DrawView(window, view, area);
  // Handlers may add, remove or move children, so the loop runs over a copy and checks that each
  // child is still alive and still belongs to this view.
  for (ControlRef child : std::vector<ControlRef>(view->children)) {
    if (wshost::LiveView(child) != nullptr && child->parent == view) DrawTree(window, child, update);
  }
  CFRelease(view);
}

// Moves the content pixels of `area` by (dx, dy), within the area.
void MovePixels(WindowRecord& window, const Rect& area, int dx, int dy) {
  const int width = area.right - area.left - std::abs(dx);
  const int height = area.bottom - area.top - std::abs(dy);
  // A shift as large as the area leaves no pixels to keep.
  if (width <= 0 || height <= 0) return;
  const size_t stride = static_cast<size_t>(window.pixelsWidth);
  std::uint32_t* content = window.pixels.data() + window.frame.top * stride + window.frame.left;
  // The source starts further in when moving left or up: with columns 0 to 100 and dx -10, columns
  // 10 to 100 go to 0 to 90.
  const int fromLeft = dx >= 0 ? area.left : area.left - dx;
  const int fromTop = dy >= 0 ? area.top : area.top - dy;
  // Rows go in the order that reads each one before it is overwritten.
  for (int i = 0; i < height; ++i) {
    const int row = dy > 0 ? fromTop + height - 1 - i : fromTop + i;
    // The copy must be memmove, since source and target overlap within a row when the shift is
    // purely horizontal.
    std::memmove(content + (row + dy) * stride + fromLeft + dx, content + row * stride + fromLeft,
                 static_cast<size_t>(width) * 4);
  }
}

}  // namespace

// The theme brushes of dialogs and sheets are the game skin's light face
// "facelight", other brushes its "face"; no brush is white.
std::uint32_t wshost::ThemeBrushColour(std::int16_t brush) {
  constexpr std::int16_t kMovableModalBackground = 49, kSheetBackground = 53;
  if (brush == kMovableModalBackground || brush == kSheetBackground) return 0xFFF6FDFDu;
  return brush == 0 ? 0xFFFFFFFFu : 0xFFE2F8F8u;
}

void wshost::VisibleViewArea(ControlRef view, OpaqueRgnHandle& area) {
  SetEmptyRgn(&area);
  if (view->window == nullptr || !HIViewIsVisible(view)) return;
  Rect visible = ContentRect(*view->window);
  // Cuts the content rectangle by the view and all its ancestors. Siblings lying on top are not
  // taken out.
  for (ControlRef step = view; step != nullptr; step = step->parent) {
    const Rect rect = PixelRect(ViewRectInPort(step));
    visible = Rect{std::max(visible.top, rect.top), std::max(visible.left, rect.left),
                   std::min(visible.bottom, rect.bottom), std::min(visible.right, rect.right)};
  }
  // Rectangles that do not meet leave a bottom above the top, or a right before the left; the area
  // then stays empty.
  if (!EmptyRect(&visible)) RectRgn(&area, &visible);
}

void wshost::InvalidateWindowArea(WindowRecord& window, const OpaqueRgnHandle& portArea) {
  OpaqueRgnHandle area;
  const Rect content = ContentRect(window);
  RectRgn(&area, &content);
  SectRgn(&area, const_cast<RgnHandle>(&portArea), &area);
  // An area outside the content adds nothing and schedules no update.
  if (EmptyRgn(&area)) return;
  UnionRgn(&window.update, &area, &window.update);
  ScheduleUpdate();
}

void wshost::InvalidateView(ControlRef view) {
  if (view->window == nullptr) return;
  OpaqueRgnHandle area;
  VisibleViewArea(view, area);
  InvalidateWindowArea(*view->window, area);
}

bool wshost::DrawWindow(WindowRecord& window) {
  bool drew = false;
  if (window.frameNeedsDrawing) {
    DrawFrame(window);
    window.frameNeedsDrawing = false;
    if (window.visible) DamageGlobal(window.Structure());
    drew = true;
  }
  if (EmptyRgn(&window.update)) return drew;
  OpaqueRgnHandle update;
  // The region is taken over and emptied before any drawing, so what handlers invalidate meanwhile
  // waits for the next pass instead of being lost.
  CopyRgn(&window.update, &update);
  SetEmptyRgn(&window.update);
  FillArea(window, update, ContentEraseColour(window));
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(window.port, nullptr);
  SetClip(&update);
  // The window's own drawing comes after the erase and before the views, which therefore paint
  // over it. Any handler may close the window, so it is looked up again before each later step.
  SendWindowEvent(window, kEventWindowDrawContent);
  if (LiveWindow(&window) != nullptr && window.root != nullptr) DrawTree(window, window.root, update);
  if (LiveWindow(&window) != nullptr) DrawGrowBox(window);
  if (LiveWindow(&window) != nullptr) {
    // DrawView narrowed the port's clip to single views, so it is opened wide again for drawing
    // outside this pass.
    const Rect wide{-32767, -32767, 32767, 32767};
    ClipRect(&wide);
    if (window.visible) {
      // Damage is given in screen coordinates, so the port region moves by the content's position.
      OffsetRgn(&update, window.content.left, window.content.top);
      for (const Rect& band : update.rects) DamageGlobal(band);
    }
  }
  // The saved port is restored even if the window was closed during the pass.
  SetGWorld(savedPort, savedDevice);
  return true;
}

OSStatus HIViewSetNeedsDisplay(HIViewRef view, bool needsDisplay) {
  if (wshost::LiveView(view) == nullptr) return controlHandleInvalidErr;
  if (view->window == nullptr) return noErr;
  if (needsDisplay) {
    wshost::InvalidateView(view);
  } else {
    OpaqueRgnHandle area;
    wshost::VisibleViewArea(view, area);
    // This takes the whole visible area out of the update region, including parts that subviews
    // were waiting to draw.
    DiffRgn(&view->window->update, &area, &view->window->update);
  }
  return noErr;
}

OSStatus HIViewSetNeedsDisplayInRegion(HIViewRef view, RgnHandle region, bool needsDisplay) {
  if (region == nullptr) return paramErr;
  if (wshost::LiveView(view) == nullptr) return controlHandleInvalidErr;
  if (view->window == nullptr) return noErr;
  OpaqueRgnHandle area;
  CopyRgn(region, &area);
  const HIRect inPort = wshost::ViewRectInPort(view);
  // The region comes in the view's own coordinates. Adding the port position less the bounds
  // origin makes it port-relative, rounded down to whole pixels; the work is done on a copy, so
  // the caller's region stays as it was.
  OffsetRgn(&area, Clamp16(std::floor(inPort.origin.x - view->boundsOrigin.x)),
            Clamp16(std::floor(inPort.origin.y - view->boundsOrigin.y)));
  OpaqueRgnHandle visible;
  wshost::VisibleViewArea(view, visible);
  SectRgn(&area, &visible, &area);
  if (needsDisplay) {
    wshost::InvalidateWindowArea(*view->window, area);
  } else {
    DiffRgn(&view->window->update, &area, &view->window->update);
  }
  return noErr;
}

bool HIViewGetNeedsDisplay(HIViewRef view) {
  if (wshost::LiveView(view) == nullptr || view->window == nullptr) return false;
  OpaqueRgnHandle area;
  wshost::VisibleViewArea(view, area);
  // True for anything pending within the view's area, whichever view invalidated it.
  SectRgn(&area, &view->window->update, &area);
  return !EmptyRgn(&area);
}

OSStatus HIViewRender(HIViewRef view) {
  if (wshost::LiveView(view) == nullptr) return controlHandleInvalidErr;
  // This runs the general update and not a drawing of this view alone.
  if (view->window != nullptr) wshost::UpdateNow();
  return noErr;
}

OSStatus HIViewScrollRect(HIViewRef view, const HIRect* rect, float dx, float dy) {
  if (wshost::LiveView(view) == nullptr) return controlHandleInvalidErr;
  if (view->window == nullptr || !std::isfinite(dx) || !std::isfinite(dy)) return noErr;
  WindowRecord& window = *view->window;
  // Without a rectangle the whole of the view scrolls. Its bounds origin is taken off again below,
  // when the rectangle goes over to port coordinates.
  HIRect inView = rect != nullptr ? *rect : HIRect{view->boundsOrigin, view->frame.size};
  const HIRect inPort = wshost::ViewRectInPort(view);
  inView.origin.x += inPort.origin.x - view->boundsOrigin.x;
  inView.origin.y += inPort.origin.y - view->boundsOrigin.y;
  OpaqueRgnHandle area;
  wshost::VisibleViewArea(view, area);
  OpaqueRgnHandle scrolled;
  const Rect wanted = PixelRect(inView);
  RectRgn(&scrolled, &wanted);
  SectRgn(&scrolled, &area, &scrolled);
  if (EmptyRgn(&scrolled)) return noErr;
  Rect bounds{};
  // Both areas intersected above are single rectangles, so the bounds are exactly the region.
  GetRegionBounds(&scrolled, &bounds);
  // Shifts are whole pixels, with halves rounded away from zero: 2.5 moves by 3.
  const int shiftX = static_cast<int>(std::lround(dx)), shiftY = static_cast<int>(std::lround(dy));
  MovePixels(window, bounds, shiftX, shiftY);
  // What was waiting to be drawn moves with the pixels; what they left
  // uncovered is to be drawn.
  OpaqueRgnHandle pending, moved;
  // For an area of rows 0 to 100 and dy -10, pending rows 40 to 50 become 30 to 40. The moved area
  // covers -10 to 90, which exposes rows 90 to 100. The old pending part is taken out of the
  // update region first, or it would be drawn in both places.
  SectRgn(&window.update, &scrolled, &pending);
  DiffRgn(&window.update, &scrolled, &window.update);
  OffsetRgn(&pending, static_cast<int16_t>(shiftX), static_cast<int16_t>(shiftY));
  CopyRgn(&scrolled, &moved);
  OffsetRgn(&moved, static_cast<int16_t>(shiftX), static_cast<int16_t>(shiftY));
  OpaqueRgnHandle exposed;
  DiffRgn(&scrolled, &moved, &exposed);
  UnionRgn(&exposed, &pending, &exposed);
  // Pending parts that were shifted out of the scrolled area are dropped here.
  SectRgn(&exposed, &scrolled, &exposed);
  wshost::InvalidateWindowArea(window, exposed);
  // The whole area is damaged on screen and not just the exposed strip, since the moved pixels
  // changed there too.
  if (window.visible) {
    OffsetRgn(&scrolled, window.content.left, window.content.top);
    for (const Rect& band : scrolled.rects) wshost::DamageGlobal(band);
  }
  // InvalidateWindowArea schedules nothing when no area is exposed, so the update is asked for
  // here in any case.
  wshost::ScheduleUpdate();
  return noErr;
}
