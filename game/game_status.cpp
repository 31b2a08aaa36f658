/*
 * Judges chess positions and games and turns the verdicts into codes, texts and status bar lines.
 * gameStatus is the centre: it asks for legal moves first, then mating material, then the draw
 * rules, and returns a code that gameStatusResult and gameStatusMessage can interpret. The draw
 * rules read the moves up to the tree's cursor and take them back on a copy of the board, so the
 * game's board must stand at that cursor. The material and legality tests share one count of the
 * men. Quick and typed entry each choose from a freshly generated list of legal moves.
 */
#include "game_status.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "chess_rules.h"
#include "game_services.h"
#include "move_text_reading.h"
#include "game_moves.h"
#include "move_tree.h"
#include "book_reader.h"

namespace {

using namespace board88;

constexpr std::uint8_t kOtherSide = kColourMask;
constexpr int kShortRulePlies = 40;
constexpr int kFiftyMovePlies = 100;
constexpr int kReturnKey = 13;
constexpr std::uint32_t kOrdinaryRoomGame = 0x100;  // game flag

// String resources of the status texts.
constexpr int kCheckText = 127;
constexpr int kMateAnnouncementText = 202;
// 203 to 205 are also what gameStatusMessage works out for codes 1 to 3 (202 + code), so
// renumbering these strings means changing both places.
constexpr int kWhiteMatedText = 203;
constexpr int kBlackMatedText = 204;
constexpr int kStalemateText = 205;
constexpr int kMentorPrefixText = 286;
constexpr int kWhiteEnginePrefixText = 294;
constexpr int kBlackEnginePrefixText = 295;

// Engine scores beyond this announce a mate.
constexpr int kMateScore = 9099;
constexpr int kOpeningNameCapacity = 508;
constexpr int kOpeningLineCapacity = 512;

bool isCapture(const CHESSMOVE& move) { return (move.flags & moveflags::kCapture) != 0; }

// The moves from the start position to the tree's cursor.
std::vector<CHESSMOVE*> pathToCursor(_LLIST* list) {
  if (list == nullptr) return {};
  std::vector<CHESSMOVE*> line(static_cast<std::size_t>(MLgetCurrentLine(list, nullptr, 0)));
  MLgetCurrentLine(list, line.data(), static_cast<int>(line.size()));
  // The line is cut to the moves already made. A negative index counts as 0, since as a size_t it
  // would be huge, and the minimum keeps resize from adding null pointers that callers would
  // dereference.
  line.resize(std::min<std::size_t>(line.size(), static_cast<std::size_t>(std::max(0, MLgetCurMoveIndex(list)))));
  return line;
}

// Whether the position after `made` moves of the path occurred three times:
// earlier positions with the same side to move are compared by placement
// signature and by the castling rights in force before the move that
// followed them, back to the first capture (whose position still counts)
// or to the start position, which counts too.
bool threefoldAfter(const tag_GAME& game, const std::vector<CHESSMOVE*>& path, std::size_t made) {
  if (made == 0) return false;
  const CHESSMOVE& current = *path[made - 1];
  // The position itself is the first occurrence. After Nf3 Nf6 Ng1 Ng8 played twice from the
  // initial position, made is 8; j = 4 and j = 0 match, which gives 3.
  int occurrences = 1;
  std::size_t j = made - 1;  // moves made in the earlier position looked at
  for (;; --j) {
    const bool sameSide = (made - j) % 2 == 0;
    const std::uint8_t rightsThen = path[j]->prevCastling;  // in force after j moves
    // A move carries the signature of the position after it. No move led to the start position, so
    // its signature is worked out from startBoard.
    const std::uint32_t signatureThen = j > 0 ? path[j - 1]->repSignature : eRepeatSignature(game.startBoard);
    if (sameSide && signatureThen == current.repSignature && rightsThen == current.prevCastling) ++occurrences;
    // Tested after the count, because the position right after a capture can recur while those
    // before it cannot.
    if (j == 0 || isCapture(*path[j - 1])) break;
  }
  return occurrences >= 3;
}

int legalMoveCount(const Board88Type& board, std::uint8_t side) {
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, list, count, side);
  return count;
}

// Works from the parity of the cursor index, not from game.side. With White starting, index 3
// gives Black; index 0 or a negative one gives the starting side.
std::uint8_t sideToMove(const tag_GAME& game) {
  const int index = MLgetCurMoveIndex(game.moveList);
  return index > 0 && index % 2 == 1 ? static_cast<std::uint8_t>(game.startSide ^ kOtherSide) : game.startSide;
}

// Men by colour (0 white, 1 black) and kind, and bishops by colour and
// square shade.
struct MenCount {
  std::array<std::array<int, 6>, 2> kinds{};
  std::array<std::array<int, 2>, 2> bishopsOnShade{};
  std::array<int, 2> men{};
  // Has a meaning just for a colour with a bishop; with several, it is the shade of the last one
  // counted.
  std::array<int, 2> lastBishopShade{};
  bool pawnOnRow[8] = {};
};

int colourIndex(std::uint8_t piece) {
  switch (piece & kColourMask) {
    case kWhite: return 0;
    case kBlack: return 1;
    default: return -1;
  }
}

MenCount countMen(const Board88Type& board) {
  MenCount count;
  for (int square = 0; square < 128; ++square) {
    const std::uint8_t piece = board[square];
    const int colour = colourIndex(piece);
    const int kind = piece & kKindMask;
    // Cells outside the board must not count as men, whatever they hold. A cell with neither
    // colour has index -1 and is skipped before it could index the arrays.
    if (!onBoard(square) || colour < 0 || kind > kPawn) continue;
    ++count.kinds[colour][kind];
    ++count.men[colour];
    if (kind == kPawn) count.pawnOnRow[rowOf(square)] = true;
    if (kind == kBishop) {
      // A step along a file or row changes the sum by one, so its parity tells the shades apart:
      // file 2 on row 0 gives 0, file 5 gives 1.
      const int shade = (fileOf(square) + rowOf(square)) & 1;
      ++count.bishopsOnShade[colour][shade];
      count.lastBishopShade[colour] = shade;
    }
  }
  return count;
}

// True when the colour's bishops stand on one shade in numbers that
// promotions cannot give.
bool tooManyBishopsOnOneShade(const MenCount& count, int colour) {
  for (int shade : {0, 1}) {
    const int bishops = count.bishopsOnShade[colour][shade];
    // Nine is the most one shade can hold: one bishop of the initial set and eight promoted pawns.
    // With all eight pawns still there nothing was promoted, so a second bishop on a shade is
    // impossible.
    if (bishops > 9 || (count.kinds[colour][kPawn] == 8 && bishops >= 2)) return true;
  }
  return false;
}

// True when the colour's pieces beyond the initial set need more promotions
// than it has pawns missing.
bool tooManyPromotions(const std::array<int, 6>& kinds) {
  // Each extra piece uses up one missing pawn. Six pawns, two queens and three knights give 2 - 1
  // - 1 = 0, still possible; a third rook makes it -1. More than eight pawns start below 0.
  int missingPawns = 8 - kinds[kPawn];
  missingPawns -= std::max(0, kinds[kQueen] - 1);
  for (int kind : {kRook, kBishop, kKnight}) missingPawns -= std::max(0, kinds[kind] - 2);
  return missingPawns < 0;
}

// One move of a pawn's four promotions counts, the queen's.
bool countsForQuickEntry(const CHESSMOVE& move) {
  // A pawn's four promotions on one square share origin and destination, so without this filter
  // they would look ambiguous and none could be picked.
  return !(move.flags & moveflags::kPromotion) || (move.flags & moveflags::kPromotionKindMask) == kQueen;
}

template <class Matches>
int singleQuickEntryMove(const CHESSMOVE* list, int count, Matches matches) {
  int found = -1;
  int matchCount = 0;
  for (int i = 0; i < count; ++i) {
    if (!countsForQuickEntry(list[i]) || !matches(list[i])) continue;
    if (matchCount++ == 0) found = i;
  }
  return matchCount == 1 ? found : -1;
}

void copyToBuffer(const std::string& text, char* buffer, std::size_t capacity) {
  // One byte is kept for the terminator. A capacity of 0 would wrap around here, so callers must
  // turn it away first.
  const std::size_t size = std::min(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), size);
  buffer[size] = '\0';
}

// A resource text with its first "%s" and first "%d" filled in. The text
// is never handed to printf, so whatever it holds cannot misuse the
// arguments.
std::string fillTemplate(std::string text, const std::string& separator, int number) {
  if (const auto s = text.find("%s"); s != std::string::npos) text.replace(s, 2, separator);
  if (const auto d = text.find("%d"); d != std::string::npos) text.replace(d, 2, std::to_string(number));
  return text;
}

// Check, mate or stalemate of the side to move; empty when none.
std::string checkAnnouncement(const tag_GAME& game) {
  GameServices& services = gameServices();
  // Without a legal move, this decides between mate and stalemate; with one, between check and no
  // text.
  const bool attacked = eKingInDanger(game.board, game.side) != 0;
  if (eHasLegalMove(game.board, game.side)) return attacked ? services.stringResource(kCheckText) : "";
  if (!attacked) return services.stringResource(kStalemateText);
  return services.stringResource(game.side == kWhite ? kWhiteMatedText : kBlackMatedText);
}

// The mate that the engine of the player who has just moved announces.
void appendMateAnnouncement(const tag_GAME& game, std::string& text) {
  const bool whiteMoved = game.side != kWhite;
  const tag_PLAYER& mover = whiteMoved ? game.white : game.black;
  if (!gameEngineIsMontrel(&mover) || mover.lastPost.ply <= 0) return;
  // Posted scores count in White's favour; negating Black's makes a high number good for the mover
  // in both cases.
  const int score = whiteMoved ? mover.lastPost.score : -mover.lastPost.score;
  if (score <= kMateScore) return;
  // Halving the distance to 10000 turns plies into moves: 9999 gives 0 + 1 = 1, 9996 gives 2 + 1 =
  // 3. Scores from 10002 up give 0 or less and are dropped.
  const int moves = (10000 - score) / 2 + 1;
  if (moves <= 0) return;
  text += fillTemplate(gameServices().stringResource(kMateAnnouncementText), text.empty() ? "" : " ", moves);
}

// The name of the opening of the game's main line.
std::string openingName(tag_GAME* game) {
  std::vector<CHESSMOVE> line(kOpeningLineCapacity);
  int count = 0;
  int currentIndex = 0;
  if (!gameMoveListArrayCopy(game, line.data(), kOpeningLineCapacity, &count, &currentIndex)) return {};
  char name[kOpeningNameCapacity + 1] = {};
  if (!eGetOpenVarNameString(line.data(), count, name, sizeof name)) return {};
  // A book move without a name gives a blank.
  const std::string text = name;
  return text.find_first_not_of(' ') == std::string::npos ? std::string() : text;
}

}  // namespace

int gameStatus(tag_GAME* game) {
  if (game == nullptr) return gamestatus::kNullGame;
  const std::uint8_t side = sideToMove(*game);
  // Mate and stalemate come first, so a mating move that also completes 100 plies is still a mate.
  if (!eHasLegalMove(game->board, side)) {
    // With no legal move left, a king in danger belongs to the side to move, so finding it also
    // tells who is mated.
    if (eKingInDanger(game->board, kWhite)) return gamestatus::kWhiteMated;
    if (eKingInDanger(game->board, kBlack)) return gamestatus::kBlackMated;
    return gamestatus::kStalemate;
  }
  if (gameStatusMaterialAnalysis(&game->board) > material::kMatingMaterial) return gamestatus::kInsufficientMaterial;
  switch (gameStatusDrawCheck(game, 0)) {
    case drawcheck::kFiftyMoves: return gamestatus::kFiftyMoveRule;
    case drawcheck::kRepetition: return gamestatus::kThreefoldRepetition;
    case drawcheck::kShortRule: return gamestatus::kShortRuleDraw;
    default: return gamestatus::kInProgress;
  }
}

bool gameStatusGameOver(tag_GAME* game) {
  if (game == nullptr) return true;
  // A recorded result ends the game whatever the board shows, as after a resignation; the position
  // is judged afresh just when none is recorded.
  return game->result != gamestatus::kInProgress || gameStatus(game) != gamestatus::kInProgress;
}

int gameStatusDrawCheck(tag_GAME* game, int shortRule) {
  if (game == nullptr) return drawcheck::kNone;
  const std::vector<CHESSMOVE*> path = pathToCursor(game->moveList);
  // Moves are taken back here newest first, which works only if game->board is the position at the
  // cursor.
  Board88Type board = game->board;
  int plies = 1;
  for (std::size_t made = path.size(); made > 0; --made, ++plies) {
    const CHESSMOVE& move = *path[made - 1];
    if (isCapture(move)) return drawcheck::kNone;
    // Asked for each position the walk reaches, so a repetition is still reported after further
    // reversible moves. It comes before the ply limits and wins over them.
    if (threefoldAfter(*game, path, made)) return drawcheck::kRepetition;
    eUnMakeMove(move, board);
    // Taking the move back puts the piece on its from square again, where a promoted man is once
    // more a pawn, so promotions end the walk too.
    if ((board[move.from] & kKindMask) == kPawn) return drawcheck::kNone;
    if (shortRule && plies >= kShortRulePlies) return drawcheck::kShortRule;
    // plies is 1 for the latest move, and this move has passed the tests above too, so 100 means
    // fifty reversible moves by each side.
    if (plies >= kFiftyMovePlies) return drawcheck::kFiftyMoves;
  }
  return drawcheck::kNone;
}

bool gameStatus3FoldRep(tag_GAME* game) {
  if (game == nullptr) return false;
  const std::vector<CHESSMOVE*> path = pathToCursor(game->moveList);
  return threefoldAfter(*game, path, path.size());
}

int gameStatusMaterialAnalysis(const Board88Type* board) {
  if (board == nullptr) return -1;
  const MenCount count = countMen(*board);
  std::array<int, 2> minors{}, bishops{};
  for (int colour : {0, 1}) {
    const std::array<int, 6>& kinds = count.kinds[colour];
    if (kinds[kQueen] || kinds[kRook] || kinds[kPawn]) return material::kMatingMaterial;
    minors[colour] = kinds[kKnight] + kinds[kBishop];
    bishops[colour] = kinds[kBishop];
  }
  if (minors[0] == 0 && minors[1] == 0) return material::kBareKings;
  // Two knights against a bare king give a minimum of 0 and a maximum of 2, so they fall through
  // and count as mating material.
  if (std::min(minors[0], minors[1]) == 0 && std::max(minors[0], minors[1]) == 1) return material::kSingleMinorPiece;
  // Each side has exactly one bishop here, so lastBishopShade is that bishop's shade. On different
  // shades a mate remains possible.
  if (minors[0] == 1 && minors[1] == 1 && bishops[0] == 1 && bishops[1] == 1 &&
      count.lastBishopShade[0] == count.lastBishopShade[1])
    return material::kSameShadeBishops;
  return material::kMatingMaterial;
}

int gameStatusResult(std::int32_t code, int white) {
  using namespace gamestatus;
  if (isDraw(code)) return playerresult::kDraw;
  if (code == kNoResult) return playerresult::kNoResult;
  const bool whiteWon = code == kBlackMated || code == kBlackLost || code == kBlackTimeOut;
  const bool blackWon = code == kWhiteMated || code == kWhiteLost || code == kWhiteTimeOut;
  if (!whiteWon && !blackWon) return playerresult::kOther;
  // Exactly one flag is set by now, so whiteWon being false means Black won. Code 10 asked for
  // Black compares false with false and gives kWon.
  return whiteWon == (white != 0) ? playerresult::kWon : playerresult::kLost;
}

char* gameStatusMessage(std::int32_t code, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return nullptr;
  int textId = 0;
  if (code >= gamestatus::kWhiteMated && code <= gamestatus::kBlackTimeOut) {
    // 1-9 read 203-211; 10-13 skip 212 and 213, which belong to 17 and 16.
    textId = code <= gamestatus::kDrawAgreed ? 202 + code : 204 + code;
  } else {
    switch (code) {
      case -2: textId = 230; break;
      case -1: case gamestatus::kNoResult: textId = 218; break;
      case 16: textId = 213; break;
      case 17: textId = 212; break;
      default: return nullptr;
    }
  }
  copyToBuffer(gameServices().stringResource(textId), buffer, capacity);
  return buffer;
}

bool gameStatusOpponentInCheck(const Board88Type* board, std::uint8_t side) {
  return board != nullptr && eKingInDanger(*board, side ^ board88::kColourMask) != 0;
}

unsigned gameStatusBoardIllegal(const Board88Type* board) {
  if (board == nullptr) return 0;
  using namespace illegalboard;
  const MenCount count = countMen(*board);
  unsigned bits = 0;
  // Row 0 is the eighth rank and row 7 the first; a pawn of either colour there sets the bit.
  if (count.pawnOnRow[0]) bits |= kPawnOnEighthRank;
  if (count.pawnOnRow[7]) bits |= kPawnOnFirstRank;
  constexpr unsigned kKings[2] = {kWhiteKingCount, kBlackKingCount};
  constexpr unsigned kPawns[2] = {kWhitePawnCount, kBlackPawnCount};
  constexpr unsigned kMen[2] = {kWhiteMenCount, kBlackMenCount};
  constexpr unsigned kPromotions[2] = {kWhitePromotions, kBlackPromotions};
  for (int colour : {0, 1}) {
    if (count.kinds[colour][kKing] != 1) bits |= kKings[colour];
    if (count.kinds[colour][kPawn] > 8) bits |= kPawns[colour];
    if (count.men[colour] > 16) bits |= kMen[colour];
    if (tooManyBishopsOnOneShade(count, colour)) bits |= kWhitePromotions;
    if (tooManyPromotions(count.kinds[colour])) bits |= kPromotions[colour];
  }
  return bits;
}

int gameStatusLegalMoveCount(const Board88Type* board, std::uint8_t side) {
  return board != nullptr ? legalMoveCount(*board, side) : -1;
}

bool gameStatusDefaultStartPosition(const tag_GAME* game) {
  return game != nullptr && game->startSide == kWhite && gameStatusDefaultStartingBoard(&game->startBoard);
}

bool gameStatusDefaultStartingBoard(const Board88Type* board) {
  if (board == nullptr) return false;
  Board88Type initial;
  eSetupInitialBoard(initial);
  // Cells outside the board take no part, so their contents cannot make an initial position look
  // different; castling and en passant are compared separately below.
  for (int square = 0; square < 128; ++square)
    if (onBoard(square) && (*board)[square] != initial[square]) return false;
  return (*board)[kCastlingCell] == initial[kCastlingCell] && (*board)[kEnPassantCell] == kNoSquare;
}

int gameStatusQuickEntryMove(CHESSMOVE* move, tag_GAME* game, int square) {
  if (move == nullptr || game == nullptr) return 0;
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(game->board, list, count, game->side);
  // Destination comes first. From the initial position e4 picks the pawn move alone; f3 fits both
  // pawn and knight, and no move starts there, so the answer is 0.
  int found = singleQuickEntryMove(list, count, [square](const CHESSMOVE& m) { return m.to == square; });
  if (found < 0) found = singleQuickEntryMove(list, count, [square](const CHESSMOVE& m) { return m.from == square; });
  if (found < 0) return 0;
  *move = list[found];
  return 1;
}

int gameStatusCharCompletesMove(tag_GAME* game, int character, char* text, std::size_t capacity, int* status,
                                CHESSMOVE* move) {
  GameServices& services = gameServices();
  if (game == nullptr || text == nullptr || capacity == 0 || services.roomMode() == roommode::kNone) return 0;
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(game->board, list, count, game->side);
  // first starts one past the list, so the range test below fails unless eProcessMoveChar sets a
  // real index.
  int matches = 0, first = count, complete = 0, rejected = 0;
  eProcessMoveChar(text, capacity, character, game->board, list, count, services.notation(), false, &matches, nullptr,
                   &first, &complete, &rejected);
  if (status != nullptr) *status = rejected;
  // Return accepts a single match whose text is unfinished; other keys have to complete it. status
  // is already set, so a refused key is reported along with the 0.
  if (matches != 1 || (character != kReturnKey && !complete) || first >= count) return 0;
  if (move != nullptr) *move = list[first];
  return 1;
}

void gameUpdateStatusBar(tag_GAME* game, int reason) {
  GameServices& services = gameServices();
  if (game == nullptr || !services.hasCurrentBoard()) return;
  std::string text;
  if (reason == kStatusReasonNewMove && services.boardSetting("announce_check")) {
    text = checkAnnouncement(*game);
    appendMateAnnouncement(*game, text);
  }
  const bool ordinaryGame = (game->flags & kOrdinaryRoomGame) != 0 || services.roomMode() == roommode::kLibrary;
  if (services.boardSetting("announce_openings") && gameStatusDefaultStartPosition(game) && ordinaryGame) {
    const std::string name = openingName(game);
    if (!name.empty()) text += (text.empty() ? "" : " ") + name;
  }
  // Clearing when there is nothing to say removes the text of an earlier update, such as a check
  // since answered.
  if (text.empty()) services.clearStatusPane(0);
  else services.setStatusPaneText(0, text);
}

char* gameEngineStatusString(int kind, int textId, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return nullptr;
  GameServices& services = gameServices();
  std::string text;
  if (services.roomMode() == roommode::kGame) {
    switch (kind) {
      case kEngineStatusBlack: text = services.stringResource(kBlackEnginePrefixText); break;
      case kEngineStatusWhite: text = services.stringResource(kWhiteEnginePrefixText); break;
      case kEngineStatusMentor: text = services.stringResource(kMentorPrefixText); break;
      default: break;
    }
    text += services.stringResource(textId);
  }
  copyToBuffer(text, buffer, capacity);
  return buffer;
}
