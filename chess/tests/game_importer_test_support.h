// Running the game importer over texts in the tests: a line source over a
// string, and each game's header, moves (as coordinate texts), comments and
// error as the callbacks and results gave them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chess_rules_test_support.h"
#include "game_importer.h"
#include "move_notation.h"
#include "nla_globals.h"

inline constexpr ImportProtocolType kStrictText{0, 0, 0, 0, 0};
inline constexpr ImportProtocolType kTolerantText{1, 0, 0, 0, 0};
inline constexpr ImportProtocolType kHeaderBlockText{0, 1, 0, 0, 0};
inline constexpr ImportProtocolType kPgnText{0, 1, 1, 0, 0};

// The lines of a text, handed out one by one as the importer asks.
class TextLines {
 public:
  explicit TextLines(const std::string& text) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines_.push_back(line);
  }
  ImportGetLine source() {
    return [this](char* buffer) {
      if (next_ == lines_.size()) return 0;
      const std::string& line = lines_[next_++];
      const std::size_t length = std::min(line.size(), kImportLineSize - 1);
      std::memcpy(buffer, line.data(), length);
      buffer[length] = '\0';
      return 1;
    };
  }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

struct ImportedGame {
  ImportHeaderType header{};
  std::vector<std::string> moves;   // coordinate texts
  std::vector<std::string> events;  // moves and "{comment}" in the order handed out
  std::vector<std::string> comments;
  std::int16_t error = 0;
  int lineNumber = 0;
  int column = 0;
  std::string errorLine;
  int exhausted = 0;
};

inline ImportedGame importNext(TextLines& lines, const ImportProtocolType& protocol, bool newFile,
                               int kind = kShortAlgebraic) {
  ImportedGame game;
  char errorLine[kImportLineSize] = "";
  const ImportPutComment putComment = [&game](const char* text) {
    game.comments.push_back(text);
    game.events.push_back("{" + std::string(text) + "}");
  };
  const ImportAddMove addMove = [&game](const CHESSMOVE& move) {
    game.moves.push_back(coordinateText(move));
    game.events.push_back(coordinateText(move));
  };
  game.exhausted = eImportGame(kind, game.header, protocol, newFile ? 1 : 0, lines.source(), putComment, addMove,
                               game.error, game.lineNumber, game.column, errorLine);
  game.errorLine = errorLine;
  return game;
}

inline ImportedGame importText(const std::string& text, const ImportProtocolType& protocol,
                               int kind = kShortAlgebraic) {
  TextLines lines(text);
  return importNext(lines, protocol, true, kind);
}

// Every game of a text, read call after call until the input is exhausted
// or a game fails (at most limit games).
inline std::vector<ImportedGame> importAll(const std::string& text, const ImportProtocolType& protocol,
                                           int kind = kShortAlgebraic, std::size_t limit = 100000) {
  TextLines lines(text);
  std::vector<ImportedGame> games;
  do {
    games.push_back(importNext(lines, protocol, games.empty(), kind));
  } while (!games.back().exhausted && !games.back().error && games.size() < limit);
  return games;
}

// Sets a notation language for one scope.
class NotationLanguageScope {
 public:
  explicit NotationLanguageScope(int language) : previous_(eGetNotationLanguage()) {
    eSetNotationLanguage(language);
  }
  ~NotationLanguageScope() { eSetNotationLanguage(previous_); }

 private:
  int previous_;
};

// The fixture files beside this header.
inline std::string importFixturePath(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "import_fixtures" / name).string();
}

inline std::string readTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
