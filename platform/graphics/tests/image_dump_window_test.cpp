// The dump's window: shown with the buffer's pixels (and its alpha as grey)
// until a click, then closed.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CFString.h"
#include "CImageBuffer.h"
#include "window_test_support.h"

namespace {

// Ends the test program when a dump still waits after a while: a click
// that never reached it would otherwise keep the test waiting for ever.
class Watchdog {
 public:
  Watchdog()
      : thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!ended_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) {
            std::fputs("DumpImage still waits for its click\n", stderr);
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_one();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

// What a timer on the event loop sees of the front window while the dump
// waits, before it clicks into the window.
struct ShownWindow {
  WindowRef window = nullptr;
  std::string title;
  WindowClass windowClass = 0;
  WindowAttributes attributes = 0;
  Rect content{};
  std::vector<std::uint32_t> screen;  // the content's pixels on the screen, 0x00RRGGBB
  bool keptByUpdate = false;          // the same after the pending updates
  int width() const { return content.right - content.left; }
  std::uint32_t At(int x, int y) const { return screen[static_cast<size_t>(y) * width() + x]; }
};

class DumpWindowTest : public wstest::WindowSystemTest {
 protected:
  // Dumps the buffer with the show flag; a timer records the window and
  // clicks into it (press and release in one go).
  ShownWindow ShowAndClick(const CImageBuffer& buffer, bool flip) {
    ShownWindow shown;
    EventLoopTimerRef timer = nullptr;
    EXPECT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, &LookAndClick, &shown, &timer), noErr);
    {
      Watchdog watchdog;
      buffer.DumpImage(true, false, flip);
    }
    RemoveEventLoopTimer(timer);
    return shown;
  }

 private:
  static std::vector<std::uint32_t> ContentOnScreen(const Rect& content) {
    std::vector<std::uint32_t> pixels;
    for (int y = content.top; y < content.bottom; ++y) {
      for (int x = content.left; x < content.right; ++x) pixels.push_back(ScreenPixel(x, y) & 0xFFFFFFu);
    }
    return pixels;
  }
  static void LookAndClick(EventLoopTimerRef, void* data) {
    auto& shown = *static_cast<ShownWindow*>(data);
    shown.window = FrontWindow();
    if (shown.window != nullptr) {
      CFStringRef title = nullptr;
      CopyWindowTitleAsCFString(shown.window, &title);
      if (title != nullptr) {
        UInt8 text[64] = {};
        CFIndex length = 0;
        CFStringGetBytes(title, CFRangeMake(0, CFStringGetLength(title)), kCFStringEncodingUTF8, 0, false, text,
                         sizeof text, &length);
        shown.title.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
        CFRelease(title);
      }
      GetWindowClass(shown.window, &shown.windowClass);
      GetWindowAttributes(shown.window, &shown.attributes);
      GetWindowBounds(shown.window, kWindowContentRgn, &shown.content);
      // The screen shows the image at once, and still does once the event
      // loop has drawn what was pending.
      shown.screen = ContentOnScreen(shown.content);
      wshost::UpdateNow();
      shown.keptByUpdate = ContentOnScreen(shown.content) == shown.screen;
    }
    const float x = shown.content.left + 5.0f, y = shown.content.top + 1.0f;
    Mouse(carbonhost::MouseAction::kDown, x, y);
    Mouse(carbonhost::MouseAction::kUp, x, y);
  }
};

struct ShowCase {
  const char* name;
  IBPixelFormat format;
  uint32_t width, height;
  bool flip;
  bool alphaHalf;
};

TEST_F(DumpWindowTest, ShowsTheImageAndItsAlphaUntilAClick) {
  const ShowCase cases[] = {
      {"ARGB8888 with alpha", kIBFormatARGB8888, 130, 4, false, true},
      {"ARGB8888 upside down", kIBFormatARGB8888, 130, 4, true, true},
      {"RGB565 without alpha", kIBFormatRGB565, 140, 3, false, false},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Colours that differ along the row and down the rows; alpha 0x10 to 0x40.
    std::vector<std::uint32_t> colours(size_t{c.width} * c.height);
    for (uint32_t y = 0; y < c.height; ++y) {
      for (uint32_t x = 0; x < c.width; ++x) colours[y * c.width + x] = (y + 1) * 0x10000000u | x << 16 | (255 - x) << 8 | y * 60;
    }
    std::vector<std::uint32_t> memory(colours.size());
    CImageBuffer buffer(c.width, c.height, c.format, c.width * 4, memory.data());
    for (uint32_t y = 0; y < c.height; ++y) {
      CImageBuffer::SetPixels(buffer.GetPixelPtr(0, y), c.format, c.width, &colours[y * c.width], 0, nullptr);
    }
    GWorldPtr other = nullptr;
    const Rect small{0, 0, 4, 4};
    ASSERT_EQ(NewGWorld(&other, 32, &small, nullptr, nullptr, 0), noErr);
    SetPort(other);

    const ShownWindow shown = ShowAndClick(buffer, c.flip);
    ASSERT_NE(shown.window, nullptr);
    EXPECT_EQ(shown.title, "CImageBuffer");
    EXPECT_EQ(shown.windowClass, kDocumentWindowClass);
    EXPECT_EQ(shown.attributes & kWindowResizableAttribute, 0u);  // no grow box
    const int canvasWidth = static_cast<int>(c.alphaHalf ? 2 * c.width : c.width);
    EXPECT_EQ(shown.content, (Rect{50, 30, static_cast<int16_t>(50 + c.height), static_cast<int16_t>(30 + canvasWidth)}));
    ASSERT_EQ(shown.screen.size(), size_t(canvasWidth) * c.height);
    EXPECT_TRUE(shown.keptByUpdate);
    for (uint32_t y = 0; y < c.height; ++y) {
      const uint32_t row = c.flip ? c.height - 1 - y : y;
      for (uint32_t x = 0; x < c.width; ++x) {
        const std::uint32_t pixel = buffer.GetPixel(x, row);
        ASSERT_EQ(shown.At(static_cast<int>(x), static_cast<int>(y)), pixel & 0xFFFFFFu) << x << ", " << y;
        if (c.alphaHalf) {
          ASSERT_EQ(shown.At(static_cast<int>(c.width + x), static_cast<int>(y)), (pixel >> 24) * 0x010101u) << x << ", " << y;
        }
      }
    }

    // The click closed the window and went nowhere else; the port is back.
    EXPECT_FALSE(IsValidWindowPtr(shown.window));
    EXPECT_EQ(FrontWindow(), nullptr);
    EventRef left = nullptr;
    const EventTypeSpec mouse[] = {{kEventClassMouse, kEventMouseDown}, {kEventClassMouse, kEventMouseUp}};
    EXPECT_NE(ReceiveNextEvent(2, mouse, kEventDurationNoWait, true, &left), noErr);
    GrafPtr current = nullptr;
    GetPort(&current);
    EXPECT_EQ(current, other);
    DisposeGWorld(other);
    wshost::UpdateNow();
    const std::uint32_t desktop = ScreenPixel(1000, 700);
    EXPECT_EQ(ScreenPixel(shown.content.left + 1, shown.content.top + 1), desktop);
  }
}

TEST_F(DumpWindowTest, WaitsForAPressBeforeTheRelease) {
  std::vector<std::uint32_t> pixels(200 * 2, 0xFF00FF00u);
  CImageBuffer buffer(200, 2, kIBFormatXRGB8888, 800, pixels.data());
  // A release left over from an earlier press does not end the wait.
  Mouse(carbonhost::MouseAction::kDown, 900, 600);
  Mouse(carbonhost::MouseAction::kUp, 900, 600);
  EventRef event = nullptr;
  const EventTypeSpec press{kEventClassMouse, kEventMouseDown};
  ASSERT_EQ(ReceiveNextEvent(1, &press, kEventDurationNoWait, true, &event), noErr);
  ReleaseEvent(event);
  const ShownWindow shown = ShowAndClick(buffer, false);
  ASSERT_NE(shown.window, nullptr);  // still open when the timer looked
  EXPECT_EQ(shown.At(10, 1), 0x00FF00u);
  EXPECT_FALSE(IsValidWindowPtr(shown.window));
}

TEST_F(DumpWindowTest, SmallBuffersShowTheirEnlargedCopy) {
  // 10 x 100 becomes a 20 x 200 ARGB copy, whose alpha half shows too: the
  // 16-bit format without alpha reads back transparent, so it is black.
  std::vector<std::uint16_t> pixels(10 * 100);
  CImageBuffer buffer(10, 100, kIBFormatRGB565, 20, pixels.data());
  buffer.ClearImage(0xFF336699u);
  const ShownWindow shown = ShowAndClick(buffer, false);
  ASSERT_NE(shown.window, nullptr);
  EXPECT_EQ(shown.content, (Rect{50, 30, 250, 70}));
  EXPECT_TRUE(shown.keptByUpdate);
  EXPECT_EQ(shown.At(19, 199), buffer.GetPixel(9, 99) & 0xFFFFFFu);
  EXPECT_EQ(shown.At(20, 0), 0u);
  EXPECT_FALSE(IsValidWindowPtr(shown.window));
}

}  // namespace
