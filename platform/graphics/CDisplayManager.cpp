#include "CDisplayManager.h"

namespace {

// As QuickDraw counts it: the right and bottom edges are outside.
bool Contains(const Rect& rect, const Point& point) {
  return point.h >= rect.left && point.h < rect.right && point.v >= rect.top && point.v < rect.bottom;
}

}  // namespace

CDisplayRef CDisplayManager::GetDeviceForPoint(const Point& point) {
  for (GDHandle device = GetDeviceList(); device != nullptr; device = GetNextDevice(device)) {
    if (TestDeviceAttribute(device, screenDevice) && TestDeviceAttribute(device, screenActive) &&
        Contains((**device).gdRect, point)) {
      return CDisplayRef(device);
    }
  }
  return CDisplayRef();
}
