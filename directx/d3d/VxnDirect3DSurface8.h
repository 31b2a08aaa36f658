// A Direct3D 8 surface object: the surface worker behind the
// IDirect3DSurface8 interface, made from a surface description for a
// device (which it keeps counted while it lives).
#pragma once

#include "D3D8Interfaces.h"
#include "VxnDirect3DDevice8.h"
#include "VxnDirect3DSurface.h"

namespace Vexilon {

class VxnDirect3DSurface8 : public VxnDirect3DSurface, public IDirect3DSurface8 {
 public:
  // Depth and buffer formats become depth-stencil surfaces without memory;
  // D3DUSAGE_RENDERTARGET makes a back buffer. The description's Size
  // becomes the pixel memory's size.
  VxnDirect3DSurface8(VxnDirect3DDevice8* device, const D3DSURFACE_DESC& description);
  ~VxnDirect3DSurface8() override;

  IDirect3DSurface8* GetInterface() { return this; }

  // The one count is the worker's: the last release deletes the object.
  ULONG AddRef() override { return VxnDirect3DSurface::AddRef(); }
  ULONG Release() override { return VxnDirect3DSurface::Release(); }
  HRESULT QueryInterface(const GUID& interfaceId, void** object) override {
    return VxnDirect3DSurface::QueryInterface(interfaceId, object);
  }

  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT SetPrivateData(const GUID&, const void*, DWORD, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT GetPrivateData(const GUID&, void*, DWORD*) override { return D3DERR_INVALIDCALL; }
  HRESULT FreePrivateData(const GUID&) override { return D3DERR_INVALIDCALL; }
  HRESULT GetContainer(const GUID&, void**) override { return D3DERR_INVALIDCALL; }
  HRESULT GetDesc(D3DSURFACE_DESC* description) override;
  HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override {
    return VxnDirect3DSurface::LockRect(lockedRect, rect, flags);
  }
  // A touched back buffer draws its memory back into the frame buffer.
  HRESULT UnlockRect() override;

 private:
  UINT AdjustSurfaceToDesc();

  VxnDirect3DDevice8* mDevice;
  D3DSURFACE_DESC mDescription;
};

}  // namespace Vexilon
