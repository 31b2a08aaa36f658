// The engine's time base: processor time of this process in centiseconds.
#include <ctime>

#include "ccc.h"

namespace {

uint32_t ProcessCentiSecs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 100u + static_cast<uint64_t>(now.tv_nsec) / 10000000u);
}

}  // namespace

uint32_t CentiSecs(int wait) {
  const uint32_t now = ProcessCentiSecs();
  if (!wait) return now;
  uint32_t next = now;
  while (next == now) next = ProcessCentiSecs();  // processor time moves on only while we run
  return next;
}
