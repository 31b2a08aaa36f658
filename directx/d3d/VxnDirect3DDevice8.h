// The Direct3D device object behind IDirect3DDevice8: the OpenGL device
// worker, with the root object that made it (kept counted while the device
// lives).
#pragma once

#include <array>

#include "D3D8Interfaces.h"
#include "VxnDirect3DDevice.h"
#include "VxnDirect3DTexture.h"

namespace Vexilon {

class VxnDirect3D8;

class VxnDirect3DDevice8 : public VxnDirect3DDevice, public IDirect3DDevice8 {
 public:
  // The root may be null.
  explicit VxnDirect3DDevice8(VxnDirect3D8* root = nullptr);
  ~VxnDirect3DDevice8() override;

  IDirect3DDevice8* GetInterface() { return this; }

  // The one count is the worker's, with its cycle-breaking release.
  ULONG AddRef() override { return VxnDirect3DDevice::AddRef(); }
  ULONG Release() override { return VxnDirect3DDevice::Release(); }
  // No interface is answered.
  HRESULT QueryInterface(const GUID& interfaceId, void** object) override {
    return VxnDirect3DDevice::QueryInterface(interfaceId, object);
  }

  // The root with a reference added for the caller; null without one.
  HRESULT GetDirect3D(IDirect3D8** root);

  // Sets the device up on a window, or on the whole screen: a back buffer
  // of the window's content size when windowed (the parameters are
  // rewritten to it), X formats as their A formats, a depth surface when
  // asked for, the context and the capability record.
  // D3DERR_OUTOFVIDEOMEMORY when no context could be made.
  HRESULT InitializeDevice(UINT adapter, D3DDEVTYPE type, WindowRef window, DWORD behaviorFlags,
                           D3DPRESENT_PARAMETERS* presentParameters, bool keepState);
  // Sets the device up again on its window; without an automatic depth
  // surface the old one stays.
  HRESULT Reset(D3DPRESENT_PARAMETERS* presentParameters) {
    return InitializeDevice(0, D3DDEVTYPE_HAL, GetWindow(), 0, presentParameters, false);
  }
  // The record filled from the live context.
  HRESULT GetDeviceCaps(D3DCAPS8* caps);

  HRESULT BeginScene();
  HRESULT EndScene();
  // The arguments are not looked at; D3DERR_INVALIDCALL for an AGL error
  // or a window that was closed.
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND window, const void* dirtyRegion);
  // Clears the target, depth and stencil, whole or by rectangles (the
  // viewport's scissor box is restored after); the colour mask is kept.
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil);
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface);
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface);
  // The back buffer; without one the out value is left as it was.
  HRESULT GetRenderTarget(IDirect3DSurface8** surface);

  // Render targets, the screen and the stage textures.
  static constexpr DWORD kMaxTextureStages = 8;
  // Draws into the render target (or only into the depth surface's
  // window with a new depth surface); both must be this layer's surfaces
  // of the matching usage, and one of them must show a window.
  HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil);
  // The device is never lost.
  HRESULT TestCooperativeLevel() { return D3D_OK; }
  UINT GetAvailableTextureMem() { return static_cast<UINT>(GetAvailableTexRAM()); }
  // Every state combination draws in one pass.
  HRESULT ValidateDevice(DWORD* passes);
  // The screen device's gamma ramp; the flags are not looked at.
  void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp);
  void GetGammaRamp(D3DGAMMARAMP* ramp);
  // Binds a texture to a stage with a reference held (null unbinds); stages
  // from 8 are ignored.
  void BindStageTexture(DWORD stage, VxnDirect3DTexture* texture);
  VxnDirect3DTexture* GetStageTexture(DWORD stage) const {
    return stage < kMaxTextureStages ? mStageTexture[stage] : nullptr;
  }
  // The base count plus each bound stage texture with its level surfaces.
  unsigned long GetNumberOfObjectsThatRetainedDevice() override;

 protected:
  unsigned long ReleaseRetainedObjects() override;

 private:
  // Takes the screen for the parameters' size, depth and refresh and puts
  // the window over it; an unchanged device keeps a running full screen.
  void BeginDeviceFullScreen(const D3DPRESENT_PARAMETERS& parameters, WindowRef window, bool changed);
  // The references the bound stage textures hold; with release, they are
  // unbound and released.
  unsigned long StageTextureReferences(bool release);
  std::array<VxnDirect3DTexture*, kMaxTextureStages> mStageTexture{};

 private:
  void InitContextCaps();
  void AdjustCapsToExtensions();
  void ClearRectangles(DWORD count, const D3DRECT* rects, GLbitfield mask);

  VxnDirect3D8* mRoot;
  D3DPRESENT_PARAMETERS mPresentParameters{};
  D3DCAPS8 mCaps{};
};

}  // namespace Vexilon
