/*
 * Takes a tournament from its creation through pairing, choosing, starting, scoring and adjourning
 * its games. TournPlay is the hub: it pairs a Swiss round when one is due, settles the next slot,
 * asks or announces, and puts the game into the room. TournGameResult scores the finished game,
 * saves the file and calls TournPlay again, which keeps the tournament moving. The shared state is
 * the room's tournament and the global GameOffset, the slot of the game chosen or running. Results
 * and adjournments are accepted while bGameInProgress is set, so the order in which it is set and
 * cleared matters throughout.
 */
#include "tournament_loop.h"

#include <cstdio>
#include <cstring>

#include "game_engine.h"
#include "game_files.h"
#include "game_flow.h"
#include "game_info.h"
#include "game_record.h"
#include "game_services.h"
#include "pgn_export.h"
#include "rated_play.h"
#include "swiss_pairing.h"
#include "tournament_file.h"
#include "tournament_room.h"

namespace {

// Message-box flags of the leave question: Yes and No, a question mark.
constexpr int kLeaveQuestionStyle = 36;

_TOURNAMENT& current() { return tournamentRoom().tournament(); }

// The format must take exactly two strings, the resource text and then the detail; the result is
// cut at 1023 characters.
std::string formatted(int id, const char* format, const std::string& detail) {
  char text[1024];
  std::snprintf(text, sizeof text, format, tournamentRoom().text(id).c_str(), detail.c_str());
  return text;
}

// The end of playing for now: the results shown, navigation back, no game
// running.
void stopPlaying(_TOURNAMENT& t) {
  TournamentRoomService& room = tournamentRoom();
  room.viewResults();
  room.enableNavigation(true);
  // A game adjourned through TournOver has bGameInProgress clear already, so its bAdjourned mark
  // survives here for TournRescheduleGames.
  if (t.bGameInProgress) t.bAdjourned = t.bGameInProgress = 0;
  room.setMenus();
}

std::string shownName(const _TOURNAMENT& t, const _TOURN_PLAYER& player) {
  // With hidden computers the announcement shows one common text for them, so the players cannot
  // tell which computer is next. The seats keep the real name and carry a hideName flag.
  if (t.bHideComputers && player.bComputer) return tournamentRoom().text(tourn::kStringHiddenComputer);
  return player.szName;
}

tag_PLAYER seatOf(const _TOURNAMENT& t, const _TOURN_PLAYER& entrant, bool white) {
  tag_PLAYER player{};
  std::snprintf(player.name, sizeof player.name, "%s", entrant.szName);
  player.role = white ? kRoleWhite : kRoleBlack;
  player.type = entrant.bComputer ? kPlayerComputer : kPlayerHuman;
  player.hideName = entrant.bComputer && t.bHideComputers ? 1 : 0;
  player.clockType = t.TimeControl.type;
  player.clockTime = t.TimeControl.time;
  player.clockMoves = t.TimeControl.moves;
  player.clockTime2 = t.TimeControl.time2;
  // The rating is looked up when the game is made, not taken from the nRating stored at the
  // tournament's creation.
  player.userData = static_cast<std::uint32_t>(getPlayerRating(entrant.szName, entrant.bComputer != 0));
  return player;
}

// The game of slot GameOffset, made from the room's template; null when it
// cannot be made.
tag_GAME* gameOfSlot(_TOURNAMENT& t) {
  // The caller owns the returned game. GameOffset must already name a paired slot, because both
  // players are looked up from it.
  TournamentRoomService& room = tournamentRoom();
  tag_GAME* game = room.makeTemplateGame();
  const _TOURN_PLAYER* white = tournPlayerById(t, t.pGames[GameOffset].nWhite);
  const _TOURN_PLAYER* black = tournPlayerById(t, t.pGames[GameOffset].nBlack);
  if (game == nullptr || white == nullptr || black == nullptr) {
    gameDestroy(game);
    return nullptr;
  }
  gameInfoInit(game);
  if (t.bRated) game->flags |= gameflag::kRated;
  setGameInfoEvent(game, szCurrentTournFileName);
  const int perRound = tournSlotsPerRound(t);
  char round[64];
  // The resource text serves as the format and takes two integers. With 3 slots a round, slot 7 is
  // round 7 / 3 + 1 = 3, game 7 % 3 + 1 = 2.
  std::snprintf(round, sizeof round, room.text(tourn::kStringRoundText).c_str(), GameOffset / perRound + 1,
                GameOffset % perRound + 1);
  setGameInfoRound(game, round);
  const tag_PLAYER whiteSeat = seatOf(t, *white, true);
  const tag_PLAYER blackSeat = seatOf(t, *black, false);
  gamePlayerChange(game, &whiteSeat, kRoleWhite);
  gamePlayerChange(game, &blackSeat, kRoleBlack);
  return game;
}

// The first adjourned slot (the slot of a resumed game); -1 when none.
int adjournedSlot(const _TOURNAMENT& t) {
  for (int slot = 0; slot < t.nGames; ++slot)
    if (t.pGames[slot].nResult == tourn::kAdjournedSlot && t.pGames[slot].nWhite != 0) return slot;
  return -1;
}

}  // namespace

// Books a result for both players. A win counts 10 and a draw 5 for each side, so half points stay
// whole numbers. The slot must be in range, and calling this twice for one slot would count the
// game twice.
void tournScoreSlot(_TOURNAMENT& t, int slot, std::int32_t code) {
  _TOURN_PLAYER* white = tournPlayerById(t, t.pGames[slot].nWhite);
  _TOURN_PLAYER* black = tournPlayerById(t, t.pGames[slot].nBlack);
  t.pGames[slot].nResult = code;
  t.bGameInProgress = 0;
  ++t.nGamesPlayed;
  // The slot is booked as played even when a player is not found, so the tournament can still
  // reach its end.
  if (white == nullptr || black == nullptr) return;
  switch (tournOutcomeOf(code, true)) {
    case TournOutcome::kWhiteWins: white->nScore += 10, ++white->nWins, ++black->nLosses; break;
    case TournOutcome::kBlackWins: black->nScore += 10, ++black->nWins, ++white->nLosses; break;
    case TournOutcome::kDraw: white->nScore += 5, black->nScore += 5, ++white->nDraws, ++black->nDraws; break;
    case TournOutcome::kNone: break;
  }
  ++white->nGamesPlayed;
  ++black->nGamesPlayed;
}

// The order matters: SaveTournamentFile appends the game only while bGameInProgress is set, and
// TournOver clears it. Called the other way round, the file would be written without the adjourned
// game.
void tournAdjournIntoFile(tag_GAME* game) {
  SaveTournamentFile();
  TournOver(tourn::kAdjournedGame);
  gameHandleGameOver(game, tourn::kAdjournedGame);
}

bool tournPairRoundIfDue(_TOURNAMENT& t) {
  const int h = t.nPlayers / 2;
  // The first round is paired by tournCreate, hence the refusal at 0 games played. With 8 players
  // h is 4, so a round falls due after 4, 8, 12 games and so on, until the last game is played.
  if (!t.bSwiss || h == 0 || t.nGamesPlayed == 0 || t.nGamesPlayed % h != 0 || t.nGamesPlayed >= t.nGames) return false;
  t.nRound = t.nGamesPlayed / h;
  // A pairing that succeeds shows in a changed nRoundsPaired, which is what the return value
  // reports.
  const int paired = t.nRoundsPaired;
  swissNextPairing(&t);
  return t.nRoundsPaired != paired;
}

namespace {

// Cancelling the waiting box withdraws the adjournment: the interface works again and no hook
// waits for the move. With another answer the hook stays set.
void adjournCallback(int answer, tag_GAME* /*game*/) {
  if (answer != kAnswerCancel) return;
  gameServices().enableAppInterface(true);
  tournamentRoom().setBoardHook(TournBoardHook::kNone);
}

}  // namespace

bool tournCreate(_TOURNAMENT& t, const TournSettings& settings, const std::vector<TournEntrant>& entrants, int c) {
  const int players = static_cast<int>(entrants.size());
  // Everything is built in a local record, so a refusal leaves the caller's tournament untouched.
  // tournReplace hands it over at the end.
  _TOURNAMENT made{};
  made.nPlayers = players;
  made.nRounds = settings.rounds;
  made.nGames = tournGamesFor(settings.swiss, players, settings.rounds);
  if (made.nGames == 0) return false;
  made.bSwiss = settings.swiss ? 1 : 0;
  made.bRated = settings.rated ? 1 : 0;
  made.bHideComputers = settings.hideComputers ? 1 : 0;
  made.bOpen = 1;
  made.TimeControl.type = settings.clock[0];
  made.TimeControl.time = settings.clock[1];
  made.TimeControl.moves = settings.clock[2];
  made.TimeControl.time2 = settings.clock[3];
  if (!tournAllocateArrays(made)) return false;
  for (int i = 0; i < players; ++i) {
    _TOURN_PLAYER& player = made.pPlayers[i];
    const TournEntrant& entrant = entrants[static_cast<std::size_t>(i)];
    if (entrant.computer) player.Personality = entrant.personality;
    std::snprintf(player.szName, sizeof player.szName, "%s", entrant.name.c_str());
    // Player numbers start at 1, because 0 in a slot means that it is not paired yet.
    player.nId = i + 1;
    player.nRating = entrant.rating;
    player.bComputer = entrant.computer ? 1 : 0;
  }
  // A Swiss tournament gets its first pairing here and later ones from tournPairRoundIfDue, as
  // they depend on results. A round robin is laid out completely at once.
  if (made.bSwiss) swissNextPairing(&made);
  else tournScheduleRoundRobin(made, c);
  tournReplace(t, made);
  return true;
}

std::vector<std::vector<std::pair<int, int>>> tournBergerTable(int n) {
  std::vector<std::vector<std::pair<int, int>>> table;
  if (n < 2 || n % 2 != 0) return table;
  // Maps any whole number onto 1 to n - 1, adding n - 1 because % can be negative in C++. For n =
  // 6, 6 becomes 1, 0 becomes 5 and -1 becomes 4.
  const auto wrap = [n](int value) { return ((value - 1) % (n - 1) + (n - 1)) % (n - 1) + 1; };
  for (int r = 1; r <= n - 1; ++r) {
    // The opponent of player n in round r; the other pairs lie at equal distances on either side
    // of it. For n = 6, round 1 is 1-6, 2-5, 3-4, and round 2 has a = 4, giving 6-4, 5-3, 1-2.
    // Player n changes colour from round to round.
    const int a = r % 2 == 1 ? (r + 1) / 2 : n / 2 + r / 2;
    std::vector<std::pair<int, int>> round;
    round.emplace_back(r % 2 == 1 ? std::pair{a, n} : std::pair{n, a});
    for (int k = 1; k < n / 2; ++k) round.emplace_back(wrap(a + k), wrap(a - k));
    table.push_back(std::move(round));
  }
  return table;
}

void tournScheduleRoundRobin(_TOURNAMENT& t, int c) {
  // An odd field is rounded up to an even table. With 5 players the table has 6, and whoever meets
  // the absent player 6 has a bye.
  const int n = t.nPlayers + t.nPlayers % 2;
  const auto table = tournBergerTable(n);
  int slot = 0;
  // c is 1 for the table's colours and 0 for reversed ones. It flips after each cycle, so two
  // players meeting again change colours.
  for (int cycle = 0; cycle < t.nRounds; ++cycle, c = 1 - c) {
    for (const auto& round : table) {
      for (const auto& [white, black] : round) {
        // A bye takes no slot, so the slots stay without gaps and a round of 5 players fills 2 of
        // them.
        if (white > t.nPlayers || black > t.nPlayers || slot >= t.nGames) continue;
        t.pGames[slot].nWhite = static_cast<std::uint8_t>(c == 1 ? white : black);
        t.pGames[slot].nBlack = static_cast<std::uint8_t>(c == 1 ? black : white);
        tournWriteLabel(t, slot++);
      }
    }
  }
}

// Returns 1 with GameOffset on the first unfinished game between two computers. Otherwise it
// returns 0 and still moves GameOffset, to the last unfinished game of another kind.
int GetNextGame() {
  _TOURNAMENT& t = current();
  int fallback = -1;
  for (int slot = 0; slot < t.nGames; ++slot) {
    const _TOURN_GAME& game = t.pGames[slot];
    // Slots are filled from the front, so the first unpaired one ends the search.
    if (game.nWhite == 0 || game.nBlack == 0) break;
    if (game.nResult != tourn::kNotPlayed && game.nResult != tourn::kAdjournedSlot) continue;
    const _TOURN_PLAYER* white = tournPlayerById(t, game.nWhite);
    const _TOURN_PLAYER* black = tournPlayerById(t, game.nBlack);
    if (white != nullptr && black != nullptr && white->bComputer && black->bComputer) {
      GameOffset = slot;
      return 1;
    }
    fallback = slot;
  }
  // With no unfinished game among the paired slots, GameOffset falls on the last slot.
  GameOffset = fallback >= 0 ? fallback : t.nGames - 1;
  return 0;
}

std::vector<int> tournListSlots(const _TOURNAMENT& t) {
  std::vector<int> slots;
  // A Swiss list stops at the end of the current round: with 8 players and nRound 1 it covers (1 +
  // 1) * 4 = 8 slots, cut to nGames if that is fewer.
  const int end = t.bSwiss ? std::min(t.nGames, (t.nRound + 1) * (t.nPlayers / 2)) : t.nGames;
  for (int slot = 0; slot < end; ++slot) {
    const _TOURN_GAME& game = t.pGames[slot];
    if (game.nWhite != 0 && (game.nResult == tourn::kNotPlayed || game.nResult == tourn::kAdjournedSlot))
      slots.push_back(slot);
  }
  return slots;
}

// Recomputes the slots, so row k is right only if no result or pairing has changed since the list
// was filled.
bool tournChooseListItem(_TOURNAMENT& t, int k) {
  const std::vector<int> slots = tournListSlots(t);
  if (k < 0 || k >= static_cast<int>(slots.size())) return false;
  t.bAutoPlay = 0;
  GameOffset = slots[static_cast<std::size_t>(k)];
  return true;
}

int TournListDlg() {
  const _TOURNAMENT& t = current();
  if (t.nGamesPlayed == t.nGames) return 0;
  return tournamentRoom().runGameList();
}

int AnnounceGame(const char* white, const char* black, int bResume) {
  return tournamentRoom().announce(white, black, bResume != 0);
}

// Starts the next game, or the one passed in if it belongs to an adjourned slot. The caller keeps
// ownership of the passed game.
void TournPlay(tag_GAME* game) {
  TournamentRoomService& room = tournamentRoom();
  _TOURNAMENT& t = current();
  const int h = t.nPlayers / 2;
  if (t.pGames == nullptr || h == 0) return;
  if (t.nGamesPlayed >= t.nGames) {
    t.nRound = t.nGamesPlayed / h;
    room.setMenus();
    stopPlaying(t);
    return;
  }
  // Pairing comes before the search for a computer game, which would otherwise not see the new
  // round.
  tournPairRoundIfDue(t);
  // Automatic play ends when no game between two computers is left, and the list is then shown
  // instead.
  if (t.bAutoPlay && !GetNextGame()) t.bAutoPlay = 0;
  // A resumed game belongs to the adjourned slot; without one it is not
  // resumed.
  const int resumedSlot = game != nullptr && t.bResume ? adjournedSlot(t) : -1;
  if (resumedSlot >= 0) GameOffset = resumedSlot;
  else t.bResume = 0, game = nullptr;
  // The list sets GameOffset or bAutoPlay, so the game of the slot can be made only after it.
  if (!t.bAutoPlay && !t.bResume && TournListDlg() == 0) return stopPlaying(t);
  tag_GAME* made = game == nullptr ? gameOfSlot(t) : nullptr;
  tag_GAME* started = game != nullptr ? game : made;
  const _TOURN_PLAYER* white = tournPlayerById(t, t.pGames[GameOffset].nWhite);
  const _TOURN_PLAYER* black = tournPlayerById(t, t.pGames[GameOffset].nBlack);
  // A game picked by hand in the list starts at once. Automatic and resumed games are announced
  // first, so that they can be cancelled.
  if ((t.bAutoPlay || t.bResume) && white != nullptr && black != nullptr &&
      AnnounceGame(shownName(t, *white).c_str(), shownName(t, *black).c_str(), t.bResume) == 0) {
    gameDestroy(made);
    stopPlaying(t);
    t.bAutoPlay = 0;
    return;
  }
  if (started == nullptr || !room.changeRoomGame(started)) {
    // The game could not be made: said so, and no game is running.
    gameDestroy(made);
    room.messageBox(formatted(tourn::kStringNoMemory, "%s %s", szCurrentTournFileName), kBoxOk);
    t.bAutoPlay = 0;
    stopPlaying(t);
    t.bGameInProgress = 0;
    return;
  }
  // The game made here is no longer needed once changeRoomGame has accepted it; for a resumed game
  // this is null.
  gameDestroy(made);
  t.bResume = 0;
  room.setBoardHook(TournBoardHook::kNone);
  t.bAdjourned = 0;
  // From now on TournGameResult accepts a result for the slot in GameOffset.
  t.bGameInProgress = 1;
  room.setMenus();
  room.enableNavigation(false);
}

void TournGameResult(tag_GAME* game) {
  TournamentRoomService& room = tournamentRoom();
  _TOURNAMENT& t = current();
  // tournScoreSlot clears bGameInProgress, so a second report of the same ending is ignored here.
  if (game == nullptr || !t.bGameInProgress || GameOffset < 0 || GameOffset >= t.nGames) return;
  // An adjourned game is recorded by the adjournment, never as a result.
  if (game->result == tourn::kAdjournedGame || game->result <= 0) return;
  room.setBoardHook(TournBoardHook::kRoom);
  for (tag_PLAYER* player : {&game->white, &game->black})
    if (player->type == kPlayerComputer) gameEngineStop(player);
  ExportPGNToFile(gameNameOfHostPath(room.pgnPath()).c_str(), game, 1, 0);
  // Scoring comes before the save: with bGameInProgress clear, SaveTournamentFile writes the
  // result and appends no adjourned game.
  tournScoreSlot(t, GameOffset, game->result);
  if (t.bRated) {
    if (game->white.type == kPlayerHuman) room.showRatedResult(game, true);
    if (game->black.type == kPlayerHuman) room.showRatedResult(game, false);
  }
  // The last game ends the tournament: the file keeps the final round, so
  // that a bye of the last round counts after a reload too.
  if (t.nGamesPlayed >= t.nGames) t.nRound = t.nGamesPlayed / (t.nPlayers / 2);
  SaveTournamentFile();
  room.setMenus();
  TournPlay(nullptr);
}

void TournOver(int code) {
  TournamentRoomService& room = tournamentRoom();
  _TOURNAMENT& t = current();
  room.enableNavigation(true);
  // Without a running game the adjourned mark stays as it is. Otherwise the code decides it:
  // adjourned sets it, any other ending clears it.
  if (t.bGameInProgress) {
    t.bGameInProgress = 0;
    t.bAdjourned = code == tourn::kAdjournedGame ? 1 : 0;
  }
  room.setMenus();
}

void TournRescheduleGames() {
  _TOURNAMENT& t = current();
  t.bAutoPlay = 0;
  // An adjourned game lives in the tournament file, so it is read back under the current name
  // without the file chooser.
  if (t.bAdjourned) LoadTournament(1);
  else TournPlay(nullptr);
}

// Returns 1 when the user wants to stay with the game. 0 allows leaving, either because no
// tournament game is running or because it has just been adjourned into the file.
int DoNotAbortTournGame() {
  TournamentRoomService& room = tournamentRoom();
  if (!current().bGameInProgress) return 0;
  if (room.messageBox(room.text(tourn::kStringLeaveQuestion), kLeaveQuestionStyle) != kAnswerYes) return 1;
  tournAdjournIntoFile(room.roomGame());
  room.setBoardHook(TournBoardHook::kRoom);
  return 0;
}

int TournAdjournCommand() {
  TournamentRoomService& room = tournamentRoom();
  tag_GAME* game = room.roomGame();
  if (game == nullptr || game->result != 0 || !current().bGameInProgress) return 0;
  if (room.messageBox(room.text(tourn::kStringAdjournQuestion), kBoxYesNo) != kAnswerYes) return 0;
  // With a human on move the adjournment waits until the move is made. The hook is set and the
  // interface disabled first, then AdjournWndHook finishes the work. Otherwise the game is
  // adjourned at once.
  if (gamePlayerHumanOnMove(game)) {
    room.setBoardHook(TournBoardHook::kAdjourn);
    gameServices().enableAppInterface(false);
    gameServices().modelessMessageBox(room.text(tourn::kStringAdjournWaits), kBoxOkCancel, adjournCallback, game, 0);
    return 1;
  }
  tournAdjournIntoFile(game);
  room.messageBox(room.text(tourn::kStringAdjourned), kBoxOk);
  return 1;
}

int AdjournWndHook(int code) {
  // Returns 1 for changes other than a new move, leaving the adjournment waiting; 0 means that it
  // has been carried out.
  if (code != gamechange::kNewMove && code != gamechange::kNewMoveDropped) return 1;
  TournamentRoomService& room = tournamentRoom();
  gameServices().closeModelessMessageBox();
  tournAdjournIntoFile(room.roomGame());
  gameServices().modelessMessageBox(room.text(tourn::kStringAdjourned), kBoxOk, nullptr, room.roomGame(), 0);
  room.setBoardHook(TournBoardHook::kRoom);
  // Undoes the disabling done by TournAdjournCommand; without it the interface would stay locked
  // after the adjournment.
  gameServices().enableAppInterface(true);
  return 0;
}

TournAnnouncement::TournAnnouncement(std::string white, std::string black, bool resume)
    : white_(std::move(white)), black_(std::move(black)), resume_(resume) {}

std::string TournAnnouncement::pairingText() const {
  return white_ + " " + tournamentRoom().text(tourn::kStringVersus) + " " + black_;
}

std::string TournAnnouncement::countText() const {
  return tournamentRoom().text(resume_ ? tourn::kStringResumesIn : tourn::kStringStartsIn) + " " +
         std::to_string(count_);
}

// Counts down by one and returns true once the count has run out. From 5, four ticks return false
// and leave 4 to 1 to be shown, and the fifth returns true. Further calls stay true without going
// below 0.
bool TournAnnouncement::tick() {
  if (count_ < 1) return true;
  return --count_ < 1;
}
