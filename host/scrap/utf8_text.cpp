/*
 * Filters a byte run down to its well-formed UTF-8: WellFormedUtf8 walks the input, asks
 * SequenceLength about the bytes at each position, and either copies the whole sequence or drops
 * one byte and tries again at the next.
 */
#include "utf8_text.h"

namespace {

// The length of the well-formed UTF-8 sequence at the start of the bytes;
// 0 when there is none.
std::size_t SequenceLength(const std::uint8_t* bytes, std::size_t size) {
  // Reads the lead byte unchecked, so size must be at least 1; the caller's loop condition
  // guarantees that.
  const std::uint8_t lead = bytes[0];
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t point = 0, least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, point = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, point = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, point = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (size < length) return 0;
  for (std::size_t at = 1; at < length; ++at) {
    if ((bytes[at] & 0xC0) != 0x80) return 0;
    point = point << 6 | (bytes[at] & 0x3F);
  }
  const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
  // The least value per length rejects overlong forms: C0 80 decodes to 0, below 0x80, so the
  // result is 0.
  return point >= least && point <= 0x10FFFF && !surrogate ? length : 0;
}

}  // namespace

std::vector<std::uint8_t> scraphost::WellFormedUtf8(const std::uint8_t* bytes, std::size_t size) {
  std::vector<std::uint8_t> kept;
  kept.reserve(size);
  for (std::size_t at = 0; at < size;) {
    const std::size_t length = SequenceLength(bytes + at, size - at);
    if (length == 0) {
      ++at;
      continue;
    }
    kept.insert(kept.end(), bytes + at, bytes + at + length);
    at += length;
  }
  return kept;
}
