// The walk over an IVA script on any bytes: every step moves forward and
// stays inside the text, names and commands keep to their limits, and the
// waits and delays read from them never fail loudly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "iva.h"
#include "iva_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::size_t at = ivaNextGroup(script, 0);
  while (at < script.size()) {
    IvaGroup group;
    const std::size_t after = ivaReadGroup(script, at, group);
    if (after <= at || after > script.size()) std::abort();
    std::uint32_t milliseconds = 0;
    if (group.kind == IvaGroup::kVoice) {
      if (group.text.size() > kIvaLongestName) std::abort();
      if (ivaDelayOf(group.text, milliseconds) && milliseconds > 60000) std::abort();
    } else if (group.kind == IvaGroup::kCommand) {
      if (group.text.empty() || group.text.size() > kIvaLongestCommand) std::abort();
      (void)ivaWaitOf(group.text, milliseconds);
    }
    (void)ivaDurationOf(static_cast<std::uint32_t>(after * 977), 22050);
    at = ivaNextGroup(script, after);
  }
  return 0;
}
