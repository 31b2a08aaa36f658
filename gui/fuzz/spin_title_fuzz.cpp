// libFuzzer target: the title that sets up a spin edit, and the number
// typed into one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "spin_edit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const SpinTitle title = spinParseTitle(text);
  // Equal bounds and a zero step never come out.
  if (title.minimum == title.maximum || title.step == 0) __builtin_trap();
  spinReadTypedNumber(text);
  return 0;
}
