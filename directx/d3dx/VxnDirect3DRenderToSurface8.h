// Drawing into a surface through the device: BeginScene makes the surface
// the device's render target (with the device's depth surface) and the
// given viewport current; EndScene puts back the render target and
// viewport saved by BeginScene.
#pragma once

#include "D3D8DeviceInterface.h"

namespace Vexilon {

// What the object was made for, in the published five-word layout.
struct D3DXRTS_DESC {
  UINT Width;
  UINT Height;
  D3DFORMAT Format;
  BOOL DepthStencil;
  D3DFORMAT DepthStencilFormat;
};
static_assert(sizeof(D3DXRTS_DESC) == 20, "five 32-bit words");

class ID3DXRenderToSurface : public Wyndle::IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual HRESULT GetDesc(D3DXRTS_DESC* description) = 0;
  virtual HRESULT BeginScene(IDirect3DSurface8* surface, const D3DVIEWPORT8* viewport) = 0;
  virtual HRESULT EndScene(DWORD mipFilter) = 0;
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};

class VxnDirect3DRenderToSurface8 final : public ID3DXRenderToSurface {
 public:
  // Holds the device from construction to destruction.
  VxnDirect3DRenderToSurface8(IDirect3DDevice8* device, const D3DXRTS_DESC& description);
  ~VxnDirect3DRenderToSurface8() override;

  HRESULT QueryInterface(const GUID& interfaceId, void** object) override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT GetDesc(D3DXRTS_DESC* description) override;
  // Any step of the switch that fails: D3DERR_INVALIDCALL, with the device
  // left as that step found it.
  HRESULT BeginScene(IDirect3DSurface8* surface, const D3DVIEWPORT8* viewport) override;
  // The mip filter is not used.
  HRESULT EndScene(DWORD mipFilter) override;
  HRESULT OnLostDevice() override { return D3D_OK; }
  HRESULT OnResetDevice() override { return D3D_OK; }

 private:
  IDirect3DDevice8* mDevice;
  D3DXRTS_DESC mDescription;
  IDirect3DSurface8* mSavedTarget = nullptr;
  D3DVIEWPORT8 mSavedViewport{};
};

// The object for the device with the caller's reference. A null device or
// out pointer: D3DERR_INVALIDCALL; D3DERR_OUTOFVIDEOMEMORY when nothing
// was made.
HRESULT D3DXCreateRenderToSurface(IDirect3DDevice8* device, UINT width, UINT height, D3DFORMAT format,
                                  BOOL depthStencil, D3DFORMAT depthStencilFormat, ID3DXRenderToSurface** out);

}  // namespace Vexilon
