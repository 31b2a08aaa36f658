// CoreFoundation dates: a point in time as absolute time, the seconds since
// 2001-01-01 00:00:00 GMT (negative before it), with fractions.
#pragma once

#include "CFBase.h"

using CFAbsoluteTime = double;
using CFDateRef = const struct CFDate*;

// A date of that time; null when memory runs out.
CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
// The date's time; a null date reads as time 0.
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date);
// Which date is earlier, by their times (as CFDateGetAbsoluteTime reads
// them); equal when neither is earlier. The context is not used.
CFComparisonResult CFDateCompare(CFDateRef date, CFDateRef otherDate, void* context);
