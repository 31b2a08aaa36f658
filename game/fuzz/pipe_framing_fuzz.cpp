// Messages from an engine as the pipe receives them: the input is cut into
// messages, each a 16-bit little-endian length and that many bytes; every
// queued line must come back as its message up to the first NUL with the
// time it arrived, and the fatal text stays terminated within its buffer.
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
    // Each message arrives at a time of its own: here the length of its text.
    const std::size_t text = strnlen(reinterpret_cast<const char*>(message), length);
    if (inbox.Receive(message, length, static_cast<std::uint32_t>(text)) && !IsEngineErrorMessage(message, length)) {
      queued.emplace_back(reinterpret_cast<const char*>(message), text);
    }
  }
  std::string line;
  std::uint32_t arrival = 0;
  for (const std::string& expected : queued)
    if (!inbox.PopLine(line, arrival) || expected != line || arrival != expected.size()) std::abort();
  if (inbox.PopLine(line, arrival)) std::abort();
  if (strnlen(inbox.ErrorText(), kPipeErrorTextSize) >= kPipeErrorTextSize) std::abort();
  return 0;
}
