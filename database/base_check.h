// Whether the files of a base agree with one another, checked as the base is
// opened. A base whose files disagree (a file missing or shorter than its
// games need, a game count that differs from the headers of ".dbh") is
// opened read-only: a store would append where counted games already have
// their records, or leave a hole of zeros before its own, and so change
// games that were there. Its games stay readable as far as their records
// are there; the rest are reported missing.
#pragma once

#include <cstdint>
#include <string>

struct BaseFilesCheck {
  std::uint32_t countedGames = 0;   // the base header's game count
  std::uint32_t headerRecords = 0;  // whole game headers in ".dbh"
  std::string damage;               // what disagrees, naming the file; empty when all agree
};

// Checks the files of the base whose ".dbg" is basePath: every file of the
// base is there, the base header is whole, the game count matches the
// game-header file (a failed store may leave one header more, cut short or
// whole), and every file is long enough for the records the counted games
// refer to. (The key tree is updated in place, node by node, and never
// written past its end.)
BaseFilesCheck checkBaseFiles(const char* basePath);
