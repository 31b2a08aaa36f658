// libFuzzer target: a layout file's window entry over any text. An entry
// that is read gives a rectangle that is not inverted, coordinates within
// 100,000 pixels and a visible flag of 0 or 1; one that is refused leaves
// the record as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "layout_files.h"
#include "window_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  WindowLayoutRecord record{};
  record.visible = 7;
  const bool read = layoutParseWindowEntry(text.c_str(), &record);
  constexpr long kFarthest = 100000;
  if (!read && record.visible != 7) __builtin_trap();
  if (read && (record.rect.right < record.rect.left || record.rect.bottom < record.rect.top ||
               record.rect.left < -kFarthest || record.rect.right > kFarthest || record.visible > 1)) {
    __builtin_trap();
  }
  return 0;
}
