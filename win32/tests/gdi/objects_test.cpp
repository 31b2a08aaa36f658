// Brushes, pens, palettes, image lists, the stock objects and cursors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CHBitmap.h"
#include "CHCursor.h"
#include "CHFont.h"
#include "CHGdiObjects.h"
#include "Displays.h"
#include "gdi_test_support.h"
#include "resource_file_builder.h"

namespace {

using gditest::BitmapInfo;

// Tests the classes behind the handles directly: brushes, pens, palettes and image lists are built
// with new, read through their own methods and given up with Release, so the reference counts can
// be followed. LogicalPalette lays out the variable-length record that CHPalette's constructor
// takes; the returned bytes have to stay alive while that constructor reads them. The cursor tests
// compare two states, the current CHCursor and the image and hide level that the host display
// reports, because the two can be changed separately. The current cursor is shared by the process,
// so the Cursors fixture clears it after each test.
std::vector<uint8_t> LogicalPalette(std::initializer_list<PALETTEENTRY> entries) {
  std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(bytes.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(entries.size());
  std::copy(entries.begin(), entries.end(), palette->palPalEntry);
  return bytes;
}

TEST(Brushes, ColourWordsByKind) {
  const auto logical = LogicalPalette({{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {0x10, 0x20, 0x30, 0}});
  auto* palette = new CHPalette(reinterpret_cast<const LOGPALETTE*>(logical.data()));
  const struct {
    const char* name;
    // The top byte selects the kind: 0x01 takes the low part as a palette index, so 0x01000003
    // finds the fourth entry, 0x00102030; 0x02 is dropped to leave a plain colour. 0xFF is kept,
    // and is also the top byte answered for an index past the entries.
    COLORREF stored;
    // Without a palette an index cannot be looked up, and the low 24 bits are answered as if they
    // were the colour.
    bool withPalette;
    COLORREF expected;
  } cases[] = {
      {"palette index", 0x01000003, true, 0x00102030},
      {"palette index past the entries", 0x01000005, true, 0xFF000000},
      {"palette index without a palette", 0x01ABCDEF, false, 0x00ABCDEF},
      {"palette-relative colour", 0x02123456, true, 0x00123456},
      {"plain colour", 0x00123456, true, 0x00123456},
      {"stock colour keeps its top byte", 0xFFC0C0C0, true, 0xFFC0C0C0},
  };
  for (const auto& test : cases) {
    auto* brush = new CHBrush(test.stored);
    EXPECT_EQ(brush->GetColour(test.withPalette ? palette : nullptr), test.expected) << test.name;
    brush->Release();
  }
  palette->Release();
}

// A bitmap of another size or depth still makes a brush, only one without a pattern.
TEST(Brushes, PatternsOnlyFromEightByEightOneBitBitmaps) {
  const struct {
    const char* name;
    LONG width;
    LONG height;
    WORD bitCount;
    bool patterned;
  } cases[] = {
      {"8 x 8, 1 bit", 8, 8, 1, true},
      {"16 x 16, 1 bit", 16, 16, 1, false},
      {"8 x 8, 8 bits", 8, 8, 8, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    BitmapInfo info(test.width, test.height, test.bitCount);
    // 512 bytes cover the largest case: 16 one-bit rows of 4 bytes, or 8 rows of 8 bytes, take 64.
    std::vector<uint8_t> pixels(4 * 16 * 8, 0);
    // Gives each of the first eight 4-byte rows its own first byte, so that row 7 holds 0x77 and a
    // pattern copied in the wrong order would show.
    for (size_t row = 0; row < 8; ++row) pixels[row * 4] = static_cast<uint8_t>(row * 0x11);
    auto* bitmap = new CHBitmap(info.Get(), pixels.data(), true, nullptr, nullptr, 0, 4);
    auto* brush = new CHBrush(reinterpret_cast<HBITMAP>(bitmap->GetHandle()));
    // A brush made from a bitmap has this fixed colour whether or not it got a pattern.
    EXPECT_EQ(brush->GetColour(nullptr), 0x0000FF00u);
    // ASSERT, because the next check dereferences the pattern.
    ASSERT_EQ(brush->GetPattern() != nullptr, test.patterned);
    if (test.patterned) {
      EXPECT_EQ(brush->GetPattern()->pat[7], 0x77) << "the first byte of row 7 in memory";
    }
    LOGBRUSH logical{};
    brush->GetLogicalBrush(&logical);
    // The logical brush reports a solid brush even when a pattern is present.
    EXPECT_EQ(logical.lbStyle, BS_SOLID);
    EXPECT_EQ(logical.lbColor, 0x0000FF00u);
    brush->Release();
    bitmap->Release();
  }
  auto* solid = new CHBrush(COLORREF{0x123456});
  EXPECT_EQ(solid->GetPattern(), nullptr);
  solid->Release();
}

TEST(Pens, WidthZeroIsStoredAsOne) {
  auto* pen = new CHPen(PS_DOT, 0, 0x00FF0000);
  EXPECT_EQ(pen->GetWidth(), 1);
  EXPECT_EQ(pen->GetStyle(), PS_DOT);
  pen->SetWidth(3);
  EXPECT_EQ(pen->GetWidth(), 3);
  // The setter raises 0 to 1 just as the constructor does.
  pen->SetWidth(0);
  EXPECT_EQ(pen->GetWidth(), 1);
  pen->Release();
}

TEST(Palettes, EntriesAndQueriesPastTheEnd) {
  const auto logical = LogicalPalette({{0x10, 0x20, 0x30, 0}, {0x40, 0x50, 0x60, 1}});
  auto* palette = new CHPalette(reinterpret_cast<const LOGPALETTE*>(logical.data()));
  // The entry's red, green and blue become 0x00RRGGBB, and its flags byte of 1 is left out.
  EXPECT_EQ(palette->GetPaletteEntry(1), 0x00405060u);
  EXPECT_EQ(palette->GetPaletteEntry(2), 0xFF000000u);
  PALETTEENTRY out[3] = {};
  // This method answers 0 for success, not the number of entries copied as the Win32 call does.
  EXPECT_EQ(palette->GetPaletteEntries(0, 0, out), 0);
  EXPECT_EQ(palette->GetPaletteEntries(0, 2, out), 0);
  EXPECT_EQ(out[1].peFlags, 1);
  // Cleared so that the copy left by the previous call cannot satisfy the check below.
  out[0] = PALETTEENTRY{};
  // Asks for entries 1 and 2 of a palette that has 0 and 1: the call fails, but entry 1 has
  // already been copied to out[0].
  EXPECT_EQ(palette->GetPaletteEntries(1, 2, out), -50);
  EXPECT_EQ(out[0].peRed, 0x40) << "the entries before the end are copied";
  palette->Release();
  auto* empty = new CHPalette();
  EXPECT_EQ(empty->GetEntryCount(), 0u);
  empty->Release();
}

TEST(StockObjects, TheTwentyOneSlots) {
  const struct {
    int index;
    HandleType type;
    // Stock colours carry 0xFF in the top byte, except NULL_BRUSH and NULL_PEN with 0x00FFFFFF.
    // The 0 of the other rows is a filler that is not compared.
    COLORREF colour;  // brushes and pens
  } cases[] = {
      {WHITE_BRUSH, kHandleBrush, 0xFFFFFFFF}, {LTGRAY_BRUSH, kHandleBrush, 0xFFC0C0C0},
      {GRAY_BRUSH, kHandleBrush, 0xFF808080},  {DKGRAY_BRUSH, kHandleBrush, 0xFF404040},
      {BLACK_BRUSH, kHandleBrush, 0xFF000000}, {NULL_BRUSH, kHandleBrush, 0x00FFFFFF},
      {WHITE_PEN, kHandlePen, 0xFFFFFFFF},     {BLACK_PEN, kHandlePen, 0xFF000000},
      {NULL_PEN, kHandlePen, 0x00FFFFFF},      {OEM_FIXED_FONT, kHandleFont, 0},
      {ANSI_FIXED_FONT, kHandleFont, 0},       {ANSI_VAR_FONT, kHandleFont, 0},
      {SYSTEM_FONT, kHandleFont, 0},           {DEVICE_DEFAULT_FONT, kHandleFont, 0},
      {DEFAULT_PALETTE, kHandlePalette, 0},    {SYSTEM_FIXED_FONT, kHandleFont, 0},
      {DEFAULT_GUI_FONT, kHandleFont, 0},      {DC_BRUSH, kHandleBrush, 0xFFFFFFFF},
      {DC_PEN, kHandlePen, 0xFFFFFFFF},        {Wyndle::kStockHighlightBrush, kHandleBrush, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.index);
    const HGDIOBJ handle = GetStockObject(test.index);
    CHObject* object = CHObject::FromHandle(handle, test.type);
    // The lookup is by type as well as handle, and the casts below rely on it, so a null ends the
    // test here.
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(GetStockObject(test.index), handle) << "made once";
    EXPECT_FALSE(object->IsReleasable());
    if (test.type == kHandleBrush && test.index != Wyndle::kStockHighlightBrush) {
      EXPECT_EQ(static_cast<CHBrush*>(object)->GetColour(nullptr), test.colour);
    }
    if (test.type == kHandlePen) {
      EXPECT_EQ(static_cast<CHPen*>(object)->GetColour(), test.colour);
      EXPECT_EQ(static_cast<CHPen*>(object)->GetWidth(), 1);
    }
    if (test.type == kHandleFont) {
      EXPECT_TRUE(static_cast<CHFont*>(object)->IsThemeFont());
    }
  }
  EXPECT_NE(GetStockObject(OEM_FIXED_FONT), GetStockObject(SYSTEM_FONT)) << "each font its own object";
  for (int none : {9, -1, 21}) EXPECT_EQ(GetStockObject(none), nullptr) << none;
}

TEST(ImageLists, RetainAndReleaseTheirBitmaps) {
  BitmapInfo info(4, 4, 32);
  auto* image = new CHBitmap(info.Get(), nullptr, true, nullptr, nullptr, 0, 4);
  auto* mask = new CHBitmap(info.Get(), nullptr, true, nullptr, nullptr, 0, 4);
  const auto imageHandle = reinterpret_cast<HBITMAP>(image->GetHandle());
  const auto maskHandle = reinterpret_cast<HBITMAP>(mask->GetHandle());
  auto* list = new CHImageList(4, 4);
  EXPECT_EQ(list->AddImage(imageHandle, maskHandle), 0);
  // Both additions answer 0: this is a status, not the new image's index, which ImageList_Add
  // answers.
  EXPECT_EQ(list->AddImage(imageHandle, nullptr), 0);
  // One reference from creation and one for each record that names the bitmap: 1 + 2 for the
  // image, 1 + 1 for the mask.
  EXPECT_EQ(image->GetRetainCount(), 3u);
  EXPECT_EQ(mask->GetRetainCount(), 2u);
  IMAGEINFO record{};
  ASSERT_TRUE(list->GetImage(0, record));
  EXPECT_EQ(record.hbmImage, imageHandle);
  EXPECT_EQ(record.hbmMask, maskHandle);
  // Drops record 0 with its references to both bitmaps, so the counts fall to 2 and 1. The record
  // left has no mask.
  EXPECT_TRUE(list->RemoveImage(0));
  EXPECT_FALSE(list->RemoveImage(5));
  EXPECT_EQ(image->GetRetainCount(), 2u);
  EXPECT_EQ(mask->GetRetainCount(), 1u);
  EXPECT_EQ(list->GetNumImages(), 1);
  mask->Release();
  list->Release();  // releases the second record's image
  EXPECT_EQ(image->GetRetainCount(), 1u);
  image->Release();
}

class Cursors : public testing::Test {
 protected:
  // Runs even when an ASSERT ends a test early, so no cursor stays current for the next one.
  void TearDown() override { CHCursor::SetCursor(nullptr); }
};

TEST_F(Cursors, WindowsIdsMapToMacCursors) {
  const struct {
    unsigned long id;
    CursHandle expected;
  } cases[] = {
      {32514, GetCursor(watchCursor)}, {32650, GetCursor(watchCursor)}, {32515, GetCursor(crossCursor)},
      {32513, GetCursor(iBeamCursor)}, {32646, GetCursor(plusCursor)},  {32644, GetCursor(plusCursor)},
  };
  for (const auto& test : cases) {
    auto* cursor = new CHCursor();
    EXPECT_TRUE(cursor->LoadFromResource(test.id)) << test.id;
    EXPECT_TRUE(cursor->HasHandle());
    cursor->Release();
  }
  auto* watch = new CHCursor(CWinResourceID(reinterpret_cast<const char*>(32514)));
  CHCursor::SetCursor(watch);
  // Compares the whole Cursor record, hot spot included, with the system's watch.
  EXPECT_EQ(std::memcmp(&displayhost::GetCursorState().image, *GetCursor(watchCursor), sizeof(Cursor)), 0);
  EXPECT_TRUE(displayhost::GetCursorState().hasImage);
  // The arrow ids load successfully yet give no handle, so a missing handle alone does not mean
  // that loading failed.
  for (unsigned long arrow : {0ul, 32512ul, 32648ul}) {
    auto* cursor = new CHCursor();
    EXPECT_TRUE(cursor->LoadFromResource(arrow));
    EXPECT_FALSE(cursor->HasHandle());
    cursor->Release();
  }
  // The watch is still current here. Making it current did not keep it alive, so this release
  // destroys it.
  watch->Release();
  EXPECT_EQ(CHCursor::GetCursor(), nullptr) << "destroying the current cursor clears it";
  EXPECT_FALSE(displayhost::GetCursorState().hasImage) << "and shows the arrow";
}

TEST_F(Cursors, SettingTheCurrentCursorAgainLeavesTheScreenAlone) {
  auto* ibeam = new CHCursor(CWinResourceID(reinterpret_cast<const char*>(32513)));
  CHCursor::SetCursor(ibeam);
  EXPECT_EQ(CHCursor::GetCursor(), ibeam);
  Cursor other{};
  other.data[0] = 0x1234;
  // Takes a Cursor record, not a CHCursor, so the screen changes while CHCursor still counts the
  // I-beam as current.
  SetCursor(&other);  // someone else changes the screen's cursor
  CHCursor::SetCursor(ibeam);
  // The mark survives because setting the cursor that is already current draws nothing.
  EXPECT_EQ(displayhost::GetCursorState().image.data[0], 0x1234);
  CHCursor::SetCursor(nullptr);
  // A null cursor hides the screen's cursor, which shows as a hide level below 0.
  EXPECT_LT(displayhost::GetCursorState().hideLevel, 0);
  EXPECT_EQ(CHCursor::GetCursor(), nullptr);
  CHCursor::SetCursor(ibeam);
  EXPECT_EQ(displayhost::GetCursorState().hideLevel, 0) << "showing a cursor shows it again";
  ibeam->Release();
}

TEST_F(Cursors, ApplicationCursorResources) {
  std::vector<uint8_t> curs;
  // Row 0 is 0x8000, row 1 is 0x4000 and row 15 is 0x0001, so a row read from the wrong place
  // gives a different word.
  for (int i = 0; i < 16; ++i) rmtest::Put16(curs, 0x8000u >> i);  // image: a diagonal
  for (int i = 0; i < 16; ++i) rmtest::Put16(curs, 0xFFFF);
  // The hot spot follows the image and mask, vertical 3 before horizontal 4, which completes a
  // record of 32 + 32 + 4 = 68 bytes.
  rmtest::Put16(curs, 3);
  rmtest::Put16(curs, 4);
  std::vector<uint8_t> crsr(96, 0);
  crsr[0] = 0x80;
  crsr[1] = 0x01;
  // The 68 bytes land at offsets 20 to 87 of the 96.
  std::copy(curs.begin(), curs.end(), crsr.begin() + 20);
  crsr[20] = 0x7F;  // the colour cursor's black-and-white image differs in its first row
  const auto file = std::filesystem::temp_directory_path() / "gdi-cursors.rsrc";
  // The type codes spell CURS and crsr in ASCII. Resource 202 has 10 bytes, too few for the 68 of
  // a whole cursor.
  rmtest::WriteFile(file.string(), rmtest::BuildResourceFile({{0x43555253, 200, "", curs},
                                                             {0x63727372, 201, "", crsr},
                                                             {0x43555253, 202, "", std::vector<uint8_t>(10)}}));
  const ResFileRefNum resources = HostOpenResourceFile(file.string().c_str());
  ASSERT_NE(resources, -1);

  auto* blackAndWhite = new CHCursor(CWinResourceID(reinterpret_cast<const char*>(200)));
  EXPECT_TRUE(blackAndWhite->HasHandle());
  EXPECT_FALSE(blackAndWhite->IsColour());
  CHCursor::SetCursor(blackAndWhite);
  EXPECT_EQ(displayhost::GetCursorState().image.data[1], 0x4000);
  EXPECT_EQ(displayhost::GetCursorState().image.hotSpot.v, 3);
  auto* colour = new CHCursor(CWinResourceID(reinterpret_cast<const char*>(201)));
  EXPECT_TRUE(colour->IsColour());
  CHCursor::SetCursor(colour);
  // Row 0 reads 0x7F00 instead of the diagonal's 0x8000, which proves that the image came from the
  // colour resource.
  EXPECT_EQ(displayhost::GetCursorState().image.data[0], 0x7F00);
  auto* shortResource = new CHCursor(CWinResourceID(reinterpret_cast<const char*>(202)));
  EXPECT_FALSE(shortResource->HasHandle());
  auto* missing = new CHCursor();
  // An unknown id makes loading fail, whereas the arrow ids succeed without a handle.
  EXPECT_FALSE(missing->LoadFromResource(999));
  // The cursors go before the resource file they were loaded from is closed, and the file on disk
  // is removed last.
  for (CHCursor* cursor : {blackAndWhite, colour, shortResource, missing}) cursor->Release();
  CloseResFile(resources);
  std::filesystem::remove(file);
}

}  // namespace
