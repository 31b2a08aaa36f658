/*
 * Sets up an OpenGL-backed Direct3D 8 device on a window or the whole screen, fills its capability
 * record, and carries out the scene, present, clear and surface-query calls. InitializeDevice does
 * the set-up: it builds the back buffer and optional depth surface, makes a context from them, and
 * only then queries GL for capabilities and sends the default state. Clear and the capability
 * queries act on the current context, while GetDeviceCaps just copies the stored record.
 * Interfaces handed out carry a reference that the caller must release.
 */
#include "VxnDirect3DDevice8.h"

#include "CDisplayManager.h"
#include "COpenGLUtilities.h"
#include "CSystemUtilities.h"
#include "VxnDirect3D8.h"
#include "VxnDirect3DConfig.h"
#include "VxnDirect3DSurface8.h"
#include "WinRegistry.h"

namespace Vexilon {

VxnDirect3DDevice8::VxnDirect3DDevice8(VxnDirect3D8* root) : mRoot(root) {
  if (mRoot != nullptr) mRoot->AddRef();
}

VxnDirect3DDevice8::~VxnDirect3DDevice8() {
  if (mRoot != nullptr) mRoot->Release();
  ReleaseStageTextures();
  FreeTexturePalettes();
}

HRESULT VxnDirect3DDevice8::GetDirect3D(IDirect3D8** root) {
  if (root == nullptr) return D3DERR_INVALIDCALL;
  *root = nullptr;
  // Having no root still counts as success, so a caller has to test the returned pointer as well
  // as the result.
  if (mRoot == nullptr) return D3D_OK;
  mRoot->AddRef();
  *root = mRoot->GetInterface();
  return D3D_OK;
}

}  // namespace Vexilon

namespace Vexilon {
namespace {

constexpr float kGuardBandSize = 16000.0f;
constexpr DWORD kAllColourChannels = 0xF;
constexpr DWORD kVertexShader11 = 0xFFFE0101;

// The device's capability bits.
constexpr DWORD kDevCapsHWRasterizationNonLocalVidMem = 0x81000;
constexpr DWORD kPrimitiveMiscCapsClipTLVerts = 0x200;
constexpr DWORD kRasterCapsFogTable = 0x100;
constexpr DWORD kBlendCapsAll = 0x7FF;
constexpr DWORD kTextureCapsPerspectiveAlphaMipMap = 0x4005;
constexpr DWORD kTextureCapsAlphaPalette = 0x80;
constexpr DWORD kTextureCapsCubeMap = 0x800;
constexpr DWORD kStencilCapsAll = 0xFF;
constexpr DWORD kTextureOpCapsBasic = 0x208BBFF;
constexpr DWORD kTextureOpCapsDotProduct3 = 0x800000;
constexpr DWORD kTextureOpCapsMultiplyAdd = 0x1000000;

D3DSURFACE_DESC SurfaceDescription(D3DFORMAT format, DWORD usage, D3DMULTISAMPLE_TYPE multiSample, UINT width,
                                   UINT height) {
  return D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, usage, 0, 0, multiSample, width, height};
}

// Only the two X formats are mapped; any other format passes through unchanged.
D3DFORMAT WithAlpha(D3DFORMAT format) {
  if (format == D3DFMT_X1R5G5B5) return D3DFMT_A1R5G5B5;
  if (format == D3DFMT_X8R8G8B8) return D3DFMT_A8R8G8B8;
  return format;
}

// The interface of a surface handed out with a reference; null (and the
// reference given back) for a surface that has none.
IDirect3DSurface8* SurfaceInterface(VxnDirect3DSurface* surface) {
  if (surface == nullptr) return nullptr;
  auto* withInterface = dynamic_cast<VxnDirect3DSurface8*>(surface);
  if (withInterface == nullptr) surface->Release();
  return withInterface != nullptr ? withInterface->GetInterface() : nullptr;
}

// GL leaves the value untouched when it rejects the query, so the preset is the answer for a limit
// the renderer does not know.
GLint GLInteger(GLenum which, GLint preset) {
  GLint value = preset;
  glGetIntegerv(which, &value);
  return value;
}

}  // namespace

// The caller's parameters are edited in place, so after the call they show the size, format and
// buffer count really used. A failed argument check returns before anything changes. A failed
// context does not undo the earlier steps: the new surfaces, window and stored parameters stay.
HRESULT VxnDirect3DDevice8::InitializeDevice(UINT, D3DDEVTYPE, WindowRef window, DWORD,
                                             D3DPRESENT_PARAMETERS* presentParameters, bool keepState) {
  if (CDisplayManager::GetDisplayManager() == nullptr || presentParameters == nullptr) return D3DERR_INVALIDCALL;
  D3DPRESENT_PARAMETERS& parameters = *presentParameters;
  parameters.BackBufferCount = 1;
  if (parameters.Windowed && window != nullptr) {
    Rect bounds{};
    GetWindowBounds(window, kWindowContentRgn, &bounds);
    // The content rectangle replaces the requested size: left 100, right 740, top 50 and bottom
    // 530 give 640 by 480.
    parameters.BackBufferWidth = static_cast<UINT>(bounds.right - bounds.left);
    parameters.BackBufferHeight = static_cast<UINT>(bounds.bottom - bounds.top);
  }
  // This has to come before the comparison below, because the stored parameters hold the converted
  // format; an unconverted X format would look like a change on each reset.
  parameters.BackBufferFormat = WithAlpha(parameters.BackBufferFormat);
  const UINT width = parameters.BackBufferWidth, height = parameters.BackBufferHeight;
  // Worked out while the device still has its old size and mPresentParameters its old values; both
  // are replaced further down.
  const bool changed = width != GetDeviceWidth() || height != GetDeviceHeight() ||
                       parameters.BackBufferFormat != mPresentParameters.BackBufferFormat ||
                       parameters.FullScreen_RefreshRateInHz != mPresentParameters.FullScreen_RefreshRateInHz;
  ReleaseStageTextures();
  auto* backBuffer = new VxnDirect3DSurface8(this, SurfaceDescription(parameters.BackBufferFormat, D3DUSAGE_RENDERTARGET,
                                                                      parameters.MultiSampleType, width, height));
  // The local reference keeps the surface alive across the hand-over and SetWindow. Once it is
  // released, the surface lives on the references others hold.
  backBuffer->AddRef();
  SetDeviceBackBufferSurface(backBuffer);
  backBuffer->SetWindow(window);
  backBuffer->Release();
  if (parameters.EnableAutoDepthStencil) {
    auto* depth = new VxnDirect3DSurface8(
        this, SurfaceDescription(parameters.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL, 0, width, height));
    depth->AddRef();
    SetDeviceDepthStencilSurface(depth);
    depth->SetWindow(window);
    depth->Release();
  }
  SetWindow(window);
  if (!parameters.Windowed)
    BeginDeviceFullScreen(parameters, window, changed);
  else if (CDisplayManager::IsFullScreen())
    CDisplayManager::EndFullScreen(false);
  mPresentParameters = parameters;
  // The surfaces must be bound by now, since the context takes its colour, depth and stencil sizes
  // from them.
  const bool madeContext = CreateContext(true, !GetDontFSAAMainContext(), !parameters.Windowed) != nullptr;
  if (window != nullptr) SetPortWindowPort(window);
  // The next steps keep this order: InitContextCaps wipes the record and reads limits from the
  // live context, and AdjustCapsToExtensions then edits that result.
  if (madeContext) InitContextCaps();
  SetDefaultDeviceViewPort();
  if (madeContext) AdjustCapsToExtensions();
  if (madeContext) InitDeviceState(keepState);
  return madeContext ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
}

void VxnDirect3DDevice8::InitContextCaps() {
  mCaps = D3DCAPS8{};
  mCaps.DeviceType = D3DDEVTYPE_HAL;
  mCaps.DevCaps = kDevCapsHWRasterizationNonLocalVidMem;
  mCaps.PrimitiveMiscCaps = kPrimitiveMiscCapsClipTLVerts;
  mCaps.RasterCaps = kRasterCapsFogTable;
  mCaps.SrcBlendCaps = mCaps.DestBlendCaps = kBlendCapsAll;
  mCaps.TextureCaps = kTextureCapsPerspectiveAlphaMipMap;
  if (CSystemUtilities::IsRunningOnX()) mCaps.StencilCaps = kStencilCapsAll;
  mCaps.TextureOpCaps = kTextureOpCapsBasic;
  mCaps.MaxActiveLights = static_cast<DWORD>(GLInteger(GL_MAX_LIGHTS, 0));
  mCaps.MaxTextureWidth = mCaps.MaxTextureHeight = static_cast<DWORD>(GLInteger(GL_MAX_TEXTURE_SIZE, 0));
  if (GetExtensions().anisotropic)
    mCaps.MaxAnisotropy = static_cast<DWORD>(GLInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 0));
  // The preset of 1 stands when GL does not know the multitexture query, so at least one texture
  // is reported in that case.
  mCaps.MaxSimultaneousTextures = static_cast<DWORD>(GLInteger(GL_MAX_TEXTURE_UNITS_ARB, 1));
  mCaps.MaxVertexW = 1.0f;
  mCaps.GuardBandLeft = mCaps.GuardBandTop = -kGuardBandSize;
  mCaps.GuardBandRight = mCaps.GuardBandBottom = kGuardBandSize;
  mCaps.VertexShaderVersion = kVertexShader11;
  // The default is stored first and the same field is passed to the registry read, so a setting
  // can take its place.
  Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "D3DVertexShaderVersion", mCaps.VertexShaderVersion);
}

void VxnDirect3DDevice8::AdjustCapsToExtensions() {
  const Extensions& extensions = GetExtensions();
  mCaps.TextureCaps |= kTextureCapsAlphaPalette;
  if (extensions.cubeMap) mCaps.TextureCaps |= kTextureCapsCubeMap;
  if (!extensions.anisotropic) mCaps.MaxAnisotropy = 0;
  // Several units are of use here only with both extensions: a renderer reporting 4 units but
  // lacking texture combining is recorded with 1.
  if (!extensions.multitexture || !extensions.textureEnvCombine) mCaps.MaxSimultaneousTextures = 1;
  if (extensions.textureEnvDot3) mCaps.TextureOpCaps |= kTextureOpCapsDotProduct3;
  if (extensions.textureEnvCombine3) mCaps.TextureOpCaps |= kTextureOpCapsMultiplyAdd;
}

// Until a context has been made, the record is all zeros.
HRESULT VxnDirect3DDevice8::GetDeviceCaps(D3DCAPS8* caps) {
  if (caps == nullptr) return D3DERR_INVALIDCALL;
  *caps = mCaps;
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::BeginScene() {
  VxnDirect3DDevice::BeginScene();
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::EndScene() {
  VxnDirect3DDevice::EndScene();
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::Present(const RECT*, const RECT*, HWND, const void*) {
  // A window closed under the device has nothing left to show the frame.
  if (GetWindow() != nullptr && !IsValidWindowPtr(GetWindow())) return D3DERR_INVALIDCALL;
  return PresentScene() == AGL_NO_ERROR ? D3D_OK : D3DERR_INVALIDCALL;
}

// All refusals come before the first GL change, so a rejected clear leaves GL state as it was.
// glClear obeys the write masks, so each buffer being cleared has its mask opened first and put
// back afterwards.
HRESULT VxnDirect3DDevice8::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                                  DWORD stencil) {
  const VxnSurfaceFormat depthFormat = GetDeviceDepthStencilSurfaceFormat();
  if (!DeviceHasDepthStencilSurface() && (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0)
    return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_STENCIL) != 0 && GetStencilBitsFromVxnFormat(depthFormat) == 0) return D3DERR_INVALIDCALL;
  if (GetContext() == nullptr) return D3DERR_INVALIDCALL;
  COpenGLUtilities::SetCurrentContext(GetContext());
  GLbitfield mask = 0;
  // The colour write enable is opened for the clear and set again after it.
  const DWORD colourWrite = mRenderState[D3DRS_COLORWRITEENABLE];
  const bool colourMasked = (flags & D3DCLEAR_TARGET) != 0 && colourWrite != kAllColourChannels;
  GLboolean depthMask = GL_TRUE;
  // The depth and stencil masks are read back from GL, so the values restored are those GL really
  // held.
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  const GLint stencilMask = GLInteger(GL_STENCIL_WRITEMASK, ~0);
  if ((flags & D3DCLEAR_TARGET) != 0) {
    constexpr float kByteToUnit = 1.0f / 255.0f;
    if (colourMasked) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The colour is packed as alpha, red, green, blue from the top byte down: 0x80FF4000 gives red
    // 1.0, green about 0.25, blue 0 and alpha about 0.5.
    glClearColor(static_cast<float>((colour >> 16) & 0xFF) * kByteToUnit,
                 static_cast<float>((colour >> 8) & 0xFF) * kByteToUnit, static_cast<float>(colour & 0xFF) * kByteToUnit,
                 static_cast<float>(colour >> 24) * kByteToUnit);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & D3DCLEAR_ZBUFFER) != 0) {
    glClearDepth(z);
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if ((flags & D3DCLEAR_STENCIL) != 0) {
    glClearStencil(static_cast<GLint>(stencil));
    glStencilMask(~0u);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  ClearRectangles(count, rects, mask);
  // The cached render state was never altered, so sending it again is enough to restore the colour
  // mask.
  if (colourMasked) ResendRenderState(D3DRS_COLORWRITEENABLE);
  glDepthMask(depthMask);
  glStencilMask(static_cast<GLuint>(stencilMask));
  COpenGLUtilities::CheckForError();
  return D3D_OK;
}

// Without rectangles a single glClear runs under whatever scissor box GL already has.
void VxnDirect3DDevice8::ClearRectangles(DWORD count, const D3DRECT* rects, GLbitfield mask) {
  if (count == 0 || rects == nullptr) {
    glClear(mask);
    return;
  }
  const auto height = static_cast<GLint>(GetDeviceHeight());
  for (DWORD index = 0; index < count; ++index) {
    const D3DRECT& rect = rects[index];
    // Direct3D counts rows from the top and GL from the bottom, so the box starts at the flipped
    // lower edge. With a height of 480, a rectangle from (20, 10) to (220, 110) becomes x 20, y
    // 370, width 200, height 100.
    glScissor(rect.x1, height - rect.y2, rect.x2 - rect.x1, rect.y2 - rect.y1);
    glClear(mask);
  }
  // The loop has overwritten the scissor box; without this, later draws would be cut to the last
  // rectangle.
  UpdateGLViewPort();
}

// The device has one back buffer, so only index 0 of the mono type is accepted. When none is
// bound, the out value becomes null and the call still succeeds.
HRESULT VxnDirect3DDevice8::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) {
  if (index != 0 || type != D3DBACKBUFFER_TYPE_MONO || surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = SurfaceInterface(GetDeviceBackBufferSurface());
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::GetRenderTarget(IDirect3DSurface8** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  if (IDirect3DSurface8* backBuffer = SurfaceInterface(GetDeviceBackBufferSurface())) *surface = backBuffer;
  return D3D_OK;
}

// Without a depth surface the call succeeds with a null out value, unlike GetRenderTarget, which
// leaves the caller's value alone.
HRESULT VxnDirect3DDevice8::GetDepthStencilSurface(IDirect3DSurface8** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = SurfaceInterface(GetDeviceDepthStencilSurface());
  return D3D_OK;
}

}  // namespace Vexilon
