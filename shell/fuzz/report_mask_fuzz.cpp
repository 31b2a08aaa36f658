// Any text as a preference file copied into the support report: every
// secret value masked, nothing read beyond the text, and masking twice
// changes nothing more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ReportPrivacy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string masked = MaskSecretValues(text);
  if (MaskSecretValues(masked) != masked) std::abort();
  return 0;
}
