// The tournament file (".QVT"): the 128-byte name the tournament was saved
// under, the marker 0x1A and the version 9, the 116-byte tournament record,
// the players (3,188 bytes each), the game slots (8 bytes each), the
// pairing labels (80 bytes each) and, after them, the adjourned game in the
// saved-game layout, when there is one. Numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tournament_records.h"

struct tag_GAME;

inline constexpr std::size_t kTournFileNameField = 128;
inline constexpr std::uint8_t kTournFileMarker = 0x1A;
inline constexpr std::uint8_t kTournFileVersion = 9;
inline constexpr std::size_t kTournFileHeaderSize = kTournFileNameField + 2 + kTournamentStoredSize;
// The longest adjourned game a tournament file may carry.
inline constexpr std::size_t kTournFileLongestGame = 16u << 20;

// What a tournament file's bytes hold once checked: the tournament (arrays
// allocated, numbers in the host's order, bGameInProgress clear), the leaf
// of the stored name, and where the adjourned game lies (size 0: none).
struct TournamentFileImage {
  _TOURNAMENT tournament{};
  std::string storedName;
  std::size_t gameStart = 0;
  std::size_t gameSize = 0;
};

// Reads and checks the bytes of a tournament file into image (whose arrays
// the caller frees with tournFreeArrays). 0, or the message string of the
// refusal: 307 another version, 308 too short, cut, counts or player
// numbers out of range, a name without its NUL, 313 out of memory.
int readTournamentImage(const std::uint8_t* bytes, std::size_t size, TournamentFileImage& image);

// The leaf of a stored name: what follows its last "\", "/" or ":".
std::string tournNameLeaf(const std::string& name);
// The PGN file's leaf of a tournament file's name: the first ".QVT" (upper
// case) becomes ".PGN" and ends it; without one ".PGN" is appended.
std::string tournPgnName(const std::string& name);
// This machine's path of the current tournament file.
std::string tournCurrentPath();

// Writes the tournament of the room to the current name in the current
// folder, through a temporary file that then replaces the old one. A game in
// progress is adjourned into the file: its slot is stored as adjourned, the
// game is ended with the adjourned code and appended. 1 written, 0 failed
// (reported with 303).
int SaveTournamentFile();

// Reads a tournament file and starts it (TournPlay with the adjourned game,
// if the file holds one). With 0 the file chooser names the file; otherwise
// the current name in the current folder is read. 1 loaded and started, 0
// not (reported: 302, 307, 308, 313); the room's tournament and the current
// name are changed only by a file that was read whole.
int LoadTournament(int bUseCurrentName);
