// libFuzzer target: any bytes as a dialog template rewritten to the skinned
// classes. The template and the targets are blocks of exactly their size,
// so a read or write past them is caught; a rewritten template must read
// back through the emulation's template walk, and must be refused by a
// target one byte too small.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "WinDialogTemplates.h"
#include "dialog_template.h"

namespace {

// The rewritten template as the dialog calls read it: every item within
// the written bytes.
void WalkRewritten(const std::vector<BYTE>& bytes, bool extended) {
  const Wyndle::TemplateBytes all{bytes.data(), bytes.data() + bytes.size()};
  CREATESTRUCTW record{};
  LOGFONTW font{};
  WORD count = 0;
  const BYTE* at = Wyndle::ExtractDialog(all, extended, nullptr, nullptr, record, font, count);
  for (WORD index = 0; at != nullptr && index < count; ++index) {
    at = Wyndle::ExtractDialogItem({at, all.end}, extended, nullptr, nullptr, record);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<BYTE> source(data, data + size);
  std::vector<BYTE> block(kCustomTemplateBytes);
  const std::size_t written = CustomizeDialogTemplate(block.data(), block.size(), source.data(), source.size());
  if (written == 0) return 0;
  if (written > block.size()) __builtin_trap();
  block.resize(written);
  WalkRewritten(block, size >= 4 && data[2] == 0xFF && data[3] == 0xFF);
  std::vector<BYTE> tooSmall(written - 1);
  if (CustomizeDialogTemplate(tooSmall.data(), tooSmall.size(), source.data(), source.size()) != 0) __builtin_trap();
  return 0;
}
