// Rated play: the rating formula, the settings of the next rated game and
// its start (from the settings or from the tournament room's test
// script), adjourning and resuming rated games, players' ratings, and what
// a finished rated game changes in the user's profile: his rating, the
// rating of the game's time class, his record against the opponent, the
// script's result line and a PGN copy of the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game_record.h"
#include "personality_list.h"
#include "user_profile.h"

// Outcomes of CalcNewRating.
namespace ratedoutcome {
inline constexpr int kLoss = 0;
inline constexpr int kWin = 1;
inline constexpr int kDraw = 2;
}  // namespace ratedoutcome

// Time types of the settings.
namespace ratedtime {
inline constexpr std::int32_t kMinutesPerGame = 0;
inline constexpr std::int32_t kMovesInMinutes = 1;
inline constexpr std::int32_t kFischer = 2;
inline constexpr std::int32_t kHourglass = 3;
}  // namespace ratedtime

// Colours of the settings: the user's side.
namespace ratedcolour {
inline constexpr std::int32_t kBlack = 0;
inline constexpr std::int32_t kWhite = 1;
inline constexpr std::int32_t kRandom = 2;
}  // namespace ratedcolour

struct RatedGameSettings {
  std::int32_t timeType;
  std::int32_t colour;
  char opponentName[260];
  std::int32_t opponentRating;  // used for the expected changes
  std::int32_t randomOpponent;
  std::int32_t hiddenOpponent;  // the opponent's name is withheld
};
extern RatedGameSettings g_rRated;

// The time-control values, kept between uses.
struct RatedTimeControls {
  int minutes = 10;
  int moves = 40;
  int minutesPerMoves = 40;
  int suddenDeathMinutes = 40;  // 0: none
  int fischerMinutes = 5;
  int fischerBonus = 3;  // seconds per move
  int hourglassSeconds = 30;
};
RatedTimeControls& ratedTimeControls();

// The change of the user's rating for each outcome against the opponent.
struct ExpectedRatingChanges {
  int win = 0;
  int loss = 0;
  int draw = 0;
};
ExpectedRatingChanges& expectedRatingChanges();

// A player's rating in a game (the seat's otherwise unused word).
inline std::uint32_t& ratedPlayerRating(tag_PLAYER& player) { return player.userData; }

// The new rating after one game; 0 for an outcome other than
// ratedoutcome's; at least 1 otherwise.
std::uint32_t CalcNewRating(std::uint32_t oldRating, std::uint32_t opponentRating, std::uint32_t gamesPlayed,
                            std::uint32_t k, int outcome);

// The time class (0 blitz, 1 rapid, 2 standard) of a clock: its code, base
// time and third word (moves or increment in ms). A clock without moves
// per period, or without a limit, is judged by its whole time.
int ratedTimeClass(std::uint32_t code, std::uint32_t baseMilliseconds, std::uint32_t third);

void resetDefaultRatedGame();
// The expected changes against an opponent of that rating (0: the
// settings' opponent's rating from his file), which becomes the settings'
// opponent rating; the shown texts ("+16", "-16", or "???" when hidden)
// are returned win, loss, draw.
std::vector<std::string> UpdateRatings(bool hide, int opponentRating);

// The opponents the rated-game dialog offers: every personality (its
// rating corrected for this machine, except the teacher's children's),
// without those rated more than 400 above a user with fewer than 20 rated
// games, in the kids room only those with a children's age group and
// elsewhere not the kids room's fallback; sorted as the selection list.
std::vector<PersonalityListEntry> ratedGameOpponents();
// An entry as the list shows it ("Name", or "Name (1500)" for all but
// grandmasters), and the name in such a text.
std::string ratedOpponentText(const PersonalityListEntry& entry);
std::string ratedOpponentName(const std::string& text);
// A random opponent for a user of that rating: a grandmaster or fictional
// character rated strictly inside the window around the user's rating
// (300 to 700 below 500, 2,300 to 2,700 above 2,500, else 200 either
// side), each equally likely; without one, the nearest in rating; without
// any, the default personality. The opponent's rating goes into rating.
std::string drawRandomRatedOpponent(const std::vector<PersonalityListEntry>& entries, int userRating, int& rating);

// Starts a rated game from the settings in the visible room (tournament
// or kids room) after the user agreed (string 101): 1 when it started.
// The rated-game dialog runs first and fills the settings.
int startRatedGameFromSettings();
// Starts game n of the tournament room's test script; 1 when it started.
int doScriptedRatedGame(int n);
// Adjourns the current game into the adjourned-games folder; 1 when
// saved.
int doAdjournRatedGame();
// 1 when the caller must stay in the current rated game.
int DoNotAbortRatedGame();
// The adjourned games (file names without ".QVG"), for the list to choose
// from; empty, after message 176, when there is none.
std::vector<std::string> adjournedRatedGames();
// Resumes the adjourned game of that name (as the list gives it): 1 when
// it replaced the room's game, after which its file is deleted.
int resumeAdjournedRatedGame(const std::string& name);

// A personality's rating from its file (0 when it cannot be read), or a
// user's from his profile.
int getPlayerRating(const char* name, bool personality);

// Processes a finished rated game: without tournament mode for the
// logged-in user against the computer player, in tournament mode for the
// player on side (1 white, 0 black).
void ShowRatedGameResults(tag_GAME* game, int tournament, int side);
