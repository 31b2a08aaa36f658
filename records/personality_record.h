// A computer opponent: engine parameters, rating, opening book, picture and
// the texts about the character. The record is also the exact content of a
// personality file (little-endian; only the words from `version` to
// `ageGroups` need converting).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint8_t kPersonalitySignature = 26;
inline constexpr std::int32_t kPersonalityVersion = 9;
inline constexpr int kPersonalityParamCount = 30;

// Values of `type`.
inline constexpr std::int32_t kPersonalityGrandmaster = 129;
inline constexpr std::int32_t kPersonalityUserMade = 132;
inline constexpr std::int32_t kPersonalityXboardEngine = 178;
inline constexpr std::int32_t kPersonalityCharacter = 179;

struct tag_PERSONALITY {
  char banner[32];  // product banner written by every writer, read by nobody
  std::uint8_t signature;  // always 26
  std::uint8_t reserved1[3];
  std::int32_t version;  // 9; other versions are rejected
  std::int32_t type;
  std::int32_t ponder;  // non-zero: thinks on the opponent's time
  std::int32_t hashExponent;  // transposition-table size code
  std::int32_t useEndgameTables;  // non-zero: the endgame tables may supply this player's moves
  std::int32_t rating;
  std::int32_t benchmark;  // score of the machine the rating was measured on
  std::int32_t params[kPersonalityParamCount];  // engine and book parameters
  std::int32_t sex;  // 1 male, 0 female
  std::uint32_t ageGroups;  // bit set of the character's age groups
  char bookName[260];  // opening-book file name; empty means the default book
  char pictureName[30];
  char tagline[100];
  char biography[1000];
  char styleText[1000];  // format text whose one "%d" receives the rating
  char enginePath[260];  // outside engines only: the engine program
  char engineAux[260];   // outside engines only: the second engine text
  std::uint8_t reserved2[2];
};
static_assert(sizeof(tag_PERSONALITY) == 3104, "a personality file holds exactly one record");
static_assert(offsetof(tag_PERSONALITY, version) == 36 && offsetof(tag_PERSONALITY, useEndgameTables) == 52);
static_assert(offsetof(tag_PERSONALITY, params) == 64 && offsetof(tag_PERSONALITY, ageGroups) == 188);
static_assert(offsetof(tag_PERSONALITY, bookName) == 192 && offsetof(tag_PERSONALITY, tagline) == 482);
static_assert(offsetof(tag_PERSONALITY, styleText) == 1582 && offsetof(tag_PERSONALITY, engineAux) == 2842);

// The file: the record byte for byte, little-endian.
inline constexpr std::size_t kPersonalityFileSize = 3104;

// Reads a record from its file bytes (kPersonalityFileSize of them). Every
// text field is ended within its width, whatever the bytes hold.
void readPersonalityRecord(const std::uint8_t* bytes, tag_PERSONALITY& record);
// Writes the file bytes of a record.
void writePersonalityRecord(const tag_PERSONALITY& record, std::uint8_t* bytes);
