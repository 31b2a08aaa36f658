// A user's profile as rated play reads and changes it: name, rating, the
// number of rated games, the record of each time class and the record
// against each rated opponent. The program's users keep it in their own
// file, read and written through the player services.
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

struct TimeClassRecord {
  std::int32_t rating;
  std::int32_t bestRating;
  char bestDate[20];  // universal time of the best rating, "MM/DD/YY hh:mm:ss"
  std::int32_t counters[classcount::kCount];
};

// The record against one rated opponent: 44 bytes, as the profile stores
// it.
struct RatedOpponentRecord {
  char name[32];
  std::int32_t wins;
  std::int32_t losses;
  std::int32_t draws;
};
static_assert(sizeof(RatedOpponentRecord) == 44, "the profile stores 44 bytes per rated opponent");

struct _USER_PROFILE {
  char name[32];
  char description[512];
  std::int32_t rating;
  std::int32_t ratedGames;
  std::int32_t kidsPersonalitiesBeaten;  // different kids-room personalities beaten
  TimeClassRecord classes[kTimeClassCount];
  std::vector<RatedOpponentRecord> opponents;
};
