// Board set-up, making and taking back moves, the repetition signature,
// move matching, square geometry and piece counts.
#include <cstring>

#include "chess_rules.h"
#include "chess_rules_internal.h"

using namespace board88;

// Sets boards up, plays and takes back moves, and answers questions about signatures, square
// geometry and piece counts. eMakeMove screens a move with isPlayableMove, lets makeBareMove
// change the board and stores the undo data in the move record itself. eUnMakeMove screens the
// same record again and restores the board from it, so the caller must keep that record and undo
// moves last first. The tables are constants computed from fixed rules, so the functions share no
// changing state.
const std::int8_t Travel[9] = {0, -16, 1, 16, -1, -15, 17, 15, -17};
// Each step is 16 times the rows plus the files: -31 is two rows toward rank 8 and one file toward
// the h-file (-32 + 1).
const std::int8_t KnightTravel[9] = {0, -31, 18, 31, -18, -14, 33, 14, -33};
const std::uint8_t BackRank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
const std::uint8_t PieceValues[6] = {255, 9, 5, 3, 3, 1};

namespace {

// Fixed pseudo-random numbers below 2^31 (a splitmix64 sequence from a fixed
// seed). Signatures are stored inside saved moves, so these never change;
// a test proves them distinct.
constexpr std::array<std::uint32_t, 768> makeSignatureTable() {
  std::array<std::uint32_t, 768> table{};
  std::uint64_t state = 0x51A9E7C3D2B48F61ull;
  for (auto& entry : table) {
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    entry = static_cast<std::uint32_t>(z & 0x7FFFFFFFu);
  }
  return table;
}

// The signature entries followed by a block of zeros, and for every byte a
// square can hold the start of its block: empty squares (and bytes that are
// no piece) take the zeros, so the signature loop adds every square alike.
constexpr int kEmptyBlock = 12;
constexpr std::array<std::uint32_t, 64 * (kEmptyBlock + 1)> makeSignatureEntries() {
  std::array<std::uint32_t, 64 * (kEmptyBlock + 1)> entries{};
  const std::array<std::uint32_t, 768> table = makeSignatureTable();
  // Only the first 768 of the 832 entries are filled; the last 64 keep their initial zero and form
  // the empty block.
  for (std::size_t i = 0; i < table.size(); ++i) entries[i] = table[i];
  return entries;
}

constexpr std::array<std::uint16_t, 256> makeSignatureBlockStarts() {
  std::array<std::uint16_t, 256> starts{};
  for (int piece = 0; piece < 256; ++piece) {
    const int block = (piece & kKindMask) + ((piece & kColourMask) == kBlack ? 6 : 0);
    // Byte 0 needs its own test: its kind bits are 0, the king's number, so it would otherwise
    // select block 0, the white king's. A black pawn gives 5 + 6 = 11 and starts at 704; an empty
    // square starts at 768.
    starts[static_cast<std::size_t>(piece)] = static_cast<std::uint16_t>(64 * (piece && block < kEmptyBlock ? block : kEmptyBlock));
  }
  return starts;
}

constexpr std::array<std::uint32_t, 64 * (kEmptyBlock + 1)> kSignatureEntries = makeSignatureEntries();
constexpr std::array<std::uint16_t, 256> kSignatureBlockStarts = makeSignatureBlockStarts();

// Castling rights tied to each initial king or rook square, 0 everywhere else. A king square
// carries both rights of its colour, a rook square just the one on its side.
constexpr std::array<std::uint8_t, 128> makeCastlingRightsLost() {
  std::array<std::uint8_t, 128> lost{};
  lost[squareAt(0, 0)] = kBlackQueenSide;
  lost[squareAt(0, 4)] = kBlackQueenSide | kBlackKingSide;
  lost[squareAt(0, 7)] = kBlackKingSide;
  lost[squareAt(7, 0)] = kWhiteQueenSide;
  lost[squareAt(7, 4)] = kWhiteQueenSide | kWhiteKingSide;
  lost[squareAt(7, 7)] = kWhiteKingSide;
  return lost;
}

// Moves reach eMakeMove from files and callers too: only moves whose
// squares, and the rook and pawn squares their flags imply, lie on the board
// are played, so that no flag combination can write outside the board.
bool isPlayableMove(const CHESSMOVE& move) {
  // The illegal word 0xFFFF has every flag bit set, so it must be refused here before single flags
  // are read.
  if (move.from == move.to || !onBoard(move.from) || !onBoard(move.to) || move.flags == moveflags::kIllegal)
    return false;
  // The rook's squares follow from the king's, so just the four real king moves pass: e1 or e8 to
  // the c- or g-file. Whether king and rook actually stand there is not tested.
  if (move.flags & moveflags::kCastle) {
    const bool whiteCastling = move.from == squareAt(7, 4) && (move.to == squareAt(7, 2) || move.to == squareAt(7, 6));
    const bool blackCastling = move.from == squareAt(0, 4) && (move.to == squareAt(0, 2) || move.to == squareAt(0, 6));
    if (!whiteCastling && !blackCastling) return false;
  }
  // The captured pawn is not on the target square but one row behind it: a capture onto row 2
  // takes the pawn on row 3, one onto row 5 the pawn on row 4.
  if (move.flags & moveflags::kEnPassant) return rowOf(move.to) == 2 || rowOf(move.to) == 5;
  return true;
}

}  // namespace

// Comes from the same function as kSignatureEntries, so signatures computed from either table
// agree.
const std::array<std::uint32_t, 768> aPArray = makeSignatureTable();

const std::array<std::uint8_t, 128> chessrules::kCastlingRightsLost = makeCastlingRightsLost();

// The king and en-passant cells need a separate value because 0, left by the clearing, is a real
// square (a8). Castling rights end up as none.
void eInitializeBoard(Board88Type& board) {
  std::memset(board.cell, 0, sizeof board.cell);
  board[kWhiteKingCell] = kNoSquare;
  board[kBlackKingCell] = kNoSquare;
  board[kEnPassantCell] = kNoSquare;
}

void eSetupInitialBoard(Board88Type& board) {
  eInitializeBoard(board);
  for (int file = 0; file < 8; ++file) {
    board[squareAt(0, file)] = BackRank[file] | kBlack;
    board[squareAt(1, file)] = kPawn | kBlack;
    board[squareAt(6, file)] = kPawn | kWhite;
    board[squareAt(7, file)] = BackRank[file] | kWhite;
  }
  board[kWhiteKingCell] = squareAt(7, 4);
  board[kBlackKingCell] = squareAt(0, 4);
  board[kCastlingCell] = 15;
}

// Rights are judged by placement alone, so a king that moved and returned regains them. A king
// cell is written only when that king is found; otherwise it keeps its old value, so start from
// eInitializeBoard.
void eCharacterizeBoard(Board88Type& board) {
  std::uint8_t rights = 0;
  if (board[squareAt(7, 4)] == (kWhite | kKing)) {
    if (board[squareAt(7, 0)] == (kWhite | kRook)) rights |= kWhiteQueenSide;
    if (board[squareAt(7, 7)] == (kWhite | kRook)) rights |= kWhiteKingSide;
  }
  if (board[squareAt(0, 4)] == (kBlack | kKing)) {
    if (board[squareAt(0, 0)] == (kBlack | kRook)) rights |= kBlackQueenSide;
    if (board[squareAt(0, 7)] == (kBlack | kRook)) rights |= kBlackKingSide;
  }
  board[kCastlingCell] = rights;
  // h1 is 7 * 16 + 7 = 119, so the scan can stop there; indexes between the rows are skipped.
  for (int square = 0; square < 120; ++square) {
    if (!onBoard(square)) continue;
    if (board[square] == (kWhite | kKing)) board[kWhiteKingCell] = static_cast<std::uint8_t>(square);
    if (board[square] == (kBlack | kKing)) board[kBlackKingCell] = static_cast<std::uint8_t>(square);
  }
  board[kEnPassantCell] = kNoSquare;
}

// A refused move returns 0, just like a move without a capture, so the result does not tell
// whether the move was played.
std::uint8_t eMakeMove(CHESSMOVE& move, Board88Type& board) {
  if (!isPlayableMove(move)) return 0;
  chessrules::UndoState undo;
  chessrules::makeBareMove(board, {move.from, move.to, move.flags}, undo);
  move.prevCastling = undo.castling;
  move.prevEnPassant = undo.enPassant;
  move.capturedSquare = undo.capturedSquare;
  move.capturedPiece = undo.capturedPiece;
  return undo.capturedPiece;
}

void eUnMakeMove(const CHESSMOVE& move, Board88Type& board) {
  // Repeating eMakeMove's test makes a refused move change nothing in either direction.
  if (!isPlayableMove(move) || !onBoard(move.capturedSquare)) return;
  chessrules::unmakeBareMove(board, {move.from, move.to, move.flags},
                             {move.prevCastling, move.prevEnPassant, move.capturedSquare, move.capturedPiece});
}

std::uint32_t eRepeatSignature(const Board88Type& board) {
  // Every square adds its entry (an empty one zero): no branch to mispredict.
  std::uint32_t signature = 0;
  // A white pawn on e2 (row 6, file 4) reads entry 320 + 48 + 4 = 372. XOR makes the order of
  // squares irrelevant.
  for (int row = 0; row < 8; ++row)
    for (int file = 0; file < 8; ++file)
      signature ^= kSignatureEntries[kSignatureBlockStarts[board[squareAt(row, file)]] + 8 * row + file];
  return signature;
}

// Only the promotion bits of the flags count, so a move without check or mate flags still matches
// its generated record, while promotions to different pieces stay apart.
int eMovesMatch(const CHESSMOVE& a, const CHESSMOVE& b) {
  return a.from == b.from && a.to == b.to &&
         (a.flags & moveflags::kPromotionKindMask) == (b.flags & moveflags::kPromotionKindMask);
}

int eFindMoveInList(const CHESSMOVE& move, const CHESSMOVE* list, int count) {
  for (int i = 0; i < count; ++i)
    if (eMovesMatch(move, list[i])) return i;
  // With an empty list a missed castling move returns 0, so compare the result with count, never
  // with a fixed value.
  return (move.flags & moveflags::kCastle) ? count : 65535;
}

// Finds the line by divisibility: h1 (119) to a8 (0) differs by -119, which is 7 steps of -17,
// direction 8. Squares on no common line, such as a knight's move apart, give 0. Equal squares
// give 2, because 0 fits the first positive step.
std::uint8_t eSquareDirection(int from, int to) {
  const int difference = to - from;
  const int distance = difference < 0 ? -difference : difference;
  for (int direction = 1; direction <= 8; ++direction) {
    const int step = Travel[direction];
    const int stepLength = step < 0 ? -step : step;
    const bool sameSign = (step < 0) == (difference < 0);
    // The limit of 7 steps stops step 1 from accepting every difference: a8 to a7 is 16, which
    // must be direction 3.
    if (sameSign && distance % stepLength == 0 && distance / stepLength < 8) return static_cast<std::uint8_t>(direction);
  }
  return 0;
}

// Expects the direction eSquareDirection gave for the same squares: 119 / 17 = 7 for h1 to a8. For
// another direction the division just rounds down.
std::uint8_t eSquareDistance(int from, int to, int direction) {
  if (direction < 1 || direction > 8) return 0;
  const int difference = to > from ? to - from : from - to;
  const int step = Travel[direction] < 0 ? -Travel[direction] : Travel[direction];
  return static_cast<std::uint8_t>(difference / step);
}

// Tests placement, not history: a rook back on a1 counts as at home, and a white bishop does on c1
// and f1 alike.
int eOnHomeSquare(std::uint8_t piece, int square) {
  const std::uint8_t colour = chessrules::colourOf(piece);
  if ((colour != kWhite && colour != kBlack) || piece & 0xC8 || !onBoard(square)) return 0;
  const int homeRow = colour == kWhite ? 7 : 0;
  const std::uint8_t kind = chessrules::kindOf(piece);
  if (kind == kPawn) return rowOf(square) == (colour == kWhite ? 6 : 1);
  if (kind > kPawn || rowOf(square) != homeRow) return 0;
  return BackRank[fileOf(square)] == kind;
}

void eGenBoardHistogram(const Board88Type& board, std::uint8_t colour, std::uint8_t counts[6]) {
  std::memset(counts, 0, 6);
  for (int square = 0; square < 120; ++square) {
    const std::uint8_t piece = board[square];
    // The kind test keeps the index within the six counters.
    if (onBoard(square) && piece && chessrules::colourOf(piece) == colour && chessrules::kindOf(piece) <= kPawn)
      ++counts[chessrules::kindOf(piece)];
  }
}

// Counts the kinds present, not the pieces: a king and three pawns give 2.
int eCountNZHistogram(const std::uint8_t counts[6]) {
  int nonZero = 0;
  for (int kind = 0; kind < 6; ++kind) nonZero += counts[kind] != 0;
  return nonZero;
}
