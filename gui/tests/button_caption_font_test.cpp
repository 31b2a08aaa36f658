// Push-button captions are drawn in the push-button theme font whatever
// font another control of the window selected before: a list box that
// takes the dialog's font leaves it in the window's port.
#include <gtest/gtest.h>

#include <vector>

#include "WinDeviceContexts.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "skinned_controls_test_support.h"

namespace guitest {
namespace {

// Paints two push buttons that share caption, size and font, one created before and one after a
// list box of the same window gets that font through WM_SETFONT, and compares them pixel by pixel.
// The creation order button, list, button is what the test is about. PixelsOf reads a control's
// client area row by row, so two vectors match only when each position has the same colour.
constexpr int kWidth = 75, kHeight = 23;

LRESULT CALLBACK PlainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<COLORREF> PixelsOf(HWND control) {
  std::vector<COLORREF> pixels;
  const HDC dc = GetDC(control);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) pixels.push_back(Wyndle::GetPixel(dc, x, y));
  }
  ReleaseDC(control, dc);
  return pixels;
}

class ButtonCaptionFontTest : public SkinnedControlsTest {};

TEST_F(ButtonCaptionFontTest, AListTakingTheDialogFontLeavesLaterCaptionsAlone) {
  const HWND window = ShownTopWindow("ButtonCaptionFontWindow", PlainWindow, 300, 120);
  ASSERT_NE(window, nullptr);
  const HFONT dialogFont = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Quorvin");
  const auto button = [&](int x, int id) {
    const HWND made = CreateWindowExA(0, "CGUIBMPButton", "Annuler", WS_CHILD | WS_VISIBLE, x, 10, kWidth, kHeight,
                                      window, reinterpret_cast<HMENU>(INT_PTR{id}), instance_, nullptr);
    SendMessageA(made, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont), 0);
    return made;
  };
  const HWND before = button(10, 1);
  const HWND list = CreateWindowExA(0, "CGUIListWnd", "", WS_CHILD | WS_VISIBLE, 10, 60, kWidth, 40, window,
                                    reinterpret_cast<HMENU>(INT_PTR{3}), instance_, nullptr);
  ASSERT_NE(list, nullptr);
  SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont), 0);
  const HWND after = button(100, 2);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  // The whole window is made invalid first because UpdateWindow paints nothing without an update
  // region. Pump then handles what is still queued before the pixels are read.
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  Pump();
  EXPECT_EQ(PixelsOf(after), PixelsOf(before));
  // The window goes first: a class cannot be unregistered while a window of it exists, and the
  // controls were given dialogFont.
  DestroyWindow(window);
  UnregisterClassA("ButtonCaptionFontWindow", nullptr);
  DeleteObject(dialogFont);
}

}  // namespace
}  // namespace guitest
