/*
 * Sorts each raw port message into either the fatal text or a queue of heap blocks, and unpacks
 * and frees those blocks again in arrival order as lines are popped.
 */
#include "pipe_inbox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

bool IsEngineErrorMessage(const std::uint8_t* data, std::size_t length) {
  constexpr std::size_t kPrefixLength = sizeof kEngineErrorPrefix - 1;
  // The prefix has 14 characters, so a match at byte 1 needs at least 15 bytes.
  for (std::size_t offset = 0; offset <= 1; ++offset) {
    if (length >= offset + kPrefixLength && std::memcmp(data + offset, kEngineErrorPrefix, kPrefixLength) == 0) {
      return true;
    }
  }
  return false;
}

namespace {
// A queued line is one block: the time it arrived, then its text and a NUL.
constexpr std::size_t kArrivalSize = sizeof(std::uint32_t);
}  // namespace

PipeInbox::~PipeInbox() {
  while (!lines_.IsEmpty()) std::free(lines_.PopFront());
}

bool PipeInbox::Receive(const std::uint8_t* data, std::size_t length, std::uint32_t arrival) {
  if (data == nullptr || length == 0) return false;
  if (IsEngineErrorMessage(data, length)) {
    // One byte stays free for the NUL; a later fatal message overwrites an earlier one.
    const std::size_t kept = std::min(length, kPipeErrorTextSize - 1);
    std::memcpy(errorText_, data, kept);
    errorText_[kept] = '\0';
    fatal_ = true;
    return true;
  }
  // "ok\n" takes 4 + 3 + 1 = 8 bytes.
  auto* block = static_cast<char*>(std::malloc(kArrivalSize + length + 1));
  if (block == nullptr) return false;
  std::memcpy(block, &arrival, kArrivalSize);
  std::memcpy(block + kArrivalSize, data, length);
  block[kArrivalSize + length] = '\0';
  // The list owns the block only after PushBack returns 1; otherwise it must be freed here.
  if (lines_.PushBack(block) != 1) {
    std::free(block);
    return false;
  }
  return true;
}

bool PipeInbox::PopLine(std::string& line, std::uint32_t& arrival) {
  if (lines_.IsEmpty()) return false;
  char* block = static_cast<char*>(lines_.PopFront());
  std::memcpy(&arrival, block, kArrivalSize);
  line = block + kArrivalSize;
  std::free(block);
  return true;
}
