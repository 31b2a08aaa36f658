// printf-style formatting of CoreFoundation strings, with the arguments from
// a va_list or from a block of pointer-sized words.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cf_string.h"
#include "string_encoding.h"

namespace {

// The length modifier of a directive. It decides which type is read from a va_list and how far
// Narrow cuts the value.
enum class Length { kNone, kChar, kShort, kLong, kLongLong, kLongDouble, kIntMax, kSize, kPtrDiff };

// Where the arguments come from. Each call takes the next argument; false
// when there is none left.
class Arguments {
 public:
  virtual ~Arguments() = default;
  // The argument as a 64-bit pattern: sign-extended when isSigned, else
  // zero-extended, after narrowing to the length's type.
  virtual bool Integer(Length length, bool isSigned, uint64_t& value) = 0;
  virtual bool Floating(Length length, long double& value) = 0;
  virtual bool Pointer(const void*& value) = 0;
  // Whether an argument may be a CoreFoundation object (%@).
  virtual bool TakesObjects() const { return true; }
};

// Cuts to the low bits first and then extends to 64. For kChar the value 0x1FF becomes 0xFF, which
// gives -1 when signed and 255 when unsigned. Lengths not listed pass through unchanged.
uint64_t Narrow(uint64_t value, Length length, bool isSigned) {
  switch (length) {
    case Length::kChar:
      return isSigned ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(value)))
                      : static_cast<unsigned char>(value);
    case Length::kShort:
      return isSigned ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<short>(value)))
                      : static_cast<unsigned short>(value);
    case Length::kNone:
      return isSigned ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(value)))
                      : static_cast<uint32_t>(value);
    default:
      return value;
  }
}

class VaListArguments final : public Arguments {
 public:
  // Works on a copy of the caller's list. The deleted copy operations keep each va_copy matched by
  // exactly one va_end.
  explicit VaListArguments(va_list arguments) { va_copy(arguments_, arguments); }
  ~VaListArguments() override { va_end(arguments_); }
  VaListArguments(const VaListArguments&) = delete;
  VaListArguments& operator=(const VaListArguments&) = delete;

  // A va_list does not know where it ends, so this never reports a missing argument. The format
  // must match what the caller passed in number and type.
  bool Integer(Length length, bool isSigned, uint64_t& value) override {
    switch (length) {
      case Length::kLong: value = va_arg(arguments_, unsigned long); break;
      case Length::kLongLong:
      case Length::kLongDouble: value = va_arg(arguments_, unsigned long long); break;
      case Length::kIntMax: value = static_cast<uint64_t>(va_arg(arguments_, intmax_t)); break;
      case Length::kSize: value = va_arg(arguments_, size_t); break;
      case Length::kPtrDiff: value = static_cast<uint64_t>(va_arg(arguments_, ptrdiff_t)); break;
      // char and short arguments are promoted to int when passed through "...", so they are read
      // as an int here and cut down by Narrow afterwards.
      default: value = va_arg(arguments_, unsigned int); break;
    }
    value = Narrow(value, length, isSigned);
    return true;
  }
  bool Floating(Length length, long double& value) override {
    // A float arrives promoted to double, so only the L length reads a different type.
    value = length == Length::kLongDouble ? va_arg(arguments_, long double) : va_arg(arguments_, double);
    return true;
  }
  bool Pointer(const void*& value) override {
    value = va_arg(arguments_, const void*);
    return true;
  }

 private:
  va_list arguments_;
};

class WordArguments final : public Arguments {
 public:
  // A null block counts as empty whatever count says, so the first directive that needs an
  // argument fails instead of reading through null.
  WordArguments(const uintptr_t* words, size_t count) : words_(words), count_(words != nullptr ? count : 0) {}

  bool Integer(Length length, bool isSigned, uint64_t& value) override {
    if (next_ >= count_) return false;
    // Each argument takes exactly one word whatever its length modifier says, so the modifier
    // changes only the narrowing.
    value = Narrow(words_[next_++], length, isSigned);
    return true;
  }
  bool Floating(Length, long double& value) override {
    if (next_ >= count_) return false;
    double bits;
    const uint64_t word = words_[next_++];
    static_assert(sizeof bits == sizeof word);
    // The word holds the bit pattern of a double, not a number to convert: 0x3FF0000000000000
    // becomes 1.0. The length is ignored because a word has no room for a wider type.
    std::memcpy(&bits, &word, sizeof bits);
    value = bits;
    return true;
  }
  bool Pointer(const void*& value) override {
    if (next_ >= count_) return false;
    value = reinterpret_cast<const void*>(words_[next_++]);
    return true;
  }
  // A block of words (a Win32 message's arguments) holds no objects.
  bool TakesObjects() const override { return false; }

 private:
  const uintptr_t* words_;
  size_t count_;
  size_t next_ = 0;
};

// The limit for widths and precisions, which keeps a format from asking for huge amounts of
// padding or digits.
constexpr long kMaxWidth = 65535;

// One conversion directive: "%", flags, width, precision, length, conversion.
struct Directive {
  // Holds only characters from "-+ #0", because it is copied straight into the snprintf directive.
  std::string flags;
  long width = -1;      // -1: none
  long precision = -1;  // -1: none
  Length length = Length::kNone;
  char16_t conversion = 0;
  bool LeftAligned() const { return flags.find('-') != std::string::npos; }
};

// Walks the format once, copying plain units and handing each "%" to Convert, which parses a
// directive, takes its arguments in order and appends to out_. Any step that returns false
// abandons the whole text, so no partial result gets out. An object serves for one Run, which
// moves out_ away.
class Formatter {
 public:
  Formatter(CFStringEncoding cStringEncoding, std::u16string_view format, Arguments& arguments)
      : encoding_(cStringEncoding), format_(format), arguments_(arguments) {}

  // The formatted text; nothing when the format cannot be applied.
  std::optional<std::u16string> Run() {
    while (position_ < format_.size()) {
      const char16_t unit = format_[position_++];
      if (unit != u'%') {
        out_.push_back(unit);
      } else if (!Convert()) {
        // Going on after a failed directive would match later directives with the wrong arguments.
        return std::nullopt;
      }
    }
    return std::move(out_);
  }

 private:
  bool AtEnd() const { return position_ >= format_.size(); }
  char16_t Peek() const { return format_[position_]; }
  bool IsDigit() const { return !AtEnd() && Peek() >= u'0' && Peek() <= u'9'; }

  // A decimal number, or "*" taking an int argument; false when too large or
  // when the argument is missing.
  bool ReadNumber(long& number, bool& fromArgument) {
    fromArgument = false;
    if (!AtEnd() && Peek() == u'*') {
      ++position_;
      uint64_t value;
      if (!arguments_.Integer(Length::kNone, true, value)) return false;
      number = static_cast<int32_t>(value);
      fromArgument = true;
      // Negative numbers pass here because their meaning differs: ParseDirective reads them as
      // left alignment for a width and as none for a precision.
      return number <= kMaxWidth;
    }
    // With no digits the number stays 0, so "%.f" has precision 0, as in printf.
    number = 0;
    while (IsDigit()) {
      number = number * 10 + (format_[position_++] - u'0');
      // Testing after each digit stops the number at 655359 at most, well before a long could
      // overflow.
      if (number > kMaxWidth) return false;
    }
    return true;
  }

  bool ParseDirective(Directive& directive) {
    while (!AtEnd() && std::u16string_view(u"-+ #0'").find(Peek()) != std::u16string_view::npos) {
      // The apostrophe, which asks for digit grouping, is accepted but dropped, so it has no
      // effect on the output.
      if (Peek() != u'\'') directive.flags.push_back(static_cast<char>(Peek()));
      ++position_;
    }
    bool fromArgument = false;
    if (IsDigit() || (!AtEnd() && Peek() == u'*')) {
      if (!ReadNumber(directive.width, fromArgument)) return false;
      if (!AtEnd() && Peek() == u'$') return false;  // positional arguments are not offered
      if (directive.width < 0) {                     // a negative * width left-aligns
        directive.flags.push_back('-');
        // A * argument of -5 gives the "-" flag and width 5. The limit is applied before the sign
        // is changed, so -100000 becomes 65535, while a positive 100000 is refused in ReadNumber.
        directive.width = directive.width < -kMaxWidth ? kMaxWidth : -directive.width;
      }
    }
    if (!AtEnd() && Peek() == u'.') {
      ++position_;
      if (!ReadNumber(directive.precision, fromArgument)) return false;
      if (directive.precision < 0) directive.precision = -1;  // a negative * precision counts as none
    }
    ParseLength(directive);
    // A format that ends inside a directive, such as "50%" or "%-5l", fails as a whole.
    if (AtEnd()) return false;
    directive.conversion = format_[position_++];
    return true;
  }

  void ParseLength(Directive& directive) {
    auto take = [this](char16_t unit) {
      if (AtEnd() || Peek() != unit) return false;
      ++position_;
      return true;
    };
    if (take(u'h')) {
      // The second take sees the unit after the first "h", so "hh" gives kChar and a single "h"
      // gives kShort.
      directive.length = take(u'h') ? Length::kChar : Length::kShort;
    } else if (take(u'l')) {
      directive.length = take(u'l') ? Length::kLongLong : Length::kLong;
    } else if (take(u'q')) {
      directive.length = Length::kLongLong;
    } else if (take(u'L')) {
      directive.length = Length::kLongDouble;
    } else if (take(u'j')) {
      directive.length = Length::kIntMax;
    } else if (take(u'z')) {
      directive.length = Length::kSize;
    } else if (take(u't')) {
      directive.length = Length::kPtrDiff;
    }
  }

  bool Convert() {
    Directive directive;
    if (!ParseDirective(directive)) return false;
    switch (directive.conversion) {
      // Takes no value, and flags or width have no effect. A "*" in the directive has still used
      // up its argument by this point.
      case u'%': out_.push_back(u'%'); return true;
      case u'D': case u'O': case u'U':
        directive.length = Length::kLong;
        // The capital forms are old spellings of the long ones, so "%D" is handled as "%ld".
        // Lowering the letter also gives snprintf a conversion it knows.
        directive.conversion = static_cast<char16_t>(directive.conversion + (u'a' - u'A'));
        return ConvertInteger(directive);
      case u'd': case u'i': case u'o': case u'u': case u'x': case u'X':
        return ConvertInteger(directive);
      case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'a': case u'A':
        return ConvertFloating(directive);
      case u'c': return ConvertChar(directive);
      case u'C': return ConvertUnichar(directive);
      case u's': return ConvertCString(directive);
      case u'S': return ConvertUnicodeString(directive);
      case u'@': return ConvertObject(directive);
      case u'p': return ConvertPointer(directive);
      default: return false;  // %n and unknown conversions
    }
  }

  // The directive for snprintf, with the width and precision resolved.
  static std::string PrintfSpec(const Directive& directive, const char* length, char conversion) {
    // Builds, for example, "%-5lld" from "%-*d" with a width argument of 5. The caller picks the
    // length text to suit the C++ type it passes to AppendPrintf, not the length written in the
    // format.
    std::string spec = "%" + directive.flags;
    if (directive.width >= 0) spec += std::to_string(directive.width);
    if (directive.precision >= 0) {
      spec += '.';
      spec += std::to_string(directive.precision);
    }
    return spec + length + conversion;
  }

  template <class Value>
  bool AppendPrintf(const std::string& spec, Value value) {
    // The first call only measures, so long results such as a large %f need no fixed limit. The
    // spec must fit the type of Value, because snprintf cannot check it.
    const int size = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (size < 0) return false;
    std::vector<char> text(static_cast<size_t>(size) + 1);
    std::snprintf(text.data(), text.size(), spec.c_str(), value);
    // The buffer has one byte more than the text for snprintf's terminator, which is left out
    // here.
    out_.append(text.begin(), text.end() - 1);  // ASCII: one unit per byte
    return true;
  }

  bool ConvertInteger(const Directive& directive) {
    const bool isSigned = directive.conversion == u'd' || directive.conversion == u'i';
    uint64_t value;
    if (!arguments_.Integer(directive.length, isSigned, value)) return false;
    // The value is already narrowed and widened to 64 bits, so "ll" is right for every length:
    // "%hhd" with 0xFF arrives as -1 and prints as "-1".
    const std::string spec = PrintfSpec(directive, "ll", static_cast<char>(directive.conversion));
    if (isSigned) return AppendPrintf(spec, static_cast<long long>(value));
    return AppendPrintf(spec, static_cast<unsigned long long>(value));
  }

  bool ConvertFloating(const Directive& directive) {
    long double value;
    if (!arguments_.Floating(directive.length, value)) return false;
    // Both kinds of argument source deliver a long double, so the spec uses "L" even where the
    // format had none.
    return AppendPrintf(PrintfSpec(directive, "L", static_cast<char>(directive.conversion)), value);
  }

  bool ConvertPointer(const Directive& directive) {
    const void* value;
    if (!arguments_.Pointer(value)) return false;
    // A null pointer goes to snprintf like any other, so its text is the C library's and not the
    // "(null)" of the string conversions.
    return AppendPrintf(PrintfSpec(directive, "", 'p'), value);
  }

  // Appends text padded with spaces to the directive's width.
  void AppendPadded(const Directive& directive, std::u16string_view text) {
    const size_t width = directive.width > 0 ? static_cast<size_t>(directive.width) : 0;
    // Width counts UTF-16 units, so a surrogate pair counts as two. Text longer than the width is
    // never cut: width 5 adds two spaces to "abc" and none to "abcdef".
    const size_t padding = width > text.size() ? width - text.size() : 0;
    if (!directive.LeftAligned()) out_.append(padding, u' ');
    out_.append(text);
    if (directive.LeftAligned()) out_.append(padding, u' ');
  }

  // The next pointer argument; a null one inserts "(null)".
  bool NextPointerOrNull(const Directive& directive, const void*& pointer) {
    if (!arguments_.Pointer(pointer)) return false;
    // The return value is true in this case too, since the directive has been dealt with. Callers
    // must test the pointer and stop before using it.
    if (pointer == nullptr) AppendPadded(directive, u"(null)");
    return true;
  }

  bool ConvertChar(const Directive& directive) {
    uint64_t value;
    if (!arguments_.Integer(Length::kNone, false, value)) return false;
    const uint8_t byte = static_cast<uint8_t>(value);
    // The byte is decoded alone, so it must be a whole character in encoding_. In UTF-8 a byte of
    // 0x80 or above fails, and the format fails with it.
    const std::optional<std::u16string> text = cfhost::DecodeBytes(&byte, 1, encoding_);
    if (!text) return false;
    AppendPadded(directive, *text);
    return true;
  }

  bool ConvertUnichar(const Directive& directive) {
    uint64_t value;
    if (!arguments_.Integer(Length::kNone, false, value)) return false;
    // Keeps the low 16 bits without decoding them. A character beyond U+FFFF can be written as two
    // %C directives, one for each surrogate.
    const char16_t unit = static_cast<char16_t>(value);
    AppendPadded(directive, std::u16string_view(&unit, 1));
    return true;
  }

  bool ConvertCString(const Directive& directive) {
    const void* pointer;
    if (!NextPointerOrNull(directive, pointer)) return false;
    if (pointer == nullptr) return true;
    const char* bytes = static_cast<const char*>(pointer);
    // With a precision, no byte beyond it is read.
    const size_t length = directive.precision >= 0 ? strnlen(bytes, static_cast<size_t>(directive.precision))
                                                   : std::strlen(bytes);
    const std::optional<std::u16string> text =
        cfhost::DecodeBytes(reinterpret_cast<const uint8_t*>(bytes), length, encoding_);
    // The precision counts bytes before decoding. A cut inside a multibyte character leaves
    // invalid input, which fails the whole format.
    if (!text) return false;
    AppendPadded(directive, *text);
    return true;
  }

  bool ConvertUnicodeString(const Directive& directive) {
    const void* pointer;
    if (!NextPointerOrNull(directive, pointer)) return false;
    if (pointer == nullptr) return true;
    const UniChar* units = static_cast<const UniChar*>(pointer);
    const size_t limit = directive.precision >= 0 ? static_cast<size_t>(directive.precision) : SIZE_MAX;
    std::u16string text;
    // The limit is tested before the unit is read, so text without a terminator is fine when the
    // precision covers its length. Here the precision counts UTF-16 units.
    for (size_t i = 0; i < limit && units[i] != 0; ++i) text.push_back(units[i]);
    AppendPadded(directive, text);
    return true;
  }

  bool ConvertObject(const Directive& directive) {
    const void* pointer;
    // TakesObjects is asked first, so a word from a block is never treated as an object pointer;
    // "%@" makes such a format fail.
    if (!arguments_.TakesObjects() || !NextPointerOrNull(directive, pointer)) return false;
    if (pointer == nullptr) return true;
    // The argument must be the address of a live cfhost::Object, because the dynamic_cast below
    // reads its type information.
    const auto* object = static_cast<const cfhost::Object*>(pointer);
    if (const auto* string = dynamic_cast<const CFString*>(object)) {
      AppendPadded(directive, string->units);
      return true;
    }
    char description[48];
    // An object that is not a string is shown by its address only, so the text differs from run to
    // run.
    std::snprintf(description, sizeof description, "<CFType %p>", pointer);
    AppendPadded(directive, std::u16string(description, description + std::strlen(description)));
    return true;
  }

  const CFStringEncoding encoding_;
  // A view into the format string's own units, so that string must stay alive and unchanged while
  // Run works.
  const std::u16string_view format_;
  Arguments& arguments_;
  size_t position_ = 0;
  std::u16string out_;
};

CFStringRef Format(CFStringEncoding cStringEncoding, CFStringRef format, Arguments& arguments) {
  if (format == nullptr) return nullptr;
  try {
    // A format that cannot be applied gives null, the same as running out of memory, so callers
    // cannot tell the two apart.
    std::optional<std::u16string> text = Formatter(cStringEncoding, format->units, arguments).Run();
    return text ? cfhost::NewString(std::move(*text)) : nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

CFStringRef CFStringCreateWithFormat(CFStringEncoding cStringEncoding, CFStringRef format, ...) {
  va_list arguments;
  va_start(arguments, format);
  CFStringRef result = CFStringCreateWithFormatAndArguments(cStringEncoding, format, arguments);
  va_end(arguments);
  return result;
}

CFStringRef CFStringCreateWithFormatAndArguments(CFStringEncoding cStringEncoding, CFStringRef format,
                                                 va_list arguments) {
  // source reads from its own copy, so the arguments consumed here do not move the caller's list,
  // and the caller still has to end it.
  VaListArguments source(arguments);
  return Format(cStringEncoding, format, source);
}

CFStringRef CFStringCreateWithFormatAndArgumentWords(CFStringEncoding cStringEncoding, CFStringRef format,
                                                     const uintptr_t* arguments, CFIndex count) {
  // A negative count is treated as zero. Unlike a va_list, the block has a known end, so a format
  // that asks for more words than count gives null. Words left over are ignored.
  WordArguments source(arguments, count > 0 ? static_cast<size_t>(count) : 0);
  return Format(cStringEncoding, format, source);
}
