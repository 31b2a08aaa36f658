// Direct3D device set-up on a window, clears, presents and the back-buffer
// getters, on Mesa's software renderer.
#include <gtest/gtest.h>

#include <cstring>

#include "COpenGLUtilities.h"
#include "MacWindows.h"
#include "VxnDirect3D8.h"
#include "VxnDirect3DDevice8.h"
#include "VxnDirect3DSurface8.h"
#include "device_test_support.h"

namespace Vexilon {
namespace {

using d3dtest::WindowedParameters;

// The empty class only gives these tests a suite name of their own; all set-up and clean-up is
// inherited.
class Device8Test : public d3dtest::DeviceTest {};

// InitializeDevice writes the values it settled on back into the caller's parameters. The window's
// 800x600 beats the 640x480 asked for, and a back buffer count of 3 becomes 1. The surfaces must
// then agree with what was written back, which is why both descriptions are compared with the
// window's size too.
TEST_F(Device8Test, TheWindowsContentSizeWinsAndXFormatsComeBackWithAlpha) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8* device = NewDevice();
  D3DPRESENT_PARAMETERS parameters = WindowedParameters(640, 480);
  parameters.BackBufferCount = 3;
  ASSERT_EQ(device->InitializeDevice(0, D3DDEVTYPE_HAL, NewWindow(800, 600), 0, &parameters, false), D3D_OK);
  EXPECT_EQ(parameters.BackBufferWidth, 800u);
  EXPECT_EQ(parameters.BackBufferHeight, 600u);
  EXPECT_EQ(parameters.BackBufferFormat, D3DFMT_A8R8G8B8);
  EXPECT_EQ(parameters.BackBufferCount, 1u);
  IDirect3DSurface8* backBuffer = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
  ASSERT_NE(backBuffer, nullptr);
  D3DSURFACE_DESC description{};
  backBuffer->GetDesc(&description);
  EXPECT_EQ(description.Width, 800u);
  EXPECT_EQ(description.Height, 600u);
  EXPECT_EQ(description.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(description.Usage, D3DUSAGE_RENDERTARGET);
  // The getters hand out a counted reference, so each successful call is paired with a Release. A
  // forgotten one would keep the surface alive, and with it the device it counts.
  backBuffer->Release();
  IDirect3DSurface8* depth = nullptr;
  ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
  ASSERT_NE(depth, nullptr);
  depth->GetDesc(&description);
  EXPECT_EQ(description.Format, D3DFMT_D24S8);
  EXPECT_EQ(description.Width, 800u);
  depth->Release();
  // With a count of 1, index 0 is the one back buffer there is, and mono is the one type accepted.
  // The refused calls leave nothing to release.
  EXPECT_EQ(device->GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->GetBackBuffer(0, 1, &backBuffer), D3DERR_INVALIDCALL);
}

// The record is checked in two ways: fixed values by equality, and limits against what GL itself
// reports for the device's context. The device is made without a depth buffer, which the record
// does not need.
TEST_F(Device8Test, ADeviceCapabilityRecordDiffersFromTheRoots) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8* device = NewDevice();
  D3DPRESENT_PARAMETERS parameters = WindowedParameters(64, 64, false);
  ASSERT_EQ(device->InitializeDevice(0, D3DDEVTYPE_HAL, NewWindow(64, 64), 0, &parameters, false), D3D_OK);
  D3DCAPS8 caps;
  ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
  EXPECT_EQ(caps.Caps2, 0u);
  EXPECT_EQ(caps.MaxStreams, 0u);
  EXPECT_EQ(caps.DevCaps, 0x81000u);
  EXPECT_EQ(caps.SrcBlendCaps, 0x7FFu);
  // The masks ask for a minimum: further bits may be set without failing the test, while a missing
  // one of these fails it.
  EXPECT_EQ(caps.TextureCaps & 0x4085u, 0x4085u);  // perspective, alpha, mipmap, alpha palette
  EXPECT_EQ(caps.TextureOpCaps & 0x208BBFFu, 0x208BBFFu);
  GLint maxLights = 0, maxSize = 0;
  // These queries answer for the current GL context, so they have to come after InitializeDevice.
  // Before it there would be no limits to compare with.
  glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  EXPECT_EQ(caps.MaxActiveLights, DWORD(maxLights));
  EXPECT_EQ(caps.MaxTextureWidth, DWORD(maxSize));
  EXPECT_EQ(caps.GuardBandLeft, -16000.0f);
  EXPECT_EQ(caps.GuardBandBottom, 16000.0f);
  EXPECT_EQ(caps.VertexShaderVersion, 0xFFFE0101u);
}

// Clear has to reach every channel and then put the GL state back as the render states want it.
// The test therefore reads both the pixels and the GL state that follow each clear.
TEST_F(Device8Test, ClearAndPresent) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8* device = NewDevice();
  D3DPRESENT_PARAMETERS parameters = WindowedParameters(200, 100);
  ASSERT_EQ(device->InitializeDevice(0, D3DDEVTYPE_HAL, NewWindow(200, 100), 0, &parameters, false), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  // 0x7 enables red, green and blue but not alpha. A clear that merely obeyed this mask would
  // leave the old alpha, and the 0x80 expected below would not arrive.
  ASSERT_EQ(device->SetRenderState(D3DRS_COLORWRITEENABLE, 0x7), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0x80FF8000, 0.5f, 3),
            D3D_OK);
  EXPECT_EQ(Pixel(*device, 100, 50), 0x80FF8000u);  // all four channels
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_EQ(mask[3], GL_FALSE);  // colour write enable 0x7 again
  ASSERT_EQ(device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF), D3D_OK);
  float depth = 0;
  glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  // The tolerance covers the rounding of 0.5 to a step of the depth buffer; a 24-bit step is about
  // 6e-8, well inside 1e-6.
  EXPECT_NEAR(depth, 0.5f, 1e-6);
  GLint stencil = 0;
  glReadPixels(5, 5, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
  EXPECT_EQ(stencil, 3);
  // Two rectangles; the scissor box is the viewport's again afterwards.
  const D3DRECT rects[] = {{0, 0, 10, 10}, {190, 90, 200, 100}};
  // Right and bottom are exclusive, so {190, 90, 200, 100} ends at pixel (199, 99). The two
  // corners also fix the vertical direction: if rectangles and pixel reads counted rows from
  // opposite edges, (0, 0) would still be orange. The middle pixel shows that nothing outside the
  // rectangles is cleared.
  ASSERT_EQ(device->Clear(2, rects, D3DCLEAR_TARGET, 0xFF0000FF, 0, 0), D3D_OK);
  EXPECT_EQ(Pixel(*device, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(Pixel(*device, 199, 99), 0xFF0000FFu);
  EXPECT_EQ(Pixel(*device, 100, 50), 0x80FF8000u);
  std::array<GLint, 4> scissor{};
  glGetIntegerv(GL_SCISSOR_BOX, scissor.data());
  EXPECT_EQ(scissor, (std::array<GLint, 4>{0, 0, 200, 100}));
  EXPECT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// A clear that names a missing buffer fails as a call instead of being skipped. D16 has depth but
// no stencil bits, so the second device takes the depth clear and refuses the stencil one.
TEST_F(Device8Test, ClearRefusesBuffersTheDeviceLacks) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8* withoutDepth = NewDevice();
  D3DPRESENT_PARAMETERS parameters = WindowedParameters(32, 32, false);
  ASSERT_EQ(withoutDepth->InitializeDevice(0, D3DDEVTYPE_HAL, NewWindow(32, 32), 0, &parameters, false), D3D_OK);
  EXPECT_EQ(withoutDepth->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(withoutDepth->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1, 0), D3DERR_INVALIDCALL);
  VxnDirect3DDevice8* with16 = NewDevice();
  // The parameters are built afresh because InitializeDevice has written into them, and because
  // this device does want a depth buffer.
  parameters = WindowedParameters(32, 32);
  parameters.AutoDepthStencilFormat = D3DFMT_D16;
  ASSERT_EQ(with16->InitializeDevice(0, D3DDEVTYPE_HAL, NewWindow(32, 32), 0, &parameters, false), D3D_OK);
  EXPECT_EQ(with16->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(with16->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1, 0), D3D_OK);
}

// Both clears are issued before either pixel is read. If the second one had gone to the first
// device's context, the first window would read green instead of red, so each call must select its
// own device's context.
TEST_F(Device8Test, TwoDevicesOnTwoWindowsKeepApart) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8* first = NewDevice();
  VxnDirect3DDevice8* second = NewDevice();
  D3DPRESENT_PARAMETERS parameters = WindowedParameters(64, 64);
  ASSERT_EQ(first->InitializeDevice(0, D3DDEVTYPE_HAL, NewWindow(64, 64), 0, &parameters, false), D3D_OK);
  parameters = WindowedParameters(48, 48);
  ASSERT_EQ(second->InitializeDevice(0, D3DDEVTYPE_HAL, NewWindow(48, 48), 0, &parameters, false), D3D_OK);
  first->BeginScene();
  first->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 0, 0);
  second->BeginScene();
  second->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 0, 0);
  EXPECT_EQ(Pixel(*first, 10, 10), 0xFFFF0000u);
  EXPECT_EQ(Pixel(*second, 10, 10), 0xFF00FF00u);
  EXPECT_EQ(first->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(second->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(Device8Test, CreateDeviceStoresTheDeviceAndKeepsTheRoot) {
  QUORVIN_REQUIRE_OPENGL();
  IDirect3D8* root = Direct3DCreate8(kD3DSDKVersion);
  ASSERT_NE(root, nullptr);
  D3DPRESENT_PARAMETERS parameters = WindowedParameters(64, 64);
  IDirect3DDevice8* device = nullptr;
  // A handle that is no window: the device has no window to draw into.
  root->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device);
  // The pointer is filled in even though there is no window, and the size then stays the 64 that
  // was asked for.
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(parameters.BackBufferWidth, 64u);  // from the parameters
  auto* worker = static_cast<VxnDirect3DDevice8*>(device);
  IDirect3D8* answered = nullptr;
  EXPECT_EQ(worker->GetDirect3D(&answered), D3D_OK);
  EXPECT_EQ(answered, root);
  // The root's count stands at three here: one from Direct3DCreate8, one held by the device and
  // one just added by GetDirect3D. Releasing the device gives its reference back, so the root's
  // own last release reaches 0.
  EXPECT_EQ(answered->Release(), 2u);  // the caller's and the device's
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(root->Release(), 0u);
}

// Reset replaces the back buffer, but without automatic depth it leaves the present depth surface
// in place. The size again comes from the 96x80 window and not from the 64x64 in the parameters.
TEST_F(Device8Test, ResetWithoutAutomaticDepthKeepsTheDepthSurface) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8* device = NewDevice();
  D3DPRESENT_PARAMETERS parameters = WindowedParameters(64, 64);
  ASSERT_EQ(device->InitializeDevice(0, D3DDEVTYPE_HAL, NewWindow(96, 80), 0, &parameters, false), D3D_OK);
  IDirect3DSurface8* depthBefore = nullptr;
  device->GetDepthStencilSurface(&depthBefore);
  // The old target stays referenced until the end. Were it freed by Reset, a new surface could get
  // the same address and the comparison below would prove nothing.
  IDirect3DSurface8* targetBefore = nullptr;
  device->GetRenderTarget(&targetBefore);
  parameters = WindowedParameters(64, 64, false);
  ASSERT_EQ(device->Reset(&parameters), D3D_OK);
  EXPECT_EQ(parameters.BackBufferWidth, 96u);  // the device's window still decides
  IDirect3DSurface8* depthAfter = nullptr;
  device->GetDepthStencilSurface(&depthAfter);
  EXPECT_EQ(depthAfter, depthBefore);
  IDirect3DSurface8* targetAfter = nullptr;
  device->GetRenderTarget(&targetAfter);
  EXPECT_NE(targetAfter, targetBefore);  // a new back buffer
  // Four getter calls took four references, so four releases are due, although depthBefore and
  // depthAfter are one object.
  for (IDirect3DSurface8* surface : {depthBefore, depthAfter, targetBefore, targetAfter}) surface->Release();
  // The depth clear succeeds only if the kept surface still counts as the device's depth buffer
  // after the reset.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1, 0), D3D_OK);
}

}  // namespace
}  // namespace Vexilon
