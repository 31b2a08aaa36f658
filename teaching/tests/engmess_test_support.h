// The English phrase unit as the build made it, for tests that run the chess
// library's text producers on real games: the unit loaded from the data
// folder behind a service that records every message asked for, the games
// of the self-play fixture, an opening book the book maker makes from them,
// and the checks that a finished text reads cleanly.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "book_maker.h"
#include "book_reader.h"
#include "chess_rules_test_support.h"
#include "game_importer_test_support.h"
#include "message_units.h"
#include "stockfish_analysis.h"
#include "teaching_services.h"
#include "text_source.h"

namespace engmess {

// A message as asked: id and two selectors.
using Cell = std::tuple<unsigned, int, int>;

inline std::string describe(const Cell& cell) {
  return std::to_string(std::get<0>(cell)) + " " + std::to_string(std::get<1>(cell)) + " " +
         std::to_string(std::get<2>(cell));
}

// The unit files of the build's data folder, and a seeded generator for the
// choice among wordings.
class UnitFolder : public TeachingServices {
 public:
  int random(int n) override { return generator_.random(n); }
  std::optional<std::vector<std::uint8_t>> readFile(const char* name) override {
    std::ifstream file(std::filesystem::path(ENGMESS_FOLDER) / name, std::ios::binary);
    if (!file) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
  }

 private:
  StandardTeachingServices generator_{20240610};
};

// The unit "ENGMESS" loaded and serving the chess library, every message
// asked for written down with what was being written at the time.
class RecordedUnit : public MessageUnitService {
 public:
  RecordedUnit() {
    teachingInstallServices(&files_);
    loaded_ = LoadMessageUnit("ENGMESS") == 1;
    eInstallMessageUnitService(this);
  }
  ~RecordedUnit() override {
    UnloadMessageUnits();
    eInstallMessageUnitService(nullptr);
    teachingInstallServices(nullptr);
  }
  RecordedUnit(const RecordedUnit&) = delete;
  RecordedUnit& operator=(const RecordedUnit&) = delete;

  bool loaded() const { return loaded_; }

  void selectUnit(const char* name) override { SetMessageUnit(name); }
  void getMessage(unsigned id, int selector1, int selector2, char* out, std::size_t capacity) override {
    get_message(id, selector1, selector2, out, capacity);
    const Cell cell{id, selector1, selector2};
    log_.push_back(cell);
    if (!out[0] && !fallsBackToDigits(cell)) missing_.try_emplace(cell, context);
  }

  // What the producers are writing, named in the report of a missing cell.
  std::string context;

  // The cells asked for from a mark (a position in the log) on.
  std::size_t mark() const { return log_.size(); }
  std::vector<Cell> since(std::size_t mark) const { return {log_.begin() + static_cast<long>(mark), log_.end()}; }
  bool askedSince(std::size_t mark, unsigned id) const {
    for (std::size_t i = mark; i < log_.size(); ++i)
      if (std::get<0>(log_[i]) == id) return true;
    return false;
  }
  std::set<unsigned> idsAsked() const {
    std::set<unsigned> ids;
    for (const Cell& cell : log_) ids.insert(std::get<0>(cell));
    return ids;
  }
  // Every cell asked for that has no phrase, with what was being written.
  std::string missingReport() const {
    std::string report;
    for (const auto& [cell, where] : missing_) report += "  " + describe(cell) + "  (" + where + ")\n";
    return report;
  }

 private:
  // Number and ordinal words beyond the unit's tables read as digits.
  static bool fallsBackToDigits(const Cell& cell) {
    const auto [id, count, selector2] = cell;
    if (id == 17) return count > (selector2 == 7 ? 25 : 10);
    return id == 18 && count > 100;
  }

  UnitFolder files_;
  bool loaded_ = false;
  std::vector<Cell> log_;
  std::map<Cell, std::string> missing_;
};

// A game of the self-play fixture.
struct Game {
  TestPosition start;
  std::vector<CHESSMOVE> moves;
  std::vector<std::string> coordinates;
  std::vector<TestPosition> positions;  // before each move, and after the last
  int outcome = 0;                      // for the annotator: 16, 32, -1 drawn, 0 none
};

inline constexpr const char* kInitialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The first count games of the self-play fixture.
inline std::vector<Game> selfPlayGames(std::size_t count) {
  std::vector<Game> games;
  for (const ImportedGame& imported :
       importAll(readTextFile(importFixturePath("selfplay.pgn")), kHeaderBlockText, kShortAlgebraic, count)) {
    Game game;
    game.start = positionFromFen(kInitialFen);
    game.coordinates = imported.moves;
    game.moves = legalLine(game.start, imported.moves);
    TestPosition position = game.start;
    game.positions.push_back(position);
    for (const std::string& move : imported.moves) {
      playMoves(position, {move});
      game.positions.push_back(position);
    }
    const int result = imported.header.result;
    game.outcome = result == kImportWhiteWon || result == kImportBlackWon ? result
                   : result == kImportDrawn                           ? -1
                                                                      : 0;
    games.push_back(std::move(game));
  }
  return games;
}

// An opening book the book maker makes from the self-play fixture, loaded
// into the main book's slot for as long as it lives.
class SelfPlayBook {
 public:
  SelfPlayBook() {
    char pattern[] = "/tmp/engmess-book-XXXXXX";
    const int descriptor = mkstemp(pattern);
    if (descriptor >= 0) close(descriptor);
    path_ = pattern;
    const std::string pgn = "PGN=" + importFixturePath("selfplay.pgn");
    const std::string outBook = "OUTBOOK=" + path_;
    const char* const argv[] = {"makebook", "COMMAND=IMPORT", pgn.c_str(), outBook.c_str(),
                                "COLOR=Both", "DEPTH=12",        "DELZEROPREF=0"};
    std::string error;
    made_ = makebookProcess(7, argv, error, nullptr, [](int, int) {}) == kBookMakerDone;
    eSetActiveBookNumber(0);
    made_ = made_ && eLoadBookData(path_.c_str()) == 1;
  }
  ~SelfPlayBook() {
    eSetActiveBookNumber(0);
    eUnloadBookData();
    std::remove(path_.c_str());
  }
  SelfPlayBook(const SelfPlayBook&) = delete;
  SelfPlayBook& operator=(const SelfPlayBook&) = delete;

  bool made() const { return made_; }

 private:
  std::string path_;
  bool made_ = false;
};

// A game with the analysis records the game model gives the annotator.
struct AnalysedGame {
  Game game;
  std::vector<AnalysisType> records;  // one per position
};

inline constexpr int kEngines = 4;

// The records as the game model gives them to the annotator: the opening's
// book moves (from the main book's slot) are not analysed.
inline void markBookPositions(AnalysedGame& analysed) {
  const Game& game = analysed.game;
  analysed.records.assign(game.moves.size() + 1, AnalysisType{});
  for (std::size_t i = 0; i < game.moves.size(); ++i) {
    if (!eIsSequenceInBook(game.moves.data(), static_cast<int>(i) + 1, nullptr, nullptr, nullptr)) return;
    analysed.records[i].lineLength = kAnalysisBookPosition;
  }
}

// Every other position searched by the engine.
inline bool analyse(UciEngine& engine, int depth, AnalysedGame& analysed) {
  const Game& game = analysed.game;
  std::string played = "startpos moves";
  for (std::size_t i = 0; i <= game.moves.size(); ++i) {
    AnalysisType& record = analysed.records[i];
    if (record.lineLength != kAnalysisBookPosition) {
      const std::vector<std::string> output = engine.Search(played, "depth " + std::to_string(depth));
      if (output.empty()) return false;
      const TestPosition& position = game.positions[i];
      record = stockfish_analysis::analysisRecord(stockfish_analysis::thinkingLine(output), position.board,
                                                  position.side);
    }
    if (i < game.moves.size()) played += " " + game.coordinates[i];
  }
  return true;
}

// The games' book positions marked, then the games analysed by several
// engines at once, each with one search thread and searching one position
// at a time with a fresh (small) hash, so that every run gives the same
// records (stockfish_analysis.h). The book reader serves one caller at a
// time, so the book is asked before the engines start.
inline bool analyseAll(const std::string& program, int depth, std::vector<AnalysedGame>& games) {
  for (AnalysedGame& analysed : games) markBookPositions(analysed);
  std::vector<std::thread> workers;
  std::vector<int> failed(kEngines, 0);
  for (int worker = 0; worker < kEngines; ++worker)
    workers.emplace_back([&, worker] {
      UciEngine engine;
      if (!engine.Start(program)) {
        failed[static_cast<std::size_t>(worker)] = 1;
        return;
      }
      engine.SetOption("Threads", "1");
      engine.SetOption("Hash", "1");
      for (std::size_t g = static_cast<std::size_t>(worker); g < games.size(); g += kEngines)
        if (!analyse(engine, depth, games[g])) failed[static_cast<std::size_t>(worker)] = 1;
    });
  for (std::thread& worker : workers) worker.join();
  return std::count(failed.begin(), failed.end(), 1) == 0;
}

// The text without its brace groups (voice items and diagram commands).
inline std::string withoutBraces(const std::string& text) {
  std::string plain;
  int depth = 0;
  for (const char c : text) {
    if (c == '{') ++depth;
    else if (c == '}') depth = depth > 0 ? depth - 1 : 0;
    else if (depth == 0) plain += c;
  }
  return plain;
}

// A move in any notation, with its number and signs: "12...Nc6", "e8=Q+",
// "O-O", "g1f3", "Ng1-f3".
inline bool isMoveWord(const std::string& word) {
  static const std::regex move(R"(^(\d+\.(\.\.)?)?(O-O(-O)?|[KQRBN]?[a-h]?[1-8]?[-x:]?[a-h][1-8](=?[QRBN])?)[+#]?[.,;:]?$)");
  return std::regex_match(word, move);
}

// A line of a chess-font diagram: eight bytes of the font's range.
inline bool isDiagramLine(const std::string& line) {
  if (line.size() != 8) return false;
  for (const char c : line)
    if (static_cast<unsigned char>(c) < 0x80) return false;
  return true;
}

inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isLower(char c) { return c >= 'a' && c <= 'z'; }

// Whether a text is made of whole sentences, or is a phrase that a sentence
// of the caller takes in.
enum class Prose { kSentences, kPhrase };

// The words that only join a line of moves to its sentence: a sentence of
// moves and these alone has no verb ("Qe2 then 36...Rc1 Rxf1# with mate to
// follow").
inline bool isLineJoiningWord(const std::string& word) {
  static const std::set<std::string> joining = {"then", "with", "mate", "to", "follow", "leading", "followed",
                                                 "by", "the", "continuation", "and"};
  std::string bare;
  for (const char c : word)
    if (isLetter(c)) bare += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return bare.empty() || joining.count(bare) > 0;
}

// Faults of the wording: a line said to lead to mate after its mate, a
// sentence of moves without a verb, a kind of piece named twice in one list.
inline void checkWording(const std::string& line, std::vector<std::string>& problems) {
  auto problem = [&](const std::string& what) { problems.push_back(what + " in \"" + line + "\""); };
  static const std::regex afterMate(R"(#\S*\s+(with mate to follow|leading to mate))");
  if (std::regex_search(line, afterMate)) problem("mate announced after the mate");
  static const std::regex repeatedKind(R"(\b(king|queen|rook|bishop|knight|pawn), (and )?(the |a )?\1\b)");
  if (std::regex_search(line, repeatedKind)) problem("a kind of piece named twice in a list");
  std::istringstream sentences(line);
  std::string sentence;
  for (std::string word; sentences >> word;) {
    sentence += word + ' ';
    if (std::string(".!?").find(word.back()) == std::string::npos || isMoveWord(word)) continue;
    std::istringstream words(sentence);
    bool hasMove = false, ownWord = false;
    for (std::string w; words >> w;) {
      if (isMoveWord(w) || std::isdigit(static_cast<unsigned char>(w[0]))) hasMove = true;
      else if (!isLineJoiningWord(w)) ownWord = true;
    }
    if (hasMove && !ownWord) problem("a sentence of moves without a verb");
    sentence.clear();
  }
}

// What is wrong with one line of plain text: spacing, repeated words, and in
// sentences, a sentence that does not start with a capital letter or does
// not end.
inline void checkLine(const std::string& line, Prose prose, std::vector<std::string>& problems) {
  auto problem = [&](const std::string& what) { problems.push_back(what + " in \"" + line + "\""); };
  if (line.front() == ' ') problem("a leading space");
  if (line.find("  ") != std::string::npos) problem("a doubled space");
  for (const char* punctuation : {" .", " ,", " ;", " :", " !", " ?", " )"})
    if (line.find(punctuation) != std::string::npos) problem(std::string("a space before '") + punctuation[1] + "'");
  const bool sentences = prose == Prose::kSentences;
  if (sentences && std::string(".!?").find(line.back()) == std::string::npos) problem("an unended sentence");
  std::istringstream words(line);
  std::string word;
  std::string previous;
  bool sentenceStart = true;
  while (words >> word) {
    std::string bare;
    for (const char c : word) bare += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!previous.empty() && bare == previous && isLetter(word[0])) problem("\"" + word + "\" twice in a row");
    previous = bare;
    if (sentences && sentenceStart && isLower(word[0]) && !isMoveWord(word))
      problem("a sentence without a capital letter");
    sentenceStart = std::string(".!?").find(word.back()) != std::string::npos && !isMoveWord(word);
  }
}

// What is wrong with a finished text: placeholders, case marks or braces
// left, and, with the brace groups set aside, every line of prose checked
// (diagram lines and tabulated rows are not prose).
inline std::vector<std::string> cleanProblems(const std::string& text, Prose prose = Prose::kSentences) {
  std::vector<std::string> problems;
  for (const char* left : {"%s", "%d", "%i", "%u", "%02d", "\\D", "\\G", "\\A"})
    if (text.find(left) != std::string::npos) problems.push_back(std::string("\"") + left + "\" left in " + text);
  int depth = 0;
  for (const char c : text) {
    if (c == '{' && ++depth > 1) problems.push_back("a command inside a command in " + text);
    if (c == '}' && --depth < 0) problems.push_back("a '}' without '{' in " + text);
  }
  if (depth > 0) problems.push_back("an unclosed command in " + text);
  for (const std::string& raw : linesOf(text)) {
    std::string line = withoutBraces(raw);
    // The writers put a space between the commands that start a text and
    // the words that follow, and may end a text with one.
    if (!raw.empty() && raw.front() == '{' && !line.empty() && line.front() == ' ') line.erase(0, 1);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty() || isDiagramLine(line)) continue;
    checkWording(line, problems);
    if (line.find('\t') == std::string::npos) checkLine(line, prose, problems);
  }
  return problems;
}

}  // namespace engmess
