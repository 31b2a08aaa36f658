/*
 * Exercises the Direct3D 8 interface of a surface and its link to the device. A surface is built
 * from a description, which settles its memory, its type and whether it can be locked. Calls then
 * go through the object from GetInterface, which shares one reference count with the surface
 * itself. Most surfaces here have no device, so only the counting test shows the device's count
 * following the surface's life.
 */
#include <gtest/gtest.h>

#include "VxnDirect3DSurface8.h"

namespace Vexilon {
namespace {

D3DSURFACE_DESC Description(D3DFORMAT format, UINT width, UINT height, DWORD usage = 0) {
  return D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, usage, 0, 0, 0, width, height};
}

// Counts of a device: a reference taken and given back reads the count.
ULONG CountOf(VxnDirect3DDevice8& device) {
  // The device must already be referenced by someone else, or this Release would bring it to zero
  // and delete it.
  device.AddRef();
  return device.Release();
}

struct DescriptionCase {
  const char* name;
  D3DSURFACE_DESC description;
  UINT size;
  VxnSurfaceType type;
  bool lockable;
};

// The size is worked out from the format: 10 * 10 * 4 = 400 bytes, or 8 for one DXT1 block. The
// description keeps the width it was given, even where the memory covers a larger block.
TEST(Direct3DSurface8, MadeFromItsDescription) {
  const DescriptionCase cases[] = {
      {"A8R8G8B8 10x10", Description(D3DFMT_A8R8G8B8, 10, 10), 400, kVxnSurfaceImage, true},
      {"DXT1 2x2 is one block", Description(MakeFourCC('D', 'X', 'T', '1'), 2, 2), 8, kVxnSurfaceImage, true},
      {"D16 has no memory", Description(D3DFMT_D16, 16, 16), 0, kVxnSurfaceDepthStencil, false},
      {"unknown format", Description(12345, 16, 16), 0, kVxnSurfaceImage, false},
  };
  for (const DescriptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* surface = new VxnDirect3DSurface8(nullptr, c.description);
    surface->AddRef();
    D3DSURFACE_DESC stored{};
    ASSERT_EQ(surface->GetInterface()->GetDesc(&stored), D3D_OK);
    EXPECT_EQ(stored.Size, c.size);
    EXPECT_EQ(stored.Width, c.description.Width);
    EXPECT_EQ(surface->GetSurfaceType(), c.type);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->GetInterface()->LockRect(&locked, nullptr, 0) == D3D_OK, c.lockable);
    // Unlocking succeeds even where the lock before it was refused.
    EXPECT_EQ(surface->GetInterface()->UnlockRect(), D3D_OK);
    EXPECT_EQ(surface->GetInterface()->Release(), 0u);
  }
}

TEST(Direct3DSurface8, RenderTargetUsageMakesABackBuffer) {
  // This surface lives on the stack and is never referenced, since a final Release would try to
  // delete it.
  VxnDirect3DSurface8 surface(nullptr, Description(D3DFMT_X8R8G8B8, 64, 32, D3DUSAGE_RENDERTARGET));
  EXPECT_TRUE(surface.SurfaceIsBackBuffer());
  EXPECT_TRUE(surface.Touched());
}

TEST(Direct3DSurface8, KeepsItsDeviceCounted) {
  auto* device = new VxnDirect3DDevice8;
  device->AddRef();
  auto* surface = new VxnDirect3DSurface8(device, Description(D3DFMT_R5G6B5, 4, 4));
  IDirect3DSurface8* object = surface->GetInterface();
  object->AddRef();
  EXPECT_EQ(CountOf(*device), 2u);
  IDirect3DDevice8* handedOut = nullptr;
  ASSERT_EQ(object->GetDevice(&handedOut), D3D_OK);
  EXPECT_EQ(handedOut, device->GetInterface());
  // One reference is the test's, one the surface's and one comes from GetDevice, which the caller
  // has to release.
  EXPECT_EQ(CountOf(*device), 3u);
  handedOut->Release();
  EXPECT_EQ(object->AddRef(), 2u);  // one count for both views of the object
  EXPECT_EQ(surface->Release(), 1u);
  // Deleting the surface gives its device reference back, which takes the device from 2 to 1.
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(CountOf(*device), 1u);
  device->Release();
}

TEST(Direct3DSurface8, UnkeptMethodsAreRefused) {
  VxnDirect3DSurface8 surface(nullptr, Description(D3DFMT_A8R8G8B8, 4, 4));
  IDirect3DSurface8* object = surface.GetInterface();
  IDirect3DDevice8* device = nullptr;
  // A surface made without a device has none to hand out.
  EXPECT_EQ(object->GetDevice(&device), D3DERR_INVALIDCALL);
  DWORD size = 4;
  char data[4] = {};
  EXPECT_EQ(object->SetPrivateData(GUID{}, data, 4, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(object->GetPrivateData(GUID{}, data, &size), D3DERR_INVALIDCALL);
  EXPECT_EQ(object->FreePrivateData(GUID{}), D3DERR_INVALIDCALL);
  void* container = &size;
  EXPECT_EQ(object->GetContainer(GUID{}, &container), D3DERR_INVALIDCALL);
  // The pointer starts as non-null so that the check for null proves QueryInterface cleared it.
  void* other = &size;
  EXPECT_EQ(object->QueryInterface(GUID{}, &other), static_cast<HRESULT>(0x80000004));
  EXPECT_EQ(other, nullptr);
}

}  // namespace
}  // namespace Vexilon
