// Development tool of the chess library:
//   chess_rules_tool perft FEN DEPTH [divide]
//       counts the leaves of the legal-move tree (with "divide", per first move)
//   chess_rules_tool notate [--language N] FEN [MOVE ...]
//       plays the moves (coordinate text such as e2e4 or e7e8q, or short
//       algebraic) and prints each in every notation kind, then the line
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chess_rules.h"
#include "move_notation.h"
#include "move_text_reading.h"

namespace {

// Indexed by notation kind, so the order must follow the numbering of the kinds.
const char* const kKindNames[kNotationKindCount] = {"short algebraic",    "descriptive",    "figurine algebraic",
                                                    "coordinate",         "long algebraic", "international"};

struct Position {
  Board88Type board{};
  std::uint8_t side = board88::kWhite;
  int moveNumber = 1;
};

// On a refused FEN text the error number is printed and the caller ends with status 1; the
// position must not be used then.
bool readPosition(const char* fen, Position& position) {
  if (const int error = eForsytheToBoard(fen, position.board, position.side, position.moveNumber)) {
    std::fprintf(stderr, "the FEN text is refused with error %d\n", error);
    return false;
  }
  return true;
}

// Figurines are codes of the game's chess font: shown as hexadecimal escapes.
std::string printable(const char* text) {
  std::string shown;
  for (const char* c = text; *c; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    // Where char is signed, a byte such as 0xE9 would compare as negative and pass for ASCII
    // without this cast.
    if (byte < 0x80) {
      shown += *c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    }
  }
  return shown;
}

// With "divide" each first move is made and the tree below it is counted one ply shallower: at
// depth 3 every printed count is a depth 2 count, and their sum is the total. Depth 0 has no first
// move to divide by, so it takes the plain count.
int perft(const char* fen, int depth, bool divide) {
  Position position;
  if (!readPosition(fen, position)) return 1;
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t leaves = 0;
  if (divide && depth > 0) {
    CHESSMOVE list[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(position.board, list, count, position.side);
    for (int i = 0; i < count; ++i) {
      // Each first move gets its own copy of the board, so nothing has to be unmade.
      Board88Type board = position.board;
      eMakeMove(list[i], board);
      const std::uint64_t below = chessRulesPerft(board, position.side ^ board88::kColourMask, depth - 1);
      char text[kMoveTextSize];
      NotateCoordinateMove(list[i], NoPunctuation, text);
      std::printf("%s %llu\n", text, static_cast<unsigned long long>(below));
      leaves += below;
    }
  } else {
    leaves = chessRulesPerft(position.board, position.side, depth);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("perft %d: %llu leaves in %.3f s (%.1f million leaves/s)\n", depth,
              static_cast<unsigned long long>(leaves), seconds, seconds > 0 ? leaves / seconds / 1e6 : 0.0);
  return 0;
}

// Finds typed move text among the legal moves: coordinate text first, then
// short algebraic.
int findMove(const Position& position, const std::string& typed, const CHESSMOVE* list, int count) {
  for (int kind : {kCoordinate, kShortAlgebraic}) {
    // The text is rewritten in place for the notation kind, so each attempt starts again from what
    // was typed.
    std::string text = typed;
    eCaseifyParseStr(text.data(), kind);
    int index = count;
    if (eFindFirstMatchingMove(text.c_str(), position.board, list, count, kind, &index) > 0) return index;
  }
  return -1;
}

// Each move is looked up among the legal moves of the position reached so far. The first one not
// found ends the run with status 1, after the moves before it have been printed.
int notate(const char* fen, const std::vector<std::string>& typedMoves) {
  Position position;
  if (!readPosition(fen, position)) return 1;
  // Kept because position advances with every move, while the line at the end is written from the
  // starting board.
  const Position start = position;
  std::vector<CHESSMOVE> line;
  for (const std::string& typed : typedMoves) {
    CHESSMOVE list[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(position.board, list, count, position.side);
    const int index = findMove(position, typed, list, count);
    if (index < 0) {
      std::fprintf(stderr, "%s is not a legal move here\n", typed.c_str());
      return 1;
    }
    std::printf("%s\n", typed.c_str());
    for (int kind = 0; kind < kNotationKindCount; ++kind) {
      char text[kMoveTextSize];
      int level = -1;  // kinds without levels leave it
      // Has to come before eMakeMove, since a move is notated from the board on which it is still
      // to be played.
      eNotateMoveReturnSpecificity(position.board, list[index], position.side, kind, &level, text);
      std::printf("  %-20s %s", kKindNames[kind], printable(text).c_str());
      if (level >= 0) std::printf("  (level %d)", level);
      std::printf("\n");
    }
    line.push_back(list[index]);
    eMakeMove(list[index], position.board);
    position.side ^= board88::kColourMask;
  }
  if (line.empty()) return 0;
  std::printf("line\n");
  // Half-moves played before the line starts: with Black to move at move 5 this is 2 * 4 + 1 = 9,
  // with White to move at move 1 it is 0.
  const int pliesBefore = 2 * (start.moveNumber - 1) + (start.side == board88::kBlack ? 1 : 0);
  for (int kind = 0; kind < kNotationKindCount; ++kind) {
    char text[4096];
    eMoveHistoryStr(start.board, line.data(), static_cast<int>(line.size()), 0, pliesBefore, start.side,
                    board88::kWhite, kind, true, false, text, sizeof text);
    std::printf("  %-20s %s\n", kKindNames[kind], printable(text).c_str());
  }
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: chess_rules_tool perft FEN DEPTH [divide]\n"
               "       chess_rules_tool notate [--language 0-5] FEN [MOVE ...]\n");
  return 2;
}

}  // namespace

// The exit status is 0 when done, 1 for a refused FEN text or a move that is not legal, and 2 for
// wrong arguments. A depth that is not a number reads as 0 through atoi.
int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "perft") == 0)
    return perft(argv[2], std::atoi(argv[3]), argc >= 5 && std::strcmp(argv[4], "divide") == 0);
  if (argc >= 3 && std::strcmp(argv[1], "notate") == 0) {
    int next = 2;
    // Five words are needed so that a FEN text still follows the option and its value. The
    // language is set before any move is notated, and next then points at the FEN text.
    if (std::strcmp(argv[next], "--language") == 0 && argc >= 5) {
      eSetNotationLanguage(std::atoi(argv[next + 1]));
      next += 2;
    }
    return notate(argv[next], std::vector<std::string>(argv + next + 1, argv + argc));
  }
  return usage();
}
