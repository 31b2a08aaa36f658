// Writes resource files for the tests, in the resource-fork layout.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Resources.h"
#include "resource_writer.h"

namespace rmtest {

using Resource = rmhost::NewResource;

// Big-endian numbers, for resource data laid out by hand.
inline void Put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// Resources of one type stay together in the order given. (Called
// qualified: rmhost's own is found by its argument type as well.)
inline std::vector<std::uint8_t> BuildResourceFile(const std::vector<Resource>& resources) {
  return rmhost::BuildResourceFile(resources).value();
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

constexpr ResType FourCC(const char (&code)[5]) {
  return static_cast<ResType>(code[0]) << 24 | static_cast<ResType>(code[1]) << 16 |
         static_cast<ResType>(code[2]) << 8 | static_cast<ResType>(code[3]);
}

}  // namespace rmtest
