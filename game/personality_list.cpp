/*
 * Turns the files of the personalities folder into sorted lists, decides which entries a selection
 * window shows, and draws random opponents. forEachPersonalityFile reads and checks the files;
 * loadPersonalityList adds the mode's limits, the display rating and the sort order.
 * RescanPersonalities then works on the entries already loaded, so a changed filter needs no new
 * reading. Its visible list and selection are indices into those entries and hold only while the
 * entries keep their order. One shared set of filters is loaded from and saved to the user's ini
 * file.
 */
#include "personality_list.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "CString.h"
#include "game_files.h"
#include "game_ini_file.h"
#include "game_services.h"
#include "personality.h"
#include "player_services.h"
#include "text_field.h"

namespace {

constexpr char kFilterSection[] = "Personality Filters";
constexpr char kPersonalityExtension[] = ".QVP";
constexpr int kFullDepthSearch = 99;
// The same four bits that ageMask forms one at a time in kids mode; together they make 120.
constexpr std::uint32_t kChildrenAgeGroups = 8 | 16 | 32 | 64;
constexpr std::uint32_t kAdultAgeGroups[] = {1, 2, 4};  // 19 to 24, 25 to 40, over 40
constexpr int kRatingBandWidth = 500;
// Keeps every rating above it in the last band; see personalityRatingBand.
constexpr std::int32_t kRatingBandCap = 2400;
constexpr int kCardsShown = 4;

bool hasPersonalityExtension(const std::string& name) {
  if (name.size() < 4) return false;
  const std::string extension = name.substr(name.size() - 4);
  // Letter case is ignored, so files ending in ".qvp" are found as well.
  return strcasecmp(extension.c_str(), kPersonalityExtension) == 0;
}

// The game's 8-bit names of the personality files in the folder, in the
// order the folder lists them.
std::vector<std::string> personalityFileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator files(gameHostPath(folder), error);
  // A folder that cannot be opened gives an empty list, not an exception.
  if (error) return names;
  for (const auto& file : files) {
    if (file.is_directory(error)) continue;
    const std::string hostName = file.path().filename().string();
    if (!hasPersonalityExtension(hostName)) continue;
    // The host reports names in UTF-8, while the rest of the game works with 8-bit names.
    names.push_back(CString(hostName.c_str(), -1, kCFStringEncodingUTF8).GetNarrow());
  }
  return names;
}

// The flags add up: a record must pass every one that is set. For kids mode one children's age
// group is enough, even if the record also names adult groups.
bool admittedByMode(const tag_PERSONALITY& record, const PersonalityListMode& mode) {
  if (mode.factoryOnly && (record.type == kPersonalityUserMade || record.type == kPersonalityXboardEngine)) return false;
  if (mode.kidsOnly && (record.type != kPersonalityCharacter || (record.ageGroups & kChildrenAgeGroups) == 0)) return false;
  if (mode.xboardOnly && record.type != kPersonalityXboardEngine) return false;
  return true;
}

PersonalityListEntry entryOf(const std::string& name, const tag_PERSONALITY& record, std::int32_t rating) {
  PersonalityListEntry entry{};
  copyTextField(entry.name, name.c_str());
  entry.type = record.type;
  // The rating shown, which may be corrected for this machine, not the one stored in the record;
  // sorting and filtering use it.
  entry.rating = rating;
  entry.sex = record.sex;
  entry.ageGroups = record.ageGroups;
  copyTextField(entry.picture, record.pictureName);
  copyTextField(entry.tagline, record.tagline);
  copyTextField(entry.biography, record.biography);
  copyTextField(entry.styleText, record.styleText);
  return entry;
}

bool visibleByKind(std::int32_t type, const PersonalityFilters& filters) {
  switch (type) {
    case kPersonalityGrandmaster: return filters.on[persfilter::kGrandmasters];
    case kPersonalityCharacter: return filters.on[persfilter::kFictional];
    case kPersonalityUserMade: return filters.on[persfilter::kCustom];
    case kPersonalityXboardEngine: return filters.on[persfilter::kXboard];
    // A type without a filter of its own is not hidden here, but isVisible still applies the
    // personal filters to it.
    default: return true;
  }
}

std::uint32_t ageMask(const PersonalityFilters& filters, bool kidsMode) {
  std::uint32_t mask = 0;
  if (kidsMode) {
    // The four kids filters stand in a row like their bits, so filter i gives 8 << i: 8, 16, 32
    // and 64.
    for (int i = 0; i < 4; ++i)
      if (filters.on[persfilter::kAge6To8 + i]) mask |= 8u << i;
    return mask;
  }
  // Outside kids mode one filter covers all four children's groups. With it and the second adult
  // filter on, the mask is 120 | 2 = 122.
  if (filters.on[persfilter::kAge6To18]) mask |= kChildrenAgeGroups;
  for (int i = 0; i < 3; ++i)
    if (filters.on[persfilter::kAge19To24 + i]) mask |= kAdultAgeGroups[i];
  return mask;
}

bool visibleByPerson(const PersonalityListEntry& entry, const PersonalityFilters& filters, std::uint32_t ages) {
  // A sex value other than 0 or 1 is hidden by neither of these two filters.
  if (entry.sex == 1 && !filters.on[persfilter::kMale]) return false;
  if (entry.sex == 0 && !filters.on[persfilter::kFemale]) return false;
  if (!filters.on[persfilter::kBand0 + personalityRatingBand(entry.rating)]) return false;
  // One common age group is enough. An entry without any group bit never passes, whatever the
  // filters.
  return (entry.ageGroups & ages) != 0;
}

bool isVisible(const PersonalityListEntry& entry, const PersonalityFilters& filters, std::uint32_t ages,
               int roomMode) {
  if (!visibleByKind(entry.type, filters)) return false;
  // Matches the name anywhere in the entry's name and comes before the exemption below, so it
  // applies to the user's own personalities too.
  if (roomMode != roommode::kKids && std::strstr(entry.name, kKidsFallbackPersonality) != nullptr) return false;
  // The user's own personalities and outside engines answer only to their kind's filter; sex,
  // rating and age are not applied to them.
  if (entry.type == kPersonalityUserMade || entry.type == kPersonalityXboardEngine) return true;
  return visibleByPerson(entry, filters, ages);
}

// One of the entries that qualify, drawn uniformly (as drawing list
// entries until one qualifies would, but never without end); empty when
// none qualifies.
template <typename Qualifies>
std::string drawQualifying(const std::vector<PersonalityListEntry>& entries, Qualifies qualifies) {
  // Pointers into the caller's list, which must stay unchanged until the name is copied out at the
  // end.
  std::vector<const PersonalityListEntry*> candidates;
  for (const PersonalityListEntry& entry : entries)
    if (qualifies(entry)) candidates.push_back(&entry);
  // Must come before the draw: with no candidates the clamp's upper bound would be -1.
  if (candidates.empty()) return {};
  PlayerServices& services = playerServices();
  services.randomize();
  const int drawn = services.randomNumber(static_cast<int>(candidates.size()));
  // The clamp keeps the index inside the list whatever number the service returns.
  return candidates[static_cast<std::size_t>(std::clamp(drawn, 0, static_cast<int>(candidates.size()) - 1))]->name;
}

}  // namespace

bool readWholePersonalityFile(const std::string& windowsPath, tag_PERSONALITY& record) {
  // One byte more than a record, so that a longer file shows itself by filling the extra byte and
  // is refused; decodePersonalityFile alone would accept its beginning.
  std::uint8_t bytes[kPersonalityFileSize + 1];
  std::size_t got = 0;
  if (!gameReadFileStart(windowsPath, bytes, sizeof bytes, got) || got != kPersonalityFileSize) return false;
  if (bytes[offsetof(tag_PERSONALITY, signature)] != kPersonalitySignature) return false;
  return decodePersonalityFile(bytes, got, record) == PersonalityFileStatus::kRead;
}

// The position of each key is its index in the filters, so the order must match persfilter. The
// texts are also the keys in the ini file: changing one makes its saved setting read as on.
const char* const kPersonalityFilterKeys[persfilter::kCount] = {
    "GM",       "Fictional", "Custom",   "Xboard Engines", "Male",        "Female",       "6 to 18",
    "19 to 24", "25 to 40",  "Over 40",  "6 to 8",         "9 to 11",     "12 to 14",     "15 to 18",
    "0 to 500", "501 to 1000", "1001 to 1500", "1501 to 2000", "Over 2000",
};

std::int32_t personalityDisplayRating(const char* name, const tag_PERSONALITY& record) {
  // Only built-in personalities that search to full depth are corrected, and not the teacher's
  // children; all others show the stored rating.
  const bool corrected = (record.type == kPersonalityGrandmaster || record.type == kPersonalityCharacter) &&
                         record.params[kPersonalitySearchDepth] == kFullDepthSearch &&
                         std::strstr(name, kTeacherChildMark) == nullptr;
  if (!corrected) return record.rating;
  const std::int32_t rating = getPersonalityRatingAdjustedForCPU(&record);
  // A corrected rating of 0 counts as none, and the stored one is shown instead.
  return rating != 0 ? rating : record.rating;
}

// Highest rating first, equal ratings by name in byte order, so that the list does not depend on
// the order of the folder.
bool comparePers(const PersonalityListEntry& first, const PersonalityListEntry& second) {
  if (first.rating != second.rating) return first.rating > second.rating;
  return std::strcmp(first.name, second.name) < 0;
}

// The visitor returns true to take a file. Only taken files count towards the capacity, so
// unreadable or refused ones use up no place.
void forEachPersonalityFile(const std::function<bool(const std::string&, const tag_PERSONALITY&)>& visit) {
  const std::string folder = gameServices().personalitiesFolder();
  int taken = 0;
  for (const std::string& fileName : personalityFileNames(folder)) {
    if (taken == kPersonalityListCapacity) break;
    tag_PERSONALITY record;
    if (!readWholePersonalityFile(folder + "\\" + fileName, record)) continue;
    // Cut at the last dot, so a name that itself contains dots stays whole: "a.b.QVP" is visited
    // as "a.b".
    if (visit(fileName.substr(0, fileName.rfind('.')), record)) ++taken;
  }
}

std::vector<PersonalityListEntry> loadPersonalityList(const PersonalityListMode& mode) {
  std::vector<PersonalityListEntry> entries;
  forEachPersonalityFile([&](const std::string& name, const tag_PERSONALITY& record) {
    if (!admittedByMode(record, mode)) return false;
    const std::int32_t rating = personalityDisplayRating(name.c_str(), record);
    // A maximum of 0 means no limit. The comparison uses the display rating, so the same file may
    // pass on one machine and not on another.
    if (mode.maxRating != 0 && rating > mode.maxRating) return false;
    entries.push_back(entryOf(name, record, rating));
    return true;
  });
  // Sorting comes after the capacity limit, so a folder with too many files keeps those listed
  // first, not the strongest.
  std::sort(entries.begin(), entries.end(), comparePers);
  return entries;
}

PersonalityFilters defaultPersonalityFilters() {
  PersonalityFilters filters;
  std::fill(std::begin(filters.on), std::end(filters.on), true);
  return filters;
}

PersonalityFilters& personalityFilters() {
  // Created with every filter on at the first call; all callers then share this one object.
  static PersonalityFilters filters = defaultPersonalityFilters();
  return filters;
}

void saveSelectPersonalityFilters() {
  GameIniFile ini(playerServices().userIniFile());
  if (!ini.usable()) return;
  // Written anew, so that the keys stand in their order.
  ini.removeSection(kFilterSection);
  for (int i = 0; i < persfilter::kCount; ++i)
    ini.set(kFilterSection, kPersonalityFilterKeys[i], personalityFilters().on[i] ? "1" : "0");
  if (!ini.write()) gameServices().reportError(gamestring::kFileNotWrittenCompletely, playerServices().userIniFile());
}

void loadSelectPersonalityFilters() {
  const GameIniFile ini(playerServices().userIniFile());
  // A missing key reads as 1, so filters never saved are on.
  for (int i = 0; i < persfilter::kCount; ++i)
    personalityFilters().on[i] = ini.number(kFilterSection, kPersonalityFilterKeys[i], 1) != 0;
}

int personalityRatingBand(std::int32_t rating) {
  // 2700 is cut to 2400, and 2401 / 500 gives 4, the last of the five bands; uncut it would give
  // 5, an index past them.
  return (std::min(rating, kRatingBandCap) + 1) / kRatingBandWidth;
}

void RescanPersonalities(PersonalitySelection& selection, const PersonalityFilters& filters, bool kidsMode,
                         int roomMode) {
  selection.visible.clear();
  const std::uint32_t ages = ageMask(filters, kidsMode);
  for (std::size_t i = 0; i < selection.entries.size(); ++i)
    if (isVisible(selection.entries[i], filters, ages, roomMode)) selection.visible.push_back(static_cast<int>(i));
  // The selected entry stays selected as long as the new filters still show it; otherwise the
  // first visible one takes its place, or -1 when there is none.
  const auto kept = std::find(selection.visible.begin(), selection.visible.end(), selection.selected);
  if (selection.selected >= 0 && kept != selection.visible.end()) {
    // top is a position in the visible list, while selected is an index into all entries.
    selection.top = static_cast<int>(kept - selection.visible.begin());
  } else {
    selection.top = 0;
    selection.selected = selection.visible.empty() ? -1 : selection.visible.front();
  }
  const bool scrolls = selection.entries.size() > kCardsShown;
  selection.scrollMaximum = scrolls ? static_cast<int>(selection.visible.size()) - 1 : 0;
  selection.scrollPage = scrolls ? kCardsShown : 0;
  selection.okEnabled = !selection.visible.empty();
}

std::string SelectRandomGMPersonality() {
  // Any grandmaster, whatever mode a selection window last used.
  const std::vector<PersonalityListEntry> entries = loadPersonalityList(PersonalityListMode{});
  const std::string name =
      drawQualifying(entries, [](const PersonalityListEntry& entry) { return entry.type == kPersonalityGrandmaster; });
  // Without any grandmaster in the folder the fallback name is returned, whether or not its file
  // exists.
  return name.empty() ? kGeneralFallbackPersonality : name;
}

std::string SelectRandomPersonalityByRating(int lowest, int highest) {
  constexpr int kStrongestBound = 2701;
  const bool kidsRoom = gameServices().roomMode() == roommode::kKids;
  // The room alone decides the mode: nothing a selection window left
  // (factory-only, a maximum rating, another room's kids mode) carries over.
  PersonalityListMode mode;
  mode.kidsOnly = kidsRoom;
  const char* fallback = kidsRoom ? kKidsFallbackPersonality : kGeneralFallbackPersonality;
  // Answered before any file is read: a lower bound from 2701 up gives a fixed strongest opponent,
  // and a negative upper bound gives the fallback.
  if (lowest >= kStrongestBound) return kidsRoom ? kKidsStrongestPersonality : kDefaultPersonalityName;
  if (highest < 0) return fallback;
  const std::vector<PersonalityListEntry> entries = loadPersonalityList(mode);
  const std::string name = drawQualifying(entries, [&](const PersonalityListEntry& entry) {
    // Both bounds are included, and the rating is the display rating.
    return entry.rating >= lowest && entry.rating <= highest;
  });
  return name.empty() ? fallback : name;
}
