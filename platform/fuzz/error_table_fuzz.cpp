// 'Err#' resource bytes through the error-table reader at every minor
// number the count names (and around it), and the placeholder filling with
// texts and arguments taken from the same bytes.
#include <cstddef>
#include <cstdint>

#include "CErrorManaager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const long length = static_cast<long>(size);
  const SInt16 count = CErrorManaager::CountEntries(data, length);
  for (int minor = -1; minor <= (count > 0 ? count : 0) + 1; ++minor) {
    CErrorManaager::ErrorEntry entry{};
    if (CErrorManaager::ReadEntry(data, length, static_cast<SInt16>(minor), entry) &&
        2 + CErrorManaager::kEntrySize * minor > length) {
      __builtin_trap();  // an entry read from beyond the table
    }
  }
  const CString text(reinterpret_cast<const char*>(data), length);
  const CStringList arguments{text, CString("%s%n"), text};
  CErrorManaager::FillPlaceholders(text, arguments);
  CErrorManaager::FillFolder(text, text);
  return 0;
}
