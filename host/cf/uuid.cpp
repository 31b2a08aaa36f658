// Identifiers from the kernel's random source.
#include <sys/random.h>

#include <new>

#include "CFUUID.h"
#include "cf_object.h"

struct CFUUID final : cfhost::Object {
  CFUUIDBytes bytes{};
};

CFUUIDRef CFUUIDCreate(CFAllocatorRef) {
  CFUUIDBytes bytes;
  // A failed or short read gives null, so no UUID is made from partly filled bytes.
  if (getrandom(&bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return nullptr;
  // Only the marked bits change: 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
  bytes.byte6 = static_cast<uint8_t>((bytes.byte6 & 0x0F) | 0x40);  // version 4: random
  bytes.byte8 = static_cast<uint8_t>((bytes.byte8 & 0x3F) | 0x80);  // the standard variant
  auto* uuid = new (std::nothrow) CFUUID;
  if (uuid != nullptr) uuid->bytes = bytes;
  return uuid;
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) { return uuid != nullptr ? uuid->bytes : CFUUIDBytes{}; }
