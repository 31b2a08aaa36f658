/*
 * Moves one cursor through a byte range and rewrites little-endian 16- and 32-bit fields where
 * they lie. Each step, even a skip or padding, claims its bytes through Take, the single place
 * where the offset advances. The failure flag is never cleared, so calls can be chained and
 * checked once at the end.
 */
#include "CResourceWalk.h"

#include <bit>

#include "CByteSwap.h"

unsigned char* CResourceWalk::Take(uint64_t width) {
  // mOffset never exceeds mSize, so the subtraction cannot wrap, while adding a huge width to the
  // offset could. With 10 bytes and offset 8, a width of 3 fails.
  if (mFailed || width > mSize - mOffset) {
    mFailed = true;
    return nullptr;
  }
  unsigned char* at = mData + mOffset;
  mOffset += static_cast<size_t>(width);
  return at;
}

CResourceWalk& CResourceWalk::Fields16(size_t count) {
  for (size_t i = 0; i < count && !mFailed; ++i) Field16Value();
  return *this;
}

CResourceWalk& CResourceWalk::Fields32(size_t count) {
  for (size_t i = 0; i < count && !mFailed; ++i) Field32Value();
  return *this;
}

uint16_t CResourceWalk::Field16Value() {
  unsigned char* field = Take(2);
  if (field == nullptr) return 0;
  // Loaded before the conversion, which may reorder these same bytes.
  const uint16_t value = CByteSwap::LoadLittle16(field);
  if (Converts()) CByteSwap::ConvertNumber(field, 2);
  return value;
}

uint32_t CResourceWalk::Field32Value() {
  unsigned char* field = Take(4);
  if (field == nullptr) return 0;
  const uint32_t value = CByteSwap::LoadLittle32(field);
  if (Converts()) CByteSwap::ConvertNumber(field, 4);
  return value;
}

CResourceWalk& CResourceWalk::Raw(uint64_t size) {
  Take(size);
  return *this;
}

CResourceWalk& CResourceWalk::AlignTo(size_t alignment) {
  if (!mFailed) Take(CByteSwap::GetBytesToAlign(Address(), alignment));
  return *this;
}

CResourceWalk& CResourceWalk::String16() {
  // The terminator reads 0 in either byte order, so the units are counted
  // before any is converted.
  size_t units = 0;
  for (size_t at = mOffset; !mFailed; at += 2, ++units) {
    if (mSize - at < 2) {
      mFailed = true;
      break;
    }
    if (mData[at] == 0 && mData[at + 1] == 0) break;
  }
  // The extra unit is the terminator; after a failed count this converts nothing.
  return Fields16(units + 1);
}

CResourceWalk& CResourceWalk::StringOrOrdinal() {
  if (Remaining() < 2) {
    mFailed = true;
    return *this;
  }
  // Only peeks, so String16 still starts at the first unit.
  const uint16_t first = CByteSwap::LoadLittle16(Address());
  if (first == 0) return Raw(2);
  if (first == 0xFFFF) return Raw(4);
  return String16();
}
