// The game-start index of a PGN file: where each game's first tag line
// begins, so that a game can be read by its number without reading the games
// before it. One prepared file at a time (module-wide state, no locks: the
// callers are the main thread and cooperative worker threads).
//
// A sidecar index beside the PGN file (same name, extension ".IDX": 8-byte
// records, one a game in file order) is used when it holds exactly the game
// starts of the file, offsets and line numbers (checked by one pass over the
// file). Otherwise (a stale or damaged index) the index is built in memory by
// reading the file line by line (offsets of any size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// One record of a sidecar index file: the byte offset of a game's first tag
// line and that line's number (the first line is 1), little-endian.
struct PGNIndexType {
  std::uint32_t offset;
  std::uint32_t line;
};
inline constexpr std::size_t kPGNIndexRecordSize = 8;
void storePGNIndexRecord(const PGNIndexType& record, std::uint8_t* out);
PGNIndexType loadPGNIndexRecord(const std::uint8_t* in);

// Most characters of one game's text (its lines together, line ends not
// counted): lines of any length are read, but a game past this is refused
// and a longer line is not kept whole.
inline constexpr std::size_t kPGNGameTextLimit = std::size_t{1} << 20;

// A tag line: after trimming blanks, tabs, CR and LF, at least 7 characters,
// "[" first, a double quote and "]" last, and a first double quote at the
// fourth character or later that comes before the closing one.
bool TextIsHeader(const char* text);

// The sidecar index of a PGN path: the leaf name's part after its last dot
// replaced by "IDX" (".idx" appended to a name without a dot).
std::string PGNSidecarIndexPath(const std::string& pgnPath);

// Where games start as the lines of a PGN file go by: at a tag line outside
// a tag section, or, between games, at any line that is not blank or "%"
// (the move text of a game written without tags, perhaps opening with a
// comment). A
// game's move text ends at its result token ("1-0", "0-1", "1/2-1/2", "1/2",
// "*") outside comments, or at the next tag line.
class PGNGameStarts {
 public:
  // Takes the next line; true when a game starts at it.
  bool startsGame(const std::string& line);

 private:
  // Reads move text for its result token; true when one ends the game.
  bool endsGame(const std::string& line);

  enum class Where { kBetweenGames, kTags, kMoves };
  Where where_ = Where::kBetweenGames;
  bool inComment_ = false;  // inside a "{" comment of move text
};

// Reads the lines of a PGN file: a CR, an LF, or either pair of them ends a
// line. Keeps the byte offset of the next line.
class PGNTextLines {
 public:
  // One character more than a game's text may hold, so that a reader
  // sees a line too long for any game.
  static constexpr std::size_t kHeldLineLimit = kPGNGameTextLimit + 1;

  PGNTextLines(std::FILE* file, long long position) : file_(file), position_(position) {}
  // The next line, of which at most kHeldLineLimit characters are kept (the
  // rest of a longer line is passed over, so that a file of one line never
  // costs its size in memory). False at the end of
  // the file when nothing was read.
  bool next(std::string& line);
  long long position() const { return position_; }
  // Whether the line last read was longer than kHeldLineLimit (and cut).
  bool lineCut() const { return lineCut_; }

 private:
  std::FILE* file_;
  long long position_;
  bool lineCut_ = false;
};

// One step of preparing name (a path as the game names files): with
// continuing 0 the previous file is released, the file opened (it must be a
// regular file) and a matching sidecar index read (complete at once), or an
// index started; every further call reads one line. count receives the
// number of game starts found so far. Returns kPGNPrepareContinue,
// kPGNPrepareComplete or an error code.
int PrepMultiplePGNFileForImportLineAtATime(const char* name, int* count, int continuing);
// Runs the steps to the end: 0, or the error code.
int PrepMultiplePGNFileForImportAllAtOnce(const char* name, int* count);
// The byte offset of game n (from 1) in the prepared file; -1 when there is
// no index or n is not a game of it.
long long GetPGNGameFileposFromHeader(int n);
// Positions the prepared file at the first tag line of game n (from 0) and
// gives its line number; null when there is no such game or the seek fails.
std::FILE* SeekPreparedPGNGame(int n, std::uint32_t& line);
// The number of games of the prepared file (0 when none is prepared).
int PreparedPGNGameCount();
// Closes the prepared file and forgets its index.
void DoneWithPreppedPGNFile();

// The number of lines of the file as the index counts them; -1 when it does
// not open.
long long CountPGNIndexLines(const char* name);
