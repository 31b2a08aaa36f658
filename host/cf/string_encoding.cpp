// Text encodings over iconv(3), with UTF-16 handled directly.
#include "string_encoding.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace cfhost {
namespace {

constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;
// The units of a UTF-16 string as iconv sees them.
constexpr const char* kInternalCharset = kLittleEndianHost ? "UTF-16LE" : "UTF-16BE";
constexpr UniChar kByteOrderMark = 0xFEFF;
constexpr UniChar kSwappedByteOrderMark = 0xFFFE;

// The iconv name of an 8-bit (or UTF-8) encoding; null for the UTF-16 ones
// and for encodings this platform does not convert.
const char* IconvName(CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingMacRoman: return "MACINTOSH";
    case kCFStringEncodingMacJapanese: return "SHIFT_JIS";
    case kCFStringEncodingISOLatin1: return "ISO-8859-1";
    case kCFStringEncodingWindowsLatin1: return "CP1252";
    case kCFStringEncodingASCII: return "ASCII";
    case kCFStringEncodingUTF8: return "UTF-8";
    default: return nullptr;
  }
}

bool IsUTF16(CFStringEncoding encoding) {
  return encoding == kCFStringEncodingUnicode || encoding == kCFStringEncodingUTF16BE ||
         encoding == kCFStringEncodingUTF16LE;
}

bool IsHighSurrogate(UniChar unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(UniChar unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The units of the character that starts at `index`: 2 for a surrogate pair.
size_t CharacterLength(std::u16string_view units, size_t index) {
  return IsHighSurrogate(units[index]) && index + 1 < units.size() && IsLowSurrogate(units[index + 1]) ? 2 : 1;
}

// One iconv descriptor per encoding and direction, per thread (a descriptor
// keeps conversion state, so threads must not share one).
class IconvCache {
 public:
  ~IconvCache() {
    for (auto& [key, descriptor] : descriptors_) iconv_close(descriptor);
  }
  // Null when iconv cannot convert.
  iconv_t Get(CFStringEncoding encoding, bool toUnicode) {
    const char* name = IconvName(encoding);
    if (name == nullptr) return nullptr;
    const uint64_t key = (uint64_t{encoding} << 1) | (toUnicode ? 1 : 0);
    auto found = descriptors_.find(key);
    if (found == descriptors_.end()) {
      iconv_t descriptor = toUnicode ? iconv_open(kInternalCharset, name) : iconv_open(name, kInternalCharset);
      if (descriptor == reinterpret_cast<iconv_t>(-1)) return nullptr;
      found = descriptors_.emplace(key, descriptor).first;
    }
    iconv(found->second, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return found->second;
  }

 private:
  std::unordered_map<uint64_t, iconv_t> descriptors_;
};

IconvCache& Cache() {
  thread_local IconvCache cache;
  return cache;
}

UniChar LoadUnit(const uint8_t* bytes, bool bigEndian) {
  return bigEndian ? static_cast<UniChar>(bytes[0] << 8 | bytes[1]) : static_cast<UniChar>(bytes[1] << 8 | bytes[0]);
}

void StoreUnit(UniChar unit, uint8_t* bytes, bool bigEndian) {
  bytes[bigEndian ? 0 : 1] = static_cast<uint8_t>(unit >> 8);
  bytes[bigEndian ? 1 : 0] = static_cast<uint8_t>(unit & 0xFF);
}

std::optional<std::u16string> DecodeUTF16(const uint8_t* bytes, size_t length, CFStringEncoding encoding) {
  if (length % 2 != 0) return std::nullopt;
  bool bigEndian = encoding == kCFStringEncodingUTF16BE || (encoding == kCFStringEncodingUnicode && !kLittleEndianHost);
  if (encoding == kCFStringEncodingUnicode && length >= 2) {
    const UniChar first = LoadUnit(bytes, bigEndian);
    if (first == kByteOrderMark || first == kSwappedByteOrderMark) {
      if (first == kSwappedByteOrderMark) bigEndian = !bigEndian;
      bytes += 2;
      length -= 2;
    }
  }
  std::u16string units(length / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = LoadUnit(bytes + 2 * i, bigEndian);
  return units;
}

std::optional<std::u16string> DecodeWithIconv(const uint8_t* bytes, size_t length, CFStringEncoding encoding) {
  iconv_t descriptor = Cache().Get(encoding, true);
  if (descriptor == nullptr) return std::nullopt;
  // No encoding here takes more than one unit per byte; a little slack
  // covers characters outside the Basic Multilingual Plane from short input.
  std::vector<char> output(2 * length + 8);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
  size_t inLeft = length;
  size_t produced = 0;
  while (inLeft > 0) {
    char* out = output.data() + produced;
    size_t outLeft = output.size() - produced;
    const size_t result = iconv(descriptor, &in, &inLeft, &out, &outLeft);
    produced = output.size() - outLeft;
    if (result != static_cast<size_t>(-1)) break;
    if (errno != E2BIG) return std::nullopt;  // EILSEQ, EINVAL: invalid or cut-off input
    output.resize(output.size() * 2);
  }
  std::u16string units(produced / 2, u'\0');
  std::memcpy(units.data(), output.data(), produced);
  return units;
}

EncodeResult EncodeUTF16(std::u16string_view units, CFStringEncoding encoding, bool byteOrderMark,
                         uint8_t* buffer, size_t capacity) {
  const bool bigEndian =
      encoding == kCFStringEncodingUTF16BE || (encoding == kCFStringEncodingUnicode && !kLittleEndianHost);
  EncodeResult result;
  if (byteOrderMark) {
    if (buffer != nullptr) {
      if (capacity < 2) return result;
      StoreUnit(kByteOrderMark, buffer, bigEndian);
    }
    result.bytesUsed = 2;
  }
  while (result.unitsConverted < units.size()) {
    const size_t count = CharacterLength(units, result.unitsConverted);
    if (buffer != nullptr) {
      if (capacity - result.bytesUsed < 2 * count) break;
      for (size_t i = 0; i < count; ++i) {
        StoreUnit(units[result.unitsConverted + i], buffer + result.bytesUsed + 2 * i, bigEndian);
      }
    }
    result.unitsConverted += count;
    result.bytesUsed += 2 * count;
  }
  return result;
}

// Converts with iconv into `out`; a character the encoding lacks becomes
// lossByte (or stops the conversion when lossByte is 0). Stops when `out` is
// full. Returns the units converted and the bytes written.
EncodeResult EncodeChunk(iconv_t descriptor, std::u16string_view units, uint8_t lossByte, uint8_t* out,
                         size_t capacity) {
  EncodeResult result;
  while (result.unitsConverted < units.size()) {
    const std::u16string_view rest = units.substr(result.unitsConverted);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(rest.data()));
    size_t inLeft = rest.size() * 2;
    char* outPosition = reinterpret_cast<char*>(out + result.bytesUsed);
    size_t outLeft = capacity - result.bytesUsed;
    const size_t converted = iconv(descriptor, &in, &inLeft, &outPosition, &outLeft);
    const int error = errno;
    result.unitsConverted = units.size() - inLeft / 2;
    result.bytesUsed = capacity - outLeft;
    if (converted != static_cast<size_t>(-1) || error == E2BIG) break;
    // EILSEQ or EINVAL: the character at the input position cannot be
    // converted (or is a lone surrogate).
    if (lossByte == 0 || outLeft == 0) break;
    out[result.bytesUsed++] = lossByte;
    result.unitsConverted += CharacterLength(units, result.unitsConverted);
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  }
  return result;
}

EncodeResult EncodeWithIconv(std::u16string_view units, CFStringEncoding encoding, uint8_t lossByte,
                             uint8_t* buffer, size_t capacity) {
  iconv_t descriptor = Cache().Get(encoding, false);
  if (descriptor == nullptr) return {};
  if (buffer != nullptr) return EncodeChunk(descriptor, units, lossByte, buffer, capacity);
  // Measuring: convert through a scratch buffer, piece by piece.
  EncodeResult total;
  uint8_t scratch[1024];
  while (total.unitsConverted < units.size()) {
    const EncodeResult piece = EncodeChunk(descriptor, units.substr(total.unitsConverted), lossByte, scratch,
                                           sizeof scratch);
    if (piece.unitsConverted == 0) break;
    total.unitsConverted += piece.unitsConverted;
    total.bytesUsed += piece.bytesUsed;
  }
  return total;
}

}  // namespace

bool IsEncodingAvailable(CFStringEncoding encoding) {
  return IsUTF16(encoding) || Cache().Get(encoding, true) != nullptr;
}

std::optional<std::u16string> DecodeBytes(const uint8_t* bytes, size_t length, CFStringEncoding encoding) {
  try {
    if (length == 0) return IsEncodingAvailable(encoding) ? std::optional(std::u16string()) : std::nullopt;
    if (IsUTF16(encoding)) return DecodeUTF16(bytes, length, encoding);
    return DecodeWithIconv(bytes, length, encoding);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

EncodeResult EncodeUnits(std::u16string_view units, CFStringEncoding encoding, uint8_t lossByte,
                         bool byteOrderMark, uint8_t* buffer, size_t capacity) {
  if (IsUTF16(encoding)) return EncodeUTF16(units, encoding, byteOrderMark, buffer, capacity);
  return EncodeWithIconv(units, encoding, lossByte, buffer, capacity);
}

}  // namespace cfhost
