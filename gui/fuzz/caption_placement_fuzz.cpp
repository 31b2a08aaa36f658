// libFuzzer target: the placement a control's caption may carry.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ccdefaults.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const CcPlacement placement = ccParseCaptionPlacement(std::string_view(reinterpret_cast<const char*>(data), size));
  if (placement.hasSize && (placement.width < 0 || placement.width > 32767 || placement.height < 0 ||
                            placement.height > 32767)) {
    __builtin_trap();
  }
  if (placement.hasPosition && (placement.x < 0 || placement.x > 32767 || placement.y < 0 || placement.y > 32767)) {
    __builtin_trap();
  }
  return 0;
}
