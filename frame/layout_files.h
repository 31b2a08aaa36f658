// Layout files (".lay"): ini files that record, for every room, where each
// managed window stands and whether it is shown, the room's chess sets,
// board position, 3D view and wallpaper, and the desktop size the file was
// made on. Every user has one in the user's folder, named after the user;
// the layouts folder holds further ones the user can apply.
//
// A room's section is named after the room ("lobbyroom" ... "onlineroom");
// a window's key is the text of string resource 10 + its managed id (an
// empty string: the window has no key); its value is "left top right
// bottom visible". The lobby keeps only its first named window, the
// database room windows 0 to 2. The lesson and curriculum windows (11, 12,
// 22) are never stored as shown.
//
// The file arguments of the profile functions may be null: the user's
// layout file.
#pragma once

#include "WinGeometry.h"
#include "WinTypes.h"

struct RoomLayout;
struct WindowLayoutRecord;

// The desktop-size warning shown when a file made on a larger desktop is
// applied.
inline constexpr unsigned kLayoutLargerDesktopString = 48221;
// The first window-name string: window id n is named by string 10 + n.
inline constexpr unsigned kLayoutWindowNameFirstString = 10;
// The chess sets a room falls back to when a file's sets are unknown.
inline constexpr const char* kLayoutDefaultBoardSet = "<S>M\xE9tal noir & blanc";
inline constexpr const char* kLayoutDefaultPieceSet = "<S>Figurines noires & blanches";
inline constexpr long kLayoutDefaultSetClass = 1;
inline constexpr int kLayoutDefaultBoardSize = 2720;

// The user's layout file (user folder, "\", user name, ".lay") and the
// user's backup ("backup.lay" in the same folder) into the buffer (260
// characters); the buffer, null for a null buffer.
char* layoutGetUserLayoutFileName(char* buffer);
char* layoutGetUserBackupLayoutFileName(char* buffer);

// Reads a window entry "left top right bottom visible" into the record's
// rectangle and visible flag: false, the record untouched, for a missing
// or extra field, text for a number, a coordinate beyond 100,000 pixels
// or an inverted rectangle.
bool layoutParseWindowEntry(const char* text, WindowLayoutRecord* record);

// Writes the window entries of the eight rooms; 0.
int layoutSaveWindows(const char* file);
// Reads them into the window-management table (applied at once when
// `apply` is set and the layout is the one shown); 0.
int layoutLoadWindows(const char* file, int apply);
// Reads one room's layout from the file into `layout` (zeroed first).
void layoutReadRoomWindows(const char* file, int room, RoomLayout* layout);

// Applies a whole layout file to the running game; 0 (also for null).
int layoutApplyFile(const char* file);
// Writes a complete layout file, carrying over from the user's file the
// entries it does not write; 0 (also for null).
int layoutSaveFile(const char* file);
// Saves the user's layout file: 0 after saving or without a user, 1 when
// the application window is too small or below the screen to save.
int layoutSaveUser();

// A room's chess sets: the board and piece set indexes (the default sets
// when either name is unknown); the piece index.
int layoutLoadChessSetProfile(const char* file, int room, int* boardSet, int* pieceSet);
void layoutSaveChessSetProfile(const char* file, int room, int boardSet, int pieceSet);
// The board's place in the room window (0, 0 by default).
void layoutLoadBoardOffsetProfile(const char* file, int room, POINT* point);
void layoutSaveBoardOffsetProfile(const char* file, int room, POINT point);
// The 3D view: size (2720), angle (0) and rotation (0).
void layoutLoadBoard3DProfile(const char* file, int room, int* size, int* angle, int* rotation);
void layoutSaveBoard3DProfile(const char* file, int room, int size, int angle, int rotation);
