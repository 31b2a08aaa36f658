/*
 * Loads, creates and saves computer opponents' personality records, and derives from them a
 * rating, a table size, a style text and an opening book. Loading runs from name to path, to raw
 * bytes, to a decoded record, whose rating is then fitted to the speed of this machine. New
 * records take their defaults from the parameter table through the same word-to-row mapping that
 * personalityParamRow offers to others. Files, folders and memory are reached through the game's
 * own services.
 */
#include "personality.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "book_reader.h"
#include "game_files.h"
#include "game_services.h"
#include "personality_editor.h"

// Row order is fixed by personalityParamRow: moving a row gives its range and default to another
// parameter word.
const PersonalityParamRange PModValues[kPersonalityParamRows] = {
    {-100, 100, 1, 10, 0, 0, 0},   // avd
    {0, 100, 1, 10, 100, 0, 0},    // sop
    {0, 100, 1, 10, 0, 0, 0},      // rnd
    {0, 100, 1, 10, 10, 0, 0},     // opening-book depth
    {1, 99, 1, 10, 20, 0, 0},      // md
    {0, 16, 1, 5, 6, 0, 0},        // sel
    {-50, 50, 1, 5, 0, 10, 10},    // cfd, stored ten times as shown
    {-100, 100, 1, 10, 0, 0, 0},   // material against positional balance
    {0, 200, 1, 10, 100, 0, 0},    // mycc
    {0, 200, 1, 10, 100, 0, 0},    // opcc
    {0, 200, 1, 10, 100, 0, 0},    // mymob
    {0, 200, 1, 10, 100, 0, 0},    // opmob
    {0, 200, 1, 10, 100, 0, 0},    // myks
    {0, 200, 1, 10, 100, 0, 0},    // opks
    {0, 200, 1, 10, 100, 0, 0},    // mypp
    {0, 200, 1, 10, 100, 0, 0},    // oppp
    {0, 200, 1, 10, 100, 0, 0},    // mypw
    {0, 200, 1, 10, 100, 0, 0},    // oppw
    {0, 100, 1, 10, 90, 0, 10},    // queen, in tenths of a pawn
    {0, 100, 1, 10, 50, 0, 10},    // rook
    {0, 100, 1, 10, 30, 0, 10},    // bishop
    {0, 100, 1, 10, 30, 0, 10},    // knight
    {0, 100, 1, 10, 10, 0, 10},    // pawn
};

namespace {

// Written by every writer, read by nobody: the product and its publisher.
constexpr char kPersonalityBanner[] = "Quorvin Personality by Brevane";
static_assert(sizeof kPersonalityBanner <= sizeof(tag_PERSONALITY::banner));

constexpr int kFullDepthSearch = 99;  // "md" of a personality that searches at full depth
constexpr int kTableSizeBaseExponent = 18;
constexpr int kLargestTableSizeCode = 13;

template <std::size_t Size>
void copyText(char (&field)[Size], const char* text) {
  // strncpy fills the rest of the field with zeros but adds no terminator to a text that is too
  // long, hence the next line.
  std::strncpy(field, text, Size - 1);
  field[Size - 1] = '\0';
}

std::string bookPath(const char* bookName) { return gameServices().openingBooksFolder() + "\\" + bookName; }

int loadBookFile(const char* bookName) { return eLoadBookData(gameHostPath(bookPath(bookName)).c_str()); }

}  // namespace

int personalityParamRow(int word) {
  if (word < 0 || word >= kPersonalityMeaningfulParams) return -1;
  if (word < kPersonalityFirstPairRow) return word;
  // From the first pair row F on, two words share a row: F and F + 1 give row F, F + 2 and F + 3
  // give F + 1.
  return kPersonalityFirstPairRow + (word - kPersonalityFirstPairRow) / 2;
}

PersonalityFileStatus decodePersonalityFile(const std::uint8_t* bytes, std::size_t size, tag_PERSONALITY& record) {
  if (bytes == nullptr || size < kPersonalityFileSize) return PersonalityFileStatus::kShort;
  tag_PERSONALITY read;
  readPersonalityRecord(bytes, read);
  if (read.version != kPersonalityVersion) return PersonalityFileStatus::kWrongVersion;
  // Copied only after the version check, so a refused file leaves the caller's record as it was.
  record = read;
  return PersonalityFileStatus::kRead;
}

std::string personalityFilePath(const char* name) {
  // A name with a backslash is taken as a complete path, extension included. The name must not be
  // null.
  if (std::strchr(name, '\\') != nullptr) return name;
  return gameServices().personalitiesFolder() + "\\" + name + ".QVP";
}

int loadPersonality(const char* name, tag_PERSONALITY** record) {
  if (record == nullptr) return 0;
  if (*record == nullptr) {
    *record = static_cast<tag_PERSONALITY*>(gameAllocate(sizeof(tag_PERSONALITY)));
    if (*record == nullptr) return 0;
  }
  // A record allocated above stays with the caller even when this or a later step returns 0, and
  // has to be released with freePersonality.
  if (name == nullptr) return 0;
  std::uint8_t bytes[kPersonalityFileSize];
  std::size_t got = 0;
  if (!gameReadFileStart(personalityFilePath(name), bytes, sizeof bytes, got)) return 0;
  if (decodePersonalityFile(bytes, got, **record) != PersonalityFileStatus::kRead) return 0;
  if (std::strstr(name, kTeacherChildMark) == nullptr)
    (*record)->rating = getPersonalityRatingAdjustedForCPU(*record);
  return 1;
}

void freePersonality(tag_PERSONALITY* record) { gameRelease(record); }

bool persIsGM(const tag_PERSONALITY* record) { return record != nullptr && record->type == kPersonalityGrandmaster; }

int loadPersonalityBook(tag_PERSONALITY* record, int slot) {
  if (record == nullptr) return 0;
  if (record->bookName[0] == '\0') copyText(record->bookName, kDefaultOpeningBook);
  if (slot != 1 && slot != 2) return 0;
  const int savedSlot = eGetActiveBookNumber();
  // Loading goes to the active book, so the wanted slot is made active for the load and the former
  // one is restored afterwards, also when loading fails.
  eSetActiveBookNumber(slot);
  const int loaded = isPlainBookFileName(record->bookName) && loadBookFile(record->bookName);
  // The slot gets the default book instead, yet the result stays 0 to say that the personality's
  // own book was not loaded.
  if (!loaded) loadBookFile(kDefaultOpeningBook);
  eSetActiveBookNumber(savedSlot);
  return loaded;
}

bool isPlainBookFileName(const char* name) {
  return name != nullptr && isValidPersonalityFileName(std::string(name, strnlen(name, sizeof(tag_PERSONALITY::bookName))));
}

int getPersonalityRatingAdjustedForCPU(const tag_PERSONALITY* record) {
  if (record == nullptr) return -1;
  const int rating = record->rating;
  if (record->type == kPersonalityXboardEngine) return rating;
  // A search held to a smaller depth does not go deeper on a faster machine, so its rating stands.
  if (record->params[kPersonalitySearchDepth] < kFullDepthSearch) return rating;
  if (record->benchmark <= 0) return 0;
  const std::uint32_t machine = gameServices().cpuBenchmark();
  // An unmeasured machine gives no reason to correct.
  if (machine == 0) return rating;
  const double ratio = static_cast<double>(machine) / record->benchmark;
  const double doublings = std::trunc(50.0 * (std::log(ratio) / std::log(2.0)));
  // A doubling of speed is worth 50 points, in full from a rating of 2500 up and in proportion
  // below. Rating 2000 on a machine four times as fast: 0.8 * 100 = 80, so 2080.
  const double share = std::min(rating * 0.0004, 1.0);
  const double corrected = rating + std::trunc(share * doublings);
  // Clamped while still a double, because converting a value outside the range of int is
  // undefined.
  return static_cast<int>(std::clamp(corrected, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

std::uint32_t getPersonalityTranspositionTableSize(const tag_PERSONALITY* record) {
  if (record == nullptr) return 0;
  const int code = record->hashExponent;
  // Code 1 gives 2^19 and code 13 gives 2^31, the highest power of two in 32 bits; 14 would shift
  // by the full width, which is undefined.
  if (code < 1 || code > kLargestTableSizeCode) return 0;
  return std::uint32_t{1} << (code + kTableSizeBaseExponent);
}

std::string personalityStyleText(const tag_PERSONALITY& record, int rating) {
  // The length is capped at the field's size, so a text without a terminator is not read past its
  // end.
  std::string text(record.styleText, strnlen(record.styleText, sizeof record.styleText));
  const std::size_t mark = text.find("%d");
  if (mark != std::string::npos) text.replace(mark, 2, std::to_string(rating));
  return text;
}

void initNewPersonality(tag_PERSONALITY& record) {
  // Must come first, as it wipes the whole record; parameter words beyond the meaningful ones stay
  // 0.
  std::memset(&record, 0, sizeof record);
  copyText(record.banner, kPersonalityBanner);
  record.signature = kPersonalitySignature;
  record.version = kPersonalityVersion;
  record.type = kPersonalityUserMade;
  record.ponder = 1;
  record.hashExponent = 1;
  for (int word = 0; word < kPersonalityMeaningfulParams; ++word) record.params[word] = PModValues[personalityParamRow(word)].defaultValue;
  copyText(record.bookName, kDefaultOpeningBook);
}

int savePersonality(const char* name, const tag_PERSONALITY& record) {
  if (name == nullptr || *name == '\0') return 0;
  std::uint8_t bytes[kPersonalityFileSize];
  writePersonalityRecord(record, bytes);
  const std::string path = personalityFilePath(name);
  if (gameWriteFileWhole(path, bytes, sizeof bytes)) return 1;
  gameServices().reportError(gamestring::kFileNotWrittenCompletely, path);
  return 0;
}
