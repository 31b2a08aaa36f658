// Direct3D 8 vertex and index buffers: the buffer workers behind the
// IDirect3DVertexBuffer8 and IDirect3DIndexBuffer8 interfaces, made from a
// description for a device (which they keep counted while they live).
#pragma once

#include "D3D8Interfaces.h"
#include "VxnDirect3DBuffer.h"
#include "VxnDirect3DResource8.h"

namespace Vexilon {

// What both buffer objects answer; Worker is the buffer worker, Interface
// the published interface and Description its record.
template <typename Worker, typename Interface, typename Description, D3DRESOURCETYPE kType>
class VxnDirect3DBuffer8 : public VxnDirect3DResource8<Worker, Interface> {
 public:
  D3DRESOURCETYPE GetType() override { return kType; }

  // Discarding and not overwriting make no difference to the mapping.
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
    if (data == nullptr) return D3DERR_INVALIDCALL;
    *data = static_cast<BYTE*>(this->LockBuffer(offset, size, WorkerLockFlags(flags)));
    return *data != nullptr ? D3D_OK : D3DERR_INVALIDCALL;
  }
  HRESULT Unlock() override { return this->UnlockBuffer() ? D3D_OK : D3DERR_INVALIDCALL; }
  HRESULT GetDesc(Description* description) override {
    if (description == nullptr) return D3DERR_INVALIDCALL;
    *description = mDescription;
    return D3D_OK;
  }

 protected:
  VxnDirect3DBuffer8(VxnDirect3DDevice8* device, UINT length, const Description& description)
      : VxnDirect3DResource8<Worker, Interface>(device, length, (description.Usage & D3DUSAGE_DYNAMIC) != 0),
        mDescription(description) {}

  const Description& GetDescription() const { return mDescription; }

 private:
  static DWORD WorkerLockFlags(DWORD flags) {
    DWORD workerFlags = 0;
    if ((flags & D3DLOCK_DISCARD) != 0) workerFlags |= kVxnLockDiscard;
    if ((flags & D3DLOCK_NOOVERWRITE) != 0) workerFlags |= kVxnLockNoOverwrite;
    if ((flags & D3DLOCK_READONLY) != 0) workerFlags |= kVxnLockReadOnly;
    return workerFlags;
  }

  Description mDescription;
};

class VxnDirect3DVertexBuffer8
    : public VxnDirect3DBuffer8<VxnDirect3DVertexBuffer, IDirect3DVertexBuffer8, D3DVERTEXBUFFER_DESC,
                                D3DRTYPE_VERTEXBUFFER> {
 public:
  // The buffer object's vertex layout follows the description's FVF.
  VxnDirect3DVertexBuffer8(VxnDirect3DDevice8* device, UINT length, const D3DVERTEXBUFFER_DESC& description);

 private:
  void AdjustBufferToDesc();
};

class VxnDirect3DIndexBuffer8
    : public VxnDirect3DBuffer8<VxnDirect3DIndexBuffer, IDirect3DIndexBuffer8, D3DINDEXBUFFER_DESC,
                                D3DRTYPE_INDEXBUFFER> {
 public:
  // The index format stays in the description; the buffer holds bytes.
  VxnDirect3DIndexBuffer8(VxnDirect3DDevice8* device, UINT length, const D3DINDEXBUFFER_DESC& description)
      : VxnDirect3DBuffer8(device, length, description) {}
};

}  // namespace Vexilon
