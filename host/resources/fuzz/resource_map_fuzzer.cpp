// Any bytes: the reader refuses what is not a resource file and reads
// every resource of what is, without reading outside the bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "resource_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto map = rmhost::ResourceMap::Read(std::vector<std::uint8_t>(data, data + size));
  if (map) {
    for (const rmhost::ResourceEntry& entry : map->Entries()) map->Data(entry);
  }
  return 0;
}
