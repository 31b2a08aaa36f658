// CoreFoundation numbers (an integer or a double, as made) and booleans.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "CFNumber.h"
#include "cf_object.h"

// isFloat tells which field holds the value; the other stays 0. The number keeps the form it was
// made in, and CFNumberGetValue converts on reading.
struct CFNumber final : cfhost::Object {
  bool isFloat = false;
  std::int64_t integer = 0;
  double real = 0;
};

struct CFBoolean final : cfhost::Object {
  explicit CFBoolean(bool v) : value(v) {}
  const bool value;
};

namespace {

bool IsFloatType(CFNumberType type) {
  return type == kCFNumberFloat32Type || type == kCFNumberFloat64Type || type == kCFNumberFloatType ||
         type == kCFNumberDoubleType;
}

bool IsIntegerType(CFNumberType type) {
  return type == kCFNumberSInt32Type || type == kCFNumberSInt64Type || type == kCFNumberIntType ||
         type == kCFNumberLongType;
}

// An integer type not listed here is read and written as 64 bits, so the variable behind valuePtr
// must be that wide.
bool Is32Bit(CFNumberType type) { return type == kCFNumberSInt32Type || type == kCFNumberIntType; }
bool IsSingle(CFNumberType type) { return type == kCFNumberFloat32Type || type == kCFNumberFloatType; }

// Truncated toward zero and saturated at [low, high]; 0 for NaN.
std::int64_t Truncate(double value, std::int64_t low, std::int64_t high) {
  // NaN compares false with both bounds, so without this test it would reach the cast, which is
  // undefined for it.
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(low)) return low;
  // The comparison must include equality: the largest 64-bit integer, 2^63 - 1, rounds up to 2^63
  // as a double, and casting that back would overflow.
  if (value >= static_cast<double>(high)) return high;
  return static_cast<std::int64_t>(value);
}

// Never destroyed: every reference to them may be released.
CFBoolean* NewConstant(bool value) { return new CFBoolean(value); }

}  // namespace

const CFBooleanRef kCFBooleanTrue = NewConstant(true);
const CFBooleanRef kCFBooleanFalse = NewConstant(false);

Boolean CFBooleanGetValue(CFBooleanRef boolean) { return boolean != nullptr && boolean->value; }

CFNumberRef CFNumberCreate(CFNumberType type, const void* valuePtr) {
  if (valuePtr == nullptr || !(IsFloatType(type) || IsIntegerType(type))) return nullptr;
  auto* number = new (std::nothrow) CFNumber;
  if (number == nullptr) return nullptr;
  number->isFloat = IsFloatType(type);
  // Single types are also float types, so they must be tested first; otherwise eight bytes would
  // be read from a four-byte float.
  if (IsSingle(type)) {
    number->real = *static_cast<const float*>(valuePtr);
  } else if (number->isFloat) {
    number->real = *static_cast<const double*>(valuePtr);
  } else if (Is32Bit(type)) {
    number->integer = *static_cast<const std::int32_t*>(valuePtr);
  } else {
    number->integer = *static_cast<const std::int64_t*>(valuePtr);
  }
  return number;
}

Boolean CFNumberIsFloatType(CFNumberRef number) { return number != nullptr && number->isFloat; }

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr) {
  if (number == nullptr || valuePtr == nullptr) return false;
  if (IsFloatType(type)) {
    const double value = number->isFloat ? number->real : static_cast<double>(number->integer);
    if (IsSingle(type)) {
      *static_cast<float*>(valuePtr) = static_cast<float>(value);
      // The result tells whether the stored value is exact: 0.5 survives the trip through float,
      // 0.1 as a double does not. NaN never equals itself, so it needs its own test.
      return static_cast<double>(static_cast<float>(value)) == value || std::isnan(value);
    }
    *static_cast<double*>(valuePtr) = value;
    return number->isFloat || static_cast<std::int64_t>(value) == number->integer;
  }
  if (!IsIntegerType(type)) return false;
  const std::int64_t low = Is32Bit(type) ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int64_t>::min();
  const std::int64_t high = Is32Bit(type) ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int64_t>::max();
  std::int64_t value;
  bool exact;
  if (number->isFloat) {
    value = Truncate(number->real, low, high);
    // The value is stored even when it is inexact: 3.7 gives 3 and false. NaN gives 0 and false,
    // since nothing equals NaN.
    exact = static_cast<double>(value) == number->real;
  } else {
    // For example, 5000000000 read as a 32-bit type stores 2147483647 and returns false. The clamp
    // also makes the narrowing cast below lossless.
    value = std::clamp(number->integer, low, high);
    exact = value == number->integer;
  }
  if (Is32Bit(type)) {
    *static_cast<std::int32_t*>(valuePtr) = static_cast<std::int32_t>(value);
  } else {
    *static_cast<std::int64_t*>(valuePtr) = value;
  }
  return exact;
}
