// The Win32 calls on GDI objects: stock objects, selecting and deleting,
// object records, bitmaps made by the calls, image lists, cursors,
// palettes and the gamma ramp.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "CDMModuleCG.h"
#include "CDisplayManager.h"
#include "CGDirectDisplay.h"
#include "CHBitmap.h"
#include "CHFont.h"
#include "Displays.h"
#include "WinDeviceContexts.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinRegions.h"
#include "gdi_test_support.h"

namespace {

using gditest::BitmapInfo;

// Works through public handles: each test makes objects with the Win32 calls, selects or queries
// them and compares what the calls answer, with CHObject::IsValid as the probe for whether a
// handle is still live. The memory DCs made here carry most of the selection tests, because
// SelectObject answers the previous object and so reveals what a DC was holding. Cleanup has an
// order: a DC goes before the objects selected into it, so that nothing holds them when
// DeleteObject runs. The system font, the display module and the display controller belong to the
// whole process, so the tests that replace them put them back before they end.
HDC MemoryDC() { return CreateCompatibleDC(nullptr); }

TEST(StockObjects, SameObjectNeverDeletedNineAndOutsideNull) {
  const HGDIOBJ white = GetStockObject(WHITE_BRUSH);
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
  EXPECT_FALSE(DeleteObject(white));
  EXPECT_TRUE(CHObject::IsValid(white));
  // 9 is the unused number between NULL_PEN (8) and OEM_FIXED_FONT (10); -1 and 21 lie on either
  // side of the slots.
  for (int index : {9, -1, 21}) EXPECT_EQ(GetStockObject(index), nullptr) << index;
}

TEST(StockObjects, ReplacedSystemFontReachesOnlyNewDeviceContexts) {
  const HGDIOBJ original = GetStockObject(SYSTEM_FONT);
  // Made before the replacement, so it takes the original font as its default.
  const HDC older = MemoryDC();
  const HFONT font = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  Wyndle::SetStockObject(SYSTEM_FONT, font);
  EXPECT_EQ(GetStockObject(SYSTEM_FONT), font);
  const HDC newer = MemoryDC();
  const HGDIOBJ other = GetStockObject(ANSI_VAR_FONT);
  // Selecting another font answers the one the DC held, which is the only view these tests have of
  // a DC's default.
  EXPECT_EQ(SelectObject(newer, other), font) << "the new DC's default font";
  EXPECT_EQ(SelectObject(older, other), original) << "the older DC keeps its own";
  EXPECT_FALSE(DeleteObject(font)) << "a stock object";
  // The slot is shared by the process, so a font left here would reach the DCs of later tests.
  Wyndle::SetStockObject(SYSTEM_FONT, original);
  const HDC restored = MemoryDC();
  EXPECT_EQ(SelectObject(restored, other), original);
  for (HDC dc : {newer, older, restored}) DeleteDC(dc);
}

// Each object is selected and then displaced by the next one of its kind; the second answer must
// be the first object.
TEST(SelectObject, AnswersThePreviousObjectOfEachKind) {
  const HDC dc = MemoryDC();
  const HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
  const HBRUSH brush = CreateSolidBrush(0x123456);
  const HPEN pen = CreatePen(PS_SOLID, 2, 0x00FF00);
  const HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  const HRGN region = CreateRectRgn(0, 0, 2, 2);
  const struct {
    const char* name;
    HGDIOBJ object;
    HGDIOBJ next;
  } cases[] = {
      {"bitmap", bitmap, CreateCompatibleBitmap(dc, 2, 2)},
      {"brush", brush, GetStockObject(GRAY_BRUSH)},
      {"pen", pen, GetStockObject(WHITE_PEN)},
      {"font", font, GetStockObject(ANSI_VAR_FONT)},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Only non-null is required here, since the object displaced is the default the DC was created
    // with.
    EXPECT_NE(SelectObject(dc, test.object), nullptr);
    EXPECT_EQ(SelectObject(dc, test.next), test.object);
  }
  EXPECT_EQ(SelectObject(dc, region), reinterpret_cast<HGDIOBJ>(SIMPLEREGION)) << "a region answers its type";
  EXPECT_EQ(SelectObject(dc, dc), nullptr) << "a DC is no GDI object";
  EXPECT_EQ(SelectObject(nullptr, brush), nullptr);
  EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(0x7FFFFFF0)), nullptr);
  DeleteDC(dc);
  // Of the displacing objects only the second bitmap was made by this test; the others are stock
  // objects, which DeleteObject refuses.
  for (HGDIOBJ object : {HGDIOBJ(bitmap), HGDIOBJ(brush), HGDIOBJ(pen), HGDIOBJ(font), HGDIOBJ(region),
                         cases[0].next}) {
    EXPECT_TRUE(DeleteObject(object));
  }
}

TEST(DeleteObject, FreeObjectGoesAtOnce) {
  const HBRUSH brush = CreateSolidBrush(0xFF0000);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(CHObject::IsValid(brush));
  EXPECT_FALSE(DeleteObject(brush)) << "a stale handle";
  // Null and INVALID_HANDLE_VALUE name no object, yet the call reports success, unlike for a stale
  // handle.
  EXPECT_TRUE(DeleteObject(nullptr));
  EXPECT_TRUE(DeleteObject(INVALID_HANDLE_VALUE));
}

// Deletion of a selected object is accepted at once but carried out later: two DCs hold the pen,
// DeleteDC drops the first hold, and selecting BLACK_PEN into the other drops the last.
TEST(DeleteObject, SelectedObjectGoesWhenTheLastDeviceContextLetsItGo) {
  const HDC first = MemoryDC(), second = MemoryDC();
  const HPEN pen = CreatePen(PS_SOLID, 1, 0x0000FF);
  SelectObject(first, pen);
  SelectObject(second, pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(CHObject::IsValid(pen)) << "still selected";
  // A handle awaiting deletion is still valid but cannot be deleted twice, so IsValid does not
  // tell whether DeleteObject will succeed.
  EXPECT_FALSE(DeleteObject(pen)) << "already deleted";
  DeleteDC(first);
  EXPECT_TRUE(CHObject::IsValid(pen));
  SelectObject(second, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(CHObject::IsValid(pen));
  DeleteDC(second);
}

TEST(DeleteObject, RefusesObjectsRetainedElsewhereAndOtherHandles) {
  const HIMAGELIST list = ImageList_Create(4, 4, 0, 1, 1);
  const HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 4, 4);
  ASSERT_EQ(ImageList_Add(list, bitmap, nullptr), 0);
  // Unlike selection into a DC, a hold by an image list makes the call fail and leaves no deletion
  // pending, so the bitmap has to be deleted again once the list is gone.
  EXPECT_FALSE(DeleteObject(bitmap)) << "the image list holds it";
  ImageList_Destroy(list);
  EXPECT_TRUE(DeleteObject(bitmap));
  const HDC dc = MemoryDC();
  EXPECT_FALSE(DeleteObject(dc)) << "a DC is deleted with DeleteDC";
  EXPECT_TRUE(CHObject::IsValid(dc));
  DeleteDC(dc);
}

TEST(GetObjectA, RecordsOfBitmapsAndBrushes) {
  // The negative height asks for a top-down bitmap. BITMAP reports the size without the sign, 20,
  // while the header inside DIBSECTION keeps -20.
  BitmapInfo info(7, -20, 32);
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bits, nullptr);
  DIBSECTION section{};
  ASSERT_EQ(GetObjectA(bitmap, sizeof(DIBSECTION), &section), static_cast<int>(sizeof(DIBSECTION)));
  EXPECT_EQ(section.dsBm.bmHeight, 20);
  EXPECT_EQ(section.dsBmih.biHeight, -20);
  EXPECT_EQ(section.dsBm.bmBits, bits);
  BITMAP record{};
  ASSERT_EQ(GetObjectA(bitmap, sizeof(BITMAP), &record), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(record.bmWidth, 7);
  // 7 pixels of 4 bytes make 28, already a multiple of four, so the row has no padding.
  EXPECT_EQ(record.bmWidthBytes, 28);
  EXPECT_EQ(GetObjectA(bitmap, 24, &record), 0) << "the 32-bit record's size";

  const HBRUSH brush = CreateSolidBrush(0x00ABCDEF);
  LOGBRUSH logical{};
  // A null buffer asks for the size needed instead of a copy.
  EXPECT_EQ(GetObjectA(brush, 0, nullptr), static_cast<int>(sizeof(LOGBRUSH)));
  ASSERT_EQ(GetObjectA(brush, sizeof(LOGBRUSH), &logical), static_cast<int>(sizeof(LOGBRUSH)));
  EXPECT_EQ(logical.lbColor, 0x00ABCDEFu);
  // 12 is the size of LOGBRUSH where lbHatch takes 4 bytes; a size that does not fit this build's
  // record is answered with 0.
  EXPECT_EQ(GetObjectA(brush, 12, &logical), 0);
  const HPEN pen = CreatePen(PS_SOLID, 1, 0);
  EXPECT_EQ(GetObjectA(pen, sizeof(LOGBRUSH), &logical), 0);
  for (HGDIOBJ object : {HGDIOBJ(bitmap), HGDIOBJ(brush), HGDIOBJ(pen)}) DeleteObject(object);
  EXPECT_EQ(GetObjectA(bitmap, sizeof(BITMAP), &record), 0) << "a stale handle";
}

// The fields of a BITMAP record that the size cases compare.
struct BitmapShape {
  LONG width, height, rowBytes;
  WORD bitsPixel;
};

// Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
// returns one.
BitmapShape ShapeOf(HBITMAP bitmap) {
  BITMAP record{};
  EXPECT_EQ(GetObjectA(bitmap, sizeof record, &record), static_cast<int>(sizeof record));
  return BitmapShape{record.bmWidth, record.bmHeight, record.bmWidthBytes, record.bmBitsPixel};
}

TEST(BitmapCalls, SizesDepthsAndRows) {
  // A 0 x 0 request becomes a 1 x 1 bitmap of one bit, whereas 0 x 5 below raises only the width
  // and keeps 32 bits.
  const HBITMAP tiny = CreateCompatibleBitmap(nullptr, 0, 0);
  const HBITMAP column = CreateCompatibleBitmap(nullptr, 0, 5);
  const uint8_t bits[] = {0xFF, 0xC0, 0, 0, 0x80, 0};  // rows of 2 bytes, the first the bottom one
  // 10 pixels of one bit need 10 bits, rounded up to a 16-bit word: 2 bytes a row, 6 for the three
  // rows.
  const HBITMAP mono = CreateBitmap(10, 3, 1, 1, bits);
  const struct {
    const char* name;
    HBITMAP bitmap;
    BitmapShape shape;
  } cases[] = {
      {"compatible 0 x 0", tiny, {1, 1, 2, 1}},
      {"compatible 0 x 5", column, {1, 5, 4, 32}},
      {"CreateBitmap 10 x 3, 1 bit", mono, {10, 3, 2, 1}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const BitmapShape shape = ShapeOf(test.bitmap);
    EXPECT_EQ(shape.width, test.shape.width);
    EXPECT_EQ(shape.height, test.shape.height);
    EXPECT_EQ(shape.rowBytes, test.shape.rowBytes);
    EXPECT_EQ(shape.bitsPixel, test.shape.bitsPixel);
  }
  // The caller's rows are copied as they are, so its first row is the
  // bottom one of the bottom-up bitmap.
  BITMAP record{};
  GetObjectA(mono, sizeof record, &record);
  EXPECT_EQ(std::memcmp(record.bmBits, bits, sizeof bits), 0);
  std::array<uint32_t, 10> row{};
  for (HBITMAP made : {tiny, column, mono}) DeleteObject(made);

  BitmapInfo unacceptable(0, 5, 32);
  // Starts non-null so that the null found afterwards proves the failing call cleared it.
  void* bitsOut = &row;
  EXPECT_EQ(CreateDIBSection(nullptr, unacceptable.Get(), DIB_RGB_COLORS, &bitsOut, nullptr, 0), nullptr);
  EXPECT_EQ(bitsOut, nullptr);
}

TEST(BitmapCalls, DIBitmapsWithAndWithoutBitsAndColourTables) {
  BitmapInfo info(2, 1, 8);
  info.SetColour(1, 0x11, 0x22, 0x33);
  // Pixels with indices 1 and 0, then two bytes that pad the row to four.
  const uint8_t bits[] = {1, 0, 0, 0};
  const HBITMAP initialised = CreateDIBitmap(nullptr, &info.Get()->bmiHeader, CBM_INIT, bits, info.Get(), 0);
  // Without CBM_INIT the bits passed are ignored, so both pixels stay index 0 rather than 1 and 0.
  const HBITMAP empty = CreateDIBitmap(nullptr, &info.Get()->bmiHeader, 0, bits, info.Get(), 0);
  std::array<uint32_t, 2> row{};
  static_cast<CHBitmap*>(CHObject::FromHandle(initialised, kHandleBitmap))->ReadRowColours(0, row.data());
  EXPECT_EQ(row[0] & 0xFFFFFF, 0x112233u);
  static_cast<CHBitmap*>(CHObject::FromHandle(empty, kHandleBitmap))->ReadRowColours(0, row.data());
  EXPECT_EQ(row[0] & 0xFFFFFF, 0u) << "zero pixels, all-zero colour table";

  const HDC dc = MemoryDC();
  // SetDIBColorTable changes the table of the bitmap selected in the DC, so the selection has to
  // come first.
  SelectObject(dc, empty);
  // RGBQUAD runs blue, green, red, so the third byte makes this red. The pixels stay index 0 and
  // change colour through the table alone.
  const RGBQUAD red{0, 0, 0xFF, 0};
  EXPECT_EQ(SetDIBColorTable(dc, 0, 1, &red), 1u);
  static_cast<CHBitmap*>(CHObject::FromHandle(empty, kHandleBitmap))->ReadRowColours(0, row.data());
  EXPECT_EQ(row[0] & 0xFFFFFF, 0xFF0000u);
  DeleteDC(dc);
  DeleteObject(initialised);
  DeleteObject(empty);
}

TEST(ImageLists, AddRemoveAndQuery) {
  const HIMAGELIST list = ImageList_Create(16, 12, 0, 2, 2);
  const HBITMAP first = CreateCompatibleBitmap(nullptr, 16, 12), second = CreateCompatibleBitmap(nullptr, 16, 12);
  EXPECT_EQ(ImageList_Add(list, first, nullptr), 0);
  EXPECT_EQ(ImageList_AddMasked(list, second, 0xFF00FF), 1);
  EXPECT_EQ(ImageList_Add(nullptr, first, nullptr), -1);
  int width = 0, height = 0;
  ASSERT_TRUE(ImageList_GetIconSize(list, &width, &height));
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 12);
  EXPECT_FALSE(ImageList_GetIconSize(nullptr, &width, &height));
  IMAGEINFO info{};
  ASSERT_TRUE(ImageList_GetImageInfo(list, 1, &info));
  EXPECT_EQ(info.hbmImage, second);
  // The colour given to ImageList_AddMasked does not produce a mask bitmap.
  EXPECT_EQ(info.hbmMask, nullptr);
  EXPECT_FALSE(ImageList_GetImageInfo(list, 2, &info));
  EXPECT_FALSE(ImageList_Remove(list, 5));
  // Removing image 0 moves the later ones down, so the second bitmap is found at index 0 next.
  EXPECT_TRUE(ImageList_Remove(list, 0));
  ASSERT_TRUE(ImageList_GetImageInfo(list, 0, &info));
  EXPECT_EQ(info.hbmImage, second);
  // -1 removes all the images.
  EXPECT_TRUE(ImageList_Remove(list, -1));
  EXPECT_FALSE(ImageList_GetImageInfo(list, 0, &info));
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_TRUE(DeleteObject(first));
  EXPECT_TRUE(DeleteObject(second));
}

TEST(CursorCalls, SystemCursorsByIdOnly) {
  const HCURSOR wait = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(32514));
  ASSERT_NE(wait, nullptr);
  const HCURSOR arrow = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(32512));
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(32700)), nullptr);
  // The answer is not checked, because the previous cursor depends on what ran before this test.
  Wyndle::SetCursor(arrow);
  EXPECT_EQ(Wyndle::SetCursor(wait), arrow);
  EXPECT_EQ(Wyndle::SetCursor(arrow), wait);
  POINT where{-1, -1};
  EXPECT_TRUE(GetCursorPos(&where));
  EXPECT_FALSE(GetCursorPos(nullptr));
  EXPECT_TRUE(DestroyCursor(wait));
}

TEST(PaletteCalls, EntriesAndTheirCount) {
  // LOGPALETTE already contains one entry, so room for two more makes three.
  std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(bytes.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 3;
  logical->palPalEntry[2] = PALETTEENTRY{9, 8, 7, 0};
  const HPALETTE palette = CreatePalette(logical);
  PALETTEENTRY entries[3]{};
  // Copies entries 1 and 2, so entries[1] holds palette entry 2, whose red is 9. Starting at 2,
  // the same count would run past the end and answers 0.
  EXPECT_EQ(GetPaletteEntries(palette, 1, 2, entries), 2u);
  EXPECT_EQ(entries[1].peRed, 9);
  EXPECT_EQ(GetPaletteEntries(palette, 2, 2, entries), 0u);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
  const HDC dc = MemoryDC();
  EXPECT_NE(SelectPalette(dc, palette, FALSE), nullptr);
  EXPECT_EQ(RealizePalette(dc), 0u);
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(palette));
}

// A display whose gamma changes are carried out.
class AcceptingDisplay : public displayhost::DisplayController {
 public:
  bool SwitchToMode(CGDirectDisplayID, const displayhost::DisplayMode&) override { return true; }
  // The table is not kept here, so the ramp read back below cannot come from this class.
  bool SetTransfer(CGDirectDisplayID, const displayhost::TransferTable&) override { return true; }
  bool Fade(float, float, float, float) override { return true; }
};

TEST(GammaRamp, RoundTripsWithinOne) {
  AcceptingDisplay display;
  displayhost::SetDisplayController(&display);
  CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, new CDMModuleCG);
  CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
  std::array<WORD, 3 * 256> ramp{}, saved{}, back{};
  ASSERT_TRUE(GetDeviceGammaRamp(nullptr, saved.data()));
  // Times 257 spreads 0 to 255 over 0 to 65535, and each block of 256 is scaled by one, two or
  // three thirds: entry 255 is 21845 and entry 767 is 65535. Differing blocks would expose swapped
  // channels.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<WORD>((i % 256) * 257 * (i / 256 + 1) / 3);
  ASSERT_TRUE(SetDeviceGammaRamp(nullptr, ramp.data()));
  ASSERT_TRUE(GetDeviceGammaRamp(nullptr, back.data()));
  for (size_t i = 0; i < ramp.size(); ++i) EXPECT_NEAR(back[i], ramp[i], 1) << i;
  // Has to come before the module is removed, since the gamma calls fail without one.
  SetDeviceGammaRamp(nullptr, saved.data());
  EXPECT_FALSE(GetDeviceGammaRamp(nullptr, nullptr));
  CDisplayManager::RemoveDMModule(kCDMModuleTypeCoreGraphics);
  // The controller is a local object, so the pointer to it must not outlive this test.
  displayhost::SetDisplayController(nullptr);
  EXPECT_FALSE(GetDeviceGammaRamp(nullptr, back.data())) << "no display module";
}

}  // namespace
