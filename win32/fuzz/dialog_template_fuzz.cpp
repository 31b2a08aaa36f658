// Any bytes as a dialog template: the header and item walks and the narrow
// records stay inside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "ResourceTemplates.h"
#include "WinDialogTemplates.h"

namespace {

// Every string the records point at, read to its end.
std::size_t Touch(LPCWSTR text) {
  if (reinterpret_cast<std::uintptr_t>(text) <= 0xFFFF) return 0;
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

void TouchRecord(const CREATESTRUCTW& wide) {
  Touch(wide.lpszName);
  Touch(wide.lpszClass);
  CREATESTRUCTA narrow{};
  Wyndle::ExtractAnsiTemplate(wide, narrow);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A block of exactly that size, aligned as a resource's data is.
  const std::unique_ptr<BYTE[]> block(new BYTE[size == 0 ? 1 : size]);
  if (size != 0) std::memcpy(block.get(), data, size);
  const Wyndle::TemplateBytes bytes{block.get(), block.get() + size};
  const bool extended = IsExtendedDialogTemplate(block.get(), size);
  CREATESTRUCTW record{};
  LOGFONTW font{};
  WORD count = 0;
  const BYTE* at = Wyndle::ExtractDialog(bytes, extended, nullptr, nullptr, record, font, count);
  if (at == nullptr) return 0;
  TouchRecord(record);
  for (WORD index = 0; at != nullptr && index < count; ++index) {
    at = Wyndle::ExtractDialogItem({at, bytes.end}, extended, nullptr, nullptr, record);
    if (at != nullptr) TouchRecord(record);
  }
  return 0;
}
