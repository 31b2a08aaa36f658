// CoreFoundation arrays.
#include <memory>
#include <new>
#include <vector>

#include "CFArray.h"
#include "cf_object.h"

// Keeps an ordered list of pointers in a vector, with one flag fixed at creation deciding whether
// the array owns a reference to each. Appending takes that reference and destruction gives it
// back, so both test the same flag; reading takes none.
const CFArrayCallBacks kCFTypeArrayCallBacks{true};

struct CFArray final : cfhost::Object {
  explicit CFArray(bool retains) : retainsValues(retains) {}
  ~CFArray() override {
    if (retainsValues) {
      for (const void* value : values) CFRelease(value);
    }
  }

  const bool retainsValues;
  std::vector<const void*> values;
};

CFMutableArrayRef CFArrayCreateMutable(CFIndex capacity, const CFArrayCallBacks* callBacks) {
  try {
    auto array = std::make_unique<CFArray>(callBacks != nullptr && callBacks->retainsValues);
    // Only a hint: zero or less reserves nothing, and a size beyond the vector's limit ends in
    // null.
    if (capacity > 0) array->values.reserve(static_cast<size_t>(capacity));
    return array.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

CFIndex CFArrayGetCount(CFArrayRef array) { return array != nullptr ? static_cast<CFIndex>(array->values.size()) : 0; }

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
  if (array == nullptr || index < 0 || static_cast<size_t>(index) >= array->values.size()) return nullptr;
  return array->values[static_cast<size_t>(index)];
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value) {
  if (array == nullptr) return;
  try {
    // Stored before it is retained, so a failed push leaves no reference that nobody would
    // release.
    array->values.push_back(value);
    if (array->retainsValues) CFRetain(value);
  } catch (const std::bad_alloc&) {
  }
}
