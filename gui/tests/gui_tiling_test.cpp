// Skin painting: strips assembled from start, middle and end pieces into
// DIBs and device contexts, rectangles tiled with one piece, and where the
// strips of a nine-piece border go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cgui.h"
#include "dib_copy.h"
#include "dib_test_support.h"

namespace dibtest {
namespace {

// Start, middle (its first column marked), end, the target's background.
const Legend kPieces = {{'A', 0xAA0000}, {'M', 0x00FF00}, {'B', 0x0000BB}, {'E', 0xEEEE00}, {'.', 0x000000}};

// A piece of the length along the strip, the breadth across it, in the
// colour (a middle piece: its first line marked).
Dib Piece(int length, int breadth, char colour, bool vertical) {
  // A vertical piece has length rows of breadth symbols and a horizontal one has breadth rows of
  // length symbols, so callers can describe both directions with the same two numbers.
  Picture rows(vertical ? length : breadth, std::string(vertical ? breadth : length, colour));
  if (colour == 'B') {
    if (vertical) {
      rows[0] = std::string(breadth, 'M');
    } else {
      for (std::string& row : rows) row[0] = 'M';
    }
  }
  return dibOf(24, rows, kPieces);
}

// The strip as one line of symbols along its length.
std::string Along(BITMAPINFOHEADER* dib, bool vertical) {
  // Reads one line of pixels, the top row or the left column, so differences further across the
  // strip do not show here.
  const Picture picture = pictureOf(dib, kPieces);
  if (!vertical) return picture[0];
  std::string line;
  for (const std::string& row : picture) line += row[0];
  return line;
}

// Lengths are in pixels along a strip of 40. A start or end of 0 means that no piece is passed at
// all.
struct TileCase {
  const char* name;
  int start, middle, end;
  const char* expected;
};

TEST(LinearTileDib, PiecesAreLaidAlongTheStripInBothDirections) {
  const TileCase cases[] = {
      // The middle copies at 10, 17, 24, 31 and 38 (cut to 2); the end
      // piece at 30 over them.
      {"start 10, middle 7, end 10", 10, 7, 10, "AAAAAAAAAAMBBBBBBMBBBBBBMBBBBBEEEEEEEEEE"},
      {"no end: the last copy cut", 10, 7, 0, "AAAAAAAAAAMBBBBBBMBBBBBBMBBBBBBMBBBBBBMB"},
      {"no start: copies from 0", 0, 7, 10, "MBBBBBBMBBBBBBMBBBBBBMBBBBBBMBEEEEEEEEEE"},
      {"a start longer than the target is cut", 50, 7, 0, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
      {"an end as long as the target is left out", 10, 7, 40, "AAAAAAAAAAMBBBBBBMBBBBBBMBBBBBBMBBBBBBMB"},
  };
  for (const bool vertical : {false, true}) {
    for (const TileCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (vertical ? " (vertical)" : " (horizontal)"));
      Dib target(dibCreateWithColors(vertical ? 4 : 40, vertical ? 40 : 4, 24));
      Dib start = c.start ? Piece(c.start, 4, 'A', vertical) : nullptr;
      Dib middle = Piece(c.middle, 4, 'B', vertical);
      Dib end = c.end ? Piece(c.end, 4, 'E', vertical) : nullptr;
      EXPECT_EQ(guiLinearTileDib(target.get(), start.get(), middle.get(), end.get(), vertical), 1);
      EXPECT_EQ(Along(target.get(), vertical), std::string(c.expected));
    }
  }
}

// A DIB whose every pixel byte differs from its neighbours', so that any
// pixel copied from the wrong place shows.
Dib Patterned(int width, int height, int bitCount, int seed) {
  Dib dib(dibCreateWithColors(width, height, bitCount));
  auto* pixels = reinterpret_cast<std::uint8_t*>(dib.get()) + dibHeaderAndTableSize(bitCount);
  // Neighbouring bytes differ by 7 modulo 256 and the seed shifts the whole pattern: with seed 2
  // the first bytes are 62, 69 and 76. The loop runs over biSizeImage, so row padding is filled as
  // well.
  for (std::uint32_t i = 0; i < dib->biSizeImage; ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + seed * 31);
  if (bitCount == 8) {
    // Each index gets its own colour, moved by the seed, so pieces with different seeds also have
    // different tables: index 1 with seed 2 is 0x010205.
    for (int index = 0; index < 256; ++index) setColorEntry(dib.get(), index, 0x010203u * index + seed);
  }
  return dib;
}

// The copy takes in the row padding, so two strips compare equal only if they also began with the
// same padding bytes.
std::vector<std::uint8_t> PixelBytes(const BITMAPINFOHEADER* dib) {
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(dib) + dibHeaderAndTableSize(dib->biBitCount);
  return std::vector<std::uint8_t>(pixels, pixels + dib->biSizeImage);
}

// Start and end pieces share the target's breadth and the middle's bit count; the middle has a
// breadth of its own, so that narrower and broader pieces can be tried.
struct StripCase {
  const char* name;
  int targetBits, middleBits;
  int length, breadth;  // the target's
  int start, middle, middleBreadth, end;
};

// Middle copies taken from the target itself, where the pixel forms match,
// lay the same pixels as one copy of the piece at each place would; the
// cases whose forms or breadths differ are laid piece by piece.
TEST(LinearTileDib, MiddleCopiesMatchOneCopyAPieceInEveryForm) {
  const StripCase cases[] = {
      {"24 bits, long strip", 24, 24, 1280, 20, 4, 8, 20, 4},
      {"24 bits, piece as long as the strip", 24, 24, 16, 4, 4, 12, 4, 0},
      {"24 bits, the last copy cut", 24, 24, 37, 3, 5, 3, 3, 0},
      {"24 bits, one-pixel piece", 24, 24, 29, 2, 0, 1, 2, 0},
      {"24 bits, piece narrower than the strip", 24, 24, 50, 6, 3, 7, 4, 3},
      {"24 bits, piece broader than the strip: left out", 24, 24, 50, 4, 3, 7, 6, 3},
      {"8 bits", 8, 8, 61, 5, 4, 6, 5, 4},
      {"16 bits", 16, 16, 61, 5, 4, 6, 5, 4},
      {"8-bit piece into 24 bits", 24, 8, 61, 5, 4, 6, 5, 4},
      {"16-bit piece into 24 bits", 24, 16, 61, 5, 4, 6, 5, 4},
      {"24-bit piece into 16 bits", 16, 24, 61, 5, 4, 6, 5, 4},
      {"32 bits, copied by nothing", 32, 32, 40, 4, 4, 6, 4, 4},
      {"start longer than the strip", 24, 24, 10, 4, 12, 3, 4, 0},
  };
  for (const bool vertical : {false, true}) {
    for (const StripCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (vertical ? " (vertical)" : " (horizontal)"));
      // Swaps width and height for vertical strips, so one table of cases serves both directions.
      const auto sized = [vertical](int length, int breadth, int bits, int seed) {
        return vertical ? Patterned(breadth, length, bits, seed) : Patterned(length, breadth, bits, seed);
      };
      Dib start = c.start ? sized(c.start, c.breadth, c.middleBits, 1) : nullptr;
      Dib middle = sized(c.middle, c.middleBreadth, c.middleBits, 2);
      Dib end = c.end ? sized(c.end, c.breadth, c.middleBits, 3) : nullptr;
      // Both strips begin with the same pattern. Pixels that no copy reaches therefore stay equal,
      // such as the two lines beside a piece of breadth 4 on a strip of 6, or the whole 32-bit
      // strip.
      Dib tiled = sized(c.length, c.breadth, c.targetBits, 4);
      Dib expected = sized(c.length, c.breadth, c.targetBits, 4);
      EXPECT_EQ(guiLinearTileDib(tiled.get(), start.get(), middle.get(), end.get(), vertical), 1);
      // One copy of each piece at its place, as the strip is defined.
      const auto copy = [&](BITMAPINFOHEADER* piece, int position, int length, int breadth) {
        if (vertical) {
          dibCopyDIB(expected.get(), piece, 0, position, 0, 0, breadth, length);
        } else {
          dibCopyDIB(expected.get(), piece, position, 0, 0, 0, length, breadth);
        }
      };
      // The order start, middle copies, end matters because later pieces cover earlier ones. With
      // length 61, start 4, middle 6 and end 4, the copies begin at 4, 10 and so on up to 58,
      // where the last is cut to 3, and the end piece then covers 57 to 60.
      int position = 0;
      if (start) {
        position = std::min(c.start, c.length);
        copy(start.get(), 0, position, c.breadth);
      }
      for (; position < c.length; position += c.middle) {
        // The length is cut at the end of the strip but the breadth is passed as it is, so the
        // case of 6 across a strip of 4 compares how both sides treat a piece that is too broad.
        copy(middle.get(), position, std::min(c.middle, c.length - position), c.middleBreadth);
      }
      // An end piece as long as the strip or longer is left out, the same rule that the 40-pixel
      // case above expects.
      if (end && c.length - c.end > 0) copy(end.get(), c.length - c.end, c.end, c.breadth);
      EXPECT_EQ(PixelBytes(tiled.get()), PixelBytes(expected.get()));
    }
  }
}

TEST(LinearTileDib, AnEndPieceNarrowerThanTheStripIsLeftOut) {
  Dib target(dibCreateWithColors(20, 4, 24));
  Dib middle = Piece(7, 4, 'B', false);
  // The end piece has 3 rows against the strip's 4. Without it the copies start at 0, 7 and 14,
  // the last cut to 6 pixels.
  Dib lowEnd = Piece(5, 3, 'E', false);
  EXPECT_EQ(guiLinearTileDib(target.get(), nullptr, middle.get(), lowEnd.get(), FALSE), 1);
  EXPECT_EQ(Along(target.get(), false), "MBBBBBBMBBBBBBMBBBBB");
}

TEST(LinearTileDib, NothingToTileIsRefused) {
  Dib target(dibCreateWithColors(20, 4, 24));
  Dib middle = Piece(7, 4, 'B', false);
  // The target and the middle piece are both required, while the start and end pieces may be null.
  EXPECT_EQ(guiLinearTileDib(nullptr, nullptr, middle.get(), nullptr, FALSE), 0);
  EXPECT_EQ(guiLinearTileDib(target.get(), nullptr, nullptr, nullptr, FALSE), 0);
}

TEST(LinearTileDib, An8BitTargetTakesTheStartPiecesTableElseTheLastPiecesPresent) {
  // Fills the whole colour table with one colour, so the first entry of the target's table is
  // enough to tell which piece it was taken from.
  auto piece = [](std::uint32_t rgb) {
    Dib dib(dibCreateWithColors(4, 2, 8));
    for (int index = 0; index < 256; ++index) setColorEntry(dib.get(), index, rgb);
    return dib;
  };
  Dib start = piece(0x112233);
  Dib middle = piece(0x445566);
  Dib end = piece(0x778899);
  const auto firstEntry = [](BITMAPINFOHEADER* dib) {
    const RGBQUAD entry = dibColorTable(dib)[0];
    return std::uint32_t{entry.rgbRed} << 16 | std::uint32_t{entry.rgbGreen} << 8 | entry.rgbBlue;
  };
  Dib withStart(dibCreateWithColors(16, 2, 8));
  guiLinearTileDib(withStart.get(), start.get(), middle.get(), end.get(), FALSE);
  EXPECT_EQ(firstEntry(withStart.get()), 0x112233u);
  Dib withoutStart(dibCreateWithColors(16, 2, 8));
  guiLinearTileDib(withoutStart.get(), nullptr, middle.get(), end.get(), FALSE);
  EXPECT_EQ(firstEntry(withoutStart.get()), 0x778899u) << "the end piece comes last";
  Dib middleOnly(dibCreateWithColors(16, 2, 8));
  guiLinearTileDib(middleOnly.get(), nullptr, middle.get(), nullptr, FALSE);
  EXPECT_EQ(firstEntry(middleOnly.get()), 0x445566u);
}

// A memory DC over a black 32-bit top-down DIB section.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width) {
    BITMAPINFO info{};
    // The negative height makes the section top-down, so row y begins at bits_[y * width_]. Rows
    // of 32-bit pixels need no padding, which keeps that sum exact.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    section_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<std::uint32_t*>(bits);
    std::memset(bits_, 0, static_cast<std::size_t>(width) * height * 4);
    dc_ = CreateCompatibleDC(nullptr);
    previous_ = SelectObject(dc_, section_);
  }
  ~Canvas() {
    // The section has to be selected out of the DC before it is deleted, since GDI does not delete
    // a bitmap that is still selected.
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(section_);
  }
  HDC dc() const { return dc_; }
  std::string Row(int y) const {
    std::string row;
    for (int x = 0; x < width_; ++x) {
      char shown = '?';
      for (const auto& [symbol, value] : kPieces) {
        // The mask drops the top byte of the 32-bit pixel, which is not part of the colour. A
        // colour missing from the legend shows as '?', so a wrong pixel fails the comparison
        // instead of passing for background.
        if (value == (bits_[y * width_ + x] & 0xFFFFFF)) shown = symbol;
      }
      row += shown;
    }
    return row;
  }

 private:
  int width_;
  HBITMAP section_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

TEST(LinearTileDC, TheStartAndEndPiecesFrameTheMiddleCopies) {
  Canvas canvas(24, 4);
  Dib start = Piece(4, 4, 'A', false);
  Dib middle = Piece(3, 4, 'B', false);
  Dib end = Piece(5, 4, 'E', false);
  // The rectangle covers x 2 to 21. The start piece takes 2 to 5 and the end piece 17 to 21, which
  // leaves 11 pixels for three whole copies and one cut to 2.
  const RECT rect{2, 0, 22, 4};
  EXPECT_EQ(guiLinearTileDC(canvas.dc(), &rect, start.get(), middle.get(), end.get(), FALSE), 1);
  EXPECT_EQ(canvas.Row(0), "..AAAAMBBMBBMBBMBEEEEE..");
}

TEST(LinearTileDC, AnEndPieceLongerThanTheRectangleStartsBeforeItAndLeavesNoRoomForCopies) {
  Canvas canvas(30, 4);
  Dib start = Piece(4, 4, 'A', false);
  Dib middle = Piece(3, 4, 'B', false);
  Dib end = Piece(24, 4, 'E', false);
  const RECT rect{8, 0, 28, 4};  // 20 pixels: the end piece starts at 4
  EXPECT_EQ(guiLinearTileDC(canvas.dc(), &rect, start.get(), middle.get(), end.get(), FALSE), 1);
  // The end piece is placed from the right edge, 28 - 24 = 4, so it reaches outside the rectangle
  // on the left and covers the start piece at 8 to 11.
  EXPECT_EQ(canvas.Row(0), "....EEEEEEEEEEEEEEEEEEEEEEEE..");
}

TEST(LinearTileDC, VerticalStripsRunDownFromTheTop) {
  Canvas canvas(4, 12);
  Dib middle = Piece(3, 4, 'B', true);
  // Ten rows, from 1 to 10, take three whole copies of 3 and one row of a fourth; rows 0 and 11
  // stay background.
  const RECT rect{0, 1, 4, 11};
  EXPECT_EQ(guiLinearTileDC(canvas.dc(), &rect, nullptr, middle.get(), nullptr, TRUE), 1);
  std::string column;
  for (int y = 0; y < 12; ++y) column += canvas.Row(y)[0];
  EXPECT_EQ(column, ".MBBMBBMBBM.");
  // A null DC, rectangle or middle piece is each refused by itself with 0.
  EXPECT_EQ(guiLinearTileDC(nullptr, &rect, nullptr, middle.get(), nullptr, TRUE), 0);
  EXPECT_EQ(guiLinearTileDC(canvas.dc(), nullptr, nullptr, middle.get(), nullptr, TRUE), 0);
  EXPECT_EQ(guiLinearTileDC(canvas.dc(), &rect, nullptr, nullptr, nullptr, TRUE), 0);
}

TEST(TileDCRect, CopiesCoverTheRectangleAndTheLastOnesAreCut) {
  Canvas canvas(10, 6);
  Dib piece = dibOf(24, {"MBB", "BBB"}, kPieces);
  // The rectangle is 7 by 3 and the piece 3 by 2. Copies start at x 1, 4 and 7 and at y 1 and 3,
  // so the last column of copies is cut to one pixel and the last row of copies to one line.
  const RECT rect{1, 1, 8, 4};
  guiTileDCRect(canvas.dc(), piece.get(), &rect);
  const std::vector<std::string> expected = {"..........", ".MBBMBBM..", ".BBBBBBB..", ".MBBMBBM..",
                                             "..........", ".........."};
  for (int y = 0; y < 6; ++y) EXPECT_EQ(canvas.Row(y), expected[y]) << "row " << y;
}

TEST(NineBorder, StripsLieAlongTheEdgesBetweenTheCorners) {
  // The order runs clockwise from the top left corner: corner, top, corner, right, corner, bottom,
  // corner, left. Nearly all sizes differ, so a strip measured from the wrong piece gives a wrong
  // number.
  Dib pieces[kBorderPieceCount] = {
      Piece(3, 4, 'A', false), Piece(5, 2, 'A', false), Piece(6, 7, 'A', false), Piece(5, 2, 'A', true),
      Piece(4, 3, 'A', false), Piece(5, 6, 'A', false), Piece(8, 9, 'A', false), Piece(5, 1, 'A', true),
  };
  CGUIBORDERSET set{};
  // The set borrows the pointers; the pieces array owns the DIBs and has to outlive it.
  for (int i = 0; i < kBorderPieceCount; ++i) set[i] = pieces[i].get();
  const CguiBorderStrips strips = guiNineBorderStrips(RECT{10, 20, 110, 70}, set);
  const auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  // The top strip spans the full width with its own height of 2. The bottom one starts at 70 - 2 =
  // 68 and, being 6 high, ends at 74, below the rectangle.
  EXPECT_TRUE(same(strips.top, RECT{10, 20, 110, 22}));
  EXPECT_TRUE(same(strips.bottom, RECT{10, 68, 110, 74})) << "placed by the top edge's height";
  // The left strip runs from 20 + 4 to 70 - 9 and the right one from 20 + 7 to 70 - 3, each taking
  // the heights of the two corners on its own side.
  EXPECT_TRUE(same(strips.left, RECT{10, 24, 11, 61})) << "between the left corners";
  EXPECT_TRUE(same(strips.right, RECT{108, 27, 110, 67})) << "between the right corners";
  CGUIBORDERSET empty{};
  const CguiBorderStrips none = guiNineBorderStrips(RECT{0, 0, 10, 10}, empty);
  EXPECT_TRUE(same(none.left, RECT{0, 0, 0, 10})) << "missing pieces take no room";
}

}  // namespace
}  // namespace dibtest
