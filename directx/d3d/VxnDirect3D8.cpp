/*
 * Answers an application's questions about the display adapter and creates its rendering devices.
 * Direct3DCreate8 hands out the root object, whose queries accept adapter 0 alone. Display modes
 * come from the resolution list, while the capabilities mix fixed values with what the GL renderer
 * reports and what the registry settings override. They are worked out again at each call.
 * CreateDevice turns the Win32 window into a window-system one and passes it to the new device,
 * which does the rest of the setup itself.
 */
#include "VxnDirect3D8.h"

#include <cstring>
#include <new>

#include "CDisplayManager.h"
#include "CHWindow.h"
#include "COpenGLUtilities.h"
#include "VxnDirect3DDevice8.h"
#include "VxnDirect3DConfig.h"
#include "WinRegistry.h"

namespace Vexilon {
namespace {

constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80000004);
constexpr HRESULT kNullPointer = static_cast<HRESULT>(0x80000005);

// Capability bits the root reports.
constexpr DWORD kCaps2CanRenderWindowedNo2DDuring3DScene = 0x80002;
constexpr DWORD kCaps3AlphaFullScreenFlipOrDiscard = 0x20;
constexpr DWORD kDevCapsHWTransformAndLightNonLocalVidMem = 0x11000;
constexpr DWORD kPrimitiveMiscCapsColorWriteEnable = 0x80;
constexpr DWORD kTextureCapsCubeMapMipCubeMap = 0x10800;
constexpr DWORD kTextureFilterCapsMipPointLinear = 0x30000;
constexpr DWORD kTextureOpCapsBlendDiffuseAlpha = 0x800;
constexpr DWORD kTextureOpCapsMultiplyAdd = 0x1000000;
constexpr DWORD kMaxCount = 0x7FFF;
// The upper half tells the shader kind, 0xFFFE for vertex and 0xFFFF for pixel, and the lower half
// holds the version, 0x0101 for 1.1.
constexpr DWORD kVertexShader11 = 0xFFFE0101;
constexpr DWORD kPixelShader11 = 0xFFFF0101;

// Serves for the display and the back buffer alike: 32-bit colour and 15-bit colour, each with or
// without alpha.
bool IsDisplayFormat(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_X1R5G5B5 ||
         format == D3DFMT_A1R5G5B5;
}

bool IsOfferedTextureFormat(VxnSurfaceFormat format) {
  VxnSurfaceFormat offered = kVxnFormatUnknown;
  // Walks the format list until GetFormatByIndex reports its end, so the index needs no separate
  // count.
  for (unsigned long index = 0; VxnDirect3DObject::GetFormatByIndex(index, offered); ++index)
    if (offered == format) return true;
  return false;
}

// Multiply-add combining follows the renderer's "ATI_texture_env_combine3",
// which a setting of that name turns on or off.
DWORD TextureOpCaps() {
  bool multiplyAdd = COpenGLUtilities::HaveExtension(CString("ATI_texture_env_combine3"));
  Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kDirect3DConfigKey, "ATI_texture_env_combine3", multiplyAdd);
  return kTextureOpCapsBlendDiffuseAlpha | (multiplyAdd ? kTextureOpCapsMultiplyAdd : 0);
}

// The renderer's texture units; none when "GL_ARB_multitexture" is set to 0.
DWORD SimultaneousTextures() {
  // Starts at 0, so the value alone cannot tell a missing setting from one set to 0. The result of
  // the read is therefore tested as well, and a missing setting leaves multitexturing on.
  DWORD multitexture = 0;
  if (Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "GL_ARB_multitexture", multitexture) &&
      multitexture == 0)
    return 0;
  return COpenGLUtilities::GetGLMaxTextureUnits();
}

// The fallback goes in as the starting value and the result of the read is ignored, so this relies
// on a failed read leaving the value alone.
DWORD ConfigDWord(const char* name, DWORD fallback) {
  DWORD value = fallback;
  Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, name, value);
  return value;
}

// The window system's window of a top-level Win32 window; null for any
// other handle.
WindowRef CarbonWindowOf(HWND handle) {
  CHWindow* window = CHWindow::FromHandle(handle);
  return window != nullptr && window->IsRoot() ? window->GetWindowRef() : nullptr;
}

}  // namespace

HRESULT VxnDirect3D8::QueryInterface(const GUID& interfaceId, void** object) {
  if (object == nullptr) return kNullPointer;
  if (interfaceId != IID_IDirect3D8) return kNoInterface;
  // The caller receives a reference of its own and has to release it.
  AddRef();
  *object = GetInterface();
  return D3D_OK;
}

HRESULT VxnDirect3D8::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* identifier) {
  if (adapter != 0 || identifier == nullptr) return D3DERR_INVALIDCALL;
  // Clearing the structure makes the fields that are not filled in, such as versions and
  // identifiers, read as zero.
  std::memset(identifier, 0, sizeof *identifier);
  std::strcpy(identifier->Driver, "HAL");
  std::strcpy(identifier->Description, "Accelerator Name");
  return D3D_OK;
}

UINT VxnDirect3D8::GetAdapterModeCount(UINT adapter) {
  if (adapter != 0) return 0;
  // Uses the same format argument as EnumAdapterModes, so that the indices below this count refer
  // to the same list.
  return static_cast<UINT>(GetResolutionCount(kVxnFormatUnknown));
}

HRESULT VxnDirect3D8::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) {
  if (adapter != 0 || displayMode == nullptr) return D3DERR_INVALIDCALL;
  // One special mode number asks for the current display mode; other numbers are positions in the
  // resolution list. A position past the end is left for GetResolution to refuse.
  const long index = mode == kD3DCurrentDisplayMode ? kCurrentResolution : static_cast<long>(mode);
  ResInfo info;
  if (GetResolution(index, kVxnFormatUnknown, info) != noErr) return D3DERR_INVALIDCALL;
  displayMode->Width = info.width;
  displayMode->Height = info.height;
  displayMode->RefreshRate = static_cast<UINT>(CDisplayManager::PackRefreshRate(info.refreshRate, info.flags));
  // A depth other than 32 is reported as X1R5G5B5, one of the formats that CheckDeviceType
  // accepts.
  displayMode->Format = info.depth == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_X1R5G5B5;
  return D3D_OK;
}

HRESULT VxnDirect3D8::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                      D3DFORMAT backBufferFormat, BOOL) {
  // A wrong adapter is an invalid call, while a device type other than HAL is a valid question
  // with the answer not available. The two format queries below keep the same order.
  if (adapter != 0) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  return IsDisplayFormat(displayFormat) && IsDisplayFormat(backBufferFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT VxnDirect3D8::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage,
                                        D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  // The requested format is translated before it is compared, since the support checks work on the
  // layer's own formats. The display format plays no part in the answer.
  const VxnSurfaceFormat format = D3DFormatToVxnSurfaceFormat(checkFormat);
  bool offered = false;
  if (resourceType == D3DRTYPE_SURFACE)
    offered = (usage == D3DUSAGE_RENDERTARGET || usage == D3DUSAGE_DEPTHSTENCIL) && IsDepthFormatSupported(format);
  else if (resourceType == D3DRTYPE_TEXTURE)
    offered = IsOfferedTextureFormat(format);
  return offered ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Makes no distinction between formats: on the HAL device any depth format is reported to go with
// any render target.
HRESULT VxnDirect3D8::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT, D3DFORMAT) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  return type == D3DDEVTYPE_HAL ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT VxnDirect3D8::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
  if (adapter != 0 || caps == nullptr) return D3DERR_INVALIDCALL;
  // Fields not set below stay zero, which tells the application that the capability is absent. A
  // new capability must therefore be filled in here to be seen.
  std::memset(caps, 0, sizeof *caps);
  caps->DeviceType = type;
  caps->Caps2 = kCaps2CanRenderWindowedNo2DDuring3DScene;
  caps->Caps3 = kCaps3AlphaFullScreenFlipOrDiscard;
  caps->DevCaps = kDevCapsHWTransformAndLightNonLocalVidMem;
  caps->PrimitiveMiscCaps = kPrimitiveMiscCapsColorWriteEnable;
  caps->TextureCaps = kTextureCapsCubeMapMipCubeMap;
  caps->TextureFilterCaps = kTextureFilterCapsMipPointLinear;
  caps->MaxTextureWidth = caps->MaxTextureHeight = 2048;
  caps->TextureOpCaps = TextureOpCaps();
  // The stage count is fixed, but the number of textures usable at once comes from the renderer
  // and can be lower, or 0 when the setting turns multitexturing off.
  caps->MaxTextureBlendStages = 8;
  caps->MaxSimultaneousTextures = SimultaneousTextures();
  // 0x7FFF is 32767, the largest value of a signed 16-bit number, and serves as the limit for
  // primitives, indices and stride alike.
  caps->MaxPrimitiveCount = caps->MaxVertexIndex = caps->MaxStreamStride = kMaxCount;
  caps->MaxStreams = 8;
  // The version settings replace the reported shader versions as whole DWORDs, so a setting must
  // include the upper half that tells the shader kind.
  caps->VertexShaderVersion = ConfigDWord("D3DVertexShaderVersion", kVertexShader11);
  caps->PixelShaderVersion = ConfigDWord("D3DPixelShaderVersion", kPixelShader11);
  return D3D_OK;
}

HRESULT VxnDirect3D8::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD behaviorFlags,
                                   D3DPRESENT_PARAMETERS* presentParameters, IDirect3DDevice8** device) {
  if (device == nullptr) return D3DERR_INVALIDCALL;
  // The non-throwing form gives null when memory runs out, which the test below turns into an
  // error code. By then the caller's pointer has been cleared, so it does not keep an old value.
  auto* created = new (std::nothrow) VxnDirect3DDevice8(this);
  *device = nullptr;
  if (created == nullptr) return D3DERR_NOTAVAILABLE;
  // The reference belongs to the caller and is taken before the interface is handed out and setup
  // begins.
  created->AddRef();
  *device = created->GetInterface();
  return created->InitializeDevice(adapter, type, CarbonWindowOf(window), behaviorFlags, presentParameters, false);
}

// The entry point for applications. It gives null when the SDK version is not the expected one or
// memory runs out; otherwise the root comes with one reference, which the caller must release.
IDirect3D8* Direct3DCreate8(unsigned sdkVersion) {
  if (sdkVersion != kD3DSDKVersion) return nullptr;
  auto* root = new (std::nothrow) VxnDirect3D8;
  if (root == nullptr) return nullptr;
  root->AddRef();
  return root->GetInterface();
}

}  // namespace Vexilon
