/*
 * Builds 256-entry palettes in which the system's static colours frame the game's own.
 * palCreateGamePaletteFromModule finds the bitmap resource and passes its header to
 * palCreateGamePalette, which takes a table from palCopySystemPalette, lays the bitmap's colours
 * over the middle with palColorsFromDIB and has palCreateCustomPalette make the GDI palette. The
 * table is only a working copy, released before the return, while the palette handle passes to the
 * caller. The overlay's result is not tested, so a null bitmap still gives a palette.
 */
#include "pal.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinGDIObjects.h"
#include "WinResources.h"
#include "WinWindowCalls.h"
#include "game_memory.h"

namespace {

constexpr int kEntries = 256;
constexpr int kStaticsAtEachEnd = 10;
constexpr WORD kPaletteVersion = 0x300;

// The system palette's standard static colours (red, green, blue): the
// first ten and the last ten entries.
constexpr BYTE kStandardStatics[2 * kStaticsAtEachEnd][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

bool isStaticEntry(int index) { return index < kStaticsAtEachEnd || index >= kEntries - kStaticsAtEachEnd; }

PALETTEENTRY standardStatic(int index) {
  // The last ten entries follow the first ten in the table: index 246 reads row 246 - 236 = 10,
  // and 255 reads row 19.
  const BYTE* rgb = kStandardStatics[index < kStaticsAtEachEnd ? index : index - (kEntries - 2 * kStaticsAtEachEnd)];
  return PALETTEENTRY{rgb[0], rgb[1], rgb[2], 0};
}

// The system palette's entries, the unreported ones standard.
std::vector<PALETTEENTRY> systemEntries(HDC dc, int count) {
  std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(count));
  const UINT reported = GetSystemPaletteEntries(dc, 0, static_cast<UINT>(count), entries.data());
  // A device without a palette reports 0 entries, so the loop then supplies all twenty statics;
  // unreported entries between them keep the vector's zeroes.
  for (int i = static_cast<int>(reported); i < kEntries; ++i) {
    if (isStaticEntry(i)) entries[static_cast<std::size_t>(i)] = standardStatic(i);
  }
  return entries;
}

}  // namespace

RGBQUAD* palCopySystemPalette(int count) {
  // The loops here and in systemEntries run to 256 whatever the count, so a smaller table would be
  // overrun.
  if (count < kEntries) return nullptr;
  const HWND desktop = GetDesktopWindow();
  const HDC dc = GetDC(desktop);
  if (dc == nullptr) return nullptr;
  auto* table = static_cast<RGBQUAD*>(memAlloc_rel(static_cast<std::size_t>(count) * sizeof(RGBQUAD), 0));
  if (table != nullptr) {
    const std::vector<PALETTEENTRY> entries = systemEntries(dc, count);
    for (int i = 0; i < kEntries; ++i) {
      if (!isStaticEntry(i)) continue;
      const PALETTEENTRY& entry = entries[static_cast<std::size_t>(i)];
      table[i] = RGBQUAD{entry.peBlue, entry.peGreen, entry.peRed, 0};
    }
  }
  ReleaseDC(desktop, dc);
  return table;
}

int palColorsFromDIB(const BITMAPINFOHEADER* dib, RGBQUAD* table, int first, int last) {
  if (dib == nullptr) {
    MessageBoxA(nullptr, "NULL pDIB in palColorsFromDIB", "pal", MB_OK);
    return 0;
  }
  if (table == nullptr) return 0;
  // An empty range is accepted before the depth is looked at, so first 5 with last 4 answers 1
  // even for a 24-bit DIB.
  if (first > last) return 1;
  if (dib->biBitCount != 8 || first < 0 || last >= kEntries) return 0;
  const auto* colors = reinterpret_cast<const RGBQUAD*>(dib + 1);
  // Both ends are included: 10..245 copies 236 entries, 944 bytes.
  std::memcpy(table + first, colors + first, static_cast<std::size_t>(last - first + 1) * sizeof(RGBQUAD));
  return 1;
}

HPALETTE palCreateCustomPalette(const RGBQUAD* table, int first, int last) {
  if (table == nullptr) return nullptr;
  // LOGPALETTE declares a single entry, so the size is counted from where its array starts: 4 +
  // 256 * 4 = 1028 bytes.
  const std::size_t bytes = offsetof(LOGPALETTE, palPalEntry) + kEntries * sizeof(PALETTEENTRY);
  auto* logical = static_cast<LOGPALETTE*>(memAlloc_rel(bytes, 0));
  if (logical == nullptr) return nullptr;
  logical->palVersion = kPaletteVersion;
  logical->palNumEntries = kEntries;
  // The entries run on past the record's one declared entry.
  auto* entries = reinterpret_cast<PALETTEENTRY*>(reinterpret_cast<std::uint8_t*>(logical) +
                                                  offsetof(LOGPALETTE, palPalEntry));
  for (int i = 0; i < kEntries; ++i) {
    // PC_NOCOLLAPSE asks for a system palette slot of its own instead of a match with a colour
    // already there; the entries outside the range may be matched.
    const BYTE flags = i >= first && i <= last ? PC_NOCOLLAPSE : 0;
    entries[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, flags};
  }
  const HPALETTE palette = CreatePalette(logical);
  // CreatePalette copies the entries, so the block goes back whether or not a palette was made.
  memFree_rel(logical);
  return palette;
}

HPALETTE palCreateGamePaletteFromModule(HINSTANCE module) {
  const HRSRC resource = FindResourceA(module, "PAL", RT_BITMAP);
  const HGLOBAL loaded = LoadResource(module, resource);
  // The colours are copied while the resource is still held, so the palette does not depend on it
  // afterwards.
  const HPALETTE palette = palCreateGamePalette(static_cast<const BITMAPINFOHEADER*>(LockResource(loaded)));
  FreeResource(loaded);
  FreeResource(resource);
  return palette;
}

HPALETTE palCreateGamePalette(const BITMAPINFOHEADER* palBitmap) {
  RGBQUAD* table = palCopySystemPalette(kEntries);
  if (table == nullptr) return nullptr;
  palColorsFromDIB(palBitmap, table, kGamePaletteFirst, kGamePaletteLast);
  const HPALETTE palette = palCreateCustomPalette(table, kGamePaletteFirst, kGamePaletteLast);
  memFree_rel(table);
  return palette;
}
