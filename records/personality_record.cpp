/*
 * Converts an opponent record between memory and its file bytes by copying the block whole and
 * then converting its number words in place.
 */
#include "personality_record.h"

#include <cstring>

#include "CByteSwap.h"
#include "byte_swap_templates.h"

static_assert(kPersonalityFileSize == kStoredPersonalitySize);
static_assert(offsetof(tag_PERSONALITY, bookName) - offsetof(tag_PERSONALITY, version) == 39 * 4,
              "the file's numbers are the 39 words from version to ageGroups, back to back");

namespace {

// Size is deduced from the array, so a 30-byte field gets its zero at index 29.
template <std::size_t Size>
void endText(char (&field)[Size]) {
  field[Size - 1] = '\0';
}

}  // namespace

void readPersonalityRecord(const std::uint8_t* bytes, tag_PERSONALITY& record) {
  std::memcpy(&record, bytes, kPersonalityFileSize);
  CByteSwap::ApplyTemplate(&record, _PERSONALITY_ByteSwapFunc, 1, 0);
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
  // The conversion runs on the copied bytes, so the caller's record stays unchanged.
  CByteSwap::ApplyTemplate(bytes, _PERSONALITY_ByteSwapFunc, 1, 0);
}
