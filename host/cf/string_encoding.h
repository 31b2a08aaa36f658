// Text encodings: 8-bit and UTF-16 bytes to and from UTF-16 units, over
// iconv(3) for the 8-bit encodings and UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "CFString.h"

namespace cfhost {

bool IsEncodingAvailable(CFStringEncoding encoding);

// The bytes as UTF-16 units; nothing when a byte sequence is invalid in the
// encoding, the encoding is unknown, or memory runs out.
std::optional<std::u16string> DecodeBytes(const uint8_t* bytes, size_t length, CFStringEncoding encoding);

struct EncodeResult {
  size_t unitsConverted = 0;
  size_t bytesUsed = 0;
};

// Converts whole characters of `units` into at most `capacity` bytes of
// `buffer` (buffer null: measures only, without limit). A character the
// encoding lacks becomes lossByte, or ends the conversion when lossByte is 0.
// byteOrderMark puts a byte-order mark first (UTF-16 encodings only).
EncodeResult EncodeUnits(std::u16string_view units, CFStringEncoding encoding, uint8_t lossByte,
                         bool byteOrderMark, uint8_t* buffer, size_t capacity);

}  // namespace cfhost
