// Glyph metrics and bitmaps of the context's font: measures against
// HarfBuzz's hb-shape on the file fc-match picks, the bitmap's size and
// rows, the transformation matrix, and the refused requests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "CHFont.h"
#include "WinDeviceContexts.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "gdi_test_support.h"

namespace {

// Asks GetGlyphOutlineA for the measures and bitmaps of single glyphs and checks them against
// HarfBuzz, against each other and against the rules of the call. The fixture keeps a font
// selected in a memory DC for the tests that use it; the last test builds its own DCs to compare
// two face names. A size query with no buffer comes first where a bitmap is wanted, because its
// answer sizes the buffer. This matrix leaves glyphs unchanged: each entry is a fraction followed
// by a whole part, so {0, 1} is 1.0.
constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

using gditest::FirstOf;

// A memory DC with Arial at 16 pixels selected (Liberation Sans here).
class GlyphOutlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    font_ = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    previous_ = SelectObject(dc_, font_);
  }
  // The order matters: the old font goes back into the DC first, so that font_ is no longer
  // selected when it is deleted.
  void TearDown() override {
    SelectObject(dc_, previous_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  // The font's own size, not the height asked for: height -16 gives 21, so hb-shape runs at 2100.
  int FontSize() const { return static_cast<CHFont*>(CHObject::FromHandle(font_, kHandleFont))->GetSize(); }

  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

TEST_F(GlyphOutlineTest, MetricsAgreeWithHarfBuzzOnTheFontFcMatchPicks) {
  const std::string file = gditest::RunCommand("fc-match -f '%{file}' 'Liberation Sans'");
  ASSERT_FALSE(file.empty());
  for (const char* letter : {"A", "g", "W", "i", "Q", "7"}) {
    SCOPED_TRACE(letter);
    // hb-shape at a hundred times the size, so that its rounding is small.
    const std::string json = gditest::RunCommand("hb-shape --output-format=json --show-extents --no-glyph-names "
                                                 "--font-size=" + std::to_string(FontSize() * 100) + " '" + file +
                                                 "' --text=" + letter);
    GLYPHMETRICS metrics{};
    ASSERT_NE(GetGlyphOutlineA(dc_, static_cast<UINT>(letter[0]), GGO_METRICS, &metrics, 0, nullptr, &kIdentity),
              GDI_ERROR);
    // Dividing by 100 undoes the enlarged font size: an advance of 1400 stands for 14 pixels. The
    // tolerances leave room for rounding to whole pixels.
    EXPECT_NEAR(metrics.gmCellIncX, FirstOf(json, "ax") / 100, 1.0);
    EXPECT_EQ(metrics.gmCellIncY, 0);
    EXPECT_NEAR(metrics.gmBlackBoxX, FirstOf(json, "w") / 100, 2.0);
    // HarfBuzz measures the height from the top edge downwards, so it is negative: -1500 means 15
    // pixels.
    EXPECT_NEAR(metrics.gmBlackBoxY, -FirstOf(json, "h") / 100, 2.0);
    EXPECT_NEAR(metrics.gmptGlyphOrigin.x, FirstOf(json, "xb") / 100, 1.5);
    // The origin is the black box's top left corner relative to the pen position on the baseline,
    // which matches HarfBuzz's two bearings.
    EXPECT_NEAR(metrics.gmptGlyphOrigin.y, FirstOf(json, "yb") / 100, 1.5);
  }
}

TEST_F(GlyphOutlineTest, TheBitmapHasTheSizeItAsksForAndRowsOfInk) {
  GLYPHMETRICS metrics{};
  const DWORD needed = GetGlyphOutlineA(dc_, 'I', GGO_BITMAP, &metrics, 0, nullptr, &kIdentity);
  // One bit per pixel, each row padded to four bytes: a box 2 pixels wide takes 33 / 32 * 4 = 4
  // bytes, one 33 wide takes 64 / 32 * 4 = 8.
  const DWORD stride = (metrics.gmBlackBoxX + 31) / 32 * 4;
  ASSERT_EQ(needed, stride * metrics.gmBlackBoxY);
  EXPECT_EQ(GetGlyphOutlineA(dc_, 'I', GGO_METRICS, &metrics, 0, nullptr, &kIdentity), needed);
  std::vector<uint8_t> rows(needed, 0xEE);
  // A buffer one byte too small is refused outright, not filled in part.
  EXPECT_EQ(GetGlyphOutlineA(dc_, 'I', GGO_BITMAP, &metrics, needed - 1, rows.data(), &kIdentity), GDI_ERROR);
  ASSERT_EQ(GetGlyphOutlineA(dc_, 'I', GGO_BITMAP, &metrics, needed, rows.data(), &kIdentity), needed);
  // The capital I of a sans-serif face is one bar: every row has the same
  // ink, starting at the leftmost pixel of the black box.
  for (DWORD y = 0; y < metrics.gmBlackBoxY; ++y) {
    // Compares the first byte of each row, which holds its eight leftmost pixels; the top bit,
    // 0x80, is the leftmost.
    EXPECT_EQ(rows[y * stride], rows[0]) << "row " << y;
    EXPECT_NE(rows[y * stride] & 0x80, 0) << "row " << y;
  }
}

TEST_F(GlyphOutlineTest, TheMatrixStretchesAndTurnsTheGlyph) {
  GLYPHMETRICS plain{}, wide{}, upsideDown{};
  ASSERT_NE(GetGlyphOutlineA(dc_, 'H', GGO_METRICS, &plain, 0, nullptr, &kIdentity), GDI_ERROR);
  const MAT2 doubleWidth{{0, 2}, {0, 0}, {0, 0}, {0, 1}};
  ASSERT_NE(GetGlyphOutlineA(dc_, 'H', GGO_METRICS, &wide, 0, nullptr, &doubleWidth), GDI_ERROR);
  // The plain width is already rounded, and doubling it doubles that error, hence a tolerance of 2
  // here and 1 for the unchanged height.
  EXPECT_NEAR(wide.gmBlackBoxX, 2 * plain.gmBlackBoxX, 2.0);
  EXPECT_NEAR(wide.gmCellIncX, 2 * plain.gmCellIncX, 2.0);
  EXPECT_NEAR(wide.gmBlackBoxY, plain.gmBlackBoxY, 1.0);
  // A vertical scale of -1 mirrors the glyph about the baseline. H stands on the baseline, so the
  // top of its mirrored box lies at or below 0.
  const MAT2 flipped{{0, 1}, {0, 0}, {0, 0}, {0, -1}};
  ASSERT_NE(GetGlyphOutlineA(dc_, 'H', GGO_METRICS, &upsideDown, 0, nullptr, &flipped), GDI_ERROR);
  EXPECT_NEAR(upsideDown.gmBlackBoxY, plain.gmBlackBoxY, 1.0);
  EXPECT_LE(upsideDown.gmptGlyphOrigin.y, 0) << "the glyph hangs below the baseline";
}

TEST_F(GlyphOutlineTest, ABlankMeasuresOnePixelAndNeedsNoBytes) {
  GLYPHMETRICS metrics{};
  // Zero is a valid answer here, distinct from GDI_ERROR. The row formula would give a 1 by 1 box
  // 4 bytes, so a blank is a case of its own.
  EXPECT_EQ(GetGlyphOutlineA(dc_, ' ', GGO_BITMAP, &metrics, 0, nullptr, &kIdentity), 0u);
  EXPECT_EQ(metrics.gmBlackBoxX, 1u);
  EXPECT_EQ(metrics.gmBlackBoxY, 1u);
  EXPECT_GT(metrics.gmCellIncX, 0);
}

TEST_F(GlyphOutlineTest, RefusedRequestsAnswerGdiError) {
  GLYPHMETRICS metrics{};
  // All entries are zero, so this matrix would collapse every glyph to a point.
  const MAT2 singular{};
  EXPECT_EQ(GetGlyphOutlineA(dc_, 'A', 2, &metrics, 0, nullptr, &kIdentity), GDI_ERROR) << "other formats";
  EXPECT_EQ(GetGlyphOutlineA(dc_, 'A', GGO_METRICS, nullptr, 0, nullptr, &kIdentity), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineA(dc_, 'A', GGO_METRICS, &metrics, 0, nullptr, nullptr), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineA(dc_, 'A', GGO_METRICS, &metrics, 0, nullptr, &singular), GDI_ERROR);
  // The low byte of 0x141 is 0x41, the letter A, so cutting the code down to a byte would wrongly
  // succeed.
  EXPECT_EQ(GetGlyphOutlineA(dc_, 0x141, GGO_METRICS, &metrics, 0, nullptr, &kIdentity), GDI_ERROR) << "not a byte";
  EXPECT_EQ(GetGlyphOutlineA(nullptr, 'A', GGO_METRICS, &metrics, 0, nullptr, &kIdentity), GDI_ERROR);
}

}  // namespace

namespace {

// Until the product's own font exists, its name stands for DejaVu Sans,
// so that pictures of its text stay the same from machine to machine.
TEST(GlyphOutline, TheProductsFontNameDrawsDejaVuSans) {
  EXPECT_EQ(CHFont::FindFontFamily(CString("Quorvin")), CHFont::FindFontFamily(CString("DejaVu Sans")));
  // Two unknown names would also compare equal, both being -1. fc-match falls back to another
  // family when the one asked for is absent, so its answer has to be compared by name.
  const std::string file = gditest::RunCommand("fc-match -f '%{family[0]}' 'DejaVu Sans'");
  EXPECT_EQ(file, "DejaVu Sans") << "the face is installed";
  GLYPHMETRICS product{}, stand{};
  // The pairs carry pointers, so each pass fills product or stand itself although the pair is
  // copied.
  for (auto [face, metrics] : {std::pair{"Quorvin", &product}, std::pair{"DejaVu Sans", &stand}}) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, face);
    HGDIOBJ previous = SelectObject(dc, font);
    EXPECT_NE(GetGlyphOutlineA(dc, 'Q', GGO_METRICS, metrics, 0, nullptr, &kIdentity), GDI_ERROR) << face;
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
  }
  // Covers all the fields at once; both structures started zeroed.
  EXPECT_EQ(std::memcmp(&product, &stand, sizeof product), 0);
}

}  // namespace
