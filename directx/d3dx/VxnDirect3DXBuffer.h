// The D3DX buffer: a reference-counted block of memory that D3DX hands out,
// such as a mesh's material list.
#pragma once

#include "CMemBuffer.h"
#include "DirectXResults.h"
#include "WinCOM.h"

namespace Vexilon {

class ID3DXBuffer : public Wyndle::IUnknown {
 public:
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};

// The worker: one zero-filled block of the size given; a block that cannot
// be had leaves the buffer empty (null pointer, size 0).
class VxnDirect3DXBuffer : public Wyndle::IUnknown {
 public:
  explicit VxnDirect3DXBuffer(unsigned long size);

  void* GetBufferPointer() { return mMemory.GetBufferData(0); }
  DWORD GetBufferSize() const { return static_cast<DWORD>(mMemory.GetBufferSize()); }

 private:
  CMemBuffer mMemory;
};

// The worker with its ID3DXBuffer interface; both share the worker's one
// reference count.
class VxnDirect3DXBuffer8 final : public VxnDirect3DXBuffer, public ID3DXBuffer {
 public:
  explicit VxnDirect3DXBuffer8(unsigned long size) : VxnDirect3DXBuffer(size) {}

  ID3DXBuffer* Interface() { return this; }

  ULONG AddRef() override { return VxnDirect3DXBuffer::AddRef(); }
  ULONG Release() override { return VxnDirect3DXBuffer::Release(); }
  // No interface is answered: null and E_NOINTERFACE.
  HRESULT QueryInterface(const Wyndle::_GUID& interfaceId, void** object) override {
    return VxnDirect3DXBuffer::QueryInterface(interfaceId, object);
  }
  void* GetBufferPointer() override { return VxnDirect3DXBuffer::GetBufferPointer(); }
  DWORD GetBufferSize() override { return VxnDirect3DXBuffer::GetBufferSize(); }
};

}  // namespace Vexilon
