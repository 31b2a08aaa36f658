// The user's settings in ini files: the global settings of the settings
// block, the board settings of each room, the default players and default
// computer opponents of each room, and each room's section name. Numbers
// are written as decimal text. Three files take part: the application ini
// "fr_qv.ini" beside the application (the endgame tables' folder), the
// user base's "fr_qv.ini" (the name of the user logged in last, which lives
// there alone) and the private profile (the logged-in user's own ini, else
// the user base's "fr_qv.ini").
#pragma once

#include <cstdint>

struct _GLOBAL_SETTINGS;
struct tag_PLAYER;

// The board's settings: sixteen words, in this order.
struct _BOARD_SETTINGS {
  std::int32_t blackOnBottom;      // room section "black_on_bottom"
  std::int32_t turnLights;         // the rest in "board_settings"
  std::int32_t quickEntry;
  std::int32_t twoClickMoves;
  std::int32_t announceCheck;
  std::int32_t announceOpenings;
  std::int32_t timestampAnnotation;
  std::int32_t highlightMoves;
  std::int32_t slidingPieces;
  std::int32_t boardCoordinates;
  std::int32_t teachMode;          // room section "teach_mode"
  std::int32_t piecesFaceUser3D;
  std::int32_t piecesCanReflect3D;
  std::int32_t shadowType3D;
  std::int32_t bumpMapping3D;
  std::int32_t blindfold;          // not stored
};
static_assert(sizeof(_BOARD_SETTINGS) == 16 * 4, "sixteen words");

// Reads "LastUser" (31 characters at most) of the user base's ini into the
// settings block and sets the piece letters' language from [language]
// "notation" of the private profile ("english" by default). 1, or 0
// without a block.
int settingsInitGlobalEnvironment(_GLOBAL_SETTINGS* settings);
// Writes "LastUser" into the user base's ini ("" clears it).
void settingsSetLastUser(const char* name);

// Fills the settings block from the private profile, the endgame tables'
// folder from the application ini, and the personality filters; nothing
// without the environment or its block.
void settingsLoadGlobals();
// Writes the rooms' default players and board keys, "EGDBPath", the
// settings and mentor keys and the personality filters back.
void settingsSaveUser();

// The room's section name into the buffer (-1: the room shown); a room
// above 7 leaves the buffer as it was. The buffer.
char* settingsGetRoomName(char* buffer, int room);

void settingsLoadBoardSettings(_BOARD_SETTINGS* settings, const char* section);
// With a section only "black_on_bottom" and "teach_mode" go there; with
// null the thirteen "board_settings" keys.
void settingsSaveBoardSettings(const _BOARD_SETTINGS* settings, const char* section);

// The room's default players: 1, or 0 for a null player.
int settingsGetDefPlayers(tag_PLAYER* white, tag_PLAYER* black, int room);
int settingsSaveDefPlayers(const tag_PLAYER* white, const tag_PLAYER* black, int room);
// The room's default computer opponent of the colour (0x10 white): 31
// characters at most into a buffer of 32. The buffer.
char* settingsGetDefComputerOpponent(char* buffer, int room, int colour);
void settingsSetDefComputerOpponent(const char* name, int room, int colour);
