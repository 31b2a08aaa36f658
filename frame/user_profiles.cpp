/*
 * Keeps each user as a folder with a profile, an ini and a layout file, and handles creating
 * users, logging in and logging out. userProfileBytes and userProfileFromBytes must walk the
 * fields in the same order, since the file carries no field names. The logged-in user's profile
 * lives in pAppEnv->currentUser: initUserData allocates it, login fills it and logout writes it to
 * disk. gUsers caches the names of the folders that hold a profile, and an empty list counts as
 * not loaded.
 */
#include "user_profiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "WinDialogs.h"
#include "WinFiles.h"
#include "WinProfile.h"
#include "cursors.h"
#include "environment.h"
#include "game_file_kinds.h"
#include "game_list.h"
#include "layout_files.h"
#include "menu_commands.h"
#include "menu_standins.h"
#include "message_boxes.h"
#include "rated_play.h"
#include "rooms.h"
#include "settings.h"
#include "player_stats.h"
#include "startup_standins.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "worker_threads.h"

namespace {

constexpr int kCurriculumScoreStart = 10000;
constexpr const char* kDefaultIniFile = "FR_QVDEFAULT.INI";
constexpr UINT kUserSubfolderString = 459;
// The rooms whose ini section names the new user as the white player.
constexpr int kRoomsWithWhitePlayer[] = {1, 2, 3, 4, 6};

std::vector<std::string> gUsers;

// ---------------------------------------------------------------------------
// The file's fields, little-endian

class ProfileWriter {
 public:
  // Shifting makes the bytes independent of the machine's byte order: 258 becomes 02 01 00 00.
  void Int(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
  // A text takes exactly N bytes in the file, whatever its length. The bytes after its end are
  // written as zeros, so leftovers in the array do not reach the file and the last byte is 0.
  template <std::size_t N>
  void Text(const char (&text)[N]) {
    const std::size_t length = strnlen(text, N - 1);
    bytes_.insert(bytes_.end(), text, text + length);
    bytes_.insert(bytes_.end(), N - length, 0);
  }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads the fields back from a borrowed buffer, which must outlive the reader. Int and Text check
// no bounds, so the caller has to make sure of the size first.
class ProfileReader {
 public:
  ProfileReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Comparing with the bytes left avoids adding a large count to at_, which could wrap. It relies
  // on at_ not having passed size_.
  bool Has(std::size_t count) const { return count <= size_ - at_; }
  std::int32_t Int() {
    std::uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) bits |= static_cast<std::uint32_t>(data_[at_ + k]) << (8 * k);
    at_ += 4;
    return static_cast<std::int32_t>(bits);
  }
  template <std::size_t N>
  void Text(char (&text)[N]) {
    std::memcpy(text, data_ + at_, N);
    // The file's bytes need not hold a terminator, so one is forced; a text that fills all N bytes
    // loses its last character.
    text[N - 1] = '\0';
    at_ += N;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The number of opponents goes out before their entries, because ReadRecordSet needs it to size
// its vector.
void WriteRecordSet(ProfileWriter& out, std::int32_t games, const TimeClassRecord (&classes)[kTimeClassCount],
                    const std::vector<RatedOpponentRecord>& opponents) {
  out.Int(games);
  for (const TimeClassRecord& record : classes) {
    out.Int(record.rating);
    out.Int(record.bestRating);
    out.Text(record.bestDate);
    for (std::int32_t counter : record.counters) out.Int(counter);
    out.Int(record.furtherCounter);
  }
  out.Int(static_cast<std::int32_t>(opponents.size()));
  for (const RatedOpponentRecord& opponent : opponents) {
    out.Text(opponent.name);
    out.Int(opponent.wins);
    out.Int(opponent.losses);
    out.Int(opponent.draws);
  }
}

// A record set, or false when the bytes end before its opponent records do.
bool ReadRecordSet(ProfileReader& in, std::int32_t& games, TimeClassRecord (&classes)[kTimeClassCount],
                   std::vector<RatedOpponentRecord>& opponents) {
  // One test covers the games, the classes and the opponent count, so kProfileRecordSetSize must
  // change with any field added to them.
  if (!in.Has(kProfileRecordSetSize)) return false;
  games = in.Int();
  for (TimeClassRecord& record : classes) {
    record.rating = in.Int();
    record.bestRating = in.Int();
    in.Text(record.bestDate);
    for (std::int32_t& counter : record.counters) counter = in.Int();
    record.furtherCounter = in.Int();
  }
  const std::int32_t count = in.Int();
  // The count comes from the file: a negative one is refused before the cast would make it huge,
  // and the entries must be present before the vector is sized for them.
  if (count < 0 || !in.Has(static_cast<std::size_t>(count) * kProfileOpponentSize)) return false;
  opponents.assign(static_cast<std::size_t>(count), RatedOpponentRecord{});
  for (RatedOpponentRecord& opponent : opponents) {
    in.Text(opponent.name);
    opponent.wins = in.Int();
    opponent.losses = in.Int();
    opponent.draws = in.Int();
  }
  return true;
}

// ---------------------------------------------------------------------------
// Files

std::string Text(UINT id) { return getStringResource(id); }

// An empty file succeeds with no bytes, while a read that returns fewer bytes than the file's size
// fails. Share mode 0 keeps other opens of the file out until the handle is closed.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = Wyndle::GetFileSize(file, nullptr);
  bytes.assign(size == INVALID_FILE_SIZE ? 0 : size, 0);
  DWORD read = 0;
  const bool whole = bytes.empty() || (ReadFile(file, bytes.data(), size, &read, nullptr) != 0 && read == size);
  CloseHandle(file);
  return whole;
}

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const auto size = static_cast<DWORD>(bytes.size());
  const bool whole = WriteFile(file, bytes.data(), size, &written, nullptr) != 0 && written == size;
  // CloseHandle stands first so that the handle is released even after a failed write; an error on
  // closing also counts as a failed save.
  return CloseHandle(file) != 0 && whole;
}

// The names of a users folder's folders that do not begin with ".".
std::vector<std::string> UserFoldersIn(const std::string& usersFolder) {
  std::vector<std::string> folders;
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((usersFolder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return folders;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && found.cFileName[0] != '.' &&
        found.cFileName[0] != '\0')
      folders.emplace_back(found.cFileName);
  } while (FindNextFileA(search, &found) != 0);
  FindClose(search);
  return folders;
}

// Looks at the disk on each call, unlike gUsers, and includes folders that have no profile file.
std::vector<std::string> UserFolders() { return UserFoldersIn(envGetUsersPath()); }

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

std::string Joined(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

// The message box of a refused name; 0.
int Refuse(const std::string& text, HWND owner) {
  QVMessageBoxWithParent(text.c_str(), MB_ICONEXCLAMATION | MB_OK, owner);
  return 0;
}

void ShowCursor(int id) { curSetCursor(hWndApp, id); }

// Strips blanks at both ends only. For "  Ann " the first other character is at 2 and the last at
// 4, so 3 characters are kept. A name of blanks alone gives an empty text.
std::string Trimmed(const char* name) {
  std::string text(name);
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The refusal string of a name before trimming, 0 when none.
UINT NameRefusal(const char* name) {
  // UserFoldersIn skips folders that begin with a full stop, so a user named that way would not
  // appear in the list.
  if (std::strpbrk(name, "\\/:*?\"<>|") != nullptr || name[0] == '.') return userstring::kBadCharacter;
  const std::size_t length = std::strlen(name);
  // Windows drops a full stop at the end of a folder name, so the folder would no longer carry the
  // user's name. The length test keeps an empty name from being indexed at -1; it is refused
  // later, after trimming.
  if (length > 0 && name[length - 1] == '.') return userstring::kEndsInFullStop;
  if (isFileNameADOSDevice(name) != 0) return userstring::kDeviceName;
  return 0;
}

bool CopyIniFile(const NewUserFolders& folders, const std::string& name, const char* iniTemplate) {
  // No template, an empty one or "NONE" in any letter case means the default ini; anything else is
  // a file name inside the layouts folder.
  const bool fromDefault = iniTemplate == nullptr || *iniTemplate == '\0' || strcasecmp(iniTemplate, "NONE") == 0;
  const std::string source = fromDefault ? folders.defaultIni : Joined(folders.layouts, iniTemplate);
  const std::string target = Joined(Joined(folders.users, name), name + ".ini");
  if (CopyFileA(source.c_str(), target.c_str(), FALSE) == 0) return false;
  // CopyFileA carries the source's attributes over, so a copy of a read-only template would refuse
  // the writes below.
  const DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  for (int room : kRoomsWithWhitePlayer) {
    char section[64];
    WritePrivateProfileStringA(settingsGetRoomName(section, room), "white_player_name", name.c_str(), target.c_str());
  }
  return true;
}

// Reads the user's profile into the current one; a file too short for its
// counts is kept as "NAME.usr.bad" and a fresh profile made.
void ReadCurrentProfile(const std::string& name, _USER_PROFILE& profile) {
  const std::string path = userProfilePath(name);
  std::vector<std::uint8_t> bytes;
  const bool opened = ReadWholeFile(path, bytes);
  if (opened && userProfileFromBytes(bytes.data(), bytes.size(), profile)) return;
  // opened is true only when the whole file was read. The original is deleted only once its copy
  // has succeeded, and a file that could not be read is left where it is.
  if (opened && CopyFileA(path.c_str(), (path + ".bad").c_str(), FALSE) != 0) DeleteFileA(path.c_str());
  // The fresh profile is in memory only; a file appears when saveUserProfile next writes it.
  profile = _USER_PROFILE{};
  std::snprintf(profile.name, sizeof profile.name, "%s", name.c_str());
  profile.rating = kFreshProfileRating;
}

}  // namespace

// ---------------------------------------------------------------------------
// The file

std::vector<std::uint8_t> userProfileBytes(const _USER_PROFILE& profile) {
  ProfileWriter out;
  out.Text(profile.name);
  out.Text(profile.description);
  out.Int(profile.rating);
  for (std::int32_t value : profile.curriculumProgress) out.Int(value);
  for (const auto& pair : profile.curriculumScores) {
    out.Int(pair[0]);
    out.Int(pair[1]);
  }
  for (std::int32_t value : profile.masterClassPoints) out.Int(value);
  out.Int(profile.kidsPersonalitiesBeaten);
  WriteRecordSet(out, profile.ratedGames, profile.classes, profile.opponents);
  WriteRecordSet(out, profile.set2Games, profile.set2Classes, profile.set2Opponents);
  // Bytes returns a reference, so without the move the whole vector would be copied.
  return std::move(out.Bytes());
}

bool userProfileFromBytes(const std::uint8_t* data, std::size_t size, _USER_PROFILE& profile) {
  // The fields ahead of the record sets are read without further tests, so this one has to cover
  // them; ReadRecordSet tests its own part.
  if (data == nullptr || size < kProfileFixedSize - kProfileRecordSetSize + 4) return false;
  ProfileReader in(data, size);
  // Everything is read into a local profile, so a file that breaks off in the second record set
  // leaves the caller's profile unchanged.
  _USER_PROFILE read{};
  in.Text(read.name);
  in.Text(read.description);
  read.rating = in.Int();
  for (std::int32_t& value : read.curriculumProgress) value = in.Int();
  for (auto& pair : read.curriculumScores) {
    pair[0] = in.Int();
    pair[1] = in.Int();
  }
  for (std::int32_t& value : read.masterClassPoints) value = in.Int();
  read.kidsPersonalitiesBeaten = in.Int();
  if (!ReadRecordSet(in, read.ratedGames, read.classes, read.opponents)) return false;
  if (!ReadRecordSet(in, read.set2Games, read.set2Classes, read.set2Opponents)) return false;
  // The file does not store the path, so the caller's value is carried across the replacement.
  std::memcpy(read.path, profile.path, sizeof read.path);
  profile = std::move(read);
  return true;
}

// All time classes of both record sets start at the given rating, which is also their best so far,
// reached on the given date. Texts too long for their fields are cut, and a null text leaves the
// description empty.
void userProfileInitNew(_USER_PROFILE& profile, const char* name, const char* text, int rating, const char* date) {
  profile = _USER_PROFILE{};
  std::snprintf(profile.name, sizeof profile.name, "%s", name);
  if (text != nullptr) std::snprintf(profile.description, sizeof profile.description, "%s", text);
  profile.rating = rating;
  for (auto& pair : profile.curriculumScores) pair[0] = kCurriculumScoreStart;
  // The arrays become plain pointers here, so the inner loop relies on both having kTimeClassCount
  // entries.
  for (TimeClassRecord* set : {profile.classes, profile.set2Classes}) {
    for (int k = 0; k < kTimeClassCount; ++k) {
      set[k].rating = set[k].bestRating = rating;
      std::snprintf(set[k].bestDate, sizeof set[k].bestDate, "%s", date);
    }
  }
}

// ---------------------------------------------------------------------------
// The current user

int initUserData() {
  // A repeated call keeps the profile that is already there.
  if (pAppEnv == nullptr) return 0;
  if (pAppEnv->currentUser == nullptr) pAppEnv->currentUser = new _USER_PROFILE{};
  return 1;
}

// Nothing is saved here; changes not yet written by saveUserProfile or logoutUser are lost.
int destroyUserData() {
  if (pAppEnv == nullptr) return 0;
  delete pAppEnv->currentUser;
  pAppEnv->currentUser = nullptr;
  gUsers.clear();
  return 1;
}

// A user Ann has the folder Ann and in it the file Ann.usr. The name appears in both, so a folder
// renamed by hand no longer matches its profile.
std::string userFolder(const std::string& name) { return Joined(envGetUsersPath(), name); }
std::string userProfilePath(const std::string& name) { return Joined(userFolder(name), name + ".usr"); }

// The target file follows from the name inside the profile, not from its path field.
int saveUserProfile(const _USER_PROFILE* profile) {
  if (profile == nullptr) return 0;
  ShowCursor(kBusyCursor);
  const bool saved = WriteWholeFile(userProfilePath(profile->name), userProfileBytes(*profile));
  ShowCursor(kArrowCursor);
  return saved ? 1 : 0;
}

int getUserProfile(const char* name, _USER_PROFILE* profile) {
  if (name == nullptr || profile == nullptr) return 0;
  // The logged-in user is answered from memory, because changes made since the login are not in
  // the file until the profile is saved.
  const _USER_PROFILE* current = envGetCurrentUser();
  if (current != nullptr && current->name[0] != '\0' && std::strcmp(current->name, name) == 0) {
    *profile = *current;
    return 1;
  }
  std::vector<std::uint8_t> bytes;
  if (ReadWholeFile(userProfilePath(name), bytes)) userProfileFromBytes(bytes.data(), bytes.size(), *profile);
  return 0;
}

// ---------------------------------------------------------------------------
// The list

void LoadUserList() {
  gUsers.clear();
  for (const std::string& name : UserFolders())
    if (fileExists(userProfilePath(name).c_str()) != 0) gUsers.push_back(name);
  // The order is by byte value, so capitals come before small letters: Zoe stands before anna.
  std::sort(gUsers.begin(), gUsers.end());
}

const std::vector<std::string>& userList() { return gUsers; }

int userExists(const char* name) {
  if (name == nullptr) return 0;
  const bool loadedHere = gUsers.empty();
  if (loadedHere) LoadUserList();
  const auto same = [name](const std::string& user) { return SameName(user, name); };
  const bool listed = std::any_of(gUsers.begin(), gUsers.end(), same);
  // A list loaded just for this question is dropped again on a miss, so gUsers goes back to its
  // not-loaded state.
  if (loadedHere && !listed) gUsers.clear();
  if (listed) return 1;
  // The list holds only folders with a profile file; this second look also finds folders without
  // one.
  const std::vector<std::string> folders = UserFolders();
  return std::any_of(folders.begin(), folders.end(), same) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Creating, logging in and out

std::string newUserRefusalText(UINT refusal, const char* name) {
  std::string message = Text(refusal);
  // Only the device-name text is a format that takes the name; the other texts are returned as
  // they are.
  if (refusal != userstring::kDeviceName) return message;
  char formatted[512];
  std::snprintf(formatted, sizeof formatted, message.c_str(), name);
  return formatted;
}

// trimmed is filled only after the character checks have passed, and it keeps the name even when
// that is then refused as taken. Letter case is ignored as in Windows file names, where Ann and
// ANN are the same folder.
UINT newUserNameRefusal(const char* name, const std::vector<std::string>& users, std::string& trimmed) {
  if (const UINT refusal = NameRefusal(name)) return refusal;
  trimmed = Trimmed(name);
  if (trimmed.empty()) return userstring::kNameEmpty;
  const auto same = [&trimmed](const std::string& user) { return SameName(user, trimmed.c_str()); };
  return std::any_of(users.begin(), users.end(), same) ? userstring::kNameTaken : 0;
}

UINT createUserIn(const NewUserFolders& folders, const char* name, const char* text, const char* iniTemplate,
                  int rating, std::string& created) {
  if (name == nullptr) return kUserNotWritten;
  std::vector<std::string> users = UserFoldersIn(folders.users);
  // For the game's own users folder the cached names count as taken too, even if a folder has
  // since gone from the disk.
  if (folders.users == envGetUsersPath()) users.insert(users.end(), gUsers.begin(), gUsers.end());
  if (const UINT refusal = newUserNameRefusal(name, users, created)) return refusal;
  const std::string folder = Joined(folders.users, created);
  // CreateDirectoryA makes one level at a time, so the parents come first. Its results are not
  // tested, since a folder may exist already; if the user's folder is missing, writing the profile
  // fails.
  CreateDirectoryA(folders.users.c_str(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
  CreateDirectoryA(Joined(folder, folders.subfolder).c_str(), nullptr);
  _USER_PROFILE profile;
  userProfileInitNew(profile, created.c_str(), text, rating, TimeGetLocal());
  if (!WriteWholeFile(Joined(folder, created + ".usr"), userProfileBytes(profile))) return kUserNotWritten;
  CopyIniFile(folders, created, iniTemplate);
  return 0;
}

NewUserFolders newUserFoldersOfTheGame() {
  return NewUserFolders{envGetUsersPath(), Text(kUserSubfolderString), Joined(envGetExePath(), kDefaultIniFile),
                        envGetLayoutsPath()};
}

int createUser(const char* name, const char* text, const char* iniTemplate, int rating, HWND owner) {
  if (name == nullptr) return 0;
  CreateDirectoryA(envGetDataPath(), nullptr);
  ShowCursor(kBusyCursor);
  std::string user;
  const UINT refusal = createUserIn(newUserFoldersOfTheGame(), name, text, iniTemplate, rating, user);
  ShowCursor(kArrowCursor);
  // A failed write returns 0 without a message, while a refused name is explained in a message
  // box.
  if (refusal == kUserNotWritten) return 0;
  if (refusal != 0) return Refuse(newUserRefusalText(refusal, name), owner);
  menuInitialiseUserLayout(user.c_str());
  // Only a list that is already loaded needs refreshing; an empty one is left for the next load,
  // which will find the new user.
  if (!gUsers.empty()) LoadUserList();
  return 1;
}

int loginUserFromName(const char* name, HWND owner) {
  if (name == nullptr || envGetCurrentUser() == nullptr) return 0;
  if (envGetCurrentUserName()[0] != '\0') {
    if (logoutUser(owner) == 0) return 0;
    // Runs only after the logout has succeeded, so a failed logout leaves the games and room data
    // alone.
    for (int room = 1; room <= 7; ++room) {
      if (tag_GAME* game = getGameInRoom(static_cast<std::uint32_t>(room))) removeGameFromGameList(game);
      resetRoomData(room);
    }
  }
  ShowCursor(kBusyCursor);
  const std::string user = name;
  _USER_PROFILE& profile = *envGetCurrentUser();
  ReadCurrentProfile(user, profile);
  envSetPrivateProfilePathString((user + ".ini").c_str(), 1);
  // Has to follow the read, because a fresh profile starts with an empty path and the file does
  // not store one.
  std::snprintf(profile.path, sizeof profile.path, "%s", userProfilePath(user).c_str());
  settingsLoadGlobals();
  layoutApplyFile(Joined(userFolder(user), user + ".lay").c_str());
  SetCommonFileDlgPath(userFolder(user));
  resetDefaultRatedGame();
  PlayerStatsDlgUpdate(&profile);
  ShowCursor(kArrowCursor);
  return 1;
}

// Each early return leaves the profile in memory; it is cleared only after its file has been
// written.
int logoutUser(HWND) {
  _USER_PROFILE* profile = envGetCurrentUser();
  if (profile == nullptr || profile->name[0] == '\0') return 0;
  if (internetRoomDisconnect(0) == 0) return 0;
  // Layout and settings are saved while the user's ini path and profile are still set, since both
  // are cleared further down.
  layoutSaveUser();
  settingsSaveUser();
  if (saveUserProfile(profile) == 0) return 0;
  const std::string name = profile->name;
  envSetPrivateProfilePathString(nullptr, 0);
  settingsSetLastUser(name.c_str());
  *profile = _USER_PROFILE{};
  envSetCurrentUser(nullptr);
  ShowCursor(kArrowCursor);
  return 1;
}
