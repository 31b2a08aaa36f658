// The GL buffer kinds: vertex buffers (COpenGLVBO) and 16-bit index
// buffers (COpenGLIBO), filled through GL buffers of the pools.
#include <cstring>
#include <new>

#include "COpenGLBufferObject.h"
#include "COpenGLUtilities.h"

// Index buffers get mIsVBO as well, since COpenGLIBO is built on this constructor.
COpenGLPooledBuffer::COpenGLPooledBuffer(GLenum target) : mTarget(target) { mIsVBO = true; }

COpenGLPooledBuffer::~COpenGLPooledBuffer() { ReleaseEntry(); }

// Gives the pool entry up without deleting its GL buffer. The owner is cleared only while it is
// still this object, because an entry that has passed to another buffer must keep its new owner.
void COpenGLPooledBuffer::ReleaseEntry() {
  if (mEntry != nullptr && mEntry->owner == this) mEntry->owner = nullptr;
  mEntry = nullptr;
}

std::unique_ptr<std::uint8_t[]> COpenGLPooledBuffer::InitialContents() {
  if (!mZeroFill) return nullptr;
  // The trailing () zeroes the bytes. When memory runs out the result is null, and glBufferDataARB
  // then makes storage with undefined contents.
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[mSize]());
}

void* COpenGLPooledBuffer::Map(VertexBufferUsage usage, unsigned long, unsigned long size) {
  // The GL buffer filled last goes back to its ring first, so that one
  // buffer object filled again and again cycles through the ring.
  ReleaseEntry();
  // A size of 0 means the size set by SetBufferSize. The entry's own size then replaces mSize, so
  // storage and initial contents are made for the whole entry.
  GLBufferInfo* entry = TakePoolEntry(size != 0 ? size : mSize);
  if (entry == nullptr) return nullptr;
  mEntry = entry;
  entry->owner = this;
  mBufferName = entry->bufferName;
  mSize = entry->size;
  // Storage is made for an entry without a GL name or marked stale. Otherwise the existing storage
  // is mapped as it is, and InitialContents is not asked.
  const bool newStorage = entry->bufferName == 0 || entry->storageStale;
  Bind();
  if (newStorage && mBufferName != 0) {
    const std::unique_ptr<std::uint8_t[]> contents = InitialContents();
    COpenGLUtilities::glBufferDataARB(mTarget, mSize, contents.get(),
                                      mDynamic ? GL_DYNAMIC_DRAW_ARB : GL_STATIC_DRAW_ARB);
    entry->bufferName = mBufferName;
    entry->storageStale = false;
  }
  if (mBufferName == 0) return nullptr;
  // The usage goes to OpenGL unchanged as the access mode, so the VertexBufferUsage values must be
  // valid GL access values.
  void* mapped = COpenGLUtilities::glMapBufferARB(mTarget, usage);
  COpenGLUtilities::CheckForError();
  return mapped;
}

bool COpenGLPooledBuffer::Unmap() {
  // OpenGL unmaps whatever is bound to the target, and another buffer may have been bound since
  // Map. A false result can also mean that the contents were lost while mapped and must be written
  // again.
  Bind();
  if (mBufferName == 0) return false;
  return COpenGLUtilities::glUnmapBufferARB(mTarget) != GL_FALSE;
}

void COpenGLPooledBuffer::Bind() {
  if (mBufferName == 0) COpenGLUtilities::glGenBuffersARB(1, &mBufferName);
  if (mBufferName != 0) COpenGLUtilities::glBindBufferARB(mTarget, mBufferName);
}

COpenGLVBO::COpenGLVBO() : COpenGLPooledBuffer(GL_ARRAY_BUFFER_ARB) {}

// Takes effect at the next Map. The unnamed last argument, the request to clear, is ignored for
// vertex buffers.
void COpenGLVBO::SetBufferSize(unsigned long size, bool dynamic, bool) {
  if (size == 0) return;
  mSize = static_cast<std::uint32_t>(size);
  mDynamic = dynamic;
  mZeroFill = false;
}

GLBufferInfo* COpenGLVBO::TakePoolEntry(unsigned long size) {
  return COpenGLBufferManager::GetGLVertexBufferInfoForSize(size);
}

unsigned long COpenGLVBO::GetVertexCoordOffset() { return mVertexCoordOffset; }
unsigned long COpenGLVBO::GetNormalsOffset() { return mNormalsOffset; }
unsigned long COpenGLVBO::GetPrimaryColorOffset() { return mPrimaryColorOffset; }
unsigned long COpenGLVBO::GetSecondaryColorOffset() { return mSecondaryColorOffset; }

unsigned long COpenGLVBO::GetTextureCoordOffset(unsigned long set, bool) {
  return set < kMaxTextureCoordSets ? mTextureCoordOffsets[set] : 0;
}

COpenGLIBO::COpenGLIBO() : COpenGLPooledBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB) {}

void COpenGLIBO::SetBufferSize(unsigned long size, bool dynamic, bool clear) {
  if (size == 0) return;
  mSize = static_cast<std::uint32_t>(size);
  mDynamic = dynamic;
  mZeroFill = clear;
}

void COpenGLIBO::SetBufferSizeInitSequential(unsigned long start, unsigned long count) {
  if (count == 0) return;
  // An index takes two bytes, so 300 indices need 600.
  mSize = static_cast<std::uint32_t>(2 * count);
  mDynamic = false;
  mSequential = true;
  mSequentialStart = static_cast<std::uint32_t>(start);
}

GLBufferInfo* COpenGLIBO::TakePoolEntry(unsigned long size) {
  return mSequential ? COpenGLBufferManager::GetGLSequentialIndexBufferInfoForSize(size)
                     : COpenGLBufferManager::GetGLIndexBufferInfoForSize(size);
}

std::unique_ptr<std::uint8_t[]> COpenGLIBO::InitialContents() {
  if (!mSequential) return COpenGLPooledBuffer::InitialContents();
  std::unique_ptr<std::uint8_t[]> contents(new (std::nothrow) std::uint8_t[mSize]);
  if (contents == nullptr) return nullptr;
  // Fills the whole entry, which Map has put into mSize: a start of 4 and 6 bytes give 4, 5, 6.
  // Values wrap at 16 bits, so 65535 is followed by 0.
  for (std::uint32_t i = 0; i < mSize / 2; ++i) {
    const auto value = static_cast<std::uint16_t>(mSequentialStart + i);
    std::memcpy(contents.get() + 2 * i, &value, sizeof value);
  }
  return contents;
}
