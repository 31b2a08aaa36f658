/*
 * Keeps vertex or index data in ordinary memory and records how a vertex is laid out. Callers size
 * the buffer, write through the mapped pointer and set the layout, and the offset getters then
 * tell where each attribute starts. The layout also selects the fragments of a vertex program,
 * which is rebuilt on request once a setter has marked it out of date. The GL buffer kinds derive
 * from this class and replace the storage and the offsets, but use the same layout and program
 * code.
 */
#include "COpenGLBufferObject.h"

#include <cstring>

COpenGLBufferObject::COpenGLBufferObject() = default;

COpenGLBufferObject::~COpenGLBufferObject() = default;

void COpenGLBufferObject::SetBufferSize(unsigned long size, bool, bool clear) { mData.SetBufferSize(size, clear); }

void COpenGLBufferObject::SetBufferSizeInitSequential(unsigned long start, unsigned long count) {
  if (!mData.SetBufferSize(2 * count, false)) return;
  auto* indices = static_cast<std::uint8_t*>(mData.GetBufferData());
  for (unsigned long i = 0; i < count; ++i) {
    // The sum is cut to 16 bits: start 65534 with count 4 stores 65534, 65535, 0, 1.
    const auto value = static_cast<std::uint16_t>(start + i);
    std::memcpy(indices + 2 * i, &value, sizeof value);
  }
}

unsigned long COpenGLBufferObject::GetBufferSize() { return mData.GetBufferSize(); }

void* COpenGLBufferObject::Map(VertexBufferUsage, unsigned long offset, unsigned long) {
  // Usage and size play no part: the caller writes straight into the memory, so Unmap has nothing
  // to hand back.
  return mData.GetBufferData(offset);
}

bool COpenGLBufferObject::Unmap() { return true; }

std::uint8_t* COpenGLBufferObject::GetBasePointer() { return static_cast<std::uint8_t*>(mData.GetBufferData()); }

void COpenGLBufferObject::Bind() {}

COpenGLVertexProgram* COpenGLBufferObject::VertexProgramForBuffer() {
  if (!COpenGLVertexProgram::UsePLVP()) return nullptr;
  if (!mVertexProgramValid) GenerateVertexProgramForBuffer();
  return mVertexProgram.get();
}

void COpenGLBufferObject::GenerateVertexProgramForBuffer() {
  if (mVertexProgram == nullptr) mVertexProgram = std::make_unique<COpenGLVertexProgram>();
  // The same program object is emptied and refilled, so a pointer returned earlier survives a
  // rebuild while its contents change.
  mVertexProgram->Clear();
  if (mHasVertexCoords && mNumVertexCoords == 3) mVertexProgram->AppendPLVPFragment(CString("VertexPosition"));
  if (mHasVertexCoords && mNumVertexCoords == 4) mVertexProgram->AppendPLVPFragment(CString("VertexPosition4InvW"));
  if (mHasNormals) mVertexProgram->AppendPLVPFragment(CString("VertexNormals"));
  if (mHasPrimaryColor) mVertexProgram->AppendPLVPFragment(CString("VertexPrimaryColorARGB"));
  if (mHasSecondaryColor) mVertexProgram->AppendPLVPFragment(CString("VertexSecondaryColorARGB"));
  // Three sets pick the single fragment VertexTexture3, not one per set; 0 or more than 5 sets add
  // none.
  if (mHasTextureCoords && mNumTextureCoordSets >= 1 && mNumTextureCoordSets <= 5) {
    CString name;
    name.Format("VertexTexture%u", static_cast<unsigned>(mNumTextureCoordSets));
    mVertexProgram->AppendPLVPFragment(name);
  }
  mVertexProgramValid = true;
}

unsigned long COpenGLBufferObject::GetBaseVertexIndexOffset() { return static_cast<unsigned long>(mBaseVertexIndex) * 2; }

void COpenGLBufferObject::SetLayoutFlag(bool& flag, bool value) {
  // Compared before the store, so that setting the same value again keeps the generated program.
  if (flag != value) mVertexProgramValid = false;
  flag = value;
}

void COpenGLBufferObject::SetNumberOfVertexCoords(unsigned long count) {
  if (count != mNumVertexCoords) mVertexProgramValid = false;
  mNumVertexCoords = static_cast<std::uint32_t>(count);
  mHasVertexCoords = count != 0;
}

void COpenGLBufferObject::SetNumberOfTextureCoordSets(unsigned long count) {
  if (count != mNumTextureCoordSets) mVertexProgramValid = false;
  mNumTextureCoordSets = static_cast<std::uint32_t>(count);
  mHasTextureCoords = count != 0;
}

void COpenGLBufferObject::SetTextureCoordOffset(unsigned long set, unsigned long offset) {
  // The program stays valid here, because its generation reads only the flags and counts, not the
  // offsets.
  if (set < kMaxTextureCoordSets) mTextureCoordOffsets[set] = static_cast<std::uint32_t>(offset);
}

void COpenGLBufferObject::SetTextureCoordNumber(unsigned long set, unsigned long count) {
  if (set < kMaxTextureCoordSets) mTextureCoordNumbers[set] = static_cast<std::uint32_t>(count);
}

unsigned long COpenGLBufferObject::GetTextureCoordNumber(unsigned long set) const {
  return set < kMaxTextureCoordSets ? mTextureCoordNumbers[set] : 0;
}

// With base vertex 10, stride 32 and stored offset 12 this gives 10 x 32 + 12 = 332.
unsigned long COpenGLBufferObject::GetVertexCoordOffset() { return mVertexCoordOffset + BaseVertexBytes(); }
unsigned long COpenGLBufferObject::GetNormalsOffset() { return mNormalsOffset + BaseVertexBytes(); }
unsigned long COpenGLBufferObject::GetPrimaryColorOffset() { return mPrimaryColorOffset + BaseVertexBytes(); }
unsigned long COpenGLBufferObject::GetSecondaryColorOffset() { return mSecondaryColorOffset + BaseVertexBytes(); }

unsigned long COpenGLBufferObject::GetTextureCoordOffset(unsigned long set, bool addBase) {
  if (set >= kMaxTextureCoordSets) return 0;
  return mTextureCoordOffsets[set] + (addBase ? BaseVertexBytes() : 0);
}
