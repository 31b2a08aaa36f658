// Stand-ins for what the room framework and the layout files call in parts
// that are not built yet. Each is named as the game calls it, records its
// call in standinCalls() (startup_standins.h) and answers as stated; each
// goes when its owner lands. Owners:
//   the rooms' enter and leave functions ............ each room
//   database room ................................... database
//   online room ..................................... online play
//   tournament script, kids movie ................... their own windows
//
// A stand-in enter function sets its room up the first time (initialised
// flag) without a board; the first entry into any room stands for the
// login dialog closing, which allows quitting. A stand-in leave function
// agrees unless refused with standinRefuse("<its name>").
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "WinBitmap.h"
#include "WinGeometry.h"
#include "WinTypes.h"
#include "tournament_room.h"

struct _ROOM;

// The rooms' enter and leave functions: 1 (leave: 0 when refused).
int kidsRoomSelect(_ROOM* room);
int kidsRoomUnselect(_ROOM* room);
int classRoomSelect(_ROOM* room);
int classRoomUnselect(_ROOM* room);
int selectLibraryRoom(_ROOM* room);
int unselectLibraryRoom(_ROOM* room);
int selectDatabaseRoom(_ROOM* room);
int unselectDatabaseRoom(_ROOM* room);
int tournRoomSelect(_ROOM* room);
int tournRoomUnselect(_ROOM* room);
int selectInternetRoom(_ROOM* room);
int unselectInternetRoom(_ROOM* room);


// Rooms' own messages and movies.
void databaseHandleResize();
void internetRoomReceiveMsg(WPARAM wParam, LPARAM lParam);
void tournamentScriptHandler();

// The database room's window for managed id 4 (null until set) and its
// layout entries.
HWND databaseFrameWindow();
void DB_LoadLayout(const char* file);
void DB_SaveLayout(const char* file);


// Test controls; standinsReset (startup_standins.h) calls
// roomStandinsReset: no room entered, no database frame.
void roomStandinsReset();
void standinDatabaseFrame(HWND window);

// The tournament room's service until the room lands: its headless form.
// The headless form (for tools and tests too): the record lives in the service; the room's game is
// kept in the game list under the tournament room.
class HeadlessTournamentRoom : public TournamentRoomService {
 public:
  HeadlessTournamentRoom();
  ~HeadlessTournamentRoom() override;
  HeadlessTournamentRoom(const HeadlessTournamentRoom&) = delete;
  HeadlessTournamentRoom& operator=(const HeadlessTournamentRoom&) = delete;

  // What happened ("box 308 NAME", "menus", "results", "navigation 1",
  // "hook room", "list", "announce W B 0", "note ...", "game W-B").
  std::vector<std::string> calls;
  // Answers of the game list: "auto", "close" or the number of the item
  // to choose; once they run out, "auto".
  std::deque<std::string> listAnswers;
  // Answers of the announcement; once they run out, 1.
  std::deque<int> announceAnswers;
  // Answers of the file chooser: a host path, or "" for cancel.
  std::deque<std::string> chosenFiles;
  // The PGN file; empty: the tournament file's name with ".PGN" in its
  // folder.
  std::string pgnFile;
  // False: changeRoomGame refuses.
  bool gamesCanBeMade = true;

  _TOURNAMENT& tournament() override { return tournament_; }
  std::string text(int id) override;
  int messageBox(const std::string& text, int style) override;
  void statusNote(const std::string& text) override;
  bool chooseTournamentFile(std::string& folder, std::string& name) override;
  int runGameList() override;
  int announce(const std::string& white, const std::string& black, bool resume) override;
  void setMenus() override { calls.push_back("menus"); }
  void viewResults() override { calls.push_back("results"); }
  void enableNavigation(bool on) override;
  void setBoardHook(TournBoardHook hook) override;
  tag_GAME* makeTemplateGame() override;
  bool changeRoomGame(tag_GAME* game) override;
  tag_GAME* roomGame() override { return game_; }
  std::string pgnPath() override;
  void showRatedResult(tag_GAME* game, bool white) override;

  // Ends the room's game: unlisted and destroyed.
  void dropRoomGame();
  bool hasCall(const std::string& line) const;

 private:
  _TOURNAMENT tournament_{};
  tag_GAME* game_ = nullptr;
};
