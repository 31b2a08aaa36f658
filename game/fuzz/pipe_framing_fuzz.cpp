// Messages from an engine as the pipe receives them: the input is cut into
// messages, each a 16-bit little-endian length and that many bytes; every queued line must
// come back as its message up to the first NUL, and the fatal text stays
// terminated within its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pipe_inbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PipeInbox inbox;
  std::vector<std::string> queued;
  std::size_t at = 0;
  while (at + 2 <= size) {
    const std::size_t length = std::min<std::size_t>(data[at] | data[at + 1] << 8, size - at - 2);
    const std::uint8_t* message = data + at + 2;
    at += 2 + length;
    if (inbox.Receive(message, length) && !IsEngineErrorMessage(message, length)) {
      queued.emplace_back(reinterpret_cast<const char*>(message), strnlen(reinterpret_cast<const char*>(message), length));
    }
  }
  for (const std::string& expected : queued) {
    char* line = inbox.PopLine();
    if (line == nullptr || expected != line) std::abort();
    std::free(line);
  }
  if (inbox.PopLine() != nullptr) std::abort();
  if (strnlen(inbox.ErrorText(), kPipeErrorTextSize) >= kPipeErrorTextSize) std::abort();
  return 0;
}
