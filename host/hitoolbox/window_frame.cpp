// The frames the window system draws: borders, title bars, close boxes
// and grow boxes.
#include <algorithm>

#include "Controls.h"
#include "window_system_internal.h"

namespace {

// Takes 0xRRGGBB and scales each byte to the range 0 to 1, always opaque: the 0x5C in
// kActiveBorder becomes 92 / 255, about 0.36.
void SetFill(CGContextRef context, std::uint32_t rgb) {
  CGContextSetRGBFillColor(context, ((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1);
}

// The frame in the colours of the game's skin: an active window's title
// bar runs from the skin's "captop" to "capbottom" inside its "outline", an
// inactive one from "idletop" to "idlebottom" inside its "edge"; the close
// box is the skin's red "close" with a white cross.
constexpr std::uint32_t kActiveTop = 0xDCEDF2, kActiveBottom = 0xB1CCD6, kActiveBorder = 0x5C7079;
constexpr std::uint32_t kIdleTop = 0xF2F2F2, kIdleBottom = 0xD6D6D6, kIdleBorder = 0x7E98A2;
constexpr std::uint32_t kActiveTitle = 0x010101, kIdleTitle = 0x444444;  // "black", "shadow"
constexpr std::uint32_t kCloseFace = 0xC4473D, kIdleCloseFace = 0xB2B2B2;

// The bar's gradient, one row at a time.
void FillBar(CGContextRef context, float width, float height, std::uint32_t top, std::uint32_t bottom) {
  const auto channel = [](std::uint32_t rgb, int shift) { return static_cast<float>((rgb >> shift) & 0xFF) / 255.0f; };
  for (int row = 0; row < static_cast<int>(height); ++row) {
    // Runs from 0 on the first row to 1 on the last: a 22-pixel title bar passes a height of 21,
    // so row 10 gives 0.5. A height of 1 would divide by zero, hence the test.
    const float t = height > 1 ? static_cast<float>(row) / (height - 1) : 0;
    float mixed[3];
    for (int c = 0; c < 3; ++c) {
      // Shifts of 16, 8 and 0 pick red, green and blue in turn.
      const int shift = 16 - 8 * c;
      // Halfway down an active bar, red lies between 0xDC (220) and 0xB1 (177), at 198.5 / 255.
      mixed[c] = channel(top, shift) + (channel(bottom, shift) - channel(top, shift)) * t;
    }
    CGContextSetRGBFillColor(context, mixed[0], mixed[1], mixed[2], 1);
    // Starts one pixel in and one pixel down and stops one pixel short on the right, so the border
    // colour that DrawFrame laid down first stays visible around the bar.
    CGContextFillRect(context, CGRectMake(1, 1 + static_cast<float>(row), width - 2, 1));
  }
}

// Paints a circle in structure coordinates: a 22-pixel bar gives one 14 pixels across at (6, 4).
// FramePart computes the same square for kWindowCloseBoxRgn, so the two must change together or
// clicks will miss the drawing.
void DrawCloseBox(CGContextRef context, bool active, float barHeight) {
  const float box = barHeight - 8;
  SetFill(context, active ? kCloseFace : kIdleCloseFace);
  CGContextFillEllipseInRect(context, CGRectMake(6, 4, box, box));
  // For the 14-pixel box the inset is 4.2, which leaves a cross 5.6 pixels on a side starting at
  // (10.2, 8.2).
  const float inset = box * 0.3f, left = 6 + inset, top = 4 + inset, side = box - 2 * inset;
  // Keeps the white stroke and the line width from reaching later drawing. The fill colour is set
  // before the save and so stays changed; DrawTitle sets its own.
  CGContextSaveGState(context);
  CGContextSetRGBStrokeColor(context, 1, 1, 1, 1);
  CGContextSetLineWidth(context, 1.5);
  CGContextBeginPath(context);
  CGContextMoveToPoint(context, left, top);
  CGContextAddLineToPoint(context, left + side, top + side);
  CGContextMoveToPoint(context, left + side, top);
  CGContextAddLineToPoint(context, left, top + side);
  CGContextStrokePath(context);
  CGContextRestoreGState(context);
}

void DrawTitle(CGContextRef context, const WindowRecord& window, const Rect& titleBar) {
  const std::string title = wshost::Utf8Of(window.title);
  if (title.empty()) return;
  // Of the bar heights DrawnFrame gives, 22 gets the larger type and 16 the smaller.
  const float size = titleBar.bottom - titleBar.top >= 22 ? 13.0f : 11.0f;
  CGContextSelectFont(context, wshost::kInterfaceFontName, size, kCGEncodingMacRoman);
  // Measured after the font is selected in the context, so that the width belongs to the size
  // chosen above.
  const float width = HostTextWidth(context, title.data(), title.size());
  // Centres the title but never starts it left of 24, clear of the close box, which ends at 20 in
  // a 22-pixel bar. A 180-pixel title in a 200-pixel bar would start at 10 and is moved to 24.
  const float left = std::max(24.0f, (titleBar.right - titleBar.left - width) / 2);
  SetFill(context, window.active ? kActiveTitle : kIdleTitle);
  // The height given is the baseline's: in a 22-pixel bar with 13-point type it is 22 - 4.5 - 3 =
  // 14.5.
  CGContextShowTextAtPoint(context, left, titleBar.bottom - (titleBar.bottom - titleBar.top - size) / 2 - 3,
                           title.data(), title.size());
}

}  // namespace

// Paints the frame into the window's own pixel store, in structure coordinates with the origin at
// the top left. A window whose four frame widths are zero has nothing to draw and returns early.
void wshost::DrawFrame(WindowRecord& window) {
  const FrameWidths& frame = window.frame;
  if (frame.top == 0 && frame.left == 0 && frame.bottom == 0 && frame.right == 0) return;
  CGContextRef context = cghost::CreateFlippedContext(window.pixels.data(), static_cast<size_t>(window.pixelsWidth),
                                                      static_cast<size_t>(window.pixelsHeight),
                                                      static_cast<size_t>(window.pixelsWidth) * 4, kCGImageAlphaNoneSkipFirst);
  const float width = static_cast<float>(window.pixelsWidth), height = static_cast<float>(window.pixelsHeight);
  // Only the frame: the content is the views' to draw.
  const CGRect frameParts[] = {
      CGRectMake(0, 0, width, static_cast<float>(frame.top)),
      CGRectMake(0, 0, static_cast<float>(frame.left), height),
      CGRectMake(0, height - frame.bottom, width, static_cast<float>(frame.bottom)),
      CGRectMake(width - frame.right, 0, static_cast<float>(frame.right), height),
  };
  // The fill below covers the whole store, so this clip is what keeps it from wiping out the
  // content. The strips overlap at the corners, which does no harm as the clip is their union.
  CGContextClipToRects(context, frameParts, 4);
  SetFill(context, window.active ? kActiveBorder : kIdleBorder);
  CGContextFillRect(context, CGRectMake(0, 0, width, height));
  const Rect titleBar = TitleBarRect(window);
  if (!EmptyRect(&titleBar)) {
    const float barHeight = static_cast<float>(titleBar.bottom - titleBar.top);
    // One row less than the bar, because FillBar starts below the top border row. For a 22-pixel
    // bar it fills rows 1 to 21, right down to the content.
    FillBar(context, width, barHeight - 1, window.active ? kActiveTop : kIdleTop,
            window.active ? kActiveBottom : kIdleBottom);
    if ((window.attributes & kWindowCloseBoxAttribute) != 0) DrawCloseBox(context, window.active, barHeight);
    DrawTitle(context, window, titleBar);
  }
  CGContextRelease(context);
}

// Draws over the bottom right corner of the content, not in the frame, so it has to come after the
// content's own drawing or be covered by it. A window that isn't resizable has no grow region, and
// the call does nothing.
void wshost::DrawGrowBox(WindowRecord& window) {
  Rect grow{};
  if (GetWindowBounds(&window, kWindowGrowRgn, &grow) != noErr) return;
  const Rect structure = window.Structure();
  CGContextRef context = cghost::CreateFlippedContext(window.pixels.data(), static_cast<size_t>(window.pixelsWidth),
                                                      static_cast<size_t>(window.pixelsHeight),
                                                      static_cast<size_t>(window.pixelsWidth) * 4, kCGImageAlphaNoneSkipFirst);
  // Three diagonal ridges across the corner, each a dark line with a light
  // one beside it.
  const int right = grow.right - structure.left, bottom = grow.bottom - structure.top;
  for (const int length : {4, 8, 12}) {
    // The dark line comes first and the light one goes one pixel to its right.
    for (const auto& [shift, grey] : {std::pair{0, 0.45f}, std::pair{1, 1.0f}}) {
      CGContextSetRGBFillColor(context, grey, grey, grey, 1);
      for (int i = 0; i < length; ++i) {
        // Each line climbs to the right. With length 4 and no shift it goes from (right - 6,
        // bottom - 2) to (right - 3, bottom - 5); the longest reaches right - 14 and bottom - 13,
        // still inside the 15-pixel grow box.
        const int x = right - 2 - length + i + shift, y = bottom - 2 - i;
        CGContextFillRect(context, CGRectMake(static_cast<float>(x), static_cast<float>(y), 1, 1));
      }
    }
  }
  CGContextRelease(context);
}
