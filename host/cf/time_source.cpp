// The clock of run-loop timers, which tests may replace.
#include <atomic>

#include "cf_time.h"

namespace cfhost {
namespace {

std::atomic<TimeSource> gTimeSource{nullptr};

}  // namespace

Clock::time_point TimerNow() {
  const TimeSource source = gTimeSource.load(std::memory_order_relaxed);
  return source != nullptr ? source() : Clock::now();
}

void SetTimeSource(TimeSource source) { gTimeSource.store(source, std::memory_order_relaxed); }

}  // namespace cfhost
