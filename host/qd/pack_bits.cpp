// PackBits coding and decoding.
#include "pack_bits.h"

#include <cstring>

namespace {

// Bytes of the run of equal bytes from at, up to 128.
size_t RunLength(const uint8_t* data, size_t size, size_t at) {
  size_t length = 1;
  while (at + length < size && length < 128 && data[at + length] == data[at]) ++length;
  return length;
}

}  // namespace

std::vector<uint8_t> qd::PackBits(const uint8_t* data, size_t size) {
  std::vector<uint8_t> packed;
  size_t at = 0;
  while (at < size) {
    const size_t run = RunLength(data, size, at);
    // A run of two stays literal: coded as a run it would take two bytes as well, and would split
    // the literals around it.
    if (run >= 3) {
      // A run of 3 gives 254, read back as -2; one of 128 gives 129, read back as -127, so -128 is
      // never produced.
      packed.push_back(static_cast<uint8_t>(257 - run));  // -(run - 1)
      packed.push_back(data[at]);
      at += run;
      continue;
    }
    // Literals up to the next run of three or more, at most 128.
    size_t end = at;
    while (end < size && end - at < 128 && RunLength(data, size, end) < 3) ++end;
    // The run found above was shorter than three, so the loop took at least one byte: 1 to 128
    // literals give counts 0 to 127.
    packed.push_back(static_cast<uint8_t>(end - at - 1));
    packed.insert(packed.end(), data + at, data + end);
    at = end;
  }
  return packed;
}

// Stops once out is full, ignoring any packed bytes left over; on false, the units already
// unpacked stay in out.
bool qd::UnpackBits(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t outSize, size_t unitSize) {
  size_t in = 0, written = 0;
  while (written < outSize) {
    if (in >= packedSize) return false;
    const auto count = static_cast<int8_t>(packed[in++]);
    if (count == -128) continue;
    if (count >= 0) {
      const size_t bytes = (static_cast<size_t>(count) + 1) * unitSize;
      if (in + bytes > packedSize || written + bytes > outSize) return false;
      std::memcpy(out + written, packed + in, bytes);
      in += bytes;
      written += bytes;
    } else {
      // A count of -2 gives 3 repeats, -127 gives 128.
      const size_t repeats = static_cast<size_t>(1 - count);
      if (in + unitSize > packedSize || written + repeats * unitSize > outSize) return false;
      for (size_t i = 0; i < repeats; ++i) std::memcpy(out + written + i * unitSize, packed + in, unitSize);
      in += unitSize;
      written += repeats * unitSize;
    }
  }
  return true;
}
