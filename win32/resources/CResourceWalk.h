// A bounded walk over the bytes of one Windows resource, converting its
// little-endian fields to the machine's byte order in place.
//
// Every step checks that its field lies inside the resource; a step that
// would reach past the end marks the walk failed, and every later step does
// nothing. A walk made in check mode reads the same fields without changing
// a byte, so a resource can be checked whole before any of it is converted:
// a malformed resource is then left exactly as stored.
//
// On a little-endian host the conversion of 16- and 32-bit fields changes
// nothing, but the walk (sizes, alignment steps, variable parts) is the same.
#pragma once

#include <cstddef>
#include <cstdint>

class CResourceWalk {
 public:
  enum class Mode { kCheck, kConvert };

  CResourceWalk(void* data, size_t size, Mode mode)
      : mData(static_cast<unsigned char*>(data)), mSize(data != nullptr ? size : 0), mMode(mode) {}

  // `count` 16-bit (32-bit) fields in a row, each converted.
  CResourceWalk& Fields16(size_t count = 1);
  CResourceWalk& Fields32(size_t count = 1);
  // One 16-bit (32-bit) field converted; its value, 0 once the walk failed.
  uint16_t Field16Value();
  uint32_t Field32Value();
  // Bytes kept as stored, stepped over.
  CResourceWalk& Raw(uint64_t size);
  // The absolute address raised to a multiple of the alignment (2 or 4),
  // as the Windows layouts pad.
  CResourceWalk& AlignTo(size_t alignment);
  // A NUL-terminated UTF-16 string, every unit and the terminator
  // converted; an unterminated string fails the walk.
  CResourceWalk& String16();
  // A name or class: a first unit of 0 is no value, 0xFFFF followed by an
  // ordinal (both kept as stored), anything else a NUL-terminated string.
  CResourceWalk& StringOrOrdinal();

  // Whether the walk converts (else it only checks).
  bool Converts() const { return mMode == Mode::kConvert; }
  bool Failed() const { return mFailed; }
  void Fail() { mFailed = true; }
  size_t Offset() const { return mOffset; }
  size_t Remaining() const { return mFailed ? 0 : mSize - mOffset; }
  // The current position; valid only while Remaining() covers what is read.
  unsigned char* Address() const { return mData + mOffset; }

 private:
  // The address of `width` bytes at the cursor, which then moves past
  // them; null (and the walk failed) when they do not fit.
  unsigned char* Take(uint64_t width);

  unsigned char* mData;
  size_t mSize;
  size_t mOffset = 0;
  Mode mMode;
  bool mFailed = false;
};
