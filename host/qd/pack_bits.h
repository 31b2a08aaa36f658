// PackBits run-length coding, as pictures store their pixel rows: a count
// byte n, then n + 1 literal units for n of 0 to 127, or one unit repeated
// 1 - n times for n of -1 to -127 (-128 is skipped). A unit is a byte, or a
// 16-bit word for 16-bit pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qd {

std::vector<uint8_t> PackBits(const uint8_t* data, size_t size);
// Unpacks into exactly outSize bytes; false when the packed bytes run out
// first or would overrun the output.
bool UnpackBits(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t outSize, size_t unitSize);

}  // namespace qd
