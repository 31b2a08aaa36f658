/*
 * Converts volumes with one logarithmic formula and, for the way back, a search through a table of
 * that formula's results.
 */
#include "CSoundUtilities.h"

#include <array>
#include <cmath>

namespace {

constexpr float kSilentVolume = 0.0001f;
constexpr long kSilentAttenuation = -10000;

long Attenuation(float volume) {
  if (volume < kSilentVolume) return kSilentAttenuation;
  return static_cast<long>(3500.0 * std::log10(static_cast<double>(volume)));
}

// The attenuation of each volume step 0.00, 0.01, … 1.00, built on first use.
const std::array<long, 101>& VolumeSteps() {
  static const std::array<long, 101> steps = [] {
    std::array<long, 101> table{};
    for (int i = 0; i <= 100; ++i) table[i] = Attenuation(static_cast<float>(i) * 0.01f);
    return table;
  }();
  return steps;
}

}  // namespace

long CSoundUtilities::ConvertVolumeSMToDS(float v) { return Attenuation(v); }

float CSoundUtilities::ConvertVolumeDSToSM(long ds) {
  const std::array<long, 101>& steps = VolumeSteps();
  for (int i = 0; i <= 100; ++i) {
    // The table rises with i, so the first match is the quietest step that is loud enough: -1060
    // skips 0.49 (-1084) and gives 0.50 (-1053). Anything from -10000 down gives 0.
    if (steps[i] >= ds) return static_cast<float>(i) * 0.01f;
  }
  return 1.0f;
}
