// Text from outside through the string calls that copy into the caller's
// buffers: the first byte chooses the buffer size (0 to 31), the rest is
// the text, given without a terminator where a call takes a length, and
// used as a message template and as a wsprintfA format.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "WinMemory.h"
#include "WinServices.h"

namespace {

// Every argument word points at text that reads as "a" both as 8-bit and as
// UTF-16; there is one for every insert number a template can name.
const unsigned short kArgumentText[] = {'a', 0, 0};
const std::array<DWORD_PTR, 100> kArguments = [] {
  std::array<DWORD_PTR, 100> words;
  words.fill(reinterpret_cast<DWORD_PTR>(kArgumentText));
  return words;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int room = data[0] % 32;
  const std::size_t length = size - 1;
  // Exactly the text's bytes, unterminated, and a terminated copy.
  const std::unique_ptr<char[]> bytes(new char[length]);
  std::memcpy(bytes.get(), data + 1, length);
  const std::string text(reinterpret_cast<const char*>(data + 1), length);

  const std::unique_ptr<WCHAR[]> units(new WCHAR[room]);
  MultiByteToWideChar(CP_ACP, 0, bytes.get(), static_cast<int>(length), units.get(), room);
  MultiByteToWideChar(CP_ACP, 0, bytes.get(), static_cast<int>(length), nullptr, 0);
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, units.get(), room);

  const std::unique_ptr<char[]> out(new char[room]);
  lstrcpynA(out.get(), text.c_str(), room);
  lstrcmpA(text.c_str(), "Rook");
  lstrcmpiA(text.c_str(), "rOOK");

  // Every argument a format can name reads as text, a character or a number.
  if (std::count(text.begin(), text.end(), '%') <= 16) {
    const void* a = kArgumentText;
    char formatted[1024];
    wsprintfA(formatted, text.c_str(), a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a);
  }

  FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, text.c_str(), 0, 0, out.get(),
                 static_cast<DWORD>(room), reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(kArguments.data())));
  return 0;
}
