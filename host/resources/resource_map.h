// The reader of resource files: checks a file's layout and indexes its
// resources.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Resources.h"

namespace rmhost {

struct ResourceEntry {
  ResType type;
  ResID id;
  std::string name;    // empty when it has none
  std::uint32_t dataOffset;  // of its length word, from the start of the data
};

// Sets what ResError() tells, for a call that fails before it reaches the
// chain.
void RecordResError(OSErr error);

class ResourceMap {
 public:
  // The map of the file's bytes; nothing when they are not a well-formed
  // resource file (an offset or length outside the file, a list running
  // past the map, a resource running past the data).
  static std::optional<ResourceMap> Read(std::vector<std::uint8_t> bytes);

  // In map order: types in type-list order, resources in reference order.
  const std::vector<ResourceEntry>& Entries() const { return entries_; }
  // The bytes of a resource.
  std::vector<std::uint8_t> Data(const ResourceEntry& entry) const;

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t dataStart_ = 0;
  std::vector<ResourceEntry> entries_;
};

}  // namespace rmhost
