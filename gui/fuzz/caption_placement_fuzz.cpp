// libFuzzer target: the placement a control's caption may carry.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ccdefaults.h"

namespace {

bool InRange(int value) { return value >= 0 && value <= 32767; }

void Check(const CcPlacement& placement) {
  if (placement.hasSize && (!InRange(placement.width) || !InRange(placement.height))) __builtin_trap();
  if (placement.hasPosition && (!InRange(placement.x) || !InRange(placement.y))) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view caption(reinterpret_cast<const char*>(data), size);
  // Both readings: the controls' (other text skipped to a blank) and the
  // hot button's (other text stepped over a character at a time).
  for (bool stepOverOthers : {false, true}) Check(ccParseCaptionPlacement(caption, stepOverOthers));
  return 0;
}
