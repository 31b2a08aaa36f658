// Packed DIBs drawn into memory DCs over DIB sections, copied to and from
// DIB sections, and the game palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CHModule.h"
#include "WinDeviceContexts.h"
#include "WindowSystem.h"
#include "alert_test_support.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinResources.h"
#include "dib_display.h"
#include "dib_test_support.h"
#include "file_test_support.h"
#include "game_memory.h"
#include "pal.h"
#include "pe_test_support.h"

namespace dibtest {
namespace {

// The legend of the drawn pictures, as 0xRRGGBB colours.
const Legend kColours = {{'.', 0xFFFFFF}, {'K', 0x000000}, {'R', 0xFF0000}, {'G', 0x00FF00},
                         {'B', 0x0000FF}, {'Y', 0xFFFF00}, {'c', 0x123456}};

// A memory DC over a white top-down DIB section of 32 or 8 bits (8 bits:
// pixels are read as indices through the legend's order).
class Screen {
 public:
  // The buffer has room for 256 colour entries behind the header because CreateDIBSection reads a
  // colour table for 8-bit sections; here those entries are all zero. Only 32-bit sections are
  // painted white. The 8-bit tests count on pixels that start at 0, the state in which they find a
  // new section.
  Screen(int width, int height, WORD bitCount = 32, bool topDown = true) : width_(width), height_(height) {
    std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    // A negative height asks GDI for a top-down section, with the first row in memory at the top;
    // a positive one asks for bottom-up.
    const BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), width, topDown ? -height : height, 1, bitCount, BI_RGB,
                                  0, 0, 0, 0, 0};
    std::memcpy(info.data(), &header, sizeof header);
    void* bits = nullptr;
    section_ = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<std::uint8_t*>(bits);
    stride_ = static_cast<int>(dibRowStride(bitCount, width));
    topDown_ = topDown;
    // One run of width * height pixels covers the whole section, since 32-bit rows are already
    // multiples of four bytes and have no padding.
    if (bitCount == 32) std::fill_n(reinterpret_cast<std::uint32_t*>(bits_), width * height, 0xFFFFFFu);
    dc_ = CreateCompatibleDC(nullptr);
    previous_ = SelectObject(dc_, section_);
  }
  ~Screen() {
    // The section has to leave the DC before it is deleted, because GDI does not delete a bitmap
    // that is still selected.
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(section_);
  }
  HDC dc() const { return dc_; }
  HBITMAP section() const { return section_; }
  // Rows are counted from the top of the picture in both orders. In a bottom-up section of height
  // 5, y = 1 is row 5 - 1 - 1 = 3 in memory.
  std::uint8_t* row(int y) const { return bits_ + (topDown_ ? y : height_ - 1 - y) * stride_; }
  // Works for 32-bit sections alone, as it steps four bytes per pixel. The mask drops the unused
  // high byte, so the initial 0xFFFFFFFF compares equal to the legend's 0xFFFFFF.
  std::uint32_t at(int x, int y) const {
    std::uint32_t pixel;
    std::memcpy(&pixel, row(y) + 4 * x, 4);
    return pixel & 0xFFFFFF;
  }
  Picture read() const {
    Picture picture;
    for (int y = 0; y < height_; ++y) {
      std::string line;
      for (int x = 0; x < width_; ++x) {
        // A colour outside the legend stays '?', so a wrong colour makes the comparison with the
        // expected picture fail instead of passing for a neighbour.
        char shown = '?';
        for (const auto& [symbol, value] : kColours) {
          if (value == at(x, y)) shown = symbol;
        }
        line += shown;
      }
      picture.push_back(line);
    }
    return picture;
  }

 private:
  int width_, height_, stride_ = 0;
  bool topDown_ = true;
  HBITMAP section_ = nullptr;
  std::uint8_t* bits_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// Index i of the palette-relative pictures: the legend's colours in this order.
constexpr char kIndexOrder[] = {'.', 'K', 'R', 'G', 'B', 'Y'};
// The numbers must match the positions in kIndexOrder: LegendPalette places colours by position,
// while the pictures are built from these numbers.
const Legend kIndices = {{'.', 0}, {'K', 1}, {'R', 2}, {'G', 3}, {'B', 4}, {'Y', 5}};

// A logical palette of the legend's colours in index order.
HPALETTE LegendPalette() {
  // LOGPALETTE already includes one entry, so the block has more room than the six colours need.
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 8 * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = std::size(kIndexOrder);
  // The entries are reached by offset because palPalEntry is declared with one element, though
  // more follow it in the block.
  auto* entries = reinterpret_cast<PALETTEENTRY*>(block.data() + offsetof(LOGPALETTE, palPalEntry));
  for (std::size_t i = 0; i < std::size(kIndexOrder); ++i) {
    const std::uint32_t rgb = kColours.at(kIndexOrder[i]);
    // PALETTEENTRY stores red, green, blue in that order, so 'Y', 0xFFFF00, becomes 255, 255, 0.
    entries[i] = PALETTEENTRY{BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb), 0};
  }
  // The caller owns the palette and has to delete it, after selecting another one into any DC that
  // uses it.
  return CreatePalette(logical);
}

// No two pixels side by side or above each other are alike, so a shifted or upside-down drawing
// does not compare equal.
const Picture kPicture = {"RGB", "YKR"};

// The DIB holds only numbers; R is 2 and becomes red because entry 2 of the palette selected into
// the DC is red. The return value is the number of rows drawn, and 0 for a null DIB.
TEST(DibDisplay, PaletteRelativeEightBitsThroughTheDCsPalette) {
  Screen screen(5, 4);
  const HPALETTE palette = LegendPalette();
  SelectPalette(screen.dc(), palette, FALSE);
  Dib dib = dibOf(8, kPicture, kIndices);
  EXPECT_EQ(dibDisplay(screen.dc(), 1, 1, 3, 2, 0, 0, dib.get()), 2);
  EXPECT_EQ(screen.read(), (Picture{".....", ".RGB.", ".YKR.", "....."}));
  // A part from the top: the second row's last two pixels.
  EXPECT_EQ(dibDisplay(screen.dc(), 0, 3, 2, 1, 1, 1, dib.get()), 1);
  // Source point (1, 1) counts from the top left: in "YKR" it skips Y and takes K and R, which
  // land at the left of the bottom row.
  EXPECT_EQ(screen.read(), (Picture{".....", ".RGB.", ".YKR.", "KR..."}));
  EXPECT_EQ(dibDisplay(screen.dc(), 0, 0, 2, 1, 0, 0, nullptr), 0);
  // The stock palette takes the place of the test's own, so that the latter is no longer in use
  // when it is deleted.
  SelectPalette(screen.dc(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(palette);
}

// Each pixel is a full colour, so no palette is selected. 'c' has three different channel values,
// 0x12, 0x34 and 0x56, which exposes swapped red and blue where K or Y alone might not.
TEST(DibDisplay, TwentyFourBitsShowTheColoursTheyHoldAndStayAsTheyWere) {
  Screen screen(4, 3);
  Dib dib = dibOf(24, {"RGB", "cKY"}, kColours);
  EXPECT_EQ(dibDisplay(screen.dc(), 0, 0, 3, 2, 0, 0, dib.get()), 2);
  EXPECT_EQ(screen.read(), (Picture{"RGB.", "cKY.", "...."}));
  // If drawing reorders the DIB's bytes for GDI, it must put them back before it returns. The
  // second drawing below would also show a change left behind.
  EXPECT_EQ(pictureOf(dib.get(), kColours), (Picture{"RGB", "cKY"}));
  EXPECT_EQ(dibDisplayRGB(screen.dc(), 1, 2, 2, 1, 0, 1, dib.get()), 1);
  EXPECT_EQ(screen.read(), (Picture{"RGB.", "cKY.", ".cK."}));
}

TEST(DibDisplay, RGBEightBitsThroughTheirColourEntries) {
  Screen screen(3, 2);
  Dib dib = dibOf(8, kPicture, kIndices);
  for (std::size_t i = 0; i < std::size(kIndexOrder); ++i) {
    // These calls put real colours into the DIB's own table. The DC gets no palette here, so the
    // picture can come out right only through that table.
    setColorEntry(dib.get(), static_cast<int>(i), kColours.at(kIndexOrder[i]));
  }
  EXPECT_EQ(dibDisplayRGB(screen.dc(), 0, 0, 3, 2, 0, 0, dib.get()), 2);
  EXPECT_EQ(screen.read(), kPicture);
}

// SRCPAINT combines by OR and SRCAND by AND. Black is all zero bits, so the first leaves the
// picture as it is and the second clears what it covers.
TEST(DibDisplay, RasterOperationsCombine) {
  Screen screen(3, 2);
  Dib black = dibOf(24, {"KKK", "KKK"}, kColours);
  Dib picture = dibOf(24, kPicture, kColours);
  dibDisplay(screen.dc(), 0, 0, 3, 2, 0, 0, picture.get());
  EXPECT_EQ(dibRasterOp(screen.dc(), 0, 0, 3, 2, 0, 0, DIB_RGB_COLORS, black.get(), SRCPAINT), 2);
  EXPECT_EQ(screen.read(), kPicture);
  // With a height of one row, the AND blackens only the top row, and "YKR" must survive.
  EXPECT_EQ(dibRasterOp(screen.dc(), 0, 0, 3, 1, 0, 0, DIB_RGB_COLORS, black.get(), SRCAND), 1);
  EXPECT_EQ(screen.read(), (Picture{"KKK", "YKR"}));
  EXPECT_EQ(dibRasterOp(screen.dc(), 0, 0, 3, 1, 0, 0, DIB_RGB_COLORS, nullptr, SRCCOPY), 0);
}

TEST(DibTileBackground, TilesFromTheGridAnchoredAtTheOrigin) {
  Screen screen(110, 40);
  Dib tile(dibCreateWithColors(32, 32, 24));
  dibFillWithColor(tile.get(), 0x00FF00);
  // The single red pixel marks each tile's top left corner, so finding red shows where a tile was
  // placed.
  setPixel(tile.get(), 0, 0, 0xFF0000);
  // The left edge 70 lies in the column that starts at 2 * 32 = 64, and the top edge 10 in the row
  // that starts at 0. Whole tiles are drawn, so (64, 0) is painted although it lies outside the
  // rectangle.
  const RECT rect{70, 10, 100, 35};
  EXPECT_EQ(dibTileBackground(nullptr, screen.dc(), tile.get(), &rect), 1);
  // Columns at 64 and 96, rows at 0 and 32; nothing left of 64.
  for (const auto& [x, y] : {std::pair{64, 0}, {96, 0}, {64, 32}, {96, 32}}) {
    EXPECT_EQ(screen.at(x, y), 0xFF0000u) << x << ", " << y;
  }
  EXPECT_EQ(screen.at(65, 0), 0x00FF00u);
  EXPECT_EQ(screen.at(63, 0), 0xFFFFFFu);
  EXPECT_EQ(screen.at(32, 0), 0xFFFFFFu);
  EXPECT_EQ(dibTileBackground(nullptr, nullptr, tile.get(), &rect), 0);
  EXPECT_EQ(dibTileBackground(nullptr, screen.dc(), nullptr, &rect), 0);
  EXPECT_EQ(dibTileBackground(nullptr, screen.dc(), tile.get(), nullptr), 0);
}

// The parameter tells whether the section is top-down. Both orders must give the same results,
// since the copies take their points from the top of the picture.
class DibSectionCopies : public testing::TestWithParam<bool> {};

TEST_P(DibSectionCopies, PlaceTheDibsTopLeftPixelAtThePoint) {
  Screen section(6, 5, 8, GetParam());
  Dib dib = dibOf(8, {"RG", "BY"}, kIndices);
  // R, G, B, Y are 2, 3, 4, 5. With the top left at (3, 1) they fill columns 3 and 4 of rows 1 and
  // 2, and the rows above and below keep 0.
  EXPECT_EQ(dibCopyToDibSection(3, 1, dib.get(), section.section()), 1);
  EXPECT_EQ(section.row(1)[3], 2);
  EXPECT_EQ(section.row(1)[4], 3);
  EXPECT_EQ(section.row(2)[3], 4);
  EXPECT_EQ(section.row(2)[4], 5);
  EXPECT_EQ(section.row(0)[3], 0);
  EXPECT_EQ(section.row(3)[3], 0);

  // The marked pixel is the section's last corner. A 2 by 2 copy from (4, 3) covers columns 4 to 5
  // and rows 3 to 4, so it just fits and K arrives at the bottom right.
  section.row(4)[5] = 1;
  Dib back = dibOf(8, {"..", ".."}, kIndices);
  EXPECT_EQ(dibCopyDIBSectionToDIB(4, 3, back.get(), section.section()), 1);
  EXPECT_EQ(pictureOf(back.get(), kIndices), (Picture{"..", ".K"}));
}

TEST_P(DibSectionCopies, RefuseWhatDoesNotFitAndChangeNothing) {
  Screen section(6, 5, 8, GetParam());
  Dib dib = dibOf(8, {"RG", "BY"}, kIndices);
  Dib wide(dibCreateWithColors(7, 1, 8));
  Dib deep = dibOf(24, {"RG", "BY"}, kColours);
  Screen deepSection(6, 5, 32, GetParam());
  // Each case goes through both copy directions. At x = 5 a DIB of width 2 would need column 6 of
  // a section with columns 0 to 5; at y = 4 it would need row 5 of rows 0 to 4.
  const struct {
    const char* name;
    int x, y;
    BITMAPINFOHEADER* dib;
    HBITMAP bitmap;
  } cases[] = {
      {"past the right", 5, 0, dib.get(), section.section()}, {"past the bottom", 0, 4, dib.get(), section.section()},
      {"negative x", -1, 0, dib.get(), section.section()},    {"negative y", 0, -1, dib.get(), section.section()},
      {"wider than the section", 0, 0, wide.get(), section.section()},
      {"a 24-bit DIB", 0, 0, deep.get(), section.section()},  {"a 32-bit section", 0, 0, dib.get(), deepSection.section()},
      {"no DIB", 0, 0, nullptr, section.section()},           {"no bitmap", 0, 0, dib.get(), nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dibCopyToDibSection(c.x, c.y, c.dib, c.bitmap), 0) << c.name;
    EXPECT_EQ(dibCopyDIBSectionToDIB(c.x, c.y, c.dib, c.bitmap), 0) << c.name;
  }
  // Six bytes per row are counted, the width and not the stride of 8, so padding has no say in the
  // result.
  for (int y = 0; y < 5; ++y) EXPECT_EQ(std::count(section.row(y), section.row(y) + 6, 0), 6) << y;
  EXPECT_EQ(pictureOf(dib.get(), kIndices), (Picture{"RG", "BY"}));
}

INSTANTIATE_TEST_SUITE_P(RowOrders, DibSectionCopies, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "TopDown" : "BottomUp"; });

// Tables from palCopySystemPalette belong to the caller and come from the game's allocator, so
// they go back through memFree_rel and not through delete.
struct TableDeleter {
  void operator()(RGBQUAD* table) const { memFree_rel(table); }
};
using Table = std::unique_ptr<RGBQUAD, TableDeleter>;

// The count check makes sure that the palette has all 256 entries; with fewer, the rest of the
// vector would stay zero and look like black.
std::vector<PALETTEENTRY> EntriesOf(HPALETTE palette) {
  std::vector<PALETTEENTRY> entries(256);
  EXPECT_EQ(GetPaletteEntries(palette, 0, 256, entries.data()), 256u);
  return entries;
}

// RGBQUAD lies in memory as blue, green, red, reserved. The twenty static colours take entries 0
// to 9 and 246 to 255, and what lies between is black. The explicit lengths let memcmp look past
// the zero bytes in the strings.
TEST(GamePalette, SystemPaletteHoldsTheStaticColoursAtBothEnds) {
  Table table(palCopySystemPalette(256));
  ASSERT_NE(table, nullptr);
  const RGBQUAD* entries = table.get();
  EXPECT_EQ(std::memcmp(&entries[0], "\0\0\0\0", 4), 0);               // black
  EXPECT_EQ(std::memcmp(&entries[1], "\0\0\x80\0", 4), 0);             // dark red: blue, green, red, 0
  EXPECT_EQ(std::memcmp(&entries[255], "\xFF\xFF\xFF\0", 4), 0);       // white
  EXPECT_EQ(std::memcmp(&entries[249], "\0\0\xFF\0", 4), 0);           // red
  for (int i = 10; i <= 245; ++i) EXPECT_EQ(std::memcmp(&entries[i], "\0\0\0\0", 4), 0) << i;
  EXPECT_EQ(palCopySystemPalette(16), nullptr);
}

TEST(GamePalette, ColoursFromADibCopyOnlyTheirEntries) {
  Dib pal(dibCreateWithColors(1, 1, 8));
  // The mask keeps the factor at 63 or less, so the largest channel is 3 * 63 = 189 and none
  // carries into the next. Entry 21 gets red 21, green 42 and blue 63.
  for (int i = 0; i < 256; ++i) setColorEntry(pal.get(), i, 0x010203u * static_cast<std::uint32_t>(i & 0x3F));
  Table table(palCopySystemPalette(256));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(palColorsFromDIB(pal.get(), table.get(), 20, 22), 1);
  EXPECT_EQ(table.get()[21].rgbRed, 21);
  EXPECT_EQ(table.get()[21].rgbBlue, 63);
  // Entry 23 would be 23 if it had been copied. It keeps the system table's black because the
  // range ends at 22.
  EXPECT_EQ(table.get()[23].rgbRed, 0);
  // A range whose first entry lies after its last is empty and still counts as success.
  EXPECT_EQ(palColorsFromDIB(pal.get(), table.get(), 30, 29), 1);
  std::vector<std::string> shown;
  {
    wshost::RouteInputToWindows(true);
    // The message box is modal and holds up the call below until it is closed, so the script must
    // press OK. It reads the text first, while the box still exists.
    alerttest::AlertScript script({[&](WindowRef alert) {
      shown = alerttest::StaticTexts(alert);
      alerttest::ClickButton(alert, "OK");
    }});
    EXPECT_EQ(palColorsFromDIB(nullptr, table.get(), 10, 245), 0);
    wshost::RouteInputToWindows(false);
  }
  EXPECT_EQ(shown, std::vector<std::string>{"NULL pDIB in palColorsFromDIB"}) << "a message box tells of the null DIB";
  // Entries run from 0 to 255, so 256 and -1 are refused, as is a 24-bit DIB, which has no colour
  // table.
  EXPECT_EQ(palColorsFromDIB(pal.get(), table.get(), 10, 256), 0);
  EXPECT_EQ(palColorsFromDIB(pal.get(), table.get(), -1, 245), 0);
  Dib deep(dibCreateWithColors(1, 1, 24));
  EXPECT_EQ(palColorsFromDIB(deep.get(), table.get(), 10, 245), 0);
}

TEST(GamePalette, TheGamesOwnEntriesAreMarkedNoCollapse) {
  Dib pal(dibCreateWithColors(16, 16, 8));
  // All entries get the same colour, so each entry of the finished palette shows whether it came
  // from the DIB or from the system.
  for (int i = 0; i < 256; ++i) setColorEntry(pal.get(), i, 0x102030);
  const HPALETTE palette = palCreateGamePalette(pal.get());
  ASSERT_NE(palette, nullptr);
  const std::vector<PALETTEENTRY> entries = EntriesOf(palette);
  // Entries 10 to 245 inclusive make 245 - 10 + 1 = 236.
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const PALETTEENTRY& e) { return e.peFlags == PC_NOCOLLAPSE; }),
            236);
  EXPECT_EQ(entries[9].peFlags, 0);
  EXPECT_EQ(entries[10].peFlags, PC_NOCOLLAPSE);
  EXPECT_EQ(entries[245].peFlags, PC_NOCOLLAPSE);
  EXPECT_EQ(entries[246].peFlags, 0);
  EXPECT_EQ((std::vector<int>{entries[10].peRed, entries[10].peGreen, entries[10].peBlue}),
            (std::vector<int>{0x10, 0x20, 0x30}));
  // Entries 0 and 255 keep the system's black and white, although the DIB has 0x102030 there too.
  EXPECT_EQ((std::vector<int>{entries[0].peRed, entries[255].peRed, entries[255].peBlue}), (std::vector<int>{0, 255, 255}));
  EXPECT_TRUE(DeleteObject(palette));
  EXPECT_EQ(palCreateCustomPalette(nullptr, 10, 245), nullptr);
}

// A bitmap file of a bottom-up picture: file header, 40-byte header, the
// colour table and the rows (bottom row first), little-endian.
std::string BitmapFile(int width, int height, int bitCount, const std::string& table, const std::string& rows) {
  // The pixels start behind the 14-byte file header, the 40-byte info header and the table: at 54
  // without a table, at 54 + 1024 = 1078 with 256 colours.
  const uint32_t pixelOffset = 14 + 40 + static_cast<uint32_t>(table.size());
  petest::LittleEndianBytes file;
  file.Text("BM").U32(pixelOffset + static_cast<uint32_t>(rows.size())).U32(0).U32(pixelOffset);
  file.U32(40).U32(width).U32(height).U16(1).U16(bitCount).U32(0).U32(static_cast<uint32_t>(rows.size()));
  // Four bytes per table entry give the number of colours used: 256 for the full table, 0 for a
  // 24-bit file.
  file.U32(0).U32(0).U32(static_cast<uint32_t>(table.size() / 4)).U32(0);
  return file.Text(table).Text(rows).Bytes();
}

// Bitmap resources of a module that windres builds from bitmap files: "1"
// a 24-bit picture, "PAL" an 8-bit picture with a table of 256 colours.
class DibResources : public filetest::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    std::string rows;
    for (const char* row : {"cKY", "RGB"}) {  // bottom row first
      for (const char* at = row; *at != '\0'; ++at) {
        const std::uint32_t rgb = kColours.at(*at);
        // Bitmap files store blue first, so 'c', 0x123456, is written as 56 34 12.
        rows += {static_cast<char>(rgb & 0xFF), static_cast<char>(rgb >> 8 & 0xFF), static_cast<char>(rgb >> 16)};
      }
      rows += std::string(3, '\0');  // padding to 12 bytes
    }
    Write("picture.bmp", BitmapFile(3, 2, 24, "", rows));
    std::string table;
    // Blue, green and red follow different rules, so an exchange of channels shows: entry 10 is
    // blue 5, green 245, red 10.
    for (int i = 0; i < 256; ++i) table += {static_cast<char>(i / 2), static_cast<char>(255 - i), static_cast<char>(i), '\0'};
    // The length is given because the last pixel is a zero byte, at which a plain string would
    // end. Four 8-bit pixels need no padding.
    Write("colours.bmp", BitmapFile(4, 1, 8, table, std::string("\x0A\x64\xF5\x00", 4)));
    Write("images.rc", "1 BITMAP \"picture.bmp\"\nPAL BITMAP \"colours.bmp\"\n");
    ASSERT_EQ(petest::Run({"i686-w64-mingw32-windres", "--preprocessor=cpp", "--include-dir=" + Path(), Path("images.rc"),
                           "-O", "coff", "-o", Path("images.o")}), 0);
    // The library holds only resources and has no code to start, so its entry point is set to 0.
    ASSERT_EQ(petest::Run({"i686-w64-mingw32-ld", "--dll", "-e", "0", "-s", "-o", Path("images.dll"), Path("images.o")}), 0);
    module_ = new CHModule(At("images.dll"), true);
  }
  void TearDown() override {
    // The module is released before the base class tears down, because Windows does not let the
    // file of a loaded DLL be deleted.
    module_->Release();
    ScratchTest::TearDown();
  }
  HMODULE module() const { return static_cast<HMODULE>(module_->GetHandle()); }

 private:
  CHModule* module_ = nullptr;
};

TEST_F(DibResources, ABitmapResourceDrawsTheColoursOfItsFile) {
  Screen screen(4, 3);
  const HRSRC resource = FindResourceA(module(), MAKEINTRESOURCE(1), RT_BITMAP);
  const HGLOBAL loaded = LoadResource(module(), resource);
  EXPECT_EQ(dibDisplayResource(screen.dc(), 0, 0, 3, 2, 0, 0, loaded), 2);
  EXPECT_EQ(screen.read(), (Picture{"RGB.", "cKY.", "...."}));
  // A second reversal of the bytes would turn 'c' from 0x123456 into 0x563412, which is not in the
  // legend and would read as '?'.
  EXPECT_EQ(dibDisplayResource(screen.dc(), 1, 2, 2, 1, 0, 1, loaded), 1) << "drawn again, from the same converted bytes";
  EXPECT_EQ(screen.read(), (Picture{"RGB.", "cKY.", ".cK."}));
  EXPECT_EQ(dibDisplayResource(screen.dc(), 0, 0, 3, 2, 0, 0, nullptr), 0);
  FreeResource(loaded);
  FreeResource(resource);
}

TEST_F(DibResources, TheGamePaletteTakesItsColoursFromThePalBitmap) {
  const HPALETTE palette = palCreateGamePaletteFromModule(module());
  ASSERT_NE(palette, nullptr);
  const std::vector<PALETTEENTRY> entries = EntriesOf(palette);
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const PALETTEENTRY& e) { return e.peFlags == PC_NOCOLLAPSE; }),
            236);
  // The expected colours come from the bitmap file itself, behind its 54 header bytes. Table
  // entries are stored blue, green, red, hence the offsets 2, 1, 0.
  const std::string file = Read("colours.bmp");
  const auto* table = reinterpret_cast<const std::uint8_t*>(file.data() + 14 + 40);
  // 10 and 245 are the two ends of the range taken from the bitmap, and 100 lies inside it.
  for (int entry : {10, 100, 245}) {
    SCOPED_TRACE(entry);
    EXPECT_EQ((std::vector<int>{entries[entry].peRed, entries[entry].peGreen, entries[entry].peBlue}),
              (std::vector<int>{table[4 * entry + 2], table[4 * entry + 1], table[4 * entry]}));
  }
  EXPECT_TRUE(DeleteObject(palette));
}

}  // namespace
}  // namespace dibtest
