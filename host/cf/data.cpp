// CoreFoundation data objects.
#include <memory>
#include <new>
#include <vector>

#include "CFData.h"
#include "cf_object.h"

// Keeps a counted byte buffer behind the data references. Creation by copying goes through the
// mutable creator, and failures come back as null or false because exceptions are caught here. A
// null reference reads as empty.
struct CFData final : cfhost::Object {
  std::vector<UInt8> bytes;
};

CFMutableDataRef CFDataCreateMutable(CFIndex capacity) {
  try {
    auto data = std::make_unique<CFData>();
    if (capacity > 0) data->bytes.reserve(static_cast<size_t>(capacity));
    return data.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
  if (length < 0 || (bytes == nullptr && length > 0)) return nullptr;
  CFMutableDataRef data = CFDataCreateMutable(length);
  if (data == nullptr) return nullptr;
  // Cannot reallocate, and so cannot throw outside the try: the creator has already reserved
  // `length` bytes.
  if (length > 0) data->bytes.assign(bytes, bytes + length);
  return data;
}

CFIndex CFDataGetLength(CFDataRef data) { return data != nullptr ? static_cast<CFIndex>(data->bytes.size()) : 0; }

const UInt8* CFDataGetBytePtr(CFDataRef data) {
  return data != nullptr && !data->bytes.empty() ? data->bytes.data() : nullptr;
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef data) {
  return data != nullptr && !data->bytes.empty() ? data->bytes.data() : nullptr;
}

// Growth is filled with zero bytes and may move the buffer, so byte pointers fetched earlier must
// be fetched again.
bool CFDataSetLength(CFMutableDataRef data, CFIndex length) {
  if (data == nullptr || length < 0) return false;
  try {
    data->bytes.resize(static_cast<size_t>(length));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}
