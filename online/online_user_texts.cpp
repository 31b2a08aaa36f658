/*
 * Turns the numbers kept for a user or a game into the texts the windows show, and sorts time
 * controls into three rating classes. The class number from qvludGetGameClass serves twice, as the
 * index of a user's rating record and as the offset of the class's name, so both depend on one
 * order. Names come from the string table by id, while numbers are printed into static buffers.
 */
#include "online_user_texts.h"

#include <cstdio>

#include "online_events.h"

namespace {

constexpr uint32_t kClassFast = 0;
constexpr uint32_t kClassMiddle = 1;
constexpr uint32_t kClassSlow = 2;
// Equivalent minutes below which a game is fast, or middle.
constexpr uint32_t kFastBelow = 4;
constexpr uint32_t kMiddleBelow = 15;
// A moves-in-minutes control counts as its time spread over 40 moves.
constexpr uint32_t kMovesPerEquivalent = 40;
// Games up to which a rating is shown with its game count.
constexpr uint32_t kEstablishedGames = 20;

enum : UINT {
  kMovesInMinutesName = 54,
  kSecondsPerMoveName = 55,
  kMinutesPerGameName = 56,
  kMinutesPlusIncrementName = 57,
  kNoTimeControlName = 59,
  // The class number is added to this id, so 116 to 118 must stay the names of classes 0 to 2.
  kFastClassName = 116,
  kUnknownClassName = 123,
};

struct StateName {
  uint32_t state;
  UINT stringId;
};
// States are matched whole, not bit by bit, and the ids do not rise with the states: 4 has 1198
// but 8 has 1197.
constexpr StateName kStateNames[] = {{0, 1194},  {1, 1195},  {2, 1196},  {4, 1198},   {8, 1197},
                                     {16, 1199}, {32, 1200}, {128, 1201}, {2048, 1202}};
constexpr UINT kOtherStateName = 1194;

uint32_t TimeKind(uint32_t flags) { return flags & kGameTimeKindMask; }

}  // namespace

uint32_t qvludGetGameClass(uint32_t flags, uint32_t firstValue, uint32_t secondValue) {
  uint32_t minutes = firstValue;
  switch (TimeKind(flags)) {
    case kTimeNone:
      return kClassSlow;
    case kTimeMinutesPlusIncrement:
      // Forty moves at the second value in seconds add 40/60, or 2/3, of it in minutes. The
      // division drops the fraction: 3 and 2 give 3 + 4/3 = 4, just a middle game.
      minutes = firstValue + secondValue * 2 / 3;
      break;
    case kTimeMovesInMinutes:
      // No moves to spread the time over: an untimed control, as rated play
      // counts it.
      if (secondValue == 0) return kClassSlow;
      // 5 minutes for 20 moves count as 5 * 40 / 20 = 10, a middle game. The product is formed in
      // 64 bits so that a large first value cannot wrap before the division.
      minutes = static_cast<uint32_t>(uint64_t{firstValue} * kMovesPerEquivalent / secondValue);
      break;
    default:
      break;
  }
  if (minutes < kFastBelow) return kClassFast;
  return minutes < kMiddleBelow ? kClassMiddle : kClassSlow;
}

RatingRecord* qvludGetUserRatingRecForGameType(_USERDATA* entry, uint32_t flags, uint32_t firstValue,
                                               uint32_t secondValue) {
  if (entry == nullptr) return nullptr;
  return &entry->info.ratings[qvludGetGameClass(flags, firstValue, secondValue)];
}

bool qvludGetCanChallUser(const _USERDATA* entry) {
  return entry != nullptr && (entry->info.state == kUserAvailable || entry->info.state == kUserWatching);
}

const char* qvludGetGameClassString(uint32_t ratingClass) {
  return qvlString(ratingClass < kRatingClassCount ? kFastClassName + ratingClass : kUnknownClassName);
}

const char* qvludGetGameTimeString(uint32_t flags, uint32_t firstValue, uint32_t secondValue) {
  static char text[32];
  // The bits are tested in turn and the first match wins: with bits 1 and 2 both set, only the
  // first value is printed.
  if ((flags & kTimeMinutesPerGame) != 0) {
    std::snprintf(text, sizeof text, "%dm", static_cast<int>(firstValue));
  } else if ((flags & (kTimeMinutesPlusIncrement | kTimeMovesInMinutes)) != 0) {
    std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(firstValue), static_cast<int>(secondValue));
  } else if ((flags & kTimeSecondsPerMove) != 0) {
    std::snprintf(text, sizeof text, "%ds", static_cast<int>(firstValue));
  } else {
    return qvlString(kNoTimeControlName);
  }
  return text;
}

const char* qvludGetTimeControlString(uint32_t flags) {
  switch (TimeKind(flags)) {
    case kTimeNone:
      return qvlString(kNoTimeControlName);
    case kTimeMinutesPerGame:
      return qvlString(kMinutesPerGameName);
    case kTimeMinutesPlusIncrement:
      return qvlString(kMinutesPlusIncrementName);
    case kTimeMovesInMinutes:
      return qvlString(kMovesInMinutesName);
    case kTimeSecondsPerMove:
      return qvlString(kSecondsPerMoveName);
    default:
      return " ";
  }
}

const char* qvludGetRatingString(uint32_t hide, uint32_t rating, uint32_t games) {
  static char text[32];
  if (hide != 0 || rating == 0) return "****";
  // 1500 after 12 games reads "1500/12", after 20 games "1500".
  if (games < kEstablishedGames) {
    std::snprintf(text, sizeof text, "%u/%u", rating, games);
  } else {
    std::snprintf(text, sizeof text, "%u", rating);
  }
  return text;
}

const char* qvludGetUserStateString(uint32_t state) {
  for (const StateName& name : kStateNames) {
    if (name.state == state) return qvlString(name.stringId);
  }
  return qvlString(kOtherStateName);
}
