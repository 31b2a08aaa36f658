// Fixed-point numbers: 16.16, signed.
#pragma once

#include <cstdint>

using Fixed = std::int32_t;

// Rounded to the nearest 1/65536 (halves away from zero); values beyond the
// range give the largest or smallest Fixed, NaN gives 0.
Fixed X2Fix(double value);
double Fix2X(Fixed value);
