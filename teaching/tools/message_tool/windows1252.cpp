#include "windows1252.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

namespace {

// One iconv conversion, closed when it goes out of scope. Each direction is
// opened once per thread and reset before each text.
class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of `text` as it can, appending to `out`; the input left
  // over (empty when all of it converted).
  std::string_view convert(std::string_view text, std::string& out) {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char buffer[1024];
    while (inLeft > 0) {
      char* at = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t result = iconv(handle_, &in, &inLeft, &at, &outLeft);
      out.append(buffer, static_cast<std::size_t>(at - buffer));
      if (result == static_cast<std::size_t>(-1) && errno != E2BIG) break;
    }
    return std::string_view(in, inLeft);
  }

 private:
  iconv_t handle_;
};

// Why the UTF-8 character at the start of text cannot be stored.
std::string whyNotStored(std::string_view text) {
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length > text.size() || (lead >= 0x80 && lead < 0xC0) || lead >= 0xF8) return "the text is not valid UTF-8";
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return "the text is not valid UTF-8";
    code = (code << 6) | (next & 0x3F);
  }
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
  return std::string(number) + " '" + std::string(text.substr(0, length)) + "' is not in Windows-1252";
}

}  // namespace

std::optional<std::string> utf8ToWindows1252(std::string_view text, std::string* problem) {
  thread_local Converter converter("CP1252", "UTF-8");
  std::string out;
  if (!converter.valid()) {
    if (problem) *problem = "no UTF-8 to Windows-1252 conversion on this system";
    return std::nullopt;
  }
  const std::string_view left = converter.convert(text, out);
  if (left.empty()) return out;
  if (problem) *problem = whyNotStored(left);
  return std::nullopt;
}

std::string windows1252ToUtf8(std::string_view text) {
  thread_local Converter converter("UTF-8", "CP1252");
  std::string out;
  while (converter.valid() && !text.empty()) {
    text = converter.convert(text, out);
    if (text.empty()) break;
    out += "\xEF\xBF\xBD";
    text.remove_prefix(1);
  }
  return out;
}
