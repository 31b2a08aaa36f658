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
    return [this](std::string& line) {
      if (next_ == lines_.size()) return 0;
      line = lines_[next_++];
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
  const ImportPutComment putComment = [&game](const char* text) {
    game.comments.push_back(text);
    game.events.push_back("{" + std::string(text) + "}");
  };
  const ImportAddMove addMove = [&game](const CHESSMOVE& move) {
    game.moves.push_back(coordinateText(move));
    game.events.push_back(coordinateText(move));
  };
  game.exhausted = eImportGame(kind, game.header, protocol, newFile ? 1 : 0, lines.source(), putComment, addMove,
                               game.error, game.lineNumber, game.column, &game.errorLine);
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

// The fixture files in import_fixtures beside this header.
inline std::string importFixturePath(const std::string& name) {
  return (std::filesystem::path(QUORVIN_IMPORT_FIXTURES) / name).string();
}

inline std::string readTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A game of the reference file: its moves as coordinate texts and its tags.
struct ReferenceGame {
  std::vector<std::string> moves;
  std::string result;  // the Result tag
  std::string white;
  std::string black;
  std::string round;
  std::string date;
};

inline std::string pgnTagValue(const std::string& line) {
  const std::size_t first = line.find('"');
  const std::size_t last = line.rfind('"');
  return first < last ? line.substr(first + 1, last - first - 1) : "";
}

// A coordinate move word: e2e4, or e7e8q with the promotion piece (which
// pgn-extract writes in capitals: e7e8Q).
inline bool isCoordinateMoveWord(const std::string& word) {
  const auto file = [](char c) { return c >= 'a' && c <= 'h'; };
  const auto rank = [](char c) { return c >= '1' && c <= '8'; };
  if (word.size() != 4 && word.size() != 5) return false;
  if (!file(word[0]) || !rank(word[1]) || !file(word[2]) || !rank(word[3])) return false;
  return word.size() == 4 || std::string("qrbnQRBN").find(word[4]) != std::string::npos;
}

// The games of selfplay_uci.pgn, which pgn-extract wrote as coordinates: tags
// by name and every coordinate word. Every other rendering of the same games
// must give these moves.
inline const std::vector<ReferenceGame>& pgnExtractReferenceGames() {
  static const std::vector<ReferenceGame> games = [] {
    std::vector<ReferenceGame> read;
    std::istringstream in(readTextFile(importFixturePath("selfplay_uci.pgn")));
    bool inComment = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("[Event ", 0) == 0) read.emplace_back();
      if (line.rfind("[", 0) == 0) {
        if (line.rfind("[Result ", 0) == 0) read.back().result = pgnTagValue(line);
        if (line.rfind("[White ", 0) == 0) read.back().white = pgnTagValue(line);
        if (line.rfind("[Black ", 0) == 0) read.back().black = pgnTagValue(line);
        if (line.rfind("[Round ", 0) == 0) read.back().round = pgnTagValue(line);
        if (line.rfind("[Date ", 0) == 0) read.back().date = pgnTagValue(line);
        continue;
      }
      std::istringstream words(line);
      for (std::string word; words >> word;) {
        if (word == "{") inComment = true;
        else if (word == "}") inComment = false;
        else if (!inComment && isCoordinateMoveWord(word))
          read.back().moves.push_back(word.size() == 5 ? word.substr(0, 4) + static_cast<char>(word[4] | 0x20) : word);
      }
    }
    return read;
  }();
  return games;
}
