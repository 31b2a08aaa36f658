/*
 * Stores and restores the user's screen arrangement in an ini-style layout file, with one section
 * per room and one for the desktop size. Saving runs from layoutSaveUser through layoutSaveFile,
 * which writes the window entries and then the sets, wallpaper and board view of the rooms that
 * are set up. Applying a file hands the window entries to the window manager first, then refreshes
 * the rooms, and last arranges the windows of the room on show. The chess set and board functions
 * take a null file name to mean the current user's own file, whose path is built in a shared
 * buffer.
 */
#include "layout_files.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "WinFiles.h"
#include "WinProfile.h"
#include "WinServices.h"
#include "WinWindowCalls.h"
#include "chess_board.h"
#include "chess_sets.h"
#include "environment.h"
#include "message_boxes.h"
#include "room_record.h"
#include "room_wallpaper.h"
#include "room_standins.h"
#include "set_selection_dialog.h"
#include "menu_commands.h"
#include "rooms.h"
#include "settings.h"
#include "startup_standins.h"
#include "win32_helpers.h"
#include "window_manager.h"

namespace {

constexpr int kLobby = 0;
constexpr int kDatabaseRoom = 5;
constexpr int kLastRoomWithWindows = kRoomCount - 1;
constexpr int kLastDatabaseWindow = 2;
// The two narrated-lesson windows and the curriculum: never stored shown.
constexpr int kNeverStoredShown[] = {11, 12, 22};
constexpr int kApplicationWindow = 0;
// An application window narrower or lower than these is not worth storing, and layoutSaveUser then
// leaves the file alone.
constexpr int kSmallestSavedWidth = 301;
constexpr int kSmallestSavedHeight = 261;
// The request code with which mwWindowInfo fills in a RECT.
constexpr int kGetRectangle = 3;
// A coordinate beyond this many pixels is no place on any desktop: the
// entry reads as empty.
constexpr long long kFarthestCoordinate = 100000;
constexpr std::size_t kEntrySize = 128;
constexpr DWORD kReadOnly = FILE_ATTRIBUTE_READONLY;
constexpr const char* kDesktop = "Desktop";

// The user's layout file name, kept for the functions that default to it.
char szUserLayoutFile[MAX_PATH];

std::string Section(int room) {
  char name[32] = "";
  return settingsGetRoomName(name, room);
}

// The path is built anew on each call with null, so it follows a change of the current user. The
// result then points into the shared buffer and holds until the next such call.
const char* FileOrUser(const char* file) {
  return file != nullptr ? file : layoutGetUserLayoutFileName(szUserLayoutFile);
}

// The key of a managed window (string 10 + id); empty for none.
std::string WindowKey(int window) {
  return getStringResource(kLayoutWindowNameFirstString + static_cast<unsigned>(window));
}

// The last window id a room keeps in the file: the lobby its first named
// window, the database room windows up to 2, the others all.
int LastStoredWindow(int room) {
  if (room == kDatabaseRoom) return kLastDatabaseWindow;
  if (room == kLobby) {
    // Callers run from 0 up to the answer and skip windows without a key, so the lobby ends up
    // with a single entry. Without a named window the last id is returned, and the callers then
    // find nothing to store or read.
    for (int window = 0; window < kManagedWindowCount; ++window) {
      if (!WindowKey(window).empty()) return window;
    }
  }
  return kManagedWindowCount - 1;
}

// Used on both ways, before writing and after reading, so a file that marks one of these windows
// as shown has no effect.
void HideNeverStoredShown(RoomLayout& layout) {
  for (int window : kNeverStoredShown) layout.windows[window].visible = 0;
}

std::string ReadText(const char* section, const char* key, const char* fallback, const char* file,
                     std::size_t size = kEntrySize) {
  std::string text(size, '\0');
  const DWORD length =
      GetPrivateProfileStringA(section, key, fallback, text.data(), static_cast<DWORD>(size), file);
  // The answer counts the characters without the NUL, so this cuts the buffer down to the text. A
  // value longer than size - 1 characters arrives shortened.
  text.resize(length);
  return text;
}

int ReadInt(const char* section, const char* key, int fallback, const char* file) {
  // The profile call answers an unsigned number; the cast gives a negative entry, such as a board
  // offset of -5, its sign back.
  return static_cast<int>(GetPrivateProfileIntA(section, key, fallback, file));
}

void WriteInt(const char* section, const char* key, long value, const char* file) {
  WritePrivateProfileStringA(section, key, std::to_string(value).c_str(), file);
}

// Reads the whole-number fields of an entry separated by blanks; false when
// one is missing, not a number or beyond any desktop.
template <std::size_t N>
bool ReadNumbers(const std::string& text, long long (&numbers)[N]) {
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (long long& number : numbers) {
    while (at < end && *at == ' ') ++at;
    // from_chars skips no blanks itself, hence the loop before it, and it reports an error both
    // for a missing number and for one too large for a long long. The range test then keeps each
    // value small enough for a LONG.
    const auto [next, error] = std::from_chars(at, end, number);
    if (error != std::errc{} || number < -kFarthestCoordinate || number > kFarthestCoordinate) return false;
    at = next;
  }
  while (at < end && *at == ' ') ++at;
  // Anything left over spoils the entry: "10 20 310 280 1" is read, but "10 20 310 280 1 x" and
  // "10 20 310 280" are refused.
  return at == end;
}

// A missing key reads as an empty text, which does not parse, so the record keeps what it held
// before.
void ReadWindow(const char* section, const std::string& key, const char* file, WindowLayoutRecord& record) {
  layoutParseWindowEntry(ReadText(section, key.c_str(), "", file).c_str(), &record);
}

RECT DesktopRect() {
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  return desktop;
}

void ClearReadOnly(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  // A file that does not exist answers INVALID_FILE_ATTRIBUTES, whose bits are all set, so it must
  // be ruled out before the read-only bit is tested.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kReadOnly) != 0) {
    SetFileAttributesA(path, attributes & ~kReadOnly);
  }
}

// The chess sets, the wallpaper, the board's place and the 3D view of a
// room that is set up.
void SaveRoomProfile(const char* file, _ROOM& room) {
  const std::string section = Section(room.id);
  layoutSaveChessSetProfile(file, room.id, room.boardSet, room.pieceSet);
  WritePrivateProfileStringA(section.c_str(), "WallpaperType", room.wallpaperIsBitmap != 0 ? "bitmap" : "gradient",
                             file);
  WritePrivateProfileStringA(section.c_str(), "WallpaperFile", room.wallpaperFile, file);
  char colours[32];
  // Both colours go into one entry as hexadecimal numbers without a prefix, the top one first.
  std::snprintf(colours, sizeof colours, "%x %x", room.gradientTop, room.gradientBottom);
  WritePrivateProfileStringA(section.c_str(), "gradient", colours, file);
  // Without a board there is no position or view to ask for, and the board entries already in the
  // file stay as they are.
  if (room.board == nullptr) return;
  layoutSaveBoardOffsetProfile(file, room.id, room.board->GetBoardPos());
  layoutSaveBoard3DProfile(file, room.id, room.board->GetBoardSize(), room.board->GetBoardAngle(),
                           room.board->GetBoardRotation());
}

}  // namespace

// The numbers are left, top, right, bottom and the shown flag. They are read into a local array
// first, so a refused entry leaves the record untouched.
bool layoutParseWindowEntry(const char* text, WindowLayoutRecord* record) {
  long long numbers[5] = {};
  // The null test must come first, since the text is turned into a std::string for ReadNumbers.
  if (text == nullptr || record == nullptr || !ReadNumbers(text, numbers)) return false;
  // A rectangle turned inside out is refused, while one of zero width or height passes.
  if (numbers[2] < numbers[0] || numbers[3] < numbers[1]) return false;
  record->rect = RECT{static_cast<LONG>(numbers[0]), static_cast<LONG>(numbers[1]), static_cast<LONG>(numbers[2]),
                      static_cast<LONG>(numbers[3])};
  record->visible = numbers[4] != 0 ? 1 : 0;
  return true;
}

// Gives "<user path>\<user name>.lay". The buffer must hold MAX_PATH characters; a longer path is
// cut to fit.
char* layoutGetUserLayoutFileName(char* buffer) {
  if (buffer == nullptr) return nullptr;
  std::snprintf(buffer, MAX_PATH, "%s\\%s%s", envGetCurrentUserPath(), envGetCurrentUserName(), ".lay");
  return buffer;
}

char* layoutGetUserBackupLayoutFileName(char* buffer) {
  if (buffer == nullptr) return nullptr;
  std::snprintf(buffer, MAX_PATH, "%s\\%s", envGetCurrentUserPath(), "backup.lay");
  return buffer;
}

int layoutSaveWindows(const char* file) {
  if (file == nullptr) return 0;
  for (int room = 0; room <= kLastRoomWithWindows; ++room) {
    RoomLayout* layout = mwGetRoomLayout(room);
    // A room without a layout is passed over, and its entries in the file stay as they were.
    if (layout == nullptr) continue;
    HideNeverStoredShown(*layout);
    const std::string section = Section(room);
    for (int window = 0; window <= LastStoredWindow(room); ++window) {
      const std::string key = WindowKey(window);
      if (key.empty()) continue;
      const WindowLayoutRecord& record = layout->windows[window];
      char entry[kEntrySize];
      // A shown window from (10, 20) to (310, 280) becomes "10 20 310 280 1", the form
      // layoutParseWindowEntry reads back.
      std::snprintf(entry, sizeof entry, "%ld %ld %ld %ld %d", static_cast<long>(record.rect.left),
                    static_cast<long>(record.rect.top), static_cast<long>(record.rect.right),
                    static_cast<long>(record.rect.bottom), record.visible != 0 ? 1 : 0);
      WritePrivateProfileStringA(section.c_str(), key.c_str(), entry, file);
    }
  }
  return 0;
}

// The layout is emptied before the file is looked at, so windows without a valid entry, or a null
// file, leave default records and nothing of the earlier contents.
void layoutReadRoomWindows(const char* file, int room, RoomLayout* layout) {
  if (layout == nullptr) return;
  *layout = RoomLayout{};
  if (file == nullptr) return;
  const std::string section = Section(room);
  for (int window = 0; window <= LastStoredWindow(room); ++window) {
    const std::string key = WindowKey(window);
    if (!key.empty()) ReadWindow(section.c_str(), key, file, layout->windows[window]);
  }
  HideNeverStoredShown(*layout);
}

int layoutLoadWindows(const char* file, int apply) {
  if (file == nullptr) return 0;
  for (int room = 0; room <= kLastRoomWithWindows; ++room) {
    RoomLayout layout{};
    layoutReadRoomWindows(file, room, &layout);
    // Each room is handed over, even when the file has no section for it; its layout is then the
    // empty one.
    mwSetRoomLayout(room, &layout, apply);
  }
  return 0;
}

int layoutApplyFile(const char* file) {
  if (file == nullptr) return 0;
  const RECT desktop = DesktopRect();
  // Compares the desktop size stored at saving with the present one: a file from a desktop 1280
  // wide warns on one 1024 wide. A file without these entries reads as 0 and does not warn. The
  // warning stops nothing; the layout is applied all the same.
  if (ReadInt(kDesktop, "width", 0, file) > desktop.right - desktop.left ||
      ReadInt(kDesktop, "height", 0, file) > desktop.bottom - desktop.top) {
    // A copy: the box loads its caption into the same string buffer.
    const std::string warning = getStringResource(kLayoutLargerDesktopString);
    QVMessageBox(warning.c_str(), 0);
  }
  // The name is copied first: the file argument may be the environment's
  // own field.
  const std::string path = file;
  envSetCurrentLayoutFileName(path.c_str());
  layoutLoadWindows(path.c_str(), 1);
  const int shown = roomGetMode();
  // Starts at 1, so the lobby gets its window layout above but no change of set or wallpaper.
  for (int id = 1; id < kRoomCount; ++id) {
    _ROOM* room = roomGetRoom(id);
    if (room == nullptr) continue;
    if (id == kDatabaseRoom) {
      DB_LoadLayout(path.c_str());
    } else if (room->initialised != 0 && id == shown) {
      // Only the room on show takes its new set and wallpaper at once.
      selectSetChangeWholeSetFromLayout(room, path.c_str());
      if (HWND window = roomGetWindow(); window != nullptr) InvalidateRect(window, nullptr, FALSE);
      initRoomWallpaper(nullptr, room);
      roomApplyWallpaper(room, 0);
    } else if (room->initialised != 0) {
      // Rooms that are set up but not on show are merely marked here, and their sets are not
      // loaded in this call.
      room->setChanged = 1;
    }
  }
  // Comes after all layouts are stored and the rooms refreshed; the menu's check marks are brought
  // in line after that.
  mwApplyRoomLayout(shown);
  syncWindowMenuChecks();
  return 0;
}

int layoutSaveFile(const char* file) {
  if (file == nullptr) return 0;
  // Copied for the whole save, so the name holds even if the argument points into a buffer that
  // the calls below reuse.
  const std::string target = file;
  char user[MAX_PATH];
  layoutGetUserLayoutFileName(user);
  // Starting from the user's own file carries over the entries that this save does not write, such
  // as those of rooms not yet set up. An existing target is overwritten. The comparison ignores
  // case, as file names do, so the user's file is not copied onto itself.
  if (lstrcmpiA(target.c_str(), user) != 0) CopyFileA(user, target.c_str(), FALSE);
  // Must follow the copy, which brings the read-only attribute along with the contents; the
  // profile writes below need a writable file.
  ClearReadOnly(target.c_str());
  const RECT desktop = DesktopRect();
  WriteInt(kDesktop, "width", desktop.right - desktop.left, target.c_str());
  WriteInt(kDesktop, "height", desktop.bottom - desktop.top, target.c_str());
  layoutSaveWindows(target.c_str());
  for (int id = 0; id < kRoomCount; ++id) {
    _ROOM* room = roomGetRoom(id);
    // Window entries were written for this room above if it has a layout; the rest needs a room
    // that is set up.
    if (room == nullptr || room->initialised == 0) continue;
    if (id == kDatabaseRoom) {
      DB_SaveLayout(target.c_str());
    } else {
      SaveRoomProfile(target.c_str(), *room);
    }
  }
  return 0;
}

// Answers 1 when the application window is in no state to be stored, and 0 otherwise, which covers
// both a save and the lack of a named user.
int layoutSaveUser() {
  // Starts as zeros, so a rectangle that is not filled in counts as too small and nothing is
  // saved.
  RECT application{};
  mwWindowInfo(kGetRectangle, kApplicationWindow, reinterpret_cast<LONG_PTR>(&application));
  // A window of 300 by 400 is not stored, one of 301 by 261 is. One whose top lies below the
  // desktop's lower edge is left out as well.
  if (application.right - application.left < kSmallestSavedWidth ||
      application.bottom - application.top < kSmallestSavedHeight || application.top > DesktopRect().bottom) {
    return 1;
  }
  if (envGetCurrentUser() == nullptr || envGetCurrentUserName()[0] == '\0') return 0;
  layoutSaveFile(layoutGetUserLayoutFileName(szUserLayoutFile));
  return 0;
}

int layoutLoadChessSetProfile(const char* file, int room, int* boardSet, int* pieceSet) {
  file = FileOrUser(file);
  const std::string section = Section(room);
  const std::string boardName = ReadText(section.c_str(), "board_set", "", file, kSetNameSize);
  const std::string pieceName = ReadText(section.c_str(), "piece_set", "", file, kSetNameSize);
  const long setClass = ReadInt(section.c_str(), "set_class", 0, file);
  int board = getBoardIndex(boardName.c_str(), setClass);
  int piece = getPieceIndex(pieceName.c_str(), setClass);
  // One unknown name replaces both, so a stored board is not paired with a default piece set or
  // the other way round.
  if (board < 0 || piece < 0) {
    board = getBoardIndex(kLayoutDefaultBoardSet, kLayoutDefaultSetClass);
    piece = getPieceIndex(kLayoutDefaultPieceSet, kLayoutDefaultSetClass);
  }
  if (boardSet != nullptr) *boardSet = board;
  if (pieceSet != nullptr) *pieceSet = piece;
  // The piece index is also the result, so a caller that needs nothing else may pass null for both
  // pointers.
  return piece;
}

namespace {

// The name (and class word) of a board set of the tables; false for none.
bool BoardSetName(int index, char* name, long* setClass) {
  tag_BOARD board{};
  if (getBoardData(&board, index) == 0) return false;
  // The precision limits how many characters are read from the table's name, so the name need not
  // end in a NUL within that length. The class is the upper half of the flags word: flags of
  // 0x00030001 give class 3.
  std::snprintf(name, kSetNameSize, "%.*s", static_cast<int>(kSetNameSize - 1), board.name);
  *setClass = static_cast<long>(board.flags >> 16);
  return true;
}

bool PieceSetName(int index, char* name) {
  tag_PIECE_SET pieces{};
  if (getPieceSetData(&pieces, index) == 0) return false;
  std::snprintf(name, kSetNameSize, "%.*s", static_cast<int>(kSetNameSize - 1), pieces.name);
  return true;
}

}  // namespace

void layoutSaveChessSetProfile(const char* file, int room, int boardSet, int pieceSet) {
  file = FileOrUser(file);
  const std::string section = Section(room);
  char name[kSetNameSize] = "";
  long setClass = 0;
  // An index without a table entry writes nothing, so the names stored earlier stay. The class
  // comes from the board set alone, and loading uses it to look up both names.
  if (BoardSetName(boardSet, name, &setClass)) {
    WritePrivateProfileStringA(section.c_str(), "board_set", name, file);
    WriteInt(section.c_str(), "set_class", setClass, file);
  }
  if (PieceSetName(pieceSet, name)) WritePrivateProfileStringA(section.c_str(), "piece_set", name, file);
}

// A missing coordinate reads as 0, so a file without these entries gives no offset.
void layoutLoadBoardOffsetProfile(const char* file, int room, POINT* point) {
  if (point == nullptr) return;
  file = FileOrUser(file);
  const std::string section = Section(room);
  point->x = ReadInt(section.c_str(), "board_offset_x", 0, file);
  point->y = ReadInt(section.c_str(), "board_offset_y", 0, file);
}

void layoutSaveBoardOffsetProfile(const char* file, int room, POINT point) {
  file = FileOrUser(file);
  const std::string section = Section(room);
  WriteInt(section.c_str(), "board_offset_x", point.x, file);
  WriteInt(section.c_str(), "board_offset_y", point.y, file);
}

// Each pointer may be null when the caller does not want that value. A missing size reads as the
// default size, a missing angle or rotation as 0.
void layoutLoadBoard3DProfile(const char* file, int room, int* size, int* angle, int* rotation) {
  file = FileOrUser(file);
  const std::string section = Section(room);
  if (size != nullptr) *size = ReadInt(section.c_str(), "board_size", kLayoutDefaultBoardSize, file);
  if (angle != nullptr) *angle = ReadInt(section.c_str(), "board_angle", 0, file);
  if (rotation != nullptr) *rotation = ReadInt(section.c_str(), "board_rotation", 0, file);
}

// Writes the same three keys that layoutLoadBoard3DProfile reads, as plain decimal numbers and
// without checking their range.
void layoutSaveBoard3DProfile(const char* file, int room, int size, int angle, int rotation) {
  file = FileOrUser(file);
  const std::string section = Section(room);
  WriteInt(section.c_str(), "board_size", size, file);
  WriteInt(section.c_str(), "board_angle", angle, file);
  WriteInt(section.c_str(), "board_rotation", rotation, file);
}
