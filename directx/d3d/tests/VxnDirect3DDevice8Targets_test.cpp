// The device's render targets, the textures bound to its stages (and what
// they hold of it), and its screen calls: texture memory, validation and
// the gamma ramp.
#include <gtest/gtest.h>

#include "AGL.h"
#include "AGLRenderer.h"
#include "CDisplayManager.h"
#include "CGDirectDisplay.h"
#include "VxnDirect3DSurface8.h"
#include "VxnDirect3DTexture8.h"
#include "device_test_support.h"

namespace Vexilon {
namespace {

using d3dtest::WindowedParameters;

// Keeps one reference to every surface a test makes through NewSurface, so a surface outlives
// being replaced as the device's target and the test need not release it.
class DeviceTargetsTest : public d3dtest::DeviceTest {
 protected:
  void TearDown() override {
    // The surfaces were made for a device, so their references are dropped before the base fixture
    // does its own tidying.
    for (VxnDirect3DSurface8* surface : mSurfaces) surface->Release();
    DeviceTest::TearDown();
  }
  VxnDirect3DDevice8* NewDeviceOnWindow(short width, short height) {
    VxnDirect3DDevice8* device = NewDevice();
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(width, height);
    // Expected and not asserted, because a fatal assertion can only stand in a function that
    // returns nothing. After a failure the test is marked and still gets the device.
    EXPECT_EQ(device->InitializeDevice(0, D3DDEVTYPE_HAL, NewWindow(width, height), 0, &parameters, false), D3D_OK);
    return device;
  }
  // A surface of the device with the case's reference, shown in a window
  // of its size when asked.
  VxnDirect3DSurface8* NewSurface(VxnDirect3DDevice8* device, D3DFORMAT format, DWORD usage, UINT width, UINT height,
                                  bool inWindow) {
    // The description is filled by position: format, type, usage, then pool, size and
    // multisampling left at zero, then width and height. A change in the order of the members
    // would silently mix these up.
    auto* surface = new VxnDirect3DSurface8(device, D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, usage, 0, 0, 0, width,
                                                                     height});
    // This is the reference that TearDown gives back.
    surface->AddRef();
    mSurfaces.push_back(surface);
    if (inWindow) surface->SetWindow(NewWindow(static_cast<short>(width), static_cast<short>(height)));
    return surface;
  }
  // The getter adds a reference, which is dropped again at once. The pointer returned is therefore
  // borrowed: it serves to compare identities and must not be released, nor used after the device
  // lets the surface go.
  static VxnDirect3DSurface* BackBuffer(VxnDirect3DDevice8& device) {
    VxnDirect3DSurface* surface = device.GetDeviceBackBufferSurface();
    if (surface != nullptr) surface->Release();  // the device still holds it
    return surface;
  }

  std::vector<VxnDirect3DSurface8*> mSurfaces;
};

// After each refusal the back buffer and the depth surface must still be in place, so the device
// has to check both arguments before it changes anything. All cases share one device, and a
// half-made change in one would show in the next.
TEST_F(DeviceTargetsTest, SetRenderTargetRefusesSurfacesOfTheWrongKind) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8* device = NewDeviceOnWindow(64, 64);
  VxnDirect3DSurface* backBuffer = BackBuffer(*device);
  VxnDirect3DSurface8* image = NewSurface(device, D3DFMT_A8R8G8B8, 0, 16, 16, true);
  VxnDirect3DSurface8* depth = NewSurface(device, D3DFMT_D16, D3DUSAGE_DEPTHSTENCIL, 16, 16, true);
  VxnDirect3DSurface8* target = NewSurface(device, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, 16, 16, true);
  // Matches the valid target in format, usage and size. The missing window is the only thing that
  // can get it refused.
  VxnDirect3DSurface8* hidden = NewSurface(device, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, 16, 16, false);
  struct Case {
    const char* name;
    IDirect3DSurface8* renderTarget;
    IDirect3DSurface8* depthStencil;
  };
  const Case cases[] = {
      {"neither surface", nullptr, nullptr},
      {"an image surface as the target", image, nullptr},
      {"a depth surface as the target", depth, nullptr},
      {"a render target as the depth surface", target, target},
      {"a target in no window", hidden, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(device->SetRenderTarget(c.renderTarget, c.depthStencil), D3DERR_INVALIDCALL);
    EXPECT_EQ(BackBuffer(*device), backBuffer);
    EXPECT_TRUE(device->DeviceHasDepthStencilSurface());
  }
}

TEST_F(DeviceTargetsTest, ARenderTargetTakesTheDrawingUntilTheBackBufferIsSetAgain) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8* device = NewDeviceOnWindow(64, 64);
  // Both getters hand out a reference. Holding them until the end keeps the original pair alive
  // while another target is set, so that it can be given back to the device.
  IDirect3DSurface8* backBuffer = nullptr;
  IDirect3DSurface8* depth = nullptr;
  ASSERT_EQ(device->GetRenderTarget(&backBuffer), D3D_OK);
  ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
  // Kept to tell later whether the device switched to another context and then returned to this
  // very one.
  COpenGLContext* mainContext = device->GetContext();
  VxnDirect3DSurface8* target = NewSurface(device, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, 32, 16, true);

  GrafPtr port = nullptr;
  // The current QuickDraw port has to follow the device's window, so it is read both before and
  // after the change of target.
  GetPort(&port);
  EXPECT_EQ(port, GetWindowPort(device->GetWindow()));

  // A null depth surface next to a valid target takes the depth surface away. That is why the
  // depth clear further down is refused.
  ASSERT_EQ(device->SetRenderTarget(target, nullptr), D3D_OK);
  GetPort(&port);
  EXPECT_EQ(port, GetWindowPort(target->GetWindow()));
  EXPECT_EQ(device->GetDeviceWidth(), 32u);
  EXPECT_EQ(device->GetDeviceHeight(), 16u);
  EXPECT_EQ(device->GetWindow(), target->GetWindow());
  EXPECT_FALSE(device->DeviceHasDepthStencilSurface());
  EXPECT_NE(device->GetContext(), mainContext);
  EXPECT_EQ(target->GetContext(), device->GetContext());
  VxnViewPort viewPort;
  // The viewport is not carried over from the 64 by 64 back buffer: setting a target resets it to
  // the target's own 32 by 16.
  device->GetDeviceViewPort(viewPort);
  EXPECT_EQ(viewPort.Width, 32u);
  EXPECT_EQ(viewPort.Height, 16u);
  IDirect3DSurface8* current = nullptr;
  ASSERT_EQ(device->GetRenderTarget(&current), D3D_OK);
  EXPECT_EQ(current, static_cast<IDirect3DSurface8*>(target));
  current->Release();
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  // The last pixel of the 32 by 16 target, which shows that the clear reached its far corner.
  EXPECT_EQ(Pixel(*device, 31, 15), 0xFF00FF00u);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);

  // The back buffer brings back its own context.
  ASSERT_EQ(device->SetRenderTarget(backBuffer, depth), D3D_OK);
  EXPECT_EQ(device->GetContext(), mainContext);
  EXPECT_EQ(device->GetDeviceWidth(), 64u);
  EXPECT_TRUE(device->DeviceHasDepthStencilSurface());
  backBuffer->Release();
  depth->Release();
}

// OpenGL keeps its state per context, so whatever was set before the switch is absent from the
// target's context unless the device sends it again. The test sets values that differ from the
// defaults, switches, and then asks OpenGL itself.
TEST_F(DeviceTargetsTest, ANewTargetsContextIsGivenTheDevicesWholeState) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8* device = NewDeviceOnWindow(64, 64);
  // Bit 0 is red, bit 1 green, bit 2 blue and bit 3 alpha. The value 0x5 leaves red and blue
  // writable, which OpenGL reports below as 1, 0, 1, 0.
  ASSERT_EQ(device->SetRenderState(D3DRS_COLORWRITEENABLE, 0x5), D3D_OK);
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture), D3D_OK);
  ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
  D3DMATERIAL8 material = kGLDefaultMaterial;
  material.Diffuse = {0.25f, 0.5f, 0.75f, 1.0f};
  ASSERT_EQ(device->SetMaterial(&material), D3D_OK);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {0, 0, 1};
  ASSERT_EQ(device->SetLight(0, &light), D3D_OK);
  ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);
  // Settles the lights in the first context, so that nothing is pending from the calls above. If
  // the switch did not mark them as changed, the same call after it would have nothing to send and
  // lighting would stay off.
  device->GLFinaliseLightState(0x112);

  VxnDirect3DSurface8* target = NewSurface(device, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, 32, 16, true);
  ASSERT_EQ(device->SetRenderTarget(target, nullptr), D3D_OK);
  // The queries below answer for whichever context is current, so they prove nothing unless it is
  // the one just given to the device.
  ASSERT_EQ(COpenGLUtilities::GetCurrentContext(), device->GetContext());
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));  // the default depth test reaches the new context
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_EQ(std::vector<int>(mask, mask + 4), (std::vector<int>{1, 0, 1, 0}));
  // The texture binding is reported for the active unit only, so unit 0, which matches stage 0,
  // has to be selected first.
  glActiveTextureARB(GL_TEXTURE0_ARB);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(GLuint(bound), dynamic_cast<VxnDirect3DTexture*>(texture)->GetGLTexture());
  float diffuse[4] = {};
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  EXPECT_EQ(std::vector<float>(diffuse, diffuse + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 32, 16}));
  // The next draw rebuilds lights and transforms in the new context.
  device->GLFinaliseLightState(0x112);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  // Finalizing the lights does not load the matrices, so both are still waiting for a draw.
  EXPECT_TRUE(device->ModelViewDirty());
  EXPECT_TRUE(device->ProjectionDirty());
  texture->Release();
}

// A null target means that the current one stays, as long as a depth surface is given; only null
// for both is refused. The device's window becomes that of the depth surface although the back
// buffer is unchanged.
TEST_F(DeviceTargetsTest, ADepthSurfaceAloneKeepsTheTargetAndTakesItsWindow) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8* device = NewDeviceOnWindow(64, 64);
  VxnDirect3DSurface* backBuffer = BackBuffer(*device);
  VxnDirect3DSurface8* depth = NewSurface(device, D3DFMT_D16, D3DUSAGE_DEPTHSTENCIL, 64, 64, true);
  ASSERT_EQ(device->SetRenderTarget(nullptr, depth), D3D_OK);
  EXPECT_EQ(BackBuffer(*device), backBuffer);
  EXPECT_EQ(device->GetDeviceDepthStencilSurfaceFormat(), depth->GetSurfaceFormat());
  EXPECT_EQ(device->GetWindow(), depth->GetWindow());
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
}

TEST_F(DeviceTargetsTest, BoundStageTexturesCountAndGoWithTheDevice) {
  QUORVIN_REQUIRE_OPENGL();
  // Made directly and not through NewDevice, so that the test owns the last reference and can
  // check that releasing it brings the count to zero.
  auto* device = new VxnDirect3DDevice8;
  device->AddRef();
  D3DPRESENT_PARAMETERS parameters = WindowedParameters(32, 32);
  ASSERT_EQ(device->InitializeDevice(0, D3DDEVTYPE_HAL, NewWindow(32, 32), 0, &parameters, false), D3D_OK);
  EXPECT_EQ(device->GetNumberOfObjectsThatRetainedDevice(), 2u);  // back buffer and depth surface
  VxnDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(VxnDirect3DTexture8::Create(device, 16, 16, 0, 0, D3DFMT_A8R8G8B8, 0, &texture), D3D_OK);
  // Asking for 0 levels gives the full chain down to a single pixel: 16, 8, 4, 2 and 1, which
  // makes five.
  ASSERT_EQ(texture->GetLevelCount(), 5u);
  device->SetTexture(3, texture);
  device->SetTexture(8, texture);  // no such stage
  EXPECT_EQ(device->GetStageTexture(3), texture);
  EXPECT_EQ(device->GetStageTexture(8), nullptr);
  // 2 for the device's own surfaces, 1 for the texture and 5 for its levels give 8. The call for
  // stage 8 added nothing.
  EXPECT_EQ(device->GetNumberOfObjectsThatRetainedDevice(), 2u + 1 + 5);  // the texture and its levels
  device->SetTexture(3, nullptr);
  // The test still holds the texture here, yet the count is back at 2: a texture and its levels
  // count towards it while they are bound, not for as long as they exist.
  EXPECT_EQ(device->GetNumberOfObjectsThatRetainedDevice(), 2u);
  device->SetTexture(0, texture);
  texture->Release();  // the stage's reference keeps it
  // The game's last reference: the device lets go of the texture and its
  // surfaces, and goes (the leak check sees it otherwise).
  EXPECT_EQ(device->Release(), 0u);
}

TEST_F(DeviceTargetsTest, ResettingTheDeviceUnbindsItsStageTextures) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8* device = NewDeviceOnWindow(32, 32);
  VxnDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(VxnDirect3DTexture8::Create(device, 8, 8, 1, 0, D3DFMT_A8R8G8B8, 0, &texture), D3D_OK);
  device->SetTexture(1, texture);
  D3DPRESENT_PARAMETERS parameters = WindowedParameters(32, 32);
  ASSERT_EQ(device->Reset(&parameters), D3D_OK);
  EXPECT_EQ(device->GetStageTexture(1), nullptr);
  // Zero shows that the stage's reference went with the reset, leaving only the one from Create.
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(DeviceTargetsTest, TheDeviceIsNeverLostAndValidatesInOnePass) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8* device = NewDeviceOnWindow(16, 16);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  DWORD passes = 0;
  EXPECT_EQ(device->ValidateDevice(&passes), D3D_OK);
  EXPECT_EQ(passes, 1u);
  EXPECT_EQ(device->ValidateDevice(nullptr), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTargetsTest, TextureMemoryIsTheAcceleratedRenderersOnly) {
  VxnDirect3DDevice8* device = NewDevice();
  aglhost::Renderer software;
  // The two sizes differ on purpose: the device must report the 48 MB, which is 50331648 bytes,
  // and not the 64 MB.
  aglhost::Renderer card{kAGLRendererAcceleratedID, true, 64 << 20, 48 << 20};
  aglhost::SetRenderers({software, card});
  EXPECT_TRUE(VxnDirect3DDevice::CanAccelerate());
  EXPECT_EQ(device->GetAvailableTextureMem(), 48u << 20);
  // The same device has to answer differently once the list changes, so the figure cannot be one
  // it remembered from the call before.
  aglhost::SetRenderers({software});
  EXPECT_FALSE(VxnDirect3DDevice::CanAccelerate());
  EXPECT_EQ(device->GetAvailableTextureMem(), 0u);
  // The renderer list is shared by the whole process, so the real one is put back for later tests.
  // The checks above do not end the test when they fail, so this line is still reached.
  aglhost::SetRenderers(aglhost::DescribeXServerRenderers());
}

TEST_F(DeviceTargetsTest, FrameStatisticsShowInTheCornerTheSettingsName) {
  QUORVIN_REQUIRE_OPENGL();
  // Both settings are written before the device is created, so they are there to be found when it
  // starts.
  d3dtest::TestRegistry::SetConfigFlag("ShowPerformanceStats", true);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "PerformanceStatsCorner", 3);  // bottom right
  VxnDirect3DDevice8* device = NewDeviceOnWindow(400, 300);
  uint32_t x = 0, y = 0;
  VxnDirect3DDevice::GetStats().GetTextOrigin(x, y);  // the right and bottom halves of the back buffer
  EXPECT_GT(x, 200u);
  EXPECT_GT(y, 150u);
  EXPECT_LT(x, 400u);
  EXPECT_LT(y, 300u);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);  // draws them
  // The statistics belong to the class and not to this device. Left on, they would be drawn over
  // the frames of later tests.
  VxnDirect3DDevice::GetStats().SetShowStats(false);
}

// Takes every gamma table the screen is given.
class AcceptingDisplays : public displayhost::DisplayController {
 public:
  // Mode switches and fades are refused, so this controller changes nothing but the gamma table.
  bool SwitchToMode(CGDirectDisplayID, const displayhost::DisplayMode&) override { return false; }
  bool SetTransfer(CGDirectDisplayID, const displayhost::TransferTable&) override { return true; }
  bool Fade(float, float, float, float) override { return false; }
};

// The device is not initialized and has no window, which shows that the ramp is read from and
// written to the screen without a drawing context.
TEST_F(DeviceTargetsTest, TheGammaRampIsTheScreensAndComesBackAsSet) {
  VxnDirect3DDevice8* device = NewDevice();
  D3DGAMMARAMP identity{};
  device->GetGammaRamp(&identity);
  EXPECT_EQ(identity.red[0], 0u);
  EXPECT_EQ(identity.green[255], 65535u);
  // An even ramp spreads 65535 over 255 steps of 257, so entry 128 is 32896. One unit of slack
  // allows for rounding.
  EXPECT_NEAR(identity.blue[128], 128 * 257, 1);

  D3DGAMMARAMP dimmer{};
  for (int index = 0; index < 256; ++index) {
    // Each channel gets its own curve, so swapped channels would show: at entry 255 red is 32640,
    // green 51000 and blue 0. None of the products exceeds what a WORD can hold.
    dimmer.red[index] = static_cast<WORD>(index * 128);
    dimmer.green[index] = static_cast<WORD>(index * 200);
    dimmer.blue[index] = static_cast<WORD>(65535 - index * 257);
  }
  device->SetGammaRamp(0, &dimmer);  // the X screen refuses: nothing changes
  D3DGAMMARAMP read{};
  device->GetGammaRamp(&read);
  EXPECT_EQ(read.red[255], identity.red[255]);

  AcceptingDisplays displays;
  displayhost::SetDisplayController(&displays);
  device->SetGammaRamp(0, &dimmer);
  device->GetGammaRamp(&read);
  // The controller is a local object known to the host by its address, so it is taken out as soon
  // as the ramp has been read and before the test can end.
  displayhost::SetDisplayController(nullptr);
  // Steps of 15 reach both ends of the table, since 17 * 15 is 255.
  for (int index = 0; index < 256; index += 15) {
    SCOPED_TRACE(index);
    EXPECT_NEAR(read.red[index], dimmer.red[index], 1);
    EXPECT_NEAR(read.green[index], dimmer.green[index], 1);
    EXPECT_NEAR(read.blue[index], dimmer.blue[index], 1);
  }
}

// Takes every display mode asked for.
class SwitchingDisplays : public AcceptingDisplays {
 public:
  // Reporting success lets the full-screen code carry on as if the mode had changed, while the
  // real screen stays as it is.
  bool SwitchToMode(CGDirectDisplayID, const displayhost::DisplayMode&) override { return true; }
};

class DeviceFullScreenTest : public d3dtest::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    using displayhost::DisplayMode;
    // Describes one 1024 by 768 screen. The 640 by 480 size is listed in 16 bits before 32, so
    // code that took the first mode of the right size would pick the wrong depth.
    displayhost::SetDisplays({displayhost::Display{1,
                                                   CGRect{{0, 0}, {1024, 768}},
                                                   32,
                                                   {DisplayMode{1024, 768, 32, 60}, DisplayMode{640, 480, 16, 60},
                                                    DisplayMode{640, 480, 32, 60}},
                                                   0}});
    displayhost::SetDisplayController(&mDisplays);
    // Forgets the requests made so far, so that a test finds only its own mode switches.
    displayhost::ClearRequests();
  }
  void TearDown() override {
    // The devices go first, while the controller is still in place for anything they ask of the
    // screen. The list is then emptied so that the base fixture does not find pointers that were
    // already released.
    for (VxnDirect3DDevice8* device : mDevices) device->Release();
    mDevices.clear();
    // A test may stop at a failed assertion, or simply end, with the screen still taken. Full
    // screen is process-wide and would carry over into the next test.
    if (CDisplayManager::IsFullScreen()) CDisplayManager::EndFullScreen(false);
    displayhost::SetDisplayController(nullptr);
    displayhost::ClearRequests();
    DeviceTest::TearDown();
  }
  static D3DPRESENT_PARAMETERS FullScreenParameters(UINT width, UINT height) {
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(width, height);
    parameters.Windowed = FALSE;
    parameters.FullScreen_RefreshRateInHz = 0x7FFFFFFF;  // any
    return parameters;
  }

  // Registered with the host by address, so it must live until TearDown has taken it out again.
  SwitchingDisplays mDisplays;
};

TEST_F(DeviceFullScreenTest, TheDeviceTakesTheScreenAndPutsItsWindowOverIt) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8* device = NewDevice();
  // Deliberately smaller than the mode asked for, so that the sizes checked below cannot come from
  // the window as it was created.
  WindowRef window = NewWindow(300, 200);
  D3DPRESENT_PARAMETERS parameters = FullScreenParameters(640, 480);
  ASSERT_EQ(device->InitializeDevice(0, D3DDEVTYPE_HAL, window, 0, &parameters, false), D3D_OK);
  EXPECT_TRUE(CDisplayManager::IsFullScreen());
  EXPECT_EQ(parameters.BackBufferWidth, 640u);  // the parameters' size, not the window's
  EXPECT_EQ(device->GetDeviceWidth(), 640u);
  const std::vector<displayhost::ModeSwitchRequest>& switches = displayhost::GetRequests().modeSwitches;
  ASSERT_FALSE(switches.empty());
  // The last request is the one that counts, and it has to be the 32-bit mode, not the 16-bit one
  // of the same size.
  EXPECT_EQ(switches.back().mode, (displayhost::DisplayMode{640, 480, 32, 60}));
  Rect content{};
  GetWindowBounds(window, kWindowContentRgn, &content);
  const Rect screen = CDisplayManager::GetScreenDevice().GetBounds();
  EXPECT_EQ(content.left, screen.left);
  EXPECT_EQ(content.top, screen.top);
  EXPECT_EQ(content.right - content.left, 640);
  EXPECT_EQ(content.bottom - content.top, 480);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
  // The far corner of the 640 by 480 buffer lies outside the original 300 by 200 window, so the
  // drawing area really grew.
  EXPECT_EQ(Pixel(*device, 639, 479), 0xFF0000FFu);

  // Back to a window: the screen is given back.
  D3DPRESENT_PARAMETERS windowed = WindowedParameters(300, 200);
  ASSERT_EQ(device->Reset(&windowed), D3D_OK);
  EXPECT_FALSE(CDisplayManager::IsFullScreen());
}

// Suspending must detach the context without destroying it. The device keeps the same context
// object throughout and draws with it again after resuming.
TEST_F(DeviceFullScreenTest, ASuspendedFullScreenLetsTheContextGoUntilItIsResumed) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8* device = NewDevice();
  D3DPRESENT_PARAMETERS parameters = FullScreenParameters(640, 480);
  ASSERT_EQ(device->InitializeDevice(0, D3DDEVTYPE_HAL, NewWindow(300, 200), 0, &parameters, false), D3D_OK);
  COpenGLContext* context = device->GetContext();
  ASSERT_EQ(COpenGLUtilities::GetCurrentContext(), context);
  CDisplayManager::SuspendFullscreen();
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), nullptr);
  // The context has to give up its window as well as stop being current, or it would stay tied to
  // a screen that is no longer held.
  EXPECT_EQ(aglGetDrawable(context->GetAGLContext()), nullptr);
  CDisplayRef screen = CDisplayManager::GetScreenDevice();
  ASSERT_EQ(CDisplayManager::BeginFullScreen(screen, 640, 480, 32, 0, false, false, nullptr), noErr);
  // No device method has been called since the suspension, so it was the display manager's return
  // to full screen that made the context current again.
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), context);
  EXPECT_EQ(device->GetContext(), context);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(*device, 10, 10), 0xFF00FF00u);
}

}  // namespace
}  // namespace Vexilon
