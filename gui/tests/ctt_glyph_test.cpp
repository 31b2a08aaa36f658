// The glyph renderer: the matrix, letters filled with the pattern inside
// their glyphs, strings on the font's baseline, sizes against HarfBuzz's
// hb-shape on the file fc-match picks, the glyph cache, and resizing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ctt_test_support.h"
#include "dib_test_support.h"
#include "gdi_test_support.h"

namespace {

using ctttest::Dib;
using ctttest::FontContext;
using ctttest::Upright;

using gditest::FirstOf;

// hb-shape's extents of the letter in the family's file at the size in
// pixels (shaped a hundred times larger, so that its rounding is small).
std::string ShapedLetter(const char* family, int size, char letter) {
  // The family name and later the file path stand in single quotes for the shell, so neither may
  // hold a quote itself. The letter follows --text= without quotes, so this helper suits letters
  // and digits, not characters the shell treats specially.
  const std::string file = gditest::RunCommand(std::string("fc-match -f '%{file}' '") + family + "'");
  EXPECT_FALSE(file.empty()) << family;
  // The extents come back in hundredths of a pixel, so callers divide by 100. At size 21 the font
  // size passed is 2100, and a width of 1400 in the answer means 14 pixels.
  return gditest::RunCommand("hb-shape --output-format=json --show-extents --no-glyph-names --font-size=" +
                             std::to_string(size * 100) + " '" + file + "' --text=" + std::string(1, letter));
}

// The pixel size the emulation gives a font of that height.
int PixelSize(int height) { return static_cast<int>(static_cast<float>(height < 0 ? -height : height) * 1.3333334f); }

// The tests write EXPECT_TRUE(a == b) because gtest's own templates look an operator up through
// the namespace of the type and would not find one declared in this unnamed namespace, as
// EXPECT_EQ would need.
bool operator==(FIXED a, FIXED b) { return a.fract == b.fract && a.value == b.value; }

// TearDown runs before the members are destroyed, so the glyph cache is emptied while the font is
// still selected into its DC, and glyphs cached by one test cannot answer for those of the next.
class GlyphTest : public ::testing::Test {
 protected:
  void TearDown() override { cttFreeCache(); }
  FontContext font_{"Arial", -16};
  Dib pattern_ = ctttest::Pattern(64, 64, 70);
  MAT2 matrix_ = Upright();
};

TEST(CttMatrix, ScalesBecomeFixedValuesAndZeroScalesTheUnitMatrix) {
  EXPECT_TRUE(FixedFromDouble(1.0) == (FIXED{0, 1}));
  // The integer part is rounded down and the fraction counts upward from it in 65536ths: -1.5 is
  // -2 + 0x8000 / 65536.
  EXPECT_TRUE(FixedFromDouble(-1.5) == (FIXED{0x8000, -2}));
  EXPECT_TRUE(FixedFromDouble(1.5 / 65536) == (FIXED{1, 0})) << "truncated toward zero";
  // The value is -1.5 units of 1/65536. Cut toward zero it is -1 unit, which is 0xFFFFFFFF in 32
  // bits and so splits into value -1 and fraction 0xFFFF.
  EXPECT_TRUE(FixedFromDouble(-1.5 / 65536) == (FIXED{0xFFFF, -1})) << "truncated toward zero";
  MAT2 matrix{};
  // One zero scale is enough to give the unit matrix: the 2.0 is dropped as well, so eM22 is -1
  // and not -2.
  cttSetMat(&matrix, 0, 2.0, 0, 0);
  EXPECT_TRUE(matrix.eM11 == (FIXED{0, 1}));
  EXPECT_TRUE(matrix.eM22 == (FIXED{0, -1}));
  // The vertical scale is stored negated, and the last two arguments go to eM21 and eM12 in that
  // order. The four distinct values would show any exchange.
  cttSetMat(&matrix, 1.5, 2.0, 0.25, 0.5);
  EXPECT_TRUE(matrix.eM11 == (FIXED{0x8000, 1}));
  EXPECT_TRUE(matrix.eM22 == (FIXED{0, -2}));
  EXPECT_TRUE(matrix.eM21 == (FIXED{0x4000, 0}));
  EXPECT_TRUE(matrix.eM12 == (FIXED{0x8000, 0}));
}

TEST_F(GlyphTest, LetterSizesAndAdvancesAgreeWithHarfBuzz) {
  for (char letter : std::string("AgWiQ7")) {
    SCOPED_TRACE(std::string(1, letter));
    // PixelSize(-16) is 21, since 16 * 1.3333334 = 21.33 is cut to an int. The DC's font was asked
    // for as Arial, so the test also rests on Arial being drawn with the Liberation Sans file.
    const std::string json = ShapedLetter("Liberation Sans", PixelSize(-16), letter);
    GLYPHMETRICS metrics{};
    Dib dib(cttLetter(font_.dc(), static_cast<UINT>(letter), pattern_.get(), &matrix_, &metrics));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->biWidth, static_cast<LONG>(metrics.gmBlackBoxX));
    EXPECT_EQ(dib->biHeight, static_cast<LONG>(metrics.gmBlackBoxY));
    EXPECT_NEAR(dib->biWidth, FirstOf(json, "w") / 100, 2.0);
    // HarfBuzz measures a glyph's height from its top downward with y pointing up, so h is
    // negative and has to be negated before it is compared.
    EXPECT_NEAR(dib->biHeight, -FirstOf(json, "h") / 100, 2.0);
    EXPECT_NEAR(metrics.gmCellIncX, FirstOf(json, "ax") / 100, 1.0);
  }
}

TEST_F(GlyphTest, TheMeasuringFontIsCourierNewAtHeight14) {
  for (char letter : std::string("Wgi")) {
    SCOPED_TRACE(std::string(1, letter));
    // The DC holds Arial at -16, yet the size expected is that of Liberation Mono at 18 pixels (14
    // * 1.3333334 = 18.67, cut): cttLetterSize measures in a font of its own.
    const std::string json = ShapedLetter("Liberation Mono", PixelSize(14), letter);
    SIZE size{};
    cttLetterSize(&size, font_.dc(), static_cast<UINT>(letter), &matrix_, nullptr);
    EXPECT_NEAR(size.cx, FirstOf(json, "w") / 100, 2.0);
    EXPECT_NEAR(size.cy, -FirstOf(json, "h") / 100, 2.0);
  }
}

TEST_F(GlyphTest, ALetterIsThePatternInsideTheGlyphUpright) {
  Dib letter(cttLetter(font_.dc(), 'L', pattern_.get(), &matrix_, nullptr));
  ASSERT_NE(letter, nullptr);
  // The bitmap is exactly the glyph's black box and row 0 is its top, so the foot of the L fills
  // the whole last row from the first column to the last.
  const int bottom = letter->biHeight - 1, right = letter->biWidth - 1;
  for (int x = 0; x <= right; ++x) EXPECT_EQ(dibtest::pixelAt(letter.get(), x, bottom), 70u) << "the foot, x " << x;
  EXPECT_EQ(dibtest::pixelAt(letter.get(), 0, 0), 70u) << "the stem's top";
  EXPECT_EQ(dibtest::pixelAt(letter.get(), right, 0), 0u) << "nothing right of the stem";
  // A striped pattern shows its stripes through the glyph.
  Dib stripes = ctttest::Pattern(2, 1, 0);
  dibtest::setPixel(stripes.get(), 0, 0, 5);
  dibtest::setPixel(stripes.get(), 1, 0, 6);
  // The pattern is repeated from the letter's left edge: with a 2 by 1 pattern, even columns take
  // 5 and odd columns take 6.
  Dib striped(cttLetter(font_.dc(), 'L', stripes.get(), &matrix_, nullptr));
  ASSERT_NE(striped, nullptr);
  EXPECT_EQ(dibtest::pixelAt(striped.get(), 0, bottom), 5u);
  EXPECT_EQ(dibtest::pixelAt(striped.get(), 1, bottom), 6u);
}

TEST_F(GlyphTest, AStringStandsOnTheFontsBaseline) {
  const TEXTMETRICA font = font_.Metrics();
  GLYPHMETRICS metrics{}, last{};
  Dib string(cttString(font_.dc(), "HxH", pattern_.get(), &matrix_, &metrics));
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(string->biHeight, font.tmHeight);
  Dib h(cttLetter(font_.dc(), 'H', pattern_.get(), &matrix_, &last));
  Dib x(cttLetter(font_.dc(), 'x', pattern_.get(), &matrix_, nullptr));
  EXPECT_EQ(static_cast<UINT>(string->biWidth), metrics.gmBlackBoxX);
  // The string's advance is its bitmap width plus the advance of its last letter, here the H
  // measured into last.
  EXPECT_EQ(metrics.gmCellIncX, string->biWidth + last.gmCellIncX);
  const ctttest::Ink ink = ctttest::InkOf(string.get());
  // The bottom of the ink is exclusive, so it equals tmAscent when the last inked row is tmAscent
  // - 1.
  EXPECT_EQ(ink.bottom, font.tmAscent) << "the letters' feet on the baseline";
  EXPECT_EQ(ink.top, font.tmAscent - h->biHeight);
  // The middle column runs through the x. Rows between the top of the H and the top of the x must
  // be empty there; letters aligned at their tops instead of at the baseline would leave ink in
  // them.
  for (int y = ink.top; y < font.tmAscent - x->biHeight; ++y) {
    EXPECT_EQ(dibtest::pixelAt(string.get(), string->biWidth / 2, y), 0u) << "above the x, row " << y;
  }
}

TEST_F(GlyphTest, StringsThatCannotBeDrawnGiveNull) {
  EXPECT_EQ(cttString(font_.dc(), "", pattern_.get(), &matrix_, nullptr), nullptr);
  // The limit lies between 256 letters, which are drawn, and 257, which are refused as a whole and
  // not cut short.
  EXPECT_EQ(cttString(font_.dc(), std::string(257, 'a').c_str(), pattern_.get(), &matrix_, nullptr), nullptr);
  Dib longest(cttString(font_.dc(), std::string(256, 'a').c_str(), pattern_.get(), &matrix_, nullptr));
  EXPECT_NE(longest, nullptr);
  Dib wide(dibCreateWithColors(4, 4, 24));
  EXPECT_EQ(cttString(font_.dc(), "ab", wide.get(), &matrix_, nullptr), nullptr) << "a pattern of 24 bits";
  EXPECT_EQ(cttString(nullptr, "ab", pattern_.get(), &matrix_, nullptr), nullptr);
}

TEST_F(GlyphTest, StringSizeMeasuresInTheMeasuringFont) {
  SIZE whole{}, a{}, b{};
  cttStringSize(&whole, font_.dc(), "ab", &matrix_, nullptr);
  GLYPHMETRICS first{}, second{};
  cttLetterSize(&a, font_.dc(), 'a', &matrix_, &first);
  cttLetterSize(&b, font_.dc(), 'b', &matrix_, &second);
  // Each letter counts with the larger of its black box and its advance: one 7 wide that advances
  // 8 adds 8. The string's width is the sum of these.
  EXPECT_EQ(whole.cx, std::max<LONG>(a.cx, first.gmCellIncX) + std::max<LONG>(b.cx, second.gmCellIncX));
  EXPECT_GE(whole.cy, std::max(a.cy, b.cy));
}

TEST_F(GlyphTest, CachedGlyphsDrawAsNewOnesAndASeventhMatrixStillDraws) {
  Dib first(cttString(font_.dc(), "Quorvin", pattern_.get(), &matrix_, nullptr));
  Dib again(cttString(font_.dc(), "Quorvin", pattern_.get(), &matrix_, nullptr));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(again, nullptr);
  // The comparison covers whole rows with their padding bytes, so the padding has to be the same
  // in both bitmaps too.
  const auto bytes = static_cast<size_t>(dibRowStride(8, first->biWidth) * first->biHeight);
  EXPECT_EQ(std::memcmp(dibPixelBase(first.get()), dibPixelBase(again.get()), bytes), 0);
  // Eight further matrices, scaled 1.25 to 3.0 across, follow the upright one. Each has to give a
  // bitmap, whatever the cache keeps or drops to make room.
  for (int scale = 1; scale <= 8; ++scale) {
    MAT2 wider;
    cttSetMat(&wider, 1.0 + scale / 4.0, 1.0, 0, 0);
    Dib string(cttString(font_.dc(), "Ww", pattern_.get(), &wider, nullptr));
    ASSERT_NE(string, nullptr) << "matrix " << scale;
  }
}

TEST(CttResize, TheDibIsCentredOrCutToItsTopLeftPart) {
  Dib small = ctttest::Pattern(4, 2, 9);
  Dib centred(cttResizeDib(small.get(), 8, 6));
  ASSERT_NE(centred, nullptr);
  // The margins are halved: (8 - 4) / 2 = 2 columns on the left and (6 - 2) / 2 = 2 rows above, so
  // the ink spans columns 2 to 6 and rows 2 to 4.
  const ctttest::Ink ink = ctttest::InkOf(centred.get());
  EXPECT_EQ(ink.left, 2);
  EXPECT_EQ(ink.top, 2);
  EXPECT_EQ(ink.right, 6);
  EXPECT_EQ(ink.bottom, 4);
  Dib large = ctttest::Pattern(10, 10, 0);
  dibtest::setPixel(large.get(), 0, 0, 3);
  dibtest::setPixel(large.get(), 9, 9, 4);
  // Each direction is handled by itself. The width is cut from 10 to the left 4 columns, while the
  // height grows from 10 to 12 and leaves (12 - 10) / 2 = 1 row above, so pixel (0, 0) lands at
  // (0, 1).
  Dib cut(cttResizeDib(large.get(), 4, 12));
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(dibtest::pixelAt(cut.get(), 0, 1), 3u) << "left part, centred vertically";
  EXPECT_EQ(cttResizeDib(small.get(), 0, 5), nullptr);
  EXPECT_EQ(cttResizeDib(nullptr, 5, 5), nullptr);
}

}  // namespace
