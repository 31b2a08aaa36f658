/*
 * Stands in for rooms and for the tournament room's window: calls are recorded as text, and only
 * the effects that other code relies on are carried out. Room entries go through Enter and Leave,
 * except that the internet room's are forwarded when real ones are installed.
 * HeadlessTournamentRoom takes the user's answers from queues filled beforehand, logs what it is
 * asked in `calls`, and owns the one game it plays. Installed services are borrowed pointers and
 * must outlive their use.
 */
#include "room_standins.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dib.h"
#include "game_flow.h"
#include "game_list.h"
#include "room_wallpaper.h"
#include "game_record.h"
#include "game_services.h"
#include "internet_room_entries.h"
#include "CMacGame.h"
#include "app_window.h"
#include "room_record.h"
#include "startup_standins.h"
#include "tournament_file.h"
#include "tournament_loop.h"
#include "win_main.h"

namespace {

bool gRoomEntered = false;
HWND gDatabaseFrame = nullptr;

// Gives the recorded line, such as "kidsRoomSelect 2" for the room with id 2.
std::string WithNumber(const char* name, long long number) { return std::string(name) + " " + std::to_string(number); }

// A room's stand-in entry: set up the first time; the first entry of all
// closes the stand-in login, so that quitting is allowed.
int Enter(const char* name, _ROOM* room) {
  // A null room is recorded with -1; the steps that need a record are then skipped.
  standinRecord(WithNumber(name, room != nullptr ? room->id : -1));
  // Without a menu of its own the room shows the start-up menu, whatever
  // room showed its own before.
  showStartupMenu();
  if (room != nullptr && room->initialised == 0) {
    standinRecord(WithNumber("setUpRoom", room->id));
    // As every room does when it is set up: its wallpaper as the user's
    // layout keeps it (or the room's default).
    initRoomWallpaper(nullptr, room);
    room->initialised = 1;
  }
  if (!gRoomEntered) {
    gRoomEntered = true;
    if (CMacGame* game = CMacGame::GetMacGame()) game->SetCanQuit(true);
  }
  return 1;
}

int Leave(const char* name) { return standinRecord(name); }

}  // namespace

// Only these two are forgotten: rooms already marked as initialised stay so, and installed
// services remain.
void roomStandinsReset() {
  gRoomEntered = false;
  gDatabaseFrame = nullptr;
}

int kidsRoomSelect(_ROOM* room) { return Enter("kidsRoomSelect", room); }
int kidsRoomUnselect(_ROOM*) { return Leave("kidsRoomUnselect"); }
int classRoomSelect(_ROOM* room) { return Enter("classRoomSelect", room); }
int classRoomUnselect(_ROOM*) { return Leave("classRoomUnselect"); }
int selectLibraryRoom(_ROOM* room) { return Enter("selectLibraryRoom", room); }
int unselectLibraryRoom(_ROOM*) { return Leave("unselectLibraryRoom"); }
int selectDatabaseRoom(_ROOM* room) { return Enter("selectDatabaseRoom", room); }
int unselectDatabaseRoom(_ROOM*) { return Leave("unselectDatabaseRoom"); }
int tournRoomSelect(_ROOM* room) { return Enter("tournRoomSelect", room); }
int tournRoomUnselect(_ROOM*) { return Leave("tournRoomUnselect"); }
int selectInternetRoom(_ROOM* room) {
  if (const InternetRoomEntries* entries = installedInternetRoom()) return entries->select(room);
  return Enter("selectInternetRoom", room);
}
int unselectInternetRoom(_ROOM* room) {
  if (const InternetRoomEntries* entries = installedInternetRoom()) return entries->unselect(room);
  return Leave("unselectInternetRoom");
}


void databaseHandleResize() { standinRecord("databaseHandleResize"); }
void internetRoomReceiveMsg(WPARAM wParam, LPARAM block) {
  if (const InternetRoomEntries* entries = installedInternetRoom()) {
    entries->receive(wParam, block);
    return;
  }
  standinRecord(WithNumber("internetRoomReceiveMsg", wParam));
}
void tournamentScriptHandler() { standinRecord("tournamentScriptHandler"); }

HWND databaseFrameWindow() { return gDatabaseFrame; }
void DB_LoadLayout(const char*) { standinRecord("DB_LoadLayout"); }
void DB_SaveLayout(const char*) { standinRecord("DB_SaveLayout"); }

void standinDatabaseFrame(HWND window) { gDatabaseFrame = window; }

// The tournament room's headless form.
namespace {

TournamentRoomService* gTournamentRoom = nullptr;

// The tournament's texts where no resource module is loaded (tools and
// tests): the English of the module's strings.
struct TournText {
  int id;
  const char* text;
};
constexpr TournText kTournTexts[] = {
    {tourn::kStringAdjournQuestion, "Adjourn the game? It is saved in the tournament file."},
    {tourn::kStringAdjourned, "The game is adjourned. Continue the tournament to resume it."},
    {tourn::kStringAdjournWaits, "The game will be adjourned after your move. Play, or cancel the adjournment."},
    {tourn::kStringHiddenComputer, "Computer"},
    {tourn::kStringWrongVersion, "Unknown version or file too short:"},
    {tourn::kStringDamaged, "Damaged file or unknown version:"},
    {tourn::kStringLeaveQuestion, "A tournament game is in progress. Adjourn it to go on?"},
    {tourn::kStringStartsIn, "The game starts in"},
    {tourn::kStringResumesIn, "The adjourned game resumes in"},
    {tourn::kStringRoundText, "%d.%d"},
    {tourn::kStringRepeatNote, "No pairing without a repeated meeting: a pairing repeats in this round."},
};

}  // namespace

// The service is not owned. Passing null brings back the headless room.
void installTournamentRoomService(TournamentRoomService* service) { gTournamentRoom = service; }

TournamentRoomService& tournamentRoom() {
  // Built on the first call and kept until the program ends, so its log, queued answers and game
  // survive while another service is installed.
  static HeadlessTournamentRoom fallback;
  return gTournamentRoom != nullptr ? *gTournamentRoom : fallback;
}

HeadlessTournamentRoom::HeadlessTournamentRoom() = default;

HeadlessTournamentRoom::~HeadlessTournamentRoom() {
  // The room owns its game copy, which must leave the game list before it is destroyed;
  // dropRoomGame sees to both.
  dropRoomGame();
  tournFreeArrays(tournament_);
}

std::string HeadlessTournamentRoom::text(int id) {
  // The built-in table is searched first, then the string resources. An id found in neither still
  // gives something readable: 1234 becomes "[1234]".
  for (const TournText& known : kTournTexts)
    if (known.id == id) return known.text;
  const std::string text = gameServices().stringResource(id);
  return text.empty() ? "[" + std::to_string(id) + "]" : text;
}

int HeadlessTournamentRoom::messageBox(const std::string& text, int style) {
  calls.push_back("box " + text);
  return gameServices().messageBox(text, style);
}

void HeadlessTournamentRoom::statusNote(const std::string& text) { calls.push_back("note " + text); }

bool HeadlessTournamentRoom::chooseTournamentFile(std::string& folder, std::string& name) {
  // Each call uses up one queued path. An empty queue or an empty path counts as cancelling: the
  // answer is false, and folder and name stay untouched. "games/cup.dat" gives the folder "games"
  // and the name "cup.dat".
  const std::string chosen = chosenFiles.empty() ? std::string() : chosenFiles.front();
  if (!chosenFiles.empty()) chosenFiles.pop_front();
  calls.push_back("choose " + chosen);
  if (chosen.empty()) return false;
  const std::filesystem::path path(chosen);
  folder = path.parent_path().string();
  name = path.filename().string();
  return true;
}

int HeadlessTournamentRoom::runGameList() {
  // With nothing queued the answer is "auto", which turns automatic play on and returns 1; "close"
  // turns it off and returns 0. Other answers are read as the number of a list item, so "3"
  // chooses item 3, and the result tells whether tournChooseListItem accepted it.
  const std::string answer = listAnswers.empty() ? std::string("auto") : listAnswers.front();
  if (!listAnswers.empty()) listAnswers.pop_front();
  calls.push_back("list " + answer);
  if (answer == "auto") return tournament_.bAutoPlay = 1;
  if (answer == "close") return tournament_.bAutoPlay = 0;
  return tournChooseListItem(tournament_, std::atoi(answer.c_str())) ? 1 : 0;
}

int HeadlessTournamentRoom::announce(const std::string& white, const std::string& black, bool resume) {
  // With no answer queued, the announcement is answered with 1.
  const int answer = announceAnswers.empty() ? 1 : announceAnswers.front();
  if (!announceAnswers.empty()) announceAnswers.pop_front();
  calls.push_back("announce " + white + " " + black + " " + (resume ? "1" : "0"));
  return answer;
}

void HeadlessTournamentRoom::enableNavigation(bool on) { calls.push_back(on ? "navigation 1" : "navigation 0"); }

void HeadlessTournamentRoom::setBoardHook(TournBoardHook hook) {
  calls.push_back(hook == TournBoardHook::kNone ? "hook none" : hook == TournBoardHook::kRoom ? "hook room" : "hook adjourn");
}

// The game is only created, neither listed nor activated. It belongs to the caller, since
// changeRoomGame works on a copy.
tag_GAME* HeadlessTournamentRoom::makeTemplateGame() {
  return gameCreate(gameflag::kFlagFallLoses | gameflag::kTournament, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, 0x10, 1, 0);
}

// Replaces the room's game with a copy of the one given. The copy is made and listed before the
// old game is dropped, so a failure on the way returns false with the old game still in place.
bool HeadlessTournamentRoom::changeRoomGame(tag_GAME* game) {
  if (!gamesCanBeMade || game == nullptr) return false;
  tag_GAME* copy = gameCreate(game->flags, &game->info, &game->white, &game->black, nullptr, &game->startBoard,
                              game->moveList, game->startSide, game->firstMoveNumber, 0);
  if (copy == nullptr) return false;
  if (addGameToGameList(copy, roommode::kTournament) == 0) {
    // A copy that did not get into the list has no other owner, so it is destroyed here.
    gameDestroy(copy);
    return false;
  }
  dropRoomGame();
  game_ = copy;
  setCurrentGame(copy);
  // The names come from the copy; the game passed in is no longer read once the old room game has
  // been dropped.
  calls.push_back(std::string("game ") + copy->white.name + "-" + copy->black.name);
  gameActivate(copy);
  return true;
}

// Undoes changeRoomGame: the game is deactivated and taken off the list while it still exists,
// then destroyed. Clearing the pointer makes a second call, such as the destructor's, do nothing.
void HeadlessTournamentRoom::dropRoomGame() {
  if (game_ == nullptr) return;
  gameDeActivate(game_);
  removeGameFromGameList(game_);
  gameDestroy(game_);
  game_ = nullptr;
}

std::string HeadlessTournamentRoom::pgnPath() {
  // A path set in pgnFile wins. Otherwise the name is derived from the current tournament file and
  // placed in its folder, or in the working directory when no folder is set.
  if (!pgnFile.empty()) return pgnFile;
  return (std::filesystem::path(szCurrentTournDir[0] != '\0' ? szCurrentTournDir : ".") /
          tournPgnName(szCurrentTournFileName))
      .string();
}

void HeadlessTournamentRoom::showRatedResult(tag_GAME* /*game*/, bool white) {
  calls.push_back(white ? "rated white" : "rated black");
}

bool HeadlessTournamentRoom::hasCall(const std::string& line) const {
  // The whole line must match, prefix included: a note "x" is found as "note x", not as "x".
  return std::find(calls.begin(), calls.end(), line) != calls.end();
}

namespace {
const InternetRoomEntries* gInternetRoom = nullptr;
}  // namespace

void installInternetRoom(const InternetRoomEntries* entries) { gInternetRoom = entries; }
const InternetRoomEntries* installedInternetRoom() { return gInternetRoom; }
