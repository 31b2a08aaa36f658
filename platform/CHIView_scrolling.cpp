// CHIView as a scrollable, zoomable view of an image-like content, and its
// mouse-tracking loop with double clicks and auto-scrolling.
#include <algorithm>
#include <cmath>

#include "CGraphicsUtilities.h"
#include "CHIView.h"
#include "CHIViewUtilities.h"
#include "CWindowUtilities.h"
#include "MacWindows.h"

namespace {

constexpr std::uint32_t kContentSubviewsTag = 0x636F6E74;  // "cont"
constexpr std::uint32_t kScrollerTag = 0x7363726C;         // "scrl"
constexpr double kDoubleClickDistance = 3.0;

// The speed of auto-scrolling for an overshoot: faster the further out,
// cut to whole lines.
float ScrollSpeed(float overshoot, float step, float line) {
  // Without this, a zero overshoot would still give the minimum speed of one step.
  if (overshoot == 0) return 0;
  // With step and line both 24, an overshoot of 12 gives 24 + 144 / 24 = 30, cut to 24; one of -36
  // gives -78, cut to -72.
  float speed = std::max(step + overshoot * overshoot / step, step);
  if (overshoot < 0) speed = -speed;
  return std::trunc(speed / line) * line;
}

}  // namespace

OSStatus CHIView::DoEventControlTrack(CCarbonEvent& event) {
  const CGPoint start = event.GetParameterHIPoint(kEventParamMouseLocation);
  CGPoint point = start, previous = start;
  OpaqueGrafPtr* port = GetWindowPort(GetWindowRef());
  // The timeout makes TrackMouse run again while the mouse rests outside the view, which keeps the
  // scrolling going. Without auto-scrolling there is nothing to repeat.
  const double wait = mAutoScrollStep.width == 0 && mAutoScrollStep.height == 0 ? kEventDurationForever : 0.1;
  event.SetMouseClickCount(1);
  // GetDblTime counts sixtieths of a second, so 30 means half a second. The time runs from the end
  // of the last tracking loop, but the distance from where that press began. A third quick click
  // also counts as 2.
  if (event.GetTime() - mLastClickTime <= GetDblTime() * (1.0 / 60.0) &&
      std::fabs(start.x - mLastClickLocation.x) <= kDoubleClickDistance &&
      std::fabs(start.y - mLastClickLocation.y) <= kDoubleClickDistance) {
    event.SetMouseClickCount(2);
  }
  MouseTrackingResult result = kMouseTrackingMouseDown;
  OSStatus status = eventNotHandledErr;
  // TrackMouse first sees the mouse-down, then each tracking result, including the one that ends
  // the loop. If it refuses the mouse-down, the status is still eventNotHandledErr.
  while (TrackMouse(event, point, result)) {
    Point where{};
    std::uint32_t modifiers = 0;
    status = TrackMouseLocationWithOptions(port, 0, wait, &where, &modifiers, &result);
    CGraphicsUtilities::ConvertPoint(where, point);
    CHIViewUtilities::ContentToView(GetControlRef(), point);
    // The delta is the movement since the last pass, not since the press, so previous is updated
    // after it.
    event.SetMouseDelta(CGPoint{point.x - previous.x, point.y - previous.y});
    event.SetKeyModifiers(modifiers);
    previous = point;
  }
  mLastClickTime = GetCurrentEventTime();
  mLastClickLocation = start;
  return status;
}

bool CHIView::TrackMouse(CCarbonEvent&, const CGPoint& point, unsigned short result) {
  if (result == kMouseTrackingMouseUp || result == kMouseTrackingUserCancelled) return false;
  // Only drags and timeouts scroll; other results just keep the tracking alive.
  if (result != kMouseTrackingMouseDragged && result != kMouseTrackingTimedOut) return true;
  if (mAutoScrollStep.width == 0 && mAutoScrollStep.height == 0) return true;
  const CGRect bounds = GetBounds();
  if (CGraphicsUtilities::IsInside(point, bounds)) return true;
  // The overshoot is the signed distance past the nearer edge and 0 between the edges. In a view
  // 300 wide, x 312 gives 12 and x -5 gives -5.
  float dx = point.x < 0 ? point.x : point.x > bounds.size.width ? point.x - bounds.size.width : 0;
  float dy = point.y < 0 ? point.y : point.y > bounds.size.height ? point.y - bounds.size.height : 0;
  // Limiting the overshoot to one step caps the vertical speed at twice the step: 24 + 24 * 24 /
  // 24 = 48.
  dy = std::clamp(dy, -mAutoScrollStep.height, mAutoScrollStep.height);
  dx = ScrollSpeed(dx, mAutoScrollStep.width, mLineSize.width);
  dy = ScrollSpeed(dy, mAutoScrollStep.height, mLineSize.height);
  if (dx != 0 || dy != 0) {
    // SetImageOrigin keeps the new origin within the content, so scrolling stops at its ends. The
    // scroller is told because the move did not come from it.
    SetImageOrigin(CGPoint{mImageOrigin.x + dx, mImageOrigin.y + dy}, true);
    SetNeedsDisplay(nullptr, true, false);
  }
  return true;
}

void CHIView::SetImageOrigin(const CGPoint& origin, bool notify) {
  const CGRect bounds = GetBounds();
  CGPoint largest{0, 0};
  if (mImageSize.width != 0 && mImageSize.height != 0) {
    // Origins are in unzoomed image units, so the view size is divided by the zoom. An image 1000
    // wide in a view 300 wide at zoom 2 can scroll to 1000 - 150 = 850.
    largest = CGPoint{std::floor(mImageSize.width - bounds.size.width / mZoom),
                      std::floor(mImageSize.height - bounds.size.height / mZoom)};
  }
  const CGPoint old = mImageOrigin;
  // The lower limit of 0 is applied last, because the largest origin is negative when the image is
  // smaller than the view.
  mImageOrigin = CGPoint{std::max(std::min(origin.x, largest.x), 0.0f), std::max(std::min(origin.y, largest.y), 0.0f)};
  // The property gives how many subviews, counted from the first, move with the content. Without
  // it the count stays 0 and none do.
  std::uint32_t moving = 0;
  ::GetControlProperty(GetControlRef(), kPelloryControlTag, kContentSubviewsTag, sizeof moving, nullptr, &moving);
  for (std::uint32_t index = 1; index <= moving; ++index) {
    if (CHIView* sub = GetSubHIView(static_cast<unsigned short>(index))) {
      HIViewSetBoundsOrigin(sub->GetControlRef(), mImageOrigin.x, mImageOrigin.y);
    }
  }
  if (notify) NotifyScroller();
  // Each position is rounded before the subtraction, so successive shifts are whole and add up
  // without drift. At zoom 1.5, going from 3 to 4 gives 5 - 6 = -1.
  HIViewScrollRect(GetControlRef(), nullptr, std::ceil(mZoom * old.x) - std::ceil(mZoom * mImageOrigin.x),
                   std::ceil(mZoom * old.y) - std::ceil(mZoom * mImageOrigin.y));
  // One further redraw a quarter of a second later; the interval of 0 means it does not repeat.
  CHIViewUtilities::SetNeedsDisplayIn(GetControlRef(), 0.25, 0);
}

void CHIView::NotifyScroller() const {
  CCarbonEvent changed(kEventClassScrollable, kEventScrollableInfoChanged);
  OpaqueControlRef* scroller = nullptr;
  // A scroller recorded in the property is told first; without one the notice goes to the parent
  // view, and with neither it is not sent.
  if (::GetControlProperty(GetControlRef(), kPelloryControlTag, kScrollerTag, sizeof scroller, nullptr, &scroller) ==
      noErr) {
    changed.SendToControl(scroller);
  } else if (OpaqueControlRef* parent = HIViewGetSuperview(GetControlRef())) {
    changed.SendToControl(parent);
  }
}

OSStatus CHIView::DoEventScrollableGetInfo(CCarbonEvent& event) {
  // Image size and origin go out multiplied by the zoom, while view and line size are sent as they
  // are. DoEventScrollableScrollTo divides again: at zoom 2 an origin of 50 is reported as 100,
  // and a request for 100 sets 50.
  event.SetParameterHISize(kEventParamImageSize, CGSize{mImageSize.width * mZoom, mImageSize.height * mZoom});
  event.SetParameterHIPoint(kEventParamOrigin, CGPoint{mImageOrigin.x * mZoom, mImageOrigin.y * mZoom});
  event.SetParameterHISize(kEventParamViewSize, GetBounds().size);
  event.SetParameterHISize(kEventParamLineSize, mLineSize);
  return noErr;
}

OSStatus CHIView::DoEventScrollableScrollTo(CCarbonEvent& event) {
  const CGPoint origin = event.GetParameterHIPoint(kEventParamOrigin);
  const float scale = 1.0f / mZoom;
  // No notice goes back, since the request already comes from the scrolling side.
  SetImageOrigin(CGPoint{origin.x * scale, origin.y * scale}, false);
  return noErr;
}

void CHIView::DrawZoomBackground(CCarbonEvent& drawEvent, const ColourRGBA& background, const ColourRGBA& frame,
                                 const ColourRGBA& image, CGRect& imageRect) {
  CGContextRef context = drawEvent.GetCGContext();
  CCarbonEvent info(kEventClassScrollable, kEventScrollableGetInfo);
  // The sizes are asked for by event, so a handler that answers differently for this view is
  // respected. The image size arrives already zoomed.
  info.SendToTarget(GetEventTarget());
  const CGSize imageSize = info.GetScrollImageSize();
  const CGSize viewSize = info.GetScrollViewSize();
  CGContextSaveGState(context);
  imageRect = CGRectMake(0, 0, imageSize.width, imageSize.height);
  // The background is painted only where the image leaves part of the view uncovered. A 300 wide
  // image in a 400 wide view starts at x 50.
  if (viewSize.width > imageSize.width || viewSize.height > imageSize.height) {
    CCoreGraphicsUtilities::SetFillColour(context, background);
    CGContextFillRect(context, GetBounds());
    if (viewSize.width > imageSize.width) imageRect.origin.x = (viewSize.width - imageSize.width) * 0.5f;
    if (viewSize.height > imageSize.height) imageRect.origin.y = (viewSize.height - imageSize.height) * 0.5f;
  }
  CCoreGraphicsUtilities::SetStrokeColour(context, frame);
  CGContextStrokeRectWithWidth(context, imageRect, 1.0f);
  CCoreGraphicsUtilities::SetFillColour(context, image);
  CGContextFillRect(context, imageRect);
  CGContextRestoreGState(context);
  // Set after the restore, which would have undone it, so the clip still holds for whatever the
  // caller draws next.
  CGContextClipToRect(context, imageRect);
}

CGSize CHIView::GetZoomContentSize(float zoom) const {
  Rect content{}, structure{};
  OpaqueWindowPtr* window = GetWindowRef();
  GetWindowBounds(window, kWindowContentRgn, &content);
  GetWindowBounds(window, kWindowStructureRgn, &structure);
  CGRect view = GetBounds();
  // A null destination gives window coordinates measured from the structure's corner, hence the
  // content edges below are taken relative to the structure too.
  HIViewConvertRect(&view, GetControlRef(), nullptr);
  const auto whole = [](double value) { return static_cast<float>(static_cast<short>(value)); };
  const float left = whole(view.origin.x - (content.left - structure.left));
  const float right = whole((content.right - structure.left) - (view.origin.x + view.size.width));
  const float top = whole(view.origin.y - (content.top - structure.top));
  const float bottom = whole((content.bottom - structure.top) - (view.origin.y + view.size.height));
  // Only the image grows with the zoom; the space around the view stays fixed. A 200 wide image at
  // 1.5 with 10 and 15 beside it needs 325.
  return CGSize{zoom * mImageSize.width + left + right, zoom * mImageSize.height + top + bottom};
}

void CHIView::AdjustWindowForZoom(ZoomType type) {
  if (!mResizeWindowOnZoom || type == 2 || type == 3) return;
  OpaqueWindowPtr* window = GetWindowRef();
  Rect content{};
  GetWindowBounds(window, kWindowContentRgn, &content);
  CGSize minimum{0, 0}, maximum{0, 0};
  GetWindowResizeLimits(window, &minimum, &maximum);
  const CGSize wanted = GetZoomContentSize(mZoom);
  const CGRect area = CWindowUtilities::GetAvailableWindowBounds(window);
  CGPoint origin{static_cast<CGFloat>(content.left), static_cast<CGFloat>(content.top)};
  if (type == 4) {
    origin = area.origin;
  } else {
    origin.x = std::max(origin.x, area.origin.x);
    origin.y = std::max(origin.y, area.origin.y);
  }
  // The width is cut to the room right of the origin, then to the window's limits, with the
  // minimum last. In an area from 0 to 1000, a wanted 500 at 700 becomes 300, and a minimum of 400
  // raises it to 400.
  float width = std::min(wanted.width, area.origin.x + area.size.width - origin.x);
  width = std::max(std::min(width, maximum.width), minimum.width);
  float height = std::min(wanted.height, area.origin.y + area.size.height - origin.y);
  height = std::max(std::min(height, maximum.height), minimum.height);
  Rect bounds{};
  CGraphicsUtilities::ConvertRect(CGRectMake(origin.x, origin.y, width, height), bounds);
  SetWindowBounds(window, kWindowContentRgn, &bounds);
}
