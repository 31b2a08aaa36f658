// The bounded text writer and the safe placeholder substitution.
#include "phrase_text.h"

#include <cstdio>

#include "text_source.h"

namespace {

// The one padded conversion: a number of at least two digits, zero-padded
// (hundredths after a decimal point).
constexpr char kHundredths[] = "02d";

}  // namespace

PhraseText::PhraseText(char* out, std::size_t capacity) : out_(out), capacity_(capacity) {
  if (capacity_) out_[0] = '\0';
}

void PhraseText::put(char c) {
  // One byte stays reserved for the NUL, so a capacity of 4 takes three characters. Adding to
  // length_ instead of subtracting from capacity_ keeps a capacity of 0 from wrapping round.
  if (length_ + 1 >= capacity_) {
    truncated_ = true;
    return;
  }
  out_[length_++] = c;
  out_[length_] = '\0';
}

void PhraseText::put(const char* text) {
  if (!text) return;
  while (*text) put(*text++);
}

void PhraseText::putNumber(int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  put(digits);
}

void PhraseText::putTwoDigits(int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", value);
  put(digits);
}

void PhraseText::putSquare(int square) {
  // Squares are 0x88 cells with a8 = 0: the low three bits give the file and bits 4-6 the rank
  // from the top, so 0x74 becomes "e1".
  put(static_cast<char>('a' + (square & 7)));
  put(static_cast<char>('8' - ((square >> 4) & 7)));
}

void PhraseText::putMessage(unsigned id, int selector1, int selector2) {
  char message[kMessageTextSize];
  eGetMessage(id, selector1, selector2, message, sizeof message);
  put(message);
}

void PhraseText::putFormatted(const char* format, std::initializer_list<Argument> arguments) {
  if (!format) return;
  const Argument* next = arguments.begin();
  for (const char* c = format; *c; ++c) {
    if (*c != '%') {
      put(*c);
      continue;
    }
    const char conversion = c[1];
    if (std::strncmp(c + 1, kHundredths, sizeof kHundredths - 1) == 0) {
      // A placeholder with no argument left writes nothing.
      if (next != arguments.end()) {
        // The argument's own type decides how it is written, not the letter in the format, so a
        // "%s" given a number prints the number.
        if (next->text) put(next->text);
        else putTwoDigits(next->number);
        ++next;
      }
      c += sizeof kHundredths - 1;
    } else if (conversion == '%') {
      put('%');
      ++c;
    } else if (conversion == 's' || conversion == 'd' || conversion == 'i' || conversion == 'u') {
      if (next != arguments.end()) {
        if (next->text) put(next->text);
        else putNumber(next->number);
        ++next;
      }
      ++c;
    } else {
      // Only the "%" is copied here; the character after it goes through the loop as ordinary
      // text.
      put('%');
    }
  }
}

char* eDropOpenCommand(char* text) {
  char* open = std::strrchr(text, '{');
  if (open && !std::strchr(open, '}')) *open = '\0';
  return text;
}

char* eCopyTextCut(const char* text, char* out, std::size_t capacity) {
  PhraseText copy(out, capacity);
  copy.put(text);
  // Only a text that was really cut is trimmed; one that fits keeps an unclosed "{".
  if (copy.truncated() && capacity) eDropOpenCommand(out);
  return out;
}
