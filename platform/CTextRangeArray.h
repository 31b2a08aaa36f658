// An owned copy of the highlight ranges of inline text input, as the Event
// Manager delivers them; the bytes are kept as they are, not looked into.
#pragma once

#include <cstdint>
#include <memory>

#include "CarbonEvents.h"

class CTextRangeArray {
 public:
  // Copies `size` bytes of `data` (nothing when size is 0 or data is null).
  explicit CTextRangeArray(unsigned long size = 0, const TextRangeArray* data = nullptr);
  CTextRangeArray(const CTextRangeArray& other);
  CTextRangeArray& operator=(const CTextRangeArray& other);
  virtual ~CTextRangeArray();

  std::int32_t GetSize() const { return mSize; }
  // Null when empty.
  const TextRangeArray* GetData() const { return reinterpret_cast<const TextRangeArray*>(mData.get()); }

 private:
  std::unique_ptr<std::uint8_t[]> mData;
  std::int32_t mSize = 0;
};
