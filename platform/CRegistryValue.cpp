/*
 * Holds one payload at a time and owns it: text and bytes live in heap blocks that Free releases
 * and Clone duplicates, so no two values share a block. The type is set to string or binary only
 * once the block is there; a failed allocation therefore leaves type 0.
 */
#include "CRegistryValue.h"

#include <cstring>
#include <limits>
#include <new>

CRegistryValue::CRegistryValue(unsigned char value) : mType(kTypeBoolean), mBoolean(value) {}

// Keeps the low 32 bits: where long has 64, 4294967301 becomes 5.
CRegistryValue::CRegistryValue(long value) : mType(kTypeInteger), mInteger(static_cast<SInt32>(value)) {}

CRegistryValue::CRegistryValue(double value) : mType(kTypeDouble), mDouble(value) {}

CRegistryValue::CRegistryValue(CString const& text) : mType(kTypeString), mText(new (std::nothrow) CString(text)) {
  if (mText == nullptr) mType = kTypeNone;
}

CRegistryValue::CRegistryValue(unsigned long size, void const* bytes) {
  if (size > std::numeric_limits<UInt32>::max() || (bytes == nullptr && size > 0)) return;
  TakeBytes(static_cast<UInt32>(size), bytes);
}

// Clone frees first, which works here because the member initialisers have already set both
// pointers to null.
CRegistryValue::CRegistryValue(CRegistryValue const& other) { Clone(other); }

CRegistryValue& CRegistryValue::operator=(CRegistryValue const& other) {
  if (this != &other) Clone(other);
  return *this;
}

CRegistryValue::~CRegistryValue() { Free(); }

void CRegistryValue::Free() {
  delete mText;
  mText = nullptr;
  delete[] mBytes;
  mBytes = nullptr;
  mSize = 0;
  mType = kTypeNone;
}

// Overwrites mBytes without freeing it, so callers must hold no bytes yet. Size 0 gives a binary
// value whose pointer is null.
void CRegistryValue::TakeBytes(UInt32 size, void const* bytes) {
  mBytes = size > 0 ? new (std::nothrow) UInt8[size] : nullptr;
  if (size > 0 && mBytes == nullptr) return;
  if (size > 0) std::memcpy(mBytes, bytes, size);
  mSize = size;
  mType = kTypeBinary;
}

void CRegistryValue::Clone(CRegistryValue const& other) {
  if (this == &other) return;
  Free();
  mBoolean = other.mBoolean;
  mInteger = other.mInteger;
  mDouble = other.mDouble;
  if (other.mType == kTypeString) {
    mText = new (std::nothrow) CString(other.GetString());
    mType = mText != nullptr ? kTypeString : kTypeNone;
  } else if (other.mType == kTypeBinary) {
    TakeBytes(other.mSize, other.mBytes);
  } else {
    mType = other.mType;
  }
}

CString CRegistryValue::GetString() const { return mText != nullptr ? *mText : CString(""); }

void const* CRegistryValue::GetBinary(unsigned long& size) const {
  size = mSize;
  return mBytes;
}
