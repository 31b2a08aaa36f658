// Compares the chess library with the random games that chess.js played
// (random_games.mjs): at every ply the position, the short algebraic text of
// every legal move (en passant written without a mark, as chess.js does) and
// the move played. Prints each difference and a summary; exits 1 on any
// difference or when the file holds no game.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "chess_rules.h"
#include "move_notation.h"
#include "move_text_reading.h"

namespace {

using namespace board88;

struct Comparison {
  int games = 0;
  int positions = 0;
  int moves = 0;
  int differences = 0;
  std::string game;
  std::string fen;

  void differ(const std::string& what) {
    if (++differences <= 30) std::cout << "game " << game << ", " << fen << ": " << what << "\n";
  }
};

PunctuationType chessJsPunctuation() {
  PunctuationType punctuation = DefaultPunctuation[kShortAlgebraic];
  punctuation.enPassant = 0;
  return punctuation;
}

std::vector<std::string> ourLegalTexts(const Board88Type& board, std::uint8_t side, CHESSMOVE* list,
                                       std::uint16_t& count) {
  eGenerateOnlyLegalMoves(board, list, count, side);
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    char text[kMoveTextSize];
    eNotateSingleMove(board, list, count, i, kShortAlgebraic, chessJsPunctuation(), text);
    texts.push_back(text);
  }
  return texts;
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> result;
  for (std::string word; stream >> word;) result.push_back(word);
  return result;
}

std::string coordinates(const CHESSMOVE& move) {
  std::string text = {static_cast<char>('a' + (move.from & 7)), static_cast<char>('8' - (move.from >> 4)),
                      static_cast<char>('a' + (move.to & 7)), static_cast<char>('8' - (move.to >> 4))};
  if (move.flags & moveflags::kPromotion) text += "?qrbn"[move.flags & moveflags::kPromotionKindMask];
  return text;
}

class GameReplay {
 public:
  explicit GameReplay(Comparison& comparison) : comparison_(comparison) {}

  void startGame(const std::string& number) {
    comparison_.game = number;
    ++comparison_.games;
    started_ = false;
  }

  void position(const std::string& fen) {
    comparison_.fen = fen;
    ++comparison_.positions;
    Board88Type board;
    std::uint8_t side = kWhite;
    int moveNumber = 1;
    if (const int error = eForsytheToBoard(fen.c_str(), board, side, moveNumber)) {
      comparison_.differ("the FEN reader refuses it with " + std::to_string(error));
      return;
    }
    if (!started_) {
      board_ = board;
      side_ = side;
      started_ = true;
      return;
    }
    bool same = side == side_ && board[kCastlingCell] == board_[kCastlingCell];
    for (int square = 0; square < 120; ++square)
      if (onBoard(square) && board[square] != board_[square]) same = false;
    if (board[kEnPassantCell] != kNoSquare && board[kEnPassantCell] != board_[kEnPassantCell]) same = false;
    if (!same) comparison_.differ("the position played differs");
  }

  void legalMoves(const std::string& line) {
    std::vector<std::string> theirs = words(line);
    std::vector<std::string> ours = ourLegalTexts(board_, side_, list_, count_);
    std::sort(theirs.begin(), theirs.end());
    std::sort(ours.begin(), ours.end());
    if (ours == theirs) return;
    std::string what = "legal moves differ:";
    for (const std::string& text : ours)
      if (!std::binary_search(theirs.begin(), theirs.end(), text)) what += " ours " + text;
    for (const std::string& text : theirs)
      if (!std::binary_search(ours.begin(), ours.end(), text)) what += " theirs " + text;
    comparison_.differ(what);
  }

  void move(const std::string& coordinateText, const std::string& san) {
    ++comparison_.moves;
    for (int i = 0; i < count_; ++i) {
      if (coordinates(list_[i]) != coordinateText) continue;
      char text[kMoveTextSize];
      eNotateSingleMove(board_, list_, count_, i, kShortAlgebraic, chessJsPunctuation(), text);
      if (san != text) comparison_.differ("move " + coordinateText + " reads " + text + ", chess.js " + san);
      eMakeMove(list_[i], board_);
      side_ ^= kColourMask;
      return;
    }
    comparison_.differ("move " + coordinateText + " (" + san + ") is not among our legal moves");
    started_ = false;  // resynchronise from the next position
  }

 private:
  Comparison& comparison_;
  Board88Type board_{};
  std::uint8_t side_ = kWhite;
  bool started_ = false;
  CHESSMOVE list_[kMoveListCapacity];
  std::uint16_t count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: chess_chessjs_compare GAMES-FILE\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 2;
  }
  Comparison comparison;
  GameReplay replay(comparison);
  for (std::string line; std::getline(in, line);) {
    const std::size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (word == "game") replay.startGame(rest);
    else if (word == "fen") replay.position(rest);
    else if (word == "legal") replay.legalMoves(rest);
    else if (word == "move") replay.move(rest.substr(0, rest.find(' ')), rest.substr(rest.find(' ') + 1));
  }
  std::cout << "chess.js comparison: " << comparison.games << " games, " << comparison.positions << " positions, "
            << comparison.moves << " moves played\n";
  const int compared = comparison.positions;
  std::cout << compared - std::min(compared, comparison.differences) << " passed, " << comparison.differences
            << " failed\n";
  return comparison.games > 0 && comparison.differences == 0 ? 0 : 1;
}
