/*
 * Answers the window manager's messages for a borderless window and offers helpers that fade,
 * measure and list windows. The borderless definition reports its regions from the port's bounds
 * in global coordinates. The available-bounds calculation builds on the other helpers: it lists
 * the visible floating windows, trims the screen area around those near its left and right edges,
 * then takes off the window's own frame. The functions keep no state between calls.
 */
#include "CWindowUtilities.h"

#include "CGraphicsUtilities.h"
#include "CSystemUtilities.h"
#include "StSaveQD.h"

namespace {

constexpr long kBorderlessFeatures = 0x40000312;
constexpr long kOpaqueFeature = 0x4000;

Rect GlobalPortBounds(OpaqueWindowPtr* window) {
  StSaveQDPort savePort(window);
  Rect bounds{};
  GetPortBounds(GetWindowPort(window), &bounds);
  Point topLeft{bounds.top, bounds.left}, bottomRight{bounds.bottom, bounds.right};
  // LocalToGlobal works in the current port, so both corners are converted while savePort is in
  // scope.
  LocalToGlobal(&topLeft);
  LocalToGlobal(&bottomRight);
  return Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
}

}  // namespace

const WindowDefSpec CWindowUtilities::mBorderlessWDEFSpec{kWindowDefProcPtr, &CWindowUtilities::BorderlessWDEF};

// The meaning of parameter depends on the message: for the features it points to a 32-bit result,
// for a region to a request whose winRgn is filled in place. Region codes without a counterpart
// here, such as the title bar's, get an empty region.
long CWindowUtilities::BorderlessWDEF(short, OpaqueWindowPtr* window, short message, long parameter) {
  switch (message) {
    case kWindowMsgGetFeatures:
      *reinterpret_cast<std::uint32_t*>(parameter) =
          static_cast<std::uint32_t>(kBorderlessFeatures | (CSystemUtilities::IsRunningOnX() ? kOpaqueFeature : 0));
      return 1;
    case kWindowMsgGetRegion: {
      auto* request = reinterpret_cast<GetWindowRegionRec*>(parameter);
      if (request->regionCode == kWindowStructureRgn || request->regionCode == kWindowContentRgn ||
          request->regionCode == kWindowOpaqueRgn) {
        const Rect bounds = GlobalPortBounds(window);
        RectRgn(request->winRgn, &bounds);
      } else {
        SetEmptyRgn(request->winRgn);
      }
      return 0;
    }
    case kWindowMsgHitTest:
      return wInContent;
    default:
      return 0;
  }
}

void CWindowUtilities::FadeWindow(OpaqueWindowPtr* window, double seconds, float fromAlpha, float toAlpha) {
  const double stepTime = seconds * 0.05;
  const float alphaStep = (toAlpha - fromAlpha) * 0.05f;
  SetWindowAlpha(window, fromAlpha);
  // Deadlines are added up from this start rather than from each wake-up, so a slow redraw does
  // not push later steps back. Fading from 0 to 1 over 2 seconds, a step falls due each 0.1
  // seconds; the loop sets 0, 0.05 and so on to 0.95, and the call after it sets exactly toAlpha,
  // free of rounding.
  double next = GetCurrentEventTime();
  for (int step = 0; step < 20; ++step) {
    while (GetCurrentEventTime() < next) {
    }
    next += stepTime;
    SetWindowAlpha(window, fromAlpha + alphaStep * static_cast<float>(step));
  }
  SetWindowAlpha(window, toAlpha);
}

Rect CWindowUtilities::GetStructureContentGap(OpaqueWindowPtr* window) {
  Rect content{}, structure{};
  GetWindowBounds(window, kWindowContentRgn, &content);
  GetWindowBounds(window, kWindowStructureRgn, &structure);
  return Rect{static_cast<short>(content.top - structure.top), static_cast<short>(content.left - structure.left),
              static_cast<short>(structure.bottom - content.bottom), static_cast<short>(structure.right - content.right)};
}

std::vector<OpaqueWindowPtr*> CWindowUtilities::GetWindowsOfClass(unsigned long windowClass, bool visibleOnly) {
  std::vector<OpaqueWindowPtr*> windows;
  const auto wanted = static_cast<WindowClass>(windowClass);
  for (WindowRef window = GetFrontWindowOfClass(wanted, visibleOnly); window != nullptr;
       window = GetNextWindowOfClass(window, wanted, visibleOnly)) {
    windows.push_back(window);
  }
  return windows;
}

CGRect CWindowUtilities::GetAvailableWindowBounds(OpaqueWindowPtr* window) {
  GDHandle device = nullptr;
  GetWindowGreatestAreaDevice(window, kWindowStructureRgn, &device, nullptr);
  Rect area{};
  GetAvailableWindowPositioningBounds(device, &area);
  Rect leftmost{}, rightmost{};
  bool anyFloating = false;
  for (OpaqueWindowPtr* floating : GetWindowsOfClass(kFloatingWindowClass, true)) {
    GDHandle floatingDevice = nullptr;
    GetWindowGreatestAreaDevice(floating, kWindowStructureRgn, &floatingDevice, nullptr);
    // Floating windows mainly on another screen leave this area alone.
    if (floatingDevice != device) continue;
    Rect content{};
    GetWindowBounds(floating, kWindowContentRgn, &content);
    if (!anyFloating || content.left < leftmost.left) leftmost = content;
    // Of windows sharing the furthest right edge, the one reaching further left is kept, since its
    // left edge becomes the limit.
    if (!anyFloating || content.right > rightmost.right ||
        (content.right == rightmost.right && content.left < rightmost.left)) {
      rightmost = content;
    }
    anyFloating = true;
  }
  area = Rect{static_cast<short>(area.top + 3), static_cast<short>(area.left + 3), static_cast<short>(area.bottom - 3),
              static_cast<short>(area.right - 3)};
  // Distances are measured from the inset edges. With area.left at 3, a palette from 10 to 210 is
  // 7 away, so the area starts at 215; one starting at 23 or beyond is ignored.
  if (anyFloating && leftmost.left - area.left < 20) area.left = static_cast<short>(leftmost.right + 5);
  if (anyFloating && area.right - rightmost.right < 20) area.right = static_cast<short>(rightmost.left - 5);
  const Rect gap = GetStructureContentGap(window);
  // Up to here the area bounds the whole window; taking off the frame leaves room for the content.
  // A 22-pixel title bar moves a top of 25 to 47.
  area = Rect{static_cast<short>(area.top + gap.top), static_cast<short>(area.left + gap.left),
              static_cast<short>(area.bottom - gap.bottom), static_cast<short>(area.right - gap.right)};
  CGRect bounds{};
  CGraphicsUtilities::ConvertRect(area, bounds);
  return bounds;
}
