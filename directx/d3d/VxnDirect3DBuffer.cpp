#include "VxnDirect3DBuffer.h"

namespace Vexilon {

VxnDirect3DBuffer::VxnDirect3DBuffer(COpenGLBufferObject* bufferObject, unsigned long length, bool dynamic,
                                     bool zeroFill)
    : mBufferObject(bufferObject), mLength(length) {
  if (mBufferObject != nullptr) mBufferObject->SetBufferSize(length, dynamic, zeroFill);
}

void* VxnDirect3DBuffer::LockBuffer(unsigned long offset, unsigned long size, DWORD flags) {
  if (mBufferObject == nullptr) return nullptr;
  if (offset >= mLength || size > mLength - offset) return nullptr;
  const VertexBufferUsage usage = (flags & kVxnLockReadOnly) != 0 ? GL_READ_ONLY_ARB : GL_WRITE_ONLY_ARB;
  // The whole buffer is mapped and the offset applied here: a GL buffer
  // object maps from its start whatever the offset, and a mapping of part
  // of one would shrink it to that part.
  auto* start = static_cast<std::uint8_t*>(mBufferObject->Map(usage, 0, 0));
  return start != nullptr ? start + offset : nullptr;
}

bool VxnDirect3DBuffer::UnlockBuffer() { return mBufferObject != nullptr && mBufferObject->Unmap(); }

VxnDirect3DVertexBuffer::VxnDirect3DVertexBuffer(unsigned long length, bool dynamic)
    : VxnDirect3DBuffer(COpenGLBufferManager::NewVertexBuffer(length), length, dynamic, true) {}

VxnDirect3DIndexBuffer::VxnDirect3DIndexBuffer(unsigned long length, bool dynamic)
    : VxnDirect3DBuffer(COpenGLBufferManager::NewIndexBuffer(length), length, dynamic, false) {}

}  // namespace Vexilon
