// Vertex and index buffers for OpenGL: plain memory buffers, or (with the
// buffer-object switch on) GL buffer objects taken from pools per size
// class at every Map, so consecutive fills of one buffer land in different
// GL buffers. A buffer also describes its vertex layout, from which the
// vertex program that draws it is generated. Main thread only, with the GL
// context current.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "CMemBuffer.h"
#include "COpenGLVertexProgram.h"
#include "OpenGL.h"

// An OpenGL buffer access value (GL_READ_ONLY_ARB, GL_WRITE_ONLY_ARB).
using VertexBufferUsage = GLenum;
// An OpenGL primitive mode (0 points … 6 triangle fan).
using VextexBufferPrimitiveType = GLenum;

class COpenGLBufferObject;

// A pool entry: one GL buffer of the pool. Entries and their GL buffers live
// as long as the GL context.
struct GLBufferInfo {
  std::uint32_t bufferName = 0;  // 0 until a GL buffer has been made
  std::uint32_t size = 0;
  // The buffer object that took this entry last and still names its GL
  // buffer; a ring hands out only entries that no buffer object names.
  const COpenGLBufferObject* owner = nullptr;
  // The GL buffer's storage must be defined again (a large entry taken for
  // another size).
  bool storageStale = false;
};

class COpenGLBufferObject {
 public:
  static constexpr unsigned long kMaxTextureCoordSets = 8;

  COpenGLBufferObject();
  virtual ~COpenGLBufferObject();
  COpenGLBufferObject(const COpenGLBufferObject&) = delete;
  COpenGLBufferObject& operator=(const COpenGLBufferObject&) = delete;

  // Contents. The dynamic flag matters only to GL buffers.
  virtual void SetBufferSize(unsigned long size, bool dynamic, bool clear);
  // 2 x count bytes holding the 16-bit values start, start + 1, …
  virtual void SetBufferSizeInitSequential(unsigned long start, unsigned long count);
  virtual unsigned long GetBufferSize();
  // The bytes from the offset on; null when the offset is not below the size.
  virtual void* Map(VertexBufferUsage usage, unsigned long offset, unsigned long size);
  virtual bool Unmap();
  // The address that the offsets of the layout count from.
  virtual std::uint8_t* GetBasePointer();
  virtual void Bind();

  // The vertex program of the layout; null while vertex programs are off.
  COpenGLVertexProgram* VertexProgramForBuffer();
  void GenerateVertexProgramForBuffer();

  // The layout.
  void SetStride(unsigned long stride) { mStride = static_cast<std::uint32_t>(stride); }
  unsigned long GetStride() const { return mStride; }
  bool IsVBO() const { return mIsVBO; }
  void SetBaseVertex(unsigned long vertex) { mBaseVertex = static_cast<std::uint32_t>(vertex); }
  unsigned long GetBaseVertex() const { return mBaseVertex; }
  void SetBaseVertexIndex(unsigned long index) { mBaseVertexIndex = static_cast<std::uint32_t>(index); }
  unsigned long GetBaseVertexIndex() const { return mBaseVertexIndex; }
  void SetNumIndices(unsigned long count) { mNumIndices = static_cast<std::uint32_t>(count); }
  unsigned long GetNumIndices() const { return mNumIndices; }
  // Bytes into the index data where the next draw starts.
  virtual unsigned long GetBaseVertexIndexOffset();

  bool HasVertexCoords() const { return mHasVertexCoords; }
  void SetNumberOfVertexCoords(unsigned long count);
  unsigned long GetNumberOfVertexCoords() const { return mNumVertexCoords; }
  void SetVertexCoordOffset(unsigned long offset) { mVertexCoordOffset = static_cast<std::uint32_t>(offset); }
  bool HasNormals() const { return mHasNormals; }
  void SetHasNormals(bool has) { SetLayoutFlag(mHasNormals, has); }
  void SetNormalsOffset(unsigned long offset) { mNormalsOffset = static_cast<std::uint32_t>(offset); }
  bool HasPrimaryColor() const { return mHasPrimaryColor; }
  void SetHasPrimaryColor(bool has) { SetLayoutFlag(mHasPrimaryColor, has); }
  void SetPrimaryColorOffset(unsigned long offset) { mPrimaryColorOffset = static_cast<std::uint32_t>(offset); }
  bool HasSecondaryColor() const { return mHasSecondaryColor; }
  void SetHasSecondaryColor(bool has) { SetLayoutFlag(mHasSecondaryColor, has); }
  void SetSecondaryColorOffset(unsigned long offset) { mSecondaryColorOffset = static_cast<std::uint32_t>(offset); }
  bool HasTextureCoords() const { return mHasTextureCoords; }
  void SetNumberOfTextureCoordSets(unsigned long count);
  unsigned long GetNumberOfTextureCoordSets() const { return mNumTextureCoordSets; }
  // Sets above 7 are ignored (the getters give 0 for them).
  void SetTextureCoordOffset(unsigned long set, unsigned long offset);
  void SetTextureCoordNumber(unsigned long set, unsigned long count);
  unsigned long GetTextureCoordNumber(unsigned long set) const;

  // Offsets into a vertex; a memory buffer adds base vertex x stride.
  virtual unsigned long GetVertexCoordOffset();
  virtual unsigned long GetNormalsOffset();
  virtual unsigned long GetPrimaryColorOffset();
  virtual unsigned long GetSecondaryColorOffset();
  virtual unsigned long GetTextureCoordOffset(unsigned long set, bool addBase);

 protected:
  unsigned long BaseVertexBytes() const { return static_cast<unsigned long>(mBaseVertex) * mStride; }

  CMemBuffer mData{0, 16};
  bool mZeroFill = false;
  bool mDynamic = false;
  bool mIsVBO = false;

 private:
  void SetLayoutFlag(bool& flag, bool value);

  std::unique_ptr<COpenGLVertexProgram> mVertexProgram;

 protected:
  std::uint32_t mStride = 0;
  std::uint32_t mBaseVertex = 0;
  std::uint32_t mBaseVertexIndex = 0;
  std::uint32_t mNumIndices = 0;
  std::uint32_t mNumVertexCoords = 0;
  std::uint32_t mNumTextureCoordSets = 0;
  std::uint32_t mVertexCoordOffset = 0;
  std::uint32_t mNormalsOffset = 0;
  std::uint32_t mPrimaryColorOffset = 0;
  std::uint32_t mSecondaryColorOffset = 0;
  std::uint32_t mTextureCoordOffsets[kMaxTextureCoordSets] = {};
  std::uint32_t mTextureCoordNumbers[kMaxTextureCoordSets] = {};
  bool mHasVertexCoords = false;
  bool mHasNormals = false;
  bool mHasPrimaryColor = false;
  bool mHasSecondaryColor = false;
  bool mHasTextureCoords = false;
  bool mVertexProgramValid = false;
};

// What the two GL buffer kinds share: the GL buffer last taken from a pool,
// given up when the buffer object ends or fills another one.
class COpenGLPooledBuffer : public COpenGLBufferObject {
 public:
  ~COpenGLPooledBuffer() override;

  unsigned long GetBufferSize() override { return mSize; }
  // Points at the start of the GL buffer (the offset is not applied); null
  // without a pool entry or GL buffer.
  void* Map(VertexBufferUsage usage, unsigned long offset, unsigned long size) override;
  bool Unmap() override;
  std::uint8_t* GetBasePointer() override { return nullptr; }
  void Bind() override;
  // The GL buffer named now; 0 when none.
  std::uint32_t GetGLBufferName() const { return mBufferName; }

 protected:
  explicit COpenGLPooledBuffer(GLenum target);
  // The pool entry for one fill of that many bytes.
  virtual GLBufferInfo* TakePoolEntry(unsigned long size) = 0;
  // The contents of a newly made GL buffer; empty for none.
  virtual std::unique_ptr<std::uint8_t[]> InitialContents();

  std::uint32_t mSize = 0;

 private:
  void ReleaseEntry();

  GLenum mTarget;
  std::uint32_t mBufferName = 0;
  // The pool entry of the GL buffer named; the entry stays out of its ring
  // until this buffer object fills another one or ends.
  GLBufferInfo* mEntry = nullptr;
};

class COpenGLVBO : public COpenGLPooledBuffer {
 public:
  COpenGLVBO();
  void SetBufferSize(unsigned long size, bool dynamic, bool clear) override;
  // The stored offsets: a GL buffer draws from its base vertex by offset.
  unsigned long GetVertexCoordOffset() override;
  unsigned long GetNormalsOffset() override;
  unsigned long GetPrimaryColorOffset() override;
  unsigned long GetSecondaryColorOffset() override;
  unsigned long GetTextureCoordOffset(unsigned long set, bool addBase) override;

 protected:
  GLBufferInfo* TakePoolEntry(unsigned long size) override;
};

// 16-bit indices.
class COpenGLIBO : public COpenGLPooledBuffer {
 public:
  COpenGLIBO();
  void SetBufferSize(unsigned long size, bool dynamic, bool clear) override;
  void SetBufferSizeInitSequential(unsigned long start, unsigned long count) override;
  unsigned long GetBaseVertexIndexOffset() override { return 0; }

 protected:
  GLBufferInfo* TakePoolEntry(unsigned long size) override;
  std::unique_ptr<std::uint8_t[]> InitialContents() override;

 private:
  std::uint32_t mSequentialStart = 0;
  bool mSequential = false;
};

class COpenGLBufferManager {
 public:
  static constexpr int kPoolLists = 11;
  static constexpr std::uint32_t kLargestSizeClass = 262144;
  static constexpr unsigned long kVertexRingSize = 16;
  static constexpr unsigned long kIndexRingSize = 8;
  static constexpr unsigned long kSequentialIndexRingSize = 4;

  // Once: the switch follows GL_ARB_vertex_buffer_object.
  static void InitShoudlUseVBO();
  static void SetShoudlUseVBO(bool use);
  static bool ShouldUseVBO() { return mShouldUseVBO; }
  // A GL buffer object while the switch is on, else a memory buffer; the
  // caller owns it.
  static COpenGLBufferObject* NewVertexBuffer(unsigned long size);
  static COpenGLBufferObject* NewIndexBuffer(unsigned long size);
  // An index buffer holding at least 0 … first + count - 1.
  static COpenGLBufferObject* GetSequentialIndexBuffer(unsigned long first, unsigned long count);

  // The pool entry for one fill of that size that no buffer object names:
  // the oldest free entry once the ring is full, else a new one. Null for
  // size 0 or when memory runs out.
  static GLBufferInfo* GetGLVertexBufferInfoForSize(unsigned long size);
  static GLBufferInfo* GetGLIndexBufferInfoForSize(unsigned long size);
  static GLBufferInfo* GetGLSequentialIndexBufferInfoForSize(unsigned long size);

  // The list of a size (0 … 10) and its entry size (the size itself above
  // the largest class).
  static int SizeClassList(unsigned long size);
  static unsigned long SizeClassEntrySize(unsigned long size);
  // How many entries a pool list holds (for tests and statistics).
  static std::size_t VertexPoolEntries(int list) { return mGLVertexBufferInfoList[list].size(); }
  // Forgets every pool entry (their GL buffers went with their context).
  static void ForgetPools();

 private:
  using Pool = std::list<std::unique_ptr<GLBufferInfo>>[kPoolLists];
  static GLBufferInfo* EntryForSize(Pool& pool, unsigned long ringSize, unsigned long size);
  static GLBufferInfo* LargeEntryForSize(std::list<std::unique_ptr<GLBufferInfo>>& list, unsigned long ringSize,
                                         unsigned long size);

  static inline bool mShouldUseVBO = false;
  static inline bool mInitialized = false;
  static inline Pool mGLVertexBufferInfoList;
  static inline Pool mGLIndexBufferInfoList;
  static inline Pool mGLSequentialIndexBufferInfoList;
};
