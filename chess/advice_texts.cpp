// The advice texts.
#include "advice_texts.h"

#include <functional>
#include <string>

#include "annotation_internal.h"
#include "annotation_phrases.h"
#include "book_reader.h"
#include "chess_rules.h"
#include "move_notation.h"
#include "move_sentences.h"
#include "phrase_text.h"
#include "phrase_words.h"
#include "position_evaluation.h"
#include "position_summaries.h"
#include "text_source.h"

namespace {

// Builds three kinds of advice text in the caller's buffer. The two engine versions match the
// line's first move against the legal moves, stop after a message when it is not among them, and
// otherwise name the move and hand the line to eAnnotatedHistoryStr. The instant version asks in
// turn whether the game is over, whether a single move is legal and what the book plays, and its
// result tells whether text was written. All three begin with startAdvice, which selects the
// message unit before the first message is put.
constexpr unsigned kAdviceOpeningMessage = 0;
constexpr unsigned kLineIntroMessage = 1;
constexpr unsigned kOnlyMoveMessage = 2;
constexpr unsigned kMatedMessage = 3;
constexpr unsigned kStalematedMessage = 4;
constexpr unsigned kInsufficientMaterialMessage = 5;
constexpr unsigned kBookMoveIllegalMessage = 7;
constexpr unsigned kEngineMoveIllegalMessage = 8;
constexpr unsigned kBookMoveMessage = 9;

constexpr const char* kParagraph = "\r\n\r\n";
constexpr std::size_t kWordsSize = 1024;

// The legal moves of a position.
struct LegalMoves {
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;

  LegalMoves(const Board88Type& board, std::uint8_t side) { eGenerateOnlyLegalMoves(board, list, count, side); }
  // Turns the search's "not found" answer, an index at or past count, into -1. With 20 legal
  // moves, 20 becomes -1 and 19 is a real find.
  int find(const CHESSMOVE& move) const {
    const int index = eFindMoveInList(move, list, count);
    return index < count ? index : -1;
  }
};

// Takes back the opening words startAdvice has already written when no advice follows. With a
// capacity of zero there is no byte to write.
void emptyText(char* out, std::size_t capacity) {
  if (capacity) out[0] = '\0';
}

void startAdvice(PhraseText& text) {
  eSelectMessageUnit(eMessageUnitName);
  text.putMessage(kAdviceOpeningMessage, 0, 0);
  text.put(' ');
}

// The opening words of advice from the engine's line, and the index of the
// line's first move among the legal moves; -1, after saying so, when it is
// not one of them.
int startEngineAdvice(PhraseText& text, const LegalMoves& legal, const CHESSMOVE* line, int length) {
  startAdvice(text);
  // The length and pointer are tested before line[0] is read, so an empty or null line gets the
  // same message as an illegal first move.
  const int index = length > 0 && line ? legal.find(line[0]) : -1;
  if (index < 0) text.putMessage(kEngineMoveIllegalMessage, 0, 0);
  return index;
}

// The advised move in words, as the sentence's start.
void putMoveInWords(PhraseText& text, const Board88Type& board, const LegalMoves& legal, int index) {
  // The words are built apart from the text so that the capital lands on the move's first letter,
  // not on the start of the advice.
  char words[kWordsSize];
  eFullMoveStr(board, legal.list, legal.count, index, 1, 1, 1, words, sizeof words);
  eCapFirstChar(words);
  text.put(words);
}

// The book's note on the line that its move continues.
void putBookNote(PhraseText& text, const CHESSMOVE* sequence, int count, std::uint8_t side) {
  std::string commentText;
  std::string nameText;
  std::string code;
  // The sequence already holds the book's reply at index count, hence count + 1 moves.
  if (!eIsSequenceInBook(sequence, count + 1, &commentText, &nameText, &code)) return;
  char comment[kAdviceBookCommentSize];
  char name[kAdviceBookNameSize];
  eCopyTextCut(commentText.c_str(), comment, sizeof comment);
  eCopyTextCut(nameText.c_str(), name, sizeof name);
  // A comment without a name stands alone. The sentence with the ordinal is put when there is a
  // name, or when there is no comment and the note would otherwise be empty.
  if (!comment[0] || name[0]) {
    char ordinal[kWordsSize];
    // Half moves become a move number: after 4 or 5 half moves the reply belongs to move 3.
    eNthStr(count / 2 + 1, ordinal, sizeof ordinal);
    const MessageFormat format(kBookMoveMessage, name[0] ? 1 : 0, side);
    text.putFormatted(format.text, {ordinal, name});
    if (comment[0]) text.put(' ');
  }
  text.put(comment);
}

}  // namespace

char* eGenerateEnglishAdviceFromBestVariation(const Board88Type& board, std::uint8_t side, const CHESSMOVE* line,
                                              int length, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  const LegalMoves legal(board, side);
  const int index = startEngineAdvice(text, legal, line, length);
  if (index < 0) return out;
  putMoveInWords(text, board, legal, index);
  text.put(".");
  text.put(kParagraph);
  text.putMessage(kLineIntroMessage, 0, 0);
  text.put(' ');
  // The count parameter has 16 bits: a length of 70000 becomes 65535 here instead of wrapping to
  // 4464.
  std::uint16_t described = static_cast<std::uint16_t>(length > 0xFFFF ? 0xFFFF : length);
  // std::ref lets the callee write back how many moves it described, which is fewer when it meets
  // an illegal move or too little material. The summary below then covers those moves alone.
  text.call(eAnnotatedHistoryStr, board, line, std::ref(described), kModeAdvice, 1, 0, static_cast<int>(kShortAlgebraic));
  text.put(kParagraph);
  text.call(eBoardSummaryStr, board, line, static_cast<int>(described), side, kModeAdvice, 1,
            static_cast<std::int16_t>(99), 0, kSummaryPhraseCount - 1, 1);
  return out;
}

char* eGenerateBabyAdviceFromBestVariation(const Board88Type& board, std::uint8_t side, const CHESSMOVE* line,
                                           int length, int notation, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  const LegalMoves legal(board, side);
  const int index = startEngineAdvice(text, legal, line, length);
  if (index < 0) return out;
  const CHESSMOVE& move = legal.list[index];
  char notated[kMoveTextSize];
  eNotateMove(board, move, side, notation, notated);
  text.put(notated);
  text.call(eMoveToVoiceGivenNotation, board, side, move, notation, 1, 1);
  text.put(".");
  text.put(kParagraph);
  std::uint16_t described = static_cast<std::uint16_t>(length > 0xFFFF ? 0xFFFF : length);
  // Unlike the full advice, this sets firstOnly: the text covers the first move, or the whole line
  // in one sentence when it mates.
  text.call(eAnnotatedHistoryStr, board, line, std::ref(described), kModeAdvice, 1, 1, notation);
  return out;
}

int eMaybeGenerateInstantEnglishAdvice(const Board88Type& board, std::uint8_t side, const CHESSMOVE* moves, int count,
                                       char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  const LegalMoves legal(board, side);
  startAdvice(text);
  const int status = eEndGameStatus(board, legal.count, side);
  if (status == kCheckmate || status == kStalemate || eInsufficientMaterial(board)) {
    text.putMessage(status == kCheckmate   ? kMatedMessage
                    : status == kStalemate ? kStalematedMessage
                                           : kInsufficientMaterialMessage,
                    0, 0);
    return kInstantAdviceWritten;
  }
  if (legal.count == 1) {
    putMoveInWords(text, board, legal, 0);
    text.put(".");
    text.put(kParagraph);
    text.putMessage(kOnlyMoveMessage, 0, 0);
    return kInstantAdviceWritten;
  }
  // Tested after the game's end and the only move, so even a game beyond the limit gets those two
  // answers.
  if (count < 0 || count > kAdviceHistoryLimit || (count > 0 && !moves)) {
    emptyText(out, capacity);
    return kInstantAdviceRefused;
  }
  // The destructor sets the former book back on every return below.
  const annotation::ActiveBookSlot mainBook(annotation::kMainBookSlot);
  // One element more than the limit, so with 511 moves played the reply still fits at index 511.
  CHESSMOVE sequence[kAdviceHistoryLimit + 1];
  for (int i = 0; i < count; ++i) sequence[i] = moves[i];
  CHESSMOVE bookMove{};
  if (!eCalcNextBookMove(sequence, count, false, bookMove)) {
    emptyText(out, capacity);
    return kNoInstantAdvice;
  }
  const int index = legal.find(bookMove);
  if (index < 0) {
    text.putMessage(kBookMoveIllegalMessage, 0, 0);
    return kInstantAdviceWritten;
  }
  // Stores the generated record as the line's last move, which putBookNote needs for its book
  // question.
  sequence[count] = legal.list[index];
  putMoveInWords(text, board, legal, index);
  text.put(".");
  text.put(kParagraph);
  text.call(eDiagramMakeMove, legal.list[index], side);
  putBookNote(text, sequence, count, side);
  return kInstantAdviceWritten;
}
