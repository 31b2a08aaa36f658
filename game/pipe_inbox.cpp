#include "pipe_inbox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

bool IsEngineErrorMessage(const std::uint8_t* data, std::size_t length) {
  constexpr std::size_t kPrefixLength = sizeof kEngineErrorPrefix - 1;
  for (std::size_t offset = 0; offset <= 1; ++offset) {
    if (length >= offset + kPrefixLength && std::memcmp(data + offset, kEngineErrorPrefix, kPrefixLength) == 0) {
      return true;
    }
  }
  return false;
}

PipeInbox::~PipeInbox() {
  while (char* line = PopLine()) std::free(line);
}

bool PipeInbox::Receive(const std::uint8_t* data, std::size_t length) {
  if (data == nullptr || length == 0) return false;
  if (IsEngineErrorMessage(data, length)) {
    const std::size_t kept = std::min(length, kPipeErrorTextSize - 1);
    std::memcpy(errorText_, data, kept);
    errorText_[kept] = '\0';
    fatal_ = true;
    return true;
  }
  auto* line = static_cast<char*>(std::malloc(length + 1));
  if (line == nullptr) return false;
  std::memcpy(line, data, length);
  line[length] = '\0';
  if (lines_.PushBack(line) != 1) {
    std::free(line);
    return false;
  }
  return true;
}

char* PipeInbox::PopLine() {
  if (lines_.IsEmpty()) return nullptr;
  return static_cast<char*>(lines_.PopFront());
}
