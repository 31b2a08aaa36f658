// The open and save commands of games: a saved game, a PGN file (through
// its game-list window) or a position text opened; the current game saved
// as a saved game, into a PGN file (appended or replacing it) or as a
// position text.
#pragma once

#include <string>

#include "game_record.h"

// Opens a game: the document the system asked to open, else the file
// named, else the file the user picks. The new game, or null (cancelled,
// failed after reporting, the PGN game-list window opened instead, or that
// window already open).
tag_GAME* gameLoad(const char* name);
// Saves the game: as a saved game under the name given, else under the
// name and kind the user picks. 1 when saved, 0 when cancelled or failed
// (after reporting).
int gameSave(const char* name, tag_GAME* game);
// The name the save dialog offers: "White vs. Black , Site short-date".
std::string gameDefaultSaveName(tag_GAME* game);
