// The program's users: each has a folder of its own in the users folder
// holding its profile "NAME.usr", its settings "NAME.ini" and its layout
// "NAME.lay". One user is logged in at a time; the environment holds that
// user's profile.
//
// The ".usr" file is one record written field by field in little-endian
// order: name (32), free text (512), rating, 600 curriculum progress
// values, 100 curriculum score pairs, four teaching-room counters, then
// two record sets, each the games count, three 100-byte time-class records,
// the number of opponent records and that many 44-byte opponent records.
// A new user's file is 4,380 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "WinTypes.h"
#include "user_profile.h"

inline constexpr std::size_t kProfileFixedSize = 4072;     // up to set 1's opponent records
inline constexpr std::size_t kProfileRecordSetSize = 308;  // games, three classes, opponent count
inline constexpr std::size_t kProfileOpponentSize = 44;
inline constexpr int kFreshProfileRating = 1500;
inline constexpr int kLowestNewUserRating = 300;
inline constexpr int kHighestNewUserRating = 3000;

// The message strings of a refused user name.
namespace userstring {
inline constexpr unsigned kDeviceName = 356;    // "%s" a reserved device name
inline constexpr unsigned kNameTaken = 1080;
inline constexpr unsigned kNameEmpty = 1083;
inline constexpr unsigned kBadCharacter = 1085;
inline constexpr unsigned kEndsInFullStop = 1086;
}  // namespace userstring

// The file's bytes of a profile.
std::vector<std::uint8_t> userProfileBytes(const _USER_PROFILE& profile);
// Reads a profile from the file's bytes: false, the profile untouched,
// when the bytes are fewer than the record and its counts say (a damaged
// file, or one written in the other byte order). Bytes past the record
// are ignored; the texts are cut at their last byte.
bool userProfileFromBytes(const std::uint8_t* data, std::size_t size, _USER_PROFILE& profile);
// A new user's profile: the name, the text, the rating in the rating
// field and in both values of all six time-class records, the date in all
// six date texts, the curriculum scores (10,000, 0), all else 0.
void userProfileInitNew(_USER_PROFILE& profile, const char* name, const char* text, int rating, const char* date);

// The current user's profile in the environment: 1 when it was made.
int initUserData();
int destroyUserData();

// The folder and the profile file of user `name`.
std::string userFolder(const std::string& name);
std::string userProfilePath(const std::string& name);

// Writes the profile of the user the record names: 1, or 0 for a null
// record or a file that cannot be written whole.
int saveUserProfile(const _USER_PROFILE* profile);
// 1 when the name is the current user's (the record becomes a copy of the
// current profile); otherwise reads the user's file into the record (left
// unchanged when the file cannot be read) and returns 0.
int getUserProfile(const char* name, _USER_PROFILE* profile);

// Lists every folder of the users folder that does not begin with "." and
// holds a profile named after it, in ascending byte order.
void LoadUserList();
const std::vector<std::string>& userList();
// 1 when a listed user has the name, compared without regard to case, or
// the users folder holds a folder of that name.
int userExists(const char* name);

// Where a new user's files go: the users folder, the name of the
// sub-folder each user has, the default ini file, and the folder of the
// ini templates.
struct NewUserFolders {
  std::string users;
  std::string subfolder;
  std::string defaultIni;
  std::string layouts;
};
inline constexpr UINT kUserNotWritten = 0xFFFF;  // createUserIn: a file could not be written
// The refusal string of a new user's name (0 when it may be created; then
// `trimmed` is the name without its outer spaces), given the names of the
// users there are.
UINT newUserNameRefusal(const char* name, const std::vector<std::string>& users, std::string& trimmed);
// The text of a refusal as the user reads it (356 names the name).
std::string newUserRefusalText(UINT refusal, const char* name);
// Creates a user's folders, profile and ini in the folders: 0, with the
// name created in `created`, else the refusal string or kUserNotWritten.
UINT createUserIn(const NewUserFolders& folders, const char* name, const char* text, const char* iniTemplate,
                  int rating, std::string& created);
// The game's own folders for new users.
NewUserFolders newUserFoldersOfTheGame();
// Creates a user (every refusal is a message box over `owner`): 1 when
// created. The ini file comes from "FR_QVDEFAULT.INI" of the data folder,
// or from the named template in the layouts folder.
int createUser(const char* name, const char* text, const char* iniTemplate, int rating, HWND owner);
// Logs the named user in, logging out the one logged in first (rooms 1-7
// are reset); a profile that cannot be read becomes a fresh one at 1,500,
// a damaged one is kept beside as "NAME.usr.bad". 1, or 0 when the old
// user's logout was refused.
int loginUserFromName(const char* name, HWND owner);
// Saves the user's layout, settings and profile and logs out: 1, or 0 when
// nobody is logged in or the logout was refused (the profile could not be
// written, or the online room would not let go).
int logoutUser(HWND owner);
