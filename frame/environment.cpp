/*
 * Keeps the program's shared state in one heap record behind pAppEnv and answers questions about
 * it through free functions. The setters have no effect until initAppEnvironment has run, and
 * terminateAppEnvironment sets the pointer back to null. Path strings belong to the record and are
 * swapped through Replace, while the folders below the user base are put together anew on each
 * call in one static buffer. Most settings words go through two helpers that take a pointer to the
 * field; of the settings setters, envSetNotation alone passes its change on to the game and the
 * windows.
 */
#include "environment.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "CFileUtilities.h"
#include "WinProfile.h"
#include "chess_board.h"
#include "cpu_benchmark.h"
#include "egtb_probe.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_memory.h"
#include "game_notation.h"
#include "room_record.h"
#include "settings.h"
#include "startup_standins.h"
#include "user_profile.h"
#include "win32_helpers.h"
#include "window_manager.h"

_APP_ENVIRONMENT* pAppEnv = nullptr;

namespace {

constexpr const char* kDataFolderName = "Data";
constexpr const char* kIniFileName = "fr_qv.ini";
constexpr const char* kEndgameFolderName = "EGDB";
constexpr int kBenchmarkRepetitions = 50;
constexpr int kFigurineNotation = 2;
constexpr unsigned kNotationChanged = 16;
constexpr unsigned kGameChangedMessage = 0x8103;
constexpr std::size_t kPathBufferSize = 1024;

// String resources naming the product and the folders below the user base.
namespace folderstring {
constexpr UINT kProductTitle = 1;
constexpr UINT kUsers = 450;
constexpr UINT kPersonalities = 451;
constexpr UINT kOpeningBooks = 452;
constexpr UINT kLayouts = 453;
constexpr UINT kWallpapers = 454;
constexpr UINT kTutorials = 455;
constexpr UINT kTeacher = 456;
constexpr UINT kAdjournedGames = 459;
}  // namespace folderstring

// The folder getters' shared buffer and the application ini's.
char gPathBuffer[kPathBufferSize];
// Kept apart from gPathBuffer, so that an ini path from envGetQuorvinProfile outlives a later call
// of a folder getter.
char gQuorvinProfileBuffer[kPathBufferSize];

_GLOBAL_SETTINGS* Settings() { return pAppEnv != nullptr ? pAppEnv->settings : nullptr; }

// The paths joined by "\" into the buffer.
const char* Joined(char* buffer, std::initializer_list<std::string> parts) {
  std::string path;
  // The separator depends on what is gathered so far, not on the part itself: {"", "a"} gives "a",
  // but {"a", ""} gives "a\".
  for (const std::string& part : parts) path += (path.empty() ? "" : "\\") + part;
  // A longer path is cut to 1023 characters. The parts are copies, so one may come from this same
  // buffer.
  std::snprintf(buffer, kPathBufferSize, "%s", path.c_str());
  return buffer;
}

std::string Text(UINT id) { return getStringResource(id); }

// A folder below the user base; without a record only the folder's name.
const char* UserBaseFolder(UINT id) {
  if (pAppEnv == nullptr) return Joined(gPathBuffer, {Text(id)});
  return Joined(gPathBuffer, {pAppEnv->userBase, Text(id)});
}

// The folder holding the application, colon-separated, with its trailing
// separator.
std::string ApplicationFolder() {
  const CString folder = CFileUtilities::GetApplicationFile().GetParent().GetFullPath(kCFURLHFSPathStyle);
  return folder.GetNarrow();
}

char* Copy(const std::string& text) { return memStrdup_rel(text.c_str(), kGameMemoryFlags); }

// Copies first and frees second, so the field keeps its old string when the allocation fails.
// After a successful call, pointers that a getter handed out earlier are dead.
void Replace(char*& field, const std::string& text) {
  char* copy = Copy(text);
  if (copy == nullptr) return;
  memFree_rel(field);
  field = copy;
}

// A settings word, 0 without the settings block.
std::int32_t SettingsWord(std::int32_t _GLOBAL_SETTINGS::*field) {
  const _GLOBAL_SETTINGS* settings = Settings();
  return settings != nullptr ? settings->*field : 0;
}

void SetSettingsWord(std::int32_t _GLOBAL_SETTINGS::*field, int value) {
  if (_GLOBAL_SETTINGS* settings = Settings()) settings->*field = value;
}

}  // namespace

// The result hangs on the record and the game list. A failed allocation of the settings block does
// not fail start-up; the settings getters then give their neutral values and the setters do
// nothing.
int initAppEnvironment() {
  pAppEnv = static_cast<_APP_ENVIRONMENT*>(memAlloc_rel(sizeof(_APP_ENVIRONMENT), kGameMemoryFlags));
  if (pAppEnv == nullptr) return 0;
  pAppEnv->cpuBenchmark = static_cast<std::uint32_t>(CPUBenchmark(kBenchmarkRepetitions, nullptr));
  // The folder already ends in its separator, so "Disk:Apps:" becomes "Disk:Apps:Data"; the names
  // below it are added with "\".
  const std::string dataFolder = ApplicationFolder() + kDataFolderName;
  pAppEnv->dataFolder = Copy(dataFolder);
  pAppEnv->dataIniPath = Copy(dataFolder + "\\" + kIniFileName);
  // Equal to dataIniPath at first but a string of its own, because envSetPrivateProfilePathString
  // frees and replaces it.
  pAppEnv->privateProfilePath = Copy(dataFolder + "\\" + kIniFileName);
  pAppEnv->egdbPath = Copy(dataFolder + "\\" + kEndgameFolderName);
  pAppEnv->userBase = Copy(dataFolder + "\\" + Text(folderstring::kProductTitle));
  pAppEnv->settings = static_cast<_GLOBAL_SETTINGS*>(memAlloc_rel(sizeof(_GLOBAL_SETTINGS), kGameMemoryFlags));
  if (pAppEnv->settings != nullptr) settingsInitGlobalEnvironment(pAppEnv->settings);
  pAppEnv->gameList = createGameList();
  return pAppEnv->gameList != nullptr ? 1 : 0;
}

int terminateAppEnvironment() {
  if (pAppEnv == nullptr || pAppEnv->settings == nullptr) return 0;
  memFree_rel(pAppEnv->settings);
  for (char* text : {pAppEnv->dataFolder, pAppEnv->privateProfilePath, pAppEnv->dataIniPath, pAppEnv->egdbPath,
                     pAppEnv->userBase}) {
    memFree_rel(text);
  }
  destroyGameList(pAppEnv->gameList);
  memFree_rel(pAppEnv);
  // From here on the getters give their neutral values instead of reading freed memory, and a
  // second call returns 0.
  pAppEnv = nullptr;
  return 1;
}

_APP_ENVIRONMENT* envGetEnvironment() { return pAppEnv; }

// Writes into the profile the record already points to and creates none: while currentUser is null
// the call changes nothing and still returns 1. For a null profile just the name is emptied; the
// other fields keep the last user's values.
int envSetCurrentUser(const _USER_PROFILE* profile) {
  if (pAppEnv == nullptr || pAppEnv->currentUser == nullptr) return 1;
  if (profile != nullptr) {
    *pAppEnv->currentUser = *profile;
  } else {
    pAppEnv->currentUser->name[0] = '\0';
  }
  return 1;
}

_USER_PROFILE* envGetCurrentUser() { return pAppEnv != nullptr ? pAppEnv->currentUser : nullptr; }

const char* envGetCurrentUserName() {
  const _USER_PROFILE* user = envGetCurrentUser();
  return user != nullptr ? user->name : "";
}

int envClearDirty() {
  if (pAppEnv != nullptr) pAppEnv->changed = 0;
  return 1;
}

void envSetAppActive(int active) {
  if (pAppEnv != nullptr) pAppEnv->appActive = active;
}

int envIsAppActive() { return pAppEnv != nullptr ? pAppEnv->appActive : 0; }

std::uint32_t envGetCPUBenchMark() { return pAppEnv != nullptr ? pAppEnv->cpuBenchmark : 0; }

_ROOM* envGetCurrentRoom() { return pAppEnv != nullptr ? pAppEnv->currentRoom : nullptr; }

ChessBoard* envGetCurrentBoard() {
  const _ROOM* room = envGetCurrentRoom();
  return room != nullptr ? room->board : nullptr;
}

RECT* envGetCurrentBoardRect(HWND* window, RECT* rect) {
  ChessBoard* board = envGetCurrentBoard();
  if (rect != nullptr) *rect = board != nullptr ? board->GetBoardRect() : RECT{};
  if (window != nullptr) *window = board != nullptr ? board->GetBoardWindow() : nullptr;
  return rect;
}

bool WhiteOnBottom() {
  ChessBoard* board = envGetCurrentBoard();
  return board == nullptr || board->GetSettings()->blackOnBottom == 0;
}

int envGetNotation() {
  const _GLOBAL_SETTINGS* settings = Settings();
  return settings != nullptr ? settings->notationStyle : kFigurineNotation;
}

// The new style is stored before the calls out, so a window that asks envGetNotation while
// handling the message gets the new one. There is no test for an unchanged value: the game is
// re-notated and the windows are told even then. The second parameter is ignored.
int envSetNotation(int notation, int /*flag*/) {
  _GLOBAL_SETTINGS* settings = Settings();
  if (settings == nullptr) return notation;
  const int previous = settings->notationStyle;
  settings->notationStyle = notation;
  tag_GAME* game = getCurrentGame();
  gameChangeNotation(game, notation);
  mwNotifyWindows(kGameChangedMessage, kNotationChanged, reinterpret_cast<LPARAM>(game), 0);
  return previous;
}

int envGetBlunderAlertStatus() { return SettingsWord(&_GLOBAL_SETTINGS::blunderAlert); }
void envSetBlunderAlertStatus(int on) { SetSettingsWord(&_GLOBAL_SETTINGS::blunderAlert, on); }
int envGetBlunderAlertThreshhold() { return SettingsWord(&_GLOBAL_SETTINGS::blunderAlertThreshold); }
void envSetBlunderAlertThreshhold(int value) { SetSettingsWord(&_GLOBAL_SETTINGS::blunderAlertThreshold, value); }
int envGetMentorHashTableSize() { return SettingsWord(&_GLOBAL_SETTINGS::mentorHashTableSize); }
void envSetMentorHashTableSize(int value) { SetSettingsWord(&_GLOBAL_SETTINGS::mentorHashTableSize, value); }
int envGetMentorMaxBestLines() { return SettingsWord(&_GLOBAL_SETTINGS::mentorMaxBestLines); }
void envSetMentorMaxBestLines(int value) { SetSettingsWord(&_GLOBAL_SETTINGS::mentorMaxBestLines, value); }
int envGetEnginePriority() { return SettingsWord(&_GLOBAL_SETTINGS::enginePriority); }
void envSetEnginePriority(int value) { SetSettingsWord(&_GLOBAL_SETTINGS::enginePriority, value); }
int envGetSound_WaveType() { return SettingsWord(&_GLOBAL_SETTINGS::pieceSounds); }
int envGetSound_UseNLAVoice() { return SettingsWord(&_GLOBAL_SETTINGS::speakAdvice); }
int envGetSound_UseIllegalVoice() { return SettingsWord(&_GLOBAL_SETTINGS::speakIllegalMoves); }
int envGetSound_UseWindowClose() { return SettingsWord(&_GLOBAL_SETTINGS::windowCloseSound); }
int envGetSound_BuddySound() { return SettingsWord(&_GLOBAL_SETTINGS::buddySound); }
int envGetSound_UseChatSound() { return SettingsWord(&_GLOBAL_SETTINGS::chatSound); }
int envGetSound_UseChallengeSound() { return SettingsWord(&_GLOBAL_SETTINGS::challengeSound); }

// Gives the block's own array, not a copy, so writing through the pointer changes the setting.
char* envGetCurrentLayoutFileName() {
  _GLOBAL_SETTINGS* settings = Settings();
  return settings != nullptr ? settings->layoutFileName : nullptr;
}

int envSetCurrentLayoutFileName(const char* name) {
  _GLOBAL_SETTINGS* settings = Settings();
  if (settings == nullptr) return 0;
  std::snprintf(settings->layoutFileName, sizeof settings->layoutFileName, "%s", name != nullptr ? name : "");
  return 1;
}

const char* envGetExePath() { return pAppEnv != nullptr ? pAppEnv->dataFolder : nullptr; }

const char* envGetDataPath() { return pAppEnv != nullptr ? pAppEnv->userBase : nullptr; }

const char* envGetEGDBPath() { return pAppEnv != nullptr ? pAppEnv->egdbPath : nullptr; }

void envSetEGDBPath(const char* path) {
  if (pAppEnv == nullptr || path == nullptr) return;
  Replace(pAppEnv->egdbPath, path);
  EgioSetPath((std::string(path) + "\\").c_str());
}

// With a record this is the record's own string, which a later envSetPrivateProfilePathString
// frees; without one it lies in the application ini's shared buffer. Either way a caller should
// copy what it keeps.
const char* envGetPrivateProfile() {
  return pAppEnv != nullptr ? pAppEnv->privateProfilePath : envGetQuorvinProfile();
}

// With perUser the user must be set beforehand: the folder is built from the current name, and the
// stored path does not follow a later change of user. A null name with perUser 0 gives the user
// base followed by "\fr_qv.ini".
void envSetPrivateProfilePathString(const char* name, int perUser) {
  if (pAppEnv == nullptr) return;
  const std::string folder = perUser != 0 ? envGetCurrentUserPath() : pAppEnv->userBase;
  Replace(pAppEnv->privateProfilePath, folder + "\\" + (name != nullptr ? name : kIniFileName));
}

const char* envGetQuorvinProfile() {
  std::string folder = ApplicationFolder();
  // Takes off the closing colon because Joined adds its own "\": "Disk:Apps:" gives
  // "Disk:Apps\fr_qv.ini".
  if (!folder.empty() && folder.back() == ':') folder.pop_back();
  return Joined(gQuorvinProfileBuffer, {folder, kIniFileName});
}

// Reads the application ini on each call, so it needs no record and does not depend on who is
// logged in. A missing key counts as 0.
int envNoSound() { return static_cast<int>(GetPrivateProfileIntA("debug", "NoAudio", 0, envGetQuorvinProfile())); }

// This getter and the six after it differ in the string id alone. Calling envGetUsersPath and then
// envGetLayoutsPath leaves both pointers showing the layouts folder.
const char* envGetUsersPath() { return UserBaseFolder(folderstring::kUsers); }
const char* envGetPersonalitiesPath() { return UserBaseFolder(folderstring::kPersonalities); }
const char* envGetOpeningBooksPath() { return UserBaseFolder(folderstring::kOpeningBooks); }
const char* envGetLayoutsPath() { return UserBaseFolder(folderstring::kLayouts); }
const char* envGetWallpaperPath() { return UserBaseFolder(folderstring::kWallpapers); }
const char* envGetTutorialsPath() { return UserBaseFolder(folderstring::kTutorials); }
const char* envGetTobinPath() { return UserBaseFolder(folderstring::kTeacher); }

// With nobody logged in the name is empty, so the path ends in "\" after the users folder; without
// a record the base is left out as well.
const char* envGetCurrentUserPath() {
  const std::string base = pAppEnv != nullptr ? pAppEnv->userBase : "";
  return Joined(gPathBuffer, {base, Text(folderstring::kUsers), envGetCurrentUserName()});
}

const char* envGetUserAdjournPath() {
  const std::string base = pAppEnv != nullptr ? pAppEnv->userBase : "";
  return Joined(gPathBuffer,
                {base, Text(folderstring::kUsers), envGetCurrentUserName(), Text(folderstring::kAdjournedGames)});
}

int envDeactivateCurrentGame() {
  tag_GAME* game = getCurrentGame();
  if (game == nullptr) return 0;
  gameDeActivate(game);
  return 1;
}
