// Personality files: loading a personality by name, its opening book, its
// rating corrected for this machine's speed, its transposition-table size,
// the defaults of a new personality and writing one.
//
// A personality is one ".QVP" file in the personalities folder, named after
// the personality; the record keeps no name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "personality_record.h"

// The range, steps and default of the parameter words, one row per word
// (rows 0 to 17) or per pair of words, own and opponent's value of a piece
// kind (rows 18 to 22). The raw scale is non-zero where the record stores
// the value multiplied by it, the text scale where it is shown in tenths.
struct PersonalityParamRange {
  std::int32_t minimum;
  std::int32_t maximum;
  std::int32_t lineStep;
  std::int32_t pageStep;
  std::int32_t defaultValue;
  std::int32_t rawScale;
  std::int32_t textScale;
};
inline constexpr int kPersonalityParamRows = 23;
inline constexpr int kPersonalityFirstPairRow = 18;
extern const PersonalityParamRange PModValues[kPersonalityParamRows];
// Parameter words 0 to 27 have a row; 28 and 29 carry no meaning.
inline constexpr int kPersonalityMeaningfulParams = 28;
// The row that describes parameter word `word`; -1 for the words without
// meaning.
int personalityParamRow(int word);

// Parameter words the game model reads itself.
inline constexpr int kPersonalityBookDepth = 3;
inline constexpr int kPersonalitySearchDepth = 4;  // "md"

inline constexpr char kDefaultOpeningBook[] = "QVXK.OBK";
inline constexpr char kDefaultPersonalityName[] = "Quorvin";
// Names of the named teacher's child personalities, whose ratings stay as
// stored.
inline constexpr char kTeacherChildMark[] = "Tobin - ";

// What reading a personality file found.
enum class PersonalityFileStatus {
  kRead,
  kMissing,       // the file does not open
  kShort,         // fewer than kPersonalityFileSize bytes
  kWrongVersion,  // a version other than kPersonalityVersion
};

// Reads a record from the bytes of a file (size of them, a longer file's
// first kPersonalityFileSize); the record changes only when the result is
// kRead.
PersonalityFileStatus decodePersonalityFile(const std::uint8_t* bytes, std::size_t size, tag_PERSONALITY& record);

// The file of a personality, Windows style: the name itself when it holds a
// backslash, else the personalities folder, the name and ".QVP".
std::string personalityFilePath(const char* name);

// Loads the personality of that name into *record, allocating the record
// first when *record is null (the caller frees it with freePersonality, also
// after a failed load). The stored rating is replaced by the corrected one
// unless the name holds kTeacherChildMark. 1 when a version-9 record was
// read, else 0 (the record left as it was).
int loadPersonality(const char* name, tag_PERSONALITY** record);
void freePersonality(tag_PERSONALITY* record);
bool persIsGM(const tag_PERSONALITY* record);

// Loads the personality's opening book into engine book slot 1 or 2: 1 when
// its own book loaded, 0 otherwise, "QVXK.OBK" then being loaded into the
// slot instead. An empty book name is first replaced in the record by
// "QVXK.OBK" (whatever the slot). A book name that is no plain file name
// is never opened: the record may come from a damaged or hand-made file.
// The active book slot is kept.
int loadPersonalityBook(tag_PERSONALITY* record, int slot);
// Whether a book name names a file of the opening-books folder: a plain
// file name without path separators or "..", and no device name.
bool isPlainBookFileName(const char* name);

// The rating corrected for this machine's benchmark score; -1 for a null
// record.
int getPersonalityRatingAdjustedForCPU(const tag_PERSONALITY* record);
// The transposition-table size in bytes: 2^(n + 18) for code n from 1 to
// 13, else 0.
std::uint32_t getPersonalityTranspositionTableSize(const tag_PERSONALITY* record);

// The playing-style text as shown: its first "%d" replaced by the rating,
// every other character as it is.
std::string personalityStyleText(const tag_PERSONALITY& record, int rating);

// A new personality as the editor starts it: user-made, pondering, the
// smallest table, every parameter word at its default and the default book.
void initNewPersonality(tag_PERSONALITY& record);

// Writes the personality's file (see personalityFilePath), replacing any
// file of that name; 1, or 0 after reporting the failure.
int savePersonality(const char* name, const tag_PERSONALITY& record);
