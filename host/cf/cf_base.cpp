// References and hashes of every CoreFoundation object.
#include "CFBase.h"
#include "cf_string.h"

namespace {

// Every object handed out as a CFTypeRef is a cfhost::Object, its first and
// only base, so the reference is the object's address.
cfhost::Object* AsObject(CFTypeRef object) { return static_cast<cfhost::Object*>(const_cast<void*>(object)); }

// FNV-1a over the units.
CFHashCode HashUnits(std::u16string_view units) {
  uint64_t hash = 0xCBF29CE484222325ULL;
  for (char16_t unit : units) {
    hash = (hash ^ (unit & 0xFF)) * 0x100000001B3ULL;
    hash = (hash ^ (unit >> 8)) * 0x100000001B3ULL;
  }
  return static_cast<CFHashCode>(hash);
}

}  // namespace

CFTypeRef CFRetain(CFTypeRef object) {
  if (object != nullptr) AsObject(object)->Retain();
  return object;
}

void CFRelease(CFTypeRef object) {
  if (object != nullptr) AsObject(object)->Release();
}

CFHashCode CFHash(CFTypeRef object) {
  if (object == nullptr) return 0;
  if (const auto* string = dynamic_cast<const CFString*>(AsObject(object))) return HashUnits(string->units);
  return static_cast<CFHashCode>(reinterpret_cast<uintptr_t>(object));
}
