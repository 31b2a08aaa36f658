// The book maker's run: arguments, reading the games, and the steps from the
// tree to the written book.
#include "book_maker.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "book_maker_tree.h"
#include "game_importer.h"
#include "move_notation.h"
#include "opening_book.h"
#include "pgn_file_lines.h"
#include "pgn_game_index.h"

namespace {

// Turns KEY=value arguments into settings and carries out one import with them. makebookProcess
// hands the parsed settings to a BookMakerRun, whose importGames puts the input book into the
// tree, opens and indexes the PGN file, adds the games through readGames and lets finishBook
// score, prune and write. The moves of the current game pass through history_ and historyCount_,
// which importFrom refills at each reading. Failures come back as kBookMaker codes, with the run's
// text in errorText_. The output is written last, after the points where the host can cancel, so a
// cancelled run writes no book.
struct BookMakerText {
  int id;
  const char* text;
};

// Several entries are printf formats, so the order and type of their placeholders must match the
// arguments passed to formatText. The colour and criterion texts are also the values that COLOR=
// and CRITERIA= accept, so rewording one changes the accepted arguments.
const BookMakerText kBookMakerTexts[] = {
    {281, "The opening book \"%s\" cannot be read or written."},
    {284, "A game could not be read: error %d at line %d, character %d: %s"},
    {285, "The book was not made: the import was cancelled."},
    {346, "Both"},
    {10105, "White"},
    {10106, "Black"},
    {1141, "Removing moves without weight: %d of %d"},
    {1142, "Saving moves: %d of %d"},
    {1143, "Scoring the moves..."},
    {1144, "Saving the book..."},
    {1145, "Scoring moves: %d of %d"},
    {1146, "The book is made."},
    {1147, "Reading game %d of %d"},
    {5041, "Most played"},
    {5042, "Most wins for the side that moves"},
    {5043, "Most wins for its opponent"},
    {5044, "Most draws"},
    {5045, "Longest games"},
    {5046, "Shortest games"},
    {5047, "Most early captures"},
    {5048, "Fewest early captures"},
    {5049, "Queen development"},
    {5050, "Pawn play"},
    {5051, "Material lead of the opponent"},
    {5053, "Knight development"},
};

// Failures and faults that have no string resource of their own.
constexpr const char* kCannotOpenPgnText = "The PGN file \"%s\" cannot be opened.";
constexpr const char* kNotAFileText = "\"%s\" is no ordinary file (a folder, a FIFO or a device): it is not read.";
constexpr const char* kCannotIndexText = "The games of \"%s\" cannot be indexed (error %d).";
constexpr const char* kTreeFullText = "The book would hold more moves than the book maker can keep.";
constexpr const char* kGameNotFoundText = "The game's start cannot be found in the file; the game is left out.";
constexpr const char* kLineTooLongText =
    "Line %lld is longer than %zu characters: the game is read up to the line before it.";
constexpr const char* kCannotReadPgnText = "The file cannot be read at line %lld: the game is read up to there.";
constexpr const char* kNoMoveReadText =
    "The book was not written: no move could be read from \"%s\" (%d games found).";
constexpr const char* kNoMoveKeptText = "The book was not written: no move of the games kept a weight.";
constexpr const char* kNoColourText = " No COLOR= was given, so no side's moves were counted.";

// String resources of criteria 1 to 12.
constexpr int kCriterionStringIds[kBookCriterionCount] = {5041, 5042, 5043, 5044, 5045, 5046,
                                                          5047, 5048, 5053, 5049, 5050, 5051};

// readGames tests the game number against both steps, so a file with fewer than 100 games never
// shows the reading status.
constexpr int kStatusGameStep = 100;
constexpr int kProgressGameStep = 10;

// Formats twice: the first pass only measures, the second writes into a string of the right size.
// The measuring pass uses up its argument list, hence the copy.
std::string formatText(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list measuring;
  va_copy(measuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  // One extra character makes room for the terminator that vsnprintf writes, and pop_back removes
  // it again. A negative length, which signals a format error, counts as 0 and ends as an empty
  // string.
  std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, arguments);
  va_end(arguments);
  text.pop_back();
  return text;
}

// Changes the letters a to z only and keeps the length, so a position found in the result is also
// valid in the original text. parseArguments relies on this.
std::string upperCased(const char* text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// Only b is raised to upper case, so a must be in upper case already, as the values of keys
// without the path flag are.
bool sameIgnoringCase(const std::string& a, const char* b) { return a == upperCased(b); }

// A decimal number as the C library's atoi reads one, held within int.
int decimalValue(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  // Clamping after each digit keeps the product far inside long long however many digits follow.
  // "99999999999" gives 2147483647, and a text without digits gives 0.
  long long value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    value = std::min<long long>(value * 10 + (text[at] - '0'), INT_MAX);
  return static_cast<int>(negative ? -value : value);
}

// The defaults stand for arguments that are not given. import becomes true only through
// COMMAND=IMPORT, and without it makebookProcess does no work.
struct BookMakerSettings {
  std::string inBook;
  std::string outBook;
  std::string pgn;
  std::uint8_t colour = kBookCountNone;
  int criterion = kMostPlayed;
  int depth = 0;
  int minMoves = 1;
  int deleteZeroWeights = 1;
  bool import = false;
};

enum class ArgumentKey { kInBook, kOutBook, kPgn, kColour, kCriteria, kDepth, kMinMoves, kDeleteZero, kCommand };

struct ArgumentKeyEntry {
  const char* key;
  ArgumentKey which;
  bool path;  // the value keeps the argument's letter case
};

// Searched in this order; the first key found anywhere in an argument decides.
const ArgumentKeyEntry kArgumentKeys[] = {
    {"INBOOK=", ArgumentKey::kInBook, true},      {"OUTBOOK=", ArgumentKey::kOutBook, true},
    {"PGN=", ArgumentKey::kPgn, true},            {"COLOR=", ArgumentKey::kColour, false},
    {"CRITERIA=", ArgumentKey::kCriteria, false}, {"DEPTH=", ArgumentKey::kDepth, false},
    {"MINMOVES=", ArgumentKey::kMinMoves, false}, {"DELZEROPREF=", ArgumentKey::kDeleteZero, false},
    {"COMMAND=", ArgumentKey::kCommand, false},
};

bool takeColour(const std::string& value, BookMakerSettings& settings) {
  if (sameIgnoringCase(value, bookMakerString(10105))) settings.colour = kBookCountWhite;
  else if (sameIgnoringCase(value, bookMakerString(10106))) settings.colour = kBookCountBlack;
  else if (sameIgnoringCase(value, bookMakerString(346))) settings.colour = kBookCountBoth;
  else return false;
  return true;
}

// The whole text must match one of the criterion texts. Any other value, an empty one included,
// makes parseArguments fail instead of falling back to the default.
bool takeCriterion(const std::string& value, BookMakerSettings& settings) {
  for (int criterion = 1; criterion <= kBookCriterionCount; ++criterion) {
    if (sameIgnoringCase(value, bookMakerString(bookCriterionStringId(criterion)))) {
      settings.criterion = criterion;
      return true;
    }
  }
  return false;
}

bool takeArgument(const ArgumentKeyEntry& key, const std::string& value, BookMakerSettings& settings) {
  switch (key.which) {
    case ArgumentKey::kInBook: settings.inBook = value; return true;
    case ArgumentKey::kOutBook: settings.outBook = value; return true;
    case ArgumentKey::kPgn: settings.pgn = value; return true;
    case ArgumentKey::kColour: return takeColour(value, settings);
    case ArgumentKey::kCriteria: return takeCriterion(value, settings);
    case ArgumentKey::kDepth: settings.depth = decimalValue(value); return true;
    case ArgumentKey::kMinMoves: settings.minMoves = decimalValue(value); return true;
    case ArgumentKey::kDeleteZero: settings.deleteZeroWeights = decimalValue(value); return true;
    // The value comes from the upper-cased argument, so "command=import" is accepted too.
    case ArgumentKey::kCommand: settings.import = value == "IMPORT"; return settings.import;
  }
  return false;
}

// False for an argument without a known key or with a value its key refuses.
bool parseArguments(int argc, const char* const* argv, BookMakerSettings& settings) {
  for (int i = 1; i < argc && argv[i]; ++i) {
    const std::string upper = upperCased(argv[i]);
    const ArgumentKeyEntry* found = nullptr;
    std::size_t at = std::string::npos;
    for (const ArgumentKeyEntry& key : kArgumentKeys) {
      // The search runs on the upper-cased copy while a path is cut from the original at the same
      // position: "pgn=Games.pgn" matches at 0 and gives "Games.pgn" from position 4.
      at = upper.find(key.key);
      if (at != std::string::npos) {
        found = &key;
        break;
      }
    }
    if (!found) return false;
    const std::size_t valueStart = at + std::strlen(found->key);
    const std::string value = found->path ? std::string(argv[i] + valueStart) : upper.substr(valueStart);
    // A key given twice keeps the later value, since each argument overwrites its setting.
    if (!takeArgument(*found, value, settings)) return false;
  }
  return true;
}

// The input book's names, codes and comments for the moves that stay, keyed
// by their new move indexes.
std::vector<std::uint8_t> keptBookComments(const OpeningBook& book, const std::vector<std::int32_t>& bookIndexes) {
  const std::span<const std::uint8_t> block = book.commentBlock();
  std::vector<std::pair<std::uint32_t, std::size_t>> records;  // (key, offset) in block order
  BookCommentView record;
  // A record with key 0 or one that cannot be viewed ends the walk. Records of types outside the
  // name to code range are passed over and so do not reach the new book.
  for (std::size_t offset = 0; viewBookComment(block, offset, record) && record.key != 0; offset += record.size())
    if (record.type >= OBK_COMMENT_NAME && record.type <= OBK_COMMENT_CODE) records.emplace_back(record.key, offset);
  // The stable sort keeps records of one move in block order. Their offsets therefore rise within
  // a key, which the lower_bound on (key, 0) below needs to land on the first of them.
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::uint8_t> kept;
  for (std::size_t newIndex = 0; newIndex < bookIndexes.size(); ++newIndex) {
    // A negative entry marks a move that has no counterpart in the input book, so there is nothing
    // to carry over.
    if (bookIndexes[newIndex] < 0) continue;
    // Comment keys are move indexes plus one, which leaves 0 free as the end mark. If old move 4
    // becomes new move 2, its records are looked up under key 5 and written under key 3.
    const std::uint32_t key = static_cast<std::uint32_t>(bookIndexes[newIndex]) + 1;
    auto it = std::lower_bound(records.begin(), records.end(), std::make_pair(key, std::size_t{0}));
    for (; it != records.end() && it->first == key; ++it) {
      // Fills the view again from the stored offset, as the walk above has moved it on. The offset
      // was viewed successfully there, so the result needs no second check.
      viewBookComment(block, it->second, record);
      const std::size_t at = kept.size();
      kept.resize(at + record.size());
      writeBookComment(&kept[at], static_cast<std::uint32_t>(newIndex) + 1, record.type, record.text);
    }
  }
  return kept;
}

// A line of text cut to about 60 characters around a column (1-based), with
// "..." where it was cut, and control characters shown as "?".
std::string excerptAround(const std::string& line, int column) {
  constexpr std::size_t kSide = 30;
  const std::size_t at = column > 0 ? static_cast<std::size_t>(column - 1) : 0;
  // Places a window of 60 characters around the column without running past the end. In a line of
  // 200 characters, column 100 shows positions 69 to 128, while column 190 is held back to 140 to
  // 199. Lines of up to 60 characters are shown whole.
  const std::size_t first = line.size() > 2 * kSide && at > kSide ? std::min(at - kSide, line.size() - 2 * kSide) : 0;
  const std::size_t last = std::min(line.size(), first + 2 * kSide);
  std::string excerpt = first > 0 ? "..." : "";
  for (std::size_t i = first; i < last; ++i)
    excerpt += static_cast<unsigned char>(line[i]) < 0x20 && line[i] != '\t' ? '?' : line[i];
  if (last < line.size()) excerpt += "...";
  return excerpt;
}

// What reading one game gave.
struct GameReading {
  bool found = false;  // the index gave the game's start
  std::int16_t result = kImportNoResult;
  std::string fault;   // why the game was not read whole; empty when it was
};

// One run of the book maker.
class BookMakerRun {
 public:
  // Keeps references to the settings, the error text, the host and the progress function, so all
  // four must outlive the run.
  BookMakerRun(const BookMakerSettings& settings, std::string& errorText, BookMakerHost& host,
               const BookMakerProgress& progress)
      : settings_(settings), errorText_(errorText), host_(host), progress_(progress),
        tree_(settings.colour, settings.criterion) {}

  int importGames();

 private:
  bool loadInputBook();
  int openPgn();
  int readGames(int games);
  GameReading readGame(int g);
  // Imports the game starting at offset into the history; the error code
  // with its file line, character and line text.
  std::int16_t importFrom(long long offset, ImportHeaderType& header, long long& lineNumber, int& column,
                          std::string& errorLine);
  int finishBook();
  int failed(const std::string& text);
  int cancelled() { return failed(bookMakerString(285)); }
  BookTreeProgress walkProgress(int statusId);

  const BookMakerSettings& settings_;
  std::string& errorText_;
  BookMakerHost& host_;
  const BookMakerProgress& progress_;
  BookMakerTree tree_;
  OpeningBook inputBook_;
  PGNFileLines pgn_;
  // Shared by the reading and the tree steps: only the first historyCount_ entries belong to the
  // current game, and the rest may be left from earlier ones.
  CHESSMOVE history_[kImportHistoryLimit] = {};
  int historyCount_ = 0;
  BookMakerSummary summary_;
};

int BookMakerRun::failed(const std::string& text) {
  errorText_ = text;
  return kBookMakerFailed;
}

bool BookMakerRun::loadInputBook() {
  // Starting without a book is normal. inputBook_ then stays as constructed and is still passed to
  // the tree and to keptBookComments.
  if (settings_.inBook.empty()) return true;
  if (inputBook_.load(settings_.inBook.c_str()) != kBookLoaded) return false;
  return true;
}

int BookMakerRun::openPgn() {
  switch (pgn_.open(settings_.pgn)) {
    case RegularFileOpen::kOpened: return kBookMakerDone;
    case RegularFileOpen::kNotARegularFile:
      errorText_ = formatText(kNotAFileText, settings_.pgn.c_str());
      return kBookMakerCannotOpenPGN;
    case RegularFileOpen::kCannotOpen:
    case RegularFileOpen::kTooLarge:
    case RegularFileOpen::kCannotRead: break;
  }
  // Reached by the failures other than "not a regular file", which share one text and the same
  // return code.
  errorText_ = formatText(kCannotOpenPgnText, settings_.pgn.c_str());
  return kBookMakerCannotOpenPGN;
}

int BookMakerRun::importGames() {
  if (!loadInputBook()) return failed(formatText(bookMakerString(281), settings_.inBook.c_str()));
  if (!tree_.addBook(inputBook_)) return failed(kTreeFullText);
  if (const int opened = openPgn(); opened != kBookMakerDone) return opened;
  int games = 0;
  const int indexError = PrepMultiplePGNFileForImportAllAtOnce(settings_.pgn.c_str(), &games);
  int result = indexError ? failed(formatText(kCannotIndexText, settings_.pgn.c_str(), indexError)) : readGames(games);
  // Runs whether indexing or reading succeeded, failed or was cancelled. A new early return
  // between the indexing and this call would skip it.
  DoneWithPreppedPGNFile();
  // Checked before finishBook, so a PGN file that gives no moves ends the run even when an input
  // book has filled the tree.
  if (result == kBookMakerDone && tree_.gamePliesAdded() == 0)
    result = failed(formatText(kNoMoveReadText, settings_.pgn.c_str(), games));
  if (result == kBookMakerDone) result = finishBook();
  // Resets the host's bar and status text on success and failure alike, while finished is called
  // on success only.
  host_.showProgress(-1);
  host_.showStatus("");
  if (result == kBookMakerDone) host_.finished(summary_);
  return result;
}

int BookMakerRun::readGames(int games) {
  summary_.games = games;
  host_.showProgress(-1);
  for (int g = 1; g <= games; ++g) {
    const GameReading reading = readGame(g);
    if (!reading.fault.empty()) {
      ++summary_.gamesWithFaults;
      // Replaced by each later fault, so after a run that succeeds the caller finds the last one
      // here.
      errorText_ = reading.fault;
      host_.gameNotRead(g, reading.fault);
    }
    if (progress_ && g % kProgressGameStep == 0) progress_(g, games);
    if (g % kStatusGameStep == 0) {
      host_.showStatus(formatText(bookMakerString(1147), g, games));
      host_.showProgress(static_cast<int>(100LL * g / games));
    }
    // A game with a fault is still added with the moves read before it. Only a game whose start
    // was not found is left out.
    if (reading.found) {
      int plies = historyCount_;
      if (settings_.depth > 0) plies = std::min(plies, settings_.depth);
      // The depth limit applies to the plies that enter the tree, while the statistics look at the
      // whole line read. With DEPTH=20 and a game of 80 plies, 20 are added but 80 are measured.
      const BookMakerGame game{history_, plies, reading.result, computeBookGameStatistics(history_, historyCount_)};
      if (!tree_.addGame(game)) return failed(kTreeFullText);
    }
    // Asked after every game, the last one included, so a cancelled import never gets as far as
    // finishBook.
    if (!host_.checkContinue()) return cancelled();
  }
  summary_.linesStopped = tree_.linesStoppedAtUnderPromotion();
  return kBookMakerDone;
}

GameReading BookMakerRun::readGame(int g) {
  GameReading reading;
  // Cleared before the offset is looked up, so a game that is not found does not keep the moves of
  // the one before it.
  historyCount_ = 0;
  const long long offset = GetPGNGameFileposFromHeader(g);
  if (offset < 0 || !pgn_.seek(offset)) {
    reading.fault = kGameNotFoundText;
    return reading;
  }
  reading.found = true;
  ImportHeaderType header;
  long long lineNumber = 0;
  int column = 0;
  std::string errorLine;
  std::int16_t error = importFrom(offset, header, lineNumber, column, errorLine);
  // A line over the length limit would stop a second reading in the same way, so only other errors
  // are worth the retry.
  if (error && !pgn_.lineTooLong()) {
    // Perhaps the piece letters are English: read it again with those, and
    // then go back to the language the user had.
    const int language = eGetNotationLanguage();
    eSetNotationLanguage(kEnglish);
    error = importFrom(offset, header, lineNumber, column, errorLine);
    // The language is a setting outside this run, so it is put back whether or not the second
    // reading worked.
    eSetNotationLanguage(language);
  }
  reading.result = header.result;
  // Trouble with the file is reported ahead of an importer error, because a line that could not be
  // delivered can itself make the importer complain.
  if (pgn_.lineTooLong()) {
    reading.fault = formatText(kLineTooLongText, lineNumber, PGNFileLines::kLineLimit);
  } else if (pgn_.readFailed()) {
    reading.fault = formatText(kCannotReadPgnText, lineNumber);
  } else if (error) {
    // The format takes the line as an int, so a larger number is held at INT_MAX.
    reading.fault = formatText(bookMakerString(284), error, static_cast<int>(std::min<long long>(lineNumber, INT_MAX)),
                               column, excerptAround(errorLine, column).c_str());
  }
  return reading;
}

std::int16_t BookMakerRun::importFrom(long long offset, ImportHeaderType& header, long long& lineNumber, int& column,
                                      std::string& errorLine) {
  // The second reading starts from an empty history. Otherwise its moves would be appended to
  // those of the first.
  historyCount_ = 0;
  std::int16_t error = kImportOk;
  pgn_.seek(offset);  // worked for the first reading
  // PGN read with its tag block as the header block; the column rule of the
  // PGN mode is meant for column-layout move lists and would cut ordinary
  // PGN move lines, so that mode stays off.
  const ImportProtocolType protocol{0, 1, 0, 0, 0};
  int linesRead = 0;
  // Returns 0 when no further line can be had. The count covers delivered lines only, which the
  // line number below depends on.
  const ImportGetLine getLine = [this, &linesRead](std::string& line) {
    if (!pgn_.readLine(line)) return 0;
    ++linesRead;
    return 1;
  };
  const ImportPutComment ignoreComment = [](const char*) {};
  // Moves beyond kImportHistoryLimit are dropped without an error, which keeps the writes inside
  // history_.
  const ImportAddMove addMove = [this](const CHESSMOVE& move) {
    if (historyCount_ < kImportHistoryLimit) history_[historyCount_++] = move;
  };
  int importerLine = 0;
  eImportGame(kShortAlgebraic, header, protocol, 1, getLine, ignoreComment, addMove, error, importerLine, column,
              &errorLine);
  // The line in error, or the one that could not be read: counted in the file.
  const int lineInGame = error ? importerLine : linesRead + 1;
  lineNumber = pgn_.lineAtSeek() + lineInGame - 1;
  return error;
}

// Builds the callback for a walk over the tree. Its result passes the host's wish to go on back to
// the walk. It captures this, so it must not be kept beyond the run.
BookTreeProgress BookMakerRun::walkProgress(int statusId) {
  return [this, statusId](int done, int total) {
    host_.showStatus(formatText(bookMakerString(statusId), done, total));
    // A total of 0 is raised to 1 to avoid dividing by zero, and the long long product cannot
    // overflow: 50 of 200 gives 25.
    host_.showProgress(static_cast<int>(100LL * done / std::max(total, 1)));
    return host_.checkContinue();
  };
}

int BookMakerRun::finishBook() {
  host_.showStatus(bookMakerString(1143));
  if (!host_.checkContinue()) return cancelled();
  // Scoring comes before pruning, because deleteZeroPrefBranches goes by the weights set here. The
  // extra checkContinue catches a stop asked for after the walk's last callback.
  if (!tree_.adjustPrefs(settings_.minMoves, walkProgress(1145)) || !host_.checkContinue()) return cancelled();
  if (settings_.deleteZeroWeights) {
    if (!tree_.deleteZeroPrefBranches(walkProgress(1141)) || !host_.checkContinue()) return cancelled();
  }
  // Tested before anything is written, so a book already at the output path is left as it is. The
  // hint about COLOR= is added only when no colour was chosen.
  if (tree_.countMovesFromGames() == 0)
    return failed(std::string(kNoMoveKeptText) + (settings_.colour == kBookCountNone ? kNoColourText : ""));
  host_.showStatus(bookMakerString(1144));
  std::vector<BOOKMOVE> words;
  std::vector<std::int32_t> bookIndexes;
  // Always returns true, so the host cannot stop the run from here on.
  const BookTreeProgress saving = [this](int done, int total) {
    host_.showStatus(formatText(bookMakerString(1142), done, total));
    return true;
  };
  // Fills both lists in step: bookIndexes[i] holds the input book's index for the move in
  // words[i], or a negative number when it has none.
  tree_.saveMoves(words, bookIndexes, saving);
  // Collected before the output file is written, which may be the same file as the input book.
  const std::vector<std::uint8_t> comments = keptBookComments(inputBook_, bookIndexes);
  if (writeOpeningBookFile(settings_.outBook.c_str(), words, comments) != BookSaveError::kNone)
    return failed(formatText(bookMakerString(281), settings_.outBook.c_str()));
  summary_.movesWritten = static_cast<int>(words.size());
  summary_.outBook = settings_.outBook;
  host_.showStatus(bookMakerString(1146));
  return kBookMakerDone;
}

}  // namespace

// Searches the table from the front. An unknown id gives an empty text rather than null, so
// callers can pass the result on without a test.
const char* bookMakerString(int id) {
  for (const BookMakerText& entry : kBookMakerTexts)
    if (entry.id == id) return entry.text;
  return "";
}

int bookCriterionStringId(int criterion) {
  // Criterion numbers start at 1 and the array at 0, so criterion 9 reads entry 8 and gives 5053.
  // The ids do not follow the criterion order from there on, so they cannot be computed from the
  // number.
  return criterion >= 1 && criterion <= kBookCriterionCount ? kCriterionStringIds[criterion - 1] : 0;
}

int makebookProcess(int argc, const char* const* argv, std::string& errorText, BookMakerHost* host,
                    const BookMakerProgress& progress) {
  BookMakerSettings settings;
  // Refused arguments return the failure code without touching errorText, so the caller finds in
  // it what it held before.
  if (!argv || !parseArguments(argc, argv, settings) || !settings.import) return kBookMakerFailed;
  // Stands in when the caller gives no host, so the run never has to test for null. It is declared
  // before run, which keeps a reference to it.
  BookMakerHost silentHost;
  BookMakerRun run(settings, errorText, host ? *host : silentHost, progress);
  return run.importGames();
}
