// The frames the window system draws: borders, title bars, close boxes
// and grow boxes.
#include <algorithm>

#include "window_system_internal.h"

namespace {

void SetFill(CGContextRef context, std::uint32_t rgb) {
  CGContextSetRGBFillColor(context, ((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1);
}

void DrawTitle(CGContextRef context, const WindowRecord& window, const Rect& titleBar) {
  const std::string title = wshost::Utf8Of(window.title);
  if (title.empty()) return;
  const float size = titleBar.bottom - titleBar.top >= 22 ? 13.0f : 11.0f;
  CGContextSelectFont(context, "Liberation Sans", size, kCGEncodingMacRoman);
  const float width = HostTextWidth(context, title.data(), title.size());
  const float left = std::max(24.0f, (titleBar.right - titleBar.left - width) / 2);
  SetFill(context, window.active ? 0x202020 : 0x808080);
  CGContextShowTextAtPoint(context, left, titleBar.bottom - (titleBar.bottom - titleBar.top - size) / 2 - 3,
                           title.data(), title.size());
}

}  // namespace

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
  CGContextClipToRects(context, frameParts, 4);
  SetFill(context, window.active ? 0x6E6E6E : 0xA8A8A8);
  CGContextFillRect(context, CGRectMake(0, 0, width, height));
  const Rect titleBar = TitleBarRect(window);
  if (!EmptyRect(&titleBar)) {
    const float barHeight = static_cast<float>(titleBar.bottom - titleBar.top);
    SetFill(context, window.active ? 0xD6D6D6 : 0xEEEEEE);
    CGContextFillRect(context, CGRectMake(1, 1, width - 2, barHeight - 1));
    if ((window.attributes & kWindowCloseBoxAttribute) != 0) {
      SetFill(context, window.active ? 0xE0443E : 0xC8C8C8);
      const float box = barHeight - 8;
      CGContextFillEllipseInRect(context, CGRectMake(6, 4, box, box));
    }
    DrawTitle(context, window, titleBar);
  }
  CGContextRelease(context);
}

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
    for (const auto& [shift, grey] : {std::pair{0, 0.45f}, std::pair{1, 1.0f}}) {
      CGContextSetRGBFillColor(context, grey, grey, grey, 1);
      for (int i = 0; i < length; ++i) {
        const int x = right - 2 - length + i + shift, y = bottom - 2 - i;
        CGContextFillRect(context, CGRectMake(static_cast<float>(x), static_cast<float>(y), 1, 1));
      }
    }
  }
  CGContextRelease(context);
}
