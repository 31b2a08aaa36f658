// The phrase writers on any message texts and any position. The input is a
// FEN text and a line feed, then message texts, one per line, that a fuzzed
// message unit hands out by id and selectors. Message texts come from data
// files: whatever placeholders, case marks and braces they hold, no writer
// may write past the buffer it is given, and the attribute calculators must
// finish on every position the FEN reader accepts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board_attributes.h"
#include "chess_rules.h"
#include "diagram_commands.h"
#include "move_notation.h"
#include "move_sentences.h"
#include "move_text_reading.h"
#include "phrase_words.h"
#include "position_evaluation.h"
#include "teaching_overlays.h"
#include "text_source.h"

namespace {

// Stands in for the program's message unit. The answer depends only on the id, the selectors and
// the texts given at construction, so the same input replays the same way.
class FuzzedMessages : public MessageUnitService {
 public:
  explicit FuzzedMessages(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  void selectUnit(const char*) override {}
  // Needs a capacity of at least 1: the first byte is written at once, and capacity - 1 would wrap
  // at zero. With no texts, every message is empty.
  void getMessage(unsigned id, int selector1, int selector2, char* out, std::size_t capacity) override {
    out[0] = '\0';
    if (texts_.empty()) return;
    // Unsigned arithmetic lets negative selectors wrap harmlessly, and the remainder keeps the
    // index in range. With 10 texts, id 44 and selectors 1 and 2 give 5764 + 31 + 2 = 5797, so
    // text 7.
    const std::size_t pick = (id * 131u + static_cast<unsigned>(selector1) * 31u + static_cast<unsigned>(selector2)) %
                             texts_.size();
    // strncpy adds no terminator when the text fills the count, hence the explicit one after it.
    std::strncpy(out, texts_[pick].c_str(), capacity - 1);
    out[capacity - 1] = '\0';
  }

 private:
  std::vector<std::string> texts_;
};

// Runs one writer into a buffer of exactly capacity bytes and checks that
// the text ends inside it.
template <class Write>
void intoBuffer(std::size_t capacity, Write&& write) {
  // Allocated at exactly the stated size, so that a memory checker such as AddressSanitizer can
  // report a write even one byte past the end.
  std::unique_ptr<char[]> buffer(new char[capacity]);
  write(buffer.get(), capacity);
  if (std::memchr(buffer.get(), '\0', capacity) == nullptr) std::abort();
}

void writeEverything(const Board88Type& board, std::uint8_t side, std::size_t capacity) {
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, list, count, side);
  BoardAttrType before;
  eCalcPositionAttr(board, side, before);
  eRefreshAttrForMoves(board, side, before);
  std::uint8_t histogram[6];
  eGenBoardHistogram(board, side ^ board88::kColourMask, histogram);
  // Six moves at most bound the time per input. Without legal moves the loop is skipped, but the
  // writers after it still run.
  for (int i = 0; i < count && i < 6; ++i) {
    MoveAttrType attr = ZeroMoveAttr;
    BoardAttrType after;
    eCalcMoveAttr(board, list[i], before, after, attr);
    intoBuffer(capacity, [&](char* out, std::size_t size) {
      PinnedStr(board, histogram, 44, attr.enemyPinnedCount, attr.enemyPinned, attr.enemyPinnedBy,
                attr.enemyPinnedShield, 0, 1, 2, out, size);
    });
    intoBuffer(capacity, [&](char* out, std::size_t size) {
      // Hanging pieces have no pinning or shielding squares to pass, so this call also runs the
      // writer with null lists.
      PinnedStr(board, histogram, 48, attr.hangingCount, attr.hanging, nullptr, nullptr, 1, 0, 1, out, size);
    });
    intoBuffer(capacity, [&](char* out, std::size_t size) {
      PassedPawnStr(66, board, &attr.ownNewPassedCount, side, 1, 1, out, size);
    });
    intoBuffer(capacity, [&](char* out, std::size_t size) {
      GenericOwnStr(board, attr.threatCount, attr.threatTo, attr.threatFrom, attr.threatTo, histogram, 49, 1, out,
                    size);
    });
    intoBuffer(capacity, [&](char* out, std::size_t size) { eFullMoveStr(board, list, count, i, i & 1, 1, 1, out, size); });
    for (int notation = 0; notation < kNotationKindCount; ++notation)
      intoBuffer(capacity, [&](char* out, std::size_t size) {
        eMoveToVoiceGivenNotation(board, side, list[i], notation, 1, 1, out, size);
      });
    intoBuffer(capacity, [&](char* out, std::size_t size) { MaterialSequenceStr(board, side, &list[i], 1, out, size); });
  }
  intoBuffer(capacity, [&](char* out, std::size_t size) {
    // These moves are alternatives for one side, not a played line, so the writer gets a history
    // whose later moves may not fit the position.
    eDiagrammedMoveHistoryStr(board, list, count > 3 ? 3 : count, 0, 0, side, kShortAlgebraic, 1, 1, out, size);
  });
  intoBuffer(capacity, [&](char* out, std::size_t size) { eDiagramPawnStructure(board, side, 1, out, size); });
  intoBuffer(capacity, [&](char* out, std::size_t size) {
    GenericDeltaStr(0, 50, 40, 0, side, 3, 80, 81, "{H:e4}", "{C}", TermSteps{10, 20, 40}, out, size);
  });
  intoBuffer(capacity, [&](char* out, std::size_t size) { eHistogramStr(histogram, 1, 1, out, size); });
  intoBuffer(capacity, [&](char* out, std::size_t size) { eDiagramClearActive(1, out, size); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = input.find('\n');
  const std::string fen = input.substr(0, lineEnd);
  std::vector<std::string> texts;
  // start stands on the line feed before each text. For "F\nab\ncd" it is 1, then 4, giving "ab"
  // and "cd". Without a line feed the whole input is the FEN and no texts are read.
  for (std::size_t start = lineEnd; start != std::string::npos && start < input.size();) {
    const std::size_t next = input.find('\n', start + 1);
    texts.push_back(input.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1));
    start = next;
  }
  Board88Type board;
  std::uint8_t side = board88::kWhite;
  int moveNumber = 1;
  if (eForsytheToBoard(fen.c_str(), board, side, moveNumber) != kForsytheOk) return 0;
  FuzzedMessages messages(std::move(texts));
  eInstallMessageUnitService(&messages);
  eDiagramResetState();
  // One byte holds only the terminator, nine cut most texts short, and 700 leave room for longer
  // ones.
  for (std::size_t capacity : {std::size_t{1}, std::size_t{9}, std::size_t{700}}) writeEverything(board, side, capacity);
  BoardEvalType eval;
  eEvaluateBoard(board, eval);
  // The service is a local object, so it is uninstalled before it goes out of scope; otherwise a
  // dangling pointer would stay installed.
  eInstallMessageUnitService(nullptr);
  return 0;
}
