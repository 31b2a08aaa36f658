// Any bytes as a 'vers' resource: read or refused, never beyond the bytes.
#include <cstddef>
#include <cstdint>

#include "VersResource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto vers = shell::ReadVersResource(data, size)) {
    (void)vers->shortVersion.GetUTF8();
    (void)vers->longVersion.GetUTF8();
  }
  return 0;
}
