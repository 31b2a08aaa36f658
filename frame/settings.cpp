/*
 * Keeps the user's choices in ini files and moves them between those files and the settings block,
 * the board settings and the player records. Two tables tie each global and board key to its
 * default and to the word that holds it, so loading and saving are loops over the same rows.
 * Numbers are read as text and checked strictly, and anything malformed turns into the default.
 * The environment supplies the file paths and the settings block, so it must exist before the
 * globals are loaded or a user's settings are saved. Per-room values go in a section named after
 * the room.
 */
#include "settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "WinProfile.h"
#include "chess_board.h"
#include "environment.h"
#include "game_and_player_records.h"
#include "move_notation.h"
#include "personality.h"
#include "personality_list.h"
#include "room_record.h"
#include "rooms.h"
#include "startup_standins.h"

namespace {

// Indexed by room id, so the order must match the ids 0 to 7: id 2 gives "kidsroom". The names are
// also the ini section names, and renaming one cuts the room off from the values already stored.
constexpr const char* kRoomNames[kRoomCount] = {"lobbyroom",    "gameroom",     "kidsroom",       "classroom",
                                                "libraryroom",  "databaseroom", "tournamentroom", "onlineroom"};
constexpr int kKidsRoom = 2;
constexpr int kWhite = 0x10;
constexpr int kNoTimeControl = 7;
// A value longer than 1023 characters is cut off when it is read.
constexpr std::size_t kValueSize = 1024;
constexpr std::size_t kOpponentSize = 32;
constexpr const char* kIniFileName = "fr_qv.ini";
constexpr const char* kEndgameFolder = "EGDB";
constexpr const char* kSettings = "settings";
constexpr const char* kBoardSection = "board_settings";

std::string ReadText(const char* section, const char* key, const char* fallback, const char* file) {
  char value[kValueSize] = "";
  GetPrivateProfileStringA(section, key, fallback, value, sizeof value, file);
  return value;
}

// A whole decimal number of the int range; false for anything else.
bool ParseInt(const char* text, int& value) {
  while (*text == ' ' || *text == '\t') ++text;
  // Without this test blank text would pass as 0, because strtoll would stop at the terminator
  // without an error; an empty value has to end in the fallback instead.
  if (*text == '\0') return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an old error would reject a good
  // number.
  errno = 0;
  const long long number = std::strtoll(text, &end, 10);
  while (*end == ' ' || *end == '\t') ++end;
  // Three kinds of bad text end here: numbers too big for long long (errno), trailing characters
  // as in "12x", and numbers such as 2^40 that fit long long but not int. The output is untouched
  // in each case.
  if (errno != 0 || *end != '\0' || number < INT32_MIN || number > INT32_MAX) return false;
  value = static_cast<int>(number);
  return true;
}

// The number under the key; the fallback when it is missing or is not a
// whole number of the int range ("abc", 2^40).
int ReadInt(const char* section, const char* key, int fallback, const char* file) {
  int value = fallback;
  return ParseInt(ReadText(section, key, "", file).c_str(), value) ? value : fallback;
}

void WriteInt(const char* section, const char* key, int value, const char* file) {
  WritePrivateProfileStringA(section, key, std::to_string(value).c_str(), file);
}

// Null for any id outside 0 to 7, including the 9999 that stands for no room shown; callers must
// test for it.
const char* RoomName(int room) { return room >= 0 && room < kRoomCount ? kRoomNames[room] : nullptr; }

std::string UserBaseIni() {
  const char* base = envGetDataPath();
  return std::string(base != nullptr ? base : "") + "\\" + kIniFileName;
}

// One global setting: its section, key, default and word.
struct GlobalKey {
  const char* section;
  const char* key;
  int fallback;
  // A pointer to member, so one loop can reach each row's word through settings.*key.word.
  std::int32_t _GLOBAL_SETTINGS::*word;
};

// A new row is loaded without further code, but settingsSaveUser writes back just the rows of the
// "settings" section; a row of another section needs its own write there.
const GlobalKey kGlobalKeys[] = {
    {kSettings, "notation_style", 3, &_GLOBAL_SETTINGS::notationStyle},
    {kSettings, "match_boards_pieces", 1, &_GLOBAL_SETTINGS::matchBoardsAndPieces},
    {kSettings, "blunder_alert", 0, &_GLOBAL_SETTINGS::blunderAlert},
    {kSettings, "blunder_alert_thresh", 150, &_GLOBAL_SETTINGS::blunderAlertThreshold},
    {kSettings, "EnginePriority", 0, &_GLOBAL_SETTINGS::enginePriority},
    {kSettings, "piece_sounds", 0, &_GLOBAL_SETTINGS::pieceSounds},
    {kSettings, "NLAVoice", 1, &_GLOBAL_SETTINGS::speakAdvice},
    {kSettings, "IVAVoice", 1, &_GLOBAL_SETTINGS::speakInstructions},
    {kSettings, "TutorialVoice", 1, &_GLOBAL_SETTINGS::speakTutorials},
    {kSettings, "IllegalMoveVoice", 1, &_GLOBAL_SETTINGS::speakIllegalMoves},
    {kSettings, "WindowClose", 1, &_GLOBAL_SETTINGS::windowCloseSound},
    {kSettings, "Buddy", 1, &_GLOBAL_SETTINGS::buddySound},
    {kSettings, "ChatTell", 1, &_GLOBAL_SETTINGS::chatSound},
    {kSettings, "Challenge", 1, &_GLOBAL_SETTINGS::challengeSound},
    {"mentor", "ttable_size", 2, &_GLOBAL_SETTINGS::mentorHashTableSize},
    {"mentor", "MaxBestLines", 1, &_GLOBAL_SETTINGS::mentorMaxBestLines},
};

// One board setting: its key, default, word and whether the room's section
// holds it.
struct BoardKey {
  const char* key;
  int fallback;
  std::int32_t _BOARD_SETTINGS::*word;
  bool inRoom;
  bool flag;  // any non-zero value read as 1
};

// Rows are matched by member pointer, so their order need not follow the struct. The blindfold
// word has no row, and loading leaves it as it was.
const BoardKey kBoardKeys[] = {
    {"black_on_bottom", 0, &_BOARD_SETTINGS::blackOnBottom, true, true},
    {"teach_mode", 5261, &_BOARD_SETTINGS::teachMode, true, false},
    {"turn_lights", 1, &_BOARD_SETTINGS::turnLights, false, true},
    {"quick_entry", 0, &_BOARD_SETTINGS::quickEntry, false, true},
    {"two_click_moves", 0, &_BOARD_SETTINGS::twoClickMoves, false, true},
    {"announce_check", 1, &_BOARD_SETTINGS::announceCheck, false, true},
    {"announce_openings", 1, &_BOARD_SETTINGS::announceOpenings, false, true},
    {"timestamp_annotation", 1, &_BOARD_SETTINGS::timestampAnnotation, false, true},
    {"highlight_moves", 1, &_BOARD_SETTINGS::highlightMoves, false, false},
    {"sliding_pieces", 1, &_BOARD_SETTINGS::slidingPieces, false, false},
    {"board_coordinates", 1, &_BOARD_SETTINGS::boardCoordinates, false, false},
    {"3D_pieces_face_user", 1, &_BOARD_SETTINGS::piecesFaceUser3D, false, true},
    {"3D_pieces_can_reflect", 1, &_BOARD_SETTINGS::piecesCanReflect3D, false, true},
    {"3D_shadow_type", 0, &_BOARD_SETTINGS::shadowType3D, false, false},
    {"3D_bump_mapping", 0, &_BOARD_SETTINGS::bumpMapping3D, false, true},
};

// The five numbers of a default player: type, time, moves, time-control
// type and sudden death; false unless the text holds exactly five.
bool ParsePlayerNumbers(const std::string& text, int (&numbers)[5]) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  // The bound includes the text's size so that a trailing space yields one more, empty field. Each
  // single space separates: "0 300 40 7 0" gives five fields, while a doubled or trailing space
  // gives six and the text is refused.
  while (at <= text.size()) {
    const std::size_t space = text.find(' ', at);
    fields.push_back(text.substr(at, space == std::string::npos ? std::string::npos : space - at));
    if (space == std::string::npos) break;
    at = space + 1;
  }
  if (fields.size() != 5) return false;
  for (int i = 0; i < 5; ++i) {
    if (!ParseInt(fields[static_cast<std::size_t>(i)].c_str(), numbers[i])) return false;
  }
  return true;
}

void ReadPlayer(tag_PLAYER& player, int role, const char* colour, const char* section) {
  player = tag_PLAYER{};
  player.role = role;
  const char* file = envGetPrivateProfile();
  const std::string nameKey = std::string(colour) + "_player_name";
  // The colour word is the default for a missing key, so the name is empty only when the key is
  // stored without a value; the choice of a substitute name below serves that case.
  const std::string name = ReadText(section, nameKey.c_str(), colour, file);
  int numbers[5] = {0, 0, 0, kNoTimeControl, 0};
  if (!ParsePlayerNumbers(ReadText(section, (std::string(colour) + "_player").c_str(), "", file), numbers)) {
    // The parser may have filled some numbers before meeting a bad field, so all five go back to
    // their defaults rather than mixing old and new.
    numbers[0] = 0;
    numbers[1] = numbers[2] = numbers[4] = 0;
    numbers[3] = kNoTimeControl;
  }
  player.type = numbers[0];
  player.clockTime = static_cast<std::uint32_t>(numbers[1]);
  player.clockMoves = static_cast<std::uint32_t>(numbers[2]);
  player.clockType = static_cast<std::uint32_t>(numbers[3]);
  player.clockTime2 = static_cast<std::uint32_t>(numbers[4]);
  std::string shown = name;
  if (shown.empty()) {
    const char* user = envGetCurrentUserName();
    if (player.type == kPlayerHuman && user[0] != '\0') {
      shown = user;
    } else {
      shown = player.type == kPlayerComputer ? kGeneralFallbackPersonality : colour;
    }
  }
  std::snprintf(player.name, sizeof player.name, "%s", shown.c_str());
  // Comes last because the personality is looked up by the final name, after the substitute is
  // chosen and the text is cut to the field's size.
  if (player.type == kPlayerComputer) loadPersonality(player.name, &player.personality);
}

bool WritePlayer(const tag_PLAYER& player, const char* colour, const char* section) {
  const char* file = envGetPrivateProfile();
  WritePrivateProfileStringA(section, (std::string(colour) + "_player_name").c_str(), player.name, file);
  char numbers[80];
  // The unsigned clock words are written as signed so that they can be read back: 4294967295 is
  // stored as -1, which ParseInt accepts, while the unsigned text would be out of range. Five
  // numbers of at most 11 characters, four spaces and the terminator need 60 bytes.
  std::snprintf(numbers, sizeof numbers, "%d %d %d %d %d", player.type, static_cast<int>(player.clockTime),
                static_cast<int>(player.clockMoves), static_cast<int>(player.clockType),
                static_cast<int>(player.clockTime2));
  return WritePrivateProfileStringA(section, (std::string(colour) + "_player").c_str(), numbers, file) != 0;
}

void SaveRoom(_ROOM& room) {
  // A non-zero result means the room's own handler has dealt with the saving, and the default
  // below is skipped.
  if (room.saveSettingsHandler != nullptr && room.saveSettingsHandler(&room, &room == envGetCurrentRoom()) != 0) {
    return;
  }
  const char* section = RoomName(room.id);
  // A null section must not get through: settingsSaveBoardSettings would take it as the request to
  // write the shared keys.
  if (section == nullptr || room.board == nullptr) return;
  if (room.board != nullptr) settingsSaveBoardSettings(room.board->GetSettings(), section);
}

}  // namespace

int settingsInitGlobalEnvironment(_GLOBAL_SETTINGS* settings) {
  if (settings == nullptr) return 0;
  const std::string lastUser = ReadText(kSettings, "LastUser", "", UserBaseIni().c_str());
  std::snprintf(settings->lastUser, sizeof settings->lastUser, "%s", lastUser.c_str());
  const std::string language = ReadText("language", "notation", "english", envGetPrivateProfile());
  eSetNotationLanguage(eLanguageStrToNotationLanguage(language.c_str()));
  return 1;
}

void settingsSetLastUser(const char* name) {
  _APP_ENVIRONMENT* environment = envGetEnvironment();
  if (environment != nullptr && environment->settings != nullptr)
    std::snprintf(environment->settings->lastUser, sizeof environment->settings->lastUser, "%s", name != nullptr ? name : "");
  // The file is written even without a settings block. Null becomes "" because a null value would
  // delete the key.
  WritePrivateProfileStringA(kSettings, "LastUser", name != nullptr ? name : "", UserBaseIni().c_str());
}

void settingsLoadGlobals() {
  _APP_ENVIRONMENT* environment = envGetEnvironment();
  if (environment == nullptr || environment->settings == nullptr) return;
  _GLOBAL_SETTINGS& settings = *environment->settings;
  envClearDirty();
  const char* file = envGetPrivateProfile();
  settings.championshipCheat = ReadInt("debug", "champ_cheat", 0, file);
  const std::string egdb = ReadText(kSettings, "EGDBPath", kEndgameFolder, envGetQuorvinProfile());
  // A colon marks a full path with a drive, such as "D:\tables". The default "EGDB" has none and
  // leads to that folder under the data path.
  if (egdb.find(':') != std::string::npos) {
    envSetEGDBPath(egdb.c_str());
  } else {
    envSetEGDBPath((std::string(envGetDataPath()) + "\\" + kEndgameFolder).c_str());
  }
  for (const GlobalKey& key : kGlobalKeys) settings.*key.word = ReadInt(key.section, key.key, key.fallback, file);
  loadSelectPersonalityFilters();
}

void settingsSaveUser() {
  _APP_ENVIRONMENT* environment = envGetEnvironment();
  if (environment == nullptr || environment->settings == nullptr) return;
  // Starts at 1, so the lobby is not saved here. Rooms not yet initialised are skipped and keep
  // their stored values.
  for (int id = 1; id < kRoomCount; ++id) {
    _ROOM* room = environment->rooms[id];
    if (room != nullptr && room->initialised != 0) SaveRoom(*room);
  }
  const std::string egdb = envGetEGDBPath() != nullptr ? envGetEGDBPath() : "";
  WritePrivateProfileStringA(kSettings, "EGDBPath", egdb.c_str(), envGetQuorvinProfile());
  const char* file = envGetPrivateProfile();
  const _GLOBAL_SETTINGS& settings = *environment->settings;
  for (const GlobalKey& key : kGlobalKeys) {
    if (std::strcmp(key.section, kSettings) == 0) WriteInt(key.section, key.key, settings.*key.word, file);
  }
  saveSelectPersonalityFilters();
  // A null value deletes the key, so [engine] no longer holds a table size; the size is stored
  // under [mentor].
  WritePrivateProfileStringA("engine", "ttable_size", nullptr, file);
  // The mentor values come from the environment's getters, not from the words the table loaded,
  // which is why the loop above passes over their rows.
  WriteInt("mentor", "ttable_size", envGetMentorHashTableSize(), file);
  WriteInt("mentor", "MaxBestLines", envGetMentorMaxBestLines(), file);
}

char* settingsGetRoomName(char* buffer, int room) {
  if (buffer == nullptr) return buffer;
  if (room == -1) room = roomGetMode();
  // The buffer must hold 15 bytes, for "tournamentroom" and its terminator. With no room shown, -1
  // becomes 9999 and the buffer stays unchanged, so callers should fill it beforehand.
  if (const char* name = RoomName(room)) std::strcpy(buffer, name);
  return buffer;
}

void settingsLoadBoardSettings(_BOARD_SETTINGS* settings, const char* section) {
  if (settings == nullptr || section == nullptr) return;
  const char* file = envGetPrivateProfile();
  for (const BoardKey& key : kBoardKeys) {
    const int value = ReadInt(key.inRoom ? section : kBoardSection, key.key, key.fallback, file);
    // A stored 2 becomes 1 for turn_lights, a flag, but stays 2 for highlight_moves.
    settings->*key.word = key.flag ? (value != 0 ? 1 : 0) : value;
  }
}

void settingsSaveBoardSettings(const _BOARD_SETTINGS* settings, const char* section) {
  if (settings == nullptr) return;
  const char* file = envGetPrivateProfile();
  for (const BoardKey& key : kBoardKeys) {
    // Each call writes one group of keys, so storing a board completely takes two calls, one with
    // the room's section and one with null. Loading reads both groups at once.
    if (key.inRoom == (section != nullptr)) {
      WriteInt(key.inRoom ? section : kBoardSection, key.key, settings->*key.word, file);
    }
  }
}

int settingsGetDefPlayers(tag_PLAYER* white, tag_PLAYER* black, int room) {
  if (white == nullptr || black == nullptr) return 0;
  const char* section = RoomName(room);
  // An unknown room still yields default players. The empty name matters because a null section
  // would make the profile call return the list of section names.
  if (section == nullptr) section = "";
  ReadPlayer(*white, kRoleWhite, "white", section);
  ReadPlayer(*black, kRoleBlack, "black", section);
  return 1;
}

int settingsSaveDefPlayers(const tag_PLAYER* white, const tag_PLAYER* black, int room) {
  const char* section = RoomName(room);
  if (white == nullptr || black == nullptr || section == nullptr) return 0;
  // Both players are written before the results are combined, so a failure for white does not keep
  // black from being stored.
  const bool whiteWritten = WritePlayer(*white, "white", section);
  const bool blackWritten = WritePlayer(*black, "black", section);
  return whiteWritten && blackWritten ? 1 : 0;
}

char* settingsGetDefComputerOpponent(char* buffer, int room, int colour) {
  if (buffer == nullptr) return buffer;
  const char* fallback = room == kKidsRoom ? "Tobin - 12 ans" : kGeneralFallbackPersonality;
  const char* section = RoomName(room);
  const std::string name =
      ReadText(section != nullptr ? section : "", colour == kWhite ? "white_ai" : "black_ai", fallback,
               envGetPrivateProfile());
  // The caller's buffer must have room for 32 bytes, whatever the length of the name.
  std::snprintf(buffer, kOpponentSize, "%s", name.c_str());
  return buffer;
}

void settingsSetDefComputerOpponent(const char* name, int room, int colour) {
  const char* section = RoomName(room);
  // A null name is ignored; passed on, it would delete the stored key.
  if (section == nullptr || name == nullptr) return;
  WritePrivateProfileStringA(section, colour == kWhite ? "white_ai" : "black_ai", name, envGetPrivateProfile());
}
