// 'STR#' resource bytes through the string-list reader, at every index.
#include <cstddef>
#include <cstdint>

#include "CString.h"
#include "CTextUtilities.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (short index = -1; index < 260; ++index) {
    const CString text = CTextUtilities::GetIndStringFromList(data, static_cast<long>(size), index);
    if (text.GetLength() > 255) __builtin_trap();
  }
  return 0;
}
