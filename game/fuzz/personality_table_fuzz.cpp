// The tables of the shipped personalities: the input is the numbers table
// and the texts table, split at the first NUL byte. Any text is read or
// refused with a message, and every record made has its texts ended within
// their fields, one "%d" in its style text, and a plain book name.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "personality.h"
#include "personality_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view numbers = input.substr(0, split);
  const std::string_view texts = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  std::vector<PersonalityTableRow> rows;
  std::string error;
  if (!readPersonalityTables(numbers, texts, rows, error)) {
    if (error.empty()) __builtin_trap();  // a refusal says why
    return 0;
  }
  for (const PersonalityTableRow& row : rows) {
    const tag_PERSONALITY& record = row.record;
    if (strnlen(record.styleText, sizeof record.styleText) == sizeof record.styleText) __builtin_trap();
    if (std::strstr(record.styleText, "%d") == nullptr || !isPlainBookFileName(record.bookName)) __builtin_trap();
  }
  return 0;
}
