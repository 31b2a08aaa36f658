/*
 * Converts a personality record between its file bytes and the struct in memory. Both directions
 * first copy the whole block, which carries the texts, and then redo the numbers one by one in
 * little-endian order through the shared walk forEachWord, so the result does not depend on the
 * machine's byte order. Reading also terminates the text fields.
 */
#include "personality_record.h"

#include <cstring>
#include <type_traits>

namespace {

constexpr std::size_t kWordsOffset = offsetof(tag_PERSONALITY, version);
static_assert(offsetof(tag_PERSONALITY, bookName) - kWordsOffset == 39 * 4,
              "the file's numbers are the 39 words from version to ageGroups, back to back");

// Calls visit(word, file offset) for every 32-bit word of the record, in
// record order.
template <class Record, class Visit>
void forEachWord(Record& record, Visit visit) {
  // The offset grows by 4 a call and is not taken from the field, so the calls below must follow
  // the struct's order; a skipped field would give later words the wrong bytes.
  std::size_t offset = kWordsOffset;
  auto next = [&](auto& word) {
    visit(word, offset);
    offset += 4;
  };
  next(record.version);
  next(record.type);
  next(record.ponder);
  next(record.hashExponent);
  next(record.useEndgameTables);
  next(record.rating);
  next(record.benchmark);
  for (auto& param : record.params) next(param);
  next(record.sex);
  next(record.ageGroups);
}

template <std::size_t Size>
void endText(char (&field)[Size]) {
  // A text that fills its field loses its last character here.
  field[Size - 1] = '\0';
}

}  // namespace

void readPersonalityRecord(const std::uint8_t* bytes, tag_PERSONALITY& record) {
  std::memcpy(&record, bytes, kPersonalityFileSize);
  forEachWord(record, [bytes](auto& word, std::size_t offset) {
    const std::uint8_t* in = bytes + offset;
    // The bytes 2C 01 00 00 give 0x012C, which is 300.
    const std::uint32_t value =
        std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 | std::uint32_t{in[3]} << 24;
    word = static_cast<std::remove_reference_t<decltype(word)>>(value);
  });
  endText(record.banner);
  endText(record.bookName);
  endText(record.pictureName);
  endText(record.tagline);
  endText(record.biography);
  endText(record.styleText);
  endText(record.enginePath);
  endText(record.engineAux);
}

void writePersonalityRecord(const tag_PERSONALITY& record, std::uint8_t* bytes) {
  std::memcpy(bytes, &record, kPersonalityFileSize);
  forEachWord(record, [bytes](const auto& word, std::size_t offset) {
    const auto value = static_cast<std::uint32_t>(word);
    for (int b = 0; b < 4; ++b) bytes[offset + b] = static_cast<std::uint8_t>(value >> (8 * b));
  });
}
