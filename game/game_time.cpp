#include "game_time.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

GameTimeSource gSource = nullptr;
Clock::time_point gStart = Clock::now();

std::uint32_t monotonicMilliseconds() {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - gStart).count();
  // One past zero, so that a clock's "not stopped" mark (0) is never a real time.
  return static_cast<std::uint32_t>(elapsed) + 1;
}

}  // namespace

int timeInitGameTime() {
  gStart = Clock::now();
  return 1;
}

std::uint32_t getGameTime() { return gSource != nullptr ? gSource() : monotonicMilliseconds(); }

void setGameTimeSource(GameTimeSource source) { gSource = source; }
