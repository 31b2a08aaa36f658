// Reads fuzzed DDS data and copies every level it accepts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DDSData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Vexilon;
  DDSLayout layout;
  if (ReadDDSLayout(data, size, &layout) != D3D_OK) return 0;
  std::vector<uint8_t> level;
  for (const DDSLevel& each : layout.levels) {
    level.resize(each.size);
    CopyDDSLevel(data, layout, each, level.data());
  }
  return 0;
}
