// FormatMessageA: the texts that stand in for message tables, with their
// inserts filled.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CString.h"
#include "WinMemory.h"
#include "WinServices.h"

namespace {

// Inserts beyond this number are not read from the arguments.
constexpr unsigned long kMostInserts = 99;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The template with every bare insert ("%1") given the string format
// ("%1!s!"), since the arguments of this narrow call are narrow strings;
// and the highest insert number it names.
std::string NarrowInserts(const std::string& text, unsigned long& highest) {
  std::string out;
  highest = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] != '%' || i + 1 >= text.size()) continue;
    if (!IsDigit(text[i + 1])) {
      out += text[++i];  // "%%" and the other escapes stay as they are
      continue;
    }
    unsigned long number = 0;
    while (i + 1 < text.size() && IsDigit(text[i + 1])) {
      number = std::min(number * 10 + static_cast<unsigned long>(text[++i] - '0'), kMostInserts + 1);
      out += text[i];
    }
    highest = std::max(highest, number);
    if (i + 1 >= text.size() || text[i + 1] != '!') out += "!s!";
  }
  return out;
}

// The message text before its inserts are filled: the caller's string, or
// the stand-in for a message table's text with the message number.
CString MessageTemplate(DWORD flags, LPCVOID source, DWORD messageId) {
  const bool fromString = (flags & FORMAT_MESSAGE_FROM_STRING) != 0;
  CString text((flags & FORMAT_MESSAGE_FROM_SYSTEM) != 0     ? "System"
               : (flags & FORMAT_MESSAGE_FROM_HMODULE) != 0 ? "Module"
               : fromString                                  ? static_cast<const char*>(source)
                                                             : "App");
  if (!fromString) {
    const CString origin = text;
    text.Format("%s (%d)", origin.GetNarrow(), static_cast<int>(messageId));
  }
  return text;
}

// The template's inserts filled from the arguments: an array of words, or a
// va_list read word by word as far as the highest insert.
CString FillInserts(const CString& text, DWORD flags, va_list* arguments) {
  unsigned long highest = 0;
  const CString narrowTemplate(NarrowInserts(text.GetNarrow(), highest).c_str());
  const unsigned long count = std::min(highest, kMostInserts);
  std::vector<uintptr_t> words(count);
  if ((flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) != 0) {
    const auto* array = reinterpret_cast<const uintptr_t*>(arguments);
    std::copy(array, array + count, words.begin());
  } else {
    va_list copy;
    va_copy(copy, *arguments);
    for (uintptr_t& word : words) word = va_arg(copy, uintptr_t);
    va_end(copy);
  }
  CString filled;
  filled.VFormatMessage(narrowTemplate, words.data(), count);
  return filled;
}

}  // namespace

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD, LPSTR buffer, DWORD size,
                     va_list* arguments) {
  if (buffer == nullptr) return 0;
  CString text = MessageTemplate(flags, source, messageId);
  if ((flags & FORMAT_MESSAGE_IGNORE_INSERTS) == 0 && arguments != nullptr) text = FillInserts(text, flags, arguments);
  const std::string bytes = text.GetNarrow();
  char* destination = buffer;
  DWORD room = size;
  if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0) {
    room = std::max(static_cast<DWORD>(bytes.size() + 1), size);
    destination = static_cast<char*>(LocalAlloc(LMEM_ZEROINIT, room));
    *reinterpret_cast<LPSTR*>(buffer) = destination;
    if (destination == nullptr) return 0;
  }
  if (room == 0) return 0;
  const std::size_t copied = std::min<std::size_t>(bytes.size(), room - 1);
  std::memcpy(destination, bytes.data(), copied);
  destination[copied] = '\0';
  return static_cast<DWORD>(copied);
}

void OutputDebugStringA(LPCSTR) {}
