// The Direct3D device's OpenGL half on Mesa's software renderer: the
// context made for its surfaces, the viewport in GL terms, the bound
// buffers, the frame monitor, the settings, and the release that breaks
// the reference cycles with what the device holds.
#include <gtest/gtest.h>

#include "COpenGLUtilities.h"
#include "MacWindows.h"
#include "VxnDirect3DBuffer8.h"
#include "VxnDirect3DDevice8.h"
#include "VxnDirect3DSurface8.h"
#include "d3d_test_support.h"
#include "gl_test_support.h"

namespace Vexilon {
namespace {

// A device that tells when it is deleted.
class WatchedDevice : public VxnDirect3DDevice8 {
 public:
  // The flag belongs to the caller and has to outlive the device, since the destructor writes to
  // it. It is reset here so that one variable can serve a new device.
  explicit WatchedDevice(bool& deleted) : mDeleted(deleted) { mDeleted = false; }
  ~WatchedDevice() override { mDeleted = true; }

 private:
  bool& mDeleted;
};

// The members are filled by position: after the usage come pool, size and multisample type, all
// left at 0, then width and height.
D3DSURFACE_DESC SurfaceDescription(D3DFORMAT format, DWORD usage, UINT width, UINT height) {
  return D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, usage, 0, 0, 0, width, height};
}

// Every test starts with one device holding one reference and must end with that device deleted. A
// reference cycle left unbroken therefore fails whichever test caused it, even if the test checks
// something else.
class DeviceTest : public gltest::OpenGLTest {
 protected:
  void SetUp() override {
    OpenGLTest::SetUp();
    // Vertex buffer objects need a current GL context, and some tests below make vertex or index
    // buffers without ever having one. The switch is thrown before the device is made.
    COpenGLBufferManager::SetShoudlUseVBO(false);
    mDevice = new WatchedDevice(mDeleted);
    // A new device starts with a count of 0, so this reference is what keeps it alive during the
    // test.
    mDevice->AddRef();  // the game's reference
  }
  void TearDown() override {
    // Some tests release the device themselves, after which mDevice dangles. The flag is the way
    // to tell, since asking the device would touch freed memory.
    if (!mDeleted) mDevice->Release();
    EXPECT_TRUE(mDeleted);
    // The windows go after the device, because the device and its context draw into them until
    // they are deleted.
    mWindows.DisposeAll();
    OpenGLTest::TearDown();
  }

  WindowRef NewWindow(short width, short height) { return mWindows.New(width, height); }
  // Gives the device a back buffer of that size (and a depth surface)
  // drawing into a window; the device holds the only references.
  void GiveSurfaces(UINT width, UINT height, WindowRef window, bool depth = true) {
    // A new surface counts 0 references. The test takes one for the hand-over, the device's setter
    // takes its own, and the test's is given back. The pointer stays valid after that Release
    // because the device still holds the surface. The surface in turn counts the device, which
    // makes the cycle the last release has to break.
    auto* backBuffer = new VxnDirect3DSurface8(
        mDevice, SurfaceDescription(D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, width, height));
    backBuffer->AddRef();
    mDevice->SetDeviceBackBufferSurface(backBuffer);
    backBuffer->Release();
    backBuffer->SetWindow(window);
    if (depth) {
      auto* depthSurface =
          new VxnDirect3DSurface8(mDevice, SurfaceDescription(D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL, width, height));
      depthSurface->AddRef();
      mDevice->SetDeviceDepthStencilSurface(depthSurface);
      depthSurface->Release();
      depthSurface->SetWindow(window);
    }
    mDevice->SetWindow(window);
  }
  // Reads a GL state of four integers in the order x, y, width, height, with y counted from the
  // bottom edge. A context must be current.
  static std::array<GLint, 4> GLBox(GLenum which) {
    std::array<GLint, 4> box{};
    glGetIntegerv(which, box.data());
    return box;
  }

  bool mDeleted = false;
  WatchedDevice* mDevice = nullptr;
  d3dtest::TestWindows mWindows;
  d3dtest::TestRegistry mRegistry;
};

// The view port is given as Direct3D has it, with Y from the top; the two expected boxes are in
// GL's terms. They are separate because the mode can make them differ.
struct ViewPortCase {
  const char* name;
  VxnViewPort viewPort;
  uint32_t mode;
  std::array<GLint, 4> glViewport, glScissor;
};

class ViewPortTable : public DeviceTest, public ::testing::WithParamInterface<ViewPortCase> {};

TEST_P(ViewPortTable, GLBoxesCountFromTheBottom) {
  QUORVIN_REQUIRE_OPENGL();
  const ViewPortCase& check = GetParam();
  GiveSurfaces(640, 480, NewWindow(640, 480));
  mDevice->SetViewPortMode(check.mode);
  mDevice->SetDeviceViewPort(check.viewPort);
  // GL state can be read only once there is a context, so a null one ends the test here.
  ASSERT_NE(mDevice->GetContext(), nullptr);
  EXPECT_EQ(GLBox(GL_VIEWPORT), check.glViewport);
  EXPECT_EQ(GLBox(GL_SCISSOR_BOX), check.glScissor);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  GLfloat range[2] = {};
  glGetFloatv(GL_DEPTH_RANGE, range);
  EXPECT_FLOAT_EQ(range[0], check.viewPort.MinZ);
  EXPECT_FLOAT_EQ(range[1], check.viewPort.MaxZ);
}

// In a buffer 480 high, a view port at Y 20 with height 50 has its lower edge at 480 - 20 - 50 =
// 410. The screen space mode opens the GL view port to the whole buffer, while the scissor box
// still keeps drawing inside the inset. The names have no spaces because gtest accepts only
// letters, digits and underscores in a parameter's name.
INSTANTIATE_TEST_SUITE_P(
    Table, ViewPortTable,
    ::testing::Values(ViewPortCase{"Inset", {10, 20, 100, 50, 0.25f, 0.75f}, 0, {10, 410, 100, 50}, {10, 410, 100, 50}},
                      ViewPortCase{"Whole", {0, 0, 640, 480, 0, 1}, 0, {0, 0, 640, 480}, {0, 0, 640, 480}},
                      ViewPortCase{"ScreenSpaceDrawsOverTheWholeBuffer",
                                   {10, 20, 100, 50, 0, 1},
                                   VxnDirect3DDevice::kViewPortModeScreenSpace,
                                   {0, 0, 640, 480},
                                   {10, 410, 100, 50}}),
    [](const ::testing::TestParamInfo<ViewPortCase>& info) { return std::string(info.param.name); });

// No view port was set, so the size is taken from the back buffer and the depth range becomes 0 to
// 1. A caller never sees a width or height of 0 while there is a back buffer to ask.
TEST_F(DeviceTest, AnEmptyViewPortReadsAsTheWholeBackBuffer) {
  QUORVIN_REQUIRE_OPENGL();
  GiveSurfaces(640, 480, NewWindow(640, 480), false);
  VxnViewPort viewPort;
  mDevice->GetDeviceViewPort(viewPort);
  EXPECT_EQ(viewPort.Width, 640u);
  EXPECT_EQ(viewPort.Height, 480u);
  EXPECT_EQ(viewPort.MinZ, 0.0f);
  EXPECT_EQ(viewPort.MaxZ, 1.0f);
}

TEST_F(DeviceTest, TheContextFollowsTheSurfacesFormats) {
  QUORVIN_REQUIRE_OPENGL();
  GiveSurfaces(320, 240, NewWindow(320, 240));
  COpenGLContext* context = mDevice->GetContext();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->GetWindow(), mWindows[0]);
  GLint depthBits = 0, stencilBits = 0, alphaBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
  // The formats ask for 24, 8 and 8 bits, but GL may choose a deeper pixel format, so these are
  // lower bounds.
  EXPECT_GE(depthBits, 24);
  EXPECT_GE(stencilBits, 8);
  EXPECT_GE(alphaBits, 8);
  EXPECT_EQ(GLBox(GL_SCISSOR_BOX), (std::array<GLint, 4>{0, 0, 320, 240}));
  // The white texture of the texture stages: one opaque white pixel.
  ASSERT_NE(mDevice->GetWhiteTexture(), 0u);
  glBindTexture(GL_TEXTURE_2D, mDevice->GetWhiteTexture());
  std::uint32_t pixel = 0;
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
  // All four bytes are 0xFF, so the result is the same on either byte order. Texturing must be off
  // afterwards, although a texture was made along with the context.
  EXPECT_EQ(pixel, 0xFFFFFFFFu);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  // A new depth surface asks for a new context.
  mDevice->SetDeviceDepthStencilSurface(nullptr);
  mDevice->SetWindow(mWindows[0]);
  COpenGLContext* withoutDepth = mDevice->GetContext();
  ASSERT_NE(withoutDepth, nullptr);
  EXPECT_NE(withoutDepth, context);
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_EQ(depthBits, 0);
}

// No OpenGL is required here, since no context ever comes about. Flip without a context is no
// error, and it does not count as a frame.
TEST_F(DeviceTest, NoBackBufferNoContext) {
  EXPECT_EQ(mDevice->CreateContext(true, false, false), nullptr);
  EXPECT_EQ(mDevice->GetContext(), nullptr);
  EXPECT_EQ(mDevice->Flip(false), GLenum(AGL_NO_ERROR));
  // The count is static and so shared by all devices; an exact value holds only while no frames
  // from an earlier test are still counted.
  EXPECT_EQ(VxnDirect3DDevice::GetFrameCount(), 0u);  // nothing was presented
}

// The surfaces are made at 640x480 for a window of 800x600. BeginScene takes over the window's
// size, and the GL view port follows without a call to set it. PresentScene then counts one frame.
TEST_F(DeviceTest, BeginSceneFollowsTheWindowsContentSize) {
  QUORVIN_REQUIRE_OPENGL();
  GiveSurfaces(640, 480, NewWindow(800, 600));
  mDevice->BeginScene();
  EXPECT_EQ(mDevice->GetDeviceWidth(), 800u);
  EXPECT_EQ(mDevice->GetDeviceHeight(), 600u);
  EXPECT_EQ(GLBox(GL_VIEWPORT), (std::array<GLint, 4>{0, 0, 800, 600}));
  mDevice->EndScene();
  EXPECT_EQ(mDevice->PresentScene(), GLenum(AGL_NO_ERROR));
  EXPECT_EQ(VxnDirect3DDevice::GetFrameCount(), 1u);
}

// The stride is kept in the buffer and not in the stream, so binding to stream 1 with 24 replaces
// the 32 given for stream 0. Stream 8 is out of range: neither its stride of 16 nor a reference is
// taken.
TEST_F(DeviceTest, OneBufferOnTwoStreamsHasTheStrideSetLast) {
  auto* buffer = new VxnDirect3DVertexBuffer8(mDevice, 96, {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, 0, 0, 96, 0x002});
  buffer->AddRef();
  mDevice->SetVertexBufferForStream(0, buffer, 32);
  mDevice->SetVertexBufferForStream(1, buffer, 24);
  mDevice->SetVertexBufferForStream(8, buffer, 16);  // no such stream
  EXPECT_EQ(buffer->GetStride(), 24u);
  VxnDirect3DVertexBuffer* bound = mDevice->GetVertexBufferFromStream(0);
  EXPECT_EQ(bound, buffer);
  // The getter added a fourth reference, which this Release gives back. An empty stream and one
  // out of range both answer null below.
  EXPECT_EQ(bound->Release(), 3u);  // the game's and the two streams'
  EXPECT_EQ(mDevice->GetVertexBufferFromStream(2), nullptr);
  EXPECT_EQ(mDevice->GetVertexBufferFromStream(8), nullptr);
  auto* indices = new VxnDirect3DIndexBuffer8(mDevice, 32, {D3DFMT_INDEX16, D3DRTYPE_INDEXBUFFER, 0, 0, 32});
  indices->AddRef();
  mDevice->SetDeviceIndexBuffer(indices, 5);
  EXPECT_EQ(indices->GetBaseVertexIndex(), 5u);
  // The test gives up its own reference and the device's binding is the one left, so the pointer
  // must not outlive that binding.
  EXPECT_EQ(indices->Release(), 1u);
  mDevice->SetVertexBufferForStream(0, nullptr, 0);
  EXPECT_EQ(buffer->Release(), 1u);  // stream 1 keeps it
  // Each buffer object counts the device once, however many streams it is bound to. The single
  // release in TearDown has to free the device with both buffers still bound.
  EXPECT_EQ(mDevice->GetNumberOfObjectsThatRetainedDevice(), 2u);
}

// The device holds its surfaces and buffers, and each of them holds the device, so plain counting
// would never reach zero. The release of the last outside reference has to notice that only such
// objects are left and let go of them.
TEST_F(DeviceTest, TheGamesLastReleaseDeletesADeviceWithSurfacesAndBuffers) {
  QUORVIN_REQUIRE_OPENGL();
  GiveSurfaces(64, 64, NewWindow(64, 64));
  ASSERT_NE(mDevice->GetContext(), nullptr);
  auto* buffer = new VxnDirect3DVertexBuffer8(mDevice, 96, {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, 0, 0, 96, 0x002});
  buffer->AddRef();
  mDevice->SetVertexBufferForStream(0, buffer, 12);
  // From here on stream 0 alone keeps the buffer.
  buffer->Release();
  EXPECT_EQ(mDevice->AddRef(), 5u);  // the game's twice, two surfaces, one buffer
  EXPECT_EQ(mDevice->Release(), 4u);
  // Plain counting would answer 3, for two surfaces and one buffer. The answer is 0 because those
  // three are dropped within this call, and their references to the device go with them.
  EXPECT_EQ(mDevice->Release(), 0u);
  EXPECT_TRUE(mDeleted);
}

// Remainders other than a back buffer with or without a depth surface
// once kept the device for ever.
TEST_F(DeviceTest, ADeviceHoldingOnlyADepthSurfaceAndAnIndexBufferGoesToo) {
  auto* depth = new VxnDirect3DSurface8(mDevice, SurfaceDescription(D3DFMT_D16, D3DUSAGE_DEPTHSTENCIL, 16, 16));
  depth->AddRef();
  mDevice->SetDeviceDepthStencilSurface(depth);
  depth->Release();
  auto* indices = new VxnDirect3DIndexBuffer8(mDevice, 32, {D3DFMT_INDEX16, D3DRTYPE_INDEXBUFFER, 0, 0, 32});
  indices->AddRef();
  mDevice->SetDeviceIndexBuffer(indices, 0);
  indices->Release();
  // Before this call the count is 3: the test's, the depth surface's and the index buffer's. There
  // is neither a back buffer nor a context, so breaking the cycle must not depend on them.
  EXPECT_EQ(mDevice->Release(), 0u);
  EXPECT_TRUE(mDeleted);
}

// The getter's reference makes the surface outlive the device's own hold on it, and a living
// surface needs its device.
TEST_F(DeviceTest, ASurfaceTheGameStillHoldsKeepsTheDeviceUntilItGoes) {
  QUORVIN_REQUIRE_OPENGL();
  GiveSurfaces(64, 64, NewWindow(64, 64));
  VxnDirect3DSurface* backBuffer = mDevice->GetDeviceBackBufferSurface();
  ASSERT_NE(backBuffer, nullptr);
  // A result of 0 means here that no outside reference to the device is left, not that the device
  // is gone. The surface's Release below deletes the surface, which drops the last reference to
  // the device and deletes that too.
  EXPECT_EQ(mDevice->Release(), 0u);
  EXPECT_FALSE(mDeleted);
  backBuffer->Release();
  EXPECT_TRUE(mDeleted);
}

// The monitor is static, so no device is made. Taken together the frames give 50 of 100, then 115
// of 200, then 320 of 400. The last is 80 %, and reaching that figure is enough to switch the
// monitor off.
TEST(DeviceFrames, TheVertexUsageMonitorRestartsEveryThirtyFrames) {
  ASSERT_TRUE(VxnDirect3DDevice::GetDrawVertexUsageMonitor());
  VxnDirect3DDevice::AddDrawVertexUsage(50, 100);
  VxnDirect3DDevice::FinishFrame();  // 50 %
  EXPECT_TRUE(VxnDirect3DDevice::GetDrawVertexUsageMonitor());
  VxnDirect3DDevice::AddDrawVertexUsage(65, 100);
  VxnDirect3DDevice::FinishFrame();  // 57.5 %
  EXPECT_TRUE(VxnDirect3DDevice::GetDrawVertexUsageMonitor());
  VxnDirect3DDevice::AddDrawVertexUsage(205, 200);
  VxnDirect3DDevice::FinishFrame();  // 80 % exactly
  EXPECT_FALSE(VxnDirect3DDevice::GetDrawVertexUsageMonitor());
  VxnDirect3DDevice::AddDrawVertexUsage(0, 1000);  // not counted while off
  while (VxnDirect3DDevice::GetFrameCount() < 29) VxnDirect3DDevice::FinishFrame();
  // At 29 frames it is still off; the thirtieth switches it on again and starts with fresh
  // figures. The loop above relies on the count being below 29 when it begins.
  EXPECT_FALSE(VxnDirect3DDevice::GetDrawVertexUsageMonitor());
  VxnDirect3DDevice::FinishFrame();
  EXPECT_EQ(VxnDirect3DDevice::GetFrameCount(), 30u);
  EXPECT_TRUE(VxnDirect3DDevice::GetDrawVertexUsageMonitor());
  VxnDirect3DDevice::FinishFrame();  // nothing drawn: stays on
  EXPECT_TRUE(VxnDirect3DDevice::GetDrawVertexUsageMonitor());
}

TEST(DeviceSettings, TheSwitchesAreReadOnce) {
  d3dtest::TestRegistry registry;
  // The values must be in the registry before the device is made. The later change of
  // WarnOnUnimplemented to 1 has no effect on the getter.
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "WarnOnUnimplemented", 0);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "ForceWireframe", 7);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "DrawPrimitiveColourFormat", 2);
  bool deleted = false;
  auto* device = new WatchedDevice(deleted);
  device->AddRef();
  EXPECT_FALSE(VxnDirect3DDevice::GetWarnOnUnimplemented());
  // A switch is true for values other than 1 as well, here 7, whereas the colour format below
  // keeps its number.
  EXPECT_TRUE(VxnDirect3DDevice::GetForceWireframe());
  EXPECT_EQ(VxnDirect3DDevice::GetDrawPrimitiveColourFormat(), 2u);
  // Defaults of values that are missing.
  EXPECT_TRUE(VxnDirect3DDevice::GetPreserveVertexState());
  EXPECT_TRUE(VxnDirect3DDevice::GetSetRenderTargetResetsState());
  EXPECT_FALSE(VxnDirect3DDevice::GetAllowEndSceneToBlock());
  EXPECT_EQ(VxnDirect3DDevice::GetAGLSwapInterval(), 0u);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "WarnOnUnimplemented", 1);
  EXPECT_FALSE(VxnDirect3DDevice::GetWarnOnUnimplemented());
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_TRUE(deleted);
}

// The fixture has already made the device, so these values are picked up later, by the time the
// context exists. A 0 turns an extension off and a 1 turns it on, whatever the renderer reports.
TEST_F(DeviceTest, SettingsOverrideTheRenderersExtensions) {
  QUORVIN_REQUIRE_OPENGL();
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "GL_ARB_multitexture", 0);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "GL_APPLE_packed_pixel", 0);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "GL_ARB_texture_cube_map", 1);
  // This is a static switch, so the check needs it to be still off when the test starts; the
  // context made below turns it on.
  EXPECT_FALSE(VxnDirect3DDevice::GetExpandTextures());
  GiveSurfaces(32, 32, NewWindow(32, 32), false);
  ASSERT_NE(mDevice->GetContext(), nullptr);
  EXPECT_FALSE(mDevice->GetExtensions().multitexture);
  EXPECT_FALSE(mDevice->GetExtensions().packedPixel);
  EXPECT_TRUE(mDevice->GetExtensions().cubeMap);
  // Without packed pixels textures are expanded for the rest of the run.
  EXPECT_TRUE(VxnDirect3DDevice::GetExpandTextures());
}

}  // namespace
}  // namespace Vexilon
