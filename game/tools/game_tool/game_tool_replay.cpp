// game_tool replay: plays moves in coordinate form on a new game and tells
// how the game stands afterwards; optionally writes the game as PGN.
//
//   game_tool replay [--fen FEN] [--pgn FILE] [--qvg FILE] MOVE...
//
// Prints "status N" (the game status code), "text T" (its text, empty while
// the game goes on) and "fen F" (the FEN of the final position); --qvg
// saves the game as a saved-game file. Exit
// status 0; 1 for an illegal move or a file that could not be written; 2
// for bad arguments.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chess_rules.h"
#include "game_files.h"
#include "game_notation.h"
#include "game_moves.h"
#include "game_services.h"
#include "game_status.h"
#include "game_tool.h"
#include "game_tool_game_files.h"
#include "move_text_reading.h"
#include "pgn_export.h"

namespace {

constexpr char kUsage[] =
    "  game_tool replay [--fen FEN] [--pgn FILE] [--qvg FILE] MOVE...\n"
    "      plays coordinate moves (e2e4, e7e8q) from the initial position or FEN and prints\n"
    "      \"status N\", \"text T\" and \"fen F\"; --pgn writes the game as PGN to FILE,\n"
    "      --qvg saves it as a saved game in FILE\n";

constexpr std::uint32_t kOrdinaryGameFlags = 0x100;

struct ReplayOptions {
  std::string fen;
  std::string pgn;
  std::string qvg;
  std::vector<std::string> moves;
};

// The options that take a value, each with what it sets.
struct ReplayOption {
  const char* name;
  std::string ReplayOptions::*value;
};
constexpr ReplayOption kReplayOptions[] = {
    {"--fen", &ReplayOptions::fen},
    {"--pgn", &ReplayOptions::pgn},
    {"--qvg", &ReplayOptions::qvg},
};

// False, with a message, for unknown or incomplete options.
bool parseOptions(int argc, char** argv, ReplayOptions& options) {
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--", 0) != 0) {
      options.moves.push_back(argument);
      continue;
    }
    const ReplayOption* option = nullptr;
    for (const ReplayOption& known : kReplayOptions)
      if (argument == known.name) option = &known;
    if (option == nullptr) {
      std::fprintf(stderr, "game_tool replay: unknown option %s\n", argument.c_str());
      return false;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "game_tool replay: %s needs a value\n", argument.c_str());
      return false;
    }
    options.*(option->value) = argv[++i];
  }
  return true;
}

int squareOf(const char* name) {
  if (name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8') return -1;
  return board88::squareAt('8' - name[1], name[0] - 'a');
}

// The legal move of the side to move that the coordinate text names (a
// promotion without a letter is the queen's); false when there is none.
bool legalMoveOf(const tag_GAME& game, const std::string& text, CHESSMOVE& move) {
  if (text.size() < 4 || text.size() > 5) return false;
  const int from = squareOf(text.c_str());
  const int to = squareOf(text.c_str() + 2);
  const char* promotionLetters = "qrbn";
  const char* letter = text.size() == 5 ? std::strchr(promotionLetters, text[4]) : promotionLetters;
  if (from < 0 || to < 0 || letter == nullptr || *letter == '\0') return false;
  const int promotionKind = static_cast<int>(letter - promotionLetters) + board88::kQueen;
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(game.board, list, count, game.side);
  for (int i = 0; i < count; ++i) {
    const bool promotion = (list[i].flags & moveflags::kPromotion) != 0;
    if (list[i].from != from || list[i].to != to) continue;
    if (promotion && (list[i].flags & moveflags::kPromotionKindMask) != promotionKind) continue;
    if (!promotion && text.size() == 5) return false;
    move = list[i];
    return true;
  }
  return false;
}

// A new game at the FEN's position, or at the initial one; null for a FEN
// the game cannot set up.
tag_GAME* newGame(const std::string& fen) {
  Board88Type board;
  eSetupInitialBoard(board);
  std::uint8_t side = board88::kWhite;
  int moveNumber = 1;
  if (!fen.empty() &&
      (fen.size() > kForsytheTextLimit || eForsytheToBoard(fen.c_str(), board, side, moveNumber) != kForsytheOk ||
       gameStatusOpponentInCheck(&board, side))) {
    std::fprintf(stderr, "game_tool replay: not a position the game can set up: %s\n", fen.c_str());
    return nullptr;
  }
  return gameCreate(kOrdinaryGameFlags, nullptr, nullptr, nullptr, nullptr, &board, nullptr, side,
                    static_cast<std::uint32_t>(moveNumber), gamestatus::kInProgress);
}

bool playMoves(tag_GAME* game, const std::vector<std::string>& moves) {
  for (const std::string& text : moves) {
    CHESSMOVE move{};
    if (!legalMoveOf(*game, text, move)) {
      std::fprintf(stderr, "game_tool replay: illegal move %s\n", text.c_str());
      return false;
    }
    if (gameMoveAdd(game, &move) == nullptr) {
      std::fprintf(stderr, "game_tool replay: out of memory\n");
      return false;
    }
  }
  return true;
}

void printStatus(tag_GAME* game, int status) {
  char text[256] = "";
  gameStatusMessage(status, text, sizeof text);
  char fen[kForsytheTextSize];
  BoardToForsythe(&game->board, game->side, gameForsytheMoveNumber(game), fen, sizeof fen, 1);
  std::printf("status %d\ntext %s\nfen %s\n", status, text, fen);
}

int runReplay(int argc, char** argv) {
  ReplayOptions options;
  if (!parseOptions(argc, argv, options)) return 2;
  ConfigurableGameServices services;
  ScopedGameServices installed(services);
  tag_GAME* game = newGame(options.fen);
  if (game == nullptr) return options.fen.empty() ? 1 : 2;
  int exitStatus = 0;
  if (playMoves(game, options.moves)) {
    const int status = gameStatus(game);
    game->result = status;
    printStatus(game, status);
    if (!options.pgn.empty()) {
      const int written = ExportPGNToFile(gameNameOfHostPath(options.pgn).c_str(), game, 0, 0);
      if (written != kPGNExportDone) {
        std::fprintf(stderr, "game_tool replay: %s not written (error %d)\n", options.pgn.c_str(), written);
        exitStatus = 1;
      }
    }
    if (!options.qvg.empty() && !saveGameAtPath(options.qvg, game)) exitStatus = 1;
  } else {
    exitStatus = 1;
  }
  gameDestroy(game);
  return exitStatus;
}

const GameToolRegistration kReplay({"replay", kUsage, runReplay});

}  // namespace
