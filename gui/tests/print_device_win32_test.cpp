// The print surface over Win32 device contexts: a job laid out on a memory
// DC over a white DIB section (the page) draws its text inside the page's margins in
// the font the job made, and gives the DC its font back at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "WinGDIObjects.h"
#include "gdi_test_support.h"
#include "print_device_win32.h"
#include "sbu_print.h"

namespace {

constexpr int kWidth = 400, kHeight = 300;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr int kInch = 72;

// A memory DC answers the screen's size: the page here is the bitmap, at
// 72 dots per inch.
class BitmapPage : public CWin32PrintDevice {
 public:
  using CWin32PrintDevice::CWin32PrintDevice;
  int GetDeviceCaps(int index) override {
    switch (index) {
      case HORZRES: return kWidth;
      case VERTRES: return kHeight;
      default: return kInch;
    }
  }
};

TEST(Win32PrintDevice, AJobDrawsInsideTheMarginsAndGivesTheFontBack) {
  const HDC dc = CreateCompatibleDC(nullptr);
  gditest::BitmapInfo info(kWidth, -kHeight, 32);
  std::uint32_t* pixels = nullptr;
  const HBITMAP bitmap = CreateDIBSection(dc, info.Get(), DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels), nullptr, 0);
  ASSERT_NE(pixels, nullptr);
  SelectObject(dc, bitmap);
  std::fill(pixels, pixels + kWidth * kHeight, kWhite);
  const HGDIOBJ ownFont = GetStockObject(SYSTEM_FONT);
  SelectObject(dc, ownFont);

  const int inch = kInch;
  {
    BitmapPage device(dc, dc);
    CSBUPrint builder([](const char* message) { ADD_FAILURE() << message; });
    builder.SetQVMoveList(".t 5 15\n1.\te4\te5\n.n l\n2.\tNf3\tNc6\n", true);
    builder.BeginJob(device);
    EXPECT_EQ(builder.PrintQVMoveList(device), 0) << "one page";
    TEXTMETRICA metrics{};
    ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
    EXPECT_GT(metrics.tmHeight, 0) << "the job's font is selected";
  }
  EXPECT_EQ(SelectObject(dc, ownFont), ownFont) << "the DC's own font is back";

  int inkLeft = kWidth, inkTop = kHeight, inkBottom = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if ((pixels[y * kWidth + x] & 0xFFFFFF) == kWhite) continue;
      inkLeft = std::min(inkLeft, x);
      inkTop = std::min(inkTop, y);
      inkBottom = std::max(inkBottom, y);
    }
  }
  EXPECT_GE(inkLeft, inch - 1);
  EXPECT_GE(inkTop, inch - 1);
  EXPECT_LT(inkBottom, kHeight - inch);
  EXPECT_GT(inkBottom, inkTop) << "two lines drawn";
  DeleteDC(dc);
  DeleteObject(bitmap);
}

}  // namespace
