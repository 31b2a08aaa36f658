// Word-level phrase writers over the message unit.
#include "phrase_words.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "chess_rules.h"
#include "phrase_text.h"
#include "text_source.h"

using namespace board88;

namespace {

// Messages of the unit that these writers read.
constexpr unsigned kNumberWordMessage = 17;
constexpr unsigned kOrdinalWordMessage = 18;
constexpr unsigned kOrdinalSuffixMessage = 19;
constexpr unsigned kPieceNamePlainMessage = 20;
constexpr unsigned kPieceNameForm3Message = 21;
constexpr unsigned kPieceNameForm4Message = 22;
constexpr unsigned kPieceNameForm1Message = 23;
constexpr unsigned kPieceNameWhiteMessage = 24;
constexpr unsigned kPieceNameBlackMessage = 25;
constexpr unsigned kLocatingWordMessage = 32;
constexpr unsigned kConjunctionMessage = 34;
constexpr unsigned kPiecesWonMessage = 52;
constexpr unsigned kPiecesGivenMessage = 53;
constexpr unsigned kExchangeForBishopMessage = 54;
constexpr unsigned kExchangeForKnightMessage = 55;
constexpr unsigned kPieceListEntryMessage = 56;
constexpr unsigned kSimplifiedWhileAheadMessage = 98;
constexpr unsigned kSquareNameMessage = 105;
constexpr unsigned kNoMaterialChangeMessage = 140;
constexpr unsigned kListSeparatorMessage = 186;

// Hundreds part of the second selector of the piece messages: 100 while the sentence goes on, 200
// where the phrase ends it. The lower digits carry the kind and number, or the side.
constexpr int kPhraseContinues = 100;
constexpr int kPhraseEndsSentence = 200;

bool histogramEmpty(const std::uint8_t histogram[6]) { return eCountNZHistogram(histogram) == 0; }

// Form 2 alone depends on the piece's colour; a form outside 1 to 4 gets the plain name.
unsigned pieceNameMessage(int form, std::uint8_t piece) {
  switch (form) {
    case 1: return kPieceNameForm1Message;
    case 2: return (piece & kColourMask) == kWhite ? kPieceNameWhiteMessage : kPieceNameBlackMessage;
    case 3: return kPieceNameForm3Message;
    case 4: return kPieceNameForm4Message;
    default: return kPieceNamePlainMessage;
  }
}

// A message used as a format with one text put into it.
void putMessageWith(PhraseText& text, unsigned id, int selector1, int selector2, const char* inserted) {
  // The message is fetched first and filled in afterwards, and putFormatted copies the inserted
  // text without scanning it, so a "%" inside it stays as it is.
  char format[kMessageTextSize];
  eGetMessage(id, selector1, selector2, format, sizeof format);
  text.putFormatted(format, {inserted});
}

// Expects steps in rising order, as the largest is tested first. A limit itself still belongs to
// the lower level: with steps 10, 30 and 60, a difference of 30 gives level 1 and 31 gives level
// 2.
int levelOf(int difference, const TermSteps& steps) {
  if (difference > steps.large) return 3;
  if (difference > steps.clear) return 2;
  return difference > steps.slight ? 1 : 0;
}

}  // namespace

// Writes what stands before item, counted from 1, so it is called ahead of each entry. In a list
// of three, the second entry gets the plain separator, and the third gets the separator's other
// variant, the conjunction and a space.
char* eListPunctuation(int item, int count, int leadingSpace, int conjunction, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  if (item < count) {
    if (item > 1) text.putMessage(kListSeparatorMessage, 0, 0);
    else if (leadingSpace) text.put(' ');
  } else if (count > 1) {
    // With just two items no separator is used: a space, the conjunction and a space join them.
    if (count > 2) text.putMessage(kListSeparatorMessage, 0, 1);
    else text.put(' ');
    text.putMessage(kConjunctionMessage, conjunction, 0);
    text.put(' ');
  } else if (leadingSpace) {
    text.put(' ');
  }
  return out;
}

char* eOrdinalStr(int count, int kindSelector, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  text.putMessage(kNumberWordMessage, count, kindSelector);
  // A count for which the message unit gives no word is written in digits.
  if (text.empty()) text.putNumber(count);
  return out;
}

char* eNthStr(int n, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  text.putMessage(kOrdinalWordMessage, n, 0);
  // A complete ordinal word wins; otherwise the number is written in digits with a suffix.
  if (!text.empty()) return out;
  text.putNumber(n);
  // The last digit alone chooses the suffix, so 23 asks for the one of 3.
  text.putMessage(kOrdinalSuffixMessage, n % 10, 0);
  return out;
}

char* ePieceName(std::uint8_t piece, int square, const std::uint8_t histogram[6], int form, int grammarCase, int last,
                 char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  const int kind = piece & kKindMask;
  // The histogram has six entries, indexed by kind; a kind beyond kPawn is counted as 0 instead of
  // being read past its end.
  const int countOfKind = kind <= kPawn ? histogram[kind] : 0;
  // The first selector packs two values: kind 3 in case 2 gives 23. The second is 2, the closing
  // variant, only when last is set and the histogram holds exactly one piece of the kind.
  text.putMessage(pieceNameMessage(form, piece), kind + 10 * grammarCase, last && countOfKind == 1 ? 2 : 1);
  // With two or more pieces of the kind the name alone is ambiguous, so the square follows, and
  // the closing variant moves from the name to the square.
  if (countOfKind >= 2) {
    text.put(' ');
    text.putMessage(kLocatingWordMessage, 0, 1);
    text.put(' ');
    text.putMessage(kSquareNameMessage, square, last ? 2 : 1);
  }
  return out;
}

// Changes text: it is cut at its first backslash, even when the letter after it is not a known
// case, so the mark never reaches the output.
int eGetGrammarCase(char* text) {
  char* mark = std::strchr(text, '\\');
  if (!mark) return kCaseNone;
  const char letter = mark[1];
  *mark = '\0';
  switch (letter) {
    case 'D': return kCaseDative;
    case 'G': return kCaseGenitive;
    case 'A': return kCaseAccusative;
    default: return kCaseNone;
  }
}

int eWhereIsPctS(const char* text) {
  const char* placeholder = std::strstr(text, "%s");
  if (!placeholder) return kPctSAbsent;
  // Tested before the end, so a text that is nothing but "%s" counts as kPctSAtStart.
  if (placeholder == text) return kPctSAtStart;
  return placeholder[2] == '\0' ? kPctSAtEnd : kPctSInside;
}

MessageFormat::MessageFormat(unsigned id, int selector1, int selector2) {
  eGetMessage(id, selector1, selector2, text, sizeof text);
  // The case mark has to go before the placeholder is located: in "x %s\G" the "%s" would
  // otherwise count as inside the text instead of at its end.
  grammarCase = eGetGrammarCase(text);
  placeholder = eWhereIsPctS(text);
}

namespace {
// A list of pieces, one entry a kind with its count, in the entries' order;
// with last, the last entry ends the sentence.
void putPieceList(PhraseText& text, const std::vector<std::pair<int, int>>& entries, int context, int last) {
  const int kinds = static_cast<int>(entries.size());
  for (int entry = 1; entry <= kinds; ++entry) {
    const auto [kind, count] = entries[static_cast<std::size_t>(entry - 1)];
    // The punctuation is written straight into the end of the text, ahead of the entry it
    // introduces.
    text.call(eListPunctuation, entry, kinds, 0, kConjunctionPieceList);
    char numberWord[kMessageTextSize];
    // The number word is fetched with the kind as its selector, so the message unit can make it
    // agree with the piece.
    eOrdinalStr(count, kind, numberWord, sizeof numberWord);
    const int ending = last && entry == kinds ? kPhraseEndsSentence : kPhraseContinues;
    // The second selector packs ending, number and kind: a single piece of kind 3 closing the
    // sentence gives 200 + 3 + 10 = 213, and two of them in mid-sentence give 103.
    putMessageWith(text, kPieceListEntryMessage, context, ending + kind + (count == 1 ? 10 : 0), numberWord);
  }
}
}  // namespace

char* eHistogramStr(const std::uint8_t histogram[6], int context, int last, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  std::vector<std::pair<int, int>> entries;
  // Absent kinds are left out beforehand, because the punctuation depends on the number of entries
  // really written.
  for (int kind = kKing; kind <= kPawn; ++kind)
    if (histogram[kind]) entries.emplace_back(kind, histogram[kind]);
  putPieceList(text, entries, context, last);
  return out;
}

char* eKindListStr(const std::uint8_t* kinds, int count, int context, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  std::vector<std::pair<int, int>> entries;
  for (int i = 0; i < count; ++i) {
    const int kind = kinds[i] & kKindMask;
    // Repeats are added to the first entry of their kind, so the order of first appearance is
    // kept: kinds 3, 4, 3 give two of kind 3, then one of kind 4.
    const auto same =
        std::find_if(entries.begin(), entries.end(), [kind](const auto& entry) { return entry.first == kind; });
    if (same != entries.end()) ++same->second;
    else entries.emplace_back(kind, 1);
  }
  // A list built from kinds never closes a sentence.
  putPieceList(text, entries, context, 0);
  return out;
}

char* eMaterialDeltaStr(const Board88Type&, const std::uint8_t sideLosses[6], const std::uint8_t opponentLosses[6],
                        int simplified, std::uint8_t colour, int mode, int wonListContext, int givenListContext,
                        int wonMessageContext, int givenMessageContext, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  // With no loss on either side the fixed message is the whole text, and simplified has no effect.
  if (histogramEmpty(sideLosses) && histogramEmpty(opponentLosses)) {
    text.putMessage(kNoMaterialChangeMessage, 0, 0);
    return out;
  }
  // In advice mode the messages are selected with 0 in place of the colour.
  const int side = mode == kModeAdvice ? 0 : colour;
  const bool opponentLostOneRook = eCountNZHistogram(opponentLosses) == 1 && opponentLosses[kRook] == 1;
  const bool sideLostOneMinor =
      eCountNZHistogram(sideLosses) == 1 && (sideLosses[kBishop] == 1 || sideLosses[kKnight] == 1);
  char list[kMessageTextSize];
  // One rook against one bishop or knight, with nothing else lost, gets a message of its own
  // instead of two piece lists.
  if (opponentLostOneRook && sideLostOneMinor) {
    text.putMessage(sideLosses[kBishop] ? kExchangeForBishopMessage : kExchangeForKnightMessage, wonMessageContext,
                    side);
  } else if (!histogramEmpty(opponentLosses)) {
    const bool sideLost = !histogramEmpty(sideLosses);
    // The list of pieces won may close the sentence only when neither the pieces given nor the
    // simplification clause comes after it.
    eHistogramStr(opponentLosses, wonListContext, !sideLost && !simplified, list, sizeof list);
    putMessageWith(text, kPiecesWonMessage, wonMessageContext, kPhraseContinues + side, list);
    if (sideLost) {
      text.put(' ');
      eHistogramStr(sideLosses, givenListContext, !simplified, list, sizeof list);
      putMessageWith(text, kPiecesGivenMessage, givenMessageContext, kPhraseEndsSentence + side, list);
    }
  } else {
    eHistogramStr(sideLosses, givenListContext, !simplified, list, sizeof list);
    putMessageWith(text, kPiecesGivenMessage, givenMessageContext, kPhraseEndsSentence + side, list);
  }
  if (simplified) {
    text.put(", ");
    text.putMessage(kSimplifiedWhileAheadMessage, side, 0);
  }
  return out;
}

char* GenericDeltaStr(std::int16_t sideBefore, std::int16_t sideAfter, std::int16_t opponentBefore,
                      std::int16_t opponentAfter, std::uint8_t colour, int mode, unsigned riseMessage,
                      unsigned fallMessage, const char* sidePrefix, const char* opponentPrefix, TermSteps steps,
                      char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  // Only a rise for the side and a fall for the opponent are put into words; when neither happened
  // the text stays empty.
  const bool sideRose = sideAfter > sideBefore;
  const bool opponentFell = opponentAfter < opponentBefore;
  const int side = mode == kModeAdvice ? 0 : colour;
  if (sideRose) {
    text.put(sidePrefix);
    // The subtraction is done in int, so even the widest 16-bit difference, 65535, does not
    // overflow.
    const int level = levelOf(sideAfter - sideBefore, steps);
    // The tens digit tells whether the opponent's clause follows (10) or not (20), and the units
    // hold the level: a level 2 rise with a clause after it gives 12.
    text.putMessage(riseMessage, side, (opponentFell ? 10 : 20) + level);
    if (!opponentFell) return out;
    text.put(", ");
    text.put(opponentPrefix);
    text.putMessage(kConjunctionMessage, kConjunctionTermClauses, 0);
    text.put(' ');
  } else if (!opponentFell) {
    return out;
  }
  text.put(opponentPrefix);
  // Before minus after makes the fall a positive difference, as levelOf expects; the tens are
  // fixed at 20 because no clause comes after this one.
  text.putMessage(fallMessage, colour ^ kColourMask, 20 + levelOf(opponentBefore - opponentAfter, steps));
  return out;
}
