// The annotation, advice, why-not and coach texts and the auto-annotator on
// any message texts, positions, coordinate texts, stored annotations and
// engine analyses. The input is a FEN text, a line feed, a coordinate text
// (for the coach) and a line feed, then message texts one per line, which
// a fuzzed message unit hands out by id and selectors; the bytes of the
// whole input also make the analysis records and a stored annotation. No
// writer may write past its buffer, nor the annotator past its text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "advice_texts.h"
#include "annotation_phrases.h"
#include "auto_annotator.h"
#include "chess_font_diagrams.h"
#include "chess_rules.h"
#include "coach_texts.h"
#include "diagram_commands.h"
#include "fuzzed_messages.h"
#include "move_text_reading.h"
#include "phrase_words.h"
#include "position_summaries.h"
#include "text_source.h"
#include "why_not_move.h"

namespace {

// The bytes of the input, read one at a time, repeating.
class ByteSource {
 public:
  explicit ByteSource(const std::string& bytes) : bytes_(bytes) {}
  std::uint8_t next() {
    if (bytes_.empty()) return 0;
    return static_cast<std::uint8_t>(bytes_[position_++ % bytes_.size()]);
  }

 private:
  const std::string& bytes_;
  std::size_t position_ = 0;
};

// A line of up to four moves, each the legal move the next byte picks.
std::vector<CHESSMOVE> pickLine(const Board88Type& board, std::uint8_t side, ByteSource& bytes) {
  std::vector<CHESSMOVE> line;
  Board88Type work = board;
  for (int i = 0; i < 4; ++i) {
    CHESSMOVE list[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(work, list, count, side);
    if (count == 0) break;
    CHESSMOVE move = list[bytes.next() % count];
    line.push_back(move);
    eMakeMove(move, work);
    side ^= board88::kColourMask;
  }
  return line;
}

void writePhrases(const Board88Type& board, std::uint8_t side, const std::vector<CHESSMOVE>& line, ByteSource& bytes,
                  std::size_t capacity) {
  const int count = static_cast<int>(line.size());
  for (int mode : {kModeAdvice, kModeAnnotation}) {
    intoBuffer(capacity, [&](char* out, std::size_t size) {
      std::uint16_t described = static_cast<std::uint16_t>(count);
      eAnnotatedHistoryStr(board, line.data(), described, mode, bytes.next() & 1, bytes.next() & 1, bytes.next() % 6,
                           out, size);
    });
    intoBuffer(capacity, [&](char* out, std::size_t size) {
      eBoardSummaryStr(board, line.data(), count, side, mode, bytes.next() & 1, 99, 0, 10, 1, out, size);
    });
  }
  if (count > 0)
    intoBuffer(capacity, [&](char* out, std::size_t size) { eAnnotatedBadMoveStr(board, line[0], out, size); });
  intoBuffer(capacity, [&](char* out, std::size_t size) {
    eGenerateEnglishAdviceFromBestVariation(board, side, line.data(), count, out, size);
  });
  intoBuffer(capacity, [&](char* out, std::size_t size) {
    eGenerateBabyAdviceFromBestVariation(board, side, line.data(), count, bytes.next() % 6, out, size);
  });
  intoBuffer(capacity, [&](char* out, std::size_t size) {
    eMaybeGenerateInstantEnglishAdvice(board, side, nullptr, 0, out, size);
  });
  intoBuffer(capacity, [&](char* out, std::size_t size) {
    eWhyNotMove(board, side, bytes.next() & 0x7F, bytes.next() & 0x7F, out, size);
  });
  intoBuffer(capacity, [&](char* out, std::size_t size) { eChessFontBoardStr(board, out, size); });
}

void coach(const Board88Type& board, std::uint8_t side, const std::string& coordinates, ByteSource& bytes) {
  eGetReadyForCoaching(board, side);
  const int found = eCoachGetLegalMoveIndexFromDBString(coordinates.c_str());
  for (int index : {found, static_cast<int>(bytes.next()) - 8})
    intoBuffer(16, [&](char* out, std::size_t size) {
      eGetCoachingForMove(index, nullptr, 0, 0, bytes.next() % 6, out, size);
    });
}

void checkAnnotation(int, const char* text, void*) {
  if (std::strlen(text) >= kAnnotationTextSize) std::abort();
}

// The annotator on the line with records made of the input's bytes: scores
// of any size, and lines of legal, illegal or made-up moves.
void annotate(const Board88Type& board, std::uint8_t side, const std::vector<CHESSMOVE>& line, ByteSource& bytes) {
  if (line.empty()) return;
  std::vector<AnalysisType> records(line.size() + 1);
  for (AnalysisType& record : records) {
    record.score = static_cast<std::int16_t>(bytes.next() << 8 | bytes.next());
    record.lineLength = static_cast<std::int16_t>(static_cast<std::int8_t>(bytes.next()) % 60);
    for (CHESSMOVE& move : record.line) {
      const std::uint8_t pick = bytes.next();
      move = pick < 128 ? line[pick % line.size()] : CHESSMOVE{};
      if (pick >= 128) {
        move.from = bytes.next();
        move.to = bytes.next();
        move.flags = static_cast<std::uint16_t>(bytes.next() << 8 | bytes.next());
      }
    }
  }
  const int outcomes[] = {0, -1, 16, 32};
  eAutoAnnotator(board, side, line.data(), static_cast<std::uint16_t>(line.size()), bytes.next(), records.data(),
                 checkAnnotation, bytes.next() % 6, bytes.next(), outcomes[bytes.next() % 4], bytes.next() & 1,
                 bytes.next() & 1, nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = input.find('\n', start);
    lines.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  Board88Type board;
  std::uint8_t side = board88::kWhite;
  int moveNumber = 1;
  if (lines.empty() || eForsytheToBoard(lines[0].c_str(), board, side, moveNumber) != kForsytheOk) return 0;
  const std::string coordinates = lines.size() > 1 ? lines[1] : "";
  FuzzedMessages messages(lines.size() > 2 ? std::vector<std::string>(lines.begin() + 2, lines.end())
                                           : std::vector<std::string>{});
  eInstallMessageUnitService(&messages);
  eDiagramResetState();
  ByteSource bytes(input);
  const std::vector<CHESSMOVE> line = pickLine(board, side, bytes);
  for (std::size_t capacity : {std::size_t{1}, std::size_t{9}, std::size_t{700}})
    writePhrases(board, side, line, bytes, capacity);
  coach(board, side, coordinates, bytes);
  annotate(board, side, line, bytes);
  std::string stored = input;
  eMaybeCorrectOldChessFontInAnnotation(stored.data());
  eInstallMessageUnitService(nullptr);
  return 0;
}
