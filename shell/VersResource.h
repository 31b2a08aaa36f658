// The application's version resource ('vers' 1): a 32-bit version number
// (major, minor and bug-fix digits, stage, pre-release), a 16-bit region
// code and two Pascal strings, the short version and the long one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "CString.h"

namespace shell {

struct VersResource {
  std::uint32_t number = 0;
  std::uint16_t region = 0;
  CString shortVersion;
  CString longVersion;
};

// The fixed part before the strings, and the most a well-formed resource
// holds (two strings of 255 bytes with their length bytes).
inline constexpr std::size_t kVersFixedSize = 6;
inline constexpr std::size_t kVersMostSize = kVersFixedSize + 2 * 256;

// The resource's fields; nothing for bytes shorter than their two strings
// or longer than the most a resource holds. The texts are read in the
// default text encoding.
std::optional<VersResource> ReadVersResource(const std::uint8_t* bytes, std::size_t size);
// 'vers' 1 of the resource chain; all fields empty when it is missing or
// malformed.
VersResource ReadAppVersion();

}  // namespace shell
