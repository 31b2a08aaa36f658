// Glyph bitmaps made with GetGlyphOutlineA and their cache: six lists,
// each keyed by the context font's height and the matrix, with one entry
// per character code 0-255.
#include "ctt_internal.h"

#include <cstring>
#include <vector>

#include "ctt_main.h"
#include "dib.h"
#include "WinMemory.h"
#include "WinText.h"

namespace {

// Six lists serve at most six pairs of font height and matrix. Once all are taken, glyphs of a
// further pair stay uncached until cttFreeCache empties the slots.
constexpr int kCacheLists = 6;
constexpr UINT kCachedCharacters = 256;

// The cache owns the glyph. Null means the character has not been stored yet. The metrics are kept
// beside it because a cache hit makes no glyph call that could supply them.
struct CachedGlyph {
  BITMAPINFOHEADER* glyph;
  GLYPHMETRICS metrics;
};

struct CacheList {
  LONG fontHeight;
  MAT2 matrix;
  CachedGlyph entries[kCachedCharacters];
};

// Each list is one zero-filled moveable block, locked once while it lives.
HGLOBAL ttc_index[kCacheLists] = {};
// Runs parallel to ttc_index: a slot's pointer may be used while its handle there is not null, so
// both are set and cleared together.
CacheList* gLockedLists[kCacheLists] = {};
// The glyph most recently stored in or fetched from the cache.
BITMAPINFOHEADER* ttc_last_pdib = nullptr;

CacheList* ListAt(int slot) { return gLockedLists[slot]; }

// A bytewise comparison is enough because MAT2 is eight 16-bit fields with no padding between
// them.
bool SameMatrix(const MAT2& a, const MAT2& b) { return std::memcmp(&a, &b, sizeof(MAT2)) == 0; }

LONG FontHeightOf(HDC dc) {
  TEXTMETRICA metrics{};
  return GetTextMetricsA(dc, &metrics) ? metrics.tmHeight : 0;
}

CacheList* FindList(LONG fontHeight, const MAT2& matrix) {
  for (int slot = 0; slot < kCacheLists; ++slot) {
    if (ttc_index[slot] == nullptr) continue;
    CacheList* list = ListAt(slot);
    if (list->fontHeight == fontHeight && SameMatrix(list->matrix, matrix)) return list;
  }
  return nullptr;
}

// A new list in the first free slot; null when all six are taken or the
// block cannot be had.
CacheList* NewList(LONG fontHeight, const MAT2& matrix) {
  for (int slot = 0; slot < kCacheLists; ++slot) {
    if (ttc_index[slot] != nullptr) continue;
    // GHND zero-fills the block, so the entries start with a null glyph, which getBitmap reads as
    // not cached.
    ttc_index[slot] = GlobalAlloc(GHND, sizeof(CacheList));
    if (ttc_index[slot] == nullptr) return nullptr;
    CacheList* list = gLockedLists[slot] = static_cast<CacheList*>(GlobalLock(ttc_index[slot]));
    list->fontHeight = fontHeight;
    list->matrix = matrix;
    return list;
  }
  return nullptr;
}

// Searches by pointer through the entries of the lists in use, since a glyph itself carries no
// mark of who owns it.
bool HeldByCache(const BITMAPINFOHEADER* glyph) {
  for (int slot = 0; slot < kCacheLists; ++slot) {
    if (ttc_index[slot] == nullptr) continue;
    for (const CachedGlyph& entry : ListAt(slot)->entries) {
      if (entry.glyph == glyph) return true;
    }
  }
  return false;
}

void cacheBitmap(LONG fontHeight, const MAT2& matrix, UINT character, BITMAPINFOHEADER* glyph,
                const GLYPHMETRICS& metrics) {
  // Set before the early returns below, so it can also point to a glyph that no list took.
  // freeCachedDib clears it in that case.
  ttc_last_pdib = glyph;
  if (character >= kCachedCharacters) return;
  CacheList* list = FindList(fontHeight, matrix);
  if (list == nullptr) list = NewList(fontHeight, matrix);
  if (list == nullptr) return;
  CachedGlyph& entry = list->entries[character];
  // A different glyph already stored under this code is freed before it is overwritten. The
  // pointer comparison keeps a glyph stored a second time from being deleted while the entry still
  // refers to it.
  if (entry.glyph != nullptr && entry.glyph != glyph) dibDelete(entry.glyph);
  entry = CachedGlyph{glyph, metrics};
}

// Glyph rows come from the glyph call top row first; the DIB keeps its
// bottom row first.
void StoreRowsUpright(BITMAPINFOHEADER* glyph, const std::vector<std::uint8_t>& rows) {
  const auto stride = static_cast<std::size_t>(dibRowStride(1, glyph->biWidth));
  const auto height = static_cast<std::size_t>(glyph->biHeight);
  std::uint8_t* bottom = dibPixelBase(glyph);
  // With a height of 3, source row 0 goes to DIB row 2, row 1 stays in place and row 2 goes to row
  // 0.
  for (std::size_t y = 0; y < height; ++y) std::memcpy(bottom + (height - 1 - y) * stride, rows.data() + y * stride, stride);
}

BITMAPINFOHEADER* makeLetterBitmap(HDC dc, UINT character, const MAT2& matrix, GLYPHMETRICS& metrics) {
  const MAT2 upright = ctt::UprightMatrix(matrix);
  // With no buffer the call fills the metrics and returns the byte count the bitmap needs, which
  // sizes the DIB and the buffer below.
  const DWORD size = GetGlyphOutlineA(dc, character, GGO_BITMAP, &metrics, 0, nullptr, &upright);
  if (size == GDI_ERROR) return nullptr;
  const auto width = static_cast<std::int32_t>(metrics.gmBlackBoxX);
  const auto height = static_cast<std::int32_t>(metrics.gmBlackBoxY);
  // The rows are later copied stride by stride, so the byte count must match the DIB's layout
  // exactly: a 10 x 12 box has 4-byte rows and needs 48 bytes.
  if (size != 0 && size != dibRowStride(1, width) * static_cast<std::uint64_t>(height)) return nullptr;
  BITMAPINFOHEADER* glyph = dibCreateWithColors(width, height, 1);
  if (glyph == nullptr) return nullptr;
  dibColorTable(glyph)[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
  // A size of 0 means there is no bitmap to fetch, as for a space. The glyph still counts as made
  // and its metrics stay valid.
  if (size == 0) return glyph;
  std::vector<std::uint8_t> rows(size);
  // The second call's metrics go to a throwaway record, so the caller keeps those of the first
  // call, from which the DIB was sized.
  GLYPHMETRICS again{};
  if (GetGlyphOutlineA(dc, character, GGO_BITMAP, &again, size, rows.data(), &upright) != size) {
    dibDelete(glyph);
    return nullptr;
  }
  StoreRowsUpright(glyph, rows);
  return glyph;
}

}  // namespace

MAT2 ctt::UprightMatrix(const MAT2& matrix) {
  MAT2 upright = matrix;
  // For a vertical scale of 1.0 the renderer's matrix holds -1 here with a zero fraction, and the
  // result is 1. The fraction is left as it is.
  upright.eM22.value = static_cast<short>(-upright.eM22.value);
  return upright;
}

BITMAPINFOHEADER* ctt::getBitmap(HDC dc, UINT character, const MAT2& matrix, GLYPHMETRICS& metrics) {
  const LONG fontHeight = FontHeightOf(dc);
  // The code indexes a 256-entry array, so larger codes must skip the lookup and are made anew on
  // each call.
  if (character < kCachedCharacters) {
    if (const CacheList* list = FindList(fontHeight, matrix); list != nullptr) {
      const CachedGlyph& entry = list->entries[character];
      if (entry.glyph != nullptr) {
        metrics = entry.metrics;
        return ttc_last_pdib = entry.glyph;
      }
    }
  }
  BITMAPINFOHEADER* glyph = makeLetterBitmap(dc, character, matrix, metrics);
  // Stored under the matrix as passed in, not the upright one, because FindList compares against
  // the same form.
  if (glyph != nullptr) cacheBitmap(fontHeight, matrix, character, glyph, metrics);
  return glyph;
}

// Callers can release whatever getBitmap returned without knowing whether it was cached: a held
// glyph stays for later hits, another is deleted here.
void ctt::freeCachedDib(BITMAPINFOHEADER* glyph) {
  if (glyph == nullptr || HeldByCache(glyph)) return;
  if (glyph == ttc_last_pdib) ttc_last_pdib = nullptr;
  dibDelete(glyph);
}

// Pointers to cached glyphs obtained earlier from getBitmap are dead after this call.
void cttFreeCache() {
  for (int slot = 0; slot < kCacheLists; ++slot) {
    if (ttc_index[slot] == nullptr) continue;
    for (CachedGlyph& entry : gLockedLists[slot]->entries) dibDelete(entry.glyph);
    GlobalUnlock(ttc_index[slot]);
    GlobalFree(ttc_index[slot]);
    // Clearing both arrays marks the slot free, so NewList can use it again for another height and
    // matrix.
    ttc_index[slot] = nullptr;
    gLockedLists[slot] = nullptr;
  }
  ttc_last_pdib = nullptr;
}
