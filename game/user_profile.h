// A user's profile: name, free text, rating, the curriculum's progress and
// scores, the teaching rooms' counters and two record sets (rated play
// against the computer, and the online room's copy of another player's
// statistics), each the number of rated games, the record of each time
// class and the record against each rated opponent. The program's users
// keep it in their own ".usr" file (frame/user_profiles.h).
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kTimeClassCount = 3;  // 0 blitz, 1 rapid, 2 standard

// Counters of a time class: each outcome as white and as black.
namespace classcount {
inline constexpr int kWinsAsWhite = 0;
inline constexpr int kLossesAsWhite = 1;
inline constexpr int kDrawsAsWhite = 2;
inline constexpr int kWinsAsBlack = 3;
inline constexpr int kLossesAsBlack = 4;
inline constexpr int kDrawsAsBlack = 5;
inline constexpr int kCount = 6;
}  // namespace classcount

// The record of a time class: 100 bytes, as the profile stores it.
struct TimeClassRecord {
  std::int32_t rating;
  std::int32_t bestRating;
  char bestDate[64];  // when the best rating was reached, "MM/DD/YY hh:mm:ss"
  std::int32_t counters[classcount::kCount];
  std::int32_t furtherCounter;
};
static_assert(sizeof(TimeClassRecord) == 100, "the profile stores 100 bytes per time class");

// The record against one rated opponent: 44 bytes, as the profile stores
// it.
struct RatedOpponentRecord {
  char name[32];
  std::int32_t wins;
  std::int32_t losses;
  std::int32_t draws;
};
static_assert(sizeof(RatedOpponentRecord) == 44, "the profile stores 44 bytes per rated opponent");

inline constexpr int kCurriculumProgressCount = 600;  // by curriculum item number
inline constexpr int kCurriculumScoreCount = 100;     // score pairs, by item number
inline constexpr int kMasterClassCounters = 3;

struct _USER_PROFILE {
  char name[32];
  char description[512];
  std::int32_t rating;
  std::int32_t curriculumProgress[kCurriculumProgressCount];
  std::int32_t curriculumScores[kCurriculumScoreCount][2];
  std::int32_t masterClassPoints[kMasterClassCounters];
  std::int32_t kidsPersonalitiesBeaten;  // different kids-room personalities beaten
  // Record set 1: rated play against the computer.
  std::int32_t ratedGames;
  TimeClassRecord classes[kTimeClassCount];
  std::vector<RatedOpponentRecord> opponents;
  // Record set 2: filled by the online room from another player's data.
  std::int32_t set2Games;
  TimeClassRecord set2Classes[kTimeClassCount];
  std::vector<RatedOpponentRecord> set2Opponents;
  // The profile file's path, filled at login; not stored.
  char path[260];
};
