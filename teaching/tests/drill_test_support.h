// Seeded drill builds for the tests, stepped as the drill window's worker
// thread steps them.
#pragma once

#include <cstdint>
#include <random>

#include "drill_builder.h"

// Whether the tests run under the address sanitizer, where the move
// searches of the builders run several times slower. That run looks for
// memory and undefined-behaviour faults, which fewer builds exercise as
// well; the plain run judges the full number of positions.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// A builder drawing from its own generator with a fixed seed.
struct SeededDrillBuilder {
  explicit SeededDrillBuilder(std::uint32_t seed)
      : generator(seed),
        builder(drillRandomFrom(generator)) {}
  SeededDrillBuilder(const SeededDrillBuilder&) = delete;
  SeededDrillBuilder& operator=(const SeededDrillBuilder&) = delete;

  std::mt19937 generator;
  DrillBuilder builder;
};

struct DrillBuild {
  int result = 0;
  int steps = 0;
};

// Steps one build of kind to its end (99 or 98).
inline DrillBuild buildDrill(DrillBuilder& builder, int kind, int pieceChoice, Board88Type& board) {
  DrillBuild build;
  build.result = builder.step(0, kind, board88::kWhite, pieceChoice, board);
  for (build.steps = 1; build.result == drill::kStepDone; ++build.steps)
    build.result = builder.step(1, kind, board88::kWhite, pieceChoice, board);
  return build;
}
