// Fixed-point conversions.
#include <cmath>
#include <limits>

#include "FixMath.h"

Fixed X2Fix(double value) {
  // NaN fails both range comparisons below, so it has to be caught before the cast.
  if (std::isnan(value)) return 0;
  const double scaled = std::round(value * 65536.0);
  // Limits are tested before the cast, which is undefined outside the range: 32768.0 scales to
  // 2^31, one above the maximum.
  if (scaled >= static_cast<double>(std::numeric_limits<Fixed>::max())) return std::numeric_limits<Fixed>::max();
  if (scaled <= static_cast<double>(std::numeric_limits<Fixed>::min())) return std::numeric_limits<Fixed>::min();
  return static_cast<Fixed>(scaled);
}

double Fix2X(Fixed value) { return value / 65536.0; }
