// The skinned trackbar over the system trackbar: the style bits the base
// never sees, the flat and the transparent background (the parent's as it
// was at the last move), the channel and the thumb composed over the
// background at each paint, no tic marks, and a drag reaching the parent
// as the base class reports it.
#include <gtest/gtest.h>

#include <vector>

#include "MacWindows.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "bmp_button.h"
#include "dib.h"
#include "skinned_controls_test_support.h"
#include "trackbar.h"

namespace {

struct Scrolled {
  UINT message;
  WORD code;
  int position;
  bool operator==(const Scrolled&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Scrolled& seen) {
  return out << "{0x" << std::hex << seen.message << std::dec << ", " << seen.code << ", " << seen.position << "}";
}

// A window procedure has no object to write to, so what the parent sees and answers goes through
// these globals, which SetUp sets back before each test.
std::vector<Scrolled> gScrolls;
COLORREF gParentColour = 0x2040C0;
int gBackgroundRequests = 0;

LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The low word of wParam is the scroll code, the high word the position: TB_THUMBTRACK (5)
      // at 50 arrives as 0x00320005.
      gScrolls.push_back({message, static_cast<WORD>(wParam & 0xFFFF), static_cast<int>((wParam >> 16) & 0xFFFF)});
      return 0;
    case kTrackbarBackgroundRequest: {
      // The parent's background is one colour: the image is filled with it.
      auto* request = reinterpret_cast<TrackbarBackgroundRequest*>(lParam);
      dibFillWithColor(request->image, gParentColour);
      ++gBackgroundRequests;
      return 1;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

class TrackbarTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    parent_ = ShownTopWindow("TrackbarTestParent", ParentProcedure, 400, 200);
    ASSERT_NE(parent_, nullptr);
    gScrolls.clear();
    gParentColour = 0x2040C0;
    gBackgroundRequests = 0;
  }
  void TearDown() override {
    // The class can be unregistered once its window is gone; destroying the parent also takes the
    // trackbars made as its children.
    if (IsWindow(parent_)) DestroyWindow(parent_);
    UnregisterClassA("TrackbarTestParent", nullptr);
    SkinnedControlsTest::TearDown();
  }
  HWND Make(LONG style = 0, LONG extendedStyle = 0) {
    const HWND bar = CreateWindowExA(extendedStyle, "CGUITrackbar", "", WS_CHILD | WS_VISIBLE | style, 10, 20, 200, 30,
                                     parent_, reinterpret_cast<HMENU>(INT_PTR{6}), instance_, nullptr);
    EXPECT_NE(bar, nullptr);
    // TBM_SETRANGE takes the minimum in the low word and the maximum in the high word, so this is
    // 0 to 100.
    SendMessageA(bar, TBM_SETRANGE, FALSE, static_cast<LPARAM>(100) << 16);
    Paint(bar);
    return bar;
  }
  static void Paint(HWND window) {
    // UpdateWindow sends the paint at once, so the pixels can be read as soon as this returns.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    Pump();
  }
  static COLORREF Pixel(HWND window, int x, int y) {
    const HDC dc = GetDC(window);
    const COLORREF pixel = Wyndle::GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
  }
  static RECT Thumb(HWND bar) {
    RECT thumb{};
    SendMessageA(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    return thumb;
  }
  static RECT Channel(HWND bar) {
    RECT channel{};
    SendMessageA(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    return channel;
  }
  // GetPixel answers with a clear top byte, so the skin's colour must lose its own before the two
  // are compared.
  static COLORREF Skin(int index) { return ccGetDefaultData()->trackbarColours[index] & 0xFFFFFF; }
  static LPARAM Point(int x, int y) { return static_cast<LPARAM>((y << 16) | (x & 0xFFFF)); }

  HWND parent_ = nullptr;
};

TEST_F(TrackbarTest, TheBaseClassNeverSeesTheStyleBitsOfTheSkin) {
  const HWND bar = Make(0xF000 | TBS_AUTOTICKS);
  // 0xF000 was asked for in Make and must be gone from the stored style, while the ordinary
  // TBS_AUTOTICKS bit passes through.
  EXPECT_EQ(GetWindowLongA(bar, GWL_STYLE) & 0xF000, 0);
  EXPECT_NE(GetWindowLongA(bar, GWL_STYLE) & TBS_AUTOTICKS, 0);
  ASSERT_NE(tbRecord(bar), nullptr);
  EXPECT_EQ(tbRecord(bar)->rect.right, 200) << "the client rectangle since the first size";
}

TEST_F(TrackbarTest, APlainTrackbarShowsTheFlatColourTheChannelAndTheThumb) {
  const HWND bar = Make();
  EXPECT_EQ(Pixel(bar, 2, 2), Skin(0));
  const RECT channel = Channel(bar);
  EXPECT_EQ(Pixel(bar, channel.left, channel.top + 1), kTrackbarBevelLight) << "the channel's left line";
  // The right edge of a RECT is exclusive, so the last column of the channel or the thumb is right
  // - 1.
  EXPECT_EQ(Pixel(bar, channel.right - 1, channel.top + 1), kTrackbarBevelDark) << "its right line";
  const RECT thumb = Thumb(bar);
  EXPECT_EQ(Pixel(bar, thumb.left + 3, thumb.top + 4), Skin(1)) << "the thumb's face";
  EXPECT_EQ(Pixel(bar, thumb.left, thumb.top + 4), kTrackbarBevelLight);
  EXPECT_EQ(Pixel(bar, thumb.right - 1, thumb.top + 4), kTrackbarBevelDark);
  EXPECT_EQ(Pixel(bar, thumb.left + 3, thumb.bottom - 1), Skin(1)) << "the last row keeps the face colour";
  EXPECT_EQ(gBackgroundRequests, 0);
}

TEST_F(TrackbarTest, ATransparentTrackbarShowsTheParentsBackgroundAsAtItsLastMove) {
  const HWND bar = Make(0, WS_EX_TRANSPARENT);
  // By the time Make returns, the parent has filled an image at least once.
  EXPECT_GE(gBackgroundRequests, 1);
  EXPECT_EQ(Pixel(bar, 2, 2), gParentColour);
  // Painting alone must reuse the stored image, so the new colour of the parent stays unseen until
  // the window moves from x 10 to 12 below.
  gParentColour = 0x10A030;
  Paint(bar);
  EXPECT_EQ(Pixel(bar, 2, 2), 0x2040C0u) << "still the background of the last move";
  SetWindowPos(bar, nullptr, 12, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Paint(bar);
  EXPECT_EQ(Pixel(bar, 2, 2), 0x10A030u);
}

TEST_F(TrackbarTest, TheThumbIsComposedOverTheBackgroundWhereverItMoves) {
  const HWND bar = Make();
  const RECT before = Thumb(bar);
  SendMessageA(bar, TBM_SETPOS, TRUE, 80);
  Paint(bar);
  const RECT after = Thumb(bar);
  // Unless the thumb has fully left its old place, the checks there would read the thumb again and
  // not the background.
  ASSERT_GT(after.left, before.right);
  EXPECT_EQ(Pixel(bar, after.left + 3, after.top + 4), Skin(1));
  EXPECT_EQ(Pixel(bar, before.left + 3, before.top + 1), Skin(0)) << "the old place shows the background";
  const RECT channel = Channel(bar);
  // Skin(2) is the colour inside the channel, read two rows below its top to stay clear of the
  // bevel.
  EXPECT_EQ(Pixel(bar, before.left + 3, channel.top + 2), Skin(2)) << "and the channel";
}

TEST_F(TrackbarTest, NoTicMarksArePainted) {
  const HWND bar = Make(TBS_AUTOTICKS | TBS_BOTH);
  SendMessageA(bar, TBM_SETTICFREQ, 10, 0);
  SendMessageA(bar, TBM_SETTIC, 0, 50);
  Paint(bar);
  const RECT thumb = Thumb(bar);
  // The style asks for tics on both sides, so rows above and below the thumb are scanned over the
  // whole width of 200.
  for (int y : {0, 1, thumb.bottom + 1, 28}) {
    for (int x = 0; x < 200; ++x) ASSERT_EQ(Pixel(bar, x, y), Skin(0)) << x << ", " << y;
  }
}

TEST_F(TrackbarTest, ADragReachesTheParentAsTheBaseClassReportsIt) {
  const HWND bar = Make();
  const RECT channel = Channel(bar);
  const int y = (channel.top + channel.bottom) / 2;
  // At position 0 the thumb stands at the channel's left end, so the press there takes hold of it;
  // the release at the middle should give about 50, and the bounds leave room for the thumb's
  // width.
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, Point(channel.left, y));
  SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, Point((channel.left + channel.right) / 2, y));
  SendMessageA(bar, WM_LBUTTONUP, 0, Point((channel.left + channel.right) / 2, y));
  const auto position = static_cast<int>(SendMessageA(bar, TBM_GETPOS, 0, 0));
  EXPECT_GT(position, 40);
  EXPECT_LT(position, 60);
  // Of the three reports the first is left unchecked; the move must track and the release must
  // settle at the position read back.
  ASSERT_EQ(gScrolls.size(), 3u);
  EXPECT_EQ(gScrolls[1], (Scrolled{WM_HSCROLL, TB_THUMBTRACK, position}));
  EXPECT_EQ(gScrolls[2], (Scrolled{WM_HSCROLL, TB_THUMBPOSITION, position}));
}

TEST_F(TrackbarTest, TheRecordAndItsImagesGoWithTheWindow) {
  const HWND bar = Make();
  ASSERT_NE(tbRecord(bar), nullptr);
  EXPECT_NE(tbRecord(bar)->thumb, nullptr);
  EXPECT_NE(tbRecord(bar)->background, nullptr);
  DestroyWindow(bar);
  // Both the record lookup and a message must cope with the handle of a destroyed window, and the
  // message answers 0.
  EXPECT_EQ(tbRecord(bar), nullptr);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 0);
}

}  // namespace
