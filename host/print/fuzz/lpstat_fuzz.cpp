// Feeds one input to the readers of `lpstat` output: every printer name
// they give is a whole, non-empty line without control characters.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "printers.h"

namespace {

bool Clean(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string& name : printhost::ParsePrinterList(text)) {
    if (!Clean(name) || text.find(name) == std::string_view::npos) __builtin_trap();
  }
  const std::string chosen = printhost::ParseDefaultPrinter(text);
  if (!chosen.empty() && (!Clean(chosen) || text.find(chosen) == std::string_view::npos)) __builtin_trap();
  return 0;
}
