// What every Direct3D resource object shares: the worker behind a published
// resource interface, the one count (the worker's), the device it was made
// for (kept counted while it lives) and the resource methods the layer
// does not keep.
#pragma once

#include <utility>

#include "D3D8Interfaces.h"
#include "VxnDirect3DDevice8.h"

namespace Vexilon {

template <class Worker, class Interface>
class VxnDirect3DResource8 : public Worker, public Interface {
 public:
  ~VxnDirect3DResource8() override {
    if (mDevice != nullptr) mDevice->Release();
  }

  Interface* GetInterface() { return this; }

  ULONG AddRef() override { return Worker::AddRef(); }
  ULONG Release() override { return Worker::Release(); }
  HRESULT QueryInterface(const GUID& interfaceId, void** object) override {
    return Worker::QueryInterface(interfaceId, object);
  }

  HRESULT GetDevice(IDirect3DDevice8** device) override {
    if (mDevice == nullptr || device == nullptr) return D3DERR_INVALIDCALL;
    mDevice->AddRef();
    *device = mDevice->GetInterface();
    return D3D_OK;
  }
  // Not kept: the answer is D3DERR_INVALIDCALL, also where DirectX answers
  // a number.
  HRESULT SetPrivateData(const GUID&, const void*, DWORD, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT GetPrivateData(const GUID&, void*, DWORD*) override { return D3DERR_INVALIDCALL; }
  HRESULT FreePrivateData(const GUID&) override { return D3DERR_INVALIDCALL; }
  DWORD SetPriority(DWORD) override { return DWORD(D3DERR_INVALIDCALL); }
  DWORD GetPriority() override { return DWORD(D3DERR_INVALIDCALL); }
  void PreLoad() override {}

 protected:
  // The worker is made from the remaining arguments.
  template <typename... WorkerArguments>
  explicit VxnDirect3DResource8(VxnDirect3DDevice8* device, WorkerArguments&&... arguments)
      : Worker(std::forward<WorkerArguments>(arguments)...), mDevice(device) {
    if (mDevice != nullptr) mDevice->AddRef();
  }

  VxnDirect3DDevice8* GetDeviceObject() const { return mDevice; }

 private:
  VxnDirect3DDevice8* mDevice;
};

}  // namespace Vexilon
