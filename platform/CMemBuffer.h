// A growable byte buffer whose data start is aligned.
#pragma once

#include "CFData.h"

class CMemBuffer {
 public:
  // An empty buffer aligned to `alignment` bytes (0 means 16); a size above
  // 0 is then set as SetBufferSize(size, false) does.
  explicit CMemBuffer(unsigned long size = 0, unsigned long alignment = 0);
  ~CMemBuffer();
  CMemBuffer(const CMemBuffer&) = delete;
  CMemBuffer& operator=(const CMemBuffer&) = delete;
  // Moving hands the bytes over; the source is left empty.
  CMemBuffer(CMemBuffer&& other) noexcept;
  CMemBuffer& operator=(CMemBuffer&& other) noexcept;

  unsigned long GetBufferSize() const { return mSize; }
  // The data object that holds the bytes; the aligned start lies inside it.
  CFDataRef GetCFData() const { return mData; }
  // The byte at `offset` from the aligned start; null when the buffer is
  // empty or the offset is not below the size. Valid until the next resize.
  void* GetBufferData(unsigned long offset = 0) const;

  // Resizes to `size` bytes, keeping the bytes that were there at the aligned
  // start; with zeroFill the bytes added are 0. False, with the buffer as it
  // was, when the storage cannot be had (also for sizes beyond 32 bits).
  bool SetBufferSize(unsigned long size, bool zeroFill);
  // True at once when the buffer holds at least `size` bytes; otherwise
  // SetBufferSize. Never shrinks.
  bool GrowBufferToSize(unsigned long size, bool zeroFill);
  // Appends `count` bytes copied from `bytes` (only reserved when bytes is
  // null) and returns their address; null when the buffer cannot grow or is
  // still empty.
  void* AddToBuffer(unsigned long count, const void* bytes);

 private:
  // The offset of the first aligned address inside the data object.
  unsigned long AlignedOffset() const;

  UInt32 mSize = 0;
  CFMutableDataRef mData = nullptr;
  UInt32 mAlignment = 16;
};
