// Text through device contexts: DrawText's measuring and placement flags,
// TextOut's alignment and pen position, background modes, tab stops,
// extents and fit counts (widths checked against HarfBuzz), and text
// metrics, drawn into DIB sections of memory DCs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "CHFont.h"
#include "WinDeviceContexts.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinText.h"
#include "gdi_test_support.h"

namespace {

using gditest::BitmapInfo;

// Colours are 0xRRGGBB, the form Pixel returns. The tests pass the same values to SetBkColor and
// SetTextColor, so a COLORREF has blue in its low byte here.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kYellow = 0xFFFF00;

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  // Also true for the inside-out box that InkOtherThan returns when it finds nothing.
  bool empty() const { return right <= left || bottom <= top; }
};

// A memory DC drawing into a white 32-bit top-down DIB section, with Arial
// at 16 pixels selected.
class TextTest : public ::testing::Test {
 protected:
  // A row of 32-bit pixels needs no padding, so kWidth is also the distance in pixels from one row
  // to the next.
  static constexpr int kWidth = 240, kHeight = 64;

  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    // The negative height puts the top row first in memory, which is what the indexing in Pixel
    // relies on.
    BitmapInfo info(kWidth, -kHeight, 32);
    // The pixels belong to the bitmap: pixels_ is valid until the bitmap is deleted and is not
    // freed by itself.
    bitmap_ = CreateDIBSection(dc_, info.Get(), DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels_), nullptr, 0);
    ASSERT_NE(pixels_, nullptr);
    SelectObject(dc_, bitmap_);
    // A negative height asks for the size of the characters, without the internal leading that a
    // positive height would include.
    font_ = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SelectObject(dc_, font_);
    // The tests take every pixel that is not white for ink, so each has to start from a white
    // canvas.
    Fill(kWhite);
  }
  void TearDown() override {
    // The DC goes first because the bitmap and the font are still selected into it.
    DeleteDC(dc_);
    DeleteObject(bitmap_);
    DeleteObject(font_);
  }

  void Fill(uint32_t colour) { std::fill(pixels_, pixels_ + kWidth * kHeight, colour); }
  // The top byte of a pixel carries no colour and is masked off, so comparisons do not depend on
  // what drawing leaves there. The coordinates are not checked and must lie on the canvas.
  uint32_t Pixel(int x, int y) const { return pixels_[y * kWidth + x] & 0xFFFFFF; }
  // The bounds of what is not the colour, inside the area.
  Box InkOtherThan(uint32_t colour, Box area = Box{0, 0, kWidth, kHeight}) const {
    // Begins inside out, with left at the area's right edge and so on, so that the first pixel
    // found sets all four edges. If none is found the box stays that way and counts as empty.
    Box ink{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        if (Pixel(x, y) == colour) continue;
        // The right and bottom edges are exclusive, hence the added one.
        ink = Box{std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
      }
    }
    return ink;
  }
  Box Ink() const { return InkOtherThan(kWhite); }
  SIZE Extent(const char* text) const {
    // Starts at -1 so that a size the call never wrote cannot pass for the zero extent of an empty
    // text.
    SIZE size{-1, -1};
    EXPECT_TRUE(GetTextExtentPoint32A(dc_, text, static_cast<int>(std::strlen(text)), &size));
    return size;
  }
  TEXTMETRICA Metrics() const {
    TEXTMETRICA metrics{};
    EXPECT_TRUE(GetTextMetricsA(dc_, &metrics));
    return metrics;
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HFONT font_ = nullptr;
  uint32_t* pixels_ = nullptr;
};

TEST_F(TextTest, WidthsAgreeWithHarfBuzzOnTheFontFcMatchPicks) {
  // Liberation Sans has the same advance widths as Arial, so its file can serve as the reference
  // for the selected font.
  const std::string file = gditest::RunCommand("fc-match -f '%{file}' 'Liberation Sans'");
  ASSERT_FALSE(file.empty());
  CHFont* font = static_cast<CHFont*>(CHObject::FromHandle(font_, kHandleFont));
  for (const char* text : {"Quorvin", "Knight to f3", "WWWiii"}) {
    // Shaping at a hundred times the size gives advances in hundredths of a pixel, which keeps
    // fractions that whole pixels would lose. The division below brings the sum back to pixels.
    const std::string json = gditest::RunCommand("hb-shape --output-format=json --no-glyph-names --font-size=" +
                                                 std::to_string(font->GetSize() * 100) + " '" + file + "' --text='" +
                                                 text + "'");
    const double width = gditest::SumOf(json, "ax") / 100;
    ASSERT_GT(width, 0) << text;
    // Allows half a pixel of rounding for each character and one more for the whole: 4.5 pixels
    // for the seven letters of "Quorvin".
    EXPECT_NEAR(Extent(text).cx, width, 0.5 * static_cast<double>(std::strlen(text)) + 1) << text;
  }
  EXPECT_EQ(Extent("").cx, 0);
  EXPECT_EQ(Extent("").cy, 0);
}

TEST_F(TextTest, CalcRectMeasuresOneLineOrWrapsAtTheWidth) {
  const char* text = "The knight jumps over the bishop";
  const SIZE line = Extent(text);
  // The box is deliberately too small. Measuring keeps its left and top and moves its right and
  // bottom out to the text.
  RECT single{5, 6, 10, 10};
  EXPECT_EQ(DrawTextA(dc_, text, -1, &single, DT_CALCRECT | DT_SINGLELINE), line.cy);
  EXPECT_EQ(single.left, 5);
  EXPECT_EQ(single.right, 5 + line.cx);
  EXPECT_EQ(single.bottom, 6 + line.cy);
  RECT wrapped{0, 0, 90, 0};
  // Without DT_SINGLELINE the lines break at the box's width of 90. The top is 0, so the new
  // bottom equals the height returned.
  const int height = DrawTextA(dc_, text, -1, &wrapped, DT_CALCRECT);
  EXPECT_GE(height, 3 * line.cy - 3) << "three lines or more";
  EXPECT_LE(wrapped.right, 90);
  EXPECT_EQ(wrapped.bottom, height);
  EXPECT_TRUE(Ink().empty()) << "measuring draws nothing";
}

TEST_F(TextTest, DrawnTextLiesInItsBoxAndMovesWithTheJustification) {
  const SIZE size = Extent("Rook");
  const struct {
    const char* name;
    UINT format;
    int expectedLeft;
  } cases[] = {
      {"left", DT_SINGLELINE, 10},
      {"centre", DT_SINGLELINE | DT_CENTER, 10 + 200 / 2 - size.cx / 2},
      {"right", DT_SINGLELINE | DT_RIGHT, 210 - size.cx},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Fill(kWhite);
    RECT rect{10, 4, 210, 44};
    // A call that draws returns 0, unlike the DT_CALCRECT calls, which return the height.
    EXPECT_EQ(DrawTextA(dc_, "Rook", -1, &rect, test.format), 0);
    const Box ink = Ink();
    ASSERT_FALSE(ink.empty());
    // The pixel of slack at either side is for antialiased edges.
    EXPECT_GE(ink.left, test.expectedLeft - 1);
    EXPECT_LE(ink.right, test.expectedLeft + size.cx + 1);
    EXPECT_GE(ink.top, 4);
    // The box is 40 pixels high, but without a vertical flag the text stays in the first line's
    // height at the top.
    EXPECT_LE(ink.bottom, 4 + size.cy);
  }
  Fill(kWhite);
  RECT rect{10, 4, 210, 44};
  DrawTextA(dc_, "Rook", -1, &rect, DT_SINGLELINE | DT_BOTTOM);
  EXPECT_GE(Ink().top, 44 - size.cy);
  EXPECT_LE(Ink().bottom, 44);
}

TEST_F(TextTest, EndEllipsisShortensToTheBoxAtTheLeft) {
  const char* text = "Queen's Gambit Declined, Orthodox Defence";
  // The box is 100 pixels wide, and only a text wider than that gets shortened.
  ASSERT_GT(Extent(text).cx, 100);
  RECT rect{20, 4, 120, 40};
  DrawTextA(dc_, text, -1, &rect, DT_END_ELLIPSIS | DT_CENTER);
  const Box ink = Ink();
  EXPECT_GE(ink.left, 20);
  EXPECT_LE(ink.left, 22) << "left-aligned although centred was asked";
  EXPECT_LE(ink.right, 120);
  EXPECT_GT(ink.right, 90) << "as much as fits";
}

TEST_F(TextTest, OpaqueErasesTheBoxInTheBackgroundColourTransparentDoesNot) {
  SetBkColor(dc_, kYellow);
  const SIZE size = Extent("Pawn");
  SetBkMode(dc_, TRANSPARENT);
  TextOutA(dc_, 30, 10, "Pawn", 4);
  EXPECT_EQ(Pixel(30, 10), kWhite);
  EXPECT_EQ(InkOtherThan(kWhite).empty(), false);
  for (int y = 0; y < kHeight; ++y) {
    // An assertion, so the test stops at the first yellow pixel instead of reporting thousands.
    for (int x = 0; x < kWidth; ++x) ASSERT_NE(Pixel(x, y), kYellow) << x << "," << y;
  }
  Fill(kWhite);
  SetBkMode(dc_, OPAQUE);
  TextOutA(dc_, 30, 10, "Pawn", 4);
  // The first and last pixels of the text's extent must both be erased, while the neighbours to
  // the left, above and to the right must stay white. Together they show that the erased box is
  // the extent and no larger on those sides.
  EXPECT_EQ(Pixel(30, 10), kYellow);
  EXPECT_EQ(Pixel(30 + size.cx - 1, 10 + size.cy - 1), kYellow);
  EXPECT_EQ(Pixel(29, 10), kWhite);
  EXPECT_EQ(Pixel(30, 9), kWhite);
  EXPECT_EQ(Pixel(30 + size.cx, 10), kWhite);
}

TEST_F(TextTest, TextColourInksTheText) {
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, 0x0000FF);
  TextOutA(dc_, 10, 10, "Bishop", 6);
  int blue = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t pixel = Pixel(x, y);
      if (pixel == kWhite) continue;
      EXPECT_EQ(pixel & 0xFF, 0xFFu) << "antialiased blue over white keeps full blue";
      // Blending blue over white lowers red and green equally and leaves blue at 255, so half
      // coverage gives about 0x8080FF.
      EXPECT_EQ(pixel >> 16, pixel >> 8 & 0xFF) << "red and green fade together";
      if (pixel == 0x0000FF) ++blue;
    }
  }
  // Requires some fully covered pixels; without this the loop would also pass on a blank canvas.
  EXPECT_GT(blue, 10);
}

TEST_F(TextTest, TextOutAlignmentsAndThePenPosition) {
  SetBkMode(dc_, TRANSPARENT);
  const TEXTMETRICA metrics = Metrics();
  const SIZE king = Extent("King"), queen = Extent("Queen");

  SetTextAlign(dc_, TA_BASELINE);
  // With TA_BASELINE the y of 40 is the baseline and not the top. These capitals have no
  // descenders, so their ink should end there.
  TextOutA(dc_, 10, 40, "KIH", 3);
  EXPECT_GE(Ink().top, 40 - metrics.tmAscent);
  EXPECT_NEAR(Ink().bottom, 40, 1) << "the letters stand on the baseline (antialiasing may reach one row below)";

  Fill(kWhite);
  SetTextAlign(dc_, TA_RIGHT);
  // The x of 100 is now the right end of the text.
  TextOutA(dc_, 100, 10, "King", 4);
  EXPECT_LE(Ink().right, 100);
  EXPECT_GE(Ink().left, 100 - king.cx);

  Fill(kWhite);
  // With TA_UPDATECP the text starts at the pen and moves it on by its width, so the coordinates
  // 0, 0 given to TextOutA below are ignored.
  SetTextAlign(dc_, TA_UPDATECP);
  MoveToEx(dc_, 10, 10, nullptr);
  TextOutA(dc_, 0, 0, "King", 4);
  const Box first = Ink();
  TextOutA(dc_, 0, 0, "Queen", 5);
  POINT pen{};
  // Used for its last argument, which receives the pen's position before the move.
  MoveToEx(dc_, 0, 0, &pen);
  EXPECT_EQ(pen.x, 10 + king.cx + queen.cx);
  EXPECT_EQ(pen.y, 10);
  // Searching only to the right of the first text's ink keeps "King" out of the second box.
  const Box second = InkOtherThan(kWhite, Box{first.right, 0, kWidth, kHeight});
  EXPECT_GE(second.left, 10 + king.cx - 1) << "the second text follows the first";
  EXPECT_LE(second.right, 10 + king.cx + queen.cx + 1);
  SetTextAlign(dc_, 0);
}

TEST_F(TextTest, TabStopsFromAListAndFixedWidthsFromTheOrigin) {
  SetBkMode(dc_, TRANSPARENT);
  const int stops[] = {50, 100};
  // The result has the width in the high word and the height in the low word, the reverse of
  // GetTabbedTextExtentA.
  const LONG listed = TabbedTextOutA(dc_, 0, 0, "a\tb", 3, 2, stops, 0);
  EXPECT_EQ(listed >> 16, 100) << "the move after the last segment counts";
  EXPECT_EQ(listed & 0xFFFF, Extent("a\tb").cy);
  EXPECT_GE(InkOtherThan(kWhite, Box{20, 0, kWidth, kHeight}).left, 50) << "b at the first stop";

  // Fixed widths: each segment at the next multiple of the width from the
  // origin, so two tabs never put two segments in one place.
  Fill(kWhite);
  const int width[] = {40};
  // The segments start at 4, 44 and 84, and the move after the last one ends at 124. Less the
  // origin of 4 that makes the width of 120.
  const LONG fixed = TabbedTextOutA(dc_, 4, 0, "x\ty\tz", 5, 1, width, 4);
  EXPECT_EQ(fixed >> 16, 120);
  // This range takes in the second segment at 44 and stops short of the third at 84.
  const Box y = InkOtherThan(kWhite, Box{30, 0, 80, kHeight});
  const Box z = InkOtherThan(kWhite, Box{80, 0, kWidth, kHeight});
  EXPECT_GE(y.left, 44);
  EXPECT_GE(z.left, 84);

  // No stops: eight average characters.
  const LONG eight = TabbedTextOutA(dc_, 0, 30, "\t", 1, 0, nullptr, 0);
  EXPECT_EQ(eight >> 16, 8 * Metrics().tmAveCharWidth);
}

TEST_F(TextTest, ListedTabStopsCountFromTheOrigin) {
  SetBkMode(dc_, TRANSPARENT);
  const int stops[] = {50, 100};
  // With the origin at 30 the stops fall at 80 and 130. The returned width is counted from the
  // origin, so it is still 100.
  const LONG shifted = TabbedTextOutA(dc_, 30, 0, "a\tb", 3, 2, stops, 30);
  EXPECT_EQ(shifted >> 16, 100) << "the stops lie 50 and 100 pixels after the origin";
  EXPECT_GE(InkOtherThan(kWhite, Box{60, 0, kWidth, kHeight}).left, 80) << "b at origin + 50";
}

TEST_F(TextTest, TabbedExtentsMeasureAsTabbedTextOutDraws) {
  const int stops[] = {50, 100};
  struct Case {
    const char* name;
    const char* text;
    int tabCount;
    const int* stops;
  };
  const Case cases[] = {
      {"listed stops", "a\tb\tcc", 2, stops},
      {"no tabs", "Sicilian", 0, nullptr},
      {"default stops", "1.\te4\te5", 0, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const int count = static_cast<int>(std::strlen(test.text));
    const DWORD extent = GetTabbedTextExtentA(dc_, test.text, count, test.tabCount, test.stops);
    const LONG drawn = TabbedTextOutA(dc_, 0, 0, test.text, count, test.tabCount, test.stops, 0);
    // Guards the comparisons that follow, which two zero results would also satisfy.
    EXPECT_GT(extent & 0xFFFF, 0u) << "width in the low word";
    EXPECT_EQ(extent & 0xFFFF, static_cast<DWORD>(drawn) >> 16);
    EXPECT_EQ(extent >> 16, static_cast<DWORD>(drawn) & 0xFFFF) << "height in the high word";
  }
  EXPECT_EQ(GetTabbedTextExtentA(nullptr, "a\tb", 3, 0, nullptr), 0u) << "no device context measures nothing";
}

TEST_F(TextTest, FitCountsCountTheCharactersThatFit) {
  const char* text = "Sicilian";
  SIZE size{};
  int fit = -1;
  ASSERT_TRUE(GetTextExtentExPointA(dc_, text, 8, 1000, &fit, nullptr, &size));
  EXPECT_EQ(fit, 8);
  EXPECT_EQ(size.cx, Extent(text).cx);
  // The limit is exactly the width of the first five letters, so a character that ends right on
  // the limit still counts as fitting.
  const int narrow = Extent("Sicil").cx;
  ASSERT_TRUE(GetTextExtentExPointA(dc_, text, 8, narrow, &fit, nullptr, &size));
  EXPECT_EQ(fit, 5) << "the characters themselves, no ellipsis";
  EXPECT_EQ(size.cx, Extent(text).cx) << "the size is the whole text's";
  ASSERT_TRUE(GetTextExtentExPointA(dc_, text, 8, 0, &fit, nullptr, &size));
  EXPECT_EQ(fit, 0);
}

TEST_F(TextTest, MetricsOfTheSelectedFontAndBadHandles) {
  TEXTMETRICW wide{};
  ASSERT_TRUE(GetTextMetricsW(dc_, &wide));
  const TEXTMETRICA narrow = Metrics();
  EXPECT_EQ(narrow.tmHeight, wide.tmHeight);
  EXPECT_EQ(narrow.tmAscent + narrow.tmDescent, narrow.tmHeight);
  EXPECT_GT(narrow.tmAveCharWidth, 4);
  // Bad arguments are answered differently by each call: the metrics calls return FALSE, the
  // extent call returns TRUE with a zero width, TextOutA returns 1 and DrawTextA returns 0.
  EXPECT_FALSE(GetTextMetricsW(nullptr, &wide));
  EXPECT_FALSE(GetTextMetricsA(dc_, nullptr));
  SIZE size{9, 9};
  EXPECT_TRUE(GetTextExtentPoint32A(nullptr, "a", 1, &size));
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(TextOutA(nullptr, 0, 0, "a", 1), 1);
  RECT rect{0, 0, 10, 10};
  EXPECT_EQ(DrawTextA(nullptr, "a", 1, &rect, DT_CALCRECT), 0);
  EXPECT_EQ(TextOutA(dc_, 0, 0, "abc", -3), 1);
  EXPECT_TRUE(Ink().empty()) << "a negative count draws nothing";
}

// An 8-bit DIB: the text reaches its pixels through the colour table.
TEST(TextIntoEightBits, InkUsesTheColourTable) {
  const HDC dc = CreateCompatibleDC(nullptr);
  // At 8 bits a row is 64 bytes, already a multiple of four, so the pixels are 64 * 24 bytes
  // without padding.
  BitmapInfo info(64, -24, 8);
  // A ramp of greys in which index i has brightness i, so a pixel's byte can be read directly as
  // its brightness.
  for (int i = 0; i < 256; ++i) info.SetColour(static_cast<size_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i),
                                                static_cast<uint8_t>(i));
  uint8_t* pixels = nullptr;
  const HBITMAP bitmap = CreateDIBSection(dc, info.Get(), DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels), nullptr, 0);
  // Index 255 is white in this table.
  std::memset(pixels, 255, 64 * 24);
  SelectObject(dc, bitmap);
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, 2, 2, "Mate", 4);
  int dark = 0;
  // Counts the pixels in the darkest quarter of the ramp, which the default black text reaches
  // only if its colour is matched to the table's dark entries.
  for (int i = 0; i < 64 * 24; ++i) dark += pixels[i] < 64;
  EXPECT_GT(dark, 10);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

}  // namespace
