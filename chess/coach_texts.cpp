// The coach's move lines and their cache.
#include "coach_texts.h"

#include <algorithm>
#include <array>
#include <string>

#include "annotation_internal.h"
#include "board_attributes.h"
#include "book_reader.h"
#include "chess_rules.h"
#include "move_notation.h"
#include "nla_globals.h"
#include "phrase_text.h"
#include "phrase_words.h"
#include "text_source.h"

using namespace board88;

namespace {

// The context of message 56 in which the coach's lists name their pieces.
constexpr int kCoachListContext = 13;
constexpr unsigned kUnnamedBookMoveMessage = 134;
// The numbers from here on are the results of explain. Its order of tests decides which one is
// used, not their numeric order: 180 is tried before 158.
constexpr unsigned kMatesMessage = 155;
constexpr unsigned kStalematesMessage = 156;
constexpr unsigned kThreatensMateMessage = 157;
constexpr unsigned kCheckMessage = 158;
constexpr unsigned kDiscoveredCheckMessage = 159;
constexpr unsigned kCheckAnsweringCheckMessage = 160;
constexpr unsigned kEscapedToDefendedMessage = 161;
constexpr unsigned kEscapedToSafetyMessage = 162;
constexpr unsigned kRescuesMessage = 163;
constexpr unsigned kPinsMessage = 164;
constexpr unsigned kHalfPinsMessage = 165;
constexpr unsigned kSkewersMessage = 166;
constexpr unsigned kUnpinsMessage = 167;
constexpr unsigned kTrapsMessage = 168;
constexpr unsigned kBlockadesMessage = 169;
constexpr unsigned kPassedPawnMessage = 170;
constexpr unsigned kPromotionThreatMessage = 171;
constexpr unsigned kPromotionThreatRemovedMessage = 172;
constexpr unsigned kOpenFileMessage = 173;
constexpr unsigned kEnablesCastlingMessage = 174;
constexpr unsigned kPreventsCastlingMessage = 175;
constexpr unsigned kIsolatesMessage = 176;
constexpr unsigned kRookBehindPassedPawnMessage = 177;
constexpr unsigned kFianchettoMessage = 178;
constexpr unsigned kEnPassantMessage = 179;
constexpr unsigned kThreatensMessage = 180;

// Cache entries are addressed by move index, so this must not be smaller than kMoveListCapacity.
constexpr int kCoachCacheSize = 512;

// One prepared position with its legal moves and the lines built for them. The board, moves, total
// and attr belong together: move indexes handed out by this file mean nothing after the position
// changes.
struct CoachState {
  Board88Type board{};
  std::uint8_t side = kWhite;
  // Only the first total records are meaningful.
  CHESSMOVE moves[kMoveListCapacity];
  std::uint16_t total = 0;
  BoardAttrType attr{};
  BoardAttrType after{};
  std::array<std::string, kCoachCacheSize> lines;
  // Tells whether the line of the same index has been built; both arrays are reset together.
  std::array<bool, kCoachCacheSize> made{};
};

// One state is shared by all callers and created on first use, so preparing a new position
// replaces the old one for everybody.
CoachState& coach() {
  static CoachState state;
  return state;
}

// What the explanation of a move says: a message, and the pieces it lists.
struct Explanation {
  unsigned message = 0;  // 0: none
  int selector1 = 0;
  int selector2 = 0;
  int listed = 0;
  // Points into the MoveAttrType given to explain, which must outlive this value. Null means that
  // the message lists no pieces.
  const std::uint8_t* squares = nullptr;
};

Explanation listing(unsigned message, int count, const std::uint8_t* squares, int selector1 = 0, int selector2 = 0) {
  return {message, selector1, selector2, count, squares};
}

// The first case of the fixed order that holds for the move.
Explanation explain(const MoveAttrType& a, const CHESSMOVE& move, int movingKind) {
  // The order is a ranking, and the first match hides all later ones. A checking move that
  // threatens two pieces is explained by the threats, while one that threatens a single piece is
  // explained by the check, since the single threat is tested further down.
  if (a.mates) return {kMatesMessage};
  if (a.stalemates) return {kStalematesMessage};
  if (a.threatensMate) return {kThreatensMateMessage};
  if (a.threatTargetCount >= 2)
    return listing(kThreatensMessage, a.threatTargetCount, a.threatTarget, a.threatTargetCount, 1);
  if (a.enemySkeweredCount) return listing(kSkewersMessage, a.enemySkeweredCount, a.enemySkewered);
  if (move.flags & moveflags::kCheck)
    return {a.checkAnsweredByCheck ? kCheckAnsweringCheckMessage
            : a.discoveredCheck    ? kDiscoveredCheckMessage
                                   : kCheckMessage};
  if (a.enemyTrappedCount) return listing(kTrapsMessage, a.enemyTrappedCount, a.enemyTrapped);
  if (a.enemyPinnedCount) return listing(kPinsMessage, a.enemyPinnedCount, a.enemyPinned);
  if (a.enemyHalfPinnedCount) return listing(kHalfPinsMessage, a.enemyHalfPinnedCount, a.enemyHalfPinned);
  if (a.threatTargetCount == 1) return listing(kThreatensMessage, 1, a.threatTarget, 1, a.threatTargetHits[0]);
  if (a.ownUnpinnedCount) return listing(kUnpinsMessage, a.ownUnpinnedCount, a.ownUnpinned);
  if (a.rescuedCount) return listing(kRescuesMessage, a.rescuedCount, a.rescued);
  if (a.escapedToDefended) return {kEscapedToDefendedMessage};
  if (a.escapedToSafety) return {kEscapedToSafetyMessage, movingKind};
  if (a.newPromotionThreat != kNoSquare) return {kPromotionThreatMessage};
  // The selector is 0 for exactly one pawn and 1 for several; the isolated pawns below follow the
  // same pattern.
  if (a.ownNewPassedCount) return {kPassedPawnMessage, a.ownNewPassedCount > 1 ? 1 : 0};
  if (a.enemyNewIsolatedCount) return {kIsolatesMessage, a.enemyNewIsolatedCount > 1 ? 1 : 0};
  if (a.promotionThreatRemoved != kNoSquare) return {kPromotionThreatRemovedMessage};
  if (a.takesOnlyOpenFile) return {kOpenFileMessage};
  if (a.blockadedPawn != kNoSquare) return {kBlockadesMessage};
  if (a.rookBehindPassedPawn != kNoSquare) return {kRookBehindPassedPawnMessage};
  if (a.enablesCastleKingSide || a.enablesCastleQueenSide) return {kEnablesCastlingMessage};
  if (a.preventsCastleKingSide || a.preventsCastleQueenSide) return {kPreventsCastlingMessage};
  if (a.fianchetto) return {kFianchettoMessage};
  if (move.flags & moveflags::kEnPassant) return {kEnPassantMessage};
  return {};
}

void putExplanation(PhraseText& text, const CoachState& state, const CHESSMOVE& move) {
  MoveAttrType attr = ZeroMoveAttr;
  BoardAttrType after;
  eCalcMoveAttr(state.board, move, state.attr, after, attr);
  // Read from the board before the move, so a promoting pawn still counts as a pawn.
  const int movingKind = state.board[move.from] & kKindMask;
  eSelectMessageUnit(eMessageUnitName);
  const Explanation explanation = explain(attr, move, movingKind);
  // With no matching case the text stays empty, and the finished line holds the notation and a tab
  // alone.
  if (!explanation.message) return;
  if (!explanation.squares) return text.putMessage(explanation.message, explanation.selector1, explanation.selector2);
  // Each kind once, with its count: "the two pawns and the bishop".
  std::uint8_t pieces[kMoveAttrListSize];
  const int listed = std::min<int>(explanation.listed, kMoveAttrListSize);
  // The squares are looked up on the board before the move, so a captured or moved piece is still
  // found where it stood.
  for (int k = 0; k < listed; ++k) pieces[k] = state.board[explanation.squares[k]];
  char listText[kMessageTextSize];
  eKindListStr(pieces, listed, kCoachListContext, listText, sizeof listText);
  // The message text serves as a format that takes the piece list as its argument.
  const MessageFormat format(explanation.message, explanation.selector1, explanation.selector2);
  text.putFormatted(format.text, {listText});
}

// The book's name of the game's line continued by move, when the main book
// holds that line.
void putBookName(PhraseText& text, const CHESSMOVE* moves, int count, const CHESSMOVE& move) {
  // Lines longer than the book can hold are never in it.
  if (count < 0 || count + 1 > kBookSequenceLimit || (count > 0 && !moves)) return;
  CHESSMOVE sequence[kBookSequenceLimit];
  for (int i = 0; i < count; ++i) sequence[i] = moves[i];
  // The move goes after the count moves already played. The check above leaves room for it, as
  // count + 1 is at most kBookSequenceLimit.
  sequence[count] = move;
  std::string name;
  std::string code;
  {
    // The block ends the life of mainBook right after the lookup, on the early return as well,
    // before any text is put.
    const annotation::ActiveBookSlot mainBook(annotation::kMainBookSlot);
    if (!eIsSequenceInBook(sequence, count + 1, nullptr, &name, &code)) return;
  }
  // A line found without a name gets the general message even if it has a code. With both, code
  // "B20" and name "Sicilian Defence" become "B20 Sicilian Defence".
  if (name.empty()) return text.putMessage(kUnnamedBookMoveMessage, 0, 0);
  if (!code.empty()) name = code + " " + name;
  text.put(name.c_str());
}

bool fileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool rankDigit(char c) { return c >= '1' && c <= '8'; }
// Row 0 is rank 8, so ranks count downwards: e2 becomes squareAt(6, 4).
int squareOf(char file, char rank) { return squareAt('8' - rank, file - 'a'); }

// The promotion kind a fifth character asks for; -1 for none.
int promotionKindOf(char c) {
  switch (c) {
    // A tab, a space or the end of the text means that no piece was named, and the queen is
    // assumed.
    case 'Q': case 'q': case '\t': case ' ': case '\0': return kQueen;
    case 'R': case 'r': return kRook;
    case 'B': case 'b': return kBishop;
    case 'N': case 'n': return kKnight;
    default: return -1;
  }
}

}  // namespace

// This must run before the other two entry points can give a result: until then total is 0 and no
// move is found.
void eGetReadyForCoaching(const Board88Type& board, std::uint8_t side) {
  CoachState& state = coach();
  // Swapping with an empty string releases the old line's memory, which clearing it need not do.
  for (std::string& line : state.lines) std::string().swap(line);
  state.made.fill(false);
  eGenerateOnlyLegalMoves(board, state.moves, state.total, side);
  state.board = board;
  eCalcPositionAttr(board, side, state.attr);
  eRefreshAttrForMoves(board, side, state.attr);
  state.side = side;
}

int eCoachGetLegalMoveIndexFromDBString(const char* text) {
  if (!text) return -1;
  // The checks stop at the first unfit character, the terminator included, so a short text is not
  // read past its end. Letters must be lower case.
  for (int i = 0; i < 4; i += 2)
    if (!fileLetter(text[i]) || !rankDigit(text[i + 1])) return -1;
  const int from = squareOf(text[0], text[1]);
  const int to = squareOf(text[2], text[3]);
  const CoachState& state = coach();
  for (int i = 0; i < state.total; ++i) {
    const CHESSMOVE& move = state.moves[i];
    if (move.from != from || move.to != to) continue;
    // An ordinary move matches by its squares alone, and whatever follows them is ignored. A
    // promotion has one record per kind, so "e7e8n" must pass over the others to reach the knight;
    // an unknown letter matches none.
    if (!(move.flags & moveflags::kPromotion)) return i;
    if ((move.flags & moveflags::kPromotionKindMask) == promotionKindOf(text[4])) return i;
  }
  return -1;
}

char* eGetCoachingForMove(int index, const CHESSMOVE* moves, int count, int useBook, int notation, char* out,
                          std::size_t capacity) {
  CoachState& state = coach();
  // An index outside the prepared list gives an empty text.
  if (index < 0 || index >= state.total) return eCopyTextCut("", out, capacity);
  std::string& cached = state.lines[static_cast<std::size_t>(index)];
  // The index is the whole key of the cache. The notation, book choice and game line of the first
  // request for a move shape its text until eGetReadyForCoaching runs again.
  if (!state.made[static_cast<std::size_t>(index)]) {
    const CHESSMOVE& move = state.moves[index];
    char explanation[kCoachExplanationSize];
    PhraseText text(explanation, sizeof explanation);
    if (useBook) putBookName(text, moves, count, move);
    // The book's name takes the place of an explanation, which is worked out only if the book put
    // nothing.
    if (text.empty()) putExplanation(text, state, move);
    if (text.truncated()) eDropOpenCommand(explanation);
    // The notation must be brought into range here, because it indexes DefaultPunctuation below.
    if (notation < 0 || notation >= kNotationKindCount) notation = kShortAlgebraic;
    char notated[kMoveTextSize];
    eNotateSingleMove(state.board, state.moves, state.total, index, notation, DefaultPunctuation[notation], notated);
    cached = std::string(notated) + "\t" + explanation;
    eDeBrace(cached.data());
    // eDeBrace edits the characters in place and cannot change the string's own length, so the
    // string is cut at the first terminator afterwards.
    cached.resize(std::char_traits<char>::length(cached.c_str()));
    state.made[static_cast<std::size_t>(index)] = true;
  }
  // Callers receive a copy in their own buffer, cut to capacity, so they hold no pointer into the
  // cache.
  return eCopyTextCut(cached.c_str(), out, capacity);
}
