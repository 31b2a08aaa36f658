// The skinned scroll bars in windows, over the skin and the fake timer
// clock, driven by injected mouse input: the scroll-bar control's message
// set, auto-repeat of a held arrow, a held page click stopping under the
// pointer, the thumb drag, the wheel, the clamping report, and the corner
// square between a window's two bars.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "Displays.h"
#include "HostInput.h"
#include "MacWindows.h"
#include "WinControls.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "scroll_bars.h"
#include "skinned_controls_test_support.h"

namespace {

using namespace std::chrono_literals;

// Drives the skinned bars in real windows with injected mouse input and compares what their parent
// hears. ParentProcedure adds each scroll message to gHeard with its time since gStart, and the
// tests read that list together with the values held in the bar's state. Time comes from a fake
// clock that moves only in Wait, so a press and release without a Wait both happen at 0 and repeat
// times can be compared exactly. The fixture empties the list and sets the start time after the
// parent window is up, so messages from its creation are not counted.
struct Heard {
  UINT message;
  WORD code;
  int position;  // the high word of wParam for scroll codes, else wParam
  LPARAM lParam;
  DWORD time;
  bool operator==(const Heard&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it when a comparison fails. The
// message is printed in hexadecimal, then the stream goes back to decimal for the rest.
void PrintTo(const Heard& heard, std::ostream* out) {
  *out << "(0x" << std::hex << heard.message << std::dec << " code " << heard.code << " pos " << heard.position
       << " lParam " << heard.lParam << ") at " << heard.time;
}

// Shared with the window procedure, which has no access to the fixture, so it outlives a test and
// must be cleared before the next one.
std::vector<Heard> gHeard;
DWORD gStart = 0;
COLORREF gParentBackground = 0x409020;
// The parent closes the control that scrolls (lParam) on its first step.
bool gCloseOnScroll = false;

// Scroll codes arrive packed, with the code in the low word of wParam and the position in the high
// word, so only 16 bits of the position are heard. The track and clamped messages carry the
// position as the whole wParam and have no code, which is recorded as 0.
LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const DWORD now = GetTickCount() - gStart;
  switch (message) {
    case WM_VSCROLL:
    case WM_HSCROLL:
      gHeard.push_back({message, static_cast<WORD>(wParam & 0xFFFF), static_cast<int>((wParam >> 16) & 0xFFFF),
                        lParam, now});
      // The message is recorded first, so the step that closes the control is still counted. The
      // control is then destroyed while it is inside its own call to the parent.
      if (gCloseOnScroll && lParam != 0) DestroyWindow(reinterpret_cast<HWND>(lParam));
      return 0;
    case kSbVertTrack:
    case kSbHorzTrack:
    case kSbVertClamped:
    case kSbHorzClamped:
      gHeard.push_back({message, 0, static_cast<int>(wParam), lParam, now});
      return 0;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(window, &client);
      // A known background colour lets the corner test recognise where the parent shows through.
      guiFillRectUsingColorref(reinterpret_cast<HDC>(wParam), &client, gParentBackground);
      return 1;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

// A window whose non-client area holds both skinned bars.
LRESULT CALLBACK TwoBarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // This is null until WM_NCCREATE has stored the state, so messages that come earlier must not
  // use it.
  auto* state = reinterpret_cast<tag_CCSBINFO*>(GetWindowLongA(window, GWL_USERDATA));
  switch (message) {
    case WM_NCCREATE: {
      tag_CCSBINFO* made = SB_OnNCCreate(window, kSbWantVertical | kSbWantHorizontal);
      // The pointer is stored before the bars are shown, so a message sent during those calls
      // already finds the state.
      SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(made));
      SB_Show(window, made, kSbVertical, 1);
      SB_Show(window, made, kSbHorizontal, 1);
      return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_NCCALCSIZE: {
      // In both forms of this message lParam can be read as a RECT: with wParam set it points to a
      // structure that begins with one.
      auto* rect = reinterpret_cast<RECT*>(lParam);
      sbCalcSizeAt(state, wParam, rect, POINT{rect->left, rect->top});
      return 0;
    }
    case WM_NCPAINT: SB_NCPaint(state); return 0;
    case WM_NCDESTROY:
      // WM_NCDESTROY is the last message a window gets, so the state can be given up here and not
      // sooner.
      SB_OnNCDestroy(state);
      return DefWindowProcA(window, message, wParam, lParam);
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

// The fixture owns the parent window; the bars are its children and go with it when it is
// destroyed.
class ScrollBarTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    wshost::RouteInputToWindows(true);
    WNDCLASSA record{};
    // One record serves both registrations, with only the procedure and the class name changed in
    // between.
    record.lpfnWndProc = ParentProcedure;
    record.lpszClassName = "ScrollTestParent";
    ASSERT_NE(RegisterClassA(&record), 0);
    record.lpfnWndProc = TwoBarProcedure;
    record.lpszClassName = "ScrollTestTwoBars";
    ASSERT_NE(RegisterClassA(&record), 0);
    parent_ = CreateWindowExA(0, "ScrollTestParent", "", WS_CAPTION | WS_VISIBLE, 20, 40, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
    SelectWindow(Wyndle::GetWindowRef(parent_));
    Pump();
    // These come last, after the window has been shown and its messages pumped, so a test starts
    // with an empty list and at time 0. The close flag is reset here because it is a global that
    // an earlier test may have left on.
    gHeard.clear();
    gCloseOnScroll = false;
    gStart = GetTickCount();
  }
  void TearDown() override {
    // The window goes before its class, since a class cannot be unregistered while a window of it
    // exists.
    DestroyWindow(parent_);
    UnregisterClassA("ScrollTestParent", nullptr);
    UnregisterClassA("ScrollTestTwoBars", nullptr);
    wshost::RouteInputToWindows(false);
    carbonhost::ResetInputState();
    SkinnedControlsTest::TearDown();
  }
  // The bars share the child id 7, so a test with two of them can tell them apart only by window
  // handle.
  HWND MakeBar(LONG style, int x, int y, int width, int height) {
    const HWND bar = CreateWindowExA(0, "CGUIScrollBar", "", WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                                     parent_, reinterpret_cast<HMENU>(7), instance_, nullptr);
    EXPECT_NE(bar, nullptr);
    return bar;
  }
  // The control's window holds the pointer to its state, so the result is good only as long as
  // that window exists.
  static tag_CCSBINFO* StateOf(HWND bar) { return reinterpret_cast<tag_CCSBINFO*>(getWindowLongOffset(bar, 0, 0)); }
  static SCROLLINFO Values(HWND bar, int which) {
    // The size has to be filled in, because SB_GetScrollInfo copies no more than cbSize bytes and
    // would leave the zeros in place otherwise.
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    SB_GetScrollInfo(StateOf(bar), which, &info);
    return info;
  }
  // A point of the bar window, in window coordinates, on the screen.
  static CGPoint At(HWND window, int x, int y) {
    RECT rect{};
    GetWindowRect(window, &rect);
    // The half added on each axis aims at the middle of the pixel, away from the edge it shares
    // with its neighbour.
    return CGPoint{static_cast<CGFloat>(rect.left + x) + 0.5f, static_cast<CGFloat>(rect.top + y) + 0.5f};
  }
  void Mouse(carbonhost::MouseAction action, CGPoint where) {
    // Pumping at once delivers the event before the caller goes on. The clock does not move, so no
    // repeat timer falls due here.
    carbonhost::TranslateMouseInput({action, where, CGPoint{0, 0}});
    Pump();
  }
  // Time moves in small steps with a pump after each, so a timer is heard within 5 ms of falling
  // due. One jump of 300 ms would give the repeats the same late time. A total that is no multiple
  // of the step is rounded up.
  void Wait(std::chrono::milliseconds total, std::chrono::milliseconds step = 5ms) {
    for (auto passed = 0ms; passed < total; passed += step) {
      clock_.Advance(step);
      Pump();
    }
  }
  std::vector<DWORD> TimesOf(WORD code) const {
    std::vector<DWORD> times;
    for (const Heard& heard : gHeard) {
      if (heard.message == WM_VSCROLL && heard.code == code) times.push_back(heard.time);
    }
    return times;
  }

  HWND parent_ = nullptr;
};

// The steps run in order on one bar, each starting from what the one before left. SBM_SETPOS
// answers with the previous position, but with 0 when nothing changes, as when 30 is set twice.
TEST_F(ScrollBarTest, TheControlAnswersTheScrollBarMessages) {
  const HWND bar = MakeBar(SBS_VERT, 10, 10, 16, 200);
  EXPECT_EQ(Values(bar, kSbVertical).nMax, 100);
  EXPECT_EQ(Values(bar, kSbVertical).nPage, 100u);
  // With page 5 the largest position is 100 - 4 = 96, which is where the request for 500 ends up.
  SCROLLINFO page{sizeof page, SIF_RANGE | SIF_PAGE, 0, 100, 5, 0, 0};
  SendMessageA(bar, SBM_SETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&page));
  struct Step {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;
  };
  const std::vector<Step> steps = {
      {"set a new position", SBM_SETPOS, 30, 0, 0},
      {"read it", SBM_GETPOS, 0, 0, 30},
      {"set the same position", SBM_SETPOS, 30, 0, 0},
      {"set another: the previous", SBM_SETPOS, 40, 0, 30},
      {"set one that is clamped: the previous", SBM_SETPOS, 500, 0, 40},
      {"the clamped position", SBM_GETPOS, 0, 0, 96},
      {"range 0 to 10 (largest position)", SBM_SETRANGE, 0, 10, 0},
      {"the range's largest position", SBM_GETRANGE, 0, 0, 10 << 16},
      {"the position was clamped", SBM_GETPOS, 0, 0, 10},
      {"negative minimum", SBM_SETRANGE, static_cast<WPARAM>(-5), 3, 0},
      {"low word of the minimum", SBM_GETRANGE, 0, 0, (3 << 16) | 0xFFFB},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(SendMessageA(bar, step.message, step.wParam, step.lParam), step.answer) << step.name;
    // The range messages speak of the largest position, while the record keeps the maximum: 10
    // with page 5 is stored as 10 + 5 - 1 = 14. It has to be checked inside the loop, because the
    // next range step replaces it. The last answer holds -5 as the 16-bit word 0xFFFB.
    if (step.message == SBM_SETRANGE && step.lParam == 10) {
      EXPECT_EQ(Values(bar, kSbVertical).nMax, 14);
    }
  }
  EXPECT_EQ(Values(bar, kSbVertical).nMin, -5);
}

// Only the shrink is reported: 50 no longer fits and becomes 20 - 9 = 11. Setting 4 is inside the
// range, and INT_MIN is the minimum of the extreme range, so neither adds a message.
TEST_F(ScrollBarTest, SettingValuesReportsAClampedPositionOnly) {
  const HWND bar = MakeBar(SBS_VERT, 10, 10, 16, 200);
  SCROLLINFO values{sizeof values, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 50, 0};
  SB_SetScrollInfo(StateOf(bar), kSbVertical, &values);
  EXPECT_TRUE(gHeard.empty());
  SCROLLINFO shrink{sizeof shrink, SIF_RANGE, 0, 20, 0, 0, 0};
  SB_SetScrollInfo(StateOf(bar), kSbVertical, &shrink);
  SCROLLINFO inside{sizeof inside, SIF_POS, 0, 0, 0, 4, 0};
  SB_SetScrollInfo(StateOf(bar), kSbVertical, &inside);
  SCROLLINFO extreme{sizeof extreme, SIF_RANGE | SIF_PAGE | SIF_POS, INT_MIN, INT_MAX, UINT_MAX, INT_MIN, 0};
  SB_SetScrollInfo(StateOf(bar), kSbVertical, &extreme);
  const auto me = reinterpret_cast<LPARAM>(bar);
  EXPECT_EQ(gHeard, (std::vector<Heard>{{kSbVertClamped, 0, 11, me, 0}}));
  EXPECT_EQ(Values(bar, kSbVertical).nPos, INT_MIN);
}

// The control is made 30 high, but its bar takes only the 16 of the arrow. The window must not
// carry the scroll styles, which would ask for bars in its frame as well.
TEST_F(ScrollBarTest, AHorizontalControlIsAsHighAsItsArrowAndReportsHorizontally) {
  const HWND bar = MakeBar(0, 10, 240, 200, 30);
  const tag_CCSBINFO* state = StateOf(bar);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->pVert, nullptr);
  ASSERT_NE(state->pHorz, nullptr);
  EXPECT_EQ(state->pHorz->rcBar.bottom - state->pHorz->rcBar.top, 16);
  EXPECT_EQ(state->pHorz->rcBar.right, 200);
  EXPECT_EQ(GetWindowLongA(bar, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
  // The starting values, 0 to 100 with page 100, leave only positions 0 and 1; a page of 10 gives
  // the arrow room to move.
  SCROLLINFO page{sizeof page, SIF_PAGE, 0, 0, 10, 0, 0};
  SendMessageA(bar, SBM_SETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&page));
  Mouse(carbonhost::MouseAction::kDown, At(bar, 195, 8));
  Mouse(carbonhost::MouseAction::kUp, At(bar, 195, 8));
  const auto me = reinterpret_cast<LPARAM>(bar);
  ASSERT_EQ(gHeard.size(), 3u);
  // The line step already carries position 1, so the control has moved itself before it tells the
  // parent. The release then sends the final position and the end code.
  EXPECT_EQ(gHeard[0], (Heard{WM_HSCROLL, SB_LINEDOWN, 1, me, 0}));
  EXPECT_EQ(gHeard[1], (Heard{WM_HSCROLL, SB_THUMBPOSITION, 1, me, 0}));
  EXPECT_EQ(gHeard[2], (Heard{WM_HSCROLL, SB_ENDSCROLL, 1, me, 0}));
}

// The first step comes with the press, the next after 200 ms and then one every 25 ms. Holding for
// 300 ms gives steps at 0, 200, 225, 250, 275 and 300, six in all, which is why the position ends
// at 6.
TEST_F(ScrollBarTest, AHeldArrowStepsAtOnceAfter200MsThenEvery25Ms) {
  const HWND bar = MakeBar(SBS_VERT, 10, 10, 16, 200);
  SCROLLINFO values{sizeof values, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 10, 0, 0};
  SB_SetScrollInfo(StateOf(bar), kSbVertical, &values);
  Mouse(carbonhost::MouseAction::kDown, At(bar, 8, 192));
  Wait(300ms);
  Mouse(carbonhost::MouseAction::kUp, At(bar, 8, 192));
  EXPECT_EQ(TimesOf(SB_LINEDOWN), (std::vector<DWORD>{0, 200, 225, 250, 275, 300}));
  ASSERT_GE(gHeard.size(), 2u);
  const auto me = reinterpret_cast<LPARAM>(bar);
  EXPECT_EQ(gHeard[gHeard.size() - 2], (Heard{WM_VSCROLL, SB_THUMBPOSITION, 6, me, 300}));
  EXPECT_EQ(gHeard.back(), (Heard{WM_VSCROLL, SB_ENDSCROLL, 6, me, 300}));
  EXPECT_EQ(Values(bar, kSbVertical).nPos, 6);
  // Released: nothing more happens.
  gHeard.clear();
  Wait(100ms);
  EXPECT_TRUE(gHeard.empty());
}

// After the parent has destroyed the bar in the middle of a step, neither the repeat timer nor the
// release may reach it. One message in total means that no further step, final position or end
// code was sent.
TEST_F(ScrollBarTest, AParentMayCloseTheControlOnAStep) {
  const HWND bar = MakeBar(SBS_VERT, 10, 10, 16, 200);
  SCROLLINFO values{sizeof values, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 10, 0, 0};
  SB_SetScrollInfo(StateOf(bar), kSbVertical, &values);
  gCloseOnScroll = true;
  Mouse(carbonhost::MouseAction::kDown, At(bar, 8, 192));
  EXPECT_FALSE(IsWindow(bar));
  Wait(300ms);
  Mouse(carbonhost::MouseAction::kUp, At(bar, 8, 192));
  EXPECT_EQ(gHeard.size(), 1u);
}

// Page steps of 24 go 0, 24, 48, 72. At 48 the thumb covers 104 to 150, and since the bottom edge
// does not count as inside, the pointer at 150 is still below it and a third step follows. At 72
// it covers 148 to 194 and the repeat stops, though the button stays down.
TEST_F(ScrollBarTest, AHeldPageClickStopsOnceTheThumbIsUnderThePointer) {
  const HWND bar = MakeBar(SBS_VERT, 10, 10, 16, 216);
  SCROLLINFO values{sizeof values, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 25, 0, 0};
  SB_SetScrollInfo(StateOf(bar), kSbVertical, &values);
  // The thumb is 46 long at 16-62; the pointer rests at 150.
  Mouse(carbonhost::MouseAction::kDown, At(bar, 8, 150));
  Wait(500ms);
  // Values and thumb are read before the release, so they show where the held click stopped by
  // itself.
  const SCROLLINFO held = Values(bar, kSbVertical);
  const RECT thumb = StateOf(bar)->pVert->rcPart[kSbThumb];
  Mouse(carbonhost::MouseAction::kUp, At(bar, 8, 150));
  EXPECT_EQ(TimesOf(SB_PAGEDOWN), (std::vector<DWORD>{0, 200, 225}));
  EXPECT_EQ(held.nPos, 72);
  EXPECT_LE(thumb.top, 150);
  EXPECT_GT(thumb.bottom, 150);
}

// The press is 4 below the thumb's top, and that distance is kept: the pointer at 89 puts the top
// at 85, a track offset of 69, and 69 * 75 / 138 gives position 37. Beyond the ends the position
// is held at 75 and 0.
TEST_F(ScrollBarTest, TheThumbFollowsADrag) {
  const HWND bar = MakeBar(SBS_VERT, 10, 10, 16, 216);
  SCROLLINFO values{sizeof values, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 25, 0, 0};
  SB_SetScrollInfo(StateOf(bar), kSbVertical, &values);
  Mouse(carbonhost::MouseAction::kDown, At(bar, 8, 20));  // 4 into the thumb
  for (int y : {40, 89, 300, 10, 89}) Mouse(carbonhost::MouseAction::kMoved, At(bar, 8, y));
  Mouse(carbonhost::MouseAction::kUp, At(bar, 8, 89));
  std::vector<int> tracked;
  for (const Heard& heard : gHeard) {
    if (heard.message == kSbVertTrack) tracked.push_back(heard.position);
  }
  // Track offsets 20, 69, past the end, before the start and 69 again.
  EXPECT_EQ(tracked, (std::vector<int>{10, 37, 75, 0, 37}));
  // The thumb is drawn from the rounded position, not from the pointer: 37 * 138 / 75 = 68, one
  // less than the offset of 69 it was dragged to.
  EXPECT_EQ(StateOf(bar)->pVert->rcPart[kSbThumb].top, 16 + 68);
  EXPECT_EQ(gHeard.back().code, SB_ENDSCROLL);
  EXPECT_EQ(gHeard[gHeard.size() - 2].position, 37);
}

// One press and release, with the codes the parent should hear for it in order. Equal press and
// release points make a plain click.
struct PressCase {
  const char* name;
  int pressY, releaseY;  // along the bar, which is 216 long with its thumb at 16-62
  std::vector<WORD> codes;
};

class ScrollBarPressTest : public ScrollBarTest, public ::testing::WithParamInterface<PressCase> {};

// Of two bars side by side, the parent tells by lParam which one scrolled.
TEST_P(ScrollBarPressTest, EveryScrollCodeNamesTheControl) {
  const PressCase& c = GetParam();
  // A second bar with the same id, never clicked. If a message named the wrong control, its lParam
  // would differ from the handle checked below.
  MakeBar(SBS_VERT, 40, 10, 16, 216);
  const HWND bar = MakeBar(SBS_VERT, 10, 10, 16, 216);
  SCROLLINFO values{sizeof values, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 25, 0, 0};
  SB_SetScrollInfo(StateOf(bar), kSbVertical, &values);
  Mouse(carbonhost::MouseAction::kDown, At(bar, 8, c.pressY));
  Mouse(carbonhost::MouseAction::kMoved, At(bar, 8, c.releaseY));
  Mouse(carbonhost::MouseAction::kUp, At(bar, 8, c.releaseY));
  std::vector<WORD> codes;
  for (const Heard& heard : gHeard) {
    // Moves during a thumb drag come as a message of their own, not as WM_VSCROLL. They are
    // skipped here, so the drag case lists only the final position and the end code.
    if (heard.message != WM_VSCROLL) continue;
    codes.push_back(heard.code);
    EXPECT_EQ(heard.lParam, reinterpret_cast<LPARAM>(bar)) << "code " << heard.code;
  }
  EXPECT_EQ(codes, c.codes);
}

// The case names become part of the test names, where GoogleTest allows no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Presses, ScrollBarPressTest,
                         ::testing::Values(PressCase{"Arrow", 208, 208, {SB_LINEDOWN, SB_THUMBPOSITION, SB_ENDSCROLL}},
                                           PressCase{"Channel", 150, 150, {SB_PAGEDOWN, SB_THUMBPOSITION, SB_ENDSCROLL}},
                                           PressCase{"ThumbDrag", 20, 89, {SB_THUMBPOSITION, SB_ENDSCROLL}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The range 3 to 12 holds ten values and the page is 10, so 3 is the only position; the 0 asked
// for is raised to it. The thumb fills the track from 16 to 200, and a drag of 120 has no free
// track to turn into a position.
TEST_F(ScrollBarTest, AThumbFillingTheTrackStaysAtTheMinimum) {
  const HWND bar = MakeBar(SBS_VERT, 10, 10, 16, 216);
  SCROLLINFO values{sizeof values, SIF_RANGE | SIF_PAGE | SIF_POS, 3, 12, 10, 0, 0};
  SB_SetScrollInfo(StateOf(bar), kSbVertical, &values);
  SendMessageA(bar, 0x8610, 0, 0);  // painted: the parts follow the values
  const RECT thumb = StateOf(bar)->pVert->rcPart[kSbThumb];
  EXPECT_EQ(thumb.top, 16);
  EXPECT_EQ(thumb.bottom, 200);
  Mouse(carbonhost::MouseAction::kDown, At(bar, 8, 30));
  Mouse(carbonhost::MouseAction::kMoved, At(bar, 8, 150));
  Mouse(carbonhost::MouseAction::kUp, At(bar, 8, 150));
  EXPECT_EQ(Values(bar, kSbVertical).nPos, 3);
}

// Two half notches make one step, and a third waits as a remainder of 60. The arrow click moves
// one line and drops it, so the next 60 moves nothing. The -180 then meets a remainder of 60 and
// gives exactly one notch down, back to 499.
TEST_F(ScrollBarTest, WheelDeltasAddUpUntilAStepDiscardsThem) {
  const HWND bar = MakeBar(SBS_VERT, 10, 10, 16, 200);
  SCROLLINFO values{sizeof values, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 10, 500, 0};
  SB_SetScrollInfo(StateOf(bar), kSbVertical, &values);
  // The delta travels as a signed 16-bit value in the high word of wParam, so 32767 and -32768 are
  // the largest turns one message can carry.
  const auto wheel = [bar](int delta) {
    SendMessageA(bar, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<DWORD>(delta) << 16), 0);
    return Values(bar, kSbVertical).nPos;
  };
  const int lines = CCGetNumScrollLines();
  EXPECT_EQ(wheel(60), 500);
  EXPECT_EQ(wheel(60), 500 - lines);
  EXPECT_EQ(wheel(60), 500 - lines);
  // A click on the up arrow steps and forgets the half notch.
  Mouse(carbonhost::MouseAction::kDown, At(bar, 8, 4));
  Mouse(carbonhost::MouseAction::kUp, At(bar, 8, 4));
  EXPECT_EQ(wheel(60), 499 - lines);
  EXPECT_EQ(wheel(-180), 499);
  // Far beyond either end: clamped.
  EXPECT_EQ(wheel(32767), 0);
  // The turn before left 32767 - 273 * 120 = 7, so -32768 + 7 = -32761 is again 273 whole notches.
  // With 3 lines a notch that is 819, short of the end at 990, hence the min.
  EXPECT_EQ(wheel(-32768), std::min(990, 273 * lines));
  EXPECT_EQ(SB_MouseWheel(StateOf(bar), kSbHorizontal, 120), 0);
  EXPECT_EQ(SB_MouseWheel(nullptr, kSbVertical, 120), 0);
}

// The window is 120 by 90 and the bars are 16 thick, so they start at 104 and 74 and the client
// area ends there. The square from there to the window's far corner belongs to neither bar and has
// to be filled with the parent's colour.
TEST_F(ScrollBarTest, TheCornerBetweenTwoBarsShowsTheParentsBackground) {
  const HWND window = CreateWindowExA(0, "ScrollTestTwoBars", "", WS_CHILD | WS_VISIBLE, 100, 50, 120, 90, parent_,
                                      nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  auto* state = reinterpret_cast<tag_CCSBINFO*>(GetWindowLongA(window, GWL_USERDATA));
  EXPECT_EQ(state->pVert->rcBar.left, 104);
  EXPECT_EQ(state->pHorz->rcBar.top, 74);
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 104);
  EXPECT_EQ(client.bottom, 74);
  SB_NCPaint(state);
  const HDC dc = GetWindowDC(window);
  // One point near the middle of the square and one on its last pixel. The later point at y 70
  // lies in the vertical bar, and shows that the colour has not simply covered everything.
  EXPECT_EQ(Wyndle::GetPixel(dc, 110, 80), gParentBackground);
  EXPECT_EQ(Wyndle::GetPixel(dc, 119, 89), gParentBackground);
  EXPECT_NE(Wyndle::GetPixel(dc, 110, 70), gParentBackground);  // the vertical bar's down arrow
  ReleaseDC(window, dc);
  // The position is a screen point, here 0,0, which lies outside this window and so hits neither
  // bar.
  EXPECT_EQ(SB_OnNCHitTest(state, static_cast<LPARAM>(0)), 0);
  // Destroying the window also ends the state, so the checks that read it stand before this line.
  DestroyWindow(window);
}

}  // namespace
