// Win32 message formatting (the work of FormatMessage).
#include "CString.h"

#include <algorithm>
#include <string>

namespace {

constexpr unsigned short kPercent = '%';
// Argument numbers beyond this are all equally out of range.
constexpr unsigned long kArgumentLimit = 1'000'000;

bool IsDigit(unsigned short unit) { return unit >= '0' && unit <= '9'; }

// The insert sequence after a "%": how many units it spans with the "%",
// what replaces it, and the argument it formats.
struct InsertSequence {
  long length = 1;
  std::u16string replacement;
  bool isFormat = false;  // the replacement is a format to apply to the argument
  unsigned long argument = 0;
};

InsertSequence ReadInsertSequence(const CString& text, long position) {
  enum class State { kFirst, kNumber, kFormat };
  InsertSequence sequence;
  State state = State::kFirst;
  const long end = static_cast<long>(text.GetLength());
  for (long i = position + 1; i < end; ++i) {
    const unsigned short unit = text.GetAt(static_cast<unsigned long>(i));
    switch (state) {
      case State::kFirst:
        sequence.length = i - position + 1;
        if (unit == '%' || unit == ' ' || unit == '.' || unit == '!' || unit == 'n') {
          sequence.replacement.assign(1, unit == 'n' ? u'\r' : static_cast<char16_t>(unit));
          return sequence;
        }
        if (IsDigit(unit) || unit == 's') {  // "%s" reads as argument 0 with "%S"
          sequence.argument = unit == 's' ? 0 : unit - '0';
          sequence.replacement = u"%S";
          sequence.isFormat = true;
          state = State::kNumber;
        }
        // Any other unit: the "%" and it go to what a later unit yields.
        break;
      case State::kNumber:
        if (IsDigit(unit)) {
          sequence.argument = std::min(sequence.argument * 10 + (unit - '0'), kArgumentLimit);
        } else if (unit == '!') {
          sequence.replacement = u"%";
          state = State::kFormat;
        } else {
          return sequence;  // that unit is not part of the sequence
        }
        ++sequence.length;
        break;
      case State::kFormat:
        ++sequence.length;
        if (unit == '!') return sequence;
        sequence.replacement.push_back(static_cast<char16_t>(unit));
        break;
    }
  }
  return sequence;
}

// The format applied to argument n (from 1) of the block; empty when the
// argument is outside the block or the formatting fails.
CString FormatArgument(const std::u16string& format, unsigned long argument, const uintptr_t* arguments,
                       unsigned long count) {
  if (argument < 1 || argument > count || arguments == nullptr) return CString();
  const CString formatText(reinterpret_cast<const unsigned short*>(format.data()), static_cast<long>(format.size()));
  CFStringRef text = CFStringCreateWithFormatAndArgumentWords(
      static_cast<CFStringEncoding>(CTextUtilities::GetDefaultTextEncoding()), formatText.GetCFString(),
      arguments + (argument - 1), static_cast<CFIndex>(count - (argument - 1)));
  return CString(text, true);
}

}  // namespace

void CString::VFormatMessage(const CString& format, const uintptr_t* arguments, unsigned long count) {
  *this = format;
  const CString percent(kPercent);
  long position = 0;
  for (int found; (found = Find(percent, static_cast<int>(position))) >= 0;) {
    position = ReplaceFormatArg(found, arguments, count);
  }
}

long CString::ReplaceFormatArg(long position, const uintptr_t* arguments, unsigned long count) {
  if (position < 0 || GetAt(static_cast<unsigned long>(position)) != kPercent) return position;
  const InsertSequence sequence = ReadInsertSequence(*this, position);
  const CString replacement =
      sequence.isFormat
          ? FormatArgument(sequence.replacement, sequence.argument, arguments, count)
          : CString(reinterpret_cast<const unsigned short*>(sequence.replacement.data()),
                    static_cast<long>(sequence.replacement.size()));
  Replace(static_cast<int>(position), static_cast<int>(sequence.length), replacement);
  return position + static_cast<long>(replacement.GetLength());
}
