// One typed value of a registry key: a boolean, an integer, a double, a
// string or a block of bytes.
#pragma once

#include "CString.h"
#include "MacTypes.h"

class CRegistryValue {
 public:
  // The type codes.
  enum : UInt32 {
    kTypeNone = 0,
    kTypeBoolean = 1,
    kTypeInteger = 2,
    kTypeDouble = 3,
    kTypeString = 4,
    kTypeBinary = 5,
  };

  // The byte as it is given (0 false, any other true).
  explicit CRegistryValue(unsigned char value);
  // Kept as a signed 32-bit number.
  explicit CRegistryValue(long value);
  explicit CRegistryValue(double value);
  explicit CRegistryValue(CString const& text);
  // A copy of `size` bytes (size 0: a binary value with no bytes). When the
  // block cannot be had, or the bytes are missing, or the size does not fit
  // 32 bits, the value has type 0.
  CRegistryValue(unsigned long size, void const* bytes);
  CRegistryValue(CRegistryValue const& other);
  CRegistryValue& operator=(CRegistryValue const& other);
  virtual ~CRegistryValue();

  // Frees what this value holds and takes a copy of the other's type and
  // payload (type 0 when the copy cannot be had).
  void Clone(CRegistryValue const& other);

  UInt32 GetType() const { return mType; }
  // Each getter reads its own member whatever the type: callers test the
  // type first.
  unsigned char GetBoolean() const { return mBoolean; }
  long GetInteger() const { return mInteger; }
  double GetDouble() const { return mDouble; }
  // A copy of the text; empty when no text is held.
  CString GetString() const;
  // The value's own bytes (valid while the value is unchanged) and their
  // count.
  void const* GetBinary(unsigned long& size) const;

 private:
  // Frees the text or the bytes and sets type 0.
  void Free();
  void TakeBytes(UInt32 size, void const* bytes);

  UInt32 mType = kTypeNone;
  unsigned char mBoolean = 0;
  SInt32 mInteger = 0;
  double mDouble = 0.0;
  CString* mText = nullptr;
  UInt8* mBytes = nullptr;
  UInt32 mSize = 0;
};
