// The text of one annotated move: book moves, the book exit, weak moves with
// the better line and the refutation, good moves with mates and exchanges,
// and the move's ending with verdicts and diagrams.
#include <algorithm>
#include <functional>
#include <string>

#include "annotation_internal.h"
#include "annotation_phrases.h"
#include "auto_annotator_internal.h"
#include "book_reader.h"
#include "chess_font_diagrams.h"
#include "chess_rules.h"
#include "diagram_commands.h"
#include "move_notation.h"
#include "move_sentences.h"
#include "phrase_text.h"
#include "phrase_words.h"
#include "position_summaries.h"
#include "text_source.h"

using namespace board88;

namespace annotator {
namespace {

constexpr unsigned kBookNameEndMessage = 10;
constexpr unsigned kConjunctionMessage = 34;
constexpr unsigned kConnectiveMessage = 35;
constexpr unsigned kMateMessage = 41;
constexpr unsigned kPiecesWonMessage = 52;
constexpr unsigned kPiecesGivenMessage = 53;
constexpr unsigned kForcedMateMessage = 80;
constexpr unsigned kMissedMateInOneMessage = 81;
constexpr unsigned kMissedMateMessage = 82;
constexpr unsigned kWalkedIntoMateMessage = 83;
constexpr unsigned kResultMessage = 84;
constexpr unsigned kVerdictMessage = 85;
constexpr unsigned kSevereMessage = 87;
constexpr unsigned kUnnamedBookMoveMessage = 134;
constexpr unsigned kContinuationMessage = 136;
constexpr unsigned kAfterLineMessage = 137;
constexpr unsigned kBetterLineMessage = 138;
constexpr unsigned kBetterLineSecondMessage = 139;
constexpr unsigned kLeavesBookMessage = 141;
constexpr unsigned kLevelMaterialMessage = 142;
constexpr unsigned kBookAlternativeMessage = 145;
constexpr unsigned kBetterMoveMessage = 154;

constexpr int kMateInOneSelector = 22;
constexpr int kAfterTheMovePlayed = 1;  // message 136: the move just written is the sentence's subject
constexpr int kMaterialGainedConnective = 50;
constexpr int kRefutationDelay = 250;
constexpr int kBlunderRefutationMoves = 3;
constexpr std::size_t kPartSize = 2048;

// Room kept at the end of the text for the chess-font diagram and its line break.
constexpr std::size_t kDiagramRoom = 2 + kChessFontBoardSize;

// True if either flag is set, so a promotion without a capture also counts as part of an exchange
// in writeExchangeSummary.
bool isCaptureOrPromotion(const CHESSMOVE& move) {
  return move.flags & (moveflags::kCapture | moveflags::kPromotion);
}

// Writes one move's text and updates the mover's counters as it goes. It keeps references into the
// Run, so the run's vectors must not be resized while an object lives, and lines and positions
// need an entry at i + 1 even for the last move. Each branch also emits commands that play moves
// on the teaching board. The weak-move branches start by taking the move back, so they rely on
// finding it already played there.
class MoveText {
 public:
  MoveText(Run& run, int i, PhraseText& text)
      : run_(run),
        i_(i),
        text_(text),
        r_(run.records[i]),
        mover_(run.moverOf(i)),
        opponent_(mover_ ^ kColourMask),
        ply_(run.firstIndex + i),
        before_(run.positions[static_cast<std::size_t>(i)]),
        after_(run.positions[static_cast<std::size_t>(i) + 1]),
        move_(run.moves[static_cast<std::size_t>(i)]),
        made_(run.made[static_cast<std::size_t>(i)]),
        line_(run.lineOf(i)),
        next_(run.lineOf(i + 1)) {
    // Makes the engine's first move on a scratch board because eMakeMove fills in what the move
    // captured. takeAlternativeBack needs that made copy, as the generated move in line_ lacks it.
    // With an empty line the member stays zeroed and is not used, since the book branch never
    // offers an alternative.
    if (line_.length > 0) {
      alternativeMade_ = line_.move[0];
      Board88Type scratch = before_;
      eMakeMove(alternativeMade_, scratch);
    }
  }

  void write() {
    // An empty line for this move's record is what marks it as a book move. The analysed branches
    // can therefore rely on line_.move[0] being present.
    if (!run_.hasLine(i_)) writeBookMove();
    else writeAnalysedMove();
    writeEnding();
  }

 private:
  SideStats& stats() { return run_.statsOf(mover_); }
  bool isLast() const { return run_.isLast(i_); }
  // The score after the move from the mover's view, as the scores pass sets it.
  int playedScore() const { return run_.hasLine(i_ + 1) ? -run_.records[i_ + 1].score : r_.score; }

  // Diagram operations on the teaching board.
  void playMove() { text_.call(eDiagramMakeMove, move_, mover_); }
  // Undoes with made_ rather than move_, because only the made copy knows which piece has to be
  // put back.
  void takeMoveBack() { text_.call(eDiagramUnMakeMove, made_, mover_); }
  void playAlternative() { text_.call(eDiagramMakeMove, line_.move[0], mover_); }
  void takeAlternativeBack() { text_.call(eDiagramUnMakeMove, alternativeMade_, mover_); }
  void clear() { text_.call(eDiagramClearActive, 1); }

  // Voices and notates against before_ with the mover to play, so it suits only moves playable
  // there: the game move or the first move of line_. Later moves of a line go through showLine.
  void voiceAndNotation(const CHESSMOVE& move, int sayMate, int end) {
    text_.call(eMoveToVoice, before_, mover_, move, sayMate, end);
    char notated[kMoveTextSize];
    eNotateMove(before_, move, mover_, run_.notation, notated);
    text_.put(notated);
  }
  // Remembers where the message starts so that only its own first character is capitalised, not
  // the text already written.
  void putCapitalisedMessage(unsigned id, int selector1, int selector2) {
    const std::size_t start = text_.length();
    text_.putMessage(id, selector1, selector2);
    eCapFirstChar(text_.text() + start);
  }
  // A space before the next sentence, unless nothing is shown yet or what is
  // shown already ends in one: brace groups (voice items, pauses, board
  // commands) are not shown, so a space on either side of them would show
  // doubled.
  void spaceUnlessEmpty() {
    // Scans backwards and skips whole brace groups. For "abc {x}" it passes the group, meets the
    // space and adds nothing; for "abc{x}" it meets the c and adds one. If only groups have been
    // written, the loop runs out and no space is put.
    const char* text = text_.text();
    int depth = 0;
    for (std::size_t at = text_.length(); at > 0; --at) {
      const char c = text[at - 1];
      if (c == '}') {
        ++depth;
      } else if (c == '{') {
        depth = depth > 0 ? depth - 1 : 0;
      } else if (depth == 0) {
        if (c != ' ') text_.put(' ');
        return;
      }
    }
  }

  // A line shown on the teaching board from its move `first` on, and taken
  // back to that move. A line that mates ends the sentence with its mate;
  // one cut short of it is closed by message 137.
  void showLine(const Board88Type& from, const AnalysisLine& line, int shown, int first, int plyBase,
                std::uint8_t mover, int end) {
    text_.call(eDiagrammedMoveHistoryStr, from, static_cast<const CHESSMOVE*>(line.move), shown, first, plyBase, mover,
               run_.notation, 1, end);
  }
  void showAndTakeBack(const Board88Type& from, const AnalysisLine& line, int first, int plyBase, std::uint8_t mover) {
    // Passes 0 for end because the sentence is closed here, either by the full stop after a mate
    // or by the closing message.
    showLine(from, line, line.length, first, plyBase, mover, 0);
    if (endsInMate(from, line, mover)) {
      text_.put('.');
    } else {
      text_.put(' ');
      text_.putMessage(kAfterLineMessage, 0, 0);
    }
    // The undo must get the same position, line, length and first index as the showing did, or the
    // teaching board would not return to where it stood.
    text_.call(eDiagrammedUnMoveHistory, from, static_cast<const CHESSMOVE*>(line.move), line.length, first);
    clear();
  }
  // Whether the line, played from `from` by `mover` first, mates.
  static bool endsInMate(const Board88Type& from, const AnalysisLine& line, std::uint8_t mover) {
    // Works on copies, since eMakeMove changes both the board and the move it is given.
    Board88Type board = from;
    for (int k = 0; k < line.length; ++k) {
      CHESSMOVE move = line.move[k];
      eMakeMove(move, board);
    }
    // The side to move follows from the parity of the length. After 3 moves the mover has made the
    // first and third, so the opponent is to reply; after 2 it is the mover's turn again.
    const std::uint8_t toMove = line.length % 2 == 0 ? mover : mover ^ kColourMask;
    CHESSMOVE replies[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(board, replies, count, toMove);
    // Having no legal reply is not enough, as that is also true of stalemate; the king must be
    // attacked as well.
    return count == 0 && eKingInDanger(board, toMove);
  }

  // A. A move the engine did not analyse: the book's note on it.
  void writeBookMove() {
    ++stats().bookMoves;
    text_.call(eMoveToVoice, before_, mover_, move_, 1, 1);
    std::string comment;
    std::string name;
    std::string code;
    // Looks up the game up to and including this move, hence i_ + 1 moves.
    eIsSequenceInBook(run_.moves.data(), i_ + 1, &comment, &name, &code);
    // Measured after the voice command, so the test below sees only the book's own text. If name
    // and comment are both empty, nothing was added and the unnamed-move message stands in.
    const std::size_t start = text_.length();
    if (!name.empty()) {
      if (!code.empty()) text_.put((code + " ").c_str());
      text_.put(name.c_str());
      text_.putMessage(kBookNameEndMessage, 0, 0);
      text_.put('.');
      if (!comment.empty()) text_.put(' ');
    }
    text_.put(comment.c_str());
    if (text_.length() == start) text_.putMessage(kUnnamedBookMoveMessage, 0, 0);
  }

  // B. A move the engine analysed.
  void writeAnalysedMove() {
    text_.call(eMoveToVoice, before_, mover_, move_, 1, 1);
    // Holds for the first analysed move of a game that began at the initial position: either the
    // very first move, or one whose predecessor has no line. The i_ == 0 test must come first,
    // because it keeps hasLine from being asked for index -1.
    if (run_.fromInitial && run_.firstIndex == 0 && (i_ == 0 || !run_.hasLine(i_ - 1))) writeBookExit();
    // Blunder mode skips the comparison of scores and treats the move as weak with a fixed loss.
    // That loss gives a severity of at least 1, so the slight-inaccuracy branch is not reached.
    if (run_.blunderMode) return writeWeakMove(AnalysisBetter);
    const bool matched = eMovesMatch(move_, line_.move[0]);
    // Without a line in the next record there is no score for the played move to compare, so the
    // move falls through to the good ones.
    if (!matched && run_.hasLine(i_ + 1)) {
      const int best = r_.score;
      // The next record is scored from the opponent's view, hence the sign change. With a best
      // score of 120 and a next score of 30, the played move is worth -30 and the loss is 150.
      const int played = -run_.records[i_ + 1].score;
      // When both moves mate, or both get mated, the difference is only in the scores' size beyond
      // the mate bound. Best 9500 against played 9200 would be a loss of 300, yet the move is not
      // called weak.
      const bool bothMates = (best > kMateScore && played > kMateScore) || (best < -kMateScore && played < -kMateScore);
      if (!bothMates && best - played > AnalysisSlightBetter) return writeWeakMove(best - played);
    }
    writeGoodMove(matched);
  }

  void writeBookExit() {
    ++stats().bookExits;
    // Only the first exit of the run is kept; showsDiagram uses it to place a diagram.
    if (run_.firstBookExit < 0) run_.firstBookExit = i_;
    text_.putMessage(kLeavesBookMessage, 0, 0);
    text_.put(' ');
    // Must live until the end of the method, so that both the search for the book's move and the
    // name lookup happen while this slot object exists.
    const annotation::ActiveBookSlot mainBook(annotation::kMainBookSlot);
    CHESSMOVE bookMove{};
    // With no book move to suggest, the text ends after the message that the game leaves the book.
    if (!eCalcNextBookMove(run_.moves.data(), i_, true, bookMove)) return;
    char moveText[kPartSize];
    // The alternative is assembled in a buffer of its own, notation first and then its voice
    // command, because it goes into the message as one argument.
    PhraseText words(moveText, sizeof moveText);
    char notated[kMoveTextSize];
    eNotateMove(before_, bookMove, mover_, run_.notation, notated);
    words.put(notated);
    words.call(eMoveToVoice, before_, mover_, bookMove, 0, 0);
    // The name the line would have had with the book's move.
    std::string name;
    // The array holds kBookSequenceLimit moves and the book's move goes in at index i_, so i_ must
    // be below the limit. Past it the name stays empty.
    if (i_ < kBookSequenceLimit) {
      CHESSMOVE sequence[kBookSequenceLimit];
      std::copy(run_.moves.begin(), run_.moves.begin() + i_, sequence);
      // Replaces the game move with the book's one after the i_ moves that led here, so i_ + 1
      // moves are looked up.
      sequence[i_] = bookMove;
      eIsSequenceInBook(sequence, i_ + 1, nullptr, &name, nullptr);
    }
    const MessageFormat format(kBookAlternativeMessage, 0, 0);
    text_.putFormatted(format.text, {moveText, name.c_str()});
    text_.put(' ');
  }

  // C. A weak move and what was better.
  void writeWeakMove(int loss) {
    // The order of the tests matters: a missed mate comes before walking into one, and both come
    // before the grading by loss. The mate branches return early, so they add nothing to the loss
    // sums.
    ++stats().weakMoves;
    // Grades the loss from 0 (slight) to 2 (severe); a loss exactly on a threshold belongs to the
    // higher grade.
    const int severity = loss >= AnalysisMuchBetter ? 2 : loss >= AnalysisBetter ? 1 : 0;
    if (r_.score > kMateScore) {
      ++stats().missedMates;
      if (line_.length > 1) return writeMissedMate(severity);
      return writeMissedMateInOne();
    }
    // The last move is left out and goes on to be judged by its loss alone.
    if (playedScore() < -kMateScore && !isLast()) return writeWalkedIntoMate(severity);
    if (severity == 0) return writeSlightInaccuracy();
    writeMistake(loss, severity);
  }

  // The move taken back on the board and the better one played instead.
  void offerAlternative(int severity, int end) {
    // Order matters: the game move has to come off the board before the alternative is played, as
    // both start from before_. The alternative is still on the board on return, so a caller can
    // continue its line from there.
    takeMoveBack();
    text_.putMessage(kBetterMoveMessage, severity, 0);
    playAlternative();
    voiceAndNotation(line_.move[0], 0, end);
  }

  void writeMissedMate(int severity) {
    text_.putMessage(kMissedMateMessage, mover_, 0);
    text_.put(' ');
    offerAlternative(severity, 0);
    text_.putMessage(kBetterLineMessage, 0, 0);
    text_.putMessage(kBetterLineSecondMessage, 0, 0);
    // Starts at move 1 because offerAlternative has already played and written move 0.
    showAndTakeBack(before_, line_, 1, ply_, mover_);
  }

  // Reached from the weak moves when the best line is a single move, and from writeGoodMove when
  // another move was played although a one-move mate line existed.
  void writeMissedMateInOne() {
    text_.putMessage(kMissedMateInOneMessage, mover_, 0);
    spaceUnlessEmpty();
    offerAlternative(1, 0);
    text_.put(", ");
    text_.putMessage(kConnectiveMessage, 0, 0);
    text_.put(' ');
    text_.putMessage(kMateMessage, opponent_, kMateInOneSelector);
    text_.put('.');
    // Swaps the alternative for the game move again, so the board matches the game when the text
    // goes on.
    takeAlternativeBack();
    playMove();
  }

  void writeWalkedIntoMate(int severity) {
    ++stats().allowedMates;
    text_.putMessage(kWalkedIntoMateMessage, mover_, 0);
    text_.put(' ');
    offerAlternative(severity, 1);
    text_.put(". ");
    // The board must be back at the position after the game move before next_ is shown, because
    // that line starts from after_ with the opponent to move.
    takeAlternativeBack();
    playMove();
    voiceAndNotation(move_, 0, 0);
    text_.putMessage(kContinuationMessage, kAfterTheMovePlayed, 0);
    clear();
    showAndTakeBack(after_, next_, 0, ply_ + 1, opponent_);
  }

  // Gives only the better first move, without a line or a refutation, and leaves the loss sums
  // alone.
  void writeSlightInaccuracy() {
    text_.putMessage(kBetterMoveMessage, 0, 0);
    takeMoveBack();
    playAlternative();
    voiceAndNotation(line_.move[0], 0, 1);
    takeAlternativeBack();
    playMove();
    text_.put('.');
  }

  void writeMistake(int loss, int severity) {
    // Two sums are kept: the loss worked out from neighbouring scores and the one stored in the
    // record. In blunder mode the first grows by the fixed value passed in.
    stats().lossSum += loss;
    stats().recordedLossSum += r_.scoreLoss;
    if (severity == 2) {
      text_.putMessage(kSevereMessage, mover_, 0);
      text_.put(' ');
    }
    text_.call(eAnnotatedBadMoveStr, before_, move_);
    // Looks through both full lines and the game move, even where blunder mode shows fewer
    // replies. A promotion anywhere takes precedence over captures, and the material is then
    // described by writePromotionGain instead of MaterialSequenceStr.
    const bool promotion = line_.has(moveflags::kPromotion) || next_.has(moveflags::kPromotion) ||
                           (move_.flags & moveflags::kPromotion);
    const bool capture =
        line_.has(moveflags::kCapture) || next_.has(moveflags::kCapture) || (move_.flags & moveflags::kCapture);
    // Stays 0 if no refutation is written; writePromotionGain then compares against the position
    // right after the game move.
    int refutationShown = 0;
    if ((!isLast() || run_.blunderMode) && next_.length > 0)
      refutationShown = writeRefutation(capture && !promotion);
    // writeRefutation has undone its own moves by now, so the game move is the latest on the board
    // and can be taken back.
    takeMoveBack();
    clear();
    text_.putMessage(kBetterMoveMessage, severity, 0);
    playAlternative();
    if (line_.length > 1 && !run_.blunderMode) {
      voiceAndNotation(line_.move[0], 0, 0);
      text_.putMessage(kBetterLineMessage, 0, 0);
      text_.putMessage(kBetterLineSecondMessage, 0, 0);
      showLine(before_, line_, line_.length, 1, ply_, mover_, 0);
      if (!promotion && capture) {
        text_.put(", ");
        text_.call(MaterialSequenceStr, before_, mover_, static_cast<const CHESSMOVE*>(line_.move), line_.length);
      } else if (promotion) {
        writePromotionGain(refutationShown);
      }
      // Undoes the line down to its first move, which takeAlternativeBack then removes. The two
      // undo steps have to stay in this order.
      text_.call(eDiagrammedUnMoveHistory, before_, static_cast<const CHESSMOVE*>(line_.move), line_.length, 1);
      clear();
    } else {
      voiceAndNotation(line_.move[0], 0, 1);
    }
    takeAlternativeBack();
    playMove();
    text_.put('.');
  }

  // The move followed by the first `replies` moves of the next record's line.
  AnalysisLine playedLine(int replies) const {
    // Prepending the game move shifts the replies by one: 3 replies give a length of 4. A full
    // line of kAnalysisLineSize replies still fits, because the array has one element more.
    AnalysisLine played;
    played.move[0] = move_;
    std::copy(next_.move, next_.move + replies, played.move + 1);
    played.length = replies + 1;
    return played;
  }

  // The refutation: the next record's line after the move (at most three of
  // its moves in blunder mode), with the material it wins when it captures.
  // Returns the number of its moves shown.
  int writeRefutation(bool nameMaterial) {
    const int shown = run_.blunderMode ? std::min(next_.length, kBlunderRefutationMoves) : next_.length;
    text_.call(eDiagramVoiceDelay, kRefutationDelay);
    putCapitalisedMessage(kContinuationMessage, 0, 0);
    clear();
    // The end argument is 0 when a material clause will follow, so that the sentence can go on
    // after the line.
    showLine(after_, next_, shown, 0, ply_ + 1, opponent_, nameMaterial ? 0 : 1);
    if (nameMaterial) {
      // The balance covers the move and every reply shown.
      const AnalysisLine played = playedLine(shown);
      text_.put(", ");
      text_.call(MaterialSequenceStr, before_, mover_, static_cast<const CHESSMOVE*>(played.move), played.length);
    }
    // Takes back the number of moves shown rather than next_.length, since blunder mode may have
    // cut the line short.
    text_.call(eDiagrammedUnMoveHistory, after_, static_cast<const CHESSMOVE*>(next_.move), shown, 0);
    clear();
    text_.put(". ");
    return shown;
  }

  // The position after a line played from before the move.
  Board88Type positionAfter(const AnalysisLine& line) const {
    Board88Type board = before_;
    for (int k = 0; k < line.length; ++k) {
      CHESSMOVE move = line.move[k];
      eMakeMove(move, board);
    }
    return board;
  }

  // With a promotion in either line: the pieces the better line would have
  // kept or won beyond what the played line gets.
  void writePromotionGain(int refutationShown) {
    // Uses only the replies that were shown, so the comparison agrees with what the reader has
    // seen.
    const AnalysisLine played = playedLine(refutationShown);
    BoardEvalType playedEval;
    BoardEvalType bestEval;
    eEvaluateBoard(positionAfter(played), playedEval);
    eEvaluateBoard(positionAfter(line_), bestEval);
    const int c = evalIndex(mover_);
    const int o = 1 - c;
    // Compares the mover's material lead at the end of each line. If the better line does not
    // improve that lead, the text names no pieces.
    if (playedEval.material[c] - playedEval.material[o] >= bestEval.material[c] - bestEval.material[o]) return;
    std::uint8_t gain[6];
    std::uint8_t loss[6];
    for (int kind = 0; kind < 6; ++kind) {
      auto surplus = [](int a, int b) { return static_cast<std::uint8_t>(a > b ? a - b : 0); };
      // Own pieces kept and enemy pieces removed both count as gain. If the mover has 2 of a kind
      // in the better line and 1 in the played one, while the opponent has 0 and 1, the gain is 1
      // + 1 = 2 and the loss is 0. The surplus helper stops at zero, so the unsigned counts cannot
      // wrap.
      gain[kind] = surplus(bestEval.pieceCount[c][kind], playedEval.pieceCount[c][kind]) +
                   surplus(playedEval.pieceCount[o][kind], bestEval.pieceCount[o][kind]);
      loss[kind] = surplus(playedEval.pieceCount[c][kind], bestEval.pieceCount[c][kind]) +
                   surplus(bestEval.pieceCount[o][kind], playedEval.pieceCount[o][kind]);
    }
    const bool lossEmpty = eCountNZHistogram(loss) == 0;
    char list[kPartSize];
    text_.put(", ");
    text_.putMessage(kConnectiveMessage, kMaterialGainedConnective, 0);
    text_.put(' ');
    eHistogramStr(gain, 6, lossEmpty ? 1 : 0, list, sizeof list);
    // The second selector and the list's ending depend on whether a clause about the pieces given
    // up follows: 200 is added when this one is the last, 100 when it is not.
    text_.putFormatted(MessageFormat(kPiecesWonMessage, 6, mover_ + (lossEmpty ? 200 : 100)).text, {list});
    if (lossEmpty) return;
    text_.put(' ');
    text_.putMessage(kConjunctionMessage, 1, 0);
    text_.put(' ');
    eHistogramStr(loss, 7, 1, list, sizeof list);
    text_.putFormatted(MessageFormat(kPiecesGivenMessage, 4, mover_ + 200).text, {list});
  }

  // D. A good move.
  void writeGoodMove(bool matched) {
    ++stats().goodMoves;
    const bool mateLine = r_.score >= kMateScore;
    // Runs before the move's own annotation, so the announcement comes first in the text.
    if (mateLine && line_.length > 1) announceMate(matched);
    std::uint16_t one = 1;
    // The count is passed through std::ref so that the callee receives the variable itself and not
    // a copy.
    text_.call(eAnnotatedHistoryStr, before_, &move_, std::ref(one), kModeAnnotation, 0, 0, run_.notation);
    if (!mateLine) return writeExchangeSummary();
    if (line_.length == 1) {
      if (!matched && !isLast()) writeMissedMateInOne();
      return;
    }
    // After the last game move a different continuation is not shown; only a move that matched the
    // engine's goes on to the mate line.
    if (!matched && isLast()) return;
    spaceUnlessEmpty();
    text_.call(eDiagramVoiceDelay, kRefutationDelay);
    putCapitalisedMessage(kContinuationMessage, 0, 0);
    if (matched) {
      clear();
      // The move is the line's first one, so the rest is shown from index 1. When the move
      // differs, the next record's line is shown from index 0 instead.
      return showAndTakeBack(before_, line_, 1, ply_, mover_);
    }
    clear();
    showAndTakeBack(after_, next_, 0, ply_ + 1, opponent_);
  }

  void announceMate(bool matched) {
    int moves = -1;
    // Counts the mover's moves still to come. A matched line of 5 has 4 after this move, 2 of them
    // the mover's. Without a match, next_ starts with the opponent, so a length of 4 also gives 2.
    // At the last move without a match the count stays -1 and nothing is announced.
    if (matched) moves = (line_.length - 1) / 2;
    else if (!isLast()) moves = next_.length / 2;
    if (moves < 0) return;
    // From the second announcement in the run on, 100 is added to the selector: 2 moves give 2 the
    // first time and 102 later. The flag sits in the Run, so it covers both sides and all moves.
    text_.putMessage(kForcedMateMessage, mover_, moves + (run_.mateAnnounced ? 100 : 0));
    text_.put(' ');
    run_.mateAnnounced = true;
  }

  // After the last capture or promotion of an exchange: what it changed,
  // and the material balance.
  void writeExchangeSummary() {
    // The range check makes indices before the start or past the end count as quiet, so callers
    // can look two plies either way.
    auto exchanging = [&](int k) { return k >= 0 && k < run_.count && isCaptureOrPromotion(run_.moves[k]); };
    // Waits until neither of the next two moves captures or promotes, so one quiet move in between
    // does not split an exchange. With captures at 3, 5 and 6, only move 6 gets the summary, and
    // the search back goes over 5 and 4 to stop at 3.
    if (!exchanging(i_) || exchanging(i_ + 1) || exchanging(i_ + 2)) return;
    int start = i_;
    while (start > 0 && (exchanging(start - 1) || exchanging(start - 2))) --start;
    const Board88Type& exchangeStart = run_.positions[static_cast<std::size_t>(start)];
    BoardEvalType before;
    BoardEvalType after;
    eEvaluateBoard(exchangeStart, before);
    eEvaluateBoard(after_, after);
    const int c = evalIndex(mover_);
    const int o = 1 - c;
    const int moverLost = before.material[c] - after.material[c];
    const int opponentLost = before.material[o] - after.material[o];
    // Names the side that lost less over the exchange; on a tie it is the mover.
    const std::uint8_t side = opponentLost < moverLost ? opponent_ : mover_;
    spaceUnlessEmpty();
    // The number of moves includes both ends: from 3 to 6 it is 4.
    text_.call(eBoardSummaryStr, exchangeStart, static_cast<const CHESSMOVE*>(&run_.moves[start]), i_ - start + 1,
               side, kModeAnnotation, 0, static_cast<std::int16_t>(2), 2, 3, 0);
    putMaterialBalance(after);
  }

  void putMaterialBalance(const BoardEvalType& eval) {
    if (eval.material[0] == eval.material[1]) {
      spaceUnlessEmpty();
      text_.putMessage(kLevelMaterialMessage, 0, 0);
      text_.put('.');
      return;
    }
    const std::uint8_t ahead = eval.material[1] > eval.material[0] ? kWhite : kBlack;
    const int a = evalIndex(ahead);
    std::uint8_t surplus[6];
    for (int kind = 0; kind < 6; ++kind) {
      const int difference = eval.pieceCount[a][kind] - eval.pieceCount[1 - a][kind];
      // Gives up if the side ahead has fewer of some kind, for example a rook up but a bishop
      // down, since a plain list of extra pieces would then be untrue.
      if (difference < 0) return;
      surplus[kind] = static_cast<std::uint8_t>(difference);
    }
    const MessageFormat format(kPiecesWonMessage, 5, 200 + ahead);
    char list[kPartSize];
    eHistogramStr(surplus, 5, format.placeholderEndsText() ? 1 : 0, list, sizeof list);
    spaceUnlessEmpty();
    text_.putFormatted(format.text, {list});
    text_.put('.');
  }

  // E. Verdicts, the result and the diagram after the move.
  void writeEnding() {
    // Only analysed moves have shown lines on the board, so a book move needs no clearing.
    if (run_.hasLine(i_)) clear();
    if (run_.blunderMode) return;
    const SideStats& own = stats();
    // badMoves, worstIndex and verdict are read here and not set by this class, so they must be
    // final before the texts are written.
    const bool worst = own.badMoves > 0 && own.worstIndex == i_;
    if (worst) {
      spaceUnlessEmpty();
      // Packs two values into one selector: verdict 3 with result code 2 gives 32. This stays
      // unambiguous only while the result code is below 10.
      text_.putMessage(kVerdictMessage, mover_ + (own.badMoves == 1 ? 1 : 0), own.verdict * 10 + run_.resultCode);
    }
    if (isLast()) text_.putMessage(kResultMessage, run_.resultCode, 0);
  }

  Run& run_;
  int i_;
  PhraseText& text_;
  const AnalysisType& r_;
  std::uint8_t mover_;
  std::uint8_t opponent_;
  // Index in the whole game, not in the run: with firstIndex 20, move 3 of the run is ply 23.
  // Lines starting with the reply get ply_ + 1.
  int ply_;
  const Board88Type& before_;
  const Board88Type& after_;
  const CHESSMOVE& move_;
  const CHESSMOVE& made_;
  // Starts at before_ with the mover to play, while next_ starts at after_ with the opponent to
  // play. Mixing up their start positions would make the lines illegal.
  const AnalysisLine& line_;
  const AnalysisLine& next_;
  CHESSMOVE alternativeMade_{};
};

// The diagram of the position after move i: after the last move, the first
// book exit and the mover's worst move.
bool showsDiagram(Run& run, int i) {
  // Matches writeEnding, which writes no verdict or result in blunder mode either.
  if (run.blunderMode) return false;
  const SideStats& own = run.statsOf(run.moverOf(i));
  return run.isLast(i) || i == run.firstBookExit || (own.badMoves > 0 && own.worstIndex == i);
}

}  // namespace

void writeMoveText(Run& run, int i, char* buffer) {
  PhraseText body(buffer, kAnnotationTextSize - kDiagramRoom);
  MoveText(run, i, body).write();
  // A body that reached its limit may have been cut inside a brace command, so the unfinished one
  // is dropped. The length is then measured afresh from the buffer, because body.length() does not
  // know of that cut.
  if (body.length() + 1 >= kAnnotationTextSize - kDiagramRoom) eDropOpenCommand(buffer);
  std::size_t length = std::char_traits<char>::length(buffer);
  if (showsDiagram(run, i)) {
    // Continues in the same buffer with all the remaining space, which includes the room held back
    // from the body.
    PhraseText diagram(buffer + length, kAnnotationTextSize - length);
    if (length) diagram.put("\r\n");
    diagram.call(eChessFontBoardStr, run.positions[static_cast<std::size_t>(i) + 1]);
  }
}

}  // namespace annotator
