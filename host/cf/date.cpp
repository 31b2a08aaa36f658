// CoreFoundation dates.
#include <new>

#include "CFDate.h"
#include "cf_object.h"

// Holds one fixed point in time per counted object; the comparison reads both sides through the
// getter, so a null date counts as time 0.0, and a NaN compares equal to everything.
struct CFDate final : cfhost::Object {
  explicit CFDate(CFAbsoluteTime at) : time(at) {}
  const CFAbsoluteTime time;
};

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) { return new (std::nothrow) CFDate(at); }

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date) { return date != nullptr ? date->time : 0.0; }

CFComparisonResult CFDateCompare(CFDateRef date, CFDateRef otherDate, void*) {
  const CFAbsoluteTime time = CFDateGetAbsoluteTime(date);
  const CFAbsoluteTime otherTime = CFDateGetAbsoluteTime(otherDate);
  if (time < otherTime) return kCFCompareLessThan;
  if (time > otherTime) return kCFCompareGreaterThan;
  return kCFCompareEqualTo;
}
