// libFuzzer target: an RT_MENU resource's bytes read into the menu tree.
// The bytes sit in a block of exactly their size, so a read past them is
// caught; every text of the tree must end within its 128 bytes and no list
// nests deeper than the reader allows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cmenu.h"

namespace {

// A list of items at the depth (1 for the top level).
void Check(const tag_CWMENUNODE* items, int count, int depth) {
  if (count < 0 || (count > 0 && (items == nullptr || depth > kMenuMaxDepth))) __builtin_trap();
  for (int index = 0; index < count; ++index) {
    if (std::memchr(items[index].text, 0, kMenuTextSize) == nullptr) __builtin_trap();
    Check(items[index].children, items[index].childCount, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  HCWMENU menu = menuInitFromData(bytes.data(), bytes.size());
  if (menu != nullptr) {
    Check(menu->items, menu->count, 1);
    cmDestroyMenu(menu);
  }
  return 0;
}
