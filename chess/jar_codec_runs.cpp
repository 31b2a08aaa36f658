/*
 * Packs runs of equal bytes into marker codes and unpacks them again, working directly between
 * caller-supplied buffers. Both directions use the same marker constants, so changing one changes
 * the format for coder and expander together.
 */
#include "jar_codec_runs.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kShortRunMax = 15;
constexpr int kLongRunMin = 31;
constexpr int kLongRunMax = 286;
constexpr uint8_t kShortRun = 0xDF;  // plus the count
constexpr uint8_t kLongRun = 0xEF;

bool IsRunByte(uint8_t value) { return value >= 0xE0 && value <= 0xEF; }

}  // namespace

int RunLengthEncode(const uint8_t* input, int length, uint8_t* out, int capacity) {
  int written = 0;
  auto put = [&](uint8_t byte) {
    if (written >= capacity) return false;
    out[written++] = byte;
    return true;
  };
  for (int i = 0; i < length;) {
    const uint8_t value = input[i];
    int run = 1;
    while (i + run < length && run < kLongRunMax && input[i + run] == value) ++run;
    bool fits = true;
    if (run >= kLongRunMin) {
      fits = put(kLongRun) && put(static_cast<uint8_t>(run - kLongRunMin)) && put(value);
    } else if (run >= 3 || IsRunByte(value)) {
      // Runs of 16 to 30 have no code of their own and are split: 20 equal bytes give 0xEE for 15,
      // then 0xE4 for 5.
      run = std::min(run, kShortRunMax);
      fits = put(static_cast<uint8_t>(kShortRun + run)) && put(value);
    } else {
      run = 1;
      fits = put(value);
    }
    if (!fits) return -1;
    i += run;
  }
  return written;
}

int RunLengthExpand(const uint8_t* input, int length, uint8_t* out, int capacity) {
  int written = 0;
  for (int i = 0; i < length;) {
    const uint8_t byte = input[i++];
    int run = 1;
    if (byte == kLongRun) {
      if (i >= length) return -1;
      run = input[i++] + kLongRunMin;
    } else if (IsRunByte(byte)) {
      run = byte - kShortRun;
    }
    uint8_t value = byte;
    if (IsRunByte(byte)) {
      if (i >= length) return -1;
      value = input[i++];
    }
    if (run > capacity - written) return -1;
    std::memset(out + written, value, static_cast<size_t>(run));
    written += run;
  }
  return written;
}
