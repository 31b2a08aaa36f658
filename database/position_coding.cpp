/*
 * Translates between the stored position (a1 = 0, codes 1-6 black, 9-14 white), the chess
 * library's 0x88 board and the packed move code. Whatever needs legal moves or attacks first
 * builds a board with ConvertPosToBoard. Move text takes two steps: GetMoveInfo studies the
 * position before the move and packs kind, capture, origin and check bits into a byte, and
 * MoveToText writes from that byte alone. PlayMove is guided by the same byte, while
 * quickReplayMove works without it and changes squares only. Neither of these two tests legality;
 * findLegalMove does.
 */
#include "position_coding.h"

#include <cstdlib>
#include <cctype>
#include <cstring>

#include "chess_rules.h"
#include "game_status.h"

using namespace board88;

const char kFigurineMoveSymbols[17] = {'\x87', '\x86', '\x88', '\x89', '\x8B', '0', '-', 'x', '+',
                                       ' ',    '#',    ' ',    '$',    ' ',    'e', 'p', '\0'};

namespace {
constexpr int fileOfSquare(int square) { return square % 8; }
constexpr int rankOfSquare(int square) { return square / 8; }
constexpr bool isWhitePiece(std::uint8_t code) { return code > dbpiece::kWhite; }
constexpr std::uint8_t pieceType(std::uint8_t code) { return code & 7; }

// The library counts kinds the other way round, king 0 to pawn 5: white pawn 9 gives 14 - 9 = 5,
// black king 6 gives 0 plus the colour. Codes outside both ranges become an empty cell.
std::uint8_t boardPiece(std::uint8_t code) {
  if (code >= 1 && code <= 6) return static_cast<std::uint8_t>(kBlack | (6 - code));
  if (code >= 9 && code <= 14) return static_cast<std::uint8_t>(kWhite | (14 - code));
  return 0;
}

// The library keeps the pawn that advanced; the position keeps the square it passed.
std::uint8_t advancedPawnSquare(std::uint8_t target) {
  // A target on the third rank was passed by a white pawn, one on the sixth by a black pawn: e3 =
  // 20 gives e4 = 28, which is cell 68.
  if (target < 64 && rankOfSquare(target) == 2) return static_cast<std::uint8_t>(positionToBoardSquare(target + 8));
  if (target < 64 && rankOfSquare(target) == 5) return static_cast<std::uint8_t>(positionToBoardSquare(target - 8));
  return kNoSquare;
}

// Kind of the move-information byte by stored piece type (pawn 1 ... king 6).
constexpr std::uint8_t kInfoKindOfType[7] = {moveinfo::kKnight, moveinfo::kPawn, 0, 1, 2, 3, moveinfo::kKing};
// The 0x88 kind by stored piece type.
constexpr std::uint8_t kBoardKindOfType[7] = {0, kPawn, kKnight, kBishop, kRook, kQueen, kKing};

// PlayMove calls this for both ends of a move: leaving a king's or rook's home square loses the
// right, and so does a capture on a rook's corner.
void removeCastlingTouching(sPosition& pos, int square) {
  switch (square) {
    case 63: pos.blackKingSide = 0; break;
    case 56: pos.blackQueenSide = 0; break;
    case 60: pos.blackKingSide = pos.blackQueenSide = 0; break;
    case 4: pos.whiteKingSide = pos.whiteQueenSide = 0; break;
    case 7: pos.whiteKingSide = 0; break;
    case 0: pos.whiteQueenSide = 0; break;
    default: break;
  }
}

void normaliseCastling(sPosition& pos) {
  for (std::uint8_t* right : {&pos.whiteQueenSide, &pos.whiteKingSide, &pos.blackQueenSide, &pos.blackKingSide})
    *right = *right ? 1 : 0;
}

// The piece code of a promotion (bits 14-15: queen, rook, bishop, knight).
std::uint8_t promotedPiece(sMove move, bool white) {
  static constexpr std::uint8_t kTypes[4] = {dbpiece::kQueen, dbpiece::kRook, dbpiece::kBishop, dbpiece::kKnight};
  return static_cast<std::uint8_t>(kTypes[movePromotion(move)] + (white ? dbpiece::kWhite : 0));
}

void moveRook(sPosition& pos, int from, int to) {
  if (from < 0 || from > 63 || to < 0 || to > 63) return;
  pos.squares[to] = pos.squares[from];
  pos.squares[from] = dbpiece::kEmpty;
}

// The first other piece of the type that reaches the same square decides. Knights on b1 and f3
// going to d2 differ in file, so the file is named; knights on g1 and g5 going to f3 share it, so
// the rank is.
std::uint8_t disambiguation(const sPosition& pos, int from, int to, std::uint8_t type) {
  Board88Type board;
  ConvertPosToBoard(board, pos);
  CHESSMOVE moves[kMoveListCapacity];
  std::uint16_t count = 0, ignored = 0;
  eGenerateLegalMovesPieceTypeDB(board, moves, count, ignored, pos.whiteToMove ? kWhite : kBlack,
                                 kBoardKindOfType[type]);
  const int boardFrom = positionToBoardSquare(from), boardTo = positionToBoardSquare(to);
  for (int i = 0; i < count; ++i) {
    if (moves[i].from == boardFrom || moves[i].to != boardTo) continue;
    return fileOf(moves[i].from) != fileOf(boardFrom) ? moveinfo::kFromFile : moveinfo::kFromRank;
  }
  return 0;
}

// Plays the move on a copy and looks at it from the side that must answer. The byte must already
// hold the kind and the king's castling bits, since PlayMove needs them to reach the right
// position.
std::uint8_t endOfMoveBits(const sPosition& pos, sMove move, std::uint8_t info) {
  sPosition after = pos;
  PlayMove(after, move, info);
  Board88Type board;
  ConvertPosToBoard(board, after);
  const std::uint8_t mover = after.whiteToMove ? kWhite : kBlack;
  CHESSMOVE moves[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, moves, count, mover);
  // Having no reply settles mate or stalemate at once, so the check bit is given only when a reply
  // exists.
  if (count == 0) return eKingInDanger(board, mover) ? moveinfo::kMate : moveinfo::kStalemate;
  const std::uint8_t king = board[kingCell(mover)];
  if (king != kNoSquare && eSquareThreatCount(board, king, mover ^ kColourMask, 1, nullptr) > 0) return moveinfo::kCheck;
  return 0;
}
}  // namespace

void ConvertPosToBoard(Board88Type& board, const sPosition& pos) {
  eInitializeBoard(board);
  for (int square = 0; square < 64; ++square) {
    const std::uint8_t piece = boardPiece(pos.squares[square]);
    const int cell = positionToBoardSquare(square);
    board[cell] = piece;
    // The king cells are filled as the kings are met; with two kings of one colour the later
    // square wins.
    if (piece == (kWhite | kKing)) board[kWhiteKingCell] = static_cast<std::uint8_t>(cell);
    if (piece == (kBlack | kKing)) board[kBlackKingCell] = static_cast<std::uint8_t>(cell);
  }
  board[kCastlingCell] = static_cast<std::uint8_t>((pos.whiteQueenSide ? kWhiteQueenSide : 0) |
                                                   (pos.whiteKingSide ? kWhiteKingSide : 0) |
                                                   (pos.blackQueenSide ? kBlackQueenSide : 0) |
                                                   (pos.blackKingSide ? kBlackKingSide : 0));
  board[kEnPassantCell] = advancedPawnSquare(pos.enPassant);
}

void eGenerateLegalMovesPieceTypeDB(const Board88Type& board, CHESSMOVE* moves, std::uint16_t& count,
                                    std::uint16_t& ignoredCount, std::uint8_t colour, std::uint8_t kind) {
  static constexpr int kKnightSteps[8] = {-31, 18, 31, -18, -14, 33, 14, -33};
  // One rank is 16 cells. The first four steps are straight, the last four diagonal: a rook uses
  // the first half, a bishop starts at the second, queen and king take all eight.
  static constexpr int kLineSteps[8] = {-16, 1, 16, -1, -15, 17, 15, -17};
  count = ignoredCount = 0;
  if (kind > kKnight) return;
  const bool slides = kind == kQueen || kind == kRook || kind == kBishop;
  const int* steps = kind == kKnight ? kKnightSteps : kind == kBishop ? kLineSteps + 4 : kLineSteps;
  const int stepCount = kind == kRook || kind == kBishop ? 4 : 8;
  for (int from = 0; from < 120; ++from) {
    if (!onBoard(from) || board[from] != (colour | kind)) continue;
    for (int s = 0; s < stepCount; ++s) {
      // A ray ends before an own piece and on an enemy one; king and knight end after one step.
      // Once the list is full, further moves are dropped.
      for (int to = from + steps[s]; onBoard(to) && to >= 0; to += steps[s]) {
        const std::uint8_t target = board[to];
        if (target && (target & kColourMask) == colour) break;
        if (count < kMoveListCapacity) {
          moves[count].from = static_cast<std::uint8_t>(from);
          moves[count].to = static_cast<std::uint8_t>(to);
          moves[count].flags = target ? moveflags::kCapture : 0;
          ++count;
        }
        if (target || !slides) break;
      }
    }
  }
}

// Takes the move as given, so the byte must come from the same position. The side is switched last
// because the promoted piece takes its colour from whiteToMove.
int PlayMove(sPosition& pos, sMove move, std::uint8_t info) {
  const int from = moveFrom(move), to = moveTo(move);
  removeCastlingTouching(pos, to);
  removeCastlingTouching(pos, from);
  normaliseCastling(pos);
  pos.squares[to] = pos.squares[from];
  pos.squares[from] = dbpiece::kEmpty;
  pos.enPassant = dbpiece::kNoEnPassant;
  switch (info & moveinfo::kKindMask) {
    case moveinfo::kPawn:
      // The passed square is the middle of the double step: e2-e4 gives (12 + 28) / 2 = 20, e3. It
      // is set whether or not an enemy pawn could capture there.
      if (std::abs(to - from) == 16) pos.enPassant = static_cast<std::uint8_t>((from + to) / 2);
      break;
    // The captured pawn stands beside the starting square: e5xd6 goes from 36 to 43 and clears 4 *
    // 8 + 3 = 35, d5.
    case moveinfo::kEnPassant: pos.squares[rankOfSquare(from) * 8 + fileOfSquare(to)] = dbpiece::kEmpty; break;
    case moveinfo::kKing:
      // From e1 the king side has to = 6 and takes the rook from 7 to 5; the queen side has to = 2
      // and takes it from 0 to 3.
      if (info & moveinfo::kFromFile) moveRook(pos, to + 1, from + 1);
      else if (info & moveinfo::kFromRank) moveRook(pos, to - 2, from - 1);
      break;
    case moveinfo::kPromotion: pos.squares[to] = promotedPiece(move, pos.whiteToMove != 0); break;
    default: break;
  }
  pos.whiteToMove = pos.whiteToMove ? 0 : 1;
  return 1;
}

// The order counts: kind, capture and origin bits come first, because endOfMoveBits plays the move
// with the byte built so far. An empty starting square counts as type 0 and gets the knight kind.
std::uint8_t GetMoveInfo(const sPosition& pos, sMove move) {
  const int from = moveFrom(move), to = moveTo(move);
  const std::uint8_t piece = pos.squares[from];
  const std::uint8_t type = pieceType(piece) <= 6 ? pieceType(piece) : 0;
  const bool capture = pos.squares[to] != dbpiece::kEmpty;
  std::uint8_t info = kInfoKindOfType[type];
  if (type == dbpiece::kPawn) {
    const int seventhRank = isWhitePiece(piece) ? 6 : 1;
    if (rankOfSquare(from) == seventhRank) info = moveinfo::kPromotion;
    if (!capture && fileOfSquare(from) != fileOfSquare(to)) info = moveinfo::kEnPassant | moveinfo::kCapture;
  } else if (type == dbpiece::kKing) {
    // Castling is told by the king's squares alone. It can borrow the origin bits because a king's
    // move never needs its origin named.
    if ((from == 4 && to == 6) || (from == 60 && to == 62)) info |= moveinfo::kFromFile;
    if ((from == 4 && to == 2) || (from == 60 && to == 58)) info |= moveinfo::kFromRank;
  }
  if (capture) info |= moveinfo::kCapture;
  // Applies to plain pawn captures only: 0x05 | 0x08 becomes 0x4D. Promotions and en-passant
  // captures fail the comparison, and MoveToText writes the file of any pawn without this bit.
  if (info == (moveinfo::kPawn | moveinfo::kCapture)) info |= moveinfo::kFromFile;
  if (type >= dbpiece::kKnight && type <= dbpiece::kQueen) info |= disambiguation(pos, from, to, type);
  return static_cast<std::uint8_t>(info | endOfMoveBits(pos, move, info));
}

// The buffer needs eight characters with the terminator: the longest forms, such as Nb1xd2+ or
// exd6+ep, have seven.
int MoveToText(sMove move, std::uint8_t info, char* text, int, const char* symbols) {
  const int from = moveFrom(move), to = moveTo(move);
  const char fromFile = static_cast<char>('a' + fileOfSquare(from)), fromRank = static_cast<char>('1' + rankOfSquare(from));
  const char toFile = static_cast<char>('a' + fileOfSquare(to)), toRank = static_cast<char>('1' + rankOfSquare(to));
  const std::uint8_t kind = info & moveinfo::kKindMask;
  const bool capture = info & moveinfo::kCapture;
  int length = 0;
  auto put = [&](char c) { text[length++] = c; };
  if (kind == moveinfo::kKing && (info & (moveinfo::kFromFile | moveinfo::kFromRank))) {
    put(symbols[5]), put(symbols[6]), put(symbols[5]);
    if (!(info & moveinfo::kFromFile)) put(symbols[6]), put(symbols[5]);
  } else if (kind <= moveinfo::kKing) {
    put(symbols[kind]);
    if (kind != moveinfo::kKing && (info & moveinfo::kFromFile)) put(fromFile);
    if (kind != moveinfo::kKing && (info & moveinfo::kFromRank)) put(fromRank);
    if (capture) put(symbols[7]);
    put(toFile), put(toRank);
  } else if (kind == moveinfo::kEnPassant) {
    put(fromFile), put(symbols[7]), put(toFile), put(toRank);
  } else {
    put(fromFile);
    if (capture) put(symbols[7]), put(toFile);
    put(toRank);
    // Promotion codes run from queen to knight, the symbols from knight to queen: queen 0 takes
    // symbols[3], knight 3 takes symbols[0].
    if (kind == moveinfo::kPromotion) put(symbols[3 - movePromotion(move)]);
  }
  const std::uint8_t end = info & moveinfo::kEndMask;
  // The check sign goes before the en-passant suffix, the mate and stalemate signs after it:
  // exd6+ep, but exd6ep#.
  if (end == moveinfo::kCheck) put(symbols[8]);
  if (kind == moveinfo::kEnPassant) put(symbols[14]), put(symbols[15]);
  if (end == moveinfo::kMate) put(symbols[10]);
  if (end == moveinfo::kStalemate) put(symbols[12]);
  text[length] = '\0';
  return length;
}

int IsLegalPos(const sPosition& pos) {
  Board88Type board;
  ConvertPosToBoard(board, pos);
  return gameStatusBoardIllegal(&board) == 0 ? 1 : 0;
}

// Castling rights, en-passant square and side to move stay as they were, so those fields no longer
// describe the position afterwards. Special moves are recognised from the piece and its squares.
void quickReplayMove(sPosition& pos, sMove move, bool whiteMoves) {
  const int from = moveFrom(move), to = moveTo(move);
  const std::uint8_t piece = pos.squares[from];
  const std::uint8_t colourBit = whiteMoves ? dbpiece::kWhite : 0;
  const bool isPawn = piece == dbpiece::kPawn + colourBit;
  // Must be read before the target is overwritten, or an en-passant capture could not be told from
  // an ordinary one.
  const bool wasEmpty = pos.squares[to] == dbpiece::kEmpty;
  const int seventhRank = whiteMoves ? 6 : 1;
  pos.squares[to] = piece;
  pos.squares[from] = dbpiece::kEmpty;
  if (isPawn && wasEmpty && fileOfSquare(from) != fileOfSquare(to) && rankOfSquare(from) != seventhRank)
    pos.squares[rankOfSquare(from) * 8 + fileOfSquare(to)] = dbpiece::kEmpty;
  if (piece == dbpiece::kKing + colourBit && from == (whiteMoves ? 4 : 60)) {
    if (to == from + 2) moveRook(pos, from + 3, from + 1);
    if (to == from - 2) moveRook(pos, from - 4, from - 1);
  }
  if (isPawn && rankOfSquare(to) == (whiteMoves ? 7 : 0)) pos.squares[to] = promotedPiece(move, whiteMoves);
}

// Starts zeroed, so empty cells are skipped. The code is 6 minus the kind, undoing boardPiece:
// king 0 gives 6, pawn 5 gives 1, plus kWhite for White.
sPosition ConvertBoardToPos(const Board88Type& board, bool whiteToMove) {
  sPosition pos{};
  for (int square = 0; square < 64; ++square) {
    const std::uint8_t piece = board[positionToBoardSquare(square)];
    if (!piece) continue;
    const std::uint8_t code = static_cast<std::uint8_t>(6 - (piece & kKindMask));
    pos.squares[square] = static_cast<std::uint8_t>((piece & kWhite) ? code + dbpiece::kWhite : code);
  }
  pos.whiteToMove = whiteToMove ? 1 : 0;
  const std::uint8_t pawn = board[kEnPassantCell];
  pos.enPassant = dbpiece::kNoEnPassant;
  // The board names the pawn, the position the square behind it: a pawn on e4 (28) gives 20, one
  // on e5 (36) gives 44.
  if (pawn != kNoSquare && onBoard(pawn)) {
    const int square = boardToPositionSquare(pawn);
    if (rankOfSquare(square) == 3) pos.enPassant = static_cast<std::uint8_t>(square - 8);
    if (rankOfSquare(square) == 4) pos.enPassant = static_cast<std::uint8_t>(square + 8);
  }
  const std::uint8_t rights = board[kCastlingCell];
  pos.whiteQueenSide = (rights & kWhiteQueenSide) ? 1 : 0;
  pos.whiteKingSide = (rights & kWhiteKingSide) ? 1 : 0;
  pos.blackQueenSide = (rights & kBlackQueenSide) ? 1 : 0;
  pos.blackKingSide = (rights & kBlackKingSide) ? 1 : 0;
  return pos;
}

// The result is written only on success. The code's promotion bits count only against library
// moves flagged as promotions; for other moves they are ignored.
bool findLegalMove(const sPosition& pos, sMove code, CHESSMOVE& move) {
  static constexpr std::uint16_t kPromotionKinds[4] = {1, 2, 3, 4};  // queen, rook, bishop, knight
  Board88Type board;
  ConvertPosToBoard(board, pos);
  CHESSMOVE moves[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, moves, count, pos.whiteToMove ? kWhite : kBlack);
  const int from = positionToBoardSquare(moveFrom(code)), to = positionToBoardSquare(moveTo(code));
  for (int i = 0; i < count; ++i) {
    if (moves[i].from != from || moves[i].to != to) continue;
    if ((moves[i].flags & moveflags::kPromotion) &&
        (moves[i].flags & moveflags::kPromotionKindMask) != kPromotionKinds[movePromotion(code)])
      continue;
    move = moves[i];
    return true;
  }
  return false;
}

// Checks the form, not whether the move is possible. The tests stop at the first bad character, so
// a short text is not read past its end, and the code is written only on success.
bool parseCoordinateMove(const char* text, sMove& code) {
  auto square = [](const char* at) { return (at[0] - 'a') + 8 * (at[1] - '1'); };
  auto valid = [](const char* at) { return at[0] >= 'a' && at[0] <= 'h' && at[1] >= '1' && at[1] <= '8'; };
  if (!valid(text) || !valid(text + 2)) return false;
  int promotion = 0;
  if (text[4]) {
    static constexpr char kLetters[] = "qrbn";
    const char* found = std::strchr(kLetters, std::tolower(static_cast<unsigned char>(text[4])));
    if (!found || text[5]) return false;
    // The letter's place is the promotion code, so e7e8n gives 3; without a letter it stays 0, the
    // queen.
    promotion = static_cast<int>(found - kLetters);
  }
  code = makeMove(square(text), square(text + 2), promotion);
  return true;
}
