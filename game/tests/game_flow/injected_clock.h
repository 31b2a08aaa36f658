// A game time base the test sets by hand.
#pragma once

#include <cstdint>

#include "game_time.h"

namespace flowtest {

inline std::uint32_t gNow = 1000;
inline std::uint32_t injectedNow() { return gNow; }

// Installs the hand-set clock for the lifetime of the object.
class InjectedClock {
 public:
  explicit InjectedClock(std::uint32_t start = 1000) {
    gNow = start;
    setGameTimeSource(injectedNow);
  }
  ~InjectedClock() { setGameTimeSource(nullptr); }
  InjectedClock(const InjectedClock&) = delete;
  InjectedClock& operator=(const InjectedClock&) = delete;
  void advance(std::uint32_t milliseconds) { gNow += milliseconds; }
  void set(std::uint32_t now) { gNow = now; }
  std::uint32_t now() const { return gNow; }
};

}  // namespace flowtest
