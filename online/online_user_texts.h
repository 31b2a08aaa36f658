// A user's fields as the windows show them: the rating class of a time
// control, and the texts of classes, time controls, ratings and states.
// Each text function answers in its own static buffer, which its next call
// overwrites.
#pragma once

#include <cstdint>

#include "online_client.h"

// The rating classes: fast, middle and slow games.
inline constexpr uint32_t kRatingClassCount = 3;

// The user states of `_USERINFO`.
enum : uint32_t {
  kUserAvailable = 0,
  kUserNotAccepting = 1,
  kUserPlaying = 2,
  kUserWatching = 4,
  kUserChallenging = 16,
  kUserConsidering = 32,
  kUserAway = 2048,
};

// The time-control kinds of the game flags.
enum : uint32_t {
  kTimeNone = 0,
  kTimeMinutesPerGame = 1,
  kTimeMinutesPlusIncrement = 2,
  kTimeMovesInMinutes = 4,
  kTimeSecondsPerMove = 8,
};

uint32_t qvludGetGameClass(uint32_t flags, uint32_t firstValue, uint32_t secondValue);
// The entry's (games, rating) of the game's class; null for a null entry.
RatingRecord* qvludGetUserRatingRecForGameType(_USERDATA* entry, uint32_t flags, uint32_t firstValue,
                                               uint32_t secondValue);
// A user can be challenged while available or watching.
bool qvludGetCanChallUser(const _USERDATA* entry);
const char* qvludGetGameClassString(uint32_t ratingClass);
const char* qvludGetGameTimeString(uint32_t flags, uint32_t firstValue, uint32_t secondValue);
const char* qvludGetTimeControlString(uint32_t flags);
// "rating/games" below 20 games, "rating" from then on; "****" when
// hidden (the user is no member) or without a rating.
const char* qvludGetRatingString(uint32_t hide, uint32_t rating, uint32_t games);
const char* qvludGetUserStateString(uint32_t state);
