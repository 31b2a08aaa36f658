// Development tool of the opening books:
//   book_tool dump BOOK
//       the header, then every move of the book tree, indented by ply, with
//       its weight class and texts
//   book_tool moves BOOK [MOVE ...]
//       the book moves of the position after the moves (coordinate text such
//       as e2e4, or short algebraic), with their weights and chances, and the
//       position's variation name
//   book_tool names BOOK
//       the book's variation names in alphabetical order
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "book_reader.h"
#include "chess_rules.h"
#include "move_notation.h"
#include "move_text_reading.h"
#include "nla_globals.h"

namespace {

// Deeper lines are not printed (no real book comes near this).
constexpr int kDumpDepthLimit = 512;

bool loadBook(const char* path) {
  if (eLoadBookData(path)) return true;
  std::fprintf(stderr, "%s: %s\n", path, describeBookFileError(eGetBookLoadError()));
  return false;
}

std::string moveText(const Board88Type& board, std::uint8_t side, const CHESSMOVE& move) {
  char text[kMoveTextSize];
  eNotateMove(board, move, side, kShortAlgebraic, text);
  return text;
}

std::string textsOf(int index) {
  std::string texts;
  const struct {
    std::uint8_t type;
    const char* label;
  } kinds[] = {{OBK_COMMENT_CODE, "code"}, {OBK_COMMENT_NAME, "name"}, {OBK_COMMENT_TEXT, "comment"}};
  for (const auto& kind : kinds) {
    const std::string text = eGetBookComment(index, kind.type);
    if (!text.empty()) texts += std::string("  ") + kind.label + ": \"" + text + "\"";
  }
  return texts;
}

// Prints the moves from index (with their alternatives) and everything below.
void dumpLevel(int index, Board88Type& board, std::uint8_t side, int ply) {
  for (; index >= 0 && index < eGetMovesInBook(); index = eGetAlternativeIndex(index)) {
    const BOOKMOVE word = eGetBookMove(index);
    CHESSMOVE move;
    const bool legal = eConvertBookToCHESSMOVE(board, side, word, move);
    const std::string text = legal ? moveText(board, side, move) : "(not legal here)";
    std::printf("%*s%d%s %s [%d] #%d%s\n", 2 * ply, "", ply / 2 + 1, side == board88::kWhite ? "." : "...",
                text.c_str(), bookWeightClass(word), index, textsOf(index).c_str());
    const int reply = eGetOffspringIndex(word, index);
    if (!legal || reply < 0) continue;
    if (ply + 1 >= kDumpDepthLimit) {
      std::printf("%*s(deeper lines not shown)\n", 2 * ply + 2, "");
      continue;
    }
    eMakeMove(move, board);
    dumpLevel(reply, board, static_cast<std::uint8_t>(side ^ board88::kColourMask), ply + 1);
    eUnMakeMove(move, board);
  }
}

int dump(const char* path) {
  if (!loadBook(path)) return 1;
  char magic[5] = {};
  eGetBookData(magic, 4, 1, 0);
  std::printf("%s: version \"%s\", %d moves\n", path, magic, eGetMovesInBook());
  Board88Type board;
  eSetupInitialBoard(board);
  dumpLevel(0, board, board88::kWhite, 0);
  return 0;
}

// The legal move of typed text: coordinate text, else short algebraic.
bool findMove(const Board88Type& board, std::uint8_t side, const std::string& typed, CHESSMOVE& found) {
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, list, count, side);
  for (int i = 0; i < count; ++i) {
    char from[3], to[3];
    eSquareName(list[i].from, from);
    eSquareName(list[i].to, to);
    std::string coordinate = std::string(from) + to;
    if (list[i].flags & moveflags::kPromotion) coordinate += "?qrbn"[list[i].flags & moveflags::kPromotionKindMask];
    if (typed == coordinate || (typed.size() == 4 && typed + "q" == coordinate)) {
      found = list[i];
      return true;
    }
  }
  int index = count;
  if (eFindFirstMatchingMove(typed.c_str(), board, list, count, kShortAlgebraic, &index) != 1) return false;
  found = list[index];
  return true;
}

int listMoves(const char* path, const std::vector<std::string>& typed) {
  if (!loadBook(path)) return 1;
  Board88Type board;
  eSetupInitialBoard(board);
  std::uint8_t side = board88::kWhite;
  std::vector<CHESSMOVE> moves;
  for (const std::string& text : typed) {
    CHESSMOVE move;
    if (!findMove(board, side, text, move)) {
      std::fprintf(stderr, "%s is not a legal move here\n", text.c_str());
      return 1;
    }
    eMakeMove(move, board);
    moves.push_back(move);
    side ^= board88::kColourMask;
  }
  int first = 0;
  if (!moves.empty()) {
    std::string comment, name, code;
    if (!eIsSequenceInBook(moves.data(), static_cast<int>(moves.size()), &comment, &name, &code)) {
      std::printf("the position is not in the book\n");
      return 0;
    }
    eDeBrace(name.data());
    std::printf("in the book: %s %s\n", code.c_str(), name.c_str());
    if (!comment.empty()) std::printf("comment: %s\n", comment.c_str());
    int last = -1;
    IsSequenceInBook(moves.data(), static_cast<int>(moves.size()), false, &last, nullptr, nullptr, nullptr);
    first = eGetOffspringIndex(eGetBookMove(last), last);
  }
  int total = 0;
  for (int s = first; s >= 0 && s < eGetMovesInBook(); s = eGetAlternativeIndex(s))
    total += bookClassWeight(bookWeightClass(eGetBookMove(s)));
  if (first < 0) std::printf("the book has no reply here\n");
  for (int s = first; s >= 0 && s < eGetMovesInBook(); s = eGetAlternativeIndex(s)) {
    const int weight = bookClassWeight(bookWeightClass(eGetBookMove(s)));
    CHESSMOVE move;
    const bool legal = eConvertBookToCHESSMOVE(board, side, eGetBookMove(s), move);
    std::printf("%-8s class %d  %5.1f%%%s\n", legal ? moveText(board, side, move).c_str() : "(illegal)",
                bookWeightClass(eGetBookMove(s)), total ? 100.0 * weight / total : 0.0, textsOf(s).c_str());
  }
  return 0;
}

int listNames(const char* path) {
  if (!loadBook(path)) return 1;
  for (int n = 0; n < eGetVariationCount(); ++n) std::printf("%s\n", eBookLineName(n).c_str());
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: book_tool dump BOOK\n"
               "       book_tool moves BOOK [MOVE ...]\n"
               "       book_tool names BOOK\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  eInitializeNLAGlobals();
  const std::string command = argv[1];
  if (command == "dump" && argc == 3) return dump(argv[2]);
  if (command == "moves") return listMoves(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  if (command == "names" && argc == 3) return listNames(argv[2]);
  return usage();
}
