// wsprintfA and wvsprintfA: Windows formats, read one specification at a
// time with Windows' own argument sizes (a LONG and an `l` stay 32 bits on
// this 64-bit host) and written into at most 1,024 bytes.
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "CString.h"
#include "WinServices.h"

namespace {

// The fixed room wsprintfA assumes in its buffer, terminator included.
constexpr std::size_t kFormatBufferSize = 1024;
// Widths and precisions beyond the buffer change nothing more.
constexpr int kLongestField = static_cast<int>(kFormatBufferSize) - 1;

// One format specification: %[-][#][0][width][.precision][size]type.
struct FormatSpec {
  bool leftAlign = false;
  bool hexPrefix = false;
  bool zeroPad = false;
  int width = 0;
  int precision = -1;  // none given
  char size = 0;       // 'h' short or narrow, 'l' and 'w' wide (integers: 32 bits), 'I' pointer-sized
  char type = 0;
};

int ReadNumber(const char*& p) {
  int value = 0;
  while (*p >= '0' && *p <= '9') value = std::min(value * 10 + (*p++ - '0'), kLongestField);
  return value;
}

// Reads the specification after a '%'; answers where the format goes on.
const char* ParseSpec(const char* p, FormatSpec& spec) {
  for (;; ++p) {
    if (*p == '-') {
      spec.leftAlign = true;
    } else if (*p == '#') {
      spec.hexPrefix = true;
    } else if (*p == '0') {
      spec.zeroPad = true;
    } else {
      break;
    }
  }
  spec.width = ReadNumber(p);
  if (*p == '.') {
    ++p;
    spec.precision = ReadNumber(p);
  }
  if (*p == 'h' || *p == 'l' || *p == 'w' || *p == 'I') spec.size = *p++;
  spec.type = *p;
  return *p != '\0' ? p + 1 : p;
}

// The output: what does not fit in the buffer is dropped.
class Output {
 public:
  explicit Output(char* buffer) : mBuffer(buffer) {}
  void Append(std::string_view text) {
    const std::size_t taken = std::min(text.size(), kFormatBufferSize - 1 - mLength);
    std::memcpy(mBuffer + mLength, text.data(), taken);
    mLength += taken;
  }
  // The text within the field width: padded on the left (with zeros for
  // the '0' flag) or, left-aligned, with spaces on the right.
  void AppendField(const FormatSpec& spec, std::string_view text) {
    const std::size_t width = static_cast<std::size_t>(spec.width);
    const char fill = spec.zeroPad && !spec.leftAlign ? '0' : ' ';
    const std::string padding(width > text.size() ? width - text.size() : 0, fill);
    if (!spec.leftAlign) Append(padding);
    Append(text);
    if (spec.leftAlign) Append(padding);
  }
  int Finish() {
    mBuffer[mLength] = '\0';
    return static_cast<int>(mLength);
  }

 private:
  char* mBuffer;
  std::size_t mLength = 0;
};

// The C library's form of a numeric specification, with the length
// modifier of the value it is given (none, "ll" or "j").
std::string CNumberFormat(const FormatSpec& spec, const char* length, char conversion) {
  std::string format = "%";
  if (spec.leftAlign) format += '-';
  if (spec.hexPrefix) format += '#';
  if (spec.zeroPad) format += '0';
  if (spec.width > 0) format += std::to_string(spec.width);
  // A precision of 0 is 1 in Windows formats: a zero still shows.
  if (spec.precision > 0) format += '.' + std::to_string(spec.precision);
  return format + length + conversion;
}

template <typename Value>
void AppendNumber(Output& output, const FormatSpec& spec, const char* length, Value value) {
  char text[kFormatBufferSize + 32];
  const std::string format = CNumberFormat(spec, length, spec.type == 'i' ? 'd' : spec.type);
  std::snprintf(text, sizeof text, format.c_str(), value);
  output.Append(text);
}

void AppendInteger(Output& output, const FormatSpec& spec, va_list& arguments) {
  const bool isSigned = spec.type == 'd' || spec.type == 'i';
  if (spec.size == 'I') {
    const auto word = va_arg(arguments, std::uintptr_t);
    if (isSigned) {
      AppendNumber(output, spec, "j", static_cast<std::intmax_t>(static_cast<std::intptr_t>(word)));
    } else {
      AppendNumber(output, spec, "j", static_cast<std::uintmax_t>(word));
    }
    return;
  }
  const int word = va_arg(arguments, int);
  if (spec.size == 'h') {
    if (isSigned) {
      AppendNumber(output, spec, "", static_cast<int>(static_cast<short>(word)));
    } else {
      AppendNumber(output, spec, "", static_cast<unsigned>(static_cast<unsigned short>(word)));
    }
  } else if (isSigned) {
    AppendNumber(output, spec, "", word);
  } else {
    AppendNumber(output, spec, "", static_cast<unsigned>(word));
  }
}

// A pointer: all its hexadecimal digits, in capitals.
void AppendPointer(Output& output, const FormatSpec& spec, va_list& arguments) {
  char text[2 * sizeof(void*) + 1];
  std::snprintf(text, sizeof text, "%0*" PRIXPTR, static_cast<int>(2 * sizeof(void*)),
                reinterpret_cast<std::uintptr_t>(va_arg(arguments, void*)));
  output.AppendField(spec, text);
}

// In wsprintfA, 'C' and 'S' are wide and 'c' and 's' narrow; 'h' makes any
// of them narrow, 'l' and 'w' wide.
bool IsWide(const FormatSpec& spec) {
  if (spec.size == 'h') return false;
  return spec.size == 'l' || spec.size == 'w' || spec.type == 'C' || spec.type == 'S';
}

// A character of value 0 writes nothing.
void AppendCharacter(Output& output, const FormatSpec& spec, va_list& arguments) {
  const int value = va_arg(arguments, int);
  if (IsWide(spec)) {
    const auto unit = static_cast<unsigned short>(value);
    if (unit != 0) output.AppendField(spec, CString(unit).GetNarrow());
  } else if (static_cast<char>(value) != '\0') {
    output.AppendField(spec, std::string(1, static_cast<char>(value)));
  }
}

// At most the precision's number of characters; NULL shows as "(null)".
void AppendString(Output& output, const FormatSpec& spec, va_list& arguments) {
  const void* pointer = va_arg(arguments, const void*);
  const std::size_t limit = spec.precision >= 0 ? static_cast<std::size_t>(spec.precision) : SIZE_MAX;
  std::string text;
  if (pointer == nullptr) {
    text = std::string("(null)").substr(0, limit);
  } else if (IsWide(spec)) {
    const auto* units = static_cast<const unsigned short*>(pointer);
    std::size_t length = 0;
    while (length < limit && units[length] != 0) ++length;
    text = CString(units, static_cast<long>(length)).GetNarrow();
  } else {
    text.assign(static_cast<const char*>(pointer), strnlen(static_cast<const char*>(pointer), limit));
  }
  output.AppendField(spec, text);
}

// Formats one specification; a type with no meaning is written as it is
// (so "%%" writes "%") and takes no argument.
void AppendSpec(Output& output, const FormatSpec& spec, va_list& arguments) {
  switch (spec.type) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X': AppendInteger(output, spec, arguments); break;
    case 'p': AppendPointer(output, spec, arguments); break;
    case 'c':
    case 'C': AppendCharacter(output, spec, arguments); break;
    case 's':
    case 'S': AppendString(output, spec, arguments); break;
    case '\0': break;
    default: output.Append(std::string_view(&spec.type, 1)); break;
  }
}

}  // namespace

int wvsprintfA(LPSTR buffer, LPCSTR format, va_list arguments) {
  if (buffer == nullptr || format == nullptr) return 0;
  va_list remaining;
  va_copy(remaining, arguments);
  Output output(buffer);
  for (const char* p = format; *p != '\0';) {
    const char* percent = std::strchr(p, '%');
    if (percent == nullptr) {
      output.Append(p);
      break;
    }
    output.Append(std::string_view(p, static_cast<std::size_t>(percent - p)));
    FormatSpec spec;
    p = ParseSpec(percent + 1, spec);
    AppendSpec(output, spec, remaining);
  }
  va_end(remaining);
  return output.Finish();
}

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = wvsprintfA(buffer, format, arguments);
  va_end(arguments);
  return result;
}
