// The game-start index of a PGN file: where each game's first tag line
// begins, so that a game can be read by its number without reading the games
// before it. One prepared file at a time (module-wide state, no locks: the
// callers are the main thread and cooperative worker threads).
//
// The index is a file of 8-byte records, one a game in file order. A sidecar
// index beside the PGN file (same name, extension ".IDX") is used as it is;
// otherwise a temporary index is built by reading the file line by line.
#pragma once

#include <cstdint>
#include <string>

// Results of the preparing calls.
inline constexpr int kPGNPrepareContinue = 0;   // a line was read: call again
inline constexpr int kPGNPrepareComplete = -1;  // the index is ready
// Errors (the message shown for one is string 616 + the code).
inline constexpr int kPGNErrorCannotOpen = 7;
inline constexpr int kPGNErrorNotPrepared = 10;
inline constexpr int kPGNErrorCannotCreateIndex = 18;
inline constexpr int kPGNErrorCannotOpenSidecar = 19;
inline constexpr int kPGNErrorSeek = 20;

// One record of the index file: the byte offset of a game's first tag line
// and that line's number (the first line is 1), little-endian.
struct PGNIndexType {
  std::uint32_t offset;
  std::uint32_t line;
};
inline constexpr std::size_t kPGNIndexRecordSize = 8;
void storePGNIndexRecord(const PGNIndexType& record, std::uint8_t* out);
PGNIndexType loadPGNIndexRecord(const std::uint8_t* in);

// Longest line the index builder reads in one piece; the rest of a longer
// line is read as a further line.
inline constexpr int kPGNIndexLineLimit = 1022;

// A tag line: after trimming blanks, tabs, CR and LF, at least 7 characters,
// "[" first, a double quote and "]" last, and a first double quote at the
// fourth character or later that comes before the closing one.
bool TextIsHeader(const char* text);

// The sidecar index of a PGN path: the leaf name's part after its last dot
// replaced by "IDX" (".idx" appended to a name without a dot).
std::string PGNSidecarIndexPath(const std::string& pgnPath);

// One step of preparing name: with continuing 0 the previous file is
// released, the file opened and the sidecar index opened (complete at once)
// or a temporary index created; every further call reads one line. count
// receives the number of game starts found so far. Returns
// kPGNPrepareContinue, kPGNPrepareComplete or an error code.
int PrepMultiplePGNFileForImportLineAtATime(const char* name, int* count, int continuing);
// Runs the steps to the end: 0, or the error code.
int PrepMultiplePGNFileForImportAllAtOnce(const char* name, int* count);
// The byte offset of game n (from 1) in the prepared file; -1 when there is
// no index, n is not a game of it or the index cannot be read.
long long GetPGNGameFileposFromHeader(int n);
// Closes the prepared file and its index (a temporary index goes with it).
void DoneWithPreppedPGNFile();

// The number of lines of the file as the index counts them (a line longer
// than kPGNIndexLineLimit counting as several); -1 when it does not open.
long long CountPGNIndexLines(const char* name);
