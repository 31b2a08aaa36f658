// Fuzz target: the command reader and the command loop, fed as the link
// feeds them. The input is a stream of host messages, each a length byte
// and then that many bytes (any bytes: NULs, control characters, high
// bytes, lines with or without their line feed and NUL). The messages reach
// the link's input buffer through the port callback, one more at every read
// of the idle loop, and the loop reads them through the link's read hook
// until they are used up. Each run begins with "qv_parm md=1", which keeps
// searches to one iteration unless the input asks for more. A search hears
// only the messages that arrived before it; once they are read it is sent
// "force", which aborts it at its next poll (every 1,024 nodes) or when it
// waits for the host.
// Checked: no fatal error, and every reply is one line of at most 255 bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "command.h"
#include "link.h"
#include "output.h"
#include "search.h"
#include "xgam.h"

namespace {

constexpr int kLongestReply = 255;

struct Feed {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
};
Feed gFeed;
EngineLink* gLink = nullptr;

struct InputUsedUp {};

void Deliver(const uint8_t* bytes, size_t length) { chessCallback(nullptr, 0, bytes, length, gLink); }

// The control words end or suspend the process and are the port callback's
// alone; a message the input buffer cannot hold ends the process too. Both
// are left out.
bool Deliverable(const uint8_t* bytes, size_t length) {
  for (const char* word : {"MacQVXK_Quit", "MacQVXK_Suspend", "MacQVXK_Resume"}) {
    if (length == std::strlen(word) + 1 && std::memcmp(bytes, word, length) == 0) return false;
  }
  return length + gLink->input_count <= kLinkBufferSize - 1;
}

void DeliverNextMessage() {
  if (gFeed.at >= gFeed.size) return;
  const size_t length = std::min<size_t>(gFeed.data[gFeed.at], gFeed.size - gFeed.at - 1);
  const uint8_t* bytes = gFeed.data + gFeed.at + 1;
  gFeed.at += 1 + length;
  if (Deliverable(bytes, length)) Deliver(bytes, length);
}

// A search stops once it has read what arrived before it.
void AbortSearchWhenInputIsRead() {
  static const char kAbort[] = "force\n";
  if (gLink->input_count == 0) Deliver(reinterpret_cast<const uint8_t*>(kAbort), sizeof kAbort);
}

int FeedRead(void* handle, uint8_t* bytes, int count) {
  if (EnMode == kEnIdle) {
    DeliverNextMessage();
  } else {
    AbortSearchWhenInputIsRead();
  }
  return EngineRead(handle, bytes, count);
}

int CheckReply(void*, uint8_t* bytes, int count) {
  if (count < 1 || count > kLongestReply || bytes[count - 1] != '\n') __builtin_trap();
  return 0;
}

// The idle loop naps only when it has read everything: the run is over. A
// search naps when it waits for the host.
int FeedSleep(void*, uint8_t*, int) {
  if (EnMode != kEnIdle) {
    AbortSearchWhenInputIsRead();
  } else if (gFeed.at >= gFeed.size && gLink->input_count == 0) {
    throw InputUsedUp();
  }
  return 0;
}

[[noreturn]] void FatalIsAFault(const char* text) {
  std::fprintf(stderr, "fatal error: %s\n", text);
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EngineInit();
  gLink = new EngineLink;
  PipeRead = FeedRead;
  PipeWrite = CheckReply;
  gPipeSleep = FeedSleep;
  hStdIn = hStdOut = gLink;
  SetOutErrorHandler(FatalIsAFault);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gFeed = Feed{data, size, 0};
  gLink->input_count = 0;
  static const char kShallowSearches[] = "qv_parm md=1\n";
  Deliver(reinterpret_cast<const uint8_t*>(kShallowSearches), sizeof kShallowSearches);
  try {
    Play();
  } catch (const InputUsedUp&) {
  }
  return 0;
}
