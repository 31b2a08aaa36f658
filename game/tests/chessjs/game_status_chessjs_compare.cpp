// Compares the status judgements with chess.js's verdicts on the random
// games that chess.js played (status_games.mjs), position by position:
// mate and stalemate must agree; mating material, repetitions and the
// fifty-move rule too, except where the game's rules knowingly differ:
//  - chess.js also calls bishops of any number on one shade (and nothing
//    else beside the kings) insufficient material;
//  - the game counts reversible plies from the start of the game, not from
//    the half-move clock of the FEN text it started from;
//  - a repetition found earlier in the same reversible stretch keeps the
//    game's verdict a repetition, where chess.js judges the position alone.
// Repetitions compare placement, side to move and castling rights in both
// (an en-passant chance can never repeat).
//
// Then writes each game as PGN with seeded random variations and awkward
// comments added, and the main line of each in short algebraic notation as
// the PGN has it, for chess.js to read back.
//
//   game_status_chessjs_compare GAMES OUT-PGN OUT-SAN
// Prints each difference and a summary; exits 1 on any difference.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game_services.h"
#include "game_status.h"
#include "move_text_reading.h"
#include "pgn_export.h"
#include "random_pgn_games.h"

namespace {

using namespace board88;

struct Verdicts {
  bool mate = false;
  bool stalemate = false;
  bool insufficient = false;
  bool threefold = false;
  bool fifty = false;
  int clock = 0;  // chess.js's half-move clock
};

struct Comparison {
  int games = 0;
  int positions = 0;
  int differences = 0;
  int widerMaterial = 0;  // positions where only chess.js's wider material rule applies
  int counted = 0;        // fifty-move verdicts that differ by the FEN's clock
  std::string game;

  void differ(int ply, const std::string& what) {
    if (++differences <= 30) std::cout << "game " << game << ", ply " << ply << ": " << what << "\n";
  }
};

// Nothing but kings and bishops, all bishops on one shade: insufficient
// material to chess.js, not to the game.
bool onlyBishopsOfOneShade(const Board88Type& board) {
  int shades[2] = {0, 0};
  for (int square = 0; square < 128; ++square) {
    const std::uint8_t kind = board[square] & kKindMask;
    if (!onBoard(square) || board[square] == 0 || kind == kKing) continue;
    if (kind != kBishop) return false;
    ++shades[(fileOf(square) + rowOf(square)) & 1];
  }
  return shades[0] == 0 || shades[1] == 0;
}

class GameCheck {
 public:
  GameCheck(Comparison& comparison, const std::string& fen) : comparison_(comparison) {
    Board88Type board;
    std::uint8_t side = kWhite;
    int moveNumber = 1;
    if (eForsytheToBoard(fen.c_str(), board, side, moveNumber) != kForsytheOk) {
      comparison_.differ(0, "our FEN reader refuses " + fen);
      return;
    }
    std::istringstream fields(fen);
    std::string skip;
    fields >> skip >> skip >> skip >> skip >> startClock_;
    game_ = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, &board, nullptr, side,
                       static_cast<std::uint32_t>(moveNumber), 0);
  }
  ~GameCheck() { gameDestroy(game_); }
  GameCheck(const GameCheck&) = delete;
  GameCheck& operator=(const GameCheck&) = delete;

  tag_GAME* game() { return game_; }

  void judge(const Verdicts& chess) {
    if (game_ == nullptr) return;
    ++comparison_.positions;
    if (chess.clock == 0) repetitionInStretch_ = false;
    repetitionInStretch_ = repetitionInStretch_ || chess.threefold;
    const int status = gameStatus(game_);
    const bool whiteToMove = game_->side == kWhite;
    expect(status == (whiteToMove ? gamestatus::kWhiteMated : gamestatus::kBlackMated), chess.mate, "mate", status);
    expect(status == gamestatus::kStalemate, chess.stalemate, "stalemate", status);
    judgeMaterial(chess);
    expect(gameStatus3FoldRep(game_), chess.threefold, "threefold repetition", status);
    judgeDrawRules(chess, status);
    ++ply_;
  }

  bool play(const std::string& coordinates) {
    if (game_ == nullptr) return false;
    for (CHESSMOVE move : randompgn::legalMovesOf(*game_)) {
      if (randompgn::uciText(move) != coordinates) continue;
      return gameMoveAdd(game_, &move) != nullptr;
    }
    comparison_.differ(ply_, "chess.js plays " + coordinates + ", which we do not have");
    return false;
  }

 private:
  void expect(bool ours, bool theirs, const char* what, int status) {
    if (ours != theirs)
      comparison_.differ(ply_, std::string(what) + ": chess.js " + (theirs ? "yes" : "no") + ", our status " +
                                   std::to_string(status));
  }

  void judgeMaterial(const Verdicts& chess) {
    const bool ours = gameStatusMaterialAnalysis(&game_->board) > material::kMatingMaterial;
    if (ours == chess.insufficient) return;
    if (!ours && onlyBishopsOfOneShade(game_->board)) {
      ++comparison_.widerMaterial;
      return;
    }
    comparison_.differ(ply_, std::string("insufficient material: chess.js ") + (chess.insufficient ? "yes" : "no"));
  }

  // Plies since the last capture or pawn move as the game counts them:
  // from the start of the game, not from the FEN's clock.
  void judgeDrawRules(const Verdicts& chess, int status) {
    const bool noResetSinceStart = chess.clock == startClock_ + ply_;
    const int ourCount = noResetSinceStart ? ply_ : chess.clock;
    if (chess.fifty != (ourCount >= 100)) ++comparison_.counted;
    const int drawCheck = gameStatusDrawCheck(game_, 0);
    if (drawCheck != drawcheck::kRepetition && (drawCheck == drawcheck::kFiftyMoves) != (ourCount >= 100))
      comparison_.differ(ply_, "fifty-move rule after " + std::to_string(ourCount) + " plies: draw check " +
                                   std::to_string(drawCheck));
    if (status == gamestatus::kThreefoldRepetition && !repetitionInStretch_)
      comparison_.differ(ply_, "a repetition chess.js never saw in this stretch");
    if (chess.threefold && !chess.mate && !chess.stalemate && !chess.insufficient &&
        status != gamestatus::kThreefoldRepetition)
      comparison_.differ(ply_, "chess.js sees a repetition, our status " + std::to_string(status));
  }

  Comparison& comparison_;
  tag_GAME* game_ = nullptr;
  int startClock_ = 0;
  int ply_ = 0;
  bool repetitionInStretch_ = false;
};

Verdicts verdictsOf(std::istringstream& fields) {
  Verdicts v;
  int mate = 0, stalemate = 0, insufficient = 0, threefold = 0, fifty = 0;
  fields >> mate >> stalemate >> insufficient >> threefold >> fifty >> v.clock;
  v.mate = mate;
  v.stalemate = stalemate;
  v.insufficient = insufficient;
  v.threefold = threefold;
  v.fifty = fifty;
  return v;
}

// The main line's moves as the PGN without variations or comments has
// them: the move text without numbers and result.
std::string sanMainLine(tag_GAME* game) {
  std::string text;
  ExportPGNToString(text, game, kAnnotationNone, 0);
  std::istringstream words(text.substr(text.find("\n\n") + 2));
  std::string line;
  for (std::string word; words >> word;) {
    if (word == "*" || word == "1-0" || word == "0-1" || word == "1/2-1/2") break;
    const std::size_t dot = word.find_last_of('.');
    if (dot != std::string::npos) word = word.substr(dot + 1);
    if (!word.empty()) line += (line.empty() ? "" : " ") + word;
  }
  return line;
}

// Adds variations and comments to the game and writes it.
void writeDecorated(tag_GAME* game, randompgn::Random& random, std::ofstream& pgn, std::ofstream& san) {
  game->result = gameStatus(game);
  const int length = gameMoveCount(game);
  for (int i = 0; i < 3 && length > 0; ++i) randompgn::addVariation(game, random, random.below(length));
  for (int index = 1; index <= length; ++index)
    if (random.chance(8)) MVaddAnno(gameMoveGetByIndex(game, index), randompgn::awkwardComment(random).c_str(), 0);
  std::string text;
  ExportPGNToString(text, game, 0, 1);
  pgn << text;
  san << sanMainLine(game) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: game_status_chessjs_compare GAMES OUT-PGN OUT-SAN\n");
    return 2;
  }
  ConfigurableGameServices services;
  ScopedGameServices installed(services);
  std::ifstream in(argv[1]);
  std::ofstream pgn(argv[2], std::ios::binary), san(argv[3], std::ios::binary);
  Comparison comparison;
  randompgn::Random random(2077);
  std::unique_ptr<GameCheck> check;
  auto finishGame = [&] {
    if (check && check->game() != nullptr) writeDecorated(check->game(), random, pgn, san);
    check.reset();
  };
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "game") {
      finishGame();
      std::getline(fields >> std::ws, comparison.game);
      ++comparison.games;
    } else if (kind == "start") {
      check = std::make_unique<GameCheck>(comparison, line.substr(6));
    } else if (kind == "pos" && check) {
      check->judge(verdictsOf(fields));
    } else if (kind == "move" && check) {
      std::string coordinates;
      fields >> coordinates;
      if (!check->play(coordinates)) check.reset();
    }
  }
  finishGame();
  std::cout << comparison.games << " games, " << comparison.positions << " positions compared; "
            << comparison.widerMaterial << " positions of chess.js's wider material rule, " << comparison.counted
            << " fifty-move verdicts counted from the FEN's clock by chess.js; " << comparison.differences
            << " differences\n";
  if (!pgn || !san) {
    std::cout << "the PGN or SAN file was not written\n";
    return 1;
  }
  return comparison.games > 0 && comparison.differences == 0 ? 0 : 1;
}
