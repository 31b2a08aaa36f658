// Choosing a computer opponent: the sorted list of every personality file,
// the user's filters over it (kind, sex, age group, rating band) kept in
// his ini file, the visible part of the list with its selection and scroll
// position, and random opponents for automatic games.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "personality_record.h"

inline constexpr int kPersonalityListCapacity = 1024;

// One personality file, as the list shows it.
struct PersonalityListEntry {
  char name[260];  // the file name without its extension
  std::int32_t type;
  std::int32_t rating;  // the display rating
  std::int32_t sex;
  std::uint32_t ageGroups;
  char picture[30];
  char tagline[100];
  char biography[1000];
  char styleText[1000];
};

// Which personalities one use of the list admits.
struct PersonalityListMode {
  bool factoryOnly = false;  // no user-made or xboard personalities
  bool kidsOnly = false;     // fictional characters with a children's age group only
  bool xboardOnly = false;   // outside xboard engines only
  int maxRating = 0;         // 0: no limit; else display ratings above it are left out
};

// The display rating of a record read from the file of that name: for
// grandmasters and fictional characters searching at full depth (and not
// the teacher's children) the rating corrected for this machine, the
// stored one when that gives 0; else the stored rating.
std::int32_t personalityDisplayRating(const char* name, const tag_PERSONALITY& record);

// Reads a file that is exactly one version-9 personality record (its
// signature byte right); false for any other file.
bool readWholePersonalityFile(const std::string& windowsPath, tag_PERSONALITY& record);

// Hands visit the name (without extension) and record of each personality
// file of the personalities folder, skipping files that are no
// personality, until it has taken (answered true) 1,024 of them.
void forEachPersonalityFile(const std::function<bool(const std::string&, const tag_PERSONALITY&)>& visit);

// Every ".QVP" file of the personalities folder that the mode admits (at
// most 1,024 found, files that are short, unreadable or not personalities
// skipped), highest display rating first, equal ratings by name in byte
// order.
std::vector<PersonalityListEntry> loadPersonalityList(const PersonalityListMode& mode);
bool comparePers(const PersonalityListEntry& first, const PersonalityListEntry& second);

// The nineteen filter boxes, in the order of their ini keys.
namespace persfilter {
enum : int {
  kGrandmasters, kFictional, kCustom, kXboard, kMale, kFemale,
  kAge6To18, kAge19To24, kAge25To40, kAgeOver40,
  kAge6To8, kAge9To11, kAge12To14, kAge15To18,
  kBand0, kBand1, kBand2, kBand3, kBand4,
  kCount
};
}  // namespace persfilter

struct PersonalityFilters {
  bool on[persfilter::kCount];
};
// The ini keys of the filters, in order, in section "Personality Filters".
extern const char* const kPersonalityFilterKeys[persfilter::kCount];
// Every box ticked.
PersonalityFilters defaultPersonalityFilters();
// The user's filters (the ones the selection window opens with).
PersonalityFilters& personalityFilters();
// Written to and read from the user's ini file; nothing happens without
// one. Each key is written "%d" and read with default 1.
void saveSelectPersonalityFilters();
void loadSelectPersonalityFilters();

// The name of the kids room's own fallback personality, which no other
// room shows, and of the other rooms' fallback.
inline constexpr char kKidsFallbackPersonality[] = "Tobin - 6 ans";
inline constexpr char kGeneralFallbackPersonality[] = "Quorvin";
// The strongest personality of each kind of room.
inline constexpr char kKidsStrongestPersonality[] = "Tobin - 12 ans";

// The rating band of a display rating (0 to 4).
int personalityRatingBand(std::int32_t rating);

// The list as the selection window shows it.
struct PersonalitySelection {
  std::vector<PersonalityListEntry> entries;
  std::vector<int> visible;  // list indices of the visible entries, in list order
  int top = 0;               // the position in visible of the first card shown
  int selected = -1;         // list index of the selection, -1 none
  int scrollMaximum = 0;     // scroll range 0 to this
  int scrollPage = 0;
  bool okEnabled = false;
};

// Filters the list (RescanPersonalities): the kind boxes, the kids room's
// fallback shown only in the kids room, and, except for user-made and
// xboard personalities, sex, rating band and age. The selection stays when
// still visible, else becomes the first visible entry.
void RescanPersonalities(PersonalitySelection& selection, const PersonalityFilters& filters, bool kidsMode,
                         int roomMode);

// Random choices, each under its own mode: a random grandmaster, and a random
// personality whose display rating lies within the bounds (both
// inclusive; kids mode exactly in the kids room). Every qualifying entry
// is equally likely. Without one, the fallback personality of the room
// (the general one for a grandmaster). A lowest bound from 2,701 gives the
// strongest personality of the room without reading the folder, a
// negative highest bound the room's fallback.
std::string SelectRandomGMPersonality();
std::string SelectRandomPersonalityByRating(int lowest, int highest);
