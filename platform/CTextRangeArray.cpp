/*
 * Deep-copies a byte block together with its size, so that two arrays never share storage and an
 * empty one holds a null pointer and size 0.
 */
#include "CTextRangeArray.h"

#include <cstring>

CTextRangeArray::CTextRangeArray(unsigned long size, const TextRangeArray* data) {
  if (size == 0 || data == nullptr) return;
  mData = std::make_unique<std::uint8_t[]>(size);
  std::memcpy(mData.get(), data, size);
  mSize = static_cast<std::int32_t>(size);
}

CTextRangeArray::CTextRangeArray(const CTextRangeArray& other)
    : CTextRangeArray(static_cast<unsigned long>(other.mSize), other.GetData()) {}

CTextRangeArray& CTextRangeArray::operator=(const CTextRangeArray& other) {
  if (this != &other) {
    // The copy is complete before either member changes, so a failed allocation leaves this object
    // as it was.
    CTextRangeArray copy(other);
    mData = std::move(copy.mData);
    mSize = copy.mSize;
  }
  return *this;
}

CTextRangeArray::~CTextRangeArray() = default;
