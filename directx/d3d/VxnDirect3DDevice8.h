// The Direct3D device object behind IDirect3DDevice8: the OpenGL device
// worker, with the root object that made it (kept counted while the device
// lives).
#pragma once

#include "D3D8Interfaces.h"
#include "VxnDirect3DDevice.h"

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

 private:
  VxnDirect3D8* mRoot;
};

}  // namespace Vexilon
