/*
 * Keeps a type code and one pointer-sized word, which holds a small value itself, the address of a
 * heap block or a CoreFoundation reference. Setters go through SetInline or SetBlock, and both
 * call Allocate, which releases the old value before the new one is written. CopyFrom takes the
 * same routes by the source's type, so a copy gets its own block or its own reference. The numeric
 * getters share GetNumber, on which equality between number types also rests.
 */
#include "CBValue.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "CBReport.h"

namespace {

// The heap blocks of the types that do not fit the data word.
std::size_t BlockSize(UInt32 type) {
  // Size 0 means that the word is not a heap block. Release frees by this answer and Allocate
  // reserves by it, so a new type kept in a block must be listed here.
  switch (type) {
    case CBValue::kTypeUInt64:
    case CBValue::kTypeSInt64:
    case CBValue::kTypeDouble:
    case CBValue::kTypePoint:
    case CBValue::kTypeSize:
      return 8;
    case CBValue::kTypeRect:
      return 16;
    default:
      return 0;
  }
}

// SetBlock writes the size of the struct into a block of BlockSize bytes, so the two must agree or
// the write would overrun.
static_assert(sizeof(CGPoint) == 8 && sizeof(CGSize) == 8 && sizeof(CGRect) == 16);

bool HoldsObject(UInt32 type) { return type == CBValue::kTypeDate || type == CBValue::kTypeString; }

// Truncates toward zero and holds the result at the integer's limits,
// where the language leaves an out-of-range conversion undefined.
template <typename Number>
Number FromDouble(double value) {
  // Boolean skips the truncation: 0.5 gives true, although as an integer it gives 0.
  if constexpr (std::is_floating_point_v<Number> || std::is_same_v<Number, bool>) {
    return static_cast<Number>(value);
  } else {
    // NaN fails both comparisons below and would reach the undefined cast.
    if (std::isnan(value)) return 0;
    const double truncated = std::trunc(value);
    if (truncated <= static_cast<double>(std::numeric_limits<Number>::min())) {
      return std::numeric_limits<Number>::min();
    }
    // The 64-bit maximum has no exact double and rounds up, for UInt64 to 2^64. Testing with >=
    // keeps that value from the cast, where it would be out of range.
    if (truncated >= static_cast<double>(std::numeric_limits<Number>::max())) {
      return std::numeric_limits<Number>::max();
    }
    return static_cast<Number>(truncated);
  }
}

bool SameFloat(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

CBValue::CBValue(const CBValue& other) { CopyFrom(other); }

CBValue& CBValue::operator=(const CBValue& other) {
  // Copying onto itself would free the block before reading from it.
  if (this != &other) CopyFrom(other);
  return *this;
}

CBValue::~CBValue() { Release(); }

bool CBValue::SetBoolean(bool value) { return SetInline(kTypeBoolean, value ? 1 : 0); }
bool CBValue::SetUInt32(UInt32 value) { return SetInline(kTypeUInt32, value); }
// Passing through UInt32 keeps the upper half of the word clear: -1 is stored as 4294967295, and
// GetNumber casts it back to -1.
bool CBValue::SetSInt32(SInt32 value) { return SetInline(kTypeSInt32, static_cast<UInt32>(value)); }
bool CBValue::SetUInt64(UInt64 value) { return SetBlock(kTypeUInt64, value); }
bool CBValue::SetSInt64(SInt64 value) { return SetBlock(kTypeSInt64, value); }
bool CBValue::SetDouble(double value) { return SetBlock(kTypeDouble, value); }
bool CBValue::SetPointer(void* value) { return SetInline(kTypePointer, reinterpret_cast<std::uintptr_t>(value)); }
bool CBValue::SetPoint(CGPoint value) { return SetBlock(kTypePoint, value); }
bool CBValue::SetSize(CGSize value) { return SetBlock(kTypeSize, value); }
bool CBValue::SetRect(CGRect value) { return SetBlock(kTypeRect, value); }

bool CBValue::SetString(CFStringRef value, bool release) {
  // Retained before the old value goes, which may hold the last other
  // reference to the same string.
  CFRetain(value);
  SetInline(kTypeString, reinterpret_cast<std::uintptr_t>(value));
  if (release) CFRelease(value);
  return true;
}

bool CBValue::SetInline(UInt32 type, std::uintptr_t data) {
  // Called to release the old value; it cannot fail here, because the types passed to SetInline
  // need no block. For a CoreFoundation object the caller must already hold the reference that
  // this value will later release.
  Allocate(type);
  mType = type;
  mData = data;
  return true;
}

template <typename Block>
bool CBValue::SetBlock(UInt32 type, const Block& value) {
  // On failure the old value is already gone and this one is left invalid.
  if (!Allocate(type)) return false;
  std::memcpy(reinterpret_cast<void*>(mData), &value, sizeof value);
  return true;
}

template <typename Block>
Block CBValue::ReadBlock() const {
  Block value;
  // The type must be checked before the call, since an inline value's word would be taken for an
  // address.
  std::memcpy(&value, reinterpret_cast<const void*>(mData), sizeof value);
  return value;
}

bool CBValue::Allocate(UInt32 type) {
  Release();
  CBRequire(type != kTypeInvalid, "theType != kTypeInvalid");
  const std::size_t size = BlockSize(type);
  // The type stays invalid for these until SetInline writes it.
  if (size == 0) return true;
  void* block = std::malloc(size);
  if (block == nullptr) return false;
  mType = type;
  mData = reinterpret_cast<std::uintptr_t>(block);
  return true;
}

void CBValue::Release() {
  if (BlockSize(mType) != 0) {
    std::free(reinterpret_cast<void*>(mData));
  } else if (HoldsObject(mType)) {
    CFRelease(reinterpret_cast<CFTypeRef>(mData));
  } else if (mType > kTypeRect) {
    CBReportUnknownType(static_cast<int>(mType));
  }
  // Back to the empty state, so that a second Release, such as the destructor's, frees nothing
  // twice.
  mType = kTypeInvalid;
  mData = 0;
}

void CBValue::CopyFrom(const CBValue& other) {
  switch (other.mType) {
    case kTypeInvalid:
      Release();
      break;
    case kTypeBoolean:
      // Each number is read as its own type, so nothing is lost in conversion.
      SetBoolean(other.GetBoolean());
      break;
    case kTypeUInt32:
      SetUInt32(other.GetUInt32());
      break;
    case kTypeSInt32:
      SetSInt32(other.GetSInt32());
      break;
    case kTypeUInt64:
      SetUInt64(other.GetUInt64());
      break;
    case kTypeSInt64:
      SetSInt64(other.GetSInt64());
      break;
    case kTypeDouble:
      SetDouble(other.GetDouble());
      break;
    case kTypePointer:
      SetInline(kTypePointer, other.mData);
      break;
    case kTypeDate:
    case kTypeString:
      // Shared, with a reference of this value's own, taken before the old
      // value goes (it may hold the same object).
      CFRetain(reinterpret_cast<CFTypeRef>(other.mData));
      SetInline(other.mType, other.mData);
      break;
    case kTypePoint:
    case kTypeSize:
    case kTypeRect:
      // Allocate frees this value's block before the other's is read, so the two must be different
      // objects; operator= sees to that.
      if (Allocate(other.mType)) {
        std::memcpy(reinterpret_cast<void*>(mData), reinterpret_cast<const void*>(other.mData), BlockSize(mType));
      }
      break;
    default:
      Release();
      CBReportUnknownType(static_cast<int>(other.mType));
      break;
  }
}

template <typename Number>
Number CBValue::GetNumber() const {
  if (!CBRequire(IsNumber(), "IsNumber()")) return 0;
  switch (mType) {
    case kTypeBoolean:
      return static_cast<Number>(mData != 0);
    case kTypeUInt32:
      return static_cast<Number>(static_cast<UInt32>(mData));
    case kTypeSInt32:
      // The sign must return at 32 bits before widening: a stored 4294967295 becomes -1 and, read
      // as UInt64, 18446744073709551615. Without the inner cast it would stay 4294967295.
      return static_cast<Number>(static_cast<SInt32>(static_cast<UInt32>(mData)));
    case kTypeUInt64:
      return static_cast<Number>(ReadBlock<UInt64>());
    case kTypeSInt64:
      return static_cast<Number>(ReadBlock<SInt64>());
    default:
      // Only a double is left here, as IsNumber has ruled out the other types.
      return FromDouble<Number>(ReadBlock<double>());
  }
}

bool CBValue::GetBoolean() const { return GetNumber<bool>(); }
UInt32 CBValue::GetUInt32() const { return GetNumber<UInt32>(); }
SInt32 CBValue::GetSInt32() const { return GetNumber<SInt32>(); }
UInt64 CBValue::GetUInt64() const { return GetNumber<UInt64>(); }
SInt64 CBValue::GetSInt64() const { return GetNumber<SInt64>(); }
double CBValue::GetDouble() const { return GetNumber<double>(); }

CFStringRef CBValue::GetString() const {
  if (!CBRequire(mType == kTypeString, "IsString()")) return nullptr;
  return reinterpret_cast<CFStringRef>(mData);
}

void* CBValue::GetPointer() const {
  if (!CBRequire(mType == kTypePointer, "IsPointer()")) return nullptr;
  return reinterpret_cast<void*>(mData);
}

CGPoint CBValue::GetPoint() const {
  if (!CBRequire(mType == kTypePoint, "IsPoint()")) return CGPoint{0, 0};
  return ReadBlock<CGPoint>();
}

CGSize CBValue::GetSize() const {
  if (!CBRequire(mType == kTypeSize, "IsSize()")) return CGSize{0, 0};
  return ReadBlock<CGSize>();
}

CGRect CBValue::GetRect() const {
  if (!CBRequire(mType == kTypeRect, "IsRect()")) return CGRect{{0, 0}, {0, 0}};
  return ReadBlock<CGRect>();
}

bool CBValue::HasSameBlock(const CBValue& other) const {
  // Two floats for a point or size (8 / 4), four for a rectangle (16 / 4), which is what the
  // arrays below can hold. Both values must have the same geometry type. Comparing floats and not
  // bytes makes 0.0 equal to -0.0.
  const std::size_t count = BlockSize(mType) / sizeof(float);
  float mine[4];
  float theirs[4];
  std::memcpy(mine, reinterpret_cast<const void*>(mData), count * sizeof(float));
  std::memcpy(theirs, reinterpret_cast<const void*>(other.mData), count * sizeof(float));
  for (std::size_t index = 0; index < count; ++index) {
    if (!SameFloat(mine[index], theirs[index])) return false;
  }
  return true;
}

bool CBValue::operator==(const CBValue& other) const {
  // SInt32 -1 and SInt64 -1 both convert to 18446744073709551615 and are equal. The double -1.0 is
  // held at 0 instead, so it equals UInt32 0.
  if (mType != other.mType) return IsNumber() && other.IsNumber() && GetUInt64() == other.GetUInt64();
  switch (mType) {
    case kTypeInvalid:
      return true;
    case kTypeBoolean:
    case kTypeUInt32:
    case kTypeSInt32:
    case kTypeUInt64:
    case kTypeSInt64:
      // Within one type the widening keeps different numbers different, so this comparison is
      // exact.
      return GetUInt64() == other.GetUInt64();
    case kTypeDouble:
      return SameFloat(ReadBlock<double>(), other.ReadBlock<double>());
    case kTypePointer:
      return mData == other.mData;
    case kTypeDate:
      // The host has no date objects to compare by time: the same date
      // object is equal to itself.
      return mData != 0 && mData == other.mData;
    case kTypeString:
      // The null tests keep null away from CFStringCompare. Two null strings are therefore
      // unequal, and setting null over null in a store counts as a change.
      return mData != 0 && other.mData != 0 &&
             CFStringCompare(GetString(), other.GetString(), 0) == kCFCompareEqualTo;
    case kTypePoint:
    case kTypeSize:
    case kTypeRect:
      return HasSameBlock(other);
    default:
      CBReportUnknownType(static_cast<int>(mType));
      return false;
  }
}
