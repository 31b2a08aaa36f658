// The application environment: the one record through which the game finds
// its folders and profile files, the current user, the current room and its
// board, the eight rooms, the live games and the user's global settings.
// Start-up makes it (initAppEnvironment) and shut-down destroys it; every
// getter tolerates a missing record and answers 0, null or its stated
// neutral value then.
//
// Paths are Windows paths with "\" between names, built on the data folder
// in the platform's colon-separated form; the platform's path layer maps
// them to files. The folder getters and envGetQuorvinProfile answer in
// shared buffers that the next call overwrites: callers copy what they keep.
#pragma once

#include <cstdint>

#include "WinTypes.h"

struct _ROOM;
struct _USER_PROFILE;
struct GameList;
class ChessBoard;

inline constexpr int kRoomCount = 8;

// The user's global settings, filled from the private profile when a
// user's settings are loaded; in 32-bit words as the settings code counts
// them.
struct _GLOBAL_SETTINGS {
  std::int32_t notationStyle;          // [settings] notation_style (NotationType)
  std::int32_t matchBoardsAndPieces;   // [settings] match_boards_pieces
  std::int32_t reserved[67];
  std::int32_t championshipCheat;      // [debug] champ_cheat, never written back
  std::int32_t blunderAlert;           // [settings] blunder_alert
  std::int32_t blunderAlertThreshold;  // [settings] blunder_alert_thresh
  std::int32_t mentorHashTableSize;    // [mentor] ttable_size
  std::int32_t mentorMaxBestLines;     // [mentor] MaxBestLines
  std::int32_t pieceSounds;            // [settings] piece_sounds: 1 beep, 2 spoken, 3 event sounds
  std::int32_t speakAdvice;            // [settings] NLAVoice
  std::int32_t speakInstructions;      // [settings] IVAVoice
  std::int32_t speakTutorials;         // [settings] TutorialVoice
  std::int32_t speakIllegalMoves;      // [settings] IllegalMoveVoice
  std::int32_t windowCloseSound;       // [settings] WindowClose
  std::int32_t buddySound;             // [settings] Buddy
  std::int32_t chatSound;              // [settings] ChatTell
  std::int32_t challengeSound;         // [settings] Challenge
  char lastUser[32];                   // [settings] LastUser of the user-base ini
  char layoutFileName[260];            // set by the layout code
  std::int32_t enginePriority;         // [settings] EnginePriority
};
static_assert(sizeof(_GLOBAL_SETTINGS) == 157 * 4, "the settings block is 157 words");

// The environment record (pointers in place of the 32-bit words that held
// them).
struct _APP_ENVIRONMENT {
  char* dataFolder;              // "Data" beside the application
  char* dataIniPath;             // "fr_qv.ini" in the data folder
  char* privateProfilePath;      // the data ini, after a login the user's ini
  char* egdbPath;                // the endgame tables' folder
  char* userBase;                // the data folder and the product title
  _GLOBAL_SETTINGS* settings;
  _USER_PROFILE* currentUser;    // empty name: nobody logged in
  _ROOM* currentRoom;
  _ROOM* rooms[kRoomCount];      // by room id
  GameList* gameList;
  std::int32_t changed;
  std::int32_t appActive;
  std::uint32_t cpuBenchmark;    // the machine's speed, measured once
};

// The record; null before start-up and after shut-down.
extern _APP_ENVIRONMENT* pAppEnv;

// Makes the record: 1 when it and its game list exist, else 0.
int initAppEnvironment();
// Frees the record when it and its settings block exist: 1, else 0.
int terminateAppEnvironment();
_APP_ENVIRONMENT* envGetEnvironment();

// The current user: a copy of the profile, or an empty name for null. 1.
int envSetCurrentUser(const _USER_PROFILE* profile);
_USER_PROFILE* envGetCurrentUser();
// The user's name; "" without one.
const char* envGetCurrentUserName();
int envClearDirty();
void envSetAppActive(int active);
int envIsAppActive();
std::uint32_t envGetCPUBenchMark();

// Deactivates the current game (its clocks stop, its engines are told):
// 1, or 0 without one.
int envDeactivateCurrentGame();

// The visible room and its board.
_ROOM* envGetCurrentRoom();
ChessBoard* envGetCurrentBoard();
// The current board's rectangle (and, when asked for, its window); an
// empty rectangle and window 0 without a board. Returns the rectangle.
RECT* envGetCurrentBoardRect(HWND* window, RECT* rect);
// True unless the current board is turned; true without a board.
bool WhiteOnBottom();

// Settings words.
int envGetNotation();  // 2 (figurine) without the settings block
// Stores the notation, re-notates the current game and tells every managed
// window (0x8103, kind 16); the previous notation, or the argument itself
// without the settings block.
int envSetNotation(int notation, int flag);
int envGetBlunderAlertStatus();
void envSetBlunderAlertStatus(int on);
int envGetBlunderAlertThreshhold();
void envSetBlunderAlertThreshhold(int value);
int envGetMentorHashTableSize();
void envSetMentorHashTableSize(int value);
int envGetMentorMaxBestLines();
void envSetMentorMaxBestLines(int value);
int envGetEnginePriority();
void envSetEnginePriority(int value);
int envGetSound_WaveType();
int envGetSound_UseNLAVoice();
int envGetSound_UseIllegalVoice();
int envGetSound_UseWindowClose();
int envGetSound_BuddySound();
int envGetSound_UseChatSound();
int envGetSound_UseChallengeSound();
// The layout file name field of the settings block (null without it); the
// setter copies the name, cut to 259 characters. 1, or 0 without the block.
char* envGetCurrentLayoutFileName();
int envSetCurrentLayoutFileName(const char* name);

// Folders and profile files.
const char* envGetExePath();   // the data folder
const char* envGetDataPath();  // the user base
const char* envGetEGDBPath();
// A copy of the path, also given to the endgame prober (followed by "\").
void envSetEGDBPath(const char* path);
// The profile settings are read from; the application ini without a record.
const char* envGetPrivateProfile();
// The private profile becomes the name ("fr_qv.ini" for null) in the user
// base, or with perUser in the current user's folder.
void envSetPrivateProfilePathString(const char* name, int perUser);
// "fr_qv.ini" beside the application.
const char* envGetQuorvinProfile();
// [debug] NoAudio of the application ini.
int envNoSound();
const char* envGetUsersPath();
const char* envGetPersonalitiesPath();
const char* envGetOpeningBooksPath();
const char* envGetLayoutsPath();
const char* envGetWallpaperPath();
const char* envGetTutorialsPath();
const char* envGetTobinPath();
const char* envGetCurrentUserPath();
const char* envGetUserAdjournPath();
