// The screen in a real SDL window on the X server: two overlapping windows
// with views, a click made by the X server's own input, the events it
// brings, the screenshot, and the pixels the X server shows.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "CGContext.h"
#include "CarbonEvents.h"
#include "HIView.h"
#include "Keyboards.h"
#include "MacWindows.h"
#include "SDLInput.h"
#include "SDLScreenWindow.h"
#include "carbon_test_support.h"
#include "png_reader.h"
#include "run_loop_internal.h"

// Last: Xlib's macros (None, Status, ...) would clash with the names above.
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>

namespace carbontest {
namespace {

constexpr std::uint32_t kRed = 0xFF0000u, kBlue = 0x0000FFu;

// A view that fills itself with a colour and answers its hit test with
// part 1, as a button does.
class ColourPane {
 public:
  ColourPane(WindowRef window, Rect bounds, std::uint32_t colour) : colour_(colour) {
    CreateUserPaneControl(window, &bounds, 0, &view_);
    static const EventTypeSpec kTypes[] = {{kEventClassControl, kEventControlDraw},
                                           {kEventClassControl, kEventControlHitTest}};
    InstallEventHandler(GetControlEventTarget(view_), &Handle, 2, kTypes, this, nullptr);
  }
  ControlRef View() const { return view_; }

 private:
  static OSStatus Handle(EventHandlerCallRef, EventRef event, void* self) {
    if (GetEventKind(event) == kEventControlHitTest) {
      const ControlPartCode part = 1;
      return SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    }
    CGContextRef context = nullptr;
    GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr, &context);
    HIRect bounds{};
    HIViewGetBounds(static_cast<ColourPane*>(self)->view_, &bounds);
    const std::uint32_t c = static_cast<ColourPane*>(self)->colour_;
    CGContextSetRGBFillColor(context, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, 1);
    CGContextFillRect(context, bounds);
    return noErr;
  }
  std::uint32_t colour_;
  ControlRef view_ = nullptr;
};

// Records the window activations and control hits that reach the
// application.
class EventLog {
 public:
  EventLog() {
    static const EventTypeSpec kTypes[] = {{kEventClassWindow, kEventWindowActivated},
                                           {kEventClassControl, kEventControlHit}};
    InstallEventHandler(GetApplicationEventTarget(), &Record, 2, kTypes, this, &handler_);
  }
  ~EventLog() { RemoveEventHandler(handler_); }
  std::vector<std::pair<std::uint32_t, const void*>> seen;

 private:
  static OSStatus Record(EventHandlerCallRef, EventRef event, void* self) {
    const void* object = nullptr;
    GetEventParameter(event, kEventParamDirectObject, GetEventClass(event) == kEventClassWindow ? typeWindowRef : typeControlRef,
                      nullptr, sizeof object, nullptr, &object);
    static_cast<EventLog*>(self)->seen.emplace_back(GetEventClass(event), object);
    return eventNotHandledErr;
  }
  EventHandlerRef handler_ = nullptr;
};

class ScreenWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // The window surface stays the X server's own framebuffer: SDL would
    // otherwise try an OpenGL one, find the software rasteriser and unload
    // it again, and the leak checker could no longer name what it kept.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL's X11 driver, started again soon after it was stopped, now and
    // then fails once to open the display; the second start opens it.
    if (SDL_VideoInit("x11") != 0 && SDL_VideoInit("x11") != 0) GTEST_SKIP() << SDL_GetError();
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    screen_ = sdlhost::ScreenWindow::Open("Quorvin");
    ASSERT_NE(screen_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    for (WindowRef window : windows_) DisposeWindow(window);
    screen_.reset();
    sdlhost::InputSource::Stop();
    if (display_ != nullptr) XCloseDisplay(display_);
    SDL_VideoQuit();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    EventRef event = nullptr;
    while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) == noErr) ReleaseEvent(event);
  }

  WindowRef NewWindow(Rect content) {
    WindowRef window = nullptr;
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window), noErr);
    ShowWindow(window);
    windows_.push_back(window);
    return window;
  }

  // Dispatches the events that come until `done` holds, for at most a
  // generous minute of waiting on the run loop (a loaded machine may be slow
  // to pass the X server's events on).
  static bool DispatchUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      EventRef event = nullptr;
      if (ReceiveNextEvent(0, nullptr, 0.1, true, &event) != noErr) continue;
      SendEventToEventTarget(event, GetEventDispatcherTarget());
      ReleaseEvent(event);
    }
    return done();
  }

  // A press and release of the first button at a screen point, made by
  // the X server's test extension as if a user had clicked.
  void ClickOnTheDisplay(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
  }

  // The colour (0xRRGGBB) the X server shows at a point of the screen window.
  std::uint32_t ShownPixel(int x, int y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(screen_->Window(), &info) != SDL_TRUE) return 0xFFFFFFFFu;
    XImage* image = XGetImage(display_, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0xFFFFFFFFu;
    const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
  }

  Display* display_ = nullptr;
  std::unique_ptr<sdlhost::ScreenWindow> screen_;
  std::vector<WindowRef> windows_;
};

std::uint32_t PngPixel(const ReadPng& png, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * png.width + x) * 3;
  return static_cast<std::uint32_t>(png.bytes[at]) << 16 | png.bytes[at + 1] << 8 | png.bytes[at + 2];
}

TEST_F(ScreenWindowTest, ClickBringsTheWindowBehindToTheFrontOnTheDisplay) {
  WindowRef back = NewWindow(Rect{100, 100, 300, 400});
  ColourPane red(back, Rect{0, 0, 200, 300}, kRed);
  WindowRef front = NewWindow(Rect{200, 250, 400, 550});
  ColourPane blue(front, Rect{0, 0, 200, 300}, kBlue);
  wshost::UpdateNow();
  XSync(display_, False);
  constexpr int kOverlapX = 300, kOverlapY = 250;
  EXPECT_EQ(ShownPixel(kOverlapX, kOverlapY), kBlue);
  EXPECT_EQ(ShownPixel(150, 150), kRed);

  EventLog log;
  ClickOnTheDisplay(150, 150);
  ASSERT_TRUE(DispatchUntil([&] { return log.seen.size() >= 2; }));
  EXPECT_EQ(log.seen, (std::vector<std::pair<std::uint32_t, const void*>>{{kEventClassWindow, back},
                                                                          {kEventClassControl, red.View()}}));
  EXPECT_TRUE(IsWindowActive(back));
  EXPECT_FALSE(IsWindowActive(front));

  wshost::UpdateNow();
  XSync(display_, False);
  EXPECT_EQ(ShownPixel(kOverlapX, kOverlapY), kRed);
  char path[] = "/tmp/screenXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(wshost::SaveScreenPng(path), 0);
  const ReadPng png = ReadPngFile(path);
  std::remove(path);
  ASSERT_TRUE(png.ok);
  for (const auto& [x, y] : {std::pair{kOverlapX, kOverlapY}, std::pair{150, 150}, std::pair{500, 350}, std::pair{700, 700}}) {
    EXPECT_EQ(PngPixel(png, x, y), ShownPixel(x, y)) << x << "," << y;
  }
  EXPECT_EQ(PngPixel(png, 500, 350), kBlue);
}

// Counts the turns of the run loop it is added to: every turn asks each
// source what to wait on.
class TurnCounter final : public CFRunLoopSource {
 public:
  bool IsValid() const override { return true; }
  void AppendPollFds(std::vector<pollfd>&) override { ++turns; }
  void Dispatch(std::span<const pollfd>) override {}
  int turns = 0;
};

TEST_F(ScreenWindowTest, AnIdleScreenLetsTheLoopSleep) {
  WindowRef window = NewWindow(Rect{100, 100, 300, 400});
  ColourPane red(window, Rect{0, 0, 200, 300}, kRed);
  wshost::UpdateNow();
  XSync(display_, False);
  DispatchUntil([] { return GetNumEventsInQueue(GetMainEventQueue()) == 0; });
  RunCurrentEventLoop(0.2);  // what showing the window brought

  auto* counter = new TurnCounter;
  CFRunLoopAddSource(CFRunLoopGetCurrent(), counter);
  RunCurrentEventLoop(0.5);
  const int turns = counter->turns;
  CFRunLoopRemoveSource(CFRunLoopGetCurrent(), counter);
  counter->Release();
  EXPECT_LE(turns, 10);
}

// What a key types on the current layout, after the keys before it (a dead
// key leaves its accent to the next).
std::u16string TypedOnLayout(std::initializer_list<std::uint16_t> keys, std::uint32_t modifierState = 0) {
  KeyboardLayoutRef layout = nullptr;
  const void* data = nullptr;
  KLGetCurrentKeyboardLayout(&layout);
  KLGetKeyboardLayoutProperty(layout, kKLuchrData, &data);
  std::uint32_t deadKeyState = 0;
  std::u16string typed;
  for (std::uint16_t key : keys) {
    UniChar out[4];
    unsigned long length = 0;
    UCKeyTranslate(static_cast<const UCKeyboardLayout*>(data), key, kUCKeyActionDown, modifierState, 0, 0,
                   &deadKeyState, 4, &length, out);
    typed.append(out, out + length);
  }
  return typed;
}

// Gives X key codes other key symbols for the life of the object.
class KeyMapChange {
 public:
  KeyMapChange(Display* display, KeyCode code, std::vector<KeySym> symbols) : display_(display), code_(code) {
    KeySym* saved = XGetKeyboardMapping(display, code, 1, &savedPerCode_);
    saved_.assign(saved, saved + savedPerCode_);
    XFree(saved);
    XChangeKeyboardMapping(display, code, static_cast<int>(symbols.size()), symbols.data(), 1);
    XSync(display, False);
  }
  ~KeyMapChange() {
    XChangeKeyboardMapping(display_, code_, savedPerCode_, saved_.data(), 1);
    XSync(display_, False);
  }

 private:
  Display* display_;
  KeyCode code_;
  int savedPerCode_ = 0;
  std::vector<KeySym> saved_;
};

KeyCode KeyCodeNamed(Display* display, const char* name) {
  XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
  XkbGetNames(display, XkbKeyNamesMask, keyboard);
  KeyCode found = 0;
  for (int code = keyboard->min_key_code; code <= keyboard->max_key_code && found == 0; ++code) {
    if (std::strncmp(keyboard->names->keys[code].name, name, XkbKeyNameLength) == 0) found = static_cast<KeyCode>(code);
  }
  XkbFreeKeyboard(keyboard, 0, True);
  return found;
}

// The keys type what the X server's keyboard map says, also after it changes.
TEST_F(ScreenWindowTest, TheKeyboardLayoutIsTheDisplays) {
  constexpr std::uint16_t kMacA = 0x00, kMacE = 0x0E, kMacGrave = 0x32;
  EXPECT_EQ(TypedOnLayout({kMacA}), u"a");
  const KeyCode a = KeyCodeNamed(display_, "AC01"), grave = KeyCodeNamed(display_, "TLDE");
  ASSERT_NE(a, 0);
  ASSERT_NE(grave, 0);
  KeyMapChange nTilde(display_, a, {XK_ntilde, XK_Ntilde});
  KeyMapChange deadAcute(display_, grave, {XK_dead_acute, XK_dead_diaeresis});
  ASSERT_TRUE(DispatchUntil([] { return TypedOnLayout({kMacA}) == u"\u00F1"; }));
  KeyboardLayoutRef layout = nullptr;
  const void* identifier = nullptr;
  KLGetCurrentKeyboardLayout(&layout);
  KLGetKeyboardLayoutProperty(layout, kKLIdentifier, &identifier);
  EXPECT_EQ(*static_cast<const std::int32_t*>(identifier), carbonhost::kDisplayKeyboardLayoutIdentifier);
  EXPECT_EQ(TypedOnLayout({kMacA}, shiftKey >> 8), u"\u00D1");
  EXPECT_EQ(TypedOnLayout({kMacGrave, kMacE}), u"\u00E9");
  EXPECT_EQ(TypedOnLayout({kMacGrave, kMacE}, shiftKey >> 8), u"\u00CB");

  // A key pressed on the display types it.
  std::u16string typed;
  static const EventTypeSpec kKeyDown[] = {{kEventClassKeyboard, kEventRawKeyDown}};
  EventHandlerRef handler = nullptr;
  InstallEventHandler(
      GetApplicationEventTarget(),
      [](EventHandlerCallRef, EventRef event, void* into) {
        UniChar characters[8];
        unsigned long size = 0;
        GetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, nullptr, sizeof characters, &size, characters);
        static_cast<std::u16string*>(into)->append(characters, characters + size / sizeof(UniChar));
        return OSStatus{noErr};
      },
      1, kKeyDown, &typed, &handler);
  XTestFakeMotionEvent(display_, DefaultScreen(display_), 20, 20, CurrentTime);
  XTestFakeKeyEvent(display_, a, True, CurrentTime);
  XTestFakeKeyEvent(display_, a, False, CurrentTime);
  XFlush(display_);
  EXPECT_TRUE(DispatchUntil([&typed] { return !typed.empty(); }));
  RemoveEventHandler(handler);
  EXPECT_EQ(typed, u"\u00F1");
}

}  // namespace
}  // namespace carbontest
