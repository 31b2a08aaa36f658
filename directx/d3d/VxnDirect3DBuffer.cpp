/*
 * Lends out the bytes of a vertex or index buffer through pairs of lock and unlock. A lock checks
 * the range, maps the whole buffer object and returns a pointer moved on by the offset. For a
 * pooled GL buffer, the unlock after a write also reads the bytes back into mPooledContents, which
 * fills the fresh storage of a later mapping and gives index reads their data.
 */
#include "VxnDirect3DBuffer.h"

#include <cstring>
#include <utility>

#include "COpenGLUtilities.h"

namespace Vexilon {

VxnDirect3DBuffer::VxnDirect3DBuffer(COpenGLBufferObject* bufferObject, unsigned long length, bool dynamic,
                                     bool zeroFill, GLenum target)
    : mBufferObject(bufferObject), mLength(length), mTarget(target) {
  if (mBufferObject != nullptr) mBufferObject->SetBufferSize(length, dynamic, zeroFill);
}

void* VxnDirect3DBuffer::LockBuffer(unsigned long offset, unsigned long size, DWORD flags) {
  if (mBufferObject == nullptr) return nullptr;
  // Testing the offset first keeps the unsigned subtraction from wrapping. With a length of 100,
  // offset 40 allows sizes up to 60, and offset 100 fails even for size 0.
  if (offset >= mLength || size > mLength - offset) return nullptr;
  const bool readOnly = (flags & kVxnLockReadOnly) != 0;
  // The whole buffer is mapped and the offset applied here: a GL buffer
  // object maps from its start whatever the offset, and a mapping of part
  // of one would shrink it to that part.
  std::uint8_t* start = nullptr;
  if (auto* pooled = dynamic_cast<COpenGLPooledBuffer*>(mBufferObject.get()))
    start = MapPooled(*pooled, readOnly, (flags & kVxnLockDiscard) == 0 && !mPooledContents.empty());
  else
    start = static_cast<std::uint8_t*>(mBufferObject->Map(readOnly ? GL_READ_ONLY_ARB : GL_WRITE_ONLY_ARB, 0, 0));
  // Remembered for the unlock, which reads the bytes back only after a lock that could change
  // them.
  mLockedForWriting = start != nullptr && !readOnly;
  return start != nullptr ? start + offset : nullptr;
}

std::uint8_t* VxnDirect3DBuffer::MapPooled(COpenGLPooledBuffer& pooled, bool readOnly, bool keepContents) {
  if (!keepContents) return static_cast<std::uint8_t*>(pooled.Map(readOnly ? GL_READ_ONLY_ARB : GL_WRITE_ONLY_ARB, 0, 0));
  auto* fresh = static_cast<std::uint8_t*>(pooled.Map(GL_WRITE_ONLY_ARB, 0, 0));
  if (fresh == nullptr) return nullptr;
  std::memcpy(fresh, mPooledContents.data(), mPooledContents.size());
  if (!readOnly) return fresh;
  // The same storage again, now for reading.
  if (!pooled.Unmap()) return nullptr;
  // Mapped through GL directly, because another pooled.Map would take fresh storage and lose the
  // bytes just copied in.
  COpenGLUtilities::glBindBufferARB(mTarget, pooled.GetGLBufferName());
  return static_cast<std::uint8_t*>(COpenGLUtilities::glMapBufferARB(mTarget, GL_READ_ONLY_ARB));
}

bool VxnDirect3DBuffer::UnlockBuffer() {
  if (mBufferObject == nullptr || !mBufferObject->Unmap()) return false;
  auto* pooled = dynamic_cast<COpenGLPooledBuffer*>(mBufferObject.get());
  // The flag is cleared as it is tested, so one write lock leads to one read-back.
  if (pooled != nullptr && std::exchange(mLockedForWriting, false)) KeepPooledContents(*pooled);
  return true;
}

// Runs after the unmap, since GL refuses glGetBufferSubData on a buffer object that is still
// mapped.
void VxnDirect3DBuffer::KeepPooledContents(const COpenGLPooledBuffer& pooled) {
  mPooledContents.resize(mLength);
  COpenGLUtilities::glBindBufferARB(mTarget, pooled.GetGLBufferName());
  glGetBufferSubData(mTarget, 0, static_cast<GLsizeiptr>(mLength), mPooledContents.data());
}

VxnDirect3DVertexBuffer::VxnDirect3DVertexBuffer(unsigned long length, bool dynamic)
    : VxnDirect3DBuffer(COpenGLBufferManager::NewVertexBuffer(length), length, dynamic, true, GL_ARRAY_BUFFER_ARB) {}

VxnDirect3DIndexBuffer::VxnDirect3DIndexBuffer(unsigned long length, bool dynamic)
    : VxnDirect3DBuffer(COpenGLBufferManager::NewIndexBuffer(length), length, dynamic, false,
                        GL_ELEMENT_ARRAY_BUFFER_ARB) {
  // Indices in a GL buffer are read from the copy kept at each unlock; until
  // the first, they read as zeros.
  if (GetBufferObject() != nullptr && GetBufferObject()->IsVBO()) mPooledContents.assign(length, 0);
}

const uint16_t* VxnDirect3DIndexBuffer::GetReadableIndices() const {
  COpenGLBufferObject* buffer = GetBufferObject();
  if (buffer == nullptr) return nullptr;
  if (buffer->IsVBO()) return reinterpret_cast<const uint16_t*>(mPooledContents.data());
  return reinterpret_cast<const uint16_t*>(buffer->GetBasePointer());
}

}  // namespace Vexilon
