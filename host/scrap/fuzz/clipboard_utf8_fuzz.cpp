// Any bytes as the desktop's clipboard text: what is kept decodes as UTF-8,
// and kept again it stays as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CFString.h"
#include "utf8_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> kept = scraphost::WellFormedUtf8(data, size);
  CFStringRef text = CFStringCreateWithBytes(kept.data(), static_cast<CFIndex>(kept.size()), kCFStringEncodingUTF8, false);
  if (text == nullptr) std::abort();
  CFRelease(text);
  if (scraphost::WellFormedUtf8(kept.data(), kept.size()) != kept) std::abort();
  return 0;
}
