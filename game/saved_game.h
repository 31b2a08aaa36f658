// Saved games (".QVG"): one game with its information block, players,
// result, start position and whole move tree with variations and
// annotations. Games are written in format version 9 and read in versions 4
// to 9.
//
// Version 9, all numbers little-endian: the 788-byte information block;
// five text entries (u32 length n, 0 for none, then n bytes: the text and
// its NUL) holding the block's annotation texts; the version byte 9; the
// game's flags; White's and Black's stored player records; the result; the
// start side; the 128-byte start board; the current move index; the move
// records, only when the game has moves; the end mark 4. A move record is
// the 64-byte move, its five annotation text entries and a u32 of links:
// bit 0 when an alternative to the move follows, bit 1 when its
// continuation follows. The records list the tree in pre-order: a move, the
// subtree of its alternative, the subtree of its continuation.
//
// Versions 8 and 7 differ in the players, clocks and move records; versions
// 4 to 6 are a fixed header with packed moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "game_record.h"
#include "game_services.h"

inline constexpr std::uint8_t kSavedGameVersion = 9;
inline constexpr std::uint8_t kOldestSavedGameVersion = 4;
inline constexpr std::uint32_t kSavedGameEndMark = 4;

// Error codes, which are also the numbers of their messages.
inline constexpr int kSavedGameCannotCreate = gamestring::kCannotCreateFile;
inline constexpr int kSavedGameWriteFailed = gamestring::kCannotWriteFile;  // or no memory for the move records
inline constexpr int kSavedGameTooShort = gamestring::kFileTooShort;        // shorter than 34 bytes
// No saved game of versions 4-9, cut, damaged, or larger than any (64 MB).
inline constexpr int kSavedGameDamaged = gamestring::kFileDamaged;
inline constexpr int kSavedGameNoMemory = gamestring::kNoMemoryForFile;  // no memory for the file image

// Writes the game in version 9. Without a file, the file `name` (as the
// game names files) is created or replaced: the game is written to a new
// file in the same folder, which then replaces the old one, so that a
// failure leaves the old file as it was. With a file, the game is written
// at its current position and the file stays open (the adjournment of
// rated games and tournament files keep games inside their own files).
// 0, kSavedGameCannotCreate or kSavedGameWriteFailed; -1 for a null game.
int xSaveGame(const char* name, std::FILE* file, tag_GAME* game);

// Reads the saved game `name` of any version into `game`, a game freshly
// made by gameCreate; the game then stands at its stored current move.
// 1 on success; 0 on failure, which has been reported (except for a file
// that does not open) with the message of its code and the file name. The
// caller destroys a game that failed to load.
int LoadGameFile(const char* name, tag_GAME* game);

// Reads a version-9 (8, 7) game of `size` bytes in memory, as it follows a
// tournament file's records, into a fresh game; the game is left at its
// start position. The stored current move index, or -1 when the bytes do
// not hold such a game (the game is then half read: the caller destroys
// it).
int xLoadV9Game(tag_GAME* game, const std::uint8_t* data, std::size_t size);
int xLoadV8Game(tag_GAME* game, const std::uint8_t* data, std::size_t size);
int xLoadV7Game(tag_GAME* game, const std::uint8_t* data, std::size_t size);

// The whole image of a saved game file of any version, read into a fresh
// game and brought to its stored current move; `name` is the file's name,
// from which older versions take the game's title. 0, kSavedGameDamaged or
// kSavedGameNoMemory.
int loadSavedGameImage(tag_GAME* game, const std::uint8_t* data, std::size_t size, const char* name);
