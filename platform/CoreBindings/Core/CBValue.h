// The typed value stored under a key: a boolean, a 32- or 64-bit integer,
// a double, a pointer, a CoreFoundation date or string, or a point, size or
// rectangle of floats.
//
// A value owns the storage of its 64-bit numbers, doubles and geometry and
// one reference to its CoreFoundation object; copies never share storage.
// Numbers convert into each other as the language converts them; asking a
// value for a kind it does not hold is reported and gives 0, null or false.
#pragma once

#include <cstdint>

#include "CFString.h"
#include "CGGeometry.h"
#include "MacTypes.h"

class CBValue {
 public:
  enum : UInt32 {
    kTypeInvalid = 0,
    kTypeBoolean = 1,
    kTypeUInt32 = 2,
    kTypeSInt32 = 3,
    kTypeUInt64 = 4,
    kTypeSInt64 = 5,
    kTypeDouble = 6,
    kTypePointer = 7,  // not owned
    kTypeDate = 8,     // a retained CoreFoundation date
    kTypeString = 9,   // a retained CFStringRef
    kTypePoint = 10,
    kTypeSize = 11,
    kTypeRect = 12,
  };

  CBValue() = default;
  CBValue(const CBValue& other);
  CBValue& operator=(const CBValue& other);
  virtual ~CBValue();

  UInt32 GetType() const { return mType; }
  bool IsValid() const { return mType != kTypeInvalid; }
  // Types boolean to double.
  bool IsNumber() const { return mType >= kTypeBoolean && mType <= kTypeDouble; }

  // Each setter releases the old value and takes the type and the value;
  // false (and an invalid value) only when storage cannot be had.
  bool SetBoolean(bool value);
  bool SetUInt32(UInt32 value);
  bool SetSInt32(SInt32 value);
  bool SetUInt64(UInt64 value);
  bool SetSInt64(SInt64 value);
  bool SetDouble(double value);
  bool SetPointer(void* value);
  // Keeps the string (null too), with a reference of its own; with release,
  // the value takes over the caller's reference instead.
  bool SetString(CFStringRef value, bool release);
  bool SetPoint(CGPoint value);
  bool SetSize(CGSize value);
  bool SetRect(CGRect value);

  // The number converted; a value that is not a number is reported
  // ("IsNumber()") and gives 0. A double becomes an integer truncated
  // toward zero, held at the integer's limits (NaN gives 0).
  bool GetBoolean() const;
  UInt32 GetUInt32() const;
  SInt32 GetSInt32() const;
  UInt64 GetUInt64() const;
  SInt64 GetSInt64() const;
  double GetDouble() const;

  // The value of that kind; another kind is reported and gives null or
  // zeros.
  CFStringRef GetString() const;
  void* GetPointer() const;
  CGPoint GetPoint() const;
  CGSize GetSize() const;
  CGRect GetRect() const;

  // Numbers of different types are equal when their unsigned 64-bit
  // conversions are (so true, 1 and 1.7 are equal). Two doubles compare as
  // doubles; invalid values are equal; pointers when identical; strings when
  // both are non-null and equal; geometry when all floats are equal (NaN
  // equals NaN, so that bound keys holding it settle).
  bool operator==(const CBValue& other) const;
  bool operator!=(const CBValue& other) const { return !(*this == other); }

 private:
  template <typename Number>
  Number GetNumber() const;
  template <typename Block>
  Block ReadBlock() const;
  template <typename Block>
  bool SetBlock(UInt32 type, const Block& value);
  bool SetInline(UInt32 type, std::uintptr_t data);
  // Releases the old value and makes room for one of the type: a heap
  // block for 64-bit numbers, doubles and geometry. False, leaving the
  // value invalid, when the block cannot be had.
  bool Allocate(UInt32 type);
  void Release();
  void CopyFrom(const CBValue& other);
  bool HasSameBlock(const CBValue& other) const;

  UInt32 mType = kTypeInvalid;
  // The value itself for the inline types (boolean, 32-bit numbers,
  // pointer), else the address of the heap block or of the CoreFoundation
  // object. Pointer-sized: a 32-bit word cannot hold an address here.
  std::uintptr_t mData = 0;
};
