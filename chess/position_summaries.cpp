// The summary sentences of what a line changes.
#include "position_summaries.h"

#include <vector>

#include "annotation_internal.h"
#include "board_attributes.h"
#include "chess_rules.h"
#include "diagram_commands.h"
#include "move_notation.h"
#include "phrase_text.h"
#include "phrase_words.h"
#include "text_source.h"

using namespace board88;

// Indexed by phrase number. The entries, the cases of putPhrase and those of IsPhrase2Valid share
// one numbering and must change together.
const PhrasePatternType Phrase2Pattern[kSummaryPhraseCount] = {
    {0, 99}, {0, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 99},
};

// Indexed like holds in putClosingRemarks: mating material, material lost, nothing changed.
const PhrasePatternType Phrase3Pattern[kClosingRemarkCount] = {{0, 99}, {0, 99}, {99, 99}};

namespace {

constexpr unsigned kConjunctionMessage = 34;
constexpr unsigned kHoweverMessage = 36;
constexpr unsigned kPromotionRemarkMessage = 37;
// Frames both the promotion list and the closing remark on losses; the context passed as first
// selector, 10 or 11, tells them apart.
constexpr unsigned kPiecesWonMessage = 52;
constexpr unsigned kPiecesGivenMessage = 53;
constexpr unsigned kMobilityRiseMessage = 71;
constexpr unsigned kMobilityFallMessage = 72;
constexpr unsigned kPawnsRiseMessage = 73;
constexpr unsigned kPawnsFallMessage = 74;
constexpr unsigned kKingPressureMessage = 75;
constexpr unsigned kKingToEdgeMessage = 76;
constexpr unsigned kKingsApartMessage = 77;
constexpr unsigned kSideMatesMessage = 78;
constexpr unsigned kOtherMatesMessage = 79;
constexpr unsigned kMatingMaterialRemark = 88;
constexpr unsigned kNothingChangesRemark = 89;
constexpr unsigned kInsufficientMaterialMessage = 99;
// The intro messages must stay consecutive, since introMessage computes the second and third from
// the first.
constexpr unsigned kFirstIntroMessage = 100;
constexpr unsigned kLastIntroMessage = 103;

// Conjunctions of the promotion sentence and of the king-pressure clauses.
constexpr int kConjunctionPromotions = 2;
constexpr int kConjunctionKingPressure = 4;
// Contexts of the lists of the closing remark on material.
constexpr int kLossRemarkContext = 11;
constexpr int kLossRemarkOpponentContext = 12;
constexpr int kLossRemarkOpponentMessageContext = 8;
constexpr int kPromotionListContext = 10;
constexpr int kNumberWordOfMoves = 7;
// A material loss that the closing remark names: a bishop's worth.
constexpr int kNotableLoss = 3;

constexpr std::size_t kPhraseTextSize = 2048;

constexpr TermSteps kMobilitySteps{10, 25, 50};
constexpr TermSteps kPawnSteps{15, 50, 100};

// Tells whether a histogram counts any piece at all; the number behind it is one of kinds, not of
// pieces.
bool any(const std::uint8_t histogram[6]) { return eCountNZHistogram(histogram) != 0; }

// Holds what the sentence writers read. eBoardSummaryStr fills it completely before the first
// sentence and the writers take it as const, so writing one sentence cannot change the facts of
// another.
struct Summary {
  BoardEvalType before;
  BoardEvalType after;
  SequenceEvalType seq{};
  Board88Type end;
  std::uint8_t side;
  int mode;
  int s;  // index of the side in the evaluation pairs
  int o;  // ... and of the other colour

  std::uint8_t opponent() const { return side ^ kColourMask; }
  // The side's colour selector: none when the text speaks to the player.
  int sideSelector() const { return mode == kModeAdvice ? 0 : side; }
  // Positive when the colour ends with less material than it had, negative when it gained some by
  // promotion.
  int materialLoss(int index) const { return before.material[index] - after.material[index]; }
};

// Goes through MessageFormat rather than the plain message text, so that a case mark is cut off
// before the text is used as a format.
void putFormattedMessage(PhraseText& text, unsigned id, int selector1, int selector2, const char* inserted) {
  const MessageFormat format(id, selector1, selector2);
  text.putFormatted(format.text, {inserted});
}

void putMate(PhraseText& text, const Summary& m) {
  char number[kMessageTextSize];
  eOrdinalStr(m.seq.movesToMate, kNumberWordOfMoves, number, sizeof number);
  const int mateInOne = m.seq.movesToMate == 1 ? 1 : 0;
  // When the side wins, its selector may be 0, the form that speaks to the player. A win by the
  // other colour is told with that colour in either mode.
  if (m.seq.winner == m.side) putFormattedMessage(text, kSideMatesMessage, m.sideSelector(), mateInOne, number);
  else putFormattedMessage(text, kOtherMatesMessage, m.seq.winner, mateInOne, number);
  // Capitalises the very start of the buffer, which is the mate phrase only because putSentence
  // passes an empty one.
  eCapFirstChar(text.text());
}

// Unlike MaterialSequenceStr, this passes the board after the line. The contexts depend on the
// mode and on which colour lost something: in advice mode, with a loss of the side and none of the
// opponent, the last four arguments are 8, 9, 8 and 7.
void putMaterial(PhraseText& text, const Summary& m) {
  const std::uint8_t* sideLost = m.seq.lost[m.s];
  const std::uint8_t* opponentLost = m.seq.lost[m.o];
  const bool sideLostNothing = !any(sideLost);
  const bool opponentLostNothing = !any(opponentLost);
  const bool advice = m.mode == kModeAdvice;
  text.call(eMaterialDeltaStr, m.end, sideLost, opponentLost, static_cast<int>(m.seq.evenTradeWhileAhead), m.side,
            m.mode, advice ? 8 : 3, advice ? 9 : 4, sideLostNothing ? (advice ? 9 : 4) : (advice ? 8 : 3),
            opponentLostNothing ? (advice ? 7 : 9) : (advice ? 6 : 3));
}

// Writes the side's promotions first, then the opponent's, with a conjunction only when both
// exist, and ends with a remark. The second selector is 100 plus the colour, or plain 100 when the
// player is addressed.
void putPromotions(PhraseText& text, const Summary& m) {
  const std::uint8_t* sideGained = m.seq.gained[m.s];
  const std::uint8_t* opponentGained = m.seq.gained[m.o];
  char list[kPhraseTextSize];
  if (any(sideGained)) {
    eHistogramStr(sideGained, kPromotionListContext, 0, list, sizeof list);
    putFormattedMessage(text, kPiecesWonMessage, kPromotionListContext, 100 + m.sideSelector(), list);
  }
  if (any(opponentGained)) {
    if (any(sideGained)) {
      text.put(' ');
      text.putMessage(kConjunctionMessage, kConjunctionPromotions, 0);
      text.put(' ');
    }
    eHistogramStr(opponentGained, kPromotionListContext, 0, list, sizeof list);
    putFormattedMessage(text, kPiecesWonMessage, kPromotionListContext, 100 + m.opponent(), list);
  }
  // Counts kinds per colour, not pieces. Two queens for one colour give 1, while one queen for
  // each gives 2 and so picks the other form of the remark.
  const int kinds = eCountNZHistogram(sideGained) + eCountNZHistogram(opponentGained);
  if (kinds == 0) return;
  text.put(' ');
  text.putMessage(kPromotionRemarkMessage, kinds == 1 ? 1 : 0, 0);
}

// The pawn structure of colour shown on the board after the line.
void pawnStructurePrefix(const Summary& m, std::uint8_t colour, char* out, std::size_t capacity) {
  PhraseText prefix(out, capacity);
  prefix.call(eDiagramClearActive, 1);
  prefix.call(eDiagramPawnStructure, m.end, colour, 1);
}

void putPawnStructure(PhraseText& text, const Summary& m) {
  // Both prefixes are prepared before the call because GenericDeltaStr takes them as finished
  // text, one for each colour's pawns.
  char sidePrefix[kPhraseTextSize];
  char opponentPrefix[kPhraseTextSize];
  pawnStructurePrefix(m, m.side, sidePrefix, sizeof sidePrefix);
  pawnStructurePrefix(m, m.opponent(), opponentPrefix, sizeof opponentPrefix);
  text.call(GenericDeltaStr, m.before.pawnScore[m.s], m.after.pawnScore[m.s], m.before.pawnScore[m.o],
            m.after.pawnScore[m.o], m.side, m.mode, kPawnsRiseMessage, kPawnsFallMessage,
            static_cast<const char*>(sidePrefix), static_cast<const char*>(opponentPrefix), kPawnSteps);
}

// Grades a change: 4 to 6 gives 1, 7 to 10 gives 2, anything above gives 3, and less than 4 gives
// 0. Level 4 means that no pressure is left, so it can arise only for a fall; after a rise the
// pressure is above 0.
int pressureLevel(int difference, int pressureAfter) {
  if (pressureAfter == 0) return 4;
  if (difference > 10) return 3;
  if (difference > 6) return 2;
  return difference > 3 ? 1 : 0;
}

// Joins up to two clauses: the side's pressure on the opponent's king has grown, and the
// opponent's pressure on the side's king has dropped. Each clause names the owner of the king
// concerned.
void putKingPressure(PhraseText& text, const Summary& m) {
  const int sideRise = m.after.kingPressure[m.s] - m.before.kingPressure[m.s];
  const int opponentFall = m.before.kingPressure[m.o] - m.after.kingPressure[m.o];
  if (sideRise > 0) {
    const int level = pressureLevel(sideRise, m.after.kingPressure[m.s]);
    // The selector adds 10 for the rise clause, then 100 if the other clause follows or 200 if it
    // stands alone. A rise of 7 with a fall of 4 gives 112 here and 201 for the second clause; the
    // rise alone gives 212.
    text.putMessage(kKingPressureMessage, m.opponent(), level + 10 + (opponentFall > 0 ? 100 : 200));
    if (opponentFall <= 0) return;
    text.put(", ");
    text.putMessage(kConjunctionMessage, kConjunctionKingPressure, 0);
    text.put(' ');
  }
  if (opponentFall > 0)
    text.putMessage(kKingPressureMessage, m.sideSelector(), pressureLevel(opponentFall, m.after.kingPressure[m.o]) + 200);
}

void putPhrase(PhraseText& text, int phrase, const Summary& m) {
  // Judged after the line, as in IsPhrase2Valid, so that the wording fits the condition that let
  // the phrase through.
  const bool sideIsWeaker = m.after.weakerSide == m.side;
  switch (phrase) {
    case 0: return putMate(text, m);
    case 1: return text.putMessage(kInsufficientMaterialMessage, 0, 0);
    case 2: return putMaterial(text, m);
    case 3: return putPromotions(text, m);
    case 4:
      return text.call(GenericDeltaStr, m.before.mobility[m.s], m.after.mobility[m.s], m.before.mobility[m.o],
                       m.after.mobility[m.o], m.side, m.mode, kMobilityRiseMessage, kMobilityFallMessage, "", "",
                       kMobilitySteps);
    case 5: return putPawnStructure(text, m);
    case 6: return putKingPressure(text, m);
    // Phrases 7 and 8 tell the same king's story from the two sides, as 9 and 10 do for the
    // distance between the kings. They share a message, and a selector says whether the side is
    // the weaker one.
    case 7:
    case 8:
      return text.putMessage(kKingToEdgeMessage, m.mode == kModeAdvice && sideIsWeaker ? 0 : m.after.weakerSide,
                             sideIsWeaker ? 1 : 0);
    case 9:
    case 10: return text.putMessage(kKingsApartMessage, sideIsWeaker ? 1 : 0, 0);
    default: return;
  }
}

// The frame of the k-th of n sentences: an intro word, or none.
unsigned introMessage(int k, int n, int phrase, bool introWords) {
  // A mate sentence has no intro but still takes its place in the count, so the sentence after it
  // is number 2 and gets message 101.
  if (phrase == 0) return 0;
  if (k == 1) return introWords ? kFirstIntroMessage : 0;
  if (k <= 3) return kFirstIntroMessage + static_cast<unsigned>(k - 1);
  // Only the last sentence from the fourth on gets the closing intro. Of six, numbers 4 and 5 have
  // none and number 6 gets message 103; of three, the third keeps 102.
  return k == n ? kLastIntroMessage : 0;
}

void putSentence(PhraseText& text, int phrase, int k, int n, bool introWords, const Summary& m) {
  char frame[kMessageTextSize] = "%s.";
  const unsigned intro = introMessage(k, n, phrase, introWords);
  if (intro) eGetMessage(intro, 0, 0, frame, sizeof frame);
  char phraseText[kPhraseTextSize];
  PhraseText words(phraseText, sizeof phraseText);
  putPhrase(words, phrase, m);
  // The phrase needs a capital only where it opens the sentence, that is without an intro or when
  // the frame begins with its placeholder. This must happen before the phrase is inserted into the
  // frame.
  if (!intro || eWhereIsPctS(frame) == kPctSAtStart) eCapFirstChar(phraseText);
  text.putFormatted(frame, {phraseText});
}

// The closing remark on material lost: the side lost a bishop's worth more
// than the other colour.
void putLossRemark(PhraseText& text, const Summary& m, bool afterSentences) {
  if (afterSentences) {
    text.putMessage(kHoweverMessage, 0, 0);
    text.put(", ");
  }
  // The side's losses, and after them what the opponent lost, are first put together in one
  // buffer, because the outer message has a single place for both.
  char lists[kPhraseTextSize];
  PhraseText losses(lists, sizeof lists);
  losses.call(eHistogramStr, static_cast<const std::uint8_t*>(m.seq.lost[m.s]), kLossRemarkContext, 0);
  if (any(m.seq.lost[m.o])) {
    char opponentList[kPhraseTextSize];
    eHistogramStr(m.seq.lost[m.o], kLossRemarkOpponentContext, 0, opponentList, sizeof opponentList);
    losses.put(' ');
    putFormattedMessage(losses, kPiecesGivenMessage, kLossRemarkOpponentMessageContext, 100, opponentList);
  }
  putFormattedMessage(text, kPiecesWonMessage, kLossRemarkContext, 200, lists);
}

void putClosingRemarks(PhraseText& text, const Summary& m, int sentences) {
  // Both tests are needed. A loss of 5 against 1 passes, while 5 against 3 does not, since the
  // difference is only 2.
  const bool lossRemark =
      m.materialLoss(m.s) >= kNotableLoss && m.materialLoss(m.s) - m.materialLoss(m.o) >= kNotableLoss;
  // A found mate rules out the first two remarks. The third depends only on whether a summary
  // sentence was written.
  const bool holds[kClosingRemarkCount] = {!m.seq.mateFound && m.after.matingMaterial,
                                           !m.seq.mateFound && lossRemark, sentences == 0};
  bool taken[kClosingRemarkCount];
  eSelectPhrases(Phrase3Pattern, kClosingRemarkCount, 99, holds, taken);
  bool first = true;
  for (int remark = 0; remark < kClosingRemarkCount; ++remark) {
    if (!taken[remark]) continue;
    if (!first || sentences > 0) text.put(' ');
    first = false;
    // Remembers where this remark begins, so that the capital below goes to it and not to the text
    // already written.
    const std::size_t start = text.length();
    if (remark == 0) {
      const std::uint8_t stronger = m.after.weakerSide ^ kColourMask;
      text.putMessage(kMatingMaterialRemark, m.mode == kModeAdvice && stronger == m.side ? 0 : stronger, 0);
    } else if (remark == 1) {
      putLossRemark(text, m, sentences > 0);
    } else {
      text.putMessage(kNothingChangesRemark, 0, 0);
    }
    eCapFirstChar(text.text() + start);
  }
}

// One of the two changes is enough, even if the balance moves the other way: with the side going
// from 40 to 45 and the opponent from 30 to 60, this is true.
bool rose(const std::int16_t before[2], const std::int16_t after[2], int s, int o) {
  return after[s] > before[s] || after[o] < before[o];
}

}  // namespace

int IsPhrase2Valid(int phrase, const BoardEvalType& before, const BoardEvalType& after, std::uint8_t side,
                   const SequenceEvalType& seq) {
  // Stalemate rules out every phrase, as does a number outside the table.
  if (seq.stalemateFound || phrase < 0 || phrase >= kSummaryPhraseCount) return 0;
  const int s = evalIndex(side);
  const int o = 1 - s;
  // Compares changes, not totals: a side that lost 3 while the other lost 5 has held its material.
  // When it has not, phrases 2 and 3 are withheld, except for an even trade while ahead, and a
  // large enough loss is left to putLossRemark.
  const bool materialHeld = after.material[s] - before.material[s] >= after.material[o] - before.material[o];
  const bool sideIsWeaker = after.weakerSide == side;
  bool applies = false;
  switch (phrase) {
    case 0: applies = seq.mateFound; break;
    case 1: applies = after.insufficientMaterial; break;
    case 2:
      applies = seq.evenTradeWhileAhead || (materialHeld && (any(seq.lost[0]) || any(seq.lost[1])));
      break;
    case 3: applies = materialHeld && (any(seq.gained[0]) || any(seq.gained[1])); break;
    // Mobility and king pressure give way to phrases 7 to 10 once a bare king faces mating
    // material.
    case 4: applies = !after.matingMaterial && rose(before.mobility, after.mobility, s, o); break;
    case 5: applies = after.pawnCount[s] > 0 && rose(before.pawnScore, after.pawnScore, s, o); break;
    case 6: applies = !after.matingMaterial && rose(before.kingPressure, after.kingPressure, s, o); break;
    case 7:
      // The distance is measured from the centre, so a larger value means that the weaker king was
      // driven towards the edge. The weaker side has the opposite aim, and phrase 8 asks for a
      // smaller value of its own king.
      applies = after.matingMaterial && !sideIsWeaker && after.kingCentreDistance[o] > before.kingCentreDistance[o];
      break;
    case 8:
      applies = after.matingMaterial && sideIsWeaker && after.kingCentreDistance[s] < before.kingCentreDistance[s];
      break;
    case 9: applies = after.matingMaterial && sideIsWeaker && after.kingDistance > before.kingDistance; break;
    case 10: applies = after.matingMaterial && !sideIsWeaker && after.kingDistance < before.kingDistance; break;
    default: break;
  }
  return applies ? 1 : 0;
}

// Plays the line, evaluates both ends, looks for mate or stalemate, and only then selects phrases
// and writes them. Selection comes before writing because the intro of a sentence depends on how
// many there will be.
char* eBoardSummaryStr(const Board88Type& board, const CHESSMOVE* moves, int count, std::uint8_t side, int mode,
                       int introWords, std::int16_t most, int first, int last, int closing, char* out,
                       std::size_t capacity) {
  PhraseText text(out, capacity);
  Summary m{};
  m.side = side;
  m.mode = mode;
  m.s = evalIndex(side);
  m.o = 1 - m.s;
  const std::uint8_t firstPiece = count > 0 && moves && onBoard(moves[0].from) ? board[moves[0].from] : 0;
  // Without a piece on the first start square, or without moves, the side itself is taken to be
  // the one to move.
  const std::uint8_t firstMover = firstPiece ? firstPiece & kColourMask : side;
  std::vector<CHESSMOVE> played;
  m.end = board;
  const int n = annotation::replayLine(board, firstMover, moves, moves ? count : 0,
                                       [&](const CHESSMOVE& move, int, const Board88Type&) {
                                         // Only the moves handed to this visitor are played on
                                         // m.end and evaluated, so the summary speaks of those and
                                         // not of the whole input.
                                         played.push_back(move);
                                         return true;
                                       });
  // Taken by reference, so the records eMakeMove fills in stay in played for eEvaluateSequence.
  for (CHESSMOVE& move : played) eMakeMove(move, m.end);
  eEvaluateBoard(board, m.before);
  eEvaluateBoard(m.end, m.after);
  eEvaluateSequence(board, m.before, m.after, played.data(), n, side, m.seq);
  // After an odd number of moves the other colour is to move. With White starting and n = 3, Black
  // is to move; if Black is mated, White wins and movesToMate is (3 + 1) / 2 = 2.
  const std::uint8_t toMove = n % 2 ? firstMover ^ kColourMask : firstMover;
  if (eColorIsMated(m.end, toMove)) {
    m.seq.mateFound = 1;
    m.seq.movesToMate = static_cast<std::uint8_t>((n + 1) / 2);
    m.seq.winner = toMove ^ kColourMask;
  } else {
    m.seq.stalemateFound = static_cast<std::uint8_t>(eColorIsStaleMated(m.end, toMove));
  }

  // The range is clamped to the phrase table before it serves as an index. If it is empty, or most
  // is not positive, no sentence is written, but closing remarks still can be.
  if (first < 0) first = 0;
  if (last >= kSummaryPhraseCount) last = kSummaryPhraseCount - 1;
  bool holds[kSummaryPhraseCount] = {};
  bool taken[kSummaryPhraseCount] = {};
  int sentences = 0;
  if (last >= first && most > 0) {
    for (int p = first; p <= last; ++p) holds[p] = IsPhrase2Valid(p, m.before, m.after, side, m.seq);
    // The three arrays are shifted by the same amount, so with first = 4 entry 0 of each is phrase
    // 4 and the results land under their own phrase numbers in taken.
    sentences = eSelectPhrases(Phrase2Pattern + first, last - first + 1, most, holds + first, taken + first);
  }
  int k = 0;
  for (int p = first; p <= last; ++p) {
    if (!taken[p]) continue;
    ++k;
    putSentence(text, p, k, sentences, introWords != 0, m);
    // Spaces go only between sentences; putClosingRemarks adds its own when text precedes it.
    if (k < sentences) text.put(' ');
  }
  if (closing && !m.seq.stalemateFound) putClosingRemarks(text, m, sentences);
  return out;
}
