// Any bytes as 'MENU' and 'MBAR' resources: read or refused, never beyond
// the bytes.
#include <cstddef>
#include <cstdint>

#include "MenuResources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto menu = shell::ReadMenuResource(data, size)) {
    for (const shell::MenuItemResource& item : menu->items) (void)item.text.size();
  }
  (void)shell::ReadMenuBarResource(data, size);
  return 0;
}
