#include "VxnDirect3DBuffer.h"

#include <algorithm>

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

bool VxnDirect3DBuffer::UnlockBuffer() {
  if (mBufferObject == nullptr) return false;
  const bool unmapped = mBufferObject->Unmap();
  if (unmapped && mKeepsReadableCopy && mBufferObject->IsVBO()) {
    // Unmap left the GL buffer bound; its bytes are read back once here so
    // that draws can check them without waiting on GL.
    mReadableCopy.assign(mLength, 0);
    const auto size = static_cast<GLsizeiptrARB>(std::min(mLength, mBufferObject->GetBufferSize()));
    glGetBufferSubDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0, size, mReadableCopy.data());
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  }
  return unmapped;
}

VxnDirect3DVertexBuffer::VxnDirect3DVertexBuffer(unsigned long length, bool dynamic)
    : VxnDirect3DBuffer(COpenGLBufferManager::NewVertexBuffer(length), length, dynamic, true) {}

VxnDirect3DIndexBuffer::VxnDirect3DIndexBuffer(unsigned long length, bool dynamic)
    : VxnDirect3DBuffer(COpenGLBufferManager::NewIndexBuffer(length), length, dynamic, false) {
  mKeepsReadableCopy = true;
  if (GetBufferObject() != nullptr && GetBufferObject()->IsVBO()) mReadableCopy.assign(length, 0);
}

const uint16_t* VxnDirect3DIndexBuffer::GetReadableIndices() {
  COpenGLBufferObject* buffer = GetBufferObject();
  if (buffer == nullptr) return nullptr;
  if (buffer->IsVBO()) return reinterpret_cast<const uint16_t*>(mReadableCopy.data());
  return reinterpret_cast<const uint16_t*>(buffer->GetBasePointer());
}

}  // namespace Vexilon
