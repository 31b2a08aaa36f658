// Writes resource files for the tests, in the resource-fork layout.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Resources.h"

namespace rmtest {

struct Resource {
  ResType type;
  ResID id;
  std::string name;  // empty: none
  std::vector<std::uint8_t> data;
};

inline void Put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value >> 16);
  Put16(out, value & 0xFFFF);
}

// Resources of one type stay together in the order given.
inline std::vector<std::uint8_t> BuildResourceFile(const std::vector<Resource>& resources) {
  std::vector<std::uint8_t> data, names;
  std::vector<ResType> types;
  std::map<ResType, std::vector<std::vector<std::uint8_t>>> references;
  for (const Resource& resource : resources) {
    if (!references.count(resource.type)) types.push_back(resource.type);
    std::vector<std::uint8_t> reference;
    Put16(reference, static_cast<std::uint16_t>(resource.id));
    if (resource.name.empty()) {
      Put16(reference, 0xFFFF);
    } else {
      Put16(reference, static_cast<unsigned>(names.size()));
      names.push_back(static_cast<std::uint8_t>(resource.name.size()));
      names.insert(names.end(), resource.name.begin(), resource.name.end());
    }
    reference.push_back(0);  // attributes
    const auto offset = static_cast<std::uint32_t>(data.size());
    reference.push_back(static_cast<std::uint8_t>(offset >> 16));
    Put16(reference, offset & 0xFFFF);
    Put32(reference, 0);  // handle
    references[resource.type].push_back(reference);
    Put32(data, static_cast<std::uint32_t>(resource.data.size()));
    data.insert(data.end(), resource.data.begin(), resource.data.end());
  }
  std::vector<std::uint8_t> typeList;
  Put16(typeList, static_cast<unsigned>(types.size()) - 1);
  unsigned referenceOffset = 2 + 8 * static_cast<unsigned>(types.size());
  std::vector<std::uint8_t> referenceLists;
  for (ResType type : types) {
    Put32(typeList, type);
    Put16(typeList, static_cast<unsigned>(references[type].size()) - 1);
    Put16(typeList, referenceOffset);
    for (const auto& reference : references[type]) {
      referenceLists.insert(referenceLists.end(), reference.begin(), reference.end());
      referenceOffset += 12;
    }
  }
  const std::uint32_t dataOffset = 256;  // as the Mac leaves room for the system's use
  const std::uint32_t mapOffset = dataOffset + static_cast<std::uint32_t>(data.size());
  const unsigned typeListOffset = 28;
  const unsigned nameListOffset = typeListOffset + static_cast<unsigned>(typeList.size() + referenceLists.size());
  const std::uint32_t mapLength = nameListOffset + static_cast<std::uint32_t>(names.size());
  std::vector<std::uint8_t> header;
  Put32(header, dataOffset);
  Put32(header, mapOffset);
  Put32(header, static_cast<std::uint32_t>(data.size()));
  Put32(header, mapLength);
  std::vector<std::uint8_t> file = header;
  file.resize(dataOffset, 0);
  file.insert(file.end(), data.begin(), data.end());
  file.insert(file.end(), header.begin(), header.end());
  Put32(file, 0);  // next map
  Put16(file, 0);  // file reference
  Put16(file, 0);  // attributes
  Put16(file, typeListOffset);
  Put16(file, nameListOffset);
  file.insert(file.end(), typeList.begin(), typeList.end());
  file.insert(file.end(), referenceLists.begin(), referenceLists.end());
  file.insert(file.end(), names.begin(), names.end());
  return file;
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
