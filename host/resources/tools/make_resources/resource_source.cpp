/*
 * Turns readable resource source into a list of resources, each with its bytes laid out as the
 * source's items ask. The lexer hands out one token at a time and converts quoted text to Mac
 * Roman on the way, so later length checks and codes count Mac Roman bytes. The parser holds one
 * token of lookahead and descends from resources to items to values, appending to the resource's
 * data. Any step that fails sets an error text and returns false, which passes up to the top,
 * where it becomes a result holding only the error.
 */
#include "resource_source.h"

#include <iconv.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

namespace rmtool {
namespace {

using Bytes = std::vector<std::uint8_t>;

// UTF-8 text in Mac Roman; nothing when it is not UTF-8 or has a character
// that Mac Roman lacks.
std::optional<std::string> ToMacRoman(const std::string& utf8) {
  // iconv_open takes the target encoding first and the source encoding second.
  iconv_t converter = iconv_open("MACINTOSH", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(utf8.size(), '\0');  // never longer than the UTF-8
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* outPos = out.data();
  std::size_t outLeft = out.size();
  const std::size_t result = iconv(converter, &in, &inLeft, &outPos, &outLeft);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  // Cuts off the unused tail: "é!" is three bytes of UTF-8 but two of Mac Roman, so outLeft is 1
  // and the size drops from 3 to 2.
  out.resize(out.size() - outLeft);
  return out;
}

// One unit of the source. The default kind is kEnd, so a fresh token already means the end; text
// stays empty for braces and numbers.
struct Token {
  enum Kind { kEnd, kWord, kNumber, kString, kCode, kOpen, kClose } kind = kEnd;
  std::string text;      // a word, or the Mac Roman bytes of a string or code
  long long number = 0;
  int line = 1;
};

class Lexer {
 public:
  explicit Lexer(const std::string& source) : source_(source) {}

  // The next token; false with the error set when the source is faulty.
  bool Next(Token& token, std::string& error) {
    SkipSpaceAndComments();
    // Cleared before filling, because words and quoted text are appended to token.text. The line
    // is set before anything can fail, so a faulty token still carries it for the error message.
    token = Token{};
    token.line = line_;
    // The end is a success with kind kEnd, and asking again gives kEnd again.
    if (pos_ >= source_.size()) return true;
    const char c = source_[pos_];
    if (c == '{' || c == '}') {
      token.kind = c == '{' ? Token::kOpen : Token::kClose;
      ++pos_;
      return true;
    }
    if (c == '"' || c == '\'') return Quoted(token, error);
    // The cast to unsigned char matters here and below: the character tests are undefined for
    // negative values, which bytes of UTF-8 beyond ASCII can be where char is signed.
    if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return Number(token, error);
    if (std::isalpha(static_cast<unsigned char>(c))) {
      token.kind = Token::kWord;
      while (pos_ < source_.size() && std::isalpha(static_cast<unsigned char>(source_[pos_]))) token.text += source_[pos_++];
      return true;
    }
    error = "unexpected character '" + std::string(1, c) + "'";
    return false;
  }

 private:
  void SkipSpaceAndComments() {
    while (pos_ < source_.size()) {
      const char c = source_[pos_];
      // Stops at the newline without taking it, so the next round of the loop counts the line.
      if (c == '#') {
        while (pos_ < source_.size() && source_[pos_] != '\n') ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        if (c == '\n') ++line_;
        ++pos_;
      } else {
        return;
      }
    }
  }

  // Reads a sign, an optional 0x and the digits; whether the value fits its place is left to the
  // parser's TakeNumber.
  bool Number(Token& token, std::string& error) {
    const std::size_t start = pos_;
    if (source_[pos_] == '-') ++pos_;
    const bool hex = source_.compare(pos_, 2, "0x") == 0 || source_.compare(pos_, 2, "0X") == 0;
    if (hex) pos_ += 2;
    // Hex digits are gathered even for a decimal number, so that "12ab" is refused as one bad
    // number and not split into 12 and a word.
    const std::size_t digits = pos_;
    while (pos_ < source_.size() && std::isxdigit(static_cast<unsigned char>(source_[pos_]))) ++pos_;
    const std::string text = source_.substr(digits, pos_ - digits);
    const bool decimal = text.find_first_not_of("0123456789") == std::string::npos;
    // No digits at all ("-" or "0x") is refused here. Ten digits at most, leading zeros included,
    // keep stoll from overflowing: even ten hex digits need just 40 bits.
    if (text.empty() || text.size() > 10 || (!hex && !decimal)) {
      error = "bad number \"" + source_.substr(start, pos_ - start) + "\"";
      return false;
    }
    token.kind = Token::kNumber;
    // The base is given outright, so a leading zero does not mean octal: "010" is 10.
    token.number = std::stoll(text, nullptr, hex ? 16 : 10);
    if (source_[start] == '-') token.number = -token.number;
    return true;
  }

  // A "string" or a 'code': UTF-8 runs converted to Mac Roman, escapes as
  // given.
  bool Quoted(Token& token, std::string& error) {
    const char quote = source_[pos_++];
    std::string run;
    // Converts the plain text gathered so far and appends it. Text is gathered in runs because a
    // character may take several UTF-8 bytes, which must be converted together.
    auto flush = [&]() {
      const std::optional<std::string> converted = ToMacRoman(run);
      if (!converted) error = "text not in Mac Roman";
      token.text += converted.value_or("");
      run.clear();
      return converted.has_value();
    };
    while (pos_ < source_.size() && source_[pos_] != quote) {
      const char c = source_[pos_++];
      if (c == '\n') break;
      if (c != '\\') {
        run += c;
        continue;
      }
      if (pos_ >= source_.size()) break;
      const char escaped = source_[pos_++];
      if (escaped == 'x') {
        if (pos_ + 2 > source_.size() || !std::isxdigit(static_cast<unsigned char>(source_[pos_])) ||
            !std::isxdigit(static_cast<unsigned char>(source_[pos_ + 1]))) {
          error = "\\x needs two hex digits";
          return false;
        }
        // The run before the escape goes out first to keep the order. The escaped byte then skips
        // the conversion, since it is already a final byte: "e\x8E" gives 'e' and 0x8E.
        if (!flush()) return false;
        token.text += static_cast<char>(std::stoi(source_.substr(pos_, 2), nullptr, 16));
        pos_ += 2;
        continue;
      }
      // named and meant run in parallel: 't' is at index 2 of named, and index 2 of meant is the
      // tab.
      const std::string plain = "\"\\'", named = "nrt", meant = "\n\r\t";
      if (plain.find(escaped) != std::string::npos) {
        run += escaped;
      } else if (named.find(escaped) != std::string::npos) {
        run += meant[named.find(escaped)];
      } else {
        error = "unknown escape \\" + std::string(1, escaped);
        return false;
      }
    }
    if (pos_ >= source_.size() || source_[pos_] != quote) {
      error = "text without its closing quote";
      return false;
    }
    ++pos_;
    if (!flush()) return false;
    token.kind = quote == '"' ? Token::kString : Token::kCode;
    // Counted after conversion, so an accented letter or a \xHH escape is one of the four.
    // CodeValue relies on this to fill exactly 32 bits.
    if (token.kind == Token::kCode && token.text.size() != 4) {
      error = "a code has four characters";
      return false;
    }
    return true;
  }

  // Held by reference, so the source must outlive the lexer.
  const std::string& source_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// Writes the low bytes of value, highest first: 0x1234 in two bytes gives shift 8 for 0x12, then
// shift 0 for 0x34. Bits above the width are dropped.
void PutBigEndian(Bytes& out, std::uint32_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Packs the code with its first character highest: "STR#" becomes 0x53545223. Without the unsigned
// cast a byte from 0x80 up could sign-extend and overwrite the characters before it.
std::uint32_t CodeValue(const std::string& code) {
  std::uint32_t value = 0;
  for (char c : code) value = value << 8 | static_cast<unsigned char>(c);
  return value;
}

// Recursive descent over the lexer's tokens. Each parsing method starts with token_ on its first
// token and, on success, leaves it on the one after its last. A parser serves one source, as seen_
// is not reset.
class Parser {
 public:
  explicit Parser(const std::string& source) : lexer_(source) {}

  ParseResult Parse() {
    ParseResult result;
    // Loads the first token, since the loop and everything below it look at token_ before
    // advancing.
    if (!Advance()) return Failed();
    while (token_.kind != Token::kEnd) {
      rmhost::NewResource resource;
      if (!Resource(resource)) return Failed();
      result.resources.push_back(std::move(resource));
    }
    return result;
  }

 private:
  // Builds a fresh result, so resources parsed before the fault are not returned.
  ParseResult Failed() {
    ParseResult result;
    result.error = "line " + std::to_string(token_.line) + ": " + error_;
    return result;
  }
  bool Fail(const std::string& what) {
    error_ = what;
    return false;
  }
  bool Advance() { return lexer_.Next(token_, error_); }
  // Copies the token before Advance overwrites it. False can also mean that the token after it is
  // faulty, in which case the lexer has set error_.
  bool Take(Token::Kind kind, const std::string& what, Token& taken) {
    if (token_.kind != kind) return Fail("expected " + what);
    taken = token_;
    return Advance();
  }
  bool TakeNumber(long long low, long long high, long long& value) {
    Token taken;
    if (!Take(Token::kNumber, "a number", taken)) return false;
    if (taken.number < low || taken.number > high) return Fail("number out of range");
    value = taken.number;
    return true;
  }

  bool Resource(rmhost::NewResource& resource) {
    Token code, name, brace;
    long long id = 0;
    // Compared by hand because Take checks just the kind of a token, not which word it is.
    if (token_.kind != Token::kWord || token_.text != "resource") return Fail("expected resource");
    if (!Advance() || !Take(Token::kCode, "a type code", code) || !TakeNumber(-32768, 32767, id)) return false;
    resource.type = CodeValue(code.text);
    resource.id = static_cast<ResID>(id);
    // The same id under another type is allowed; only the pair must be new.
    if (!seen_.insert({resource.type, resource.id}).second) return Fail("resource given twice");
    if (token_.kind == Token::kString) {
      if (!Take(Token::kString, "a name", name)) return false;
      if (name.text.size() > 255) return Fail("name longer than 255 bytes");
      resource.name = name.text;
    }
    if (!Take(Token::kOpen, "{", brace)) return false;
    // An unclosed resource cannot loop forever: at the end of the source Item finds no word and
    // fails.
    while (token_.kind != Token::kClose) {
      if (!Item(resource.data)) return false;
    }
    return Advance();
  }

  bool Item(Bytes& data) {
    Token word, taken;
    if (!Take(Token::kWord, "an item or }", word)) return false;
    const std::string& kind = word.text;
    if (kind == "byte") return Number(data, 1);
    if (kind == "word") return Number(data, 2);
    if (kind == "long") return Number(data, 4);
    if (kind == "strings") return StringList(data);
    if (kind == "type") {
      if (!Take(Token::kCode, "a type code", taken)) return false;
      PutBigEndian(data, CodeValue(taken.text), 4);
      return true;
    }
    // Checked before the text is taken, so "float 1" is reported as an unknown item and not as a
    // missing text.
    if (kind != "text" && kind != "pstring" && kind != "hex") return Fail("unknown item " + kind);
    if (!Take(Token::kString, "a text", taken)) return false;
    if (kind == "pstring") return PascalString(data, taken.text);
    if (kind == "hex") return HexBytes(data, taken.text);
    data.insert(data.end(), taken.text.begin(), taken.text.end());
    return true;
  }

  // A number of that many bytes, signed or unsigned.
  bool Number(Bytes& data, int width) {
    // Accepts the signed and the unsigned range together: for one byte span is 256, so -128 to
    // 255. For four bytes span is 2^32, hence long long.
    const long long span = 1LL << (8 * width);
    long long value = 0;
    if (!TakeNumber(-span / 2, span - 1, value)) return false;
    // The cast wraps a negative value to two's complement: -43 becomes 0xFFFFFFD5, and a narrower
    // width takes its low bytes.
    PutBigEndian(data, static_cast<std::uint32_t>(value), width);
    return true;
  }

  bool PascalString(Bytes& data, const std::string& text) {
    if (text.size() > 255) return Fail("Pascal string longer than 255 bytes");
    data.push_back(static_cast<std::uint8_t>(text.size()));
    data.insert(data.end(), text.begin(), text.end());
    return true;
  }

  // The strings go to a buffer of their own because the count stands before them and is known only
  // after the last. The list ends at the first token that is no string, so a bare "strings" gives
  // a count of zero.
  bool StringList(Bytes& data) {
    Bytes strings;
    long count = 0;
    Token taken;
    for (; token_.kind == Token::kString; ++count) {
      if (!Take(Token::kString, "a text", taken) || !PascalString(strings, taken.text)) return false;
    }
    if (count > 0xFFFF) return Fail("more than 65535 strings");
    PutBigEndian(data, static_cast<std::uint32_t>(count), 2);
    data.insert(data.end(), strings.begin(), strings.end());
    return true;
  }

  // Spaces are dropped before the digits are paired, so "0 A1 B" gives 0x0A and 0x1B. Other white
  // space is refused.
  bool HexBytes(Bytes& data, const std::string& text) {
    std::string digits;
    for (char c : text) {
      if (c == ' ') continue;
      if (!std::isxdigit(static_cast<unsigned char>(c))) return Fail("not a hex digit in hex text");
      digits += c;
    }
    if (digits.size() % 2 != 0) return Fail("odd number of hex digits");
    for (std::size_t i = 0; i < digits.size(); i += 2) {
      data.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return true;
  }

  Lexer lexer_;
  // The next token, not yet taken.
  Token token_;
  std::string error_;
  std::set<std::pair<ResType, ResID>> seen_;
};

}  // namespace

ParseResult ParseResourceSource(const std::string& source) { return Parser(source).Parse(); }

}  // namespace rmtool
