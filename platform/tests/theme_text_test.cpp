// Text in the theme fonts: its measured size, lines and wrapping, the box
// it is drawn in by placement and justification, and truncation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "CTextUtilities.h"
#include "QDText.h"
#include "QuickDraw.h"

namespace {

constexpr unsigned short kSystemFont = 0, kEmphasizedSystemFont = 4;
// Opaque pixels with alpha in the top byte, the form in which Pixel returns them.
constexpr std::uint32_t kRed = 0xFFFF0000u, kWhite = 0xFFFFFFFFu;

// The size is passed by value: it goes in as the space available, is overwritten with the measured
// size and returned. EXPECT is used because the ASSERT macros cannot be used in a function that
// returns a value.
CGSize Measure(const CString& text, CGSize size, unsigned short font = kSystemFont, bool wrap = false) {
  EXPECT_EQ(CTextUtilities::GetThemeTextDimensions(text, size, font, wrap), noErr) << text.GetUTF8();
  return size;
}

CGSize Measure(const char* text, CGSize size, unsigned short font = kSystemFont, bool wrap = false) {
  return Measure(CString(text), size, font, wrap);
}

TEST(ThemeTextTest, LinesBreakAtReturnsAndWhereTheyWouldPassTheWidth) {
  const CGSize chess = Measure("Chess", {0, 0});
  EXPECT_GT(chess.width, 20);
  EXPECT_GT(chess.height, 10);
  // The second line is the longer one, so it alone sets the width, while both lines add to the
  // height.
  const CGSize twoLines = Measure("Chess\rclocks and more", {0, 0});
  EXPECT_EQ(twoLines.height, Measure("Chess\nclocks and more", {0, 0}).height);
  EXPECT_NEAR(twoLines.height, 2 * chess.height, 1);
  EXPECT_EQ(twoLines.width, Measure("clocks and more", {0, 0}).width);
  const CGSize wrapped = Measure("one two three four five", {60, 200}, kSystemFont, true);
  EXPECT_LE(wrapped.width, 60);
  EXPECT_GE(wrapped.height, 2 * chess.height - 1);
  EXPECT_GT(Measure("one two three four five", {60, 200}).width, 60);  // without wrapping: one line
  EXPECT_GT(Measure("Chess", {0, 0}, kEmphasizedSystemFont).width, chess.width);  // bold

  // The 40 by 40 start shows that a failing call clears the size instead of leaving the caller's
  // values.
  CGSize failed{40, 40};
  EXPECT_NE(CTextUtilities::GetThemeTextDimensions(CString("Chess"), failed, 999, false), noErr);
  EXPECT_EQ(failed.width, 0);
  EXPECT_EQ(failed.height, 0);
}

TEST(ThemeTextTest, TruncationKeepsWhatFitsBesideAnEllipsis) {
  const CString text("The quick brown fox jumps");
  const std::string ellipsis = "\xE2\x80\xA6";
  // TruncateString changes the string in place, so each case works on its own copy.
  CString atEnd = text;
  ASSERT_TRUE(CTextUtilities::TruncateString(atEnd, kSystemFont, 80, 0));
  const std::string end = atEnd.GetUTF8();
  EXPECT_TRUE(end.ends_with(ellipsis)) << end;
  EXPECT_TRUE(end.starts_with("The q")) << end;
  // The limit of 80 includes the ellipsis, so the shortened text is measured again as a whole.
  EXPECT_LE(Measure(atEnd, {0, 0}).width, 80);
  CString inMiddle = text;
  // With 0x4000 the cut falls in the middle: the start and the end of the text both stay, with the
  // ellipsis between them.
  ASSERT_TRUE(CTextUtilities::TruncateString(inMiddle, kSystemFont, 80, 0x4000));
  const std::string middle = inMiddle.GetUTF8();
  EXPECT_TRUE(middle.starts_with("The")) << middle;
  EXPECT_TRUE(middle.ends_with("ps")) << middle;
  EXPECT_NE(middle.find(ellipsis), std::string::npos) << middle;
  EXPECT_LE(Measure(inMiddle, {0, 0}).width, 80);
  CString fits("Fox");
  // False means here that nothing had to be cut, and the string is left as it was.
  EXPECT_FALSE(CTextUtilities::TruncateString(fits, kSystemFont, 80, 0));
  EXPECT_EQ(fits, CString("Fox"));
}

// A 200 x 100 port, red, as the current port.
class TextBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The port and device are saved before SetGWorld replaces them. TearDown puts them back before
    // it disposes the world, so the current port is not one that is gone.
    GetGWorld(&savedPort_, &savedDevice_);
    // The order is top, left, bottom, right, so this is 200 wide and 100 high.
    const Rect bounds{0, 0, 100, 200};
    ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world_, nullptr);
  }
  void TearDown() override {
    SetGWorld(savedPort_, savedDevice_);
    DisposeGWorld(world_);
  }
  // Covers what earlier drawing left, then sets the foreground to black, so text drawn next
  // differs from both red and white. A test that wants another text colour must set it after this
  // call.
  void PaintRed() {
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    const Rect all{0, 0, 100, 200};
    PaintRect(&all);
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
  }
  std::uint32_t Pixel(int x, int y) const {
    PixMapHandle pixMap = GetGWorldPixMap(world_);
    // Rows are stepped by the pixel map's own row size, since a row may be longer than its 200
    // pixels.
    const auto* row = static_cast<const std::uint8_t*>(GetPixBaseAddr(pixMap)) + y * GetPixRowBytes(pixMap);
    // The alpha byte is forced to opaque, so that comparing with the constants depends on colour
    // alone.
    return reinterpret_cast<const std::uint32_t*>(row)[x] | 0xFF000000u;
  }
  // The bounds of the text's ink: what is neither red nor white.
  Rect Ink() const {
    // The rectangle starts inside out, so the first ink pixel sets all four sides. Without ink it
    // stays {100, 200, 0, 0}, and a right side of 0 means that nothing was drawn. Bottom and right
    // lie one past the last ink pixel.
    Rect ink{100, 200, 0, 0};
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 200; ++x) {
        if (Pixel(x, y) == kRed || Pixel(x, y) == kWhite) continue;
        ink = Rect{static_cast<short>(std::min<int>(ink.top, y)), static_cast<short>(std::min<int>(ink.left, x)),
                   static_cast<short>(std::max(ink.bottom, static_cast<short>(y + 1))),
                   static_cast<short>(std::max(ink.right, static_cast<short>(x + 1)))};
      }
    }
    return ink;
  }

  GWorldPtr world_ = nullptr;
  CGrafPtr savedPort_ = nullptr;
  GDHandle savedDevice_ = nullptr;
};

TEST_F(TextBoxTest, TextIsPlacedAndItsWidthErasedByJustificationAndPlacement) {
  const Rect box{20, 10, 90, 190};
  const CGSize size = Measure("Chess", {180, 70});
  const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
  struct Case {
    short justification, placement;
    int left, top;  // of the text's measured rectangle
  };
  // Both halves are integer divisions. A width of 31 would give a left of 10 + 90 - 15 = 85.
  const int centredLeft = 10 + 180 / 2 - width / 2, centredTop = 20 + 70 / 2 - height / 2;
  // The first number is the justification: 0 left, 1 centred, -1 right. The second is the
  // placement: 0 top, 1 middle, -1 bottom. The nine rows cover each pairing.
  const Case cases[] = {
      {0, 0, 10, 20},          {1, 0, centredLeft, 20},          {-1, 0, 190 - width, 20},
      {0, 1, 10, centredTop},  {1, 1, centredLeft, centredTop},  {-1, 1, 190 - width, centredTop},
      {0, -1, 10, 90 - height}, {1, -1, centredLeft, 90 - height}, {-1, -1, 190 - width, 90 - height},
  };
  for (const Case& c : cases) {
    PaintRed();
    ASSERT_EQ(CTextUtilities::DrawTextBox(CString("Chess"), kSystemFont, box, c.justification, c.placement, false,
                                          nullptr, true),
              noErr);
    const Rect ink = Ink();
    const std::string where = std::to_string(c.justification) + "/" + std::to_string(c.placement);
    EXPECT_GE(ink.left, c.left) << where;
    // The first letter may start a little inside its measured rectangle, so three pixels are
    // allowed.
    EXPECT_LE(ink.left, c.left + 3) << where;
    // The width was cut to a whole number, so a fraction of a pixel may spill into one more
    // column.
    EXPECT_LE(ink.right, c.left + width + 1) << where;
    EXPECT_GE(ink.top, c.top) << where;
    EXPECT_LE(ink.bottom, c.top + height) << where;
    // The measured width is erased over the whole box height, and no more.
    EXPECT_EQ(Pixel(c.left, box.top), kWhite) << where;
    EXPECT_EQ(Pixel(c.left + width - 1, box.bottom - 1), kWhite) << where;
    // Only a strip that starts inside the box has part of the box to its left, which must stay
    // red.
    if (c.left > box.left) {
      EXPECT_EQ(Pixel(c.left - 1, box.top), kRed) << where;
    }
    EXPECT_EQ(Pixel(c.left, box.top - 1), kRed) << where;
  }
}

TEST_F(TextBoxTest, WithoutErasingOnlyTheTextIsDrawn) {
  PaintRed();
  const Rect box{20, 10, 90, 190};
  ASSERT_EQ(CTextUtilities::DrawTextBox(CString("Chess"), kSystemFont, box, 0, 0, false, nullptr, false), noErr);
  // One pixel in from the box's top left corner: erasing would have turned it white.
  EXPECT_EQ(Pixel(11, 21), kRed);
  EXPECT_NE(Ink().right, 0);
  EXPECT_NE(CTextUtilities::DrawTextBox(CString("Chess"), 999, box, 0, 0, false, nullptr, true), noErr);
}

// The current port's font and colour: its text state sizes the text, its
// foreground colour inks it.
TEST_F(TextBoxTest, CurrentPortFontIsThePortsTextStateInItsForegroundColour) {
  constexpr unsigned short kCurrentPortFont = 200;
  CGSize small{0, 0}, large{0, 0};
  // Sets the size in the port that SetUp made current, so it goes away with that port.
  TextSize(10);
  ASSERT_EQ(CTextUtilities::GetThemeTextDimensions(CString("Chess"), small, kCurrentPortFont, false), noErr);
  TextSize(20);
  ASSERT_EQ(CTextUtilities::GetThemeTextDimensions(CString("Chess"), large, kCurrentPortFont, false), noErr);
  // Twice the text size should give about twice the width; two pixels are allowed for rounding.
  EXPECT_NEAR(large.width, 2 * small.width, 2);
  EXPECT_GT(large.height, small.height);

  PaintRed();
  const RGBColor blue{0, 0, 0xFFFF};
  // Must follow PaintRed, which leaves the foreground black.
  RGBForeColor(&blue);
  const Rect box{20, 10, 90, 190};
  ASSERT_EQ(CTextUtilities::DrawTextBox(CString("Chess"), kCurrentPortFont, box, 0, 0, false, nullptr, true), noErr);
  int blueInk = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const std::uint32_t pixel = Pixel(x, y);
      // Counts strongly blue pixels with little red in them. The red ground fails the first test
      // and the erased white the second.
      if ((pixel & 0xFF) > 0x80 && (pixel >> 16 & 0xFF) < 0x40) ++blueInk;
    }
  }
  EXPECT_GT(blueInk, 20);
}

}  // namespace
