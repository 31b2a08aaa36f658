// The workers behind Direct3D vertex and index buffers: each owns one of
// the graphics library's buffer objects, which keeps the bytes in plain
// memory or in a GL buffer object as the buffer manager decides.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "COpenGLBufferObject.h"
#include "WinCOM.h"

namespace Vexilon {

// The worker's lock flags.
inline constexpr DWORD kVxnLockDiscard = 2;
inline constexpr DWORD kVxnLockNoOverwrite = 4;
inline constexpr DWORD kVxnLockReadOnly = 16;

class VxnDirect3DBuffer : public Wyndle::IUnknown {
 public:
  VxnDirect3DBuffer(const VxnDirect3DBuffer&) = delete;
  VxnDirect3DBuffer& operator=(const VxnDirect3DBuffer&) = delete;

  // The bytes from the offset on, mapped read-only with kVxnLockReadOnly
  // and write-only otherwise; size 0 means up to the end. The bytes are
  // those of the last unlock unless the lock has kVxnLockDiscard. Null when
  // the range does not lie inside the length asked for or the mapping
  // fails.
  void* LockBuffer(unsigned long offset, unsigned long size, DWORD flags);
  // False when the mapping could not be given back.
  bool UnlockBuffer();

  COpenGLBufferObject* GetBufferObject() const { return mBufferObject.get(); }
  // The bytes asked for at creation.
  unsigned long GetLength() const { return mLength; }

 protected:
  // Takes the buffer object (null when memory ran out; every lock then
  // fails), sized to the length; target is the GL binding point of its kind.
  VxnDirect3DBuffer(COpenGLBufferObject* bufferObject, unsigned long length, bool dynamic, bool zeroFill,
                    GLenum target);

 private:
  // A pooled GL buffer object takes fresh storage at every mapping: the new
  // storage is given the bytes of the last unlock before it is handed out.
  std::uint8_t* MapPooled(COpenGLPooledBuffer& pooled, bool readOnly, bool keepContents);
  void KeepPooledContents(const COpenGLPooledBuffer& pooled);

  std::unique_ptr<COpenGLBufferObject> mBufferObject;
  // The bytes asked for (a GL buffer object may take more).
  unsigned long mLength;
  GLenum mTarget;
  bool mLockedForWriting = false;

 protected:
  // A pooled buffer's bytes as last unlocked after a write (empty before,
  // unless the kind of buffer starts it zero-filled).
  std::vector<std::uint8_t> mPooledContents;
};

class VxnDirect3DVertexBuffer : public VxnDirect3DBuffer {
 public:
  // New vertex data reads as zeros while it lives in memory.
  VxnDirect3DVertexBuffer(unsigned long length, bool dynamic);

  void SetStride(unsigned long stride) {
    if (GetBufferObject() != nullptr) GetBufferObject()->SetStride(stride);
  }
  unsigned long GetStride() const { return GetBufferObject() != nullptr ? GetBufferObject()->GetStride() : 0; }
};

class VxnDirect3DIndexBuffer : public VxnDirect3DBuffer {
 public:
  VxnDirect3DIndexBuffer(unsigned long length, bool dynamic);

  void SetBaseVertexIndex(unsigned long index) {
    if (GetBufferObject() != nullptr) GetBufferObject()->SetBaseVertexIndex(index);
  }
  unsigned long GetBaseVertexIndex() const {
    return GetBufferObject() != nullptr ? GetBufferObject()->GetBaseVertexIndex() : 0;
  }
  // The indices as last unlocked, GetLength() bytes, readable by the
  // processor wherever the buffer lives (so draws can check them without
  // waiting on GL); null without a buffer object.
  const uint16_t* GetReadableIndices() const;
};

}  // namespace Vexilon
