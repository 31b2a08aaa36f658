/*
 * Starts, adjourns, resumes and scores rated games between the user's profile and an opponent. A
 * start function fills a local tag_GAME with clocks, seats and flags and hands it to the player
 * services, which put it in the room; a resumed game comes from a saved file instead. When the
 * game is over, ShowRatedGameResults builds a view of it from one player's side, changes that
 * profile and shows the collected lines. Outside tournaments the overall rating moves by the
 * amounts UpdateRatings stored earlier, so UpdateRatings must have run for the current opponent
 * before the result is recorded. The settings in g_rRated and the two function-held statics are
 * shared by these steps.
 */
#include "rated_play.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "CString.h"
#include "game_clock.h"
#include "game_files.h"
#include "game_flow.h"
#include "game_info.h"
#include "game_ini_file.h"
#include "game_list.h"
#include "game_open_save.h"
#include "game_services.h"
#include "game_status.h"
#include "personality.h"
#include "pgn_export.h"
#include "player_services.h"
#include "text_field.h"

// Choices for the next rated game. UpdateRatings also writes the opponent's rating here, and
// startRatedGameFromSettings seats the opponent with that value.
RatedGameSettings g_rRated;

namespace {

// String resources of rated play.
namespace ratedstring {
constexpr int kStartRatedGame = 101;
constexpr int kDrawAgainst = 107;
constexpr int kWonAgainst = 108;
constexpr int kLostAgainst = 109;
constexpr int kRatingGained = 110;  // 111 lost, 112 unchanged
constexpr int kClassRatingGained = 113;  // 114 lost, 115 unchanged
constexpr int kClassNames = 116;  // 116 to 118
constexpr int kPlayerWon = 129;  // 130 lost, 131 drew
constexpr int kPlayerRatingGained = 132;  // 133 lost, 134 unchanged
constexpr int kPlayerClassRatingGained = 135;  // 136 lost, 137 unchanged
constexpr int kProvisional = 159;
constexpr int kAdjournedName = 174;
constexpr int kNoAdjournedGames = 176;
constexpr int kAdjourned = 177;
constexpr int kHiddenOpponent = 224;
constexpr int kPrintCertificate = 422;
constexpr int kRatedEvent = 572;
constexpr int kPGNCopyWord = 573;
constexpr int kAdjournBeforeLeaving = 574;
constexpr int kScriptTimeControlRefused = 10160;
}  // namespace ratedstring

// Starting and resuming both assign this whole word, so flags from the room defaults or from a
// saved file do not survive.
constexpr std::uint32_t kRatedGameFlags = gameflag::kRated | gameflag::kFlagFallLoses;
constexpr std::uint32_t kKidsRatedGameDone = 0x100;
// Serves two purposes that must agree: CalcNewRating changes formula at this count, and a profile
// with fewer rated games is treated as provisional.
constexpr std::uint32_t kEloGames = 20;
// Upper bound of the k argument. CalcNewRating multiplies it by 1.6, so one game moves an
// established rating by at most 32 points.
constexpr std::uint32_t kLargestK = 20;
constexpr int kMillisecondsPerMinute = 60000;
constexpr char kAdjournedExtension[] = ".QVG";
constexpr char kScriptSection[] = "Script";

// Result codes grouped by the winner.
enum class Winner { kBlack, kWhite, kNobody, kUnknown };

// Any code outside the listed ones, a game still in progress included, gives kUnknown, and viewOf
// then keeps the game from being rated.
Winner winnerOf(std::int32_t result) {
  switch (result) {
    case gamestatus::kWhiteMated: case gamestatus::kWhiteLost: case gamestatus::kWhiteTimeOut: return Winner::kBlack;
    case gamestatus::kBlackMated: case gamestatus::kBlackLost: case gamestatus::kBlackTimeOut: return Winner::kWhite;
    default: break;
  }
  if ((result >= gamestatus::kStalemate && result <= gamestatus::kDrawAgreed) || result == 14) return Winner::kNobody;
  return Winner::kUnknown;
}

// For kUnknown the answer has no meaning (White would get a loss and Black a win), so callers must
// check the winner as viewOf does.
int outcomeFor(Winner winner, bool white) {
  if (winner == Winner::kNobody) return ratedoutcome::kDraw;
  return (winner == Winner::kWhite) == white ? ratedoutcome::kWin : ratedoutcome::kLoss;
}

bool isRatedRoom(int room) { return room == roommode::kTournament || room == roommode::kKids; }

bool askYes(int id) { return gameServices().messageBox(playerText(id), kBoxYesNo) == kAnswerYes; }
void tell(const std::string& text) { gameServices().messageBox(text, kBoxOk); }

// The meaning of third depends on the clock code: a number of moves for moves in a time,
// milliseconds per move for an increment. The base time and second period are milliseconds.
void setClock(tag_PLAYER& player, std::uint32_t code, std::uint32_t base, std::uint32_t third, std::uint32_t secondPeriod) {
  player.clockType = code;
  player.clockTime = base;
  player.clockMoves = third;
  player.clockTime2 = secondPeriod;
}

// Both players' clock words from the settings' time control.
void setClocksFromSettings(tag_GAME& parameters) {
  const RatedTimeControls& times = ratedTimeControls();
  for (tag_PLAYER* player : {&parameters.white, &parameters.black}) {
    switch (g_rRated.timeType) {
      case ratedtime::kMovesInMinutes:
        setClock(*player, clockkind::kMovesInTimeAlt, times.minutesPerMoves * kMillisecondsPerMinute, times.moves,
                 times.suddenDeathMinutes * kMillisecondsPerMinute);
        break;
      case ratedtime::kFischer:
        setClock(*player, clockkind::kIncrement, times.fischerMinutes * kMillisecondsPerMinute,
                 times.fischerBonus * 1000, 0);
        break;
      case ratedtime::kHourglass:
        setClock(*player, clockkind::kHourglass, times.hourglassSeconds * 1000, 0, 0);
        break;
      // Minutes per game lands here, and so does any unlisted time type, so both players get a
      // clock in every case.
      default:
        setClock(*player, clockkind::kWholeGameAlt, times.minutes * kMillisecondsPerMinute, 0, 0);
        break;
    }
  }
}

void setPerson(tag_PLAYER& player, const _USER_PROFILE& profile) {
  copyTextField(player.name, profile.name);
  player.type = kPlayerHuman;
  player.personality = nullptr;
  // The rating is copied into the seat, so a game carries the ratings it was started with. Scoring
  // and resuming read the opponent's rating from the seat, not from a fresh lookup.
  ratedPlayerRating(player) = static_cast<std::uint32_t>(profile.rating);
  player.hideName = 0;
}

void setPersonality(tag_PLAYER& player, const std::string& name, std::int32_t rating, std::int32_t hidden) {
  copyTextField(player.name, name);
  player.type = kPlayerComputer;
  player.personality = nullptr;
  ratedPlayerRating(player) = static_cast<std::uint32_t>(rating);
  player.hideName = hidden != 0 ? 1 : 0;
}

// What every start of a rated game does once the room's game is replaced:
// the board without hook shows the user's colour at the bottom, the move
// list cannot navigate, no cheats, no spoken instruction.
void prepareRoomForRatedGame(int room, bool userIsWhite) {
  PlayerServices& services = playerServices();
  services.setTournamentBoardHook(false);
  services.enableMoveListNavigation(false);
  if (room == roommode::kKids) services.enableKidsCheats(false);
  services.showColourAtBottom(userIsWhite ? 0x10 : 0x20);
  gameServices().stopSpokenInstruction();
}

// The shown name of a seat: the generic name for a hidden opponent.
std::string shownName(const tag_PLAYER& player) {
  return player.hideName != 0 ? playerText(ratedstring::kHiddenOpponent) : std::string(player.name);
}

// Zero counts as a gain and becomes "+0"; 12 becomes "+12" and -7 becomes "-7".
std::string signedText(int change) {
  return std::string(1, change < 0 ? '-' : '+') + std::to_string(std::abs(change));
}

// The first name has no number: k = 1 gives "base.QVG" and k = 3 gives "base (3).QVG".
std::string adjournedPath(const std::string& folder, const std::string& base, int k) {
  if (k < 2) return folder + "\\" + base + kAdjournedExtension;
  return folder + "\\" + base + " (" + std::to_string(k) + ")" + kAdjournedExtension;
}

bool fileExists(const std::string& path) { return gameFileSize(path) >= 0; }

// Month, day and two-digit year come first, so 5 March 2024 begins "03/05/24". Such texts do not
// sort by date across years.
std::string universalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", utc.tm_mon + 1, utc.tm_mday, utc.tm_year % 100,
                utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

// The line of a rating change: gained (firstId), lost (firstId + 1) or
// unchanged (firstId + 2), naming who first when a name is given.
std::string ratingLine(int firstId, const std::string& who, int change, int rating) {
  std::vector<std::string> arguments;
  if (!who.empty()) arguments.push_back(who);
  // An unchanged rating has no amount to name, so the rating moves up one place in the arguments.
  // The "unchanged" strings must be worded for that shorter list.
  if (change != 0) arguments.push_back(std::to_string(std::abs(change)));
  arguments.push_back(std::to_string(rating));
  // With firstId 110, a change of 12 picks string 110, -5 picks 111 and 0 picks 112.
  return playerTextFormatted(firstId + (change > 0 ? 0 : change < 0 ? 1 : 2), arguments);
}

// The counter of the outcome for a colour (classcount).
int classCounter(int outcome, bool white) {
  // Relies on each colour's three counters standing together in the order win, loss, draw.
  const int base = white ? classcount::kWinsAsWhite : classcount::kWinsAsBlack;
  switch (outcome) {
    case ratedoutcome::kWin: return base;
    case ratedoutcome::kLoss: return base + 1;
    default: return base + 2;
  }
}

// The number of games played in the class is not stored but summed from the counters. The new game
// must therefore be counted after CalcNewRating has run, or it would weigh as one game too many.
// Returns the signed change.
int updateClassRecord(TimeClassRecord& record, std::uint32_t opponentRating, int outcome, bool white) {
  std::uint32_t played = 0;
  for (std::int32_t counter : record.counters) played += static_cast<std::uint32_t>(std::max(counter, 0));
  const std::int32_t before = record.rating;
  const auto after = static_cast<std::int32_t>(
      CalcNewRating(static_cast<std::uint32_t>(std::max(before, 0)), opponentRating, played, kLargestK, outcome));
  // The best rating's date moves on a strictly higher rating; equalling the record keeps the
  // earlier date.
  if (after > record.bestRating) {
    record.bestRating = after;
    copyTextField(record.bestDate, universalTimeNow());
  }
  record.rating = after;
  ++record.counters[classCounter(outcome, white)];
  return after - before;
}

// Counts the outcome against the opponent; true when it was the first win.
bool countAgainstOpponent(_USER_PROFILE& profile, const std::string& opponent, int outcome) {
  // Opponents are matched by exact name, case included, so a different spelling starts a new
  // record.
  auto record = std::find_if(profile.opponents.begin(), profile.opponents.end(),
                             [&](const RatedOpponentRecord& r) { return opponent == r.name; });
  if (record == profile.opponents.end()) {
    RatedOpponentRecord added{};
    profile.opponents.push_back(added);
    // push_back may move the vector's storage, so the iterator is taken again from the new end.
    record = profile.opponents.end() - 1;
  }
  copyTextField(record->name, opponent);
  // True at the moment the count goes from 0 to 1; later wins, losses and draws give false. The
  // kids' room uses this to count each beaten opponent once.
  if (outcome == ratedoutcome::kWin) return ++record->wins == 1;
  if (outcome == ratedoutcome::kLoss) ++record->losses;
  else ++record->draws;
  return false;
}

// The script file is read whole, one key is set and the file is written back. Game 3 stores its
// raw result code under section "Game3", key "Result".
void writeScriptResult(const tag_GAME& game) {
  GameIniFile script(playerServices().tournamentScriptFile());
  script.set("Game" + std::to_string(game.scriptGame), "Result", std::to_string(game.result));
  if (!script.write()) gameServices().reportError(gamestring::kFileNotWrittenCompletely, playerServices().tournamentScriptFile());
}

void appendPGNCopy(tag_GAME* game, const _USER_PROFILE& user) {
  // The event is set on the game itself before the export, so the exported text carries it and the
  // game in memory keeps it afterwards.
  setGameInfoEvent(game, playerText(ratedstring::kRatedEvent).c_str());
  const std::string path =
      playerServices().userFolder() + "\\" + user.name + "'s " + playerText(ratedstring::kPGNCopyWord) + ".PGN";
  const int written = ExportPGNToFile(path.c_str(), game, 1, kAnnotationNone);
  // The export's failure code doubles as the number of the message to show.
  if (written != kPGNExportDone) gameServices().reportError(written, path);
}

// The clock of a script, checked: false, after saying why, when it cannot
// be played.
bool scriptClock(const GameIniFile& script, std::uint32_t& code, std::uint32_t& base, std::uint32_t& third,
                 std::uint32_t& secondPeriod) {
  // The largest values are 71,000 × 60,000 = 4,260,000,000 milliseconds, just below the
  // 4,294,967,296 values of 32 bits. The bonus limit of 71,000 × 60 seconds gives the same
  // product.
  constexpr int kLargestMinutes = 71000;  // a day is 1,440 minutes; this keeps milliseconds in 32 bits
  // Every key has a fallback, so a script without a time control gives ten minutes for the whole
  // game: a base of 600,000 milliseconds.
  const int type = script.number(kScriptSection, "TimeType", static_cast<int>(clockkind::kWholeGameAlt));
  const int minutes = script.number(kScriptSection, "BaseTime", 10);
  const int bonus = script.number(kScriptSection, "BonusTime", 0);
  const int suddenDeath = script.number(kScriptSection, "SuddenDeathMinutes", 0);
  // Stays empty while the checks pass. The else-if chain stops at the first bad key, and the
  // message quotes that key with its value. A clock without limit is refused too.
  std::string fault;
  if (type < 0 || type >= static_cast<int>(clockkind::kNoLimit)) fault = "TimeType=" + std::to_string(type);
  else if (minutes < 1 || minutes > kLargestMinutes) fault = "BaseTime=" + std::to_string(minutes);
  else if (bonus < 0 || bonus > kLargestMinutes * 60) fault = "BonusTime=" + std::to_string(bonus);
  else if (suddenDeath < 0 || suddenDeath > kLargestMinutes) fault = "SuddenDeathMinutes=" + std::to_string(suddenDeath);
  else if (type <= static_cast<int>(clockkind::kMovesInTimeAlt) && bonus == 0) fault = "BonusTime=0";
  if (!fault.empty()) {
    tell(playerTextFormatted(ratedstring::kScriptTimeControlRefused, fault));
    return false;
  }
  // The outputs are written after all checks, so a refused script leaves the caller's values
  // untouched.
  code = static_cast<std::uint32_t>(type);
  base = static_cast<std::uint32_t>(minutes) * kMillisecondsPerMinute;
  third = static_cast<std::uint32_t>(bonus) * 1000;
  secondPeriod = static_cast<std::uint32_t>(suddenDeath) * kMillisecondsPerMinute;
  return true;
}

std::string scriptPlayer(const GameIniFile& script, int n, const char* key, const char* fallback) {
  // Names are cut to 31 characters, so a longer one is looked up and seated under its first 31.
  return script.text("Game" + std::to_string(n), key, fallback).substr(0, 31);
}

}  // namespace

// One object for the whole program, created at the first call. Callers get a reference, so what
// they change is what setClocksFromSettings uses for the next game.
RatedTimeControls& ratedTimeControls() {
  static RatedTimeControls controls;
  return controls;
}

// Written by UpdateRatings and read by overallChange when a game outside a tournament ends. The
// values stay until the next UpdateRatings, whichever opponent that was for.
ExpectedRatingChanges& expectedRatingChanges() {
  static ExpectedRatingChanges changes;
  return changes;
}

// Below 20 games the rating is a running average in which each game counts as the opponent's
// rating plus 400 for a win, minus 400 for a loss, or unchanged for a draw. With 1200 after 9
// games, beating 1400 gives (10,800 + 1,800) / 10 = 1260. From 20 games on the Elo formula
// applies: a win between equals at 1500 gives 1500 + 32 × 0.5 = 1516.
std::uint32_t CalcNewRating(std::uint32_t oldRating, std::uint32_t opponentRating, std::uint32_t gamesPlayed,
                            std::uint32_t k, int outcome) {
  // A valid outcome yields at least 1, so 0 marks a bad outcome. The test relies on loss and draw
  // being the lowest and highest outcome codes.
  if (outcome < ratedoutcome::kLoss || outcome > ratedoutcome::kDraw) return 0;
  const double score = outcome == ratedoutcome::kWin ? 1.0 : outcome == ratedoutcome::kLoss ? 0.0 : 0.5;
  const double rating = oldRating;
  const double opponent = opponentRating;
  const double games = gamesPlayed;
  double result = 0;
  if (gamesPlayed >= kEloGames) {
    // The factor 0.0025 is 1/400: an opponent 400 points stronger makes the expected score 1/11.
    const double expected = 1.0 / (1.0 + std::pow(10.0, (opponent - rating) * 0.0025));
    result = std::fma(1.6 * std::min(k, kLargestK), score - expected, rating);
  } else {
    result = (rating * games + opponent + 400.0 * (2.0 * score - 1.0)) / (games + 1.0);
  }
  // The average can fall below zero: a first game lost to a 300 player gives -100, which becomes
  // 1.
  if (result < 1.0) return 1;
  // Fractions are dropped, which rounds gains down and losses up. At 1500 against 1600, a win
  // gives 1520.48, so +20, and a loss gives 1488.48, so -12.
  return static_cast<std::uint32_t>(std::min(std::trunc(result), 4294967295.0));
}

// Sorts a clock into class 0, 1 or 2 by the seconds one player has for 40 moves. The result
// indexes the profile's class records and the class names, so it must stay within 0 to 2.
int ratedTimeClass(std::uint32_t code, std::uint32_t baseMilliseconds, std::uint32_t third) {
  constexpr std::uint64_t kMovesJudged = 40;
  const std::uint64_t baseSeconds = baseMilliseconds / 1000;
  std::uint64_t seconds = 0;
  switch (code) {
    case clockkind::kMovesInTime:
    // Scales the period to 40 moves: 60 moves in 90 minutes is 5400 × 40 / 60 = 3600 seconds. A
    // zero move count skips the division and judges the base time alone.
    case clockkind::kMovesInTimeAlt: seconds = third == 0 ? baseSeconds : baseSeconds * kMovesJudged / third; break;
    case clockkind::kFixedPerMove: seconds = baseSeconds * kMovesJudged; break;
    case clockkind::kWholeGame:
    case clockkind::kWholeGameAlt: seconds = baseSeconds; break;
    // Dividing milliseconds by 25 equals 40 moves' worth in seconds. Three minutes with a 2-second
    // bonus is 180 + 2000 / 25 = 260, class 1.
    case clockkind::kIncrement: seconds = baseSeconds + third / 25; break;
    // The same shortcut on the base time: a 10-second hourglass counts as 400 seconds.
    case clockkind::kHourglass: seconds = baseMilliseconds / 25; break;
    default: return 2;  // no limit: a standard game
  }
  // Up to 180 seconds is class 0, 181 to 900 is class 1 and anything longer is class 2, so a
  // three-minute game without bonus is still class 0.
  if (seconds < 181) return 0;
  return seconds < 901 ? 1 : 2;
}

void resetDefaultRatedGame() {
  g_rRated = RatedGameSettings{};
  g_rRated.timeType = ratedtime::kMinutesPerGame;
  g_rRated.colour = ratedcolour::kWhite;
}

// Works out in advance what a win, loss or draw would do to the user's overall rating, and stores
// the amounts for scoring as well as returning them as texts in the order win, loss, draw. An
// opponentRating of 0 means it is looked up by the name in g_rRated.
std::vector<std::string> UpdateRatings(bool hide, int opponentRating) {
  const _USER_PROFILE* profile = playerServices().currentUserProfile();
  const std::uint32_t rating = profile != nullptr ? static_cast<std::uint32_t>(std::max(profile->rating, 0)) : 0;
  // Games are counted here from the records against opponents, not from ratedGames, and this count
  // chooses the formula in CalcNewRating.
  std::uint32_t played = 0;
  if (profile != nullptr)
    for (const RatedOpponentRecord& record : profile->opponents)
      played += static_cast<std::uint32_t>(std::max(record.wins + record.losses + record.draws, 0));
  if (opponentRating == 0) opponentRating = getPlayerRating(g_rRated.opponentName, true);
  g_rRated.opponentRating = opponentRating;
  // The subtraction is done in 64 signed bits because a loss is negative. A loss can also be a
  // gain for a new player: rating 0 and no games, beaten by 1000, gives +600.
  const auto change = [&](int outcome) {
    return static_cast<int>(
        static_cast<std::int64_t>(CalcNewRating(rating, static_cast<std::uint32_t>(std::max(opponentRating, 0)),
                                                played, kLargestK, outcome)) - rating);
  };
  ExpectedRatingChanges& changes = expectedRatingChanges();
  changes.loss = change(ratedoutcome::kLoss);
  changes.win = change(ratedoutcome::kWin);
  changes.draw = change(ratedoutcome::kDraw);
  // Hiding affects the texts alone; the real amounts are already stored and will be applied when
  // the game ends.
  if (hide) return {"???", "???", "???"};
  return {signedText(changes.win), signedText(changes.loss), signedText(changes.draw)};
}

// Lists the opponents offered for the room and user. A provisional player sees no one more than
// 400 points above his rating: at 900, an opponent of 1300 is listed and one of 1301 is not. A
// missing profile counts as provisional with rating 0.
std::vector<PersonalityListEntry> ratedGameOpponents() {
  constexpr std::uint32_t kChildrenAgeGroups = 8;
  constexpr int kProvisionalReach = 400;
  const _USER_PROFILE* profile = playerServices().currentUserProfile();
  const bool provisional = profile == nullptr || profile->ratedGames < static_cast<std::int32_t>(kEloGames);
  const int reach = (profile != nullptr ? profile->rating : 0) + kProvisionalReach;
  const bool kidsRoom = gameServices().roomMode() == roommode::kKids;
  std::vector<PersonalityListEntry> entries;
  forEachPersonalityFile([&](const std::string& name, const tag_PERSONALITY& record) {
    // Names with the teacher-child mark keep their stored rating; the others are listed with a
    // rating adjusted for this computer, which can differ from what getPlayerRating returns.
    const int rating = name.find(kTeacherChildMark) != std::string::npos ? record.rating
                                                                         : getPersonalityRatingAdjustedForCPU(&record);
    if (provisional && rating > reach) return false;
    if (kidsRoom && record.ageGroups < kChildrenAgeGroups) return false;
    if (!kidsRoom && name.find(kKidsFallbackPersonality) != std::string::npos) return false;
    PersonalityListEntry entry{};
    copyTextField(entry.name, name);
    entry.type = record.type;
    entry.rating = rating;
    entries.push_back(entry);
    return true;
  });
  std::sort(entries.begin(), entries.end(), comparePers);
  return entries;
}

std::string ratedOpponentText(const PersonalityListEntry& entry) {
  if (entry.type == kPersonalityGrandmaster) return entry.name;
  return std::string(entry.name) + " (" + std::to_string(entry.rating) + ")";
}

// Undoes ratedOpponentText by cutting at the last bracket, so "Ann (B) (1500)" gives "Ann (B)". A
// text without a bracket, as made for grandmasters, comes back whole.
std::string ratedOpponentName(const std::string& text) {
  const std::size_t bracket = text.rfind('(');
  if (bracket == std::string::npos) return text;
  std::string name = text.substr(0, bracket);
  if (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// Draws among opponents within 200 points of the user, limits excluded: 1500 allows 1301 to 1699.
// Below 500 the window is fixed at 301 to 699, and from 2501 at 2301 to 2699. If it is empty, the
// nearest rating is taken.
std::string drawRandomRatedOpponent(const std::vector<PersonalityListEntry>& entries, int userRating, int& rating) {
  int lowest = userRating - 200, highest = userRating + 200;
  if (userRating < 500) lowest = 300, highest = 700;
  else if (userRating >= 2501) lowest = 2300, highest = 2700;
  std::vector<const PersonalityListEntry*> inside;
  const PersonalityListEntry* nearest = nullptr;
  for (const PersonalityListEntry& entry : entries) {
    if (entry.type != kPersonalityGrandmaster && entry.type != kPersonalityCharacter) continue;
    if (entry.rating > lowest && entry.rating < highest) inside.push_back(&entry);
    // The strict comparison keeps the first entry when two are equally near, so the fallback
    // depends on the order of the list.
    if (nearest == nullptr || std::abs(entry.rating - userRating) < std::abs(nearest->rating - userRating)) nearest = &entry;
  }
  const PersonalityListEntry* chosen = nearest;
  if (!inside.empty()) {
    const int drawn = playerServices().randomNumber(static_cast<int>(inside.size()));
    // The clamp keeps the index inside the vector whatever number the service returns.
    chosen = inside[static_cast<std::size_t>(std::clamp(drawn, 0, static_cast<int>(inside.size()) - 1))];
  }
  // Reached when no entry is a grandmaster or a character, an empty list included.
  if (chosen == nullptr) {
    rating = getPlayerRating(kDefaultPersonalityName, true);
    return kDefaultPersonalityName;
  }
  rating = chosen->rating;
  return chosen->name;
}

// Everything is prepared in a local game, so a missing profile, the wrong room or a "no" returns 0
// with the room's game untouched. 1 means the new game is in the room.
int startRatedGameFromSettings() {
  PlayerServices& services = playerServices();
  const int room = gameServices().roomMode();
  const _USER_PROFILE* profile = services.currentUserProfile();
  if (profile == nullptr || !isRatedRoom(room)) return 0;
  tag_GAME parameters{};
  if (!services.fillRoomGameDefaults(room, parameters)) return 0;
  if (!askYes(ratedstring::kStartRatedGame)) return 0;
  setClocksFromSettings(parameters);
  bool userIsWhite = g_rRated.colour != ratedcolour::kBlack;
  // The lowest bit of the drawn number decides: odd gives the user White.
  if (g_rRated.colour == ratedcolour::kRandom) userIsWhite = (services.randomNumber(0x8000) & 1) != 0;
  setPerson(userIsWhite ? parameters.white : parameters.black, *profile);
  // The rating is taken from g_rRated as it stands and is not looked up here, so it must already
  // belong to the named opponent.
  setPersonality(userIsWhite ? parameters.black : parameters.white, g_rRated.opponentName, g_rRated.opponentRating,
                 g_rRated.hiddenOpponent);
  parameters.flags = kRatedGameFlags;
  gameInfoInit(&parameters);
  if (!services.replaceRoomGame(room, parameters)) return 0;
  prepareRoomForRatedGame(room, userIsWhite);
  return 1;
}

// Starts game n of the tournament script, with clock and players from the file instead of the
// settings. Returns 1 once the game is in the room and 0 if it was refused or could not be set up.
int doScriptedRatedGame(int n) {
  PlayerServices& services = playerServices();
  const int room = gameServices().roomMode();
  const _USER_PROFILE* profile = services.currentUserProfile();
  if (profile == nullptr || room == roommode::kNone) return 0;
  if (!askYes(ratedstring::kStartRatedGame)) return 0;
  const GameIniFile script(services.tournamentScriptFile());
  std::uint32_t code = 0, base = 0, third = 0, secondPeriod = 0;
  if (!scriptClock(script, code, base, third, secondPeriod)) return 0;
  const std::string white = scriptPlayer(script, n, "WhitePlayer", "USER");
  const std::string black = scriptPlayer(script, n, "BlackPlayer", kDefaultPersonalityName);
  // The user has White when WhitePlayer is exactly "USER". Any other name there becomes the
  // opponent, and the user takes Black whatever BlackPlayer says.
  const bool userIsWhite = white == "USER";
  const std::string opponent = userIsWhite ? black : white;
  copyTextField(g_rRated.opponentName, opponent);
  // A script started outside the tournament room is played in the kids' room.
  const int playingRoom = room == roommode::kTournament ? roommode::kTournament : roommode::kKids;
  tag_GAME parameters{};
  if (!services.fillRoomGameDefaults(playingRoom, parameters)) return 0;
  setClock(parameters.white, code, base, third, secondPeriod);
  setClock(parameters.black, code, base, third, secondPeriod);
  setPerson(userIsWhite ? parameters.white : parameters.black, *profile);
  setPersonality(userIsWhite ? parameters.black : parameters.white, opponent, getPlayerRating(opponent.c_str(), true), 0);
  parameters.flags = kRatedGameFlags;
  gameInfoInit(&parameters);
  parameters.scriptGame = static_cast<std::uint32_t>(n);
  if (!services.replaceRoomGame(playingRoom, parameters)) return 0;
  // The game number is set on the game now in the room as well, because writeScriptResult reads it
  // from there to find the section for the result.
  if (tag_GAME* game = getGameInRoom(static_cast<std::uint32_t>(playingRoom))) game->scriptGame = static_cast<std::uint32_t>(n);
  prepareRoomForRatedGame(playingRoom, userIsWhite);
  return 1;
}

// Ends the current game without a result and saves it under a name built from the players and the
// date. Returns 1 when it was saved; resumeAdjournedRatedGame turns the result back to "in
// progress".
int doAdjournRatedGame() {
  tag_GAME* game = getCurrentGame();
  const std::string folder = playerServices().adjournedGamesFolder();
  if (game == nullptr || folder.empty()) return 0;
  gameHandleGameOver(game, gamestatus::kNoResult);
  // Uses the shown names, so a hidden opponent is not given away by the file name.
  const std::string base = playerTextFormatted(ratedstring::kAdjournedName, shownName(game->white),
                                               shownName(game->black), getGameInfoDate(game));
  std::string path = adjournedPath(folder, base, 1);
  // Looks for the first unused name, so an earlier game of the same players and date is not
  // overwritten: with "X.QVG" and "X (2).QVG" present, it stops at "X (3).QVG".
  for (int k = 2; fileExists(path); ++k) path = adjournedPath(folder, base, k);
  if (gameSave(path.c_str(), game) != 1) return 0;
  tell(playerText(ratedstring::kAdjourned));
  playerServices().enableMoveListNavigation(true);
  playerServices().setTournamentBoardHook(true);
  return 1;
}

// 1 means the user must stay in the game, 0 that he may leave. A "no" to adjourning and a failed
// save both give 1, so a running rated game is not dropped without being stored.
int DoNotAbortRatedGame() {
  const tag_GAME* game = getCurrentGame();
  if (game == nullptr || game->result != gamestatus::kInProgress || (game->flags & gameflag::kRated) == 0) return 0;
  if (!askYes(ratedstring::kAdjournBeforeLeaving)) return 1;
  return doAdjournRatedGame() == 1 ? 0 : 1;
}

std::vector<std::string> adjournedRatedGames() {
  std::vector<std::string> names;
  std::error_code error;
  const std::string folder = gameHostPath(playerServices().adjournedGamesFolder());
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception, and the user is told there are no games.
  for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = file.path().filename().string();
    if (name.empty() || name[0] == '.' || file.is_directory(error)) continue;
    // The size test drops names with nothing before the extension; the comparison ignores case, so
    // ".qvg" files are listed too.
    if (name.size() <= 4 || strcasecmp(name.c_str() + name.size() - 4, kAdjournedExtension) != 0) continue;
    names.push_back(CString(name.substr(0, name.size() - 4).c_str(), -1, kCFStringEncodingUTF8).GetNarrow());
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) tell(playerText(ratedstring::kNoAdjournedGames));
  return names;
}

int resumeAdjournedRatedGame(const std::string& name) {
  PlayerServices& services = playerServices();
  const int room = gameServices().roomMode();
  if (!isRatedRoom(room) || name.empty()) return 0;
  const std::string path = services.adjournedGamesFolder() + "\\" + name + kAdjournedExtension;
  tag_GAME* loaded = gameLoad(path.c_str());
  if (loaded == nullptr) return 0;
  // The saved game was ended by the adjournment, so its flags and result are set back to those of
  // a running rated game before it goes to the room.
  loaded->flags = kRatedGameFlags;
  loaded->result = gamestatus::kInProgress;
  const bool replaced = services.replaceRoomGame(room, *loaded);
  tag_PLAYER& personalitySide = loaded->white.type == kPlayerComputer ? loaded->white : loaded->black;
  // Must be read before gameDestroy, since personalitySide refers into the loaded game.
  const int opponentRating = static_cast<int>(ratedPlayerRating(personalitySide));
  gameDestroy(loaded);
  if (!replaced) return 0;
  // Only now is the game safe in the room: its file may go.
  std::error_code error;
  std::filesystem::remove(gameHostPath(path), error);
  // The stored changes may belong to another opponent by now; they are worked out again from the
  // rating saved with this game.
  UpdateRatings(false, opponentRating);
  services.setTournamentBoardHook(false);
  services.enableMoveListNavigation(false);
  return 1;
}

// Gives 0 for a null name and for a player who cannot be loaded. For a personality it is the
// stored rating, without the adjustment for the computer.
int getPlayerRating(const char* name, bool personality) {
  if (name == nullptr) return 0;
  if (personality) {
    tag_PERSONALITY* record = nullptr;
    const int loaded = loadPersonality(name, &record);
    // The rating is copied out before the record is released on the next line.
    const int rating = loaded == 1 ? record->rating : 0;
    freePersonality(record);
    return rating;
  }
  const _USER_PROFILE* current = playerServices().currentUserProfile();
  // The user's profile in memory is preferred to the stored one, so changes not yet saved are
  // seen.
  if (current != nullptr && std::strcmp(current->name, name) == 0) return current->rating;
  _USER_PROFILE profile{};
  return playerServices().loadUserProfile(name, profile) ? profile.rating : 0;
}

namespace {

// One finished game as the profile sees it.
struct RatedGameView {
  // Points to the user's own profile or to the one the caller of viewOf passed in as loaded, which
  // must therefore outlive the view.
  _USER_PROFILE* profile = nullptr;
  bool loadedProfile = false;  // loaded for this call, not the user's own
  tag_PLAYER* player = nullptr;
  tag_PLAYER* opponent = nullptr;
  bool playerIsWhite = true;
  int outcome = ratedoutcome::kDraw;
};

std::string resultLine(const RatedGameView& view, bool tournament) {
  if (tournament) {
    // The tournament strings run in the order won, lost, drew, so they are reached by offset; the
    // other three have a different order and are named one by one.
    const int id = view.outcome == ratedoutcome::kWin    ? ratedstring::kPlayerWon
                   : view.outcome == ratedoutcome::kLoss ? ratedstring::kPlayerWon + 1
                                                         : ratedstring::kPlayerWon + 2;
    return playerTextFormatted(id, view.player->name, shownName(*view.opponent));
  }
  const int id = view.outcome == ratedoutcome::kWin    ? ratedstring::kWonAgainst
                 : view.outcome == ratedoutcome::kLoss ? ratedstring::kLostAgainst
                                                       : ratedstring::kDrawAgainst;
  return playerTextFormatted(id, shownName(*view.opponent));
}

// Outside tournaments the amounts prepared by UpdateRatings are applied as they are. In a
// tournament the change is worked out now, from the rating in the opponent's seat.
int overallChange(const RatedGameView& view, bool tournament) {
  if (!tournament) {
    const ExpectedRatingChanges& changes = expectedRatingChanges();
    return view.outcome == ratedoutcome::kWin ? changes.win : view.outcome == ratedoutcome::kLoss ? changes.loss : changes.draw;
  }
  std::uint32_t k = kLargestK;
  if (view.opponent->type != kPlayerComputer) {
    _USER_PROFILE opponentProfile{};
    const _USER_PROFILE* current = playerServices().currentUserProfile();
    // Against a human, the opponent's rated games serve as k, so a newcomer's result moves an
    // established rating less: 5 games give a factor of 1.6 × 5 = 8 instead of 32. An opponent
    // without a profile gives 0 and leaves such a rating unchanged.
    if (current != nullptr && std::strcmp(current->name, view.opponent->name) == 0) k = current->ratedGames;
    else k = playerServices().loadUserProfile(view.opponent->name, opponentProfile) ? opponentProfile.ratedGames : 0;
  }
  const auto rating = static_cast<std::uint32_t>(std::max(view.profile->rating, 0));
  return static_cast<int>(static_cast<std::int64_t>(CalcNewRating(rating, ratedPlayerRating(*view.opponent),
                                                                  static_cast<std::uint32_t>(view.profile->ratedGames),
                                                                  k, view.outcome)) - rating);
}

// Fills the view for one player: outside tournaments the human's side, otherwise White for side 1
// and Black for any other value. False when there is no profile to change or the result names
// neither a winner nor a draw; the view must not be recorded then.
bool viewOf(tag_GAME* game, int tournament, int side, RatedGameView& view, _USER_PROFILE& loaded) {
  _USER_PROFILE* current = playerServices().currentUserProfile();
  if (tournament == 0) {
    view.profile = current;
    view.playerIsWhite = game->white.type == kPlayerHuman;
  } else {
    view.playerIsWhite = side == 1;
    const char* name = view.playerIsWhite ? game->white.name : game->black.name;
    // When the player is the current user, the profile in memory is used, so the new rating shows
    // at once and no second copy can drift from it.
    if (current != nullptr && std::strcmp(current->name, name) == 0) {
      view.profile = current;
    } else if (playerServices().loadUserProfile(name, loaded)) {
      view.profile = &loaded;
      view.loadedProfile = true;
    }
  }
  view.player = view.playerIsWhite ? &game->white : &game->black;
  view.opponent = view.playerIsWhite ? &game->black : &game->white;
  const Winner winner = winnerOf(game->result);
  view.outcome = outcomeFor(winner, view.playerIsWhite);
  return view.profile != nullptr && winner != Winner::kUnknown;
}

// Called before rateOverall, so the certificate is printed from a profile that still holds the
// rating and game count from before this game.
void offerCertificate(const RatedGameView& view) {
  if (view.outcome != ratedoutcome::kWin || std::strcmp(view.opponent->name, kDefaultPersonalityName) != 0) return;
  if (gameServices().roomMode() != roommode::kTournament || !playerServices().printingAvailable()) return;
  if (askYes(ratedstring::kPrintCertificate)) playerServices().printCertificate(*view.profile);
}

// The profile's rating and count of rated games after the game: the
// result, rating and provisional lines.
void rateOverall(const RatedGameView& view, bool tournament, std::vector<std::string>& lines) {
  _USER_PROFILE& profile = *view.profile;
  // Must come before ratedGames is raised, because the tournament calculation uses the count of
  // earlier games.
  const int change = overallChange(view, tournament);
  profile.rating += change;
  lines.push_back(tournament ? ratingLine(ratedstring::kPlayerRatingGained, profile.name, change, profile.rating)
                             : ratingLine(ratedstring::kRatingGained, "", change, profile.rating));
  ++profile.ratedGames;
  // Tested after the count went up, so the 19th game still shows the provisional line and the 20th
  // does not. The next game is then the first with the Elo formula.
  if (profile.ratedGames < static_cast<std::int32_t>(kEloGames))
    lines.push_back(playerTextFormatted(ratedstring::kProvisional, std::to_string(profile.ratedGames),
                                        std::to_string(kEloGames)));
}

// The game's time class and the record against the opponent; the class
// line.
void rateClassAndOpponent(const RatedGameView& view, const tag_GAME& game, bool tournament, bool kidsRoom,
                          std::vector<std::string>& lines) {
  _USER_PROFILE& profile = *view.profile;
  // White's clock stands for both, since the start functions give the two players the same time
  // control.
  const int timeClass = ratedTimeClass(game.white.clockType, game.white.clockTime, game.white.clockMoves);
  TimeClassRecord& record = profile.classes[timeClass];
  const int classChange = updateClassRecord(record, ratedPlayerRating(*view.opponent), view.outcome, view.playerIsWhite);
  const bool firstWin = countAgainstOpponent(profile, view.opponent->name, view.outcome);
  if (kidsRoom && firstWin && view.opponent->type == kPlayerComputer) ++profile.kidsPersonalitiesBeaten;
  lines.push_back(ratingLine(tournament ? ratedstring::kPlayerClassRatingGained : ratedstring::kClassRatingGained,
                             playerText(ratedstring::kClassNames + timeClass), classChange, record.rating));
}

// Applies the finished game to the profile and then stores, exports and shows it. The lines are
// collected on the way and shown together at the end. A failed save is reported but does not stop
// the remaining steps.
void recordRatedGame(tag_GAME* game, const RatedGameView& view, bool tournament, bool kidsRoom) {
  PlayerServices& services = playerServices();
  std::vector<std::string> lines{resultLine(view, tournament)};
  if (!tournament) offerCertificate(view);
  rateOverall(view, tournament, lines);
  rateClassAndOpponent(view, *game, tournament, kidsRoom, lines);
  if (!services.saveUserProfile(*view.profile))
    gameServices().reportError(gamestring::kFileNotWrittenCompletely, view.profile->name);
  const _USER_PROFILE* user = services.currentUserProfile();
  // The copy goes to the current user's file even when the rated profile is another player's; that
  // player's name is used when no user is set.
  appendPGNCopy(game, user != nullptr ? *user : *view.profile);
  if (kidsRoom) {
    // Replaces the whole flag word before the change is announced, so listeners already see the
    // game with its new flags.
    game->flags = kKidsRatedGameDone;
    gameServices().notifyGameChanged(gamechange::kResumed, game);
  }
  services.refreshStatistics();
  std::string text;
  // The line break goes before each line but the first, so the text does not end with an empty
  // line.
  for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
  tell(text);
}

}  // namespace

void ShowRatedGameResults(tag_GAME* game, int tournament, int side) {
  if (game == nullptr) return;
  PlayerServices& services = playerServices();
  services.setTournamentBoardHook(true);
  RatedGameView view;
  // Declared here because the view may point into it until recordRatedGame has finished.
  _USER_PROFILE loaded{};
  const bool known = viewOf(game, tournament, side, view, loaded);
  // Stands outside the known test, so the script gets the result code even when no profile can be
  // rated.
  if (services.roomRunsScript()) writeScriptResult(*game);
  const bool kidsRoom = gameServices().roomMode() == roommode::kKids;
  if (known) recordRatedGame(game, view, tournament != 0, kidsRoom);
  if (kidsRoom) {
    services.enableKidsCheats(true);
    services.setTournamentBoardHook(false);
  }
  services.enableMoveListNavigation(true);
  // Comes last, when the finished game is recorded and the room's controls are restored; the next
  // game's start sets those controls anew.
  if (services.roomRunsScript()) services.startNextScriptedGame();
}

// The game flow calls this when a rated game has ended and its sounds
// have played.
void GameServices::showRatedGameResults(tag_GAME* game) { ShowRatedGameResults(game, 0, -1); }
