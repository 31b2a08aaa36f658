// CoreFoundation numbers and booleans.
#pragma once

#include "CFBase.h"

using CFNumberRef = const struct CFNumber*;

// The C types a number is made from and read into.
using CFNumberType = CFIndex;
enum : CFNumberType {
  kCFNumberSInt32Type = 3,
  kCFNumberSInt64Type = 4,
  kCFNumberFloat32Type = 5,
  kCFNumberFloat64Type = 6,
  kCFNumberIntType = 9,
  kCFNumberLongType = 10,
  kCFNumberFloatType = 12,
  kCFNumberDoubleType = 13,
};

// A number holding the value at valuePtr, read as that type. Null for an
// unknown type or a null pointer, or when memory runs out.
CFNumberRef CFNumberCreate(CFNumberType type, const void* valuePtr);
// Stores the number as that type. A floating-point value read as an integer
// is truncated toward zero (saturated at the type's limits, 0 for NaN);
// the result is false when the value changed on the way, or for an unknown
// type (nothing stored then).
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr);
Boolean CFNumberIsFloatType(CFNumberRef number);

// The two booleans; they live as long as the process (a balanced retain and
// release may be made on them).
using CFBooleanRef = const struct CFBoolean*;
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
Boolean CFBooleanGetValue(CFBooleanRef boolean);
