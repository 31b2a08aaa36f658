// The generic application icon and its references.
#include <algorithm>
#include <new>

#include "Icons.h"

struct OpaqueIconRef {
  int references = 1;
};

OSErr GetIconRefFromFile(const FSSpec* file, IconRef* outIcon, std::int16_t* outLabel) {
  if (file == nullptr || outIcon == nullptr) return paramErr;
  *outIcon = nullptr;
  if (outLabel != nullptr) *outLabel = 0;
  FSRef ref{};
  if (OSErr status = FSpMakeFSRef(file, &ref)) return status;
  *outIcon = new (std::nothrow) OpaqueIconRef;
  return *outIcon != nullptr ? OSErr{noErr} : OSErr{memFullErr};
}

OSErr AcquireIconRef(IconRef icon) {
  if (icon == nullptr) return paramErr;
  ++icon->references;
  return noErr;
}

OSErr ReleaseIconRef(IconRef icon) {
  if (icon == nullptr) return paramErr;
  if (--icon->references == 0) delete icon;
  return noErr;
}

OSErr PlotIconRef(const Rect* rect, IconAlignmentType, IconTransformType transform, IconServicesUsageFlags,
                  IconRef icon) {
  if (rect == nullptr || icon == nullptr) return paramErr;
  const int side = std::min(rect->right - rect->left, rect->bottom - rect->top);
  if (side <= 0) return noErr;
  const int left = rect->left + (rect->right - rect->left - side) / 2;
  const int top = rect->top + (rect->bottom - rect->top - side) / 2;
  auto square = [&](int inset) {
    return Rect{static_cast<std::int16_t>(top + inset), static_cast<std::int16_t>(left + inset),
                static_cast<std::int16_t>(top + side - inset), static_cast<std::int16_t>(left + side - inset)};
  };
  RGBColor saved{};
  GetForeColor(&saved);
  const bool dimmed = (transform & kTransformDisabled) != 0;
  const RGBColor frame{0x5555, 0x5555, 0x5555}, tile{0xEEEE, 0xEEEE, 0xEEEE};
  const RGBColor mark = dimmed ? RGBColor{0xAAAA, 0xAAAA, 0xBBBB} : RGBColor{0x2E00, 0x5900, 0xB800};
  const Rect outer = square(0), inner = square(1), centre = square(side / 4);
  RGBForeColor(&frame);
  PaintRect(&outer);
  RGBForeColor(&tile);
  PaintRect(&inner);
  RGBForeColor(&mark);
  PaintRect(&centre);
  RGBForeColor(&saved);
  return noErr;
}
