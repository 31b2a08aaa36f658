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
#include "pgn_game_index.h"

namespace {

struct BookMakerText {
  int id;
  const char* text;
};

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

// Failures that have no string resource of their own.
constexpr const char* kCannotIndexText = "The games of \"%s\" cannot be indexed (error %d).";
constexpr const char* kTreeFullText = "The book would hold more moves than the book maker can keep.";

// String resources of criteria 1 to 12.
constexpr int kCriterionStringIds[kBookCriterionCount] = {5041, 5042, 5043, 5044, 5045, 5046,
                                                          5047, 5048, 5053, 5049, 5050, 5051};

constexpr int kStatusGameStep = 100;
constexpr int kProgressGameStep = 10;

std::string formatText(const char* format, ...) {
  char text[2 * kImportLineSize + 512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

std::string upperCased(const char* text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool sameIgnoringCase(const std::string& a, const char* b) { return a == upperCased(b); }

// A decimal number as the C library's atoi reads one, held within int.
int decimalValue(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  long long value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    value = std::min<long long>(value * 10 + (text[at] - '0'), INT_MAX);
  return static_cast<int>(negative ? -value : value);
}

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
      at = upper.find(key.key);
      if (at != std::string::npos) {
        found = &key;
        break;
      }
    }
    if (!found) return false;
    const std::size_t valueStart = at + std::strlen(found->key);
    const std::string value = found->path ? std::string(argv[i] + valueStart) : upper.substr(valueStart);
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
  for (std::size_t offset = 0; viewBookComment(block, offset, record) && record.key != 0; offset += record.size())
    if (record.type >= OBK_COMMENT_NAME && record.type <= OBK_COMMENT_CODE) records.emplace_back(record.key, offset);
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::uint8_t> kept;
  for (std::size_t newIndex = 0; newIndex < bookIndexes.size(); ++newIndex) {
    if (bookIndexes[newIndex] < 0) continue;
    const std::uint32_t key = static_cast<std::uint32_t>(bookIndexes[newIndex]) + 1;
    auto it = std::lower_bound(records.begin(), records.end(), std::make_pair(key, std::size_t{0}));
    for (; it != records.end() && it->first == key; ++it) {
      viewBookComment(block, it->second, record);
      const std::size_t at = kept.size();
      kept.resize(at + record.size());
      writeBookComment(&kept[at], static_cast<std::uint32_t>(newIndex) + 1, record.type, record.text);
    }
  }
  return kept;
}

// One run of the book maker.
class BookMakerRun {
 public:
  BookMakerRun(const BookMakerSettings& settings, std::string& errorText, BookMakerHost& host,
               const BookMakerProgress& progress)
      : settings_(settings), errorText_(errorText), host_(host), progress_(progress),
        tree_(settings.colour, settings.criterion) {}

  int importGames();

 private:
  bool loadInputBook();
  int readGames(int games);
  // Reads game g into the history; false when it has no start in the index.
  bool readGame(int g);
  std::int16_t importFrom(long long offset, ImportHeaderType& header, int& lineNumber, int& column,
                          char* errorLine);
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
  std::FILE* pgn_ = nullptr;
  CHESSMOVE history_[kImportHistoryLimit] = {};
  int historyCount_ = 0;
  std::int16_t result_ = kImportNoResult;
};

int BookMakerRun::failed(const std::string& text) {
  errorText_ = text;
  return kBookMakerFailed;
}

bool BookMakerRun::loadInputBook() {
  if (settings_.inBook.empty()) return true;
  if (inputBook_.load(settings_.inBook.c_str()) != kBookLoaded) return false;
  return true;
}

int BookMakerRun::importGames() {
  if (!loadInputBook()) return failed(formatText(bookMakerString(281), settings_.inBook.c_str()));
  if (!tree_.addBook(inputBook_)) return failed(kTreeFullText);
  pgn_ = std::fopen(settings_.pgn.c_str(), "r");
  if (!pgn_) return kBookMakerCannotOpenPGN;
  int games = 0;
  const int indexError = PrepMultiplePGNFileForImportAllAtOnce(settings_.pgn.c_str(), &games);
  int result = indexError ? failed(formatText(kCannotIndexText, settings_.pgn.c_str(), indexError)) : readGames(games);
  DoneWithPreppedPGNFile();
  std::fclose(pgn_);
  if (result == kBookMakerDone) result = finishBook();
  host_.showProgress(-1);
  host_.showStatus("");
  return result;
}

int BookMakerRun::readGames(int games) {
  host_.showProgress(-1);
  for (int g = 1; g <= games; ++g) {
    const bool read = readGame(g);
    if (progress_ && g % kProgressGameStep == 0) progress_(g, games);
    if (g % kStatusGameStep == 0) {
      host_.showStatus(formatText(bookMakerString(1147), g, games));
      host_.showProgress(static_cast<int>(100LL * g / games));
    }
    if (read) {
      int plies = historyCount_;
      if (settings_.depth > 0) plies = std::min(plies, settings_.depth);
      const BookMakerGame game{history_, plies, result_, computeBookGameStatistics(history_, historyCount_)};
      if (!tree_.addGame(game)) return failed(kTreeFullText);
    }
    if (!host_.checkContinue()) return cancelled();
  }
  return kBookMakerDone;
}

bool BookMakerRun::readGame(int g) {
  historyCount_ = 0;
  const long long offset = GetPGNGameFileposFromHeader(g);
  if (offset < 0 || std::fseek(pgn_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  ImportHeaderType header;
  int lineNumber = 0;
  int column = 0;
  char errorLine[kImportLineSize] = "";
  std::int16_t error = importFrom(offset, header, lineNumber, column, errorLine);
  if (error) {
    // Perhaps the piece letters are English: read it again with those, and
    // then go back to the language the user had.
    historyCount_ = 0;
    const int language = eGetNotationLanguage();
    eSetNotationLanguage(kEnglish);
    error = importFrom(offset, header, lineNumber, column, errorLine);
    eSetNotationLanguage(language);
  }
  if (error) {
    errorText_ = formatText(bookMakerString(284), error, lineNumber, column, errorLine);
    host_.gameNotRead(g, errorText_);
  }
  result_ = header.result;
  return true;
}

std::int16_t BookMakerRun::importFrom(long long offset, ImportHeaderType& header, int& lineNumber, int& column,
                                      char* errorLine) {
  std::int16_t error = kImportOk;
  std::fseek(pgn_, static_cast<long>(offset), SEEK_SET);  // worked for the first reading
  // PGN read with its tag block as the header block; the column rule of the
  // PGN mode is meant for column-layout move lists and would cut ordinary
  // PGN move lines, so that mode stays off.
  const ImportProtocolType protocol{0, 1, 0, 0, 0};
  const ImportGetLine getLine = [this](char* buffer) {
    if (!std::fgets(buffer, static_cast<int>(kImportLineSize), pgn_)) return 0;
    if (char* cr = std::strrchr(buffer, '\r')) *cr = '\0';
    if (char* lf = std::strrchr(buffer, '\n')) *lf = '\0';
    return 1;
  };
  const ImportPutComment ignoreComment = [](const char*) {};
  const ImportAddMove addMove = [this](const CHESSMOVE& move) {
    if (historyCount_ < kImportHistoryLimit) history_[historyCount_++] = move;
  };
  eImportGame(kShortAlgebraic, header, protocol, 1, getLine, ignoreComment, addMove, error, lineNumber, column,
              errorLine);
  return error;
}

BookTreeProgress BookMakerRun::walkProgress(int statusId) {
  return [this, statusId](int done, int total) {
    host_.showStatus(formatText(bookMakerString(statusId), done, total));
    host_.showProgress(static_cast<int>(100LL * done / std::max(total, 1)));
    return host_.checkContinue();
  };
}

int BookMakerRun::finishBook() {
  host_.showStatus(bookMakerString(1143));
  if (!host_.checkContinue()) return cancelled();
  if (!tree_.adjustPrefs(settings_.minMoves, walkProgress(1145)) || !host_.checkContinue()) return cancelled();
  if (settings_.deleteZeroWeights) {
    if (!tree_.deleteZeroPrefBranches(walkProgress(1141)) || !host_.checkContinue()) return cancelled();
  }
  host_.showStatus(bookMakerString(1144));
  std::vector<BOOKMOVE> words;
  std::vector<std::int32_t> bookIndexes;
  const BookTreeProgress saving = [this](int done, int total) {
    host_.showStatus(formatText(bookMakerString(1142), done, total));
    return true;
  };
  tree_.saveMoves(words, bookIndexes, saving);
  const std::vector<std::uint8_t> comments = keptBookComments(inputBook_, bookIndexes);
  if (writeOpeningBookFile(settings_.outBook.c_str(), words, comments) != BookSaveError::kNone)
    return failed(formatText(bookMakerString(281), settings_.outBook.c_str()));
  host_.showStatus(bookMakerString(1146));
  return kBookMakerDone;
}

}  // namespace

const char* bookMakerString(int id) {
  for (const BookMakerText& entry : kBookMakerTexts)
    if (entry.id == id) return entry.text;
  return "";
}

int bookCriterionStringId(int criterion) {
  return criterion >= 1 && criterion <= kBookCriterionCount ? kCriterionStringIds[criterion - 1] : 0;
}

int makebookProcess(int argc, const char* const* argv, std::string& errorText, BookMakerHost* host,
                    const BookMakerProgress& progress) {
  BookMakerSettings settings;
  if (!argv || !parseArguments(argc, argv, settings) || !settings.import) return kBookMakerFailed;
  BookMakerHost silentHost;
  BookMakerRun run(settings, errorText, host ? *host : silentHost, progress);
  return run.importGames();
}
