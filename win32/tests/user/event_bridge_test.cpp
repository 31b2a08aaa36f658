// The bridge from the window system's events to Win32 messages: input
// injected as the screen hands it over reaches a root with nested
// children as posted messages, in one table of messages per scenario; and
// the window system's requests to draw reach only the windows concerned.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CCarbonEvent.h"
#include "CHWindow.h"
#include "CWindowManager.h"
#include "Displays.h"
#include "HIView.h"
#include "HostInput.h"
#include "MacWindows.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinRegistry.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "carbon_test_support.h"

namespace {

// One message reduced to the four values the tests compare. The defaulted equality covers them
// all, so comparing two vectors of these checks count, order and contents at once; the time and
// cursor position of an MSG are left out.
struct Message {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Message&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when it reports a mismatch. std::hex stays
// set on a stream, so std::dec restores it for what is printed next.
void PrintTo(const Message& m, std::ostream* out) {
  *out << "{" << m.window << " 0x" << std::hex << m.message << " w 0x" << m.wParam << " l 0x" << m.lParam << std::dec
       << "}";
}

std::vector<Message> gSent;  // what the procedure was sent (hit tests, position changes)
// A test's own answers. Zero means no answer and falls through to the defaults, so a result of
// zero cannot be forced from here.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> gAnswer;

LRESULT CALLBACK BridgeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCHITTEST || message == WM_WINDOWPOSCHANGING) gSent.push_back({window, message, wParam, lParam});
  if (gAnswer) {
    if (const LRESULT answer = gAnswer(window, message, wParam, lParam); answer != 0) return answer;
  }
  // Without a test's answer every point counts as client area, which makes injected clicks arrive
  // as client messages.
  if (message == WM_NCHITTEST) return HTCLIENT;
  return DefWindowProcA(window, message, wParam, lParam);
}

// x goes in the low word, y in the high one: (135, 135) gives 0x00870087. The masks keep a
// negative x from spilling into y.
LPARAM Point(int x, int y) { return static_cast<LPARAM>((static_cast<DWORD>(x) & 0xFFFF) | (static_cast<DWORD>(y) & 0xFFFF) << 16); }

// The delta sits in the high word. Going through WORD first keeps the sign from spreading upwards:
// -120 becomes 0xFF88 and then 0xFF880000.
WPARAM Wheel(int delta, WPARAM bits = 0) { return bits | static_cast<WPARAM>(static_cast<WORD>(delta)) << 16; }

// The key lParam: scan code and flags.
LPARAM KeyBits(DWORD scan, bool repeat, bool up) {
  // Scan code 0x1E gives 0x001E0000 for a first press, 0x401E0001 for a repeat and 0xC01E0000 for
  // a release.
  DWORD bits = (repeat ? 1u : 0u) | scan << 16;
  // Bit 30 says the key was down before this message, which holds for a repeat and for a release.
  if (repeat || up) bits |= 1u << 30;
  if (up) bits |= 1u << 31;
  return static_cast<LPARAM>(bits);
}

// Gives each test a selected root with a child and a grandchild nested in it, and an empty queue.
// Tests inject input, then compare what Taken returns (posted messages) and what gSent holds (sent
// ones).
class EventBridgeTest : public carbontest::FakeClockTest {
 protected:
  void SetUp() override {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    wshost::RouteInputToWindows(true);
    WNDCLASSA record{};
    record.lpfnWndProc = BridgeProcedure;
    record.lpszClassName = "BridgeTest";
    // The class has to exist before the first window is made. A fatal failure here skips the test
    // body but not TearDown, which therefore copes with null handles.
    ASSERT_NE(RegisterClassA(&record), 0);
    root_ = MakeRoot(100, 100);
    child_ = CreateWindowExA(0, "BridgeTest", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 150, root_, nullptr, nullptr,
                             nullptr);
    // Its client area starts at 100 + 10 + 20 = 130 on both axes of the screen and ends before
    // 180.
    grandchild_ = CreateWindowExA(0, "BridgeTest", "", WS_CHILD | WS_VISIBLE, 20, 20, 50, 50, child_, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(grandchild_, nullptr);
    // Creating and selecting windows leaves messages behind. They are taken and forgotten here so
    // that a test sees only what its own input causes.
    SelectWindow(Wyndle::GetWindowRef(root_));
    Drain();
    gSent.clear();
  }
  void TearDown() override {
    // Must come first: destroying the windows still calls the procedure, and a test's lambda may
    // refer to locals that are gone by now.
    gAnswer = nullptr;
    for (HWND root : {root_, other_}) {
      // Only roots are listed, since children go with their parent. A handle is null when its
      // window was never made or the test has already destroyed it.
      if (root != nullptr) DestroyWindow(root);
    }
    // The setting is kept in the registry, so without this reset a later test's Control-click
    // would still be a right click.
    for (const char* name : {Wyndle::kConfigMouseModifierRight}) {
      Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Wyndle::kConfigKey, name, 0);
    }
    // Win32 does not unregister a class that still has windows, so this follows their destruction.
    UnregisterClassA("BridgeTest", nullptr);
    wshost::RouteInputToWindows(false);
    // A test may end with a key or button still down, as the activation test does, and that state
    // must not reach the next one.
    carbonhost::ResetInputState();
    CHWindow::GetMouseState(true);
    Drain();
    gSent.clear();
    FakeClockTest::TearDown();
  }

  // A shown root of 400 x 300 whose content starts at (x, y).
  static HWND MakeRoot(int x, int y) {
    return CreateWindowExA(0, "BridgeTest", "Bridge", WS_CAPTION | WS_VISIBLE, x, y, 400, 300, nullptr, nullptr,
                           nullptr, nullptr);
  }

  // Lets the events run, then takes every queued message (WM_CHAR after
  // translation when asked).
  static std::vector<Message> Drain(bool translate = false) {
    std::vector<Message> taken;
    MSG msg{};
    // Each message is recorded before it is translated. The WM_CHAR that TranslateMessage posts is
    // picked up by a later turn of this same loop. Nothing is dispatched, so posted messages never
    // reach the procedure from here.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      taken.push_back({msg.hwnd, msg.message, msg.wParam, msg.lParam});
      if (translate) TranslateMessage(&msg);
    }
    return taken;
  }
  static std::vector<Message> Taken(bool translate = false) {
    auto taken = Drain(translate);
    // Focus and timer messages can turn up between the input messages and would upset the exact
    // comparisons.
    std::erase_if(taken, [](const Message& m) { return m.message == WM_SETFOCUS || m.message == WM_TIMER; });
    return taken;
  }

  // x and y are screen coordinates, unlike the client coordinates most of the resulting messages
  // carry.
  static void Mouse(carbonhost::MouseAction action, int x, int y, EventMouseButton button = kEventMouseButtonPrimary) {
    carbonhost::TranslateMouseInput({action, CGPoint{CGFloat(x), CGFloat(y)}, CGPoint{0, 0}, button});
  }
  static void Click(int x, int y, EventMouseButton button = kEventMouseButtonPrimary) {
    Mouse(carbonhost::MouseAction::kDown, x, y, button);
    Mouse(carbonhost::MouseAction::kUp, x, y, button);
  }
  // The code is a Mac key code, not a Win32 virtual key: 0 is A, 11 is B and 56 is Shift.
  static void Key(carbonhost::KeyAction action, std::uint16_t code) { carbonhost::TranslateKeyInput({action, code}); }

  // Sends the event straight to the window's target and returns once it is handled, so the
  // messages it posted are ready for Taken.
  static void SendWindowEvent(HWND window, std::uint32_t kind) {
    CCarbonEvent event(kEventClassWindow, kind);
    WindowRef ref = Wyndle::GetWindowRef(window);
    event.SetParameter(kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
    event.SendToTarget(GetWindowEventTarget(ref));
  }

  HWND root_ = nullptr;
  HWND child_ = nullptr;
  HWND grandchild_ = nullptr;
  // Set only by the test that needs a second root; TearDown destroys it too.
  HWND other_ = nullptr;
};

// The grandchild's client (5, 5) lies at (100 + 10 + 20 + 5, 100 + 35) on
// the screen.
constexpr int kInsideX = 135;
constexpr int kInsideY = 135;

TEST_F(EventBridgeTest, AClickReachesTheDeepestChildAfterItsHitTest) {
  Mouse(carbonhost::MouseAction::kDown, kInsideX, kInsideY);
  const auto down = Taken();
  // The hit test is sent, not posted, and carries screen coordinates. The click below is posted in
  // client coordinates: 135 - 130 = 5.
  EXPECT_EQ(gSent, (std::vector<Message>{{grandchild_, WM_NCHITTEST, 0, Point(kInsideX, kInsideY)}}));
  EXPECT_EQ(down, (std::vector<Message>{{grandchild_, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5)}}));
  // -32768 is the high bit of a SHORT alone: the button is down and its toggle bit is clear.
  EXPECT_EQ(GetKeyState(VK_LBUTTON), -32768);
  Mouse(carbonhost::MouseAction::kUp, kInsideX, kInsideY);
  // The button bits describe the state after the event, so the release no longer has MK_LBUTTON.
  EXPECT_EQ(Taken(), (std::vector<Message>{{grandchild_, WM_LBUTTONUP, 0, Point(5, 5)}}));
  EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(EventBridgeTest, AHitTestAnswerOutsideTheClientMakesTheClickNonClient) {
  gAnswer = [](HWND, UINT message, WPARAM, LPARAM) { return message == WM_NCHITTEST ? HTCAPTION : 0; };
  Click(kInsideX, kInsideY);
  // Non-client messages carry the hit-test answer in wParam and keep screen coordinates.
  // WM_NCLBUTTONDOWN + 1 is the matching button-up.
  EXPECT_EQ(Taken(), (std::vector<Message>{{grandchild_, WM_NCLBUTTONDOWN, HTCAPTION, Point(kInsideX, kInsideY)},
                                           {grandchild_, WM_NCLBUTTONDOWN + 1, HTCAPTION, Point(kInsideX, kInsideY)}}));
}

TEST_F(EventBridgeTest, SecondClicksAreDoubleAndThirdClicksPlain) {
  // All three clicks fall on one spot, and the loop does not move the clock between them.
  for (int i = 0; i < 3; ++i) Click(kInsideX, kInsideY);
  std::vector<UINT> messages;
  for (const Message& m : Taken()) messages.push_back(m.message);
  // Only the second press changes its message; its release is an ordinary one. The third press
  // starts a new count.
  EXPECT_EQ(messages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                         WM_LBUTTONUP}));
}

TEST_F(EventBridgeTest, TheRightButtonAndModifierKeysGiveTheirBits) {
  Key(carbonhost::KeyAction::kDown, 56);  // Shift
  // Takes the Shift key's own message out of the way, so that the click comes first in the result.
  Drain();
  Click(kInsideX, kInsideY, kEventMouseButtonSecondary);
  Key(carbonhost::KeyAction::kUp, 56);
  const auto taken = Taken();
  // The Shift release was injected before the queue was read, so more than the two mouse messages
  // may be there.
  ASSERT_GE(taken.size(), 2u);
  EXPECT_EQ(taken[0], (Message{grandchild_, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, Point(5, 5)}));
  EXPECT_EQ(taken[1], (Message{grandchild_, WM_RBUTTONUP, MK_SHIFT, Point(5, 5)}));
}

TEST_F(EventBridgeTest, ControlClickIsTheRightButtonWhenTheSettingSaysSo) {
  // The value is a Carbon modifier mask, and zero is the registry's success code.
  ASSERT_EQ(Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Wyndle::kConfigKey, Wyndle::kConfigMouseModifierRight,
                                     controlKey),
            0);
  Key(carbonhost::KeyAction::kDown, 59);  // Control
  Drain();
  Click(kInsideX, kInsideY);
  const auto taken = Taken();
  // Released only after the queue was read, so the comparison sees just the click.
  Key(carbonhost::KeyAction::kUp, 59);
  // The release keeps the bits as they are.
  EXPECT_EQ(taken, (std::vector<Message>{{grandchild_, WM_RBUTTONDOWN, MK_RBUTTON, Point(5, 5)},
                                         {grandchild_, WM_RBUTTONUP, MK_CONTROL, Point(5, 5)}}));
}

TEST_F(EventBridgeTest, WheelLinesBecomeDeltasOfAtMostThreeNotches) {
  // One line is one notch of 120, limited to three notches either way: 10 lines would be 1200 and
  // give 360. A thousand lines would be 120000, more than the signed high word can hold.
  const struct {
    const char* name;
    int lines;
    int delta;
  } cases[] = {{"one line", 1, 120}, {"ten lines", 10, 360}, {"one line back", -1, -120},
               {"a thousand lines", 1000, 360}, {"a thousand back", -1000, -360}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    carbonhost::TranslateMouseInput({carbonhost::MouseAction::kWheel, CGPoint{kInsideX, kInsideY}, CGPoint{0, 0},
                                     kEventMouseButtonPrimary, kEventMouseWheelAxisY, c.lines});
    EXPECT_EQ(Taken(), (std::vector<Message>{{grandchild_, WM_MOUSEWHEEL, Wheel(c.delta), Point(5, 5)}}));
  }
}

TEST_F(EventBridgeTest, KeysGiveDownRepeatAndUpThenTheirCharacter) {
  Key(carbonhost::KeyAction::kDown, 0);  // A
  Key(carbonhost::KeyAction::kRepeat, 0);
  Key(carbonhost::KeyAction::kUp, 0);
  // Key messages carry the capital letter's code with or without Shift; the case appears only in
  // WM_CHAR, which repeats the lParam of its key-down.
  EXPECT_EQ(Taken(true), (std::vector<Message>{{root_, WM_KEYDOWN, 'A', KeyBits(0x1E, false, false)},
                                               {root_, WM_CHAR, 'a', KeyBits(0x1E, false, false)},
                                               {root_, WM_KEYDOWN, 'A', KeyBits(0x1E, true, false)},
                                               {root_, WM_CHAR, 'a', KeyBits(0x1E, true, false)},
                                               {root_, WM_KEYUP, 'A', KeyBits(0x1E, false, true)}}));
}

TEST_F(EventBridgeTest, AKeyWithoutAVirtualKeyIs255WithoutAScanCode) {
  Key(carbonhost::KeyAction::kDown, 64);
  Key(carbonhost::KeyAction::kUp, 64);
  // Both keep their state bits although the scan code is zero: the release is 0xC0000000.
  EXPECT_EQ(Taken(), (std::vector<Message>{{root_, WM_KEYDOWN, 255, KeyBits(0, false, false)},
                                           {root_, WM_KEYUP, 255, KeyBits(0, false, true)}}));
}

TEST_F(EventBridgeTest, KeysGoToTheFocus) {
  SetFocus(child_);
  // Taken would drop WM_SETFOCUS but not other messages of a focus change, such as WM_KILLFOCUS.
  Drain();
  Key(carbonhost::KeyAction::kDown, 0);
  Key(carbonhost::KeyAction::kUp, 0);
  const auto taken = Taken();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].window, child_);
  EXPECT_EQ(taken[1].window, child_);
}

TEST_F(EventBridgeTest, ShiftAloneIsAKeyOfItsOwn) {
  Key(carbonhost::KeyAction::kDown, 56);
  Key(carbonhost::KeyAction::kUp, 56);
  // The key is reported as the left Shift, not as the general VK_SHIFT.
  EXPECT_EQ(Taken(), (std::vector<Message>{{root_, WM_KEYDOWN, VK_LSHIFT, KeyBits(0x2A, false, false)},
                                           {root_, WM_KEYUP, VK_LSHIFT, KeyBits(0x2A, false, true)}}));
}

// The keyboard's Ctrl keys come from the screen as the Command keys: while
// one is held, Control is down (the left one also as the left Control).
TEST_F(EventBridgeTest, ACtrlKeyGivenAsCommandHoldsControl) {
  const auto down = [](UINT key) { return (GetAsyncKeyState(static_cast<int>(key)) & 0x8000) != 0; };
  Key(carbonhost::KeyAction::kDown, 55);
  // The state is read only after the events have run; an injected key counts from then on.
  Drain();
  EXPECT_TRUE(down(VK_CONTROL));
  EXPECT_TRUE(down(VK_LCONTROL));
  EXPECT_FALSE(down(VK_RCONTROL));
  // A negative value means the same high bit that the lambda above tests.
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  Key(carbonhost::KeyAction::kUp, 55);
  Drain();
  EXPECT_FALSE(down(VK_CONTROL));
  // The right one too (the screen's modifiers do not tell the sides apart).
  Key(carbonhost::KeyAction::kDown, 54);
  Drain();
  EXPECT_TRUE(down(VK_CONTROL));
  Key(carbonhost::KeyAction::kUp, 54);
  Drain();
  EXPECT_FALSE(down(VK_CONTROL));
  EXPECT_FALSE(down(VK_LCONTROL));
}

TEST_F(EventBridgeTest, ActivationReleasesWhatIsStillHeld) {
  // Neither the key nor the button is let go by injected input, so the releases below can come
  // only from the activation.
  Key(carbonhost::KeyAction::kDown, 0);
  Mouse(carbonhost::MouseAction::kDown, kInsideX, kInsideY);
  Drain();
  SendWindowEvent(root_, kEventWindowActivated);
  const auto taken = Taken();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0], (Message{root_, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(root_)}));
  EXPECT_EQ(taken[1], (Message{root_, WM_KEYUP, 'A', KeyBits(0x1E, false, true)}));
  // Only the message is compared for the button, not its position or bits.
  EXPECT_EQ(taken[2].message, WM_LBUTTONUP);
  EXPECT_EQ(GetKeyState('A'), 0);
  EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(EventBridgeTest, TheCloseBoxAsksWithoutClosing) {
  SendWindowEvent(root_, kEventWindowClose);
  // The message is taken but never dispatched, so nobody acts on the request and the window must
  // still be valid.
  EXPECT_EQ(Taken(), (std::vector<Message>{{root_, WM_SYSCOMMAND, SC_CLOSE, 0}}));
  EXPECT_TRUE(IsValidWindowPtr(Wyndle::GetWindowRef(root_)));
}

TEST_F(EventBridgeTest, TheProcedureConstrainsANewSize) {
  gAnswer = [](HWND, UINT message, WPARAM, LPARAM lParam) {
    // The answer is written into the sender's record. Returning zero then lets the default
    // procedure see the message too, and the new width has to survive that.
    if (message == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lParam)->cx = 250;
    return LRESULT{0};
  };
  CCarbonEvent event(kEventClassWindow, kEventWindowBoundsChanging);
  // A Rect lists top, left, bottom, right: this is 400 wide and 300 high, and the wanted one is
  // 600 by 350. The procedure changes only the width, so 250 by 350 comes out.
  const Rect previous{100, 100, 400, 500};
  const Rect wanted{100, 100, 450, 700};
  event.SetParameterQDRect(kEventParamPreviousBounds, previous);
  event.SetParameterQDRect(kEventParamCurrentBounds, wanted);
  event.SendToTarget(GetWindowEventTarget(Wyndle::GetWindowRef(root_)));
  // The handler replaces the bounds inside the event itself, so they are read back from the same
  // object.
  const Rect result = event.GetParameterQDRect(kEventParamCurrentBounds);
  EXPECT_EQ(result.right - result.left, 250);
  EXPECT_EQ(result.bottom - result.top, 350);
  ASSERT_FALSE(gSent.empty());
  EXPECT_EQ(gSent.back().message, WM_WINDOWPOSCHANGING);
}

// The window system asks a root to draw only what was invalidated: the
// windows under that area hear WM_PAINT (the root first, as the paint walk
// goes), the others nothing.
TEST_F(EventBridgeTest, OnlyTheWindowsUnderAnInvalidatedAreaArePainted) {
  const HWND neighbour = CreateWindowExA(0, "BridgeTest", "", WS_CHILD | WS_VISIBLE, 250, 10, 100, 100, root_,
                                         nullptr, nullptr, nullptr);
  // Finishes the painting due from creation before the recorder below is installed.
  wshost::UpdateNow();
  std::vector<HWND> painted;
  gAnswer = [&painted](HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_PAINT) painted.push_back(window);
    return LRESULT{0};  // the default procedure validates
  };
  struct Row {
    HWND invalidated;
    RECT area;
    std::vector<HWND> painted;
  };
  // The windows are named in the order they paint, parent before child. The grandchild covers 20
  // to 70 of the child, so an area at 150 misses it.
  const Row rows[] = {
      {grandchild_, RECT{2, 2, 7, 7}, {root_, child_, grandchild_}},
      {neighbour, RECT{0, 0, 100, 100}, {root_, neighbour}},
      {child_, RECT{150, 100, 160, 110}, {root_, child_}},  // beside the grandchild
  };
  for (const Row& row : rows) {
    painted.clear();
    InvalidateRect(row.invalidated, &row.area, FALSE);
    wshost::UpdateNow();
    EXPECT_EQ(painted, row.painted) << "invalidated in " << row.invalidated;
  }
}

std::vector<Message> MouseMessages(std::vector<Message> taken) {
  // Keeps the numbers from the first non-client mouse message to the last mouse message. The range
  // also spans the keyboard messages, so it suits only tests without keys.
  std::erase_if(taken, [](const Message& m) { return m.message < WM_NCMOUSEMOVE || m.message > WM_MOUSELAST; });
  return taken;
}

TEST_F(EventBridgeTest, TitleBarAndInactiveDocumentClicksAreLeftToTheWindowSystem) {
  // The content starts at y = 100, so 90 lies above it.
  Click(150, 90);  // the title bar
  EXPECT_EQ(MouseMessages(Taken()), std::vector<Message>{});
  // Starts at x = 600, clear of the first root, which ends at 500.
  other_ = MakeRoot(600, 100);
  SelectWindow(Wyndle::GetWindowRef(other_));
  Drain();
  Mouse(carbonhost::MouseAction::kDown, kInsideX, kInsideY);  // in the inactive root
  EXPECT_EQ(MouseMessages(Taken()), std::vector<Message>{});
  // The press was used up to activate the root; no message of it reached the child windows.
  EXPECT_TRUE(IsWindowActive(Wyndle::GetWindowRef(root_)));
  Mouse(carbonhost::MouseAction::kUp, kInsideX, kInsideY);
  Drain();
}

TEST_F(EventBridgeTest, AWindowDestroyedByItsHitTestEndsTheEventSafely) {
  gAnswer = [](HWND window, UINT message, WPARAM, LPARAM) {
    // Whichever window is asked destroys itself. The procedure then still answers HTCLIENT, so the
    // sender gets a usable answer from a window that no longer exists.
    if (message == WM_NCHITTEST) DestroyWindow(window);
    return LRESULT{0};
  };
  Click(kInsideX, kInsideY);
  for (const Message& m : Taken()) EXPECT_NE(m.window, grandchild_);
  EXPECT_FALSE(IsWindow(grandchild_));
}

// A hook is a plain function and cannot capture, so the tests hand it its data through globals.
HWND gHookTarget = nullptr;
int gHookCalls = 0;
LRESULT CALLBACK PumpingHook(int code, WPARAM wParam, LPARAM lParam) {
  // Only the first call injects a key. The count rises before the peek, because B's own hook call
  // can come from inside it.
  if (++gHookCalls == 1) {
    carbonhost::TranslateKeyInput({carbonhost::KeyAction::kDown, 11});  // B, while A is posted
    MSG msg{};
    PeekMessageA(&msg, nullptr, WM_NULL, WM_NULL, PM_NOREMOVE);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
LRESULT CALLBACK DestroyingHook(int, WPARAM, LPARAM) {
  DestroyWindow(gHookTarget);
  // Zero lets the key through, so its handling goes on after the window has gone.
  return 0;
}

TEST_F(EventBridgeTest, AHookThatPumpsKeepsTheKeysInOrder) {
  gHookCalls = 0;
  const HHOOK hook = SetWindowsHookExA(WH_KEYBOARD, PumpingHook, nullptr, 0);
  Key(carbonhost::KeyAction::kDown, 0);
  const auto taken = Taken();
  // Removed before the releases are injected, so they do not run the hook.
  UnhookWindowsHookEx(hook);
  std::vector<WPARAM> keys;
  for (const Message& m : taken) keys.push_back(m.wParam);
  Key(carbonhost::KeyAction::kUp, 0);
  Key(carbonhost::KeyAction::kUp, 11);
  EXPECT_EQ(keys, (std::vector<WPARAM>{'A', 'B'}));
}

TEST_F(EventBridgeTest, AHookThatDestroysTheTargetEndsTheKeySafely) {
  gHookTarget = root_;
  const HHOOK hook = SetWindowsHookExA(WH_KEYBOARD, DestroyingHook, nullptr, 0);
  Key(carbonhost::KeyAction::kDown, 0);
  Key(carbonhost::KeyAction::kUp, 0);
  Drain();
  UnhookWindowsHookEx(hook);
  EXPECT_FALSE(IsWindow(root_));
  // Keeps TearDown from destroying the root a second time.
  root_ = nullptr;
}

}  // namespace
