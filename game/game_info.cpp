/*
 * Fills, copies and reads the block of details kept with each game: title, event, players, rating,
 * result and annotation. Texts go into fixed fields of the block through a few templates that
 * differ in whether they clear the field first and whether an empty text counts. The annotations
 * are the exception: they are separately allocated copies owned by the block, so they have their
 * own copying and releasing. Setters ignore a null game, and text getters return null for one.
 */
#include "game_info.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "game_record.h"
#include "game_services.h"

namespace {

// Clears the field and copies the text, cut to the field.
template <std::size_t Size>
void storeText(char (&field)[Size], const char* text) {
  // Clearing the whole field provides the terminator and leaves no remains of a longer earlier
  // text. At most Size - 1 bytes are copied, so the last one stays 0.
  std::memset(field, 0, Size);
  std::memcpy(field, text, strnlen(text, Size - 1));
}

// Copies the text over the start of the field, cut to the field; the bytes
// after its end stay.
template <std::size_t Size>
char* overwriteText(char (&field)[Size], const char* text) {
  const std::size_t length = strnlen(text, Size - 1);
  std::memcpy(field, text, length);
  // The terminator is written by hand because the field is not cleared. Putting "GM" over "WGM"
  // leaves the old last character behind the new end.
  field[length] = '\0';
  return field;
}

// Copies at most `limit` characters; an empty text changes nothing.
template <std::size_t Size>
void storeTextIfGiven(char (&field)[Size], const char* text, std::size_t limit) {
  static_assert(Size > 0);
  if (text == nullptr || *text == '\0') return;
  std::memset(field, 0, Size);
  // The smaller of the limit and the field decides, so a limit that is too large cannot overrun
  // the field.
  std::memcpy(field, text, strnlen(text, std::min(limit, Size - 1)));
}

bool keptInTitle(unsigned char c) {
  switch (c) {
    case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return false;
    case 0x8A: case 0x9A: case 0x9C: case 0x9F: case 0xA1: case 0xB6:
      return true;
    default:
      // Control characters and most bytes from 0x80 to 0xBE are refused; plain text and the bytes
      // from 0xBF up are kept. The cases above settle the exceptions to these ranges.
      return c >= 0x20 && (c < 0x80 || c >= 0xBF);
  }
}

tag_PLAYER* playerOf(tag_GAME* game, int side) { return side == kInfoWhite ? &game->white : &game->black; }

// A text field of the block, and a pair of them, White's and Black's.
template <std::size_t Size>
using InfoText = char (GAME_INFO::*)[Size];

template <std::size_t Size>
void setText(tag_GAME* game, const char* text, InfoText<Size> field) {
  if (game != nullptr && text != nullptr) storeText(game->info.*field, text);
}

template <std::size_t Size>
const char* getText(tag_GAME* game, InfoText<Size> field) {
  return game != nullptr ? game->info.*field : nullptr;
}

template <std::size_t Size>
char* setSideText(tag_GAME* game, int side, const char* text, InfoText<Size> white, InfoText<Size> black) {
  if (game == nullptr || text == nullptr) return nullptr;
  // Any side other than kInfoWhite means Black. The returned pointer is the field itself, not a
  // copy.
  return overwriteText(game->info.*(side == kInfoWhite ? white : black), text);
}

template <std::size_t Size>
const char* getSideText(tag_GAME* game, int side, InfoText<Size> white, InfoText<Size> black) {
  return game != nullptr ? game->info.*(side == kInfoWhite ? white : black) : nullptr;
}

// Today as month-day-year.
void writeToday(char (&date)[20]) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Two-digit years below 71 are taken as the 2000s.
  const int year = local.tm_year < 71 ? 2000 + local.tm_year : 1900 + local.tm_year;
  char text[48];
  std::snprintf(text, sizeof text, "%d-%d-%4d", local.tm_mon + 1, local.tm_mday, year);
  storeText(date, text);
}

}  // namespace

GAME_INFO* getGameInfo(tag_GAME* game) { return game != nullptr ? &game->info : nullptr; }

void gameInfoInit(tag_GAME* game) {
  if (game == nullptr) return;
  GAME_INFO& info = game->info;
  // This also clears the annotation pointers without releasing them, so a block that owns texts
  // must go through gameInfoAnnotationFree first.
  std::memset(&info, 0, sizeof info);
  storeText(info.signature, gameServices().stringResource(gamestring::kSavedGameSignature).c_str());
  info.eofMark = kGameInfoEofMark;
  info.version = kGameInfoVersion;
  // The result is kept in the game and not in the block, so clearing the block does not reset it.
  game->result = kResultNone;
  writeToday(info.date);
}

bool gameInfoCopy(GAME_INFO* dst, const GAME_INFO* src) {
  if (dst == nullptr || src == nullptr) return false;
  // Copying a block onto itself must stop here, or the clearing below would lose its annotations.
  if (dst == src) return true;
  std::memcpy(dst, src, sizeof *dst);
  // After the memcpy both blocks point to the same texts. The pointers are cleared before any text
  // is duplicated, so that the release on failure cannot touch those of src. Texts dst held before
  // are not released, so it must own none.
  for (char*& text : dst->annotations) text = nullptr;
  for (int i = 0; i < kMoveAnnotationCount; ++i) {
    if (src->annotations[i] == nullptr) continue;
    dst->annotations[i] = gameCopyText(src->annotations[i]);
    if (dst->annotations[i] != nullptr) continue;
    // When a copy fails, those already made are released and dst is left without annotations,
    // though its other fields have been copied.
    for (char*& text : dst->annotations) {
      gameRelease(text);
      text = nullptr;
    }
    return false;
  }
  return true;
}

void gameInfoAnnotationFree(tag_GAME* game) {
  if (game == nullptr) return;
  for (char*& text : game->info.annotations) {
    gameRelease(text);
    // Clearing the pointer keeps a second call from releasing the same text twice.
    text = nullptr;
  }
}

void setGameInfoTitle(tag_GAME* game, const char* text) {
  if (game == nullptr || text == nullptr) return;
  char* title = game->info.title;
  std::memset(title, 0, sizeof game->info.title);
  // Each refused character becomes one dash, so the length is kept: "Final: A" is stored as
  // "Final- A". Stopping one byte short leaves the terminator from the memset.
  for (std::size_t i = 0; i + 1 < sizeof game->info.title && text[i] != '\0'; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    title[i] = keptInTitle(c) ? text[i] : '-';
  }
}

const char* getGameInfoTitle(tag_GAME* game) { return getText(game, &GAME_INFO::title); }

void setGameInfoPlace(tag_GAME* game, const char* text) { setText(game, text, &GAME_INFO::site); }

const char* getGameInfoPlace(tag_GAME* game) { return getText(game, &GAME_INFO::site); }

void setGameInfoEvent(tag_GAME* game, const char* text) { setText(game, text, &GAME_INFO::event); }

const char* getGameInfoEvent(tag_GAME* game) { return getText(game, &GAME_INFO::event); }

void setGameInfoRound(tag_GAME* game, const char* text) { setText(game, text, &GAME_INFO::round); }

const char* getGameInfoRound(tag_GAME* game) { return getText(game, &GAME_INFO::round); }

void setGameInfoDate(tag_GAME* game, const char* text) { setText(game, text, &GAME_INFO::date); }

const char* getGameInfoDate(tag_GAME* game) { return getText(game, &GAME_INFO::date); }

void setGameInfoScoring(tag_GAME* game, const char* text) { setText(game, text, &GAME_INFO::scoring); }

void setGameInfoECO(tag_GAME* game, const char* text) {
  // An ECO code is a letter and two digits, so a longer text is cut to three characters: "B90/x"
  // gives "B90". An empty text leaves the code already stored.
  if (game != nullptr) storeTextIfGiven(game->info.eco, text, 3);
}

const char* getGameInfoECO(tag_GAME* game) { return getText(game, &GAME_INFO::eco); }

void setGameInfoAnnotator(tag_GAME* game, const char* text) {
  if (game != nullptr) storeTextIfGiven(game->info.annotator, text, 31);
}

const char* getGameInfoAnnotator(tag_GAME* game) { return getText(game, &GAME_INFO::annotator); }

char* setGameInfoPlayerELO(tag_GAME* game, int side, const char* text) {
  return setSideText(game, side, text, &GAME_INFO::whiteElo, &GAME_INFO::blackElo);
}

const char* getGameInfoPlayerELO(tag_GAME* game, int side) {
  return getSideText(game, side, &GAME_INFO::whiteElo, &GAME_INFO::blackElo);
}

char* setGameInfoPlayerTitle(tag_GAME* game, int side, const char* text) {
  return setSideText(game, side, text, &GAME_INFO::whiteTitle, &GAME_INFO::blackTitle);
}

const char* getGameInfoPlayerTitle(tag_GAME* game, int side) {
  return getSideText(game, side, &GAME_INFO::whiteTitle, &GAME_INFO::blackTitle);
}

char* setGameInfoPlayerCountry(tag_GAME* game, int side, const char* text) {
  return setSideText(game, side, text, &GAME_INFO::whiteCountry, &GAME_INFO::blackCountry);
}

const char* getGameInfoPlayerCountry(tag_GAME* game, int side) {
  return getSideText(game, side, &GAME_INFO::whiteCountry, &GAME_INFO::blackCountry);
}

void setGameInfoPlayerName(tag_GAME* game, int side, const char* name) {
  if (game == nullptr || name == nullptr) return;
  char (&field)[260] = playerOf(game, side)->name;
  // Only the first 32 of the 260 bytes are cleared; the terminator written by overwriteText is
  // what ends a longer name.
  std::memset(field, 0, 32);
  overwriteText(field, name);
}

const char* getGameInfoPlayerName(tag_GAME* game, int side) {
  if (game == nullptr) return nullptr;
  tag_PLAYER* player = playerOf(game, side);
  if (player->hideName == 0) return player->name;
  // A hidden name is replaced by a general one held per thread. That pointer is good only until
  // the next such call on the same thread, so callers should copy the text to keep it.
  thread_local std::string genericName;
  genericName = gameServices().stringResource(gamestring::kHiddenPlayerName);
  return genericName.c_str();
}

void setGameInfoPlayerType(tag_GAME* game, int side, int type) {
  // Only the low byte is kept and stored as a signed value, so 255 becomes -1.
  if (game != nullptr) playerOf(game, side)->type = static_cast<std::int8_t>(type & 0xFF);
}

void setGameInfoResult(tag_GAME* game, std::int32_t code) {
  if (game != nullptr) game->result = code;
}

std::int32_t getGameInfoResult(tag_GAME* game) { return game != nullptr ? game->result : 0; }

bool setGameInfoAnnotation(tag_GAME* game, const char* text) {
  if (game == nullptr) return false;
  char* copy = nullptr;
  if (text != nullptr && *text != '\0') {
    // The new copy is made before the old text is released. A failed copy therefore keeps the old
    // annotation, and the text passed in may be the current annotation itself.
    copy = gameCopyText(text);
    if (copy == nullptr) return false;
  }
  gameRelease(game->info.annotations[0]);
  // Null or empty text arrives here as a null copy, which removes the annotation. Only the first
  // slot is touched.
  game->info.annotations[0] = copy;
  return true;
}

const char* getGameInfoAnnotation(tag_GAME* game) {
  if (game == nullptr) return nullptr;
  // A game without an annotation gives an empty text, so null means only that there is no game.
  return game->info.annotations[0] != nullptr ? game->info.annotations[0] : "";
}
