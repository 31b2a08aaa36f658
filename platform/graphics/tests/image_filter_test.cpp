/*
 * Checks CImageFilter's pixel arithmetic on pictures small enough to work out by hand. The filter
 * tests fill a source, pass its buffer and a rectangle through ApplyFilter or a lower-level call
 * into a destination, and then read the destination's own storage. Destinations in 16-bit formats
 * are CImageBuffer views over a local vector of words, so the vector must outlive the view and the
 * row bytes must fit its layout. The last test checks the lookup tables, whose floor rounding
 * matches the values expected from 565 conversion and dithering.
 */
#include <gtest/gtest.h>

#include <vector>

#include "test_picture.h"

namespace {

TEST(ImageFilterCopy, SameFormatIsAByteCopyAndOtherFormatsConvert) {
  Picture source(3, 2);
  // All four bytes of a pixel differ, alpha included, so a swapped or dropped channel would show
  // in the same-format copy.
  for (uint32_t i = 0; i < 6; ++i) source.pixels[i] = 0x01020304u * (i + 1);
  Picture same(3, 2);
  CImageFilter filter;
  filter.ApplyFilter(kIFCopy, source.buffer, Whole(source.buffer), same.buffer, Whole(same.buffer));
  EXPECT_EQ(same.pixels, source.pixels);

  std::vector<uint16_t> words(3 * 2);
  CImageBuffer rgb565(3, 2, kIBFormatRGB565, 6, words.data());
  // Chosen to tell scaling from shifting: green 128 * 63 / 255 is 31, while 128 >> 2 would be 32.
  // Red 255 gives 31 and blue 9 gives 1, so the word is 31 << 11 | 31 << 5 | 1 = 0xFBE1. It lands
  // in words[4], at row 1 * 3 + column 1.
  source.at(1, 1) = 0xFFFF8009;
  filter.ApplyFilter(kIFCopy, source.buffer, Whole(source.buffer), rgb565, Whole(rgb565));
  EXPECT_EQ(words[4], 0xFBE1);
}

TEST(ImageFilterCopy, FlipPutsTheFirstRowLast) {
  Picture source(2, 3);
  for (uint32_t i = 0; i < 6; ++i) source.pixels[i] = i;
  Picture flipped(2, 3);
  CImageFilter filter;
  filter.ApplyFilter(kIFFlipY, source.buffer, Whole(source.buffer), flipped.buffer, Whole(flipped.buffer));
  EXPECT_EQ(flipped.pixels, (std::vector<uint32_t>{4, 5, 2, 3, 0, 1}));

  // With a single row, the first and last rows are the same one, so a flip must equal a copy.
  Picture oneRow(2, 1, 9);
  Picture copy(2, 1);
  filter.ApplyFilter(kIFFlipY, oneRow.buffer, Whole(oneRow.buffer), copy.buffer, Whole(copy.buffer));
  EXPECT_EQ(copy.pixels, oneRow.pixels);
}

TEST(ImageFilterCopy, RectanglesOfDifferentSizesShareTheirOverlap) {
  Picture source(4, 4, 7);
  Picture destination(4, 4, 0);
  CImageFilter filter;
  // The 4 x 4 source is cut to the 2 x 2 destination rectangle, and nothing outside that rectangle
  // is written.
  filter.FilterCopy(source.buffer, CGRectMake(0, 0, 4, 4), destination.buffer, CGRectMake(2, 2, 2, 2));
  EXPECT_EQ(destination.at(3, 3), 7u);
  EXPECT_EQ(destination.at(1, 1), 0u);
}

TEST(ImageFilterCopy, BadRectanglesAndBuffersChangeNothing) {
  Picture source(4, 4, 7);
  Picture destination(4, 4, 0);
  CImageFilter filter;
  // In order: past the right edge (3 + 2 > 4), past the bottom edge, no width, a width beyond 32
  // bits, and a negative height. A bad rectangle is refused whole, not clipped to the part that
  // fits.
  const CGRect bad[] = {CGRectMake(3, 0, 2, 2), CGRectMake(0, 3, 1, 2), CGRectMake(0, 0, 0, 2),
                        CGRectMake(0, 0, 5e9f, 1), CGRectMake(0, 0, 4, -1)};
  for (const CGRect& rect : bad) {
    for (IFOperation op : {kIFCopy, kIFFlipY, kIFScaleLinear, kIFScaleBox, kIFScaleLanczos3, kIFDither}) {
      filter.ApplyFilter(op, source.buffer, Whole(source.buffer), destination.buffer, rect);
      filter.ApplyFilter(op, source.buffer, rect, destination.buffer, Whole(destination.buffer));
    }
    // Tried only as a source here, because this operation does not use the destination rectangle's
    // size: one with no width could still be a valid origin.
    filter.ApplyFilter(kIFGaussian, source.buffer, rect, destination.buffer, Whole(destination.buffer));
  }
  // The convolution takes its size from the source: no room at the origin.
  filter.ApplyFilter(kIFGaussian, source.buffer, Whole(source.buffer), destination.buffer, CGRectMake(3, 0, 1, 1));
  // Row bytes too small for the width.
  CImageBuffer overlapping(4, 4, kIBFormatARGB8888, 8, destination.pixels.data());
  // Four 32-bit pixels need 16 bytes a row and 8 are given. The buffer lies over the destination's
  // pixels, so a stray write would fail the check below.
  filter.ApplyFilter(kIFCopy, source.buffer, Whole(source.buffer), overlapping, Whole(overlapping));
  for (uint32_t v : destination.pixels) ASSERT_EQ(v, 0u);

  // A negative origin counts as 0.
  filter.ApplyFilter(kIFCopy, source.buffer, CGRectMake(-1, -1, 1, 1), destination.buffer, CGRectMake(-3, 0, 1, 1));
  // Both rectangles move to (0, 0) and keep their 1 x 1 size, so one pixel is copied.
  EXPECT_EQ(destination.at(0, 0), 7u);
}

// An operation number that selects no filter, 7 or 14 here, must leave the destination's earlier
// pixels in place.
TEST(ImageFilterCopy, OperationSevenDoesNothing) {
  Picture source(2, 2, 5);
  Picture destination(2, 2, 1);
  CImageFilter filter;
  filter.ApplyFilter(static_cast<IFOperation>(7), source.buffer, Whole(source.buffer), destination.buffer,
                     Whole(destination.buffer));
  filter.ApplyFilter(static_cast<IFOperation>(14), source.buffer, Whole(source.buffer), destination.buffer,
                     Whole(destination.buffer));
  EXPECT_EQ(destination.pixels, (std::vector<uint32_t>(4, 1)));
}

TEST(ImageFilterScale, PointSamplingPicksAndRepeats) {
  Picture big(4, 4);
  for (uint32_t i = 0; i < 16; ++i) big.pixels[i] = i;
  Picture small(2, 2);
  CImageFilter filter;
  filter.ApplyFilter(kIFScaleLinear, big.buffer, Whole(big.buffer), small.buffer, Whole(small.buffer));
  // Destination (x, y) takes source (2x, 2y), with no blending: an average would give values such
  // as 2.5 for the first pixel.
  EXPECT_EQ(small.pixels, (std::vector<uint32_t>{0, 2, 8, 10}));

  Picture grown(4, 4);
  filter.ApplyFilter(kIFScaleLinear, small.buffer, Whole(small.buffer), grown.buffer, Whole(grown.buffer));
  EXPECT_EQ(grown.pixels, (std::vector<uint32_t>{0, 0, 2, 2, 0, 0, 2, 2, 8, 8, 10, 10, 8, 8, 10, 10}));
}

// The order of rounding matters. The rows average to (1 + 2) >> 1 = 1 and (2 + 3) >> 1 = 2, then
// (1 + 2) >> 1 = 1.
TEST(ImageFilterScale, BoxHalvingAveragesRowAveragesWithTruncation) {
  Picture big(4, 4, 0xFF000000);
  big.at(0, 0) = 0xFF000001;
  big.at(1, 0) = 0xFF000002;
  big.at(0, 1) = 0xFF000002;
  big.at(1, 1) = 0xFF000003;
  big.at(2, 2) = 0xFFFFFFFF;
  Picture small(2, 2);
  CImageFilter filter;
  filter.ApplyFilter(kIFScaleBox, big.buffer, Whole(big.buffer), small.buffer, Whole(small.buffer));
  EXPECT_EQ(small.at(0, 0), 0xFF000001u);  // the plain four-pixel average would be 2
  EXPECT_EQ(small.at(1, 1), 0xFF3F3F3Fu);  // (255 + 0) >> 1 = 127, (127 + 0) >> 1 = 63
}

// Four to three is not a halving, so the result must equal the per-pixel filter with the box
// kernel and radius 0.5.
TEST(ImageFilterScale, BoxToOtherSizesIsTheFilteredBox) {
  Picture big(4, 4);
  for (uint32_t i = 0; i < 16; ++i) big.pixels[i] = 0xFF000000u | i * 0x101010u;
  Picture viaOperation(3, 3);
  Picture viaKernel(3, 3);
  CImageFilter filter;
  filter.ApplyFilter(kIFScaleBox, big.buffer, Whole(big.buffer), viaOperation.buffer, Whole(viaOperation.buffer));
  filter.FilterScalePerPixel(CImageFilter::GetScaleBox, 0.5f, big.buffer, Whole(big.buffer), viaKernel.buffer,
                             Whole(viaKernel.buffer));
  EXPECT_EQ(viaOperation.pixels, viaKernel.pixels);
  // Keeps the comparison above from passing when both results are all zero.
  EXPECT_NE(viaOperation.pixels, std::vector<uint32_t>(9, 0));
}

TEST(ImageFilterDither, FlatGreyInto565CarriesTheError) {
  Picture grey(2, 1, 0xFF828282);  // 130
  std::vector<uint16_t> words(2);
  CImageBuffer rgb565(2, 1, kIBFormatRGB565, 4, words.data());
  CImageFilter filter;
  filter.ApplyFilter(kIFDither, grey.buffer, Whole(grey.buffer), rgb565, Whole(rgb565));
  // 130 * 31 / 255 truncates to 15, which stands for 15 * 255 / 31 = 123, so 7 is carried to the
  // right. Without it the second pixel would be 15 too.
  EXPECT_EQ(words[0] >> 11, 15);  // 123 with error 7
  EXPECT_EQ(words[1] >> 11, 16);  // 130 + 7 * 7 / 16 = 133
}

TEST(ImageFilterDither, AreaKeepsItsMeanLevel) {
  Picture grey(16, 16, 0xFF828282);
  std::vector<uint16_t> words(16 * 16);
  CImageBuffer rgb565(16, 16, kIBFormatRGB565, 32, words.data());
  CImageFilter filter;
  filter.ApplyFilter(kIFDither, grey.buffer, Whole(grey.buffer), rgb565, Whole(rgb565));
  std::vector<uint32_t> argb(words.size());
  CImageBuffer::GetPixels(words.data(), kIBFormatRGB565, 256, argb.data(), 0, nullptr);
  double red = 0;
  for (uint32_t v : argb) red += (v >> 16) & 0xFF;
  // Truncation alone would give 15 everywhere, a mean near 123 and outside the tolerance.
  // Dithering mixes in enough 16s to come close to 130.
  EXPECT_NEAR(red / 256, 130, 3);  // one 5-bit step is about 8
}

TEST(ImageFilterDither, AlphaIntoOneBit) {
  Picture translucent(4, 1, 0xC8FFFFFF);  // alpha 200
  std::vector<uint16_t> words(4);
  CImageBuffer argb1555(4, 1, kIBFormatARGB1555, 8, words.data());
  CImageFilter filter;
  filter.ApplyFilter(kIFDither, translucent.buffer, Whole(translucent.buffer), argb1555, Whole(argb1555));
  // Plain dithering leaves alpha out of the error spreading: 200 sets the bit in all four pixels.
  for (uint16_t w : words) EXPECT_EQ(w, 0xFFFF);
  // With alpha dithered, 200 falls to 0 and its error lifts the next to 255.
  filter.ApplyFilter(kIFDitherAlpha, translucent.buffer, Whole(translucent.buffer), argb1555, Whole(argb1555));
  // 200 gives bit 0 and passes on 200 * 7 / 16 = 87. The next pixel reaches 255 and sets the bit,
  // leaving no error, so the pattern starts again.
  EXPECT_EQ(words, (std::vector<uint16_t>{0x7FFF, 0xFFFF, 0x7FFF, 0xFFFF}));
}

// ARGB8888 loses no precision, so dithering becomes a copy, with partial alpha kept. RGBA8888 is
// not written at all.
TEST(ImageFilterDither, WideDestinationsAreCopiedOthersLeftAlone) {
  Picture source(2, 1, 0x80123456);
  Picture wide(2, 1);
  CImageFilter filter;
  filter.ApplyFilter(kIFDitherAlpha, source.buffer, Whole(source.buffer), wide.buffer, Whole(wide.buffer));
  EXPECT_EQ(wide.pixels, source.pixels);
  std::vector<uint32_t> rgba(2, 9);
  CImageBuffer rgbaBuffer(2, 1, kIBFormatRGBA8888, 8, rgba.data());
  filter.ApplyFilter(kIFDither, source.buffer, Whole(source.buffer), rgbaBuffer, Whole(rgbaBuffer));
  EXPECT_EQ(rgba, (std::vector<uint32_t>(2, 9)));
}

TEST(ImageFilterGaussian, SpreadsOnePixelWithTheKernelWeights) {
  Picture field(7, 7, 0);
  field.at(3, 3) = 0xFFFFFFFF;
  Picture blurred(7, 7);
  CImageFilter filter;
  filter.ApplyFilter(kIFGaussian, field.buffer, Whole(field.buffer), blurred.buffer, Whole(blurred.buffer));
  EXPECT_EQ(blurred.at(3, 3), 0x1E1E1E1Eu);  // (int)(0.12 * 255) = 30
  EXPECT_EQ(blurred.at(4, 3), 0x16161616u);  // 0.09: 22
  EXPECT_EQ(blurred.at(4, 4), 0x0F0F0F0Fu);  // 0.06: 15
  EXPECT_EQ(blurred.at(5, 3), 0x07070707u);  // 0.03: 7
  // Two steps away on both axes is the kernel's corner, whose weight adds less than one level, so
  // truncation gives 0.
  EXPECT_EQ(blurred.at(5, 5), 0u);
  EXPECT_EQ(blurred.at(0, 0), 0u);

  // With the last argument true, alpha is taken from the source pixel at the same place instead of
  // being convolved: 0xFF at the centre, 0 beside it.
  filter.ApplyKernel(5, CImageFilter::kGaussianKernel.data(), field.buffer, Whole(field.buffer), blurred.buffer,
                     Whole(blurred.buffer), true);
  EXPECT_EQ(blurred.at(3, 3), 0xFF1E1E1Eu);
  EXPECT_EQ(blurred.at(4, 3), 0x00161616u);
}

}  // namespace

namespace {

// A quantizing table holds two maps: entries 0 to 255 turn an 8-bit value into a level, and
// entries from 256 turn a level back. For 6 bits, 128 becomes 31, and entry 256 + 31 holds 31 *
// 255 / 63 = 125. Both directions round down.
TEST(ImageFilterTables, FollowTheFloorRules) {
  const struct {
    const CImageFilter::QuantizeTable* table;
    uint32_t maximum;
  } cases[] = {{&CImageFilter::mTableQuantize8, 255}, {&CImageFilter::mTableQuantize6, 63},
               {&CImageFilter::mTableQuantize5, 31}, {&CImageFilter::mTableQuantize4, 15},
               {&CImageFilter::mTableQuantize1, 1}};
  for (const auto& c : cases) {
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ((*c.table)[i], i * c.maximum / 255) << c.maximum << " " << i;
    for (uint32_t q = 0; q <= c.maximum; ++q) ASSERT_EQ((*c.table)[256 + q], q * 255 / c.maximum) << c.maximum << " " << q;
  }
  for (uint32_t i = 0; i < 512; ++i) ASSERT_EQ(CImageFilter::mTableQuantize0[i], 0);
  // The four shares are truncated separately, so they may add up to less than the error: 7 splits
  // into 3, 2, 1 and 0.
  for (uint32_t e = 0; e < 256; ++e) {
    ASSERT_EQ(CImageFilter::mTable8To7Over16[e], e * 7 / 16);
    ASSERT_EQ(CImageFilter::mTable8To5Over16[e], e * 5 / 16);
    ASSERT_EQ(CImageFilter::mTable8To3Over16[e], e * 3 / 16);
    ASSERT_EQ(CImageFilter::mTable8To1Over16[e], e / 16);
  }
}

}  // namespace
