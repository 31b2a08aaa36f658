/*
 * Tests a surface's pixel memory apart from any device: how it is sized, locked, marked as touched
 * and converted. An Init call or the memory constructor fixes format and size first, and
 * everything later depends on that. LockRect hands out a pointer into the memory and, unless told
 * otherwise, adds the locked part to the touched rectangle. The image buffer calls decode the same
 * memory to 32-bit colours, and CompressImage goes the other way.
 */
#include "VxnDirect3DSurface.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vexilon {
namespace {

struct SizeRow {
  const char* name;
  VxnSurfaceFormat format;
  uint32_t width, height;
  uint32_t storedWidth, storedHeight, rowBytes;
  size_t memory;
};

// DXT memory is counted in 4x4 blocks. A 6x6 DXT1 surface has two blocks a side, so a row is 2 * 8
// = 16 bytes and the whole is 32, yet its stored size stays 6x6. Only sides below 4 are raised, as
// 2x2 to 4x4. Plain rows are not padded: 7 pixels of R5G6B5 take 14 bytes.
TEST(Surface, SizesByFormat) {
  const SizeRow rows[] = {
      {"1x1 DXT1 is a 4x4 block", kVxnFormatDXT1, 1, 1, 4, 4, 8, 8},
      {"2x2 DXT1", kVxnFormatDXT1, 2, 2, 4, 4, 8, 8},
      {"64x64 DXT5", kVxnFormatDXT5, 64, 64, 64, 64, 256, 4096},
      {"6x6 DXT1 has whole blocks", kVxnFormatDXT1, 6, 6, 6, 6, 16, 32},
      {"A8R8G8B8 width 10", kVxnFormatA8R8G8B8, 10, 3, 10, 3, 40, 120},
      {"R5G6B5 7x5", kVxnFormatR5G6B5, 7, 5, 7, 5, 14, 70},
      {"0x0", kVxnFormatA8R8G8B8, 0, 0, 0, 0, 0, 0},
      {"unknown format has no memory", kVxnFormatUnknown, 64, 64, 64, 64, 0, 0},
      {"YUY2 is not sized", kVxnFormatYUY2, 8, 8, 8, 8, 0, 0},
  };
  for (const SizeRow& row : rows) {
    SCOPED_TRACE(row.name);
    VxnDirect3DSurface surface;
    // Formats without a known size are accepted as well; they just get no memory.
    ASSERT_TRUE(surface.InitImageSurface(row.width, row.height, 0, row.format, false));
    EXPECT_EQ(surface.GetWidth(), row.storedWidth);
    EXPECT_EQ(surface.GetHeight(), row.storedHeight);
    EXPECT_EQ(surface.GetBytesPerRow(), row.rowBytes);
    EXPECT_EQ(surface.GetBufferSize(), row.memory);
    EXPECT_EQ(surface.GetSurfaceType(), kVxnSurfaceImage);
  }
}

// Image and buffer surfaces take different formats: D24S8 is refused as an image, A8R8G8B8 as a
// buffer. Sides over the limit are refused before they can enter the size calculation. A refusal
// leaves no memory behind, and the same object can still be initialised afterwards.
TEST(Surface, RefusedInitialisations) {
  VxnDirect3DSurface surface;
  EXPECT_FALSE(surface.InitImageSurface(16, 16, 0, kVxnFormatD24S8, false));
  EXPECT_FALSE(surface.InitImageSurface(kMaxSurfaceSide + 1, 4, 0, kVxnFormatA8R8G8B8, false));
  EXPECT_FALSE(surface.InitImageSurface(4, 0x80000000u, 0, kVxnFormatDXT5, false));
  EXPECT_EQ(surface.GetBufferSize(), 0u);
  EXPECT_FALSE(surface.InitBufferSurface(16, 16, kVxnFormatA8R8G8B8));
  ASSERT_TRUE(surface.InitBufferSurface(16, 16, kVxnFormatD24S8));
  EXPECT_TRUE(surface.SurfaceIsDepthStencil());
  EXPECT_TRUE(surface.Touched());
  VxnDirect3DSurface indices;
  ASSERT_TRUE(indices.InitBufferSurface(16, 1, kVxnFormatIndex16));
  // Index data is accepted as a buffer, but it is neither an image nor a depth surface.
  EXPECT_EQ(indices.GetSurfaceType(), kVxnSurfaceNone);
}

// The whole render target counts as touched from the start, although there is no memory of its own
// that could have been written.
TEST(Surface, RenderTargetStartsTouchedWithoutMemory) {
  VxnDirect3DSurface surface;
  ASSERT_TRUE(surface.InitImageSurface(32, 16, 0, kVxnFormatX8R8G8B8, true));
  EXPECT_TRUE(surface.SurfaceIsBackBuffer());
  EXPECT_TRUE(surface.Touched());
  EXPECT_EQ(surface.TouchedRect().size.width, 32);
  EXPECT_EQ(surface.GetBufferSize(), 0u);
}

// The rectangle is left, top, right, bottom with the last two exclusive. It is used only if
// withRect is set; otherwise a null pointer asks for the whole surface.
struct LockCase {
  const char* name;
  VxnSurfaceFormat format;
  uint32_t width, height;
  bool withRect;
  RECT rect;
  DWORD flags;
  HRESULT result;
  // The top row times the row length plus the left pixel times its size: 3 * 40 + 2 * 4 = 128 for
  // the rectangle used below.
  ptrdiff_t offset;  // of pBits from the memory start
  bool touched;
};

TEST(Surface, LockRect) {
  const LockCase cases[] = {
      {"whole surface", kVxnFormatA8R8G8B8, 10, 10, false, {}, 0, D3D_OK, 0, true},
      {"rectangle", kVxnFormatA8R8G8B8, 10, 10, true, {2, 3, 5, 6}, 0, D3D_OK, 3 * 40 + 2 * 4, true},
      {"read only", kVxnFormatA8R8G8B8, 10, 10, true, {2, 3, 5, 6}, D3DLOCK_READONLY, D3D_OK, 128, false},
      {"no dirty update", kVxnFormatA8R8G8B8, 10, 10, false, {}, D3DLOCK_NO_DIRTY_UPDATE, D3D_OK, 0, false},
      {"outside", kVxnFormatA8R8G8B8, 10, 10, true, {5, 5, 11, 6}, 0, D3DERR_INVALIDCALL, 0, false},
      {"negative", kVxnFormatA8R8G8B8, 10, 10, true, {-2, 0, 3, 3}, 0, D3DERR_INVALIDCALL, 0, false},
      {"inverted", kVxnFormatA8R8G8B8, 10, 10, true, {6, 6, 2, 2}, 0, D3DERR_INVALIDCALL, 0, false},
      {"huge", kVxnFormatA8R8G8B8, 10, 10, true, {0, 0, 0x7FFFFFFF, 2}, 0, D3DERR_INVALIDCALL, 0, false},
      {"DXT part", kVxnFormatDXT1, 8, 8, true, {0, 0, 4, 4}, 0, D3DERR_INVALIDCALL, 0, false},
      {"DXT 2x2 raised to the whole 4x4", kVxnFormatDXT1, 4, 4, true, {0, 0, 2, 2}, 0, D3D_OK, 0, true},
      {"unknown format", kVxnFormatUnknown, 4, 4, false, {}, 0, D3DERR_INVALIDCALL, 0, false},
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.name);
    VxnDirect3DSurface surface;
    ASSERT_TRUE(surface.InitImageSurface(c.width, c.height, 0, c.format, false));
    // The odd start values make sure that a pitch or pointer left unfilled by a successful lock
    // cannot pass.
    D3DLOCKED_RECT locked{-1, nullptr};
    EXPECT_EQ(surface.LockRect(&locked, c.withRect ? &c.rect : nullptr, c.flags), c.result);
    // This is checked for refused locks as well, since a failed call must not mark anything as
    // changed.
    EXPECT_EQ(surface.Touched(), c.touched);
    if (c.result != D3D_OK) continue;
    EXPECT_EQ(locked.Pitch, static_cast<INT>(surface.GetBytesPerRow()));
    EXPECT_EQ(static_cast<uint8_t*>(locked.pBits) - static_cast<uint8_t*>(surface.GetBufferData(0)), c.offset);
  }
}

TEST(Surface, DepthLocksRefused) {
  VxnDirect3DSurface d24;
  ASSERT_TRUE(d24.InitBufferSurface(8, 8, kVxnFormatD24S8));
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(d24.LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  VxnDirect3DSurface d16;
  ASSERT_TRUE(d16.InitBufferSurface(8, 8, kVxnFormatD16));
  EXPECT_EQ(d16.LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL) << "no pixel memory";
}

TEST(Surface, TouchedRectanglesUniteAndFeedTheOwnersMask) {
  VxnDirect3DSurface surface;
  ASSERT_TRUE(surface.InitImageSurface(10, 10, 0, kVxnFormatA8R8G8B8, false));
  uint32_t mask = 0;
  // The surface sets and clears bit 3 of this mask through the pointer, so the owner can see which
  // of its surfaces changed.
  surface.SetTextureSurfaceTouchedPtr(&mask, 3);
  D3DLOCKED_RECT locked{};
  const RECT first{2, 3, 5, 6};
  const RECT second{7, 1, 8, 2};
  ASSERT_EQ(surface.LockRect(&locked, &first, 0), D3D_OK);
  EXPECT_EQ(mask, 8u);
  // The second lock succeeds without an unlock in between, and its rectangle is joined to the
  // first.
  ASSERT_EQ(surface.LockRect(&locked, &second, 0), D3D_OK);
  const CGRect touched = surface.TouchedRect();
  // The union runs from the smallest left and top to the largest right and bottom: x from 2 to 8
  // and y from 1 to 6, hence 6 by 5. It also covers pixels that neither lock asked for.
  EXPECT_EQ(touched.origin.x, 2);
  EXPECT_EQ(touched.origin.y, 1);
  EXPECT_EQ(touched.size.width, 6);
  EXPECT_EQ(touched.size.height, 5);
  surface.SetTouched(false);
  EXPECT_EQ(mask, 0u);
  EXPECT_FALSE(surface.Touched());
}

TEST(Surface, MemoryConstructorCopiesRowsAndDecodes) {
  // Two rows of 3 R5G6B5 pixels with a 4-byte gap after each.
  const uint16_t rows[2][5] = {{0xF800, 0x07E0, 0x001F, 0xDEAD, 0xBEEF}, {0xFFFF, 0x0000, 0xF800, 0xDEAD, 0xBEEF}};
  // Three pixels take 6 bytes, but the rows lie 10 bytes apart and the surface keeps that row
  // length. Had the gap been ignored, the second row would start at 0xDEAD instead of the white
  // pixel expected at (0, 1).
  VxnDirect3DSurface surface(rows, 3, 2, 10, kVxnFormatR5G6B5);
  EXPECT_EQ(surface.GetBytesPerRow(), 10u);
  const CImageBuffer* image = surface.GetImageBuffer();
  ASSERT_NE(image, nullptr);
  // Colours as the image buffer reads R5G6B5 (its alpha is the buffer's own
  // business).
  EXPECT_EQ(image->GetPixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(image->GetPixel(2, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(image->GetPixel(0, 1) & 0xFFFFFF, 0xFFFFFFu);
}

// The expanded picture is kept under the palette's id. Asking again with id 5 returns the old
// colours even though entry 1 has changed; only the last argument forces a new expansion. A caller
// that edits a palette in place must therefore pass true.
TEST(Surface, PalettedExpansionReusesItsPalette) {
  const uint8_t indices[4] = {0, 1, 2, 1};
  VxnDirect3DSurface surface(indices, 2, 2, 0, kVxnFormatP8);
  EXPECT_EQ(surface.GetImageBuffer()->GetPixel(1, 1), 0xFFFFFFFFu) << "white before any palette";
  std::vector<uint32_t> palette(256, 0);
  palette[1] = 0xFF112233;
  EXPECT_EQ(surface.GetUpdatedPalettedImageBuffer(5, palette.data(), false)->GetPixel(1, 0), 0xFF112233u);
  EXPECT_TRUE(surface.CurrentlyUsingPaletteUniqueId(5));
  palette[1] = 0xFF445566;
  EXPECT_EQ(surface.GetUpdatedPalettedImageBuffer(5, palette.data(), false)->GetPixel(1, 0), 0xFF112233u);
  EXPECT_EQ(surface.GetUpdatedPalettedImageBuffer(5, palette.data(), true)->GetPixel(1, 0), 0xFF445566u);
}

TEST(Surface, CompressAndDecompress) {
  VxnDirect3DSurface surface;
  ASSERT_TRUE(surface.InitImageSurface(6, 6, 0, kVxnFormatDXT5, false));
  // Tightly packed rows: 6 pixels of 4 bytes make the 24 passed below, and the R5G6B5 call passes
  // 12 for 2 bytes each.
  std::vector<uint32_t> picture(36, 0x80FF0000);
  surface.CompressImage(picture.data(), 24, kVxnFormatA8R8G8B8, 6, 6);
  const CImageBuffer* image = surface.GetImageBuffer();
  ASSERT_NE(image, nullptr);
  // Pixel (5, 5) lies in the last block, which the 6x6 picture fills only in part. DXT5 stores
  // alpha end points in 8 bits, so an even 0x80 survives exactly. Colour end points have just 5
  // bits of red, so a small loss is allowed.
  EXPECT_EQ(image->GetPixel(5, 5) >> 24, 0x80u);
  EXPECT_GE((image->GetPixel(5, 5) >> 16) & 0xFF, 252u);

  std::vector<uint8_t> before(static_cast<uint8_t*>(surface.GetBufferData(0)),
                              static_cast<uint8_t*>(surface.GetBufferData(0)) + surface.GetBufferSize());
  // CompressImage's result is not looked at here; comparing the bytes before and after is how the
  // test sees that nothing was written.
  surface.CompressImage(picture.data(), 12, kVxnFormatR5G6B5, 6, 6);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), static_cast<uint8_t*>(surface.GetBufferData(0))))
      << "an R5G6B5 source encodes nothing";
}

}  // namespace
}  // namespace Vexilon
