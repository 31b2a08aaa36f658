// Resources made by the device, copies between surfaces and textures, and
// the stream, index and vertex-shader bindings.
#include <gtest/gtest.h>

#include <cstring>

#include "VxnDirect3DBuffer8.h"
#include "VxnDirect3DSurface8.h"
#include "VxnDirect3DTexture8.h"
#include "device_state_support.h"

namespace Vexilon {
namespace {

// Checks the device's resources from creation to release: what each Create call hands back, what
// it refuses, how pixels move between surfaces and textures, and what the bindings return. Each
// test makes its device with MakeDevice, calls it, and judges the result by return codes,
// descriptions, pixels and reference counts. NumberedSurface fills a surface so that every pixel
// names its own coordinates, and PixelOf reads one pixel back, so a copied pixel tells where it
// came from. NumberedSurface works on the fixture's mDevice, and the tests call MakeDevice before
// it.
class DeviceResourcesTest : public d3dtest::DeviceStateTest {
 protected:
  // A system-memory surface whose pixel (x, y) is 0xFF000000 | y << 8 | x.
  IDirect3DSurface8* NumberedSurface(UINT width, UINT height) {
    // EXPECT is used here because a fatal ASSERT returns without a value and does not compile in a
    // function that returns a pointer.
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(mDevice->CreateImageSurface(width, height, D3DFMT_A8R8G8B8, &surface), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    // Pitch counts bytes, so it is divided by 4 to step in 32-bit pixels. With a pitch of 16,
    // pixel (3, 2) is element 2 * 16 / 4 + 3 = 11 and holds 0xFF000203. Width and height must not
    // pass 256, or x would spill into the byte that holds y.
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x)
        static_cast<uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] = 0xFF000000u | y << 8 | x;
    surface->UnlockRect();
    // The caller owns this reference and has to release it.
    return surface;
  }
  // Reads one pixel of a surface with 32-bit pixels; a 16-bit format would be indexed wrongly. The
  // value is copied out before UnlockRect, because pBits is valid only while the lock is held.
  static uint32_t PixelOf(IDirect3DSurface8* surface, UINT x, UINT y) {
    D3DLOCKED_RECT locked{};
    surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    const uint32_t pixel = static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x];
    surface->UnlockRect();
    return pixel;
  }
};

TEST_F(DeviceResourcesTest, EveryKindIsMadeFromItsDescription) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  IDirect3DTexture8* texture = nullptr;
  // Zero levels asks for the full mipmap chain: 16x8, 8x4, 4x2, 2x1 and 1x1, which makes the five
  // levels expected below.
  ASSERT_EQ(device.CreateTexture(16, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 5u);
  IDirect3DCubeTexture8* cube = nullptr;
  ASSERT_EQ(device.CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
  EXPECT_EQ(cube->GetType(), D3DRTYPE_CUBETEXTURE);
  IDirect3DVertexBuffer8* vertices = nullptr;
  // A vertex of this format takes 12 bytes of position and 4 of colour, so 240 bytes hold 15
  // vertices. The description must give back the size in bytes, not in vertices.
  ASSERT_EQ(device.CreateVertexBuffer(240, D3DUSAGE_DYNAMIC, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_DEFAULT, &vertices),
            D3D_OK);
  D3DVERTEXBUFFER_DESC vertexDescription{};
  vertices->GetDesc(&vertexDescription);
  EXPECT_EQ(vertexDescription.Format, D3DFMT_VERTEXDATA);
  EXPECT_EQ(vertexDescription.Type, D3DRTYPE_VERTEXBUFFER);
  EXPECT_EQ(vertexDescription.Size, 240u);
  EXPECT_EQ(vertexDescription.FVF, D3DFVF_XYZ | D3DFVF_DIFFUSE);
  IDirect3DIndexBuffer8* indices = nullptr;
  ASSERT_EQ(device.CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
  D3DINDEXBUFFER_DESC indexDescription{};
  indices->GetDesc(&indexDescription);
  EXPECT_EQ(indexDescription.Format, D3DFMT_INDEX16);
  EXPECT_EQ(indexDescription.Pool, D3DPOOL_MANAGED);
  // The three surface kinds are told apart by usage and pool: only the image surface lies in
  // system memory, and it has no usage flags.
  IDirect3DSurface8 *target = nullptr, *depth = nullptr, *image = nullptr;
  ASSERT_EQ(device.CreateRenderTarget(32, 32, D3DFMT_A8R8G8B8, 0, FALSE, &target), D3D_OK);
  ASSERT_EQ(device.CreateDepthStencilSurface(32, 32, D3DFMT_D24S8, 0, &depth), D3D_OK);
  ASSERT_EQ(device.CreateImageSurface(32, 32, D3DFMT_R5G6B5, &image), D3D_OK);
  D3DSURFACE_DESC description{};
  target->GetDesc(&description);
  EXPECT_EQ(description.Usage, D3DUSAGE_RENDERTARGET);
  EXPECT_EQ(description.Pool, D3DPOOL_DEFAULT);
  depth->GetDesc(&description);
  EXPECT_EQ(description.Usage, D3DUSAGE_DEPTHSTENCIL);
  image->GetDesc(&description);
  EXPECT_EQ(description.Pool, D3DPOOL_SYSTEMMEM);
  EXPECT_EQ(description.Usage, 0u);
  // GetDevice adds a reference to the device, which is given back as soon as the pointer has been
  // compared.
  IDirect3DDevice8* owner = nullptr;
  ASSERT_EQ(image->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device.GetInterface());
  owner->Release();
  // The list type is spelled out because the pointers have different types and a bare braced list
  // could not deduce one. A count of zero shows that the test held the last reference to each
  // resource.
  for (Wyndle::IUnknown* made : std::initializer_list<Wyndle::IUnknown*>{texture, cube, vertices, indices, target,
                                                                         depth, image})
    EXPECT_EQ(made->Release(), 0u);
}

TEST_F(DeviceResourcesTest, Refusals) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  // The pointer starts as a non-null dummy, so finding null after the failed call proves that the
  // call itself cleared it.
  IDirect3DSurface8* surface = reinterpret_cast<IDirect3DSurface8*>(1);
  EXPECT_EQ(device.CreateDepthStencilSurface(32, 32, D3DFMT_A8R8G8B8, 0, &surface), D3DERR_INVALIDCALL);
  EXPECT_EQ(surface, nullptr);
  // One pixel over the limit is reported as a lack of video memory, not as an invalid call.
  EXPECT_EQ(device.CreateImageSurface(kMaxSurfaceSide + 1, 32, D3DFMT_A8R8G8B8, &surface), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(surface, nullptr);
  IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
  // An empty texture gets the general out-of-memory code, and the output pointer is cleared here
  // too.
  EXPECT_EQ(device.CreateTexture(0, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), kResultOutOfMemory);
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(device.CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr), D3DERR_INVALIDCALL);
}

// An empty fixture that gives the test with the changed configuration a suite of its own.
class DeviceResourcesWithCubeMapsSwitchedOff : public DeviceResourcesTest {};

TEST_F(DeviceResourcesWithCubeMapsSwitchedOff, CubeTexturesAskTheRendererItself) {
  QUORVIN_REQUIRE_OPENGL();
  // The flag is set before MakeDevice, and the new device then reports cubeMap as off. Creating a
  // cube texture must still succeed, so creation does not depend on that extension flag.
  d3dtest::TestRegistry::SetConfigFlag("GL_ARB_texture_cube_map", false);
  VxnDirect3DDevice8& device = MakeDevice();
  EXPECT_FALSE(device.GetExtensions().cubeMap);
  IDirect3DCubeTexture8* cube = nullptr;
  ASSERT_EQ(device.CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
  EXPECT_EQ(cube->Release(), 0u);
}

TEST_F(DeviceResourcesTest, CopyRects) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  IDirect3DSurface8* source = NumberedSurface(4, 4);
  IDirect3DSurface8* destination = nullptr;
  ASSERT_EQ(device.CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &destination), D3D_OK);
  // With no rectangles the whole source lands at the same coordinates. Pixel (3, 2) arrives as
  // 0xFF000203, while (4, 4) lies beyond the 4x4 source and keeps its initial zero.
  ASSERT_EQ(device.CopyRects(source, nullptr, 0, destination, nullptr), D3D_OK);
  EXPECT_EQ(PixelOf(destination, 3, 2), 0xFF000203u);
  EXPECT_EQ(PixelOf(destination, 4, 4), 0u);
  // Right and bottom are exclusive, so this rectangle covers only pixels (1, 1) and (2, 1). Moved
  // to (6, 7), the second one lands on (7, 7) as 0xFF000102.
  const RECT rects[] = {{1, 1, 3, 2}};
  const POINT points[] = {{6, 7}};
  ASSERT_EQ(device.CopyRects(source, rects, 1, destination, points), D3D_OK);
  EXPECT_EQ(PixelOf(destination, 7, 7), 0xFF000102u);
  // A copy that fails is reported.
  const RECT outside[] = {{2, 2, 9, 9}};
  // The rectangle runs to 9 in both directions, past the edge of the 4x4 source.
  EXPECT_EQ(device.CopyRects(source, outside, 1, destination, points), D3DERR_INVALIDCALL);
  IDirect3DSurface8* depth = nullptr;
  // A depth surface is refused both as destination and as source.
  ASSERT_EQ(device.CreateDepthStencilSurface(8, 8, D3DFMT_D24S8, 0, &depth), D3D_OK);
  EXPECT_EQ(device.CopyRects(source, nullptr, 0, depth, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device.CopyRects(depth, nullptr, 0, destination, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device.CopyRects(nullptr, nullptr, 0, destination, nullptr), D3DERR_INVALIDCALL);
  // A copy into the back buffer is drawn by GL; the device still knows
  // which texture unit is active afterwards.
  device.SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  IDirect3DSurface8* backBuffer = nullptr;
  ASSERT_EQ(device.GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
  EXPECT_EQ(device.CopyRects(source, nullptr, 0, backBuffer, nullptr), D3D_OK);
  // GL keeps the active unit for the server and for client arrays separately, so both are compared
  // with the device's own record. Had the copy changed one unnoticed, later texture calls could
  // reach the wrong unit.
  EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GLint(GL_TEXTURE0 + device.GetActiveTextureUnit()));
  EXPECT_EQ(Integer(GL_CLIENT_ACTIVE_TEXTURE), GLint(GL_TEXTURE0 + device.GetActiveTextureUnit()));
  for (IDirect3DSurface8* surface : {source, destination, depth, backBuffer}) surface->Release();
}

TEST_F(DeviceResourcesTest, UpdateTextureCopiesOnlyTouchedLevels) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  IDirect3DTexture8 *source = nullptr, *destination = nullptr;
  // Both textures have three levels, 4x4, 2x2 and 1x1; the test watches level 1.
  ASSERT_EQ(device.CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source), D3D_OK);
  ASSERT_EQ(device.CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &destination), D3D_OK);
  IDirect3DSurface8 *sourceLevel = nullptr, *destinationLevel = nullptr;
  source->GetSurfaceLevel(1, &sourceLevel);
  destination->GetSurfaceLevel(1, &destinationLevel);
  // Freshly made levels are untouched: nothing is copied.
  D3DLOCKED_RECT locked{};
  // This lock asks for no dirty update, so the pixel is written without announcing a change.
  source->LockRect(1, &locked, nullptr, D3DLOCK_NO_DIRTY_UPDATE);
  static_cast<uint32_t*>(locked.pBits)[0] = 0xFF123456;
  source->UnlockRect(1);
  // SetTouched is reached through the implementation class. Clearing the flag on every level
  // leaves UpdateTexture nothing to copy, although level 1 of the source now differs from the
  // destination.
  auto* sourceWorker = dynamic_cast<VxnDirect3DTexture*>(source);
  for (uint32_t level = 0; level < sourceWorker->GetLevelCount(); ++level)
    sourceWorker->GetLevelSurface(level)->SetTouched(false);
  EXPECT_EQ(device.UpdateTexture(source, destination), D3D_OK);
  EXPECT_EQ(PixelOf(destinationLevel, 0, 0), 0u);
  // A changed level is.
  source->LockRect(1, &locked, nullptr, 0);
  source->UnlockRect(1);
  EXPECT_EQ(device.UpdateTexture(source, destination), D3D_OK);
  EXPECT_EQ(PixelOf(destinationLevel, 0, 0), 0xFF123456u);
  IDirect3DSurface8* image = NumberedSurface(2, 2);
  EXPECT_EQ(device.UpdateTexture(source, nullptr), D3DERR_INVALIDCALL);
  for (Wyndle::IUnknown* held : std::initializer_list<Wyndle::IUnknown*>{sourceLevel, destinationLevel, source,
                                                                         destination, image})
    held->Release();
}

TEST_F(DeviceResourcesTest, StreamsIndicesAndTheVertexShader) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  IDirect3DVertexBuffer8* vertices = nullptr;
  device.CreateVertexBuffer(96, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &vertices);
  IDirect3DIndexBuffer8* indices = nullptr;
  device.CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices);
  // The stride of 12 is one XYZ position of three floats, so the 96 bytes hold eight vertices.
  ASSERT_EQ(device.SetStreamSource(1, vertices, 12), D3D_OK);
  ASSERT_EQ(device.SetIndices(indices, 7), D3D_OK);
  IDirect3DVertexBuffer8* bound = nullptr;
  UINT stride = 0;
  ASSERT_EQ(device.GetStreamSource(1, &bound, &stride), D3D_OK);
  EXPECT_EQ(bound, vertices);
  EXPECT_EQ(stride, 12u);
  // GetStreamSource returned an added reference, which must go back or the final count would be
  // one too high.
  bound->Release();
  // Stale values are put in first, so the checks below show that asking for a stream with nothing
  // bound overwrites both outputs and still succeeds.
  bound = vertices;
  stride = 5;
  EXPECT_EQ(device.GetStreamSource(9, &bound, &stride), D3D_OK);
  EXPECT_EQ(bound, nullptr);
  EXPECT_EQ(stride, 0u);
  EXPECT_EQ(device.GetStreamSource(0, &bound, &stride), D3D_OK);
  EXPECT_EQ(bound, nullptr);
  IDirect3DIndexBuffer8* boundIndices = nullptr;
  UINT base = 0;
  // The base vertex index given to SetIndices is kept beside the buffer and comes back with it.
  ASSERT_EQ(device.GetIndices(&boundIndices, &base), D3D_OK);
  EXPECT_EQ(boundIndices, indices);
  EXPECT_EQ(base, 7u);
  boundIndices->Release();
  // A vertex format code serves as a shader handle too, and is returned unchanged.
  ASSERT_EQ(device.SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
  DWORD handle = 0;
  device.GetVertexShader(&handle);
  EXPECT_EQ(handle, D3DFVF_XYZ | D3DFVF_DIFFUSE);
  // The device keeps what it binds; the game's releases leave it holding them.
  EXPECT_EQ(vertices->Release(), 1u);
  // The count was 1 on creation, 2 once bound and 3 after GetIndices; the release above brought it
  // back to 2, and this one leaves 1.
  EXPECT_EQ(indices->Release(), 1u);
}

}  // namespace
}  // namespace Vexilon
