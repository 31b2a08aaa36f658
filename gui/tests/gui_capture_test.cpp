// The library's mouse capture through its mouse hook, the mouse-event
// window, the controls' shared key-down handling and the small window and
// text utilities.
#include <gtest/gtest.h>

#include <vector>

#include "CarbonEvents.h"
#include "cgui.h"
#include "dib.h"

namespace {

// Drives the library's mouse hook by posting mouse messages to real windows and reading back what
// lands in each window's queue. The fixture takes a queue's contents as records that compare as
// whole messages, so a test can check what arrived and also that nothing else did. Messages that
// are sent bypass the queue, so the window procedure notes the two kinds of interest in a shared
// list. The hook and the capture outlive a single call, which is why teardown undoes both. The
// later tests use the same windows for key handling and painting, or call plain helpers without
// any window.
struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Posted&) const = default;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside the struct;
// std::hex holds for the three values.
void PrintTo(const Posted& posted, std::ostream* out) {
  *out << "message 0x" << std::hex << posted.message << " wParam 0x" << posted.wParam << " lParam 0x" << posted.lParam;
}

// Shared by the windows of the test class; setup empties it last, after the messages that creating
// windows causes.
std::vector<std::pair<UINT, WPARAM>> gSent;

LRESULT CALLBACK TestProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NEXTDLGCTL || message == WM_GETDLGCODE) gSent.emplace_back(message, wParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

// y goes in the high half and x in the low: (5, 6) becomes 0x00060005. x is not masked, so it must
// lie between 0 and 0xFFFF or it would disturb y.
LPARAM PointParam(int x, int y) { return static_cast<LPARAM>((static_cast<DWORD>(y) << 16) | static_cast<DWORD>(x)); }

// Three top-level windows side by side and a child of the first.
class CaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA record{};
    record.lpfnWndProc = TestProcedure;
    // Room for four 4-byte words; the control-word test uses the last one, at byte 12.
    record.cbWndExtra = 16;
    record.lpszClassName = "CaptureTest";
    ASSERT_NE(RegisterClassA(&record), 0);
    for (int i = 0; i < 3; ++i) {
      // Left edges fall at 20, 240 and 460 with a width of 200, so the windows never overlap and a
      // point belongs to one of them at most.
      windows_[i] = CreateWindowExA(0, "CaptureTest", "", WS_CAPTION | WS_VISIBLE, 20 + 220 * i, 40, 200, 150,
                                    nullptr, nullptr, nullptr, nullptr);
      ASSERT_NE(windows_[i], nullptr);
    }
    child_ = CreateWindowExA(0, "CaptureTest", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, windows_[0], nullptr,
                             nullptr, nullptr);
    Drain();
    gSent.clear();
  }
  void TearDown() override {
    // The order matters: releasing while a mouse-event window is set keeps the hook and the system
    // capture, so that window is cleared first.
    guiSetMouseEvent(nullptr);
    guiReleaseCapture();
    // Destroying the first window takes the child with it, and the class can be unregistered only
    // once its windows are gone.
    for (HWND window : windows_) DestroyWindow(window);
    UnregisterClassA("CaptureTest", nullptr);
  }
  // The messages posted to the window, taken from its queue.
  static std::vector<Posted> Take(HWND window) {
    std::vector<Posted> taken;
    MSG msg{};
    while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
      // A window filter also lets messages for that window's children through; those are removed
      // from the queue but not reported.
      if (msg.hwnd == window) taken.push_back({msg.message, msg.wParam, msg.lParam});
    }
    return taken;
  }
  void Drain() {
    for (HWND window : windows_) Take(window);
  }
  // Non-client mouse messages carry screen coordinates, client ones coordinates within the window;
  // this gives the screen form of a client point.
  static LPARAM ScreenParam(HWND window, int x, int y) {
    POINT point{x, y};
    ClientToScreen(window, &point);
    return PointParam(point.x, point.y);
  }

  HWND windows_[3] = {};
  HWND child_ = nullptr;
};

TEST_F(CaptureTest, AMoveOverAnotherWindowReachesTheCaptureWindowInNonClientFormAndIsSwallowed) {
  const HWND capture = windows_[0];
  const HWND other = windows_[1];
  ASSERT_EQ(guiSetCapture(capture), 1);
  EXPECT_FALSE(PostMessageA(other, WM_MOUSEMOVE, 0, PointParam(5, 6))) << "the hook swallows the move";
  EXPECT_EQ(Take(other), std::vector<Posted>{});
  // 0xA0 is WM_NCMOUSEMOVE. The point lies outside the capture window, so the hit-test value in
  // wParam is 0.
  EXPECT_EQ(Take(capture), (std::vector<Posted>{{0xA0, 0, ScreenParam(other, 5, 6)}}));

  // Over the capture window itself a press carries its hit-test answer.
  EXPECT_FALSE(PostMessageA(capture, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(7, 8)));
  // 0xA1 is WM_NCLBUTTONDOWN; HTCLIENT has taken the place of the button flags in wParam.
  EXPECT_EQ(Take(capture), (std::vector<Posted>{{0xA1, HTCLIENT, ScreenParam(capture, 7, 8)}}));

  guiReleaseCapture();
  EXPECT_TRUE(PostMessageA(other, WM_MOUSEMOVE, 0, PointParam(5, 6))) << "without capture the move goes on";
  EXPECT_EQ(Take(other), (std::vector<Posted>{{WM_MOUSEMOVE, 0, PointParam(5, 6)}}));
  EXPECT_EQ(Take(capture), std::vector<Posted>{});
}

TEST_F(CaptureTest, TheMouseEventWindowHearsOfEveryMouseMessage) {
  const HWND listener = windows_[2];
  const HWND other = windows_[1];
  guiSetMouseEvent(listener);
  EXPECT_TRUE(PostMessageA(other, WM_MOUSEMOVE, 0, PointParam(1, 2)));
  // The original message sits in the high word and the hit-test answer in the low: 0x0200 and 1
  // give 0x02000001. lParam names the window the mouse message was meant for.
  const WPARAM expected = (WPARAM{WM_MOUSEMOVE} << 16) | HTCLIENT;
  EXPECT_EQ(Take(listener),
            (std::vector<Posted>{{kGuiMouseEventMessage, expected, reinterpret_cast<LPARAM>(other)}}));
  EXPECT_EQ(Take(other).size(), 1u) << "the move itself goes on";
}

TEST_F(CaptureTest, ReleasingWhileAMouseEventWindowIsSetKeepsTheHookAndTheSystemCapture) {
  guiSetMouseEvent(windows_[2]);
  ASSERT_EQ(guiSetCapture(windows_[0]), 1);
  guiReleaseCapture();
  EXPECT_EQ(GetCapture(), windows_[0]);
  EXPECT_TRUE(PostMessageA(windows_[1], WM_MOUSEMOVE, 0, PointParam(1, 2))) << "no capture window: not swallowed";
  EXPECT_EQ(Take(windows_[2]).size(), 1u) << "the hook still reports";
  // With no listener left to serve, the second release gives up the system capture too.
  guiSetMouseEvent(nullptr);
  guiReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(CaptureTest, KeyDownTabMovesTheDialogFocusAndArrowsAskForTheDialogCode) {
  EXPECT_EQ(guiKeydownResponse(child_, VK_TAB, 0), 1);
  EXPECT_EQ(guiKeydownResponse(child_, VK_LEFT, 0), 0);
  // A letter sends neither of the recorded messages, so the list below has two entries for three
  // calls.
  EXPECT_EQ(guiKeydownResponse(child_, 'A', 0), 0);
  const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_NEXTDLGCTL, 0}, {WM_GETDLGCODE, 0}};
  EXPECT_EQ(gSent, expected) << "Tab without Shift: the next control";
}

// Tells the window system that the modifier keys now held are these.
void SendModifiers(HWND window, UInt32 modifiers) {
  EventRef event = nullptr;
  // A fatal failure here leaves only this helper; the calling test goes on, and its own check of
  // the Shift state catches it.
  ASSERT_EQ(CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyModifiersChanged, 0, 0, &event), 0);
  SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
  SendEventToEventTarget(event, GetWindowEventTarget(Wyndle::GetWindowRef(window)));
  ReleaseEvent(event);
}

TEST_F(CaptureTest, ShiftTabMovesTheDialogFocusBack) {
  constexpr UInt32 kShiftKeyBit = 0x0200;
  SendModifiers(windows_[0], kShiftKeyBit);
  ASSERT_LT(GetAsyncKeyState(VK_SHIFT), 0) << "Shift is held";
  gSent.clear();
  EXPECT_EQ(guiKeydownResponse(child_, VK_TAB, 0), 1);
  // The fixture does not reset modifier keys, so Shift is let go here before another test can see
  // it held.
  SendModifiers(windows_[0], 0);
  const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_NEXTDLGCTL, 1}};
  EXPECT_EQ(gSent, expected) << "the previous control";
}

TEST_F(CaptureTest, ControlWordsAndRectanglesWithinTheParent) {
  // Byte 4 plus two words of 4 bytes is byte 12. The result is the previous value, 0 in a fresh
  // window.
  EXPECT_EQ(setWindowLongOffset(child_, 4, 2, 77), 0);
  EXPECT_EQ(GetWindowLongA(child_, 12), 77) << "word 2 after offset 4";
  EXPECT_EQ(getWindowLongOffset(child_, 4, 2), 77);
  RECT rect{};
  EXPECT_EQ(guiControlRectWithinParent(child_, &rect), 1);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 10);
  EXPECT_EQ(rect.right, 60);
  EXPECT_EQ(rect.bottom, 30);
  EXPECT_EQ(guiControlRectWithinParent(nullptr, &rect), 0);
  EXPECT_EQ(SendMessageDirect(child_, WM_NCHITTEST, 0, ScreenParam(child_, 1, 1)), HTCLIENT);
}

TEST_F(CaptureTest, NonClientMessagesTurnIntoClientOnesWithClientPoints) {
  UINT message = 0xA1;
  // A value the conversion cannot produce by chance, so the 0 below shows that wParam was
  // rewritten.
  WPARAM wParam = 99;
  LPARAM lParam = ScreenParam(windows_[0], 12, 13);
  convertNCMouseMessageToNonNC(windows_[0], &message, &wParam, &lParam);
  EXPECT_EQ(message, WM_LBUTTONDOWN);
  EXPECT_EQ(wParam, 0u) << "no button or key is down";
  EXPECT_EQ(lParam, PointParam(12, 13));
  message = 0xAB;
  convertNCMouseMessageToNonNC(windows_[0], &message, &wParam, &lParam);
  EXPECT_EQ(message, 0xABu) << "outside 0xA0-0xA9";
}

TEST_F(CaptureTest, TheNinePieceBorderIsPaintedIntoTheWholeWindow) {
  auto piece = [](int width, int height, std::uint32_t rgb) {
    BITMAPINFOHEADER* dib = dibCreateWithColors(width, height, 24);
    dibFillWithColor(dib, rgb);
    return dib;
  };
  // Corners magenta, top and bottom edges green, the sides grey (colours
  // that read the same in either byte order).
  constexpr std::uint32_t kCorner = 0xFF00FF, kEdge = 0x00FF00, kSide = 0x404040;
  // Corners take the even places, the 4 by 3 edges places 1 and 5, the 3 by 4 sides places 3 and
  // 7, so the order runs round the border.
  BITMAPINFOHEADER* pieces[kBorderPieceCount] = {piece(3, 3, kCorner), piece(4, 3, kEdge), piece(3, 3, kCorner),
                                                 piece(3, 4, kSide),   piece(3, 3, kCorner), piece(4, 3, kEdge),
                                                 piece(3, 3, kCorner), piece(3, 4, kSide)};
  CGUIBORDERSET set{};
  for (int i = 0; i < kBorderPieceCount; ++i) set[i] = pieces[i];
  const RECT rect{0, 0, 40, 20};
  guiPaint9DibBorder(child_, &rect, set, nullptr);
  const HDC dc = GetWindowDC(child_);
  struct Probe {
    int x, y;
    COLORREF expected;
  };
  // In a 40 by 20 rectangle the right pieces cover x 37 to 39 and the bottom ones y 17 to 19. The
  // probes at x 20 and y 10 lie beyond a single 4-pixel piece, so they show that edges and sides
  // fill the whole gap between corners.
  const Probe probes[] = {{1, 1, kCorner},  {20, 1, kEdge},  {38, 18, kCorner},
                          {1, 10, kSide},   {38, 10, kSide}, {20, 18, kEdge}};
  for (const Probe& p : probes) EXPECT_EQ(Wyndle::GetPixel(dc, p.x, p.y), p.expected) << p.x << ", " << p.y;
  const COLORREF inside = Wyndle::GetPixel(dc, 20, 10);
  EXPECT_TRUE(inside != kCorner && inside != kEdge && inside != kSide) << "the inside is left alone";
  ReleaseDC(child_, dc);
  // The set holds only pointers to the pieces, so they stay alive until the painting is done and
  // are freed here.
  for (BITMAPINFOHEADER* dib : pieces) dibDelete(dib);
}

TEST_F(CaptureTest, RectanglesFillWithAColourOrASolidBrushBorderIncluded) {
  const HDC dc = GetWindowDC(child_);
  const RECT rect{2, 2, 12, 8};
  EXPECT_EQ(guiFillRectUsingColorref(dc, &rect, 0x00FF00), 0);
  EXPECT_EQ(Wyndle::GetPixel(dc, 2, 2), 0x00FF00u) << "the border is filled too";
  // Right and bottom are exclusive: a rectangle ending at 12 and 8 has its last pixel at (11, 7).
  EXPECT_EQ(Wyndle::GetPixel(dc, 11, 7), 0x00FF00u);
  const HBRUSH brush = CreateSolidBrush(0x0000FF);
  EXPECT_EQ(guiFillRectUsingBrush(dc, &rect, brush), 0);
  EXPECT_EQ(Wyndle::GetPixel(dc, 5, 5), 0x0000FFu);
  DeleteObject(brush);
  // A null device context or brush is answered with 1, where success gives 0.
  EXPECT_EQ(guiFillRectUsingColorref(nullptr, &rect, 0), 1);
  EXPECT_EQ(guiFillRectUsingBrush(dc, &rect, nullptr), 1);
  ReleaseDC(child_, dc);
}

TEST(UnicodeText, CopiesLowBytesWithoutATerminatorAndStepsPastTheZero) {
  const WCHAR text[] = {'Q', 'v', 0x2654, 0, 'x', 0};
  char target[8];
  // A known filler makes an untouched byte visible.
  std::fill(std::begin(target), std::end(target), '#');
  // The count leaves out the zero. 0x2654 keeps only its low byte, 0x54, while the step past the
  // string lands on the 'x' at index 4.
  EXPECT_EQ(strcpyFromUnicode(target, text), 3);
  EXPECT_EQ(target[0], 'Q');
  EXPECT_EQ(target[2], '\x54');
  EXPECT_EQ(target[3], '#') << "no terminator";
  EXPECT_EQ(advancePastUnicodeStr(text), text + 4);
}

TEST(Palettes, ACloneHoldsTheFirst256Entries) {
  // LOGPALETTE already contains one entry, so 255 more make 256.
  std::vector<std::uint8_t> storage(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    logical->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7, 0};
  }
  const HPALETTE original = CreatePalette(logical);
  const HPALETTE clone = guiClonePalette(original);
  ASSERT_NE(clone, nullptr);
  PALETTEENTRY entries[256]{};
  EXPECT_EQ(GetPaletteEntries(clone, 0, 256, entries), 256u);
  // Red rises and green falls with the index, so entry 200 must read 200 and 255 - 200 = 55; a
  // shifted or swapped copy would show.
  EXPECT_EQ(entries[200].peRed, 200);
  EXPECT_EQ(entries[200].peGreen, 55);
  EXPECT_EQ(guiClonePalette(nullptr), nullptr);
  DeleteObject(clone);
  DeleteObject(original);
}

}  // namespace
