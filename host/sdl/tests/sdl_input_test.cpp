#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "HostInput.h"
#include "Keyboards.h"
#include "CFNumber.h"
#include "CGDirectDisplay.h"
#include "Displays.h"
#include "SDLInput.h"
#include "SDLScreen.h"
#include "carbon_test_support.h"
#include "run_loop_internal.h"

namespace carbontest {
namespace {

TEST(ScancodeTest, KeysSitWhereAMacKeyboardHasThem) {
  EXPECT_EQ(sdlhost::MacKeyCodeOfScancode(SDL_SCANCODE_A), 0x00);
  EXPECT_EQ(sdlhost::MacKeyCodeOfScancode(SDL_SCANCODE_Q), 0x0C);
  EXPECT_EQ(sdlhost::MacKeyCodeOfScancode(SDL_SCANCODE_GRAVE), 0x32);
  EXPECT_EQ(sdlhost::MacKeyCodeOfScancode(SDL_SCANCODE_KP_ENTER), 0x4C);
  EXPECT_EQ(sdlhost::MacKeyCodeOfScancode(SDL_SCANCODE_RGUI), 54);
  EXPECT_EQ(sdlhost::MacKeyCodeOfScancode(SDL_SCANCODE_APPLICATION), sdlhost::kNoMacKeyCode);
  EXPECT_EQ(sdlhost::MacKeyCodeOfScancode(static_cast<SDL_Scancode>(-1)), sdlhost::kNoMacKeyCode);
}

// What a test reads back of a received Carbon event.
struct Received {
  std::uint32_t eventClass;
  std::uint32_t kind;
  std::uint32_t code;  // key code, or mouse button, or wheel delta
  bool operator==(const Received&) const = default;
};

void PrintTo(const Received& r, std::ostream* out) {
  *out << std::hex << r.eventClass << std::dec << "/" << r.kind << " code " << r.code;
}

// SDL with its offscreen video driver; the input source on the main run
// loop; events pushed into SDL as a display would queue them.
class SDLInputTest : public FakeClockTest {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
  void SetUp() override {
    ASSERT_EQ(SDL_VideoInit("offscreen"), 0) << SDL_GetError();
    ASSERT_TRUE(sdlhost::InputSource::Start());
  }
  void TearDown() override {
    sdlhost::InputSource::SetOtherEventHandler(nullptr);
    sdlhost::InputSource::Stop();
    SDL_VideoQuit();
    carbonhost::ResetInputState();
    FakeClockTest::TearDown();
  }
  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  static SDL_Event Key(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0) {
    SDL_Event event{};
    event.key.type = type;
    event.key.keysym.scancode = scancode;
    event.key.repeat = repeat;
    return event;
  }
  static SDL_Event Button(Uint32 type, Uint8 button, Sint32 x, Sint32 y) {
    SDL_Event event{};
    event.button.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
  }
  // The Carbon events that arrive, pulled until none waits.
  static std::vector<Received> Receive(EventTimeout firstTimeout = kEventDurationNoWait) {
    std::vector<Received> received;
    EventRef event = nullptr;
    for (EventTimeout timeout = firstTimeout; ReceiveNextEvent(0, nullptr, timeout, true, &event) == 0;
         timeout = kEventDurationNoWait) {
      std::uint32_t code = 0;
      GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof code, nullptr, &code);
      EventMouseButton button = 0;
      if (GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr, sizeof button, nullptr, &button) ==
          0) {
        code = button;
      }
      std::int32_t wheel = 0;
      if (GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof wheel, nullptr, &wheel) ==
          0) {
        code = static_cast<std::uint32_t>(wheel);
      }
      received.push_back({GetEventClass(event), GetEventKind(event), code});
      ReleaseEvent(event);
    }
    return received;
  }
};

TEST_F(SDLInputTest, KeyboardAndMouseEventsArriveAsCarbonEvents) {
  Push(Key(SDL_KEYDOWN, SDL_SCANCODE_Q));
  Push(Key(SDL_KEYDOWN, SDL_SCANCODE_Q, 1));
  Push(Key(SDL_KEYUP, SDL_SCANCODE_Q));
  Push(Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT));
  Push(Key(SDL_KEYDOWN, SDL_SCANCODE_APPLICATION));  // no such Mac key: dropped
  Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20));
  SDL_Event motion{};
  motion.motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 12;
  motion.motion.xrel = 2;
  Push(motion);
  Push(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 12, 20));
  SDL_Event wheel{};
  wheel.wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  Push(wheel);
  const std::vector<Received> expected = {
      {kEventClassKeyboard, kEventRawKeyDown, 0x0C},
      {kEventClassKeyboard, kEventRawKeyRepeat, 0x0C},
      {kEventClassKeyboard, kEventRawKeyUp, 0x0C},
      {kEventClassKeyboard, kEventRawKeyModifiersChanged, 0},
      {kEventClassMouse, kEventMouseDown, kEventMouseButtonSecondary},
      {kEventClassMouse, kEventMouseDragged, kEventMouseButtonSecondary},
      {kEventClassMouse, kEventMouseUp, kEventMouseButtonSecondary},
      {kEventClassMouse, kEventMouseWheelMoved, static_cast<std::uint32_t>(-2)},
  };
  EXPECT_EQ(Receive(), expected);
  EXPECT_EQ(GetCurrentKeyModifiers(), static_cast<std::uint32_t>(shiftKey));
}

TEST_F(SDLInputTest, EventPushedByAnotherThreadWakesAWaitingLoop) {
  std::thread pusher([] { Push(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE)); });
  const std::vector<Received> received = Receive(kEventDurationForever);
  pusher.join();
  EXPECT_EQ(received, (std::vector<Received>{{kEventClassKeyboard, kEventRawKeyDown, 0x31}}));
}

TEST_F(SDLInputTest, OtherEventsGoToTheWindowSystem) {
  std::vector<Uint32> others;
  sdlhost::InputSource::SetOtherEventHandler([&others](const SDL_Event& event) { others.push_back(event.type); });
  SDL_Event user{};
  user.type = SDL_USEREVENT;
  Push(user);
  Push(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
  EXPECT_EQ(Receive().size(), 1u);
  EXPECT_EQ(others, std::vector<Uint32>{SDL_USEREVENT});
}

TEST_F(SDLInputTest, StoppedSourceLeavesEventsInSDL) {
  sdlhost::InputSource::Stop();
  Push(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
  EXPECT_TRUE(Receive().empty());
  ASSERT_TRUE(sdlhost::InputSource::Start());
  EXPECT_EQ(Receive().size(), 1u);
}

// Counts the turns of the run loop it is added to (every turn asks each
// source what to wait on), for another thread to read.
class TurnCounter final : public CFRunLoopSource {
 public:
  bool IsValid() const override { return true; }
  void AppendPollFds(std::vector<pollfd>&) override { ++turns; }
  void Dispatch(std::span<const pollfd>) override {}
  std::atomic<int> turns{0};
};

// SDL tells its event watchers of an event before it queues it, so the
// wake-up an event pushed by another thread brings can come first: the
// loop wakes, finds nothing and waits again. The event must still arrive.
// Here a watch after the input source's holds the pushing thread until
// the loop has looked and gone back to wait.
TEST(SDLInputRaceTest, AnEventQueuedAfterItsWakeUpStillArrives) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  ASSERT_EQ(SDL_VideoInit("offscreen"), 0) << SDL_GetError();
  ASSERT_TRUE(sdlhost::InputSource::Start());
  auto* counter = new TurnCounter;
  CFRunLoopAddSource(CFRunLoopGetCurrent(), counter);
  struct Hold {
    TurnCounter* counter;
    int from;
  } hold{counter, 0};
  const SDL_EventFilter holdUntilLooked = [](void* data, SDL_Event*) {
    const auto* hold = static_cast<Hold*>(data);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (hold->counter->turns < hold->from + 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return 0;
  };
  // Without poll sentinels SDL takes no lock of its watchers while the
  // loop polls it, so the loop can look while the pushing thread is held.
  SDL_EventState(SDL_POLLSENTINEL, SDL_IGNORE);
  RunCurrentEventLoop(kEventDurationNoWait);
  hold.from = counter->turns;
  SDL_AddEventWatch(holdUntilLooked, &hold);
  std::thread pusher([] {
    SDL_Event key{};
    key.key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    SDL_PushEvent(&key);
  });
  EventRef event = nullptr;
  const OSStatus status = ReceiveNextEvent(0, nullptr, 5.0, true, &event);
  pusher.join();
  SDL_DelEventWatch(holdUntilLooked, &hold);
  SDL_EventState(SDL_POLLSENTINEL, SDL_ENABLE);
  CFRunLoopRemoveSource(CFRunLoopGetCurrent(), counter);
  counter->Release();
  sdlhost::InputSource::Stop();
  SDL_VideoQuit();
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
  ASSERT_EQ(status, noErr);
  EXPECT_EQ(GetEventKind(event), kEventRawKeyDown);
  ReleaseEvent(event);
  carbonhost::ResetInputState();
}

// SDL turns these signals into its quit event; the program hears its quit
// command, as from its Quit menu item, and ends as it does on that.
TEST_F(SDLInputTest, TerminationSignalsArriveAsTheQuitCommand) {
  for (const int signal : {SIGTERM, SIGINT}) {
    ASSERT_EQ(std::raise(signal), 0);
    const EventTypeSpec command[] = {{kEventClassCommand, kEventCommandProcess}};
    EventRef event = nullptr;
    for (int turn = 0; turn < 5 && event == nullptr; ++turn) {
      ReceiveNextEvent(1, command, kEventDurationNoWait, true, &event);
    }
    ASSERT_NE(event, nullptr) << "signal " << signal;
    HICommandExtended received{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof received, nullptr, &received);
    ReleaseEvent(event);
    EXPECT_EQ(received.commandID, kHICommandQuit);
    EXPECT_EQ(received.attributes, 0u);
  }
}

// A real window on the X server (the virtual one in CI), as the screen:
// moving the cursor warps the pointer, and the move comes back through the
// display connection.
TEST_F(SDLInputTest, PointerMovedOnTheDisplayArrivesThroughItsConnection) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  SDL_VideoQuit();
  if (SDL_VideoInit("x11") != 0) GTEST_SKIP() << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("input", 0, 0, 200, 150, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  ASSERT_TRUE(sdlhost::InputSource::WatchWindow(window));
  ASSERT_TRUE(sdlhost::DescribeDisplays());
  sdlhost::UseScreenCursor(window);
  Cursor dot{};
  dot.data[1] = dot.mask[1] = 0x6000;
  SetCursor(&dot);
  EXPECT_NE(SDL_GetCursor(), SDL_GetDefaultCursor());
  Receive();  // whatever the window's appearance brought
  ASSERT_EQ(CGDisplayMoveCursorToPoint(CGMainDisplayID(), CGPoint{50, 60}), 0);
  const EventTypeSpec moved[] = {{kEventClassMouse, kEventMouseMoved}};
  EventRef event = nullptr;
  ASSERT_EQ(ReceiveNextEvent(1, moved, kEventDurationForever, true, &event), 0);
  CGPoint location{};
  GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof location, nullptr, &location);
  ReleaseEvent(event);
  sdlhost::UseScreenCursor(nullptr);
  displayhost::SetDisplays({displayhost::Display{1, CGRect{{0, 0}, {1024, 768}}}});
  SDL_DestroyWindow(window);
  EXPECT_EQ(location.x, 50);
  EXPECT_EQ(location.y, 60);
}

TEST_F(SDLInputTest, DisplaysAndCursorFollowTheScreen) {
  ASSERT_TRUE(sdlhost::DescribeDisplays());
  SDL_Rect bounds;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
  EXPECT_EQ(CGDisplayBounds(CGMainDisplayID()).size.width, bounds.w);
  SDL_Window* screen = SDL_CreateWindow("screen", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
  ASSERT_NE(screen, nullptr) << SDL_GetError();
  sdlhost::UseScreenCursor(screen);
  HideCursor();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  ShowCursor();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  sdlhost::UseScreenCursor(nullptr);
  SDL_DestroyWindow(screen);
  displayhost::SetDisplays({displayhost::Display{1, CGRect{{0, 0}, {1024, 768}}}});
}

TEST_F(SDLInputTest, DisplayModesComeFromSDL) {
  ASSERT_TRUE(sdlhost::DescribeDisplays());
  SDL_DisplayMode current;
  ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &current), 0);
  CFDictionaryRef inUse = CGDisplayCurrentMode(CGMainDisplayID());
  ASSERT_NE(inUse, nullptr);
  std::int32_t width = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(inUse, CFSTR("Width"))), kCFNumberSInt32Type, &width);
  EXPECT_EQ(width, current.w);
  EXPECT_GE(CFArrayGetCount(CGDisplayAvailableModes(CGMainDisplayID())), std::max(1, SDL_GetNumDisplayModes(0)));
  displayhost::SetDisplays({displayhost::Display{1, CGRect{{0, 0}, {1024, 768}}}});
}

}  // namespace
}  // namespace carbontest
