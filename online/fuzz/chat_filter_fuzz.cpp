// The chat filter's user list and the texts it tests: the input up to its
// first 0xFE byte is a "filter.txt", the rest a chat text.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "online_chat_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const char*>(data);
  const void* split = std::memchr(bytes, 0xFE, size);
  const std::size_t listSize = split != nullptr ? static_cast<std::size_t>(static_cast<const char*>(split) - bytes) : size;
  LoadWordListFromBytes(bytes, listSize);
  const std::size_t textStart = split != nullptr ? listSize + 1 : 0;
  BannedString(bytes + textStart, size - textStart);
  return 0;
}
