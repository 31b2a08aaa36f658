// Feeds arbitrary bytes as a book file to the book reader (raw access,
// sequence search, the weighted choice, names and lines), to OpeningBook
// and the editor's comment store, and to the editor, whose rebuilt book
// must be a valid book again.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "book_editor.h"
#include "book_reader.h"
#include "chess_rules.h"
#include "nla_globals.h"

namespace {

// Lines of coordinate moves from the initial position, played once.
std::vector<std::vector<CHESSMOVE>> probeLines() {
  // The last two lines play the same four moves in a different order, so the book is also asked
  // about one placement reached by two routes.
  const std::vector<std::vector<const char*>> texts = {
      {"e2e4"}, {"e2e4", "e7e5", "g1f3", "b8c6"}, {"d2d4", "g8f6", "c2c4", "e7e6"}, {"c2c4", "e7e6", "d2d4", "g8f6"}};
  std::vector<std::vector<CHESSMOVE>> lines;
  for (const auto& line : texts) {
    Board88Type board;
    eSetupInitialBoard(board);
    std::uint8_t side = board88::kWhite;
    std::vector<CHESSMOVE> moves;
    for (const char* text : line) {
      CHESSMOVE list[kMoveListCapacity];
      std::uint16_t count = 0;
      eGenerateOnlyLegalMoves(board, list, count, side);
      for (int i = 0; i < count; ++i) {
        // The move is turned into book squares, which count from a1 along the ranks, to spell its
        // coordinates: e2 is 12, where 12 % 8 = 4 gives 'e' and 12 / 8 = 1 gives '2'.
        const BOOKMOVE word = makeBookMove(list[i].from, list[i].to, 0, 0);
        const std::string name = {static_cast<char>('a' + bookFromSquare(word) % 8),
                                  static_cast<char>('1' + bookFromSquare(word) / 8),
                                  static_cast<char>('a' + bookToSquare(word) % 8),
                                  static_cast<char>('1' + bookToSquare(word) / 8)};
        if (name == text) {
          moves.push_back(list[i]);
          eMakeMove(list[i], board);
          break;
        }
      }
      side ^= board88::kColourMask;
    }
    lines.push_back(moves);
  }
  return lines;
}

// Stands in for the random source so that the same input repeats the same choices. For a bound of
// at least 1 the result stays below it: 7 gives 3, 1 gives 0.
int fixedRandom(int bound) { return bound / 2; }

void probeReader(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::vector<CHESSMOVE>> lines = probeLines();
  if (!eLoadBookImage({data, size})) return;
  std::string comment, name, code;
  for (const std::vector<CHESSMOVE>& line : lines) {
    // Starts at 0 and includes the full length, so the empty sequence and every prefix are looked
    // up: a line of four moves makes five lookups.
    for (int count = 0; count <= static_cast<int>(line.size()); ++count) {
      eIsSequenceInBook(line.data(), count, &comment, &name, &code);
      CHESSMOVE move;
      eCalcNextBookMove(line.data(), count, count % 2 == 0, move);
    }
    char text[kOpeningNameOutputMinimum];
    eGetOpenVarNameString(line.data(), static_cast<int>(line.size()), text, sizeof text);
  }
  std::vector<CHESSMOVE> moves;
  // The caps here and on the variations below bound the work per input, however many entries the
  // loaded book reports.
  const int probes = std::min(eGetMovesInBook(), 64);
  for (int index = 0; index < probes; ++index) {
    eBackFillHistoryFromBookIndex(index, moves);
    for (std::uint8_t type : {OBK_COMMENT_NAME, OBK_COMMENT_TEXT, OBK_COMMENT_CODE}) eGetBookComment(index, type);
  }
  for (int n = 0; n < std::min(eGetVariationCount(), 32); ++n) {
    eBookLineName(n);
    eCalcBookLine(n, moves);
  }
}

// The editor reads a file: the bytes go through one, and the book it
// rebuilds from its tree must be a valid book of the same moves.
void probeEditor(const std::uint8_t* data, std::size_t size) {
  // The process number in the name keeps fuzzers running side by side off each other's file. The
  // one static object lets each input overwrite the same file, and its destructor removes it at
  // normal exit.
  struct ScratchFile {
    std::string path = "/tmp/book_reader_fuzz_" + std::to_string(::getpid()) + ".obk";
    ~ScratchFile() { std::remove(path.c_str()); }
  };
  static const ScratchFile scratch;
  const std::string& input = scratch.path;
  std::FILE* file = std::fopen(input.c_str(), "wb");
  if (!file) return;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  OBEdit editor(nullptr, input.c_str(), false);
  const int count = editor.moves().getMoveCount();
  // With no moves there is no first child to select or to rebuild from, so this return must come
  // before the calls below.
  if (count == 0) return;
  editor.treeInternalSelectMove(editor.moves().getChildIdx(0));
  // The edit acts on the move selected just before, and it precedes createNew so that the comment
  // size asked for there is taken after the change.
  editor.updateCurrentMove("A00", "comment", nullptr, 2);
  OpeningBook rebuilt;
  if (rebuilt.createNew(count, editor.comments().getCommentSize(), 0) != 0) return;
  int commentOffset = 0;
  // The rebuild starts at the first child of the root and must report as many moves as the editor
  // holds; any other number stops the run.
  if (editor.makeOBFromEditor(rebuilt, editor.moves().getChildIdx(0), 0, commentOffset) != count) __builtin_trap();
  // The comment block is cut to the final offset before encoding, so the image loaded below is
  // made from the trimmed block.
  rebuilt.truncateCommentBlock(commentOffset);
  OpeningBook reloaded;
  if (reloaded.loadImage(encodeOpeningBook(rebuilt.moves(), rebuilt.commentBlock())) != kBookLoaded)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  eInitializeNLAGlobals();
  // Must be set before probeReader, which asks for book moves by weighted choice.
  eSetBookRandomSource(fixedRandom);
  eSetActiveBookNumber(0);
  probeReader(data, size);
  OpeningBook book;
  // This load is separate from the reader's own, so bytes turned down by one path still reach the
  // others.
  if (book.loadImage({data, size}) == kBookLoaded) {
    OBEComment store;
    store.initializeCommentEditor(&book);
    std::string text;
    for (int move = 0; move < std::min(book.getMoveCount(), 16); ++move) store.getMoveComment(move, OBK_COMMENT_TEXT, text);
  }
  probeEditor(data, size);
  return 0;
}
