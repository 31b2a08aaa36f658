// The program's icon and its references.
#include <algorithm>
#include <new>

#include "Icons.h"
#include "QDShapes.h"

// Holds nothing but the count, since every icon is drawn alike. It starts at 1 for the caller that
// receives it.
struct OpaqueIconRef {
  int references = 1;
};

OSErr GetIconRefFromFile(const FSSpec* file, IconRef* outIcon, std::int16_t* outLabel) {
  if (file == nullptr || outIcon == nullptr) return paramErr;
  *outIcon = nullptr;
  if (outLabel != nullptr) *outLabel = 0;
  FSRef ref{};
  // The FSRef serves only to find out whether the file can be resolved; nothing of it is kept. On
  // failure the caller gets the status and a null icon.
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
  // The last release frees the icon, so the reference must not be used afterwards.
  if (--icon->references == 0) delete icon;
  return noErr;
}

// The program's icon: a chess pawn in the game skin's ink on a rounded
// tile of its face with an edge, drawn to the size of the square; dimmed,
// the pawn is grey.
OSErr PlotIconRef(const Rect* rect, IconAlignmentType, IconTransformType transform, IconServicesUsageFlags,
                  IconRef icon) {
  if (rect == nullptr || icon == nullptr) return paramErr;
  // The shorter side sets the square and the rest is split evenly. A rectangle at 0, 0 that is 40
  // wide and 32 high gives side 32, left 4 and top 0.
  const int side = std::min(rect->right - rect->left, rect->bottom - rect->top);
  if (side <= 0) return noErr;
  const int left = rect->left + (rect->right - rect->left - side) / 2;
  const int top = rect->top + (rect->bottom - rect->top - side) / 2;
  // A rectangle in sixteenths of the square.
  auto part = [&](int l, int t, int r, int b) {
    // Multiplying before dividing keeps small icons in proportion: for side 20, 20 * 6 / 16 is 7,
    // while 20 / 16 * 6 would be 6. Parts that name the same sixteenth also land on the same
    // pixel.
    return Rect{static_cast<std::int16_t>(top + side * t / 16), static_cast<std::int16_t>(left + side * l / 16),
                static_cast<std::int16_t>(top + side * b / 16), static_cast<std::int16_t>(left + side * r / 16)};
  };
  RGBColor saved{};
  GetForeColor(&saved);
  // Tested as a bit, so disabled combined with other transforms still dims. Selected alone changes
  // nothing.
  const bool dimmed = (transform & kTransformDisabled) != 0;
  const RGBColor edge{0x7E7E, 0x9898, 0xA2A2}, face{0xE2E2, 0xF8F8, 0xF8F8};
  const RGBColor ink = dimmed ? RGBColor{0xAAAA, 0xAAAA, 0xAAAA} : RGBColor{0x3E3E, 0x4C4C, 0x5252};
  const auto corner = static_cast<std::int16_t>(std::max(2, side / 5));
  const Rect outer = part(0, 0, 16, 16);
  RGBForeColor(&edge);
  PaintRoundRect(&outer, corner, corner);
  RGBForeColor(&face);
  // One pixel smaller on each side, which leaves the edge colour visible as an outline. The face
  // must therefore be painted after the edge and before the ink.
  const Rect tile{static_cast<std::int16_t>(outer.top + 1), static_cast<std::int16_t>(outer.left + 1),
                  static_cast<std::int16_t>(outer.bottom - 1), static_cast<std::int16_t>(outer.right - 1)};
  PaintRoundRect(&tile, corner, corner);
  RGBForeColor(&ink);
  const Rect head = part(6, 2, 10, 6), collar = part(5, 6, 11, 7), body = part(5, 6, 11, 14),
             base = part(3, 11, 13, 14);
  PaintOval(&head);
  PaintRoundRect(&collar, 2, 2);
  PaintOval(&body);
  const auto baseCorner = static_cast<std::int16_t>(std::max(2, side / 10));
  PaintRoundRect(&base, baseCorner, baseCorner);
  // Gives the port back the foreground colour it had before plotting.
  RGBForeColor(&saved);
  return noErr;
}
