// What the tournament code asks of the tournament room (room 6): its
// tournament record, its game, its board hook, menus, results view and
// notation window, the game list and the announcement, the file chooser,
// message boxes and the status bar. The room installs its service; tools
// and tests install the headless form, which keeps the room's game in the
// game list, answers the game list, the announcement and the file chooser
// from a script and records every other call as one line of text.
#pragma once

#include <string>

#include "tournament_records.h"

struct tag_GAME;

// The board hooks of the tournament room.
enum class TournBoardHook { kNone, kRoom, kAdjourn };

class TournamentRoomService {
 public:
  virtual ~TournamentRoomService() = default;
  // The tournament record of room 6 (room data, zeroed when first made).
  virtual _TOURNAMENT& tournament() = 0;
  // The text of a string resource.
  virtual std::string text(int id) = 0;
  // A game message box; the answer (kAnswerOk ... of game_services.h).
  virtual int messageBox(const std::string& text, int style) = 0;
  // A line in the status bar.
  virtual void statusNote(const std::string& text) = 0;
  // The file chooser in open mode for tournament files: the folder and the
  // leaf name chosen; false when cancelled.
  virtual bool chooseTournamentFile(std::string& folder, std::string& name) = 0;
  // The modal game list; 1 when a game was chosen or automatic play asked.
  // The room's windows: the "TournList" dialog.
  virtual int runGameList();
  // The modal announcement; 1 to start, 0 cancelled. The room's windows:
  // the "ANNOUNCE" dialog.
  virtual int announce(const std::string& white, const std::string& black, bool resume);
  virtual void setMenus() = 0;
  virtual void viewResults() = 0;
  // Navigation in the notation window, enabled between games.
  virtual void enableNavigation(bool on) = 0;
  virtual void setBoardHook(TournBoardHook hook) = 0;
  // The game template: an empty game with the room's default players.
  virtual tag_GAME* makeTemplateGame() = 0;
  // Makes a copy of the game the room's game and starts it; false when it
  // cannot be made.
  virtual bool changeRoomGame(tag_GAME* game) = 0;
  // The room's game, null when none.
  virtual tag_GAME* roomGame() = 0;
  // Where finished games are appended as PGN.
  virtual std::string pgnPath() = 0;
  // A finished rated game's result for the human on that side.
  virtual void showRatedResult(tag_GAME* game, bool white) = 0;
};

// The installed service (null: the headless form of room_standins.h); the
// caller keeps it alive.
void installTournamentRoomService(TournamentRoomService* service);
TournamentRoomService& tournamentRoom();

