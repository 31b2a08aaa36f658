// The writer of resource files: the layout that HostOpenResourceFile reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Resources.h"

namespace rmhost {

struct NewResource {
  ResType type;
  ResID id;
  std::string name;  // empty: none
  std::vector<std::uint8_t> data;
};

// The bytes of a resource file holding the resources: types in the order
// they first appear, each type's resources in the order given. Nothing when
// they do not fit the layout: a name over 255 bytes, data past 16 MiB, a
// map past 64 KiB of type lists or of names.
std::optional<std::vector<std::uint8_t>> BuildResourceFile(const std::vector<NewResource>& resources);

}  // namespace rmhost
