// Text from outside (files, resources, settings): the first byte chooses the
// encoding, the rest is decoded and then converted, searched, split, read as
// numbers and used as a Win32 message format.
#include <cstddef>
#include <cstdint>

#include "CString.h"

namespace {

constexpr unsigned long kEncodings[] = {
    kCFStringEncodingMacRoman, kCFStringEncodingMacJapanese, kCFStringEncodingISOLatin1,
    kCFStringEncodingWindowsLatin1, kCFStringEncodingASCII, kCFStringEncodingUnicode,
    kCFStringEncodingUTF8, kCFStringEncodingUTF16BE, kCFStringEncodingUTF16LE};

// Every argument word points at text that reads as "a" both as 8-bit and as
// UTF-16.
const unsigned short kArgumentText[] = {'a', 0, 0};
const uintptr_t kArguments[] = {reinterpret_cast<uintptr_t>(kArgumentText), reinterpret_cast<uintptr_t>(kArgumentText),
                                reinterpret_cast<uintptr_t>(kArgumentText), reinterpret_cast<uintptr_t>(kArgumentText)};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned long encoding = kEncodings[data[0] % std::size(kEncodings)];
  const CString text(reinterpret_cast<const char*>(data + 1), static_cast<long>(size - 1), encoding);

  for (unsigned long target : kEncodings) {
    text.GetNarrow(target);
    char small[7];
    text.GetNarrowInBuffer(small, sizeof small, target);
  }
  text.GetWide();
  text.GetSInt32Value();
  text.GetDoubleValue();
  text.IsNumeric();

  const CString head = text.Left(2);
  CString edited(text);
  edited.ReplaceAll(head, CString("<>"));
  edited.TrimAll(head);
  CTextUtilities::SplitString(text, head);
  CTextUtilities::XMLEncodeString(text);
  unsigned char str255[256];
  CTextUtilities::CopyStringToStr255(text, str255, encoding);

  CString message;
  message.VFormatMessage(text, kArguments, std::size(kArguments));
  return 0;
}
