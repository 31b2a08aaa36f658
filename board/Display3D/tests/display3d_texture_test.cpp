// Textures shared by name through the cache, GDI surfaces uploaded in the
// three forms, and render targets read back as 24-bit bitmaps.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "D3D8DeviceTypes.h"
#include "DirectXResults.h"
#include "VxnDrawFormats.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinText.h"
#include "chess_set_files.h"
#include "dib.h"
#include "display3d_test_support.h"
#include "image_test_support.h"
#include "pixel_converters.h"
#include "reference_scene.h"

namespace {

using namespace Vexilon;

// A GDI colour of this system: red in bits 16-23.
constexpr COLORREF ColourRef(unsigned red, unsigned green, unsigned blue) { return red << 16 | green << 8 | blue; }
using scenetest::Display3DTest;
using scenetest::Rules;

// Release returns the count that is left, so a matched AddRef and Release read it without changing
// it. The object must still be alive, and the number includes any reference the caller holds.
ULONG References(Wyndle::IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// The texel (x, y) of level 0 of an A8R8G8B8 texture, 0xAARRGGBB.
std::uint32_t Texel(IDirect3DTexture8* texture, int x, int y) {
  D3DLOCKED_RECT locked{};
  // A failed lock gives a marker value that none of the expected texels equals, so the comparison
  // fails instead of reading through a null pointer.
  if (texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0xDEADBEEF;
  std::uint32_t texel = 0;
  // Rows are Pitch bytes apart, which may be more than four times the width, so the row offset
  // must not be worked out from the width. Four bytes per texel holds only for 32-bit formats, not
  // for the DXT ones.
  std::memcpy(&texel, static_cast<const unsigned char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
  texture->UnlockRect(0);
  return texel;
}

class TextureTest : public scenetest::SceneFilesTest {};

TEST_F(TextureTest, NamesThatDifferOnlyInCaseShareOneCacheEntryFreedWithTheLastObject) {
  QUORVIN_REQUIRE_OPENGL();
  if (!imagetest::HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  ASSERT_EQ(Display3D::Init(), 1);
  // Only wood.dds exists, while the objects ask for wood.bmp, so the load also depends on the .dds
  // name being tried.
  Magick("-size 32x32 gradient:red-blue -define dds:compression=dxt1", "wood.dds");
  auto* first = new Display3D::Texture_IMP("wood.bmp");
  auto* second = new Display3D::Texture_IMP("WOOD.BMP");
  IDirect3DTexture8* texture = first->GetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(second->GetTexture(), texture);
  EXPECT_EQ(Display3D::Texture_IMP::CachedReferences("wood.bmp"), 2);
  EXPECT_EQ(References(texture), 3u) << "the cache's and the two objects'";
  // The case's own reference keeps the pointer usable after the cache lets go. It makes the count
  // 4, so after the first delete it is 3 again, and after the second, which also drops the cache's
  // reference, only this one is left for the final Release to bring to 0.
  texture->AddRef();
  delete first;
  EXPECT_EQ(Display3D::Texture_IMP::CachedReferences("wood.bmp"), 1);
  EXPECT_EQ(References(texture), 3u);
  delete second;
  EXPECT_EQ(Display3D::Texture_IMP::CachedReferences("wood.bmp"), 0);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(TextureTest, ADdsFileIsTriedFirstAndOtherDataGivesNoTexture) {
  QUORVIN_REQUIRE_OPENGL();
  if (!imagetest::HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  ASSERT_EQ(Display3D::Init(), 1);
  // Red here and blue in a.b.bmp show which file was read: asking for a.b.bmp must give red. The
  // second dot checks that only the last extension is replaced, giving a.b.dds and not a.dds.
  WriteDDS("a.b.dds", 0xFFFF0000);
  WriteDDS("a.b.bmp", 0xFF0000FF);        // DDS data under the BMP name
  WriteDDS("only.bmp", 0xFF00FF00);       // no only.dds beside it
  WriteDDS("plank", 0xFFFFFF00);          // no extension: tried as it is
  // The texels of a DXT5 texture are compressed blocks that Texel cannot read, so the table only
  // asks whether this one loads.
  Magick("-size 8x8 xc:red -define dds:compression=dxt5", "shiny.dds");
  Magick("-size 8x8 xc:red -alpha set -define dds:compression=none -define dds:mipmaps=0", "plain.dds");
  // Real BMP data with no picture.dds beside it, so the name is found but its contents must be
  // refused.
  Magick("-size 8x8 xc:red", "picture.bmp");
  const struct {
    const char* name;
    bool loads;
    std::uint32_t texel;  // 0: not looked at
  } cases[] = {
      {"a.b.bmp", true, 0xFFFF0000},  {"only.bmp", true, 0xFF00FF00}, {"plank", true, 0xFFFFFF00},
      {"shiny.dds", true, 0},          {"plain.dds", true, 0xFFFF0000}, {"picture.bmp", false, 0},
      {"missing.bmp", false, 0},       {"", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Display3D::Texture_IMP texture(c.name);
    EXPECT_EQ(texture.GetTexture() != nullptr, c.loads);
    if (c.texel != 0 && texture.GetTexture() != nullptr) {
      EXPECT_EQ(Texel(texture.GetTexture(), 1, 1), c.texel);
    }
  }
}

TEST_F(TextureTest, NamesTooLongForAPathGiveNoTexture) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  WriteDDS(std::string(200, 'w') + ".dds", 0xFFFF0000);
  // The shortest, 258, is still within Windows' MAX_PATH of 260 by itself, but not with the 16
  // characters of the textures folder in front: 274. The longest is a gigabyte of name, far beyond
  // any fixed path buffer.
  for (const std::size_t length : {std::size_t{258}, std::size_t{300}, std::size_t{1} << 30}) {
    SCOPED_TRACE(length);
    // Leaves room for the four characters of the extension, so the whole name has the length under
    // test: 254 + 4 = 258.
    std::string name(length - 4, 'w');
    name += ".bmp";
    Display3D::Texture_IMP texture(name.c_str());
    EXPECT_EQ(texture.GetTexture(), nullptr);
  }
  // The loader is also called directly, with a long name that has no extension and with a null
  // pointer.
  EXPECT_EQ(loadTextureData(std::string(400, 'w').c_str()), nullptr);
  EXPECT_EQ(loadTextureData(nullptr), nullptr);
}

TEST_F(TextureTest, QuitReleasesEachCachedTextureOnce) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  WriteDDS("stone.dds", 0xFF808080);
  auto* kept = new Display3D::Texture_IMP("stone.dds");
  auto* again = new Display3D::Texture_IMP("Stone.dds");
  IDirect3DTexture8* texture = kept->GetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(References(texture), 3u);
  // The count goes from 3 to 4 here, and Quit must take off the cache's one reference, leaving 3.
  // A release for each object sharing the entry would leave 2.
  texture->AddRef();
  Display3D::Quit();
  EXPECT_EQ(References(texture), 3u) << "the cache's reference released once";
  EXPECT_EQ(Display3D::Texture_IMP::CachedReferences("stone.dds"), 0);
  // The objects outlive the cache entry and still hold a reference each, so deleting them after
  // Quit must release just those: 3, 2, 1, and the case's own Release gives 0.
  delete kept;
  delete again;
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(TextureTest, GDISurfacesTakeTheDeviceLimitsAndRefuseWhatCannotBeMade) {
  QUORVIN_REQUIRE_OPENGL();
  // Set before InitNarrowed, so that the limit is already in the capabilities when the device is
  // set up.
  Rules().maxTextureSide = 256;
  ASSERT_EQ(InitNarrowed(), 1);
  const struct {
    int width, height;
    int expectedWidth, expectedHeight;
    bool drawable;
  } cases[] = {{512, 0, 256, 256, true}, {128, 64, 128, 64, true}, {64, 0, 64, 64, true},
               {0, 0, 0, 0, false},      {100000, 1, 256, 1, true}, {-5, 4, -5, 4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    std::unique_ptr<Display3D::GDISurface> surface(Display3D::CreateGDISurface(c.width, c.height, 2));
    ASSERT_NE(surface, nullptr);
    const auto size = surface->GetDimensions();
    EXPECT_EQ(size.width, c.expectedWidth);
    EXPECT_EQ(size.height, c.expectedHeight);
    EXPECT_EQ(surface->GetDC() != nullptr, c.drawable);
    EXPECT_EQ(surface->Lock(), c.drawable);
    // From here on the calls are made for the undrawable surfaces too, including Unlock after a
    // refused Lock and ReleaseDC with a null DC; they must do no harm.
    surface->ShowRect_ConstantZ(Display3D::Rect{0, 0, 1, 1}, 0.5f, Display3D::kTwistUpright);
    surface->Unlock();
    surface->ReleaseDC(surface->GetDC(), 0xC8C8C8, 0x808080);
    ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
    surface->Render();
    Display3D::EndScene();
    // 3 is D3DCULL_CCW, Direct3D's default, and it must be in force after Render whether or not
    // the surface could be drawn.
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), 3u);
  }
}

TEST_F(TextureTest, TextUploadsInTheThreeFormsWithTheConvertersAlpha) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  std::unique_ptr<Display3D::GDISurface> surface(Display3D::CreateGDISurface(128, 32, 1));
  auto* gdi = static_cast<Display3D::GDISurface_IMP*>(surface.get())->GetGDITexture();
  ASSERT_NE(gdi->texture, nullptr);
  HDC dc = surface->GetDC();
  ASSERT_NE(dc, nullptr);
  const RECT all{0, 0, 128, 32};
  // 200 is 0xC8, so the ground is exactly the key colour 0xC8C8C8 that the second and third forms
  // of ReleaseDC are given.
  HBRUSH ground = CreateSolidBrush(ColourRef(200, 200, 200));
  Wyndle::FillRect(dc, &all, ground);
  DeleteObject(ground);
  // The 4 is ANTIALIASED_QUALITY. Without smoothed edges there would be no colours between text
  // and ground, and the count of partial alphas at the end would stay 0.
  HFONT font = CreateFontA(24, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 4, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  // Keeps TextOutA from filling the box behind the letters with the background colour, which would
  // cover the key-coloured ground.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColourRef(0, 0, 0));
  TextOutA(dc, 4, 2, "Qb8+", 4);
  // The font must be out of the DC before it is deleted, as GDI objects may not be deleted while
  // selected.
  SelectObject(dc, old);
  DeleteObject(font);
  EXPECT_EQ(Wyndle::GetPixel(dc, 0, 0), ColourRef(200, 200, 200));

  auto dibPixel = [gdi](int x, int y) {
    std::uint32_t word = 0;
    // The surface's bitmap is read as 128 four-byte pixels a row, top row first. The high byte is
    // masked off because only the colour is compared here; the alpha is worked out separately.
    std::memcpy(&word, gdi->bits + (y * 128 + x) * 4, 4);
    return word & 0xFFFFFF;
  };
  int partial = 0;
  // The drawing stays in the bitmap, so each form uploads the same picture again and only the
  // alpha may differ.
  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE(form);
    if (form == 0) surface->ReleaseDC(dc);
    if (form == 1) surface->ReleaseDC(dc, 0xC8C8C8);
    if (form == 2) surface->ReleaseDC(dc, 0xC8C8C8, 0x808080);
    int wrong = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 128; ++x) {
        const std::uint32_t rgb = dibPixel(x, y);
        // Without a key every texel is opaque. With one, ground becomes 0x00C8C8C8 and black text
        // 0xFF000000. With a second colour the expected alpha comes from AntialiasAlpha itself, so
        // this checks that the upload uses it, not its formula.
        const unsigned alpha = form == 0   ? 255u
                               : form == 1 ? (rgb == 0xC8C8C8 ? 0u : 255u)
                                           : Display3D::AntialiasAlpha(rgb, 0xC8C8C8, 0x808080);
        if (form == 2 && alpha != 0 && alpha != 255) ++partial;
        if (Texel(gdi->texture, x, y) != (alpha << 24 | rgb)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_GT(partial, 0) << "the text's antialiased edge";
}

TEST_F(TextureTest, ShowRectWithThreeArgumentsReplacesAndWithFourAdds) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  std::unique_ptr<Display3D::GDISurface> surface(Display3D::CreateGDISurface(64, 64, 3));
  auto* decals = static_cast<Display3D::GDISurface_IMP*>(surface.get())->GetDecalSet();
  ASSERT_NE(decals, nullptr);
  const Display3D::Rect quad{0, 0, 1, 1};
  surface->ShowRect_ConstantZ(quad, 0.5f, Display3D::kTwistUpright);
  // Two triangles make a quad. The second call replaces the first, so the count stays 2 instead of
  // reaching 4.
  surface->ShowRect_ConstantZ(quad, 0.5f, Display3D::kTwistHalf);
  EXPECT_EQ(decals->TriangleCount(), 2);
  surface->Clear();
  surface->ShowRect_ConstantZ(quad, 0.5f, Display3D::Rect{0, 0, 0.5f, 1}, Display3D::kTwistUpright);
  surface->ShowRect_ConstantZ(quad, 0.5f, Display3D::Rect{0.5f, 0, 1, 1}, Display3D::kTwistUpright);
  EXPECT_EQ(decals->TriangleCount(), 4);
  // Beyond the surface's three decals nothing more is written.
  for (int extra = 0; extra < 3; ++extra)
    surface->ShowRect_ConstantZ(quad, 0.5f, Display3D::Rect{0, 0, 1, 1}, Display3D::kTwistUpright);
  // Two of the three places were taken, so only the first of the extra calls fits: 3 decals of 2
  // triangles make 6.
  EXPECT_EQ(decals->TriangleCount(), 6);
}

// A quad of pre-transformed vertices over the top half of the target.
void DrawTopHalfQuad(float width, float height, std::uint32_t colour) {
  // The field order must match the vertex format set below: x, y, z and rhw, then the diffuse
  // colour, 20 bytes in all. The size is also the stride given to DrawPrimitiveUP.
  struct Vertex {
    float x, y, z, rhw;
    std::uint32_t colour;
  };
  const float half = height / 2;
  const Vertex quad[] = {{0, 0, 0.5f, 1, colour}, {width, 0, 0.5f, 1, colour}, {0, half, 0.5f, 1, colour},
                         {width, half, 0.5f, 1, colour}};
  IDirect3DDevice8* device = Display3D::CurrentDevice();
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // 1 is D3DCULL_NONE, so the winding of the strip does not matter. None of the states set here
  // are put back afterwards.
  device->SetRenderState(D3DRS_CULLMODE, 1);
  device->SetTexture(0, nullptr);
  device->SetVertexShader(0x44);  // pre-transformed position and diffuse colour
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
}

// The render target's picture beside the device's own read-back of it.
void ExpectBitmapOfTarget(int width, int height, D3DFORMAT format) {
  std::unique_ptr<Display3D::RenderTarget> target(Display3D::CreateRenderTarget(width, height));
  ASSERT_NE(target, nullptr);
  auto* surface = static_cast<Display3D::RenderTarget_IMP*>(target.get())->GetSurface();
  ASSERT_NE(surface, nullptr);
  D3DSURFACE_DESC description{};
  surface->GetDesc(&description);
  EXPECT_EQ(description.Format, format);
  ASSERT_TRUE(target->BeginScene(RECT{0, 0, width, height}));
  // Blue everywhere and depth 1.0, so the red quad at depth 0.5 lies in front. The bottom half
  // stays blue, which shows up a bitmap that is upside down or has red and blue exchanged.
  Display3D::CurrentDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
  DrawTopHalfQuad(static_cast<float>(width), static_cast<float>(height), 0xFFFF0000);
  target->EndScene();
  BITMAPINFOHEADER* dib = target->GetBitmap();
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->biBitCount, 24);
  EXPECT_EQ(dib->biWidth, width);
  EXPECT_EQ(dib->biHeight, height);
  // Both samples keep clear of the edges and of the middle line: for a height of 20 they are rows
  // 2 and 17 with the border at 10, for 8 they are rows 2 and 5 with the border at 4.
  const unsigned char* top = dibGetPixelAddress(dib, 3, 2);
  const unsigned char* bottom = dibGetPixelAddress(dib, 3, height - 3);
  EXPECT_EQ(std::vector<unsigned char>(top, top + 3), (std::vector<unsigned char>{255, 0, 0})) << "red on top";
  EXPECT_EQ(std::vector<unsigned char>(bottom, bottom + 3), (std::vector<unsigned char>{0, 0, 255}));
  // Every pixel as the device reads the surface back.
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* source = static_cast<const unsigned char*>(locked.pBits) + y * locked.Pitch;
      unsigned char expected[3];
      // The two formats differ only in the meaning of the top bit, which has no place in 24-bit
      // colour, so one converter serves both.
      if (format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5) {
        Display3D::X1R5G5B5_to_RGB24(source + x * 2, expected, 1);
      } else if (format == D3DFMT_R5G6B5) {
        Display3D::R5G6B5_to_RGB24(source + x * 2, expected, 1);
        std::swap(expected[0], expected[2]);  // the bitmap's order: red, green, blue
      } else {
        Display3D::X8R8G8B8_to_RGB24(source + x * 4, expected, 1);
      }
      if (std::memcmp(dibGetPixelAddress(dib, x, y), expected, 3) != 0) ++wrong;
    }
  }
  surface->UnlockRect();
  EXPECT_EQ(wrong, 0);
  // The bitmap is the caller's to free; it does not go with the render target.
  dibDelete(dib);
}

TEST_F(TextureTest, ARenderTargetsBitmapIsTheDrawnPictureTopRowFirst) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  // An odd width makes a row of 37 x 3 = 111 bytes, which a DIB pads to 112, so a mistake in the
  // row length would shift the lower rows.
  ExpectBitmapOfTarget(37, 20, Display3D::PresentationParameters().BackBufferFormat);
  // A target without size is still an object, but it refuses to begin a scene and has no bitmap.
  std::unique_ptr<Display3D::RenderTarget> empty(Display3D::CreateRenderTarget(0, 0));
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->BeginScene(RECT{0, 0, 1, 1}));
  EXPECT_EQ(empty->GetBitmap(), nullptr);
}

TEST_F(TextureTest, ASixteenBitBackBufferConvertsToo) {
  QUORVIN_REQUIRE_OPENGL();
  for (const D3DFORMAT display : {D3DFMT_X1R5G5B5, D3DFMT_R5G6B5}) {
    SCOPED_TRACE(display);
    // The format has to be set before InitNarrowed, because the back buffer's format is chosen
    // from the reported display mode during Init.
    Rules().displayFormat = display;
    ASSERT_EQ(InitNarrowed(), 1);
    const D3DFORMAT backBuffer = Display3D::PresentationParameters().BackBufferFormat;
    // For a display of X1R5G5B5 the variant with an alpha bit is accepted as well; R5G6B5 has to
    // be matched exactly.
    EXPECT_TRUE(backBuffer == display || (display == D3DFMT_X1R5G5B5 && backBuffer == D3DFMT_A1R5G5B5)) << backBuffer;
    ExpectBitmapOfTarget(16, 8, backBuffer);
    // Ends this device so that the next turn's Init starts afresh with the other display format.
    Display3D::Quit();
  }
}

}  // namespace
