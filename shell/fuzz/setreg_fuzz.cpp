// Any text as a one-shot registry argument of the stored command line:
// parsed into one setting or refused, never beyond the text.
#include <cstddef>
#include <cstdint>

#include "OneShotArguments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const CString argument(reinterpret_cast<const char*>(data), static_cast<long>(size), kCFStringEncodingMacRoman);
  if (const auto setting = ParseOneShotArgument(argument, CString("Software\\Fuzz"))) {
    (void)setting->key.GetUTF8();
    (void)setting->name.GetUTF8();
    (void)setting->text.GetUTF8();
  }
  (void)GetOneShotValue(argument).GetUTF8();
  return 0;
}
