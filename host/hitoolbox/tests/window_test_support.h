// A screen of 1280 x 800 pixels, windows that the fixture closes, input
// injected as the screen would hand it over, and events recorded.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "CGContext.h"
#include "Displays.h"
#include "HIView.h"
#include "HostInput.h"
#include "MacWindows.h"
#include "MenuBar.h"
#include "Menus.h"
#include "WindowSystem.h"
#include "carbon_test_support.h"

namespace wstest {

using carbontest::FourCC;

constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

// One event as a test sees it.
struct Seen {
  std::uint32_t eventClass;
  std::uint32_t kind;
  const void* object;  // the direct object (window or view), when it has one
  bool operator==(const Seen&) const = default;
};

inline void PrintTo(const Seen& seen, std::ostream* out) {
  *out << std::hex << seen.eventClass << std::dec << "/" << seen.kind << " on " << seen.object;
}

// Records the events of the given types that reach a target; returns
// eventNotHandledErr so that they go on, unless told otherwise.
class Recorder {
 public:
  Recorder(EventTargetRef target, std::vector<EventTypeSpec> types, OSStatus answer = eventNotHandledErr)
      : answer_(answer) {
    InstallEventHandler(target, &Record, static_cast<std::uint32_t>(types.size()), types.data(), this, &handler_);
  }
  ~Recorder() { RemoveEventHandler(handler_); }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  std::vector<Seen> seen;
  std::vector<EventRef> events;  // retained, released by the recorder

 private:
  static OSStatus Record(EventHandlerCallRef, EventRef event, void* self) {
    auto* recorder = static_cast<Recorder*>(self);
    const void* object = nullptr;
    GetEventParameter(event, kEventParamDirectObject, GetEventClass(event) == kEventClassWindow ? typeWindowRef : typeControlRef,
                      nullptr, sizeof object, nullptr, &object);
    recorder->seen.push_back({GetEventClass(event), GetEventKind(event), object});
    return recorder->answer_;
  }
  OSStatus answer_;
  EventHandlerRef handler_ = nullptr;
};

class WindowSystemTest : public carbontest::FakeClockTest {
 protected:
  void SetUp() override {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    ShowMenuBar();
    wshost::RouteInputToWindows(true);
    wshost::UpdateNow();
  }
  void TearDown() override {
    for (WindowRef window : windows_) {
      while (IsValidWindowPtr(window)) ReleaseWindow(window);
    }
    ClearMenuBar();
    wshost::RouteInputToWindows(false);
    carbonhost::ResetInputState();
    wshost::UpdateNow();
    carbontest::FakeClockTest::TearDown();
  }

  WindowRef NewWindow(WindowClass windowClass, Rect content, bool show = true) {
    WindowRef window = nullptr;
    EXPECT_EQ(CreateNewWindow(windowClass, kWindowStandardDocumentAttributes, &content, &window), noErr);
    windows_.push_back(window);
    if (show) ShowWindow(window);
    return window;
  }

  static ControlRef NewPane(WindowRef window, Rect bounds) {
    ControlRef pane = nullptr;
    EXPECT_EQ(CreateUserPaneControl(window, &bounds, 0, &pane), noErr);
    return pane;
  }

  // Input as the screen hands it over, then every queued event dispatched.
  static void Mouse(carbonhost::MouseAction action, float x, float y) {
    carbonhost::TranslateMouseInput({action, CGPoint{x, y}, CGPoint{0, 0}});
  }
  static void Click(float x, float y) {
    Mouse(carbonhost::MouseAction::kDown, x, y);
    Mouse(carbonhost::MouseAction::kUp, x, y);
  }
  static void DispatchAll() {
    EventRef event = nullptr;
    while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) == noErr) {
      SendEventToEventTarget(event, GetEventDispatcherTarget());
      ReleaseEvent(event);
    }
  }

  static std::uint32_t ScreenPixel(int x, int y) { return wshost::ScreenPixels()[y * wshost::ScreenRowWords() + x]; }

  std::vector<WindowRef> windows_;
};

// A pixel of a window's structure (opaque), after what was invalidated is
// drawn.
inline std::uint32_t WindowPixel(WindowRef window, int x, int y) {
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = wshost::WindowPixels(window, &width, &height);
  return pixels[static_cast<size_t>(y) * width + x] | 0xFF000000u;
}

// A draw handler that fills the view's bounds with a colour and counts.
struct Painter {
  explicit Painter(ControlRef view, std::uint32_t colour) : colour(colour) {
    static const EventTypeSpec kDraw[] = {{kEventClassControl, kEventControlDraw}};
    InstallEventHandler(GetControlEventTarget(view), &Paint, 1, kDraw, this, nullptr);
  }
  static OSStatus Paint(EventHandlerCallRef, EventRef event, void* self) {
    auto* painter = static_cast<Painter*>(self);
    ControlRef view = nullptr;
    CGContextRef context = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof view, nullptr, &view);
    GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr, &context);
    HIRect bounds{};
    HIViewGetBounds(view, &bounds);
    const std::uint32_t c = painter->colour;
    CGContextSetRGBFillColor(context, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, 1);
    CGContextFillRect(context, bounds);
    ++painter->draws;
    return noErr;
  }
  std::uint32_t colour;
  int draws = 0;
};

}  // namespace wstest
