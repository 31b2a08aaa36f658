// Development tool of the opening books:
//   book_tool dump BOOK
//       the header, then every move of the book tree, indented by ply, with
//       its weight class and texts (in UTF-8, as every text printed here)
//   book_tool moves BOOK [MOVE ...]
//       the book moves of the position after the moves (coordinate text such
//       as e2e4, or short algebraic), with their weights and chances, and the
//       position's variation name
//   book_tool names BOOK
//       the book's variation names in alphabetical order
//   book_tool lines BOOK
//       every line of the book from the initial position to a move without
//       reply, one a line, in coordinates as the move words give them
//   book_tool compile --lines TABLE [--games PGN] [--select CODES] [--depth N]
//                     [--texts all|names|none] [--english] --out BOOK
//       makes a book from the table of opening lines (and further games):
//       see book_compiler.h
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "book_compiler.h"
#include "book_reader.h"
#include "chess_rules.h"
#include "game_text.h"
#include "move_notation.h"
#include "move_text_reading.h"
#include "nla_globals.h"
#include "opening_lines.h"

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
    if (!text.empty()) texts += std::string("  ") + kind.label + ": \"" + utf8OfGameText(text) + "\"";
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
  if (findCoordinateMove(board, side, typed, found)) return true;
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, list, count, side);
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
    std::printf("in the book: %s %s\n", code.c_str(), utf8OfGameText(name.c_str()).c_str());
    if (!comment.empty()) std::printf("comment: %s\n", utf8OfGameText(comment).c_str());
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
  for (int n = 0; n < eGetVariationCount(); ++n) std::printf("%s\n", utf8OfGameText(eBookLineName(n)).c_str());
  return 0;
}

// Prints the lines below index (its alternatives included) after the
// squares of the moves that lead there.
void printLines(int index, std::string& line) {
  for (; index >= 0 && index < eGetMovesInBook(); index = eGetAlternativeIndex(index)) {
    const BOOKMOVE word = eGetBookMove(index);
    char from[3], to[3];
    eSquareName(bookSquareToCell(bookFromSquare(word)), from);
    eSquareName(bookSquareToCell(bookToSquare(word)), to);
    const std::size_t length = line.size();
    line += (line.empty() ? "" : " ") + std::string(from) + to;
    const int reply = eGetOffspringIndex(word, index);
    if (reply < 0 || line.size() / 5 >= kDumpDepthLimit) std::printf("%s\n", line.c_str());
    else printLines(reply, line);
    line.resize(length);
  }
}

int listLines(const char* path) {
  if (!loadBook(path)) return 1;
  std::string line;
  printLines(0, line);
  return 0;
}

bool readText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  text = read.str();
  return static_cast<bool>(in);
}

bool parseTexts(const std::string& value, BookTexts& texts) {
  if (value == "all") texts = BookTexts::kAll;
  else if (value == "names") texts = BookTexts::kNames;
  else if (value == "none") texts = BookTexts::kNone;
  else return false;
  return true;
}

bool parseDepth(const std::string& value, int& depth) {
  char* end = nullptr;
  const long parsed = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || parsed < 0 || parsed > kBookHistoryLimit) return false;
  depth = static_cast<int>(parsed);
  return true;
}

int compile(int argc, char** argv) {
  BookCompileOptions options;
  std::string table;
  std::string error;
  for (int i = 0; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--english") {
      options.english = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "book_tool compile: %s needs a value\n", option.c_str());
      return 2;
    }
    const std::string value = argv[++i];
    bool good = true;
    if (option == "--lines") table = value;
    else if (option == "--games") options.games = value;
    else if (option == "--out") options.out = value;
    else if (option == "--select") good = options.selection.parse(value, error);
    else if (option == "--depth") good = parseDepth(value, options.depth);
    else if (option == "--texts") good = parseTexts(value, options.texts);
    else good = false;
    if (!good) {
      std::fprintf(stderr, "book_tool compile: bad option %s %s%s%s\n", option.c_str(), value.c_str(),
                   error.empty() ? "" : ": ", error.c_str());
      return 2;
    }
  }
  if (table.empty() || options.out.empty()) {
    std::fprintf(stderr, "book_tool compile: --lines and --out are needed\n");
    return 2;
  }
  std::string text;
  std::vector<OpeningLine> lines;
  if (!readText(table, text)) {
    std::fprintf(stderr, "%s: cannot be read\n", table.c_str());
    return 1;
  }
  if (!readOpeningLines(text, lines, error) || !compileOpeningBook(lines, options, error)) {
    std::fprintf(stderr, "%s: %s\n", table.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: book_tool dump BOOK\n"
               "       book_tool moves BOOK [MOVE ...]\n"
               "       book_tool names BOOK\n"
               "       book_tool lines BOOK\n"
               "       book_tool compile --lines TABLE [--games PGN] [--select CODES] [--depth N]\n"
               "                         [--texts all|names|none] [--english] --out BOOK\n");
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
  if (command == "lines" && argc == 3) return listLines(argv[2]);
  if (command == "compile") return compile(argc - 2, argv + 2);
  return usage();
}
