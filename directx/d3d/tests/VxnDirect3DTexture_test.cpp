// Textures and cube textures: their levels, their GL targets and what
// reaches GL on Mesa's software renderer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "COpenGLUtilities.h"
#include "DXTCodec.h"
#include "VxnDirect3DTexture8.h"
#include "d3d_test_support.h"
#include "gl_test_support.h"

namespace Vexilon {
namespace {

// The Direct3D side names the format by its four characters; EncodedHalves takes kVxnFormatDXT5
// for the same blocks.
const D3DFORMAT kDXT5 = MakeFourCC('D', 'X', 'T', '5');

// Each case gets its own canvas and GL context. Textures made through Make or stored in mCube
// belong to the fixture and are released in TearDown. A case drives a texture from the Direct3D
// side by locking and writing, asks GetGLTexture for the GL name, which sends what is due, and
// then reads GL's copy back with TexImage.
class TextureTest : public gltest::OpenGLTest {
 protected:
  void SetUp() override {
    OpenGLTest::SetUp();
    // Without OpenGL there is no context to make, and mContext stays null. The cases leave through
    // QUORVIN_REQUIRE_OPENGL, so TearDown has to work with null members.
    if (!COpenGLUtilities::IsOpenGLAvailable(1, 0)) return;
    mContext = mCanvas.NewContext();
  }
  void TearDown() override {
    // The textures go before the context, so that their release still finds the context they were
    // used with. A case that releases one itself must set the member to null, or it is released
    // twice.
    if (mTexture != nullptr) mTexture->Release();
    if (mCube != nullptr) mCube->Release();
    mContext.reset();
    OpenGLTest::TearDown();
  }

  // Settings are read once per run, and every case runs on its own: a
  // case sets them before its first texture.
  void SetConfigFlag(const char* name, bool on) {
    // Made on first use, so a case that sets no flag runs without a test registry. Later calls in
    // the same case add to the same one.
    if (!mRegistry) mRegistry = std::make_unique<d3dtest::TestRegistry>();
    mRegistry->SetConfigFlag(name, on);
  }

  // Stores the texture in mTexture for TearDown to release, so call it once per case: a second
  // call would overwrite the only pointer to the first texture. ASSERT cannot be used in a
  // function that returns a value, so after a failed Create the case goes on with whatever
  // mTexture holds.
  VxnDirect3DTexture8* Make(UINT width, UINT height, UINT levels, D3DFORMAT format = D3DFMT_A8R8G8B8) {
    EXPECT_EQ(VxnDirect3DTexture8::Create(nullptr, width, height, levels, 0, format, 0, &mTexture), D3D_OK);
    return mTexture;
  }

  // Level `level` of the bound texture as 0xAARRGGBB words.
  static std::vector<uint32_t> TexImage(GLenum target, GLint level) {
    // The size comes from GL and not from the texture, so the vector fits what glGetTexImage
    // writes even where the GL image was reduced. A level without an image reports 0 by 0 and
    // gives an empty vector, which fails the comparison.
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &height);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    // Rows of 4-byte pixels need no padding at alignment 4. At 8, a level of odd width would be
    // padded and GL would write past the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // BGRA with the reversed packed type puts blue in the lowest byte of the word and alpha in the
    // highest, whatever the machine's byte order.
    glGetTexImage(target, level, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    return pixels;
  }

  // Writes through the locked pointer as 32-bit words, so it suits formats of four bytes a pixel
  // only. A failed lock ends this helper but not the case that called it.
  static void Fill(IDirect3DTexture8* texture, UINT level, uint32_t argb, const RECT* rect = nullptr,
                   DWORD flags = 0) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(level, &locked, rect, flags), D3D_OK);
    D3DSURFACE_DESC description{};
    texture->GetLevelDesc(level, &description);
    // Right and bottom are exclusive: {2, 3, 5, 6} gives 3 by 3 pixels.
    const UINT width = rect ? UINT(rect->right - rect->left) : description.Width;
    const UINT height = rect ? UINT(rect->bottom - rect->top) : description.Height;
    // pBits already points at the rectangle's first pixel, so both counters start at 0. The pitch
    // is in bytes and must be added before the cast to words; under a small rectangle it still
    // spans the level's full row.
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = argb;
    texture->UnlockRect(level);
  }

  std::unique_ptr<d3dtest::TestRegistry> mRegistry;
  gltest::Canvas mCanvas{16, 16};
  // Declared after the canvas and the registry, so it is destroyed before both of them.
  gltest::ContextPointer mContext;
  VxnDirect3DTexture8* mTexture = nullptr;
  VxnDirect3DCubeTexture8* mCube = nullptr;
};

// levels is the number asked of Create, levelCount the number the texture must then report.
struct LevelCase {
  const char* name;
  UINT width, height, levels;
  DWORD levelCount;
};

// The longer side decides the length of a chain: 8x2 goes 8, 4, 2, 1 and has 4 levels, and 16384
// is 2 to the 14th and has 15. Asking for 3 levels still gives the whole chain; only a request for
// 1 gives a single level.
TEST_F(TextureTest, LevelChains) {
  QUORVIN_REQUIRE_OPENGL();
  const LevelCase cases[] = {
      {"256 square, all levels", 256, 256, 0, 9}, {"256 square, 3 asked: the whole chain", 256, 256, 3, 9},
      {"256 square, one level", 256, 256, 1, 1},  {"wide 8x2", 8, 2, 0, 4},
      {"1x1", 1, 1, 0, 1},                        {"largest side", 16384, 1, 0, 15},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    VxnDirect3DTexture8* texture = nullptr;
    // A local pointer instead of mTexture, because the loop makes and releases one texture per
    // row.
    ASSERT_EQ(VxnDirect3DTexture8::Create(nullptr, c.width, c.height, c.levels, 0, D3DFMT_A8L8, 0, &texture), D3D_OK);
    EXPECT_EQ(texture->GetInterface()->GetLevelCount(), c.levelCount);
    D3DSURFACE_DESC last{};
    ASSERT_EQ(texture->GetLevelDesc(c.levelCount - 1, &last), D3D_OK);
    // Width is the longer side in these rows, so the shift ends at 1 for a full chain, as in 256
    // >> 8, and leaves 256 for the single level.
    EXPECT_EQ(last.Width, std::max<UINT>(c.width >> (c.levelCount - 1), 1));
      EXPECT_EQ(texture->GetSharedTextureContext(), nullptr);  // no device
    // A count of 0 shows that GetInterface and GetLevelDesc left no reference behind.
    EXPECT_EQ(texture->Release(), 0u);
  }
}

TEST_F(TextureTest, RefusedRequests) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DTexture8* texture = nullptr;
  EXPECT_EQ(VxnDirect3DTexture8::Create(nullptr, 0, 16, 0, 0, D3DFMT_A8R8G8B8, 0, &texture), D3DERR_INVALIDCALL);
  // One more than the 16384 that LevelChains creates.
  EXPECT_EQ(VxnDirect3DTexture8::Create(nullptr, 16385, 16, 0, 0, D3DFMT_A8R8G8B8, 0, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(VxnDirect3DCubeTexture8::Create(nullptr, 1u << 20, 0, 0, D3DFMT_A8R8G8B8, 0, &mCube), D3DERR_INVALIDCALL);
  // A refused Create must not leave a pointer behind. TearDown depends on the same for mCube,
  // which it releases when not null.
  EXPECT_EQ(texture, nullptr);
}

// Needs a real device, since GetDevice and the shared context have nothing to answer without one.
// The device's reference count at the end also proves that the textures and surfaces returned what
// they took.
TEST_F(TextureTest, InterfaceAnswers) {
  QUORVIN_REQUIRE_OPENGL();
  auto* device = new VxnDirect3DDevice8;
  // The case's own reference. The textures add theirs, and the last Release must come down to 0.
  device->AddRef();
  ASSERT_EQ(VxnDirect3DTexture8::Create(device, 256, 256, 0, 0, D3DFMT_A8R8G8B8, 0, &mTexture), D3D_OK);
  IDirect3DTexture8* texture = mTexture->GetInterface();
  IDirect3DSurface8* surface = nullptr;
  // A level past the end is reported in two ways: GetSurfaceLevel says D3D_OK and hands out null,
  // while GetLevelDesc returns an error. Callers of the first must test the pointer.
  EXPECT_EQ(texture->GetSurfaceLevel(20, &surface), D3D_OK);
  EXPECT_EQ(surface, nullptr);
  D3DSURFACE_DESC description{};
  EXPECT_EQ(texture->GetLevelDesc(20, &description), D3DERR_INVALIDCALL);
  // Level 2 of 256 is 256 >> 2 = 64 pixels wide.
  ASSERT_EQ(texture->GetSurfaceLevel(2, &surface), D3D_OK);
  ASSERT_EQ(surface->GetDesc(&description), D3D_OK);
  EXPECT_EQ(description.Width, 64u);
  EXPECT_EQ(description.Format, D3DFMT_A8R8G8B8);
  // GetSurfaceLevel adds a reference for the caller. Kept, it would stop the device's count from
  // reaching 0 below.
  surface->Release();
  EXPECT_EQ(texture->GetType(), D3DRTYPE_TEXTURE);
  // GetPriority and SetLOD return a DWORD and not an HRESULT, so a caller gets this word where it
  // expects a priority or a level.
  EXPECT_EQ(texture->GetPriority(), 0x8876086Cu);
  EXPECT_EQ(texture->SetLOD(1), 0x8876086Cu);
  EXPECT_EQ(texture->AddDirtyRect(nullptr), D3DERR_INVALIDCALL);
  D3DLOCKED_RECT locked{};
  // A side of 256 has levels 0 to 8, which makes 9 the first one outside.
  EXPECT_EQ(texture->LockRect(9, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->UnlockRect(9), D3DERR_INVALIDCALL);
  IDirect3DDevice8* handedOut = nullptr;
  // Another reference for the caller to give back.
  ASSERT_EQ(texture->GetDevice(&handedOut), D3D_OK);
  handedOut->Release();
  // With a device the texture uses the screen device's shared context; LevelChains checks that it
  // has none without a device.
  COpenGLContext* shared = mTexture->GetSharedTextureContext();
  EXPECT_NE(shared, nullptr);
  EXPECT_EQ(shared, COpenGLContext::GetSharedContext(CDisplayManager::GetScreenDevice()));

  ASSERT_EQ(VxnDirect3DCubeTexture8::Create(device, 32, 1, 0, D3DFMT_A8R8G8B8, 0, &mCube), D3D_OK);
  EXPECT_EQ(mCube->GetInterface()->GetType(), D3DRTYPE_CUBETEXTURE);
  // Faces run from 0 to 5. The pointer still holds the surface released above, so the null checked
  // next must have been written by this call.
  EXPECT_EQ(mCube->GetCubeMapSurface(6, 0, &surface), D3D_OK);
  EXPECT_EQ(surface, nullptr);
  EXPECT_EQ(mCube->LockRect(6, 0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(mCube->LockRect(5, 0, &locked, nullptr, 0), D3D_OK);
  // Released here and not in TearDown, because the device's count can only be checked once both
  // textures are gone. The members are then cleared so that TearDown skips them.
  mTexture->Release();
  mCube->Release();
  mTexture = nullptr;
  mCube = nullptr;
  EXPECT_EQ(device->Release(), 0u);  // the textures and their surfaces gave the device back
}

TEST_F(TextureTest, UploadEqualsTheSurfaceAndLaterOnlyTheTouchedRectangle) {
  QUORVIN_REQUIRE_OPENGL();
  Make(16, 8, 1);
  // Written without marking: a touched rectangle grows with every lock and
  // is sent whole with each upload.
  Fill(mTexture, 0, 0xFF112233, nullptr, D3DLOCK_NO_DIRTY_UPDATE);
  // The first request makes the GL name and sends the level, although the lock marked nothing as
  // touched.
  const GLuint name = mTexture->GetGLTexture();
  ASSERT_NE(name, 0u);
  EXPECT_EQ(mTexture->DirtyMask(), 0u);
  EXPECT_EQ(mTexture->GetGLTexture(), name);  // nothing changed: no upload
  glBindTexture(GL_TEXTURE_2D, name);
  EXPECT_EQ(TexImage(GL_TEXTURE_2D, 0), std::vector<uint32_t>(16 * 8, 0xFF112233));

  // Paint GL's copy behind the texture's back: only what the next lock
  // touches may be sent again.
  const std::vector<uint32_t> marker(16 * 8, 0xFF0000FF);
  // Goes into the texture bound above, without the Direct3D texture knowing of it.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 16, 8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, marker.data());
  // Covers x 2 to 4 and y 3 to 5, nine pixels.
  const RECT rect{2, 3, 5, 6};
  Fill(mTexture, 0, 0xFFABCDEF, &rect);
  // Bit 0 stands for level 0. This lock had no D3DLOCK_NO_DIRTY_UPDATE, so it marks the level.
  EXPECT_EQ(mTexture->DirtyMask(), 1u);
  EXPECT_EQ(mTexture->GetGLTexture(), name);
  glBindTexture(GL_TEXTURE_2D, name);
  const std::vector<uint32_t> pixels = TexImage(GL_TEXTURE_2D, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      // Pixels outside must still show the marker. Had the whole level been sent, they would be
      // back at 0xFF112233.
      const bool inside = x >= 2 && x < 5 && y >= 3 && y < 6;
      EXPECT_EQ(pixels[size_t(y) * 16 + size_t(x)], inside ? 0xFFABCDEFu : 0xFF0000FFu) << x << "," << y;
    }
}

TEST_F(TextureTest, LowerLevelsAreMadeFromLevelZeroOnce) {
  QUORVIN_REQUIRE_OPENGL();
  Make(4, 4, 3);
  // Level 0: left half white, right half black; level 1 then 2x2 of the
  // 2x2 averages, level 2 their average.
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(mTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
          x < 2 ? 0xFFFFFFFFu : 0xFF000000u;
  mTexture->UnlockRect(0);
  // The argument is evaluated first, so the upload is done before the texture is bound for
  // reading.
  glBindTexture(GL_TEXTURE_2D, mTexture->GetGLTexture());
  // Each 2x2 block of level 0 lies wholly in one half, so its average stays pure white or pure
  // black.
  EXPECT_EQ(TexImage(GL_TEXTURE_2D, 1), (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000}));
  const uint32_t grey = TexImage(GL_TEXTURE_2D, 2)[0];
  // (255 + 0 + 255 + 0) / 4 is 127.5; the tolerance accepts either rounding.
  EXPECT_NEAR(int(grey & 0xFF), 128, 1);

  // Level 0 changes again: it is sent, the lower levels stay as they were.
  Fill(mTexture, 0, 0xFF00FF00);
  glBindTexture(GL_TEXTURE_2D, mTexture->GetGLTexture());
  EXPECT_EQ(TexImage(GL_TEXTURE_2D, 0), std::vector<uint32_t>(16, 0xFF00FF00));
  // Made anew, this pixel would be green, 0xFF00FF00.
  EXPECT_EQ(TexImage(GL_TEXTURE_2D, 1)[0], 0xFFFFFFFFu);
}

// The caller keeps seeing 300x200 while GL gets the next lower powers of two, 256x128, and half of
// that for level 1. The rectangle extension is switched off first, since it would otherwise be a
// way to keep the size.
TEST_F(TextureTest, SidesThatAreNotPowersOfTwoAreReducedWithoutRectangleTextures) {
  QUORVIN_REQUIRE_OPENGL();
  SetConfigFlag("GL_EXT_texture_rectangle", false);
  Make(300, 200, 2);
  EXPECT_EQ(mTexture->GetGLType(), GLenum(GL_TEXTURE_2D));
  EXPECT_TRUE(mTexture->ReducesToPowerOfTwo());
  EXPECT_FALSE(mTexture->CoordsArePixelSpace());
  // The description follows the size asked for, 300 >> 1 = 150, not the 128 that GL holds.
  D3DSURFACE_DESC level1{};
  ASSERT_EQ(mTexture->GetLevelDesc(1, &level1), D3D_OK);
  EXPECT_EQ(level1.Width, 150u);
  Fill(mTexture, 0, 0xFF336699);
  glBindTexture(GL_TEXTURE_2D, mTexture->GetGLTexture());
  for (const auto& [level, width, height] : {std::tuple{0, 256, 128}, {1, 128, 64}}) {
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
  }
  // Scaling a picture of one colour leaves the colour exact, so any pixel will do.
  EXPECT_EQ(TexImage(GL_TEXTURE_2D, 1)[77], 0xFF336699u);
}

// Rectangle textures have no mipmaps in GL, so a request for the whole chain ends as one level.
// They are also addressed in pixels and not from 0 to 1, which CoordsArePixelSpace tells the users
// of the texture.
TEST_F(TextureTest, RectangleTexturesWhenTheyExistAndAreAllowed) {
  QUORVIN_REQUIRE_OPENGL();
  SetConfigFlag("GL_EXT_texture_rectangle", true);
  Make(300, 200, 0);
  EXPECT_EQ(mTexture->GetGLType(), GLenum(GL_TEXTURE_RECTANGLE_EXT));
  EXPECT_EQ(mTexture->GetInterface()->GetLevelCount(), 1u);
  EXPECT_TRUE(mTexture->CoordsArePixelSpace());
  Fill(mTexture, 0, 0xFF445566);
  glBindTexture(GL_TEXTURE_RECTANGLE_EXT, mTexture->GetGLTexture());
  const std::vector<uint32_t> pixels = TexImage(GL_TEXTURE_RECTANGLE_EXT, 0);
  ASSERT_EQ(pixels.size(), 300u * 200u);
  // Index 59810 is column 110 of row 199, the last row, so the full height has arrived.
  EXPECT_EQ(pixels[299 * 200 + 10], 0xFF445566u);
}

// Direct3D's faces 0 to 5 are in the order of GL's consecutive face targets, so the face number is
// simply added to the first target. Each face carries its own number in the blue byte, and a
// swapped pair would show.
TEST_F(TextureTest, CubeFacesGoToTheirGLFaces) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(VxnDirect3DCubeTexture8::Create(nullptr, 8, 1, 0, D3DFMT_A8R8G8B8, 0, &mCube), D3D_OK);
  EXPECT_EQ(mCube->GetGLType(), GLenum(GL_TEXTURE_CUBE_MAP));
  for (UINT face = 0; face < 6; ++face) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(mCube->LockRect(face, 0, &locked, nullptr, 0), D3D_OK);
    // Runs through all 64 words without the pitch, which holds as long as a row is exactly 8
    // pixels, 32 bytes.
    for (int i = 0; i < 64; ++i) static_cast<uint32_t*>(locked.pBits)[i] = 0xFF000000u | face;
    mCube->UnlockRect(face, 0);
  }
  glBindTexture(GL_TEXTURE_CUBE_MAP, mCube->GetGLTexture());
  for (UINT face = 0; face < 6; ++face)
    EXPECT_EQ(TexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0), std::vector<uint32_t>(64, 0xFF000000u | face));
}

TEST_F(TextureTest, PalettedTexturesShowWhiteUntilGivenAPalette) {
  QUORVIN_REQUIRE_OPENGL();
  Make(4, 4, 1, D3DFMT_P8);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(mTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int i = 0; i < 16; ++i) static_cast<uint8_t*>(locked.pBits)[i] = uint8_t(i % 2);
  mTexture->UnlockRect(0);
  const GLuint name = mTexture->GetGLTexture();
  glBindTexture(GL_TEXTURE_2D, name);
  EXPECT_EQ(TexImage(GL_TEXTURE_2D, 0), std::vector<uint32_t>(16, 0xFFFFFFFF));

  std::vector<uint32_t> palette(256, 0);
  palette[0] = 0xFFFF0000;
  palette[1] = 0x800000FF;
  // No lock came in between, so the palette alone causes this upload. It goes into the same GL
  // name, and entry 1 keeps its alpha of 0x80.
  mTexture->SubmitWithPalette(7, palette.data());
  glBindTexture(GL_TEXTURE_2D, name);
  const std::vector<uint32_t> pixels = TexImage(GL_TEXTURE_2D, 0);
  EXPECT_EQ(pixels[0], 0xFFFF0000u);
  EXPECT_EQ(pixels[1], 0x800000FFu);
}

// DXT blocks of a 8x8 picture whose halves differ.
std::vector<uint8_t> EncodedHalves(VxnSurfaceFormat format) {
  std::vector<uint32_t> picture(64);
  // The halves meet at x = 4, on the edge between 4x4 blocks, so each block holds a single colour.
  for (int i = 0; i < 64; ++i) picture[size_t(i)] = (i % 8) < 4 ? 0xFFF00000u : 0xFF0000F0u;
  VxnDirect3DSurface surface;
  EXPECT_TRUE(surface.InitImageSurface(8, 8, 0, format, false));
  // The 32 is the picture's row in bytes, 8 pixels of 4.
  surface.CompressImage(picture.data(), 32, kVxnFormatA8R8G8B8, 8, 8);
  const auto* blocks = static_cast<const uint8_t*>(surface.GetBufferData(0));
  // A copy, because the surface and its buffer end with this function.
  return std::vector<uint8_t>(blocks, blocks + surface.GetBufferSize());
}

// One memcpy for the whole level works only while the locked block rows follow each other without
// a gap.
void WriteBlocks(IDirect3DTexture8* texture, const std::vector<uint8_t>& blocks) {
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  std::memcpy(locked.pBits, blocks.data(), blocks.size());
  texture->UnlockRect(0);
}

TEST_F(TextureTest, DXTGoesToGLCompressed) {
  QUORVIN_REQUIRE_OPENGL();
  SetConfigFlag("GL_EXT_texture_compression_s3tc", true);
  Make(8, 8, 1, kDXT5);
  const std::vector<uint8_t> blocks = EncodedHalves(kVxnFormatDXT5);
  WriteBlocks(mTexture, blocks);
  glBindTexture(GL_TEXTURE_2D, mTexture->GetGLTexture());
  GLint compressed = 0, size = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
  EXPECT_EQ(compressed, GL_TRUE);
  // ASSERT, because GL writes its compressed image into a vector of this size next.
  ASSERT_EQ(size, GLint(blocks.size()));
  std::vector<uint8_t> stored(blocks.size());
  glGetCompressedTexImage(GL_TEXTURE_2D, 0, stored.data());
  // Equal bytes mean that the blocks were passed on and not decoded and encoded again.
  EXPECT_EQ(stored, blocks);
}

TEST_F(TextureTest, DXTIsDecodedWhenTheRendererLacksCompression) {
  QUORVIN_REQUIRE_OPENGL();
  SetConfigFlag("GL_EXT_texture_compression_s3tc", false);
  Make(8, 8, 1, kDXT5);
  WriteBlocks(mTexture, EncodedHalves(kVxnFormatDXT5));
  glBindTexture(GL_TEXTURE_2D, mTexture->GetGLTexture());
  // Starts at 1, so a query that wrote nothing would fail the check.
  GLint compressed = 1;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
  EXPECT_EQ(compressed, GL_FALSE);
  const std::vector<uint32_t> pixels = TexImage(GL_TEXTURE_2D, 0);
  const CImageBuffer* decoded = mTexture->GetLevelSurface(0)->GetImageBuffer();
  ASSERT_NE(decoded, nullptr);
  // GL must hold the very words the level surface decoded, all 64 of them.
  EXPECT_EQ(pixels, std::vector<uint32_t>(static_cast<const uint32_t*>(decoded->GetData()),
                                          static_cast<const uint32_t*>(decoded->GetData()) + 64));
  // 0xF0 cut to 5 bits and widened again gives 0xF7; rounded to the nearest step it gives 0xEF.
  // Both are within 8.
  EXPECT_NEAR(int(pixels[0] >> 16 & 0xFF), 0xF0, 8);  // 5 bits of red
}

// Rows are 3 bytes long. Read at the caller's alignment of 4, the second row would start at the 50
// instead of the 40 and run past the data, so the upload has to set its own alignment and restore
// the caller's.
TEST_F(TextureTest, OneBytePixelsAreReadInRowsWithoutPadding) {
  QUORVIN_REQUIRE_OPENGL();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // the caller's, given back after
  Make(3, 2, 1, D3DFMT_A8);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(mTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // The copy of 6 bytes below is right only for rows without padding.
  ASSERT_EQ(locked.Pitch, 3);
  const uint8_t alphas[6] = {10, 20, 30, 40, 50, 60};
  std::memcpy(locked.pBits, alphas, 6);
  mTexture->UnlockRect(0);
  const GLuint name = mTexture->GetGLTexture();
  glBindTexture(mTexture->GetGLType(), name);
  std::vector<uint8_t> stored(6);
  // At alignment 4, GL would write the second row from byte 4 and overrun the 6 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(mTexture->GetGLType(), 0, GL_ALPHA, GL_UNSIGNED_BYTE, stored.data());
  EXPECT_EQ(stored, std::vector<uint8_t>(alphas, alphas + 6));
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 4);
}

TEST_F(TextureTest, ExpandedUploadsAreRGBABytes) {
  QUORVIN_REQUIRE_OPENGL();
  SetConfigFlag("ExpandTextures", true);
  Make(4, 2, 1, D3DFMT_R5G6B5);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(mTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int i = 0; i < 8; ++i) static_cast<uint16_t*>(locked.pBits)[i] = 0xF800;  // red
  mTexture->UnlockRect(0);
  glBindTexture(GL_TEXTURE_2D, mTexture->GetGLTexture());
  // Five set bits of red widen to 0xFF, and alpha is opaque because the format has none.
  EXPECT_EQ(TexImage(GL_TEXTURE_2D, 0), std::vector<uint32_t>(8, 0xFFFF0000u));
}

TEST_F(TextureTest, UploadThroughTheLibrarysTextureObject) {
  QUORVIN_REQUIRE_OPENGL();
  // A static switch for textures in general, set before this case makes its own.
  VxnDirect3DTexture::UseCOpenGLTexture(true);
  Make(16, 8, 1);
  Fill(mTexture, 0, 0xFF102030, nullptr, D3DLOCK_NO_DIRTY_UPDATE);
  const GLuint name = mTexture->GetGLTexture();
  ASSERT_NE(name, 0u);
  // One level clamped to its edges: the library makes a rectangle texture.
  const GLenum target = mTexture->GetGLType();
  EXPECT_EQ(target, GLenum(GL_TEXTURE_RECTANGLE_EXT));
  glBindTexture(target, name);
  EXPECT_EQ(TexImage(target, 0), std::vector<uint32_t>(16 * 8, 0xFF102030));
  // Covers x 4 to 7 in rows 0 and 1. Of the pixels checked below, 5 is inside, 3 is to its left
  // and 2 * 16 + 5 is one row beneath it.
  const RECT rect{4, 0, 8, 2};
  Fill(mTexture, 0, 0xFF405060, &rect);
  EXPECT_EQ(mTexture->GetGLTexture(), name);
  glBindTexture(target, name);
  const std::vector<uint32_t> pixels = TexImage(target, 0);
  EXPECT_EQ(pixels[5], 0xFF405060u);
  EXPECT_EQ(pixels[3], 0xFF102030u);
  EXPECT_EQ(pixels[2 * 16 + 5], 0xFF102030u);
  // Being static, the switch would otherwise stay on for later cases in the same run.
  VxnDirect3DTexture::UseCOpenGLTexture(false);
}

// Rows of two pixels lie 8 bytes apart, with 0xAAAA as padding that must not reach the result.
// data and rowBytes go in describing the source and come out describing the result.
TEST(TextureRepacking, RowsMovedTogetherAndExpanded) {
  const uint16_t rows[2][4] = {{0x0F00, 0x00F0, 0xAAAA, 0xAAAA}, {0xF00F, 0x000F, 0xAAAA, 0xAAAA}};
  const CImageBuffer view(2, 2, kIBFormatARGB4444, 8, rows);
  CMemBuffer memory;
  const void* data = rows;
  uint32_t rowBytes = 8;
  ASSERT_TRUE(VxnDirect3DTexture::RepackTexture(view, memory, data, rowBytes));
  EXPECT_EQ(rowBytes, 4u);
  const auto* packed = static_cast<const uint16_t*>(data);
  EXPECT_EQ((std::vector<uint16_t>(packed, packed + 4)), (std::vector<uint16_t>{0x0F00, 0x00F0, 0xF00F, 0x000F}));

  // RepackTexture changed both, so they are pointed at the source again.
  data = rows;
  rowBytes = 8;
  ASSERT_TRUE(VxnDirect3DTexture::ExpandTexture(view, memory, data, rowBytes));
  // Two pixels of 4 bytes; it equals the source's row length only by chance.
  EXPECT_EQ(rowBytes, 8u);
  const auto* bytes = static_cast<const uint8_t*>(data);
  // 0x0F00: transparent red; 0xF00F: opaque blue; as R, G, B, A bytes.
  EXPECT_EQ((std::vector<uint8_t>(bytes, bytes + 4)), (std::vector<uint8_t>{0xFF, 0, 0, 0}));
  // The second row starts at byte 8. Each 4-bit channel of 0xF becomes 0xFF.
  EXPECT_EQ((std::vector<uint8_t>(bytes + 8, bytes + 12)), (std::vector<uint8_t>{0, 0, 0xFF, 0xFF}));
}

}  // namespace
}  // namespace Vexilon
