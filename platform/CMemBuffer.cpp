/*
 * Keeps the bytes in a CFData object that is longer than the buffer by one alignment, so an
 * aligned start always fits inside. That start is worked out anew from the storage address on each
 * access, because resizing may move the storage. mSize counts the usable bytes only, not the
 * padding.
 */
#include "CMemBuffer.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr UInt32 kDefaultAlignment = 16;

UInt32 AlignmentOrDefault(unsigned long alignment) {
  return alignment == 0 || alignment > UINT32_MAX ? kDefaultAlignment : static_cast<UInt32>(alignment);
}

}  // namespace

CMemBuffer::CMemBuffer(unsigned long size, unsigned long alignment)
    : mData(CFDataCreateMutable(0)), mAlignment(AlignmentOrDefault(alignment)) {
  if (size > 0) SetBufferSize(size, false);
}

CMemBuffer::~CMemBuffer() { CFRelease(mData); }

// The source receives a fresh empty data object, so it can still be used and its destructor has
// something to release.
CMemBuffer::CMemBuffer(CMemBuffer&& other) noexcept
    : mSize(std::exchange(other.mSize, 0)),
      mData(std::exchange(other.mData, CFDataCreateMutable(0))),
      mAlignment(other.mAlignment) {}

CMemBuffer& CMemBuffer::operator=(CMemBuffer&& other) noexcept {
  // Without this test a self-move would release the very data it is meant to keep.
  if (this != &other) {
    CFRelease(mData);
    mSize = std::exchange(other.mSize, 0);
    mData = std::exchange(other.mData, CFDataCreateMutable(0));
    mAlignment = other.mAlignment;
  }
  return *this;
}

unsigned long CMemBuffer::AlignedOffset() const {
  const auto start = reinterpret_cast<uintptr_t>(CFDataGetBytePtr(mData));
  if (start == 0) return 0;
  // With alignment 16, a start at 0x1008 gives 16 - 8 = 8; at 0x1010 the outer remainder turns 16
  // into 0.
  return (mAlignment - start % mAlignment) % mAlignment;
}

void* CMemBuffer::GetBufferData(unsigned long offset) const {
  if (mSize == 0 || offset >= mSize) return nullptr;
  return CFDataGetMutableBytePtr(mData) + AlignedOffset() + offset;
}

bool CMemBuffer::SetBufferSize(unsigned long size, bool zeroFill) {
  // The storage length, size + alignment, must stay within 32 bits.
  if (mData == nullptr || size > UINT32_MAX - mAlignment) return false;
  const UInt32 oldSize = mSize;
  // Must be read before the length changes, since afterwards the old start address is gone.
  const unsigned long oldOffset = AlignedOffset();
  if (!CFDataSetLength(mData, static_cast<CFIndex>(size + mAlignment))) return false;
  mSize = static_cast<UInt32>(size);
  UInt8* storage = CFDataGetMutableBytePtr(mData);
  const unsigned long newOffset = AlignedOffset();
  // The storage may have moved to a start with another alignment.
  if (newOffset != oldOffset) std::memmove(storage + newOffset, storage + oldOffset, size);
  // Comes after the move, which would otherwise overwrite the zeros. Growing from 10 to 25 bytes
  // clears bytes 10 to 24.
  if (zeroFill && size > oldSize) std::memset(storage + newOffset + oldSize, 0, size - oldSize);
  return true;
}

bool CMemBuffer::GrowBufferToSize(unsigned long size, bool zeroFill) {
  return size <= mSize || SetBufferSize(size, zeroFill);
}

void* CMemBuffer::AddToBuffer(unsigned long count, const void* bytes) {
  const UInt32 oldSize = mSize;
  // The first test keeps the new size within 32 bits; the last catches adding nothing to an empty
  // buffer.
  if (count > UINT32_MAX - oldSize || !SetBufferSize(oldSize + count, false) || mSize == 0) return nullptr;
  UInt8* added = CFDataGetMutableBytePtr(mData) + AlignedOffset() + oldSize;
  if (bytes != nullptr && count > 0) std::memcpy(added, bytes, count);
  return added;
}
