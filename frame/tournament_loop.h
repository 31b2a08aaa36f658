// The tournament's play loop: making a tournament with its first round or
// its round-robin schedule, choosing the next game (the game list,
// automatic play of games between computers, or the adjourned game of a
// loaded file), the five-second announcement, setting the game up from the
// tournament, recording a finished game with its score, adjourning and
// leaving a running game, and the end of the tournament.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tournament_records.h"

struct tag_GAME;

// One player of a new tournament: a computer's personality (its name is
// the file's name without folder and extension) or a human user.
struct TournEntrant {
  std::string name;
  bool computer = false;
  int rating = 0;
  tag_PERSONALITY personality{};
};

struct TournSettings {
  bool swiss = true;
  int rounds = 1;                // Swiss rounds or round-robin cycles
  std::uint32_t clock[4] = {};   // kind, base (ms), moves or increment (ms), sudden death (ms)
  bool rated = false;
  bool hideComputers = false;
};

// Makes the tournament in t (its arrays replaced): the players in the
// order given, numbered from 1, and the first Swiss round paired or the
// round-robin schedule made with colour choice c (0 or 1). False when the
// counts are out of range or memory runs out (t then untouched).
bool tournCreate(_TOURNAMENT& t, const TournSettings& settings, const std::vector<TournEntrant>& entrants, int c);

// The FIDE Berger table of n players (n even): n − 1 rounds of n div 2
// boards, White first, board 1 the game of player n.
std::vector<std::vector<std::pair<int, int>>> tournBergerTable(int n);
// Fills the slots of a round robin cycle by cycle: with c 1 in the table's
// colours, with c 0 exchanged, alternating from cycle to cycle.
void tournScheduleRoundRobin(_TOURNAMENT& t, int c);

// Records a finished game's result code in the slot and scores it (14 a
// draw; codes from 15 up and below 1 count nothing).
void tournScoreSlot(_TOURNAMENT& t, int slot, std::int32_t code);
// Pairs the next Swiss round when the games played complete a round; true
// when a round was paired.
bool tournPairRoundIfDue(_TOURNAMENT& t);
// Saves the running game into the file and ends it as adjourned.
void tournAdjournIntoFile(tag_GAME* game);

// Plays on: the next game, or the end of the tournament. `game` is the
// adjourned game of a loaded file, or null.
void TournPlay(tag_GAME* game);
// 1 when a game between two computers is next (GameOffset at its slot).
int GetNextGame();
// The game list: 1 when a game was chosen or automatic play asked for.
int TournListDlg();
// The slots the game list offers, in slot order: those not played yet and
// those adjourned (whose game is played again), in a Swiss tournament only
// up to the current round.
std::vector<int> tournListSlots(const _TOURNAMENT& t);
// Chooses item k of the list: GameOffset at its slot and automatic play
// off; false when there is no such item (nothing changes).
bool tournChooseListItem(_TOURNAMENT& t, int k);
// The announcement; 1 to start, 0 cancelled.
int AnnounceGame(const char* white, const char* black, int bResume);
// Records the end of a tournament game, saves and plays on.
void TournGameResult(tag_GAME* game);
// The running game ended outside the normal path (15: adjourned).
void TournOver(int code);
// The continue command: reloads an adjourned tournament, else plays on.
void TournRescheduleGames();
// 1 when the user keeps a running tournament game; 0 when the caller may
// go on (no game, or the game was adjourned into the file).
int DoNotAbortTournGame();
// The adjourn command: asks, then adjourns at once or, with a human to
// move, after that move. 1 when adjourned or waiting, 0 otherwise.
int TournAdjournCommand();
// The board's game-update notification while an adjournment waits: a new
// move (codes 9 and 10) adjourns; 1 for other codes of the notification.
int AdjournWndHook(int code);

// The announcement's countdown: five seconds, one tick a second.
class TournAnnouncement {
 public:
  TournAnnouncement(std::string white, std::string black, bool resume);
  // Item 519's text ("White vs Black") and item 520's ("Starts in 5").
  std::string pairingText() const;
  std::string countText() const;
  // One tick; true when the count fell below 1 (the game starts).
  bool tick();
  int count() const { return count_; }

 private:
  std::string white_;
  std::string black_;
  bool resume_;
  int count_ = 5;
};
