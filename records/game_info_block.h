// The game information block of a game: its descriptive tags, the saved-game
// format mark and version, and five owned game-level annotation texts. The
// text fields lie at the offsets of the block's 788-byte stored form; in
// memory the five annotation slots are pointers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chess_move.h"

inline constexpr std::size_t kStoredGameInfoSize = 788;
inline constexpr std::uint8_t kGameInfoEofMark = 26;
inline constexpr std::uint8_t kGameInfoVersion = 9;

struct GAME_INFO {
  char signature[32];  // identification text of the saved-game format
  std::uint8_t eofMark;  // always 26
  std::uint8_t version;  // saved-game format version: 9
  char eco[4];
  char title[128];
  char site[128];
  char event[64];
  char round[12];
  char date[20];  // month-day-year as the program writes it
  char scoring[79];
  char annotator[32];
  char whiteElo[5];
  char blackElo[5];
  char whiteTitle[64];
  char blackTitle[64];
  char whiteCountry[64];
  char blackCountry[64];
  std::uint8_t reserved;
  // Owned texts by the index of a move's annotations (0 user comment ...
  // 4 advice text of the start position); null = none.
  char* annotations[kMoveAnnotationCount];
};
static_assert(offsetof(GAME_INFO, eco) == 34 && offsetof(GAME_INFO, title) == 38);
static_assert(offsetof(GAME_INFO, scoring) == 390 && offsetof(GAME_INFO, annotator) == 469);
static_assert(offsetof(GAME_INFO, whiteElo) == 501 && offsetof(GAME_INFO, blackCountry) == 703);
static_assert(offsetof(GAME_INFO, annotations) == kStoredGameInfoSize - 4 * kMoveAnnotationCount,
              "the texts lie where the stored block has them; the annotation slots end it");
