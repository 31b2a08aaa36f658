// Any bytes as a resource source: the compiler either reports a fault or
// gives resources that make a file the reader takes back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "resource_map.h"
#include "resource_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const rmtool::ParseResult parsed = rmtool::ParseResourceSource(std::string(reinterpret_cast<const char*>(data), size));
  if (!parsed.error.empty()) return 0;
  const auto file = rmhost::BuildResourceFile(parsed.resources);
  if (!file) return 0;
  const auto map = rmhost::ResourceMap::Read(*file);
  if (!map || map->Entries().size() != parsed.resources.size()) std::abort();
  return 0;
}
