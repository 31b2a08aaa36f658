// The Direct3D root object: creation and counting, the adapter's modes from
// the display manager, the format checks against the renderer's video
// memory and the settings, and the capability record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AGLRenderer.h"
#include "CDMModuleCG.h"
#include "CDisplayManager.h"
#include "VxnDirect3D8.h"
#include "d3d_test_support.h"
#include "display_test_support.h"
#include "gl_test_support.h"

namespace Vexilon {
namespace {

using displayhost::DisplayMode;

// Puts the root object on a simulated display and renderer, so mode lists and memory sizes are
// known numbers. The fixture owns the root, and a test that takes further references has to give
// them back.
class Direct3DRootTest : public displaytest::DisplayTest {
 protected:
  // The displays and the renderer are set up before the root is created, so it finds them in place
  // from its first call on.
  void SetUp() override {
    DisplayTest::SetUp();
    // Three modes, the 800×600 one (16-bit, 75 Hz) in use.
    UseDisplays({displayhost::Display{1,
                                      CGRect{{0, 0}, {800, 600}},
                                      16,
                                      {DisplayMode{1024, 768, 32, 60}, DisplayMode{800, 600, 16, 75},
                                       DisplayMode{640, 480, 32, 0}},
                                      1}});
    // The default of 8 MB is small enough for D24S8 depth surfaces to be refused; the format table
    // replaces it case by case.
    SetVideoMemory(8);
    mRoot = Direct3DCreate8(kD3DSDKVersion);
    ASSERT_NE(mRoot, nullptr);
  }
  void TearDown() override {
    // The root is null if the ASSERT in SetUp failed. Otherwise the release must answer 0, which
    // catches a test that left a reference behind.
    if (mRoot != nullptr) {
      EXPECT_EQ(mRoot->Release(), 0u);
    }
    DisplayTest::TearDown();
  }
  // One accelerated renderer with that many megabytes of video memory.
  static void SetVideoMemory(int megabytes) {
    aglhost::Renderer renderer;
    renderer.rendererID = kAGLRendererAcceleratedID;
    renderer.accelerated = true;
    // The renderer is given bytes: 8 << 20 is 8388608. Setting the list replaces the earlier one,
    // so a later call overrides the value from SetUp.
    renderer.videoMemory = megabytes << 20;
    aglhost::SetRenderers({renderer});
  }

  d3dtest::TestRegistry mRegistry;
  IDirect3D8* mRoot = nullptr;
};

TEST(Direct3DCreate, OnlyTheDirectX8VersionMakesARoot) {
  // Another version number gets a null pointer, so a caller has to check the result before using
  // it.
  EXPECT_EQ(Direct3DCreate8(120), nullptr);
  IDirect3D8* root = Direct3DCreate8(220);
  ASSERT_NE(root, nullptr);
  // The object is created with one reference for the caller, so the counts run 2, 1, 0. This
  // differs from the buffer classes, whose count starts at zero.
  EXPECT_EQ(root->AddRef(), 2u);
  EXPECT_EQ(root->Release(), 1u);
  EXPECT_EQ(root->Release(), 0u);  // deleted: the leak check would see it otherwise
}

TEST_F(Direct3DRootTest, QueryInterfaceAnswersOnlyTheRootInterface) {
  // The pointer starts at a recognisable address. After the refused query it must still be there,
  // because the root leaves the output alone on failure; the buffers clear theirs.
  void* object = &mRegistry;
  EXPECT_EQ(mRoot->QueryInterface(GUID{}, &object), static_cast<HRESULT>(0x80000004));
  EXPECT_EQ(object, &mRegistry);
  // A missing output pointer gets an error code of its own, even though the interface asked for is
  // the right one.
  EXPECT_EQ(mRoot->QueryInterface(IID_IDirect3D8, nullptr), static_cast<HRESULT>(0x80000005));
  EXPECT_EQ(mRoot->QueryInterface(IID_IDirect3D8, &object), D3D_OK);
  EXPECT_EQ(object, mRoot);
  // A successful query adds a reference that the caller must release. The count falls from 2 to 1,
  // which is the fixture's own.
  EXPECT_EQ(mRoot->Release(), 1u);
  EXPECT_EQ(mRoot->RegisterSoftwareDevice(nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(mRoot->GetAdapterMonitor(0), nullptr);
  EXPECT_EQ(mRoot->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 1, 2), D3DERR_NOTAVAILABLE);
}

TEST_F(Direct3DRootTest, OneAdapterNamedHAL) {
  EXPECT_EQ(mRoot->GetAdapterCount(), 1u);
  D3DADAPTER_IDENTIFIER8 identifier;
  // Filling the record with 0xEE first means that a field the call does not write cannot pass as
  // zero.
  std::memset(&identifier, 0xEE, sizeof identifier);
  ASSERT_EQ(mRoot->GetAdapterIdentifier(0, 0, &identifier), D3D_OK);
  EXPECT_STREQ(identifier.Driver, "HAL");
  EXPECT_STREQ(identifier.Description, "Accelerator Name");
  EXPECT_EQ(identifier.VendorId, 0u);
  EXPECT_EQ(identifier.WHQLLevel, 0u);
  // Byte 511 is the last of the driver name, far behind the four bytes of "HAL". A zero there
  // shows that the rest of the array is written too, not just the string.
  EXPECT_EQ(identifier.Driver[511], 0);
  EXPECT_EQ(mRoot->GetAdapterIdentifier(1, 0, &identifier), D3DERR_INVALIDCALL);
}

// Mode numbers of the root and of the display manager must agree one to one, with no filtering by
// depth. The test walks both lists with the same index and compares the entries.
TEST_F(Direct3DRootTest, ModesAreTheDisplayManagersOfEveryDepth) {
  const UINT count = mRoot->GetAdapterModeCount(0);
  ASSERT_EQ(count, CDisplayManager::GetResolutionCount());
  // The display manager may list more than the three modes set up, so the test asks for at least
  // that many.
  ASSERT_GE(count, 3u);
  EXPECT_EQ(mRoot->GetAdapterModeCount(1), 0u);
  std::vector<D3DDISPLAYMODE> modes(count);
  for (UINT mode = 0; mode < count; ++mode) {
    ASSERT_EQ(mRoot->EnumAdapterModes(0, mode, &modes[mode]), D3D_OK) << mode;
    ResInfo info;
    ASSERT_TRUE(CDisplayManager::GetResolution(mode, info));
    EXPECT_EQ(modes[mode].Width, info.width);
    // 32-bit modes are reported as X8R8G8B8 and the rest as X1R5G5B5. A 16-bit mode is thus never
    // announced as R5G6B5, a format CheckDeviceType also refuses for the display.
    EXPECT_EQ(modes[mode].Format, info.depth == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_X1R5G5B5);
    EXPECT_EQ(modes[mode].RefreshRate, CDisplayManager::PackRefreshRate(info.refreshRate, info.flags));
  }
  D3DDISPLAYMODE mode;
  // Indexes run from 0 to count - 1, so count itself is the first one refused.
  EXPECT_EQ(mRoot->EnumAdapterModes(0, count, &mode), D3DERR_INVALIDCALL);
  EXPECT_EQ(mRoot->EnumAdapterModes(1, 0, &mode), D3DERR_INVALIDCALL);
  // The current mode: 800×600 in 16 bits at 75 Hz, packed (not hertz).
  ASSERT_EQ(mRoot->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.Width, 800u);
  EXPECT_EQ(mode.Height, 600u);
  EXPECT_EQ(mode.Format, D3DFMT_X1R5G5B5);
  // The rate sits in the low 24 bits with eight bits of fraction: 75 << 16 is 4915200, and shifted
  // down by 8 it is 19200, or 75 × 256. The mask keeps the top byte out of the comparison.
  EXPECT_EQ(mode.RefreshRate & 0xFFFFFF, (75u << 16) >> 8);
}

struct FormatCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // and underscores.
  const char* name;
  int videoMemoryMB;
  int forceZDepth;  // 0: not set
  D3DRESOURCETYPE resourceType;
  DWORD usage;
  D3DFORMAT format;
  HRESULT answer;
};

// Combines the root fixture with a table row, so each row gets a fresh root and its own set-up and
// tear-down.
class CheckDeviceFormatTable : public Direct3DRootTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(CheckDeviceFormatTable, Answers) {
  const FormatCase& check = GetParam();
  // The root already exists at this point. Its answers follow the new size, so the memory has to
  // be looked up when the question is asked and not when the root is created.
  SetVideoMemory(check.videoMemoryMB);
  // For 0 nothing is written, which tests the answer without the setting and not with a setting of
  // zero.
  if (check.forceZDepth != 0)
    Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "ForceZDepth", DWORD(check.forceZDepth));
  EXPECT_EQ(mRoot->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, check.usage, check.resourceType,
                                     check.format),
            check.answer);
}

constexpr D3DRESOURCETYPE kSurface = D3DRTYPE_SURFACE;
constexpr D3DRESOURCETYPE kTexture = D3DRTYPE_TEXTURE;
constexpr DWORD kDepth = D3DUSAGE_DEPTHSTENCIL;

// For depth surfaces D16 passes with 8 MB, while D24S8 needs more: 12 MB is enough. ForceZDepth
// lifts the limit for the matching format alone, so 24 admits D24X8 but not D32, and 20 changes
// nothing. A surface must ask for either depth or render target; both or neither is refused. For
// textures R5G6B5 is turned down, yet the unknown code 12345 is accepted, so success there does
// not prove that a format is supported.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckDeviceFormatTable,
    ::testing::Values(
        FormatCase{"D24S8With16MB", 16, 0, kSurface, kDepth, D3DFMT_D24S8, D3D_OK},
        FormatCase{"D24S8With8MB", 8, 0, kSurface, kDepth, D3DFMT_D24S8, D3DERR_NOTAVAILABLE},
        FormatCase{"D16With8MB", 8, 0, kSurface, kDepth, D3DFMT_D16, D3D_OK},
        FormatCase{"D24S8With12MB", 12, 0, kSurface, kDepth, D3DFMT_D24S8, D3D_OK},
        FormatCase{"ColourAsSurfaceWith16MB", 16, 0, kSurface, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3D_OK},
        FormatCase{"BothUsagesRefused", 16, 0, kSurface, D3DUSAGE_RENDERTARGET | kDepth, D3DFMT_D16,
                   D3DERR_NOTAVAILABLE},
        FormatCase{"NoUsageRefused", 16, 0, kSurface, 0, D3DFMT_D16, D3DERR_NOTAVAILABLE},
        FormatCase{"ForcedD24X8With8MB", 8, 24, kSurface, kDepth, D3DFMT_D24X8, D3D_OK},
        FormatCase{"ForcedD24X8LeavesD32With8MB", 8, 24, kSurface, kDepth, D3DFMT_D32, D3DERR_NOTAVAILABLE},
        FormatCase{"ForcedD32With8MB", 8, 32, kSurface, kDepth, D3DFMT_D32, D3D_OK},
        FormatCase{"ForcedOtherValueWith8MB", 8, 20, kSurface, kDepth, D3DFMT_D24X8, D3DERR_NOTAVAILABLE},
        FormatCase{"TextureDXT5", 8, 0, kTexture, 0, D3DFMT_DXT5, D3D_OK},
        FormatCase{"TextureA8", 8, 0, kTexture, 0, D3DFMT_A8, D3D_OK},
        FormatCase{"TextureR5G6B5", 16, 0, kTexture, 0, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE},
        FormatCase{"TextureDXT1", 8, 0, kTexture, 0, D3DFMT_DXT1, D3D_OK},
        FormatCase{"TextureUnknownCode", 8, 0, kTexture, 0, 12345, D3D_OK},
        FormatCase{"VolumeTexture", 16, 0, 4, 0, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// A wrong adapter number is an invalid call, while a device type other than HAL is merely not
// available. Callers can tell the two apart, so the codes must not be swapped.
TEST_F(Direct3DRootTest, BadAdaptersAndDeviceTypes) {
  EXPECT_EQ(mRoot->CheckDeviceFormat(1, D3DDEVTYPE_HAL, 0, 0, kTexture, D3DFMT_DXT1), D3DERR_INVALIDCALL);
  EXPECT_EQ(mRoot->CheckDeviceFormat(0, D3DDEVTYPE_REF, 0, 0, kTexture, D3DFMT_DXT1), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(mRoot->CheckDepthStencilMatch(1, D3DDEVTYPE_HAL, 0, 0, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(mRoot->CheckDepthStencilMatch(0, D3DDEVTYPE_REF, 0, 0, 0), D3DERR_NOTAVAILABLE);
  // The formats are all 0 here and still match: beyond adapter and device type this check refuses
  // nothing the test tries.
  EXPECT_EQ(mRoot->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, 0, 0, 0), D3D_OK);
  D3DCAPS8 caps;
  EXPECT_EQ(mRoot->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
}

TEST_F(Direct3DRootTest, CheckDeviceTypeTakesFourDisplayFormats) {
  struct Case {
    UINT adapter;
    D3DDEVTYPE type;
    D3DFORMAT display, backBuffer;
    HRESULT answer;
  };
  // The first two rows are accepted pairs. Each row after them spoils one thing: the display
  // format, the back buffer format, the device type and the adapter. The adapter row has valid
  // formats, so its different error code can come from the adapter alone.
  for (const Case& check : {Case{0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3D_OK},
                            Case{0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3D_OK},
                            Case{0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE},
                            Case{0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE},
                            Case{0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE},
                            Case{1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DERR_INVALIDCALL}}) {
    EXPECT_EQ(mRoot->CheckDeviceType(check.adapter, check.type, check.display, check.backBuffer, 1), check.answer)
        << check.adapter << " " << check.type << " " << check.display << " " << check.backBuffer;
  }
}

// The capability record with the renderer's context current.
class Direct3DRootCapsTest : public Direct3DRootTest {
 protected:
  // Without OpenGL the canvas and the context stay null. The tests of this fixture therefore begin
  // with QUORVIN_REQUIRE_OPENGL before they ask for capabilities.
  void SetUp() override {
    Direct3DRootTest::SetUp();
    if (!COpenGLUtilities::IsOpenGLAvailable(1, 0)) return;
    mCanvas = std::make_unique<gltest::Canvas>(4, 4);
    mContext = mCanvas->NewContext();
  }
  void TearDown() override {
    // The context goes before the canvas it was made from, and both before the root is released.
    mContext.reset();
    mCanvas.reset();
    Direct3DRootTest::TearDown();
  }
  std::unique_ptr<gltest::Canvas> mCanvas;
  gltest::ContextPointer mContext;
};

TEST_F(Direct3DRootCapsTest, TheFixedRecordWithTheRenderersTextureUnits) {
  QUORVIN_REQUIRE_OPENGL();
  D3DCAPS8 caps;
  // The filling pattern makes the many zero checks below meaningful, as a field left unwritten
  // would read 0xEEEEEEEE.
  std::memset(&caps, 0xEE, sizeof caps);
  ASSERT_EQ(mRoot->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
  EXPECT_EQ(caps.AdapterOrdinal, 0u);
  EXPECT_EQ(caps.Caps, 0u);
  EXPECT_EQ(caps.Caps2, 0x80002u);
  EXPECT_EQ(caps.Caps3, 0x20u);
  EXPECT_EQ(caps.DevCaps, 0x11000u);
  EXPECT_EQ(caps.PrimitiveMiscCaps, 0x80u);
  EXPECT_EQ(caps.RasterCaps, 0u);
  EXPECT_EQ(caps.TextureCaps, 0x10800u);
  EXPECT_EQ(caps.TextureFilterCaps, 0x30000u);
  EXPECT_EQ(caps.MaxTextureWidth, 2048u);
  EXPECT_EQ(caps.MaxTextureHeight, 2048u);
  // Only this bit is compared because others in the field depend on the renderer and the settings.
  // The next test fixes the settings and can compare the whole value.
  EXPECT_EQ(caps.TextureOpCaps & 0x800u, 0x800u);
  EXPECT_EQ(caps.MaxTextureBlendStages, 8u);
  // The number of texture units comes from the driver, so it is compared with the utility's
  // answer, while the eight blend stages are a constant.
  EXPECT_EQ(caps.MaxSimultaneousTextures, COpenGLUtilities::GetGLMaxTextureUnits());
  EXPECT_GT(caps.MaxSimultaneousTextures, 1u);
  EXPECT_EQ(caps.MaxActiveLights, 0u);
  EXPECT_EQ(caps.MaxPrimitiveCount, 0x7FFFu);
  EXPECT_EQ(caps.MaxVertexIndex, 0x7FFFu);
  EXPECT_EQ(caps.MaxStreams, 8u);
  EXPECT_EQ(caps.MaxStreamStride, 0x7FFFu);
  EXPECT_EQ(caps.VertexShaderVersion, 0xFFFE0101u);
  EXPECT_EQ(caps.MaxVertexShaderConst, 0u);
  EXPECT_EQ(caps.PixelShaderVersion, 0xFFFF0101u);
  EXPECT_EQ(caps.MaxPixelShaderValue, 0.0f);
}

// Settings are written to the configuration key and must win over what the renderer reports, in
// both directions: a feature can be switched off or on.
TEST_F(Direct3DRootCapsTest, SettingsOverrideTheRenderer) {
  QUORVIN_REQUIRE_OPENGL();
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "GL_ARB_multitexture", 0);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "ATI_texture_env_combine3", 1);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "D3DVertexShaderVersion", 0xFFFE0100);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "D3DPixelShaderVersion", 0);
  D3DCAPS8 caps;
  ASSERT_EQ(mRoot->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.MaxSimultaneousTextures, 0u);
  // The combine3 setting adds 0x1000000 to the 0x800 that remains, giving 0x1000800.
  EXPECT_EQ(caps.TextureOpCaps, 0x1000800u);
  // The version word is passed through as it was set, in place of the default 0xFFFE0101.
  EXPECT_EQ(caps.VertexShaderVersion, 0xFFFE0100u);
  EXPECT_EQ(caps.PixelShaderVersion, 0u);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "ATI_texture_env_combine3", 0);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "GL_ARB_multitexture", 1);
  // The same root is asked again after the settings changed. The new answers show that the record
  // is built on each call and not kept from the first.
  ASSERT_EQ(mRoot->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.TextureOpCaps, 0x800u);
  EXPECT_GT(caps.MaxSimultaneousTextures, 1u);
}

TEST(Direct3DObject, TextureFormatList) {
  // The position in this array is the index a caller passes. Entries 6 and 7 are unknown formats
  // but still count as valid indexes, so a caller must check the format as well as the result.
  const VxnSurfaceFormat expected[] = {kVxnFormatX1R5G5B5, kVxnFormatA1R5G5B5, kVxnFormatX4R4G4B4,
                                       kVxnFormatA4R4G4B4, kVxnFormatX8R8G8B8, kVxnFormatA8R8G8B8,
                                       kVxnFormatUnknown,  kVxnFormatUnknown,  kVxnFormatDXT1,
                                       kVxnFormatDXT3,     kVxnFormatDXT5,     kVxnFormatV8U8,
                                       kVxnFormatA8};
  // D16 is not in the list, so the first comparison cannot pass on a value left unwritten.
  VxnSurfaceFormat format = kVxnFormatD16;
  for (unsigned long index = 0; index < std::size(expected); ++index) {
    ASSERT_TRUE(VxnDirect3DObject::GetFormatByIndex(index, format)) << index;
    EXPECT_EQ(format, expected[index]) << index;
  }
  // The list has 13 entries, 0 to 12, so 13 is the first index past the end.
  EXPECT_FALSE(VxnDirect3DObject::GetFormatByIndex(13, format));
}

TEST_F(Direct3DRootTest, ResolutionsFilteredByDepth) {
  std::vector<ResInfo> list;
  // The unknown format means no filter. The returned count must equal the size of the list it
  // filled.
  const unsigned long all = VxnDirect3DObject::GetResInfoListForFormat(kVxnFormatUnknown, list);
  EXPECT_EQ(list.size(), all);
  // The list still holds the unfiltered modes, among them 32-bit ones. That just 16-bit entries
  // remain shows that the call replaces the contents and does not append.
  VxnDirect3DObject::GetResInfoListForFormat(kVxnFormatR5G6B5, list);
  ASSERT_FALSE(list.empty());
  for (const ResInfo& info : list) EXPECT_EQ(info.depth, 16u);
  EXPECT_EQ(VxnDirect3DObject::GetResolutionCount(kVxnFormatR5G6B5), list.size());
  ResInfo info;
  // The index counts within the filtered list, so the size of that list is the first number
  // refused.
  EXPECT_EQ(VxnDirect3DObject::GetResolution(long(list.size()), kVxnFormatR5G6B5, info), paramErr);
  // The special index asks for the mode in use, which is the 800×600 one from SetUp.
  EXPECT_EQ(VxnDirect3DObject::GetResolution(VxnDirect3DObject::kCurrentResolution, kVxnFormatUnknown, info),
            noErr);
  EXPECT_EQ(info.width, 800u);
}

}  // namespace
}  // namespace Vexilon
