// Position attributes: capture classes, vulnerability, pins and skewers,
// trapped pieces, pawn structure, castling and mate status.
#include "board_attributes.h"

#include <cstring>

#include "board_attributes_internal.h"

using namespace board88;
using namespace boardattrdetail;
using chessrules::colourOf;
using chessrules::kindOf;

namespace {

// Fills per-square flags for both colours by trying moves on a board and taking them back.
// Captures are graded first by whether the other side can retake, and those grades decide which
// pieces are vulnerable. Pins and saveable marks then come from making each move and looking again
// at what it leaves open, while the pawn marks need only a look along files. The public functions
// work on a copy of the caller's board; the internal ones change the board they get and restore it
// before they return. Flags are added to what is there, so the caller has to clear them first.
constexpr MoveAttrType makeZeroMoveAttr() {
  MoveAttrType attr{};
  // Zero is itself a square of the board, so "none" needs its own value in these fields.
  attr.blockadedPawn = kNoSquare;
  attr.newPromotionThreat = kNoSquare;
  attr.promotionThreatRemoved = kNoSquare;
  attr.rookBehindPassedPawn = kNoSquare;
  attr.passedPawnAdvance = kNoSquare;
  return attr;
}

int valueOfKind(int kind) { return PieceValues[kind]; }

// The squares that a piece of colour holds, visited in board order.
template <class Visit>
void forEachPieceOf(const Board88Type& board, std::uint8_t colour, Visit&& visit) {
  for (int square = 0; square < 120; ++square)
    if (onBoard(square) && board[square] && colourOf(board[square]) == colour) visit(square);
}

bool isPawnOf(const Board88Type& board, int square, std::uint8_t colour) {
  return onBoard(square) && board[square] == (colour | kPawn);
}

// A capture that moving a piece off its square would allow: their queen,
// rook or bishop on one side of the vacated square takes our piece on the
// other side.
struct Exposure {
  std::uint8_t target;
  std::uint8_t by;
};

// Directions 1 to 4 are the rook's lines and 5 to 8 the bishop's, in the order of Travel; the
// queen uses both.
bool movesAlong(std::uint8_t piece, int direction) {
  const int kind = kindOf(piece);
  return kind == kQueen || (kind == kRook && direction <= 4) || (kind == kBishop && direction >= 5);
}

// The search starts one step beyond the given square, so whatever stands on that square is not
// seen.
int firstPieceFrom(const Board88Type& board, int square, int step) {
  for (int at = square + step; onBoard(at); at += step)
    if (board[at]) return at;
  return kNoSquare;
}

// The winning captures of colour's pieces that pass through the vacated
// square (on the board after the move), in board order of their targets.
int findExposures(Board88Type& board, std::uint8_t colour, int vacated, Exposure exposures[8]) {
  int count = 0;
  // Each line is tried both ways round, since the slider may stand on either side. A direction
  // adds one entry at most, so eight entries are enough.
  for (int direction = 1; direction <= 8; ++direction) {
    const int slider = firstPieceFrom(board, vacated, Travel[direction]);
    const int target = firstPieceFrom(board, vacated, -Travel[direction]);
    if (slider == kNoSquare || target == kNoSquare || colourOf(board[slider]) == colour ||
        colourOf(board[target]) != colour || !movesAlong(board[slider], direction))
      continue;
    const BareMove capture{static_cast<std::uint8_t>(slider), static_cast<std::uint8_t>(target), moveflags::kCapture};
    if (!winsMaterial(captureClass(board, capture))) continue;
    // Insertion keeps the targets ascending: with 20 and 50 stored, a new 35 moves 50 up one place
    // and takes its slot.
    int at = count++;
    for (; at > 0 && exposures[at - 1].target > target; --at) exposures[at] = exposures[at - 1];
    exposures[at] = {static_cast<std::uint8_t>(target), static_cast<std::uint8_t>(slider)};
  }
  return count;
}

// Pins for one move M of a piece: the pieces M exposes to a winning capture
// by an enemy slider through M's from square.
void markPinsOfMove(Board88Type& board, std::uint8_t colour, const BareMove& move, BoardAttrType& attr) {
  // Read before the move is made, because the from square is empty afterwards.
  const int movedValue = valueOfKind(kindOf(board[move.from]));
  chessrules::UndoState undo;
  chessrules::makeBareMove(board, move, undo);
  Exposure exposures[8];
  const int count = findExposures(board, colour, move.from, exposures);
  bool exposesSomething = false;
  for (int i = 0; i < count; ++i) {
    const int square = exposures[i].target;
    const std::uint8_t piece = board[square];
    // The mover can itself be the target when it steps away along the slider's line, which is no
    // pin. A piece that was vulnerable before the move was not shielded by it, so kVulnerable must
    // already be set for this colour.
    if (square == move.to || kindOf(piece) == kPawn || (attr[square].flags & boardattr::kVulnerable)) continue;
    exposesSomething = true;
    SquareAttrType& entry = attr[move.from];
    // Shielding something cheaper than the mover counts as a skewer, equal or dearer as a pin.
    // With several exposures or moves the last one found stays in pinner and shielded.
    entry.flags |= valueOfKind(kindOf(piece)) < movedValue ? boardattr::kSkewered : boardattr::kPinned;
    entry.pinner = exposures[i].by;
    entry.shielded = static_cast<std::uint8_t>(square);
  }
  // One harmless move is enough for kFree, so a piece can carry it together with kPinned or
  // kSkewered from another of its moves.
  if (!exposesSomething) attr[move.from].flags |= boardattr::kFree;
  chessrules::unmakeBareMove(board, move, undo);
}

// Saveable marks for one move M: a capture of something worth at least the
// mover, and every piece of colour that is not vulnerable after M.
void markSaveableAfterMove(Board88Type& board, const Board88Type& original, std::uint8_t colour,
                           const BareMove& move, BoardAttrType& attr) {
  const int moverValue = valueOfKind(kindOf(board[move.from]));
  if (move.flags & moveflags::kCapture) {
    // En passant lands on an empty square, so the captured kind cannot be read from the board.
    const int capturedKind = (move.flags & moveflags::kEnPassant) ? kPawn : kindOf(board[move.to]);
    if (valueOfKind(capturedKind) >= moverValue) attr[move.from].flags |= boardattr::kSaveable;
  }
  BoardAttrType afterMove;
  eClearBoardAttr(afterMove);
  chessrules::UndoState undo;
  chessrules::makeBareMove(board, move, undo);
  establishVulnerability(board, colour, afterMove);
  forEachPieceOf(board, colour, [&](int square) {
    if (afterMove[square].flags & boardattr::kVulnerable) return;
    // The mover's mark goes to the square it came from, where the caller's position still has it.
    // Other pieces must stand where they stood originally, which keeps a rook moved by castling
    // from marking its new square.
    if (square == move.to) attr[move.from].flags |= boardattr::kSaveable;
    else if (board[square] == original[square]) attr[square].flags |= boardattr::kSaveable;
  });
  chessrules::unmakeBareMove(board, move, undo);
}

// MoveScan also yields moves that leave the own king attacked; this filters them by trying the
// move and restoring the board on the way out.
bool isLegal(Board88Type& board, std::uint8_t colour, const BareMove& move) {
  chessrules::UndoState undo;
  chessrules::makeBareMove(board, move, undo);
  const bool legal = !chessrules::kingAttacked(board, colour);
  chessrules::unmakeBareMove(board, move, undo);
  return legal;
}

}  // namespace

const MoveAttrType ZeroMoveAttr = makeZeroMoveAttr();

EnglishCancelCallback eEnglishCancelCallback = nullptr;

int eEnglishCancelRequested() { return eEnglishCancelCallback ? eEnglishCancelCallback(0) : 0; }

// Grades a capture by one possible recapture, without following the exchange further. With a
// capturer worth 3 that can be retaken, a victim worth 5 gives kCaptureWinsTrade, one worth 3
// kCaptureEven and one worth 1 kCaptureLoses.
int boardattrdetail::captureClass(Board88Type& board, const BareMove& move) {
  const std::uint8_t target = board[move.to];
  if (target && kindOf(target) == kKing) return kCaptureWins;
  // An empty target square means en passant, so the victim is a pawn.
  const int capturedKind = target ? kindOf(target) : kPawn;
  // Taken before the move, so a promoting pawn is still weighed as a pawn.
  const std::uint8_t capturer = board[move.from];
  // A reply of the other side landing on the capture's square is exactly an
  // attack on that square by the other side.
  chessrules::UndoState undo;
  chessrules::makeBareMove(board, move, undo);
  const bool recapture = chessrules::squareAttacked(board, move.to, colourOf(capturer) ^ kColourMask);
  chessrules::unmakeBareMove(board, move, undo);
  if (!recapture) return kCaptureWins;
  const int captured = valueOfKind(capturedKind);
  const int capturing = valueOfKind(kindOf(capturer));
  if (captured > capturing) return kCaptureWinsTrade;
  return captured == capturing ? kCaptureEven : kCaptureLoses;
}

bool boardattrdetail::hasLegalMove(Board88Type& board, std::uint8_t colour) {
  for (const BareMove& move : MoveScan(board, colour))
    if (isLegal(board, colour, move)) return true;
  return false;
}

// The colour named is the one under attack; the scan runs over the other side's captures. Both
// colours can therefore be collected in the same attr by two calls.
void boardattrdetail::establishVulnerability(Board88Type& board, std::uint8_t colour, BoardAttrType& attr) {
  const int enPassant = board[kEnPassantCell];
  for (const BareMove& capture : MoveScan(board, colour ^ kColourMask)) {
    if (!(capture.flags & moveflags::kCapture)) continue;
    if (capture.flags & moveflags::kEnPassant) {
      if (!onBoard(enPassant)) continue;
      // The cell holds the square of the pawn that just advanced, not the empty square behind it
      // where the capture lands. The marks go to the pawn, under flags of their own.
      attr[enPassant].flags |= boardattr::kEnPassantTarget;
      if (winsMaterial(captureClass(board, capture))) attr[enPassant].flags |= boardattr::kEnPassantGain;
      continue;
    }
    SquareAttrType& entry = attr[capture.to];
    entry.flags |= boardattr::kAttacked;
    if (winsMaterial(captureClass(board, capture))) {
      entry.flags |= boardattr::kVulnerable;
      // When several captures win material, the last one scanned is kept.
      entry.attacker = capture.from;
    }
  }
}

void boardattrdetail::calcPins(Board88Type& board, std::uint8_t colour, BoardAttrType& attr) {
  eEnglishCancelRequested();
  for (const BareMove& move : MoveScan(board, colour)) markPinsOfMove(board, colour, move, attr);
}

// Marks add up over the moves, so one saving move is enough for a piece. Old kSaveable bits are
// not removed here.
void boardattrdetail::calcTraps(Board88Type& board, std::uint8_t colour, BoardAttrType& attr) {
  eEnglishCancelRequested();
  const Board88Type original = board;
  for (const BareMove& move : MoveScan(board, colour)) markSaveableAfterMove(board, original, colour, move, attr);
}

void boardattrdetail::calcCastleMoveExists(BoardAttrType& attr, Board88Type& board) {
  // These entries hold a plain 0 or 1 instead of boardattr bits, and are reset first so that a
  // lost castling move does not linger.
  attr[kCastleEntryWhiteKingSide].flags = 0;
  attr[kCastleEntryWhiteQueenSide].flags = 0;
  attr[kCastleEntryBlackKingSide].flags = 0;
  attr[kCastleEntryBlackQueenSide].flags = 0;
  for (const std::uint8_t colour : {kWhite, kBlack}) {
    for (const BareMove& move : MoveScan(board, colour)) {
      if (!(move.flags & moveflags::kCastle) || !isLegal(board, colour, move)) continue;
      const bool kingSide = move.flags & moveflags::kCastleKingSide;
      const int entry = colour == kWhite ? (kingSide ? kCastleEntryWhiteKingSide : kCastleEntryWhiteQueenSide)
                                         : (kingSide ? kCastleEntryBlackKingSide : kCastleEntryBlackQueenSide);
      attr[entry].flags = 1;
    }
  }
}

// Squares such as attacker and pinner become 0, which is a real square, so they mean something
// only while the matching flag is set.
void eClearBoardAttr(BoardAttrType& attr) { std::memset(&attr, 0, sizeof attr); }

// Only the flags of board squares change; attacker, pinner and shielded keep their values.
void eClearPartialBoardAttr(BoardAttrType& attr, std::uint16_t bits) {
  for (int square = 0; square < 120; ++square)
    if (onBoard(square)) attr[square].flags &= static_cast<std::uint16_t>(~bits);
}

int CharacterizeCapture(const Board88Type& board, const CHESSMOVE& move) {
  // Squares off the board are answered at once, before anything is indexed or moved.
  if (!onBoard(move.from) || !onBoard(move.to)) return kCaptureWins;
  Board88Type work = board;
  return captureClass(work, bareMove(move));
}

// Polls the cancel callback once, which the internal version leaves out because calcTraps runs it
// after every move.
void eEstablishVulnerability(const Board88Type& board, std::uint8_t colour, BoardAttrType& attr) {
  eEnglishCancelRequested();
  Board88Type work = board;
  establishVulnerability(work, colour, attr);
}

// Expects attr to hold the vulnerability of this colour already, since pieces marked kVulnerable
// are passed over as shielded pieces.
void eCalcPins(const Board88Type& board, std::uint8_t colour, BoardAttrType& attr) {
  Board88Type work = board;
  calcPins(work, colour, attr);
}

void eCalcTraps(const Board88Type& board, std::uint8_t colour, BoardAttrType& attr) {
  Board88Type work = board;
  calcTraps(work, colour, attr);
}

void eCalcPassedPawns(const Board88Type& board, BoardAttrType& attr) {
  const int justAdvanced = board[kEnPassantCell];
  for (int square = 0; square < 120; ++square) {
    const std::uint8_t piece = board[square];
    if (!onBoard(square) || !piece || kindOf(piece) != kPawn) continue;
    const std::uint8_t enemyPawn = (colourOf(piece) ^ kColourMask) | kPawn;
    const int forward = colourOf(piece) == kWhite ? -16 : 16;
    bool passed = true;
    // A pawn that just advanced is checked from its own rank, because an enemy pawn beside it
    // could take en passant. White's pawn on 68 then looks at 67 and 69 before going on to 52;
    // otherwise it starts at 52.
    for (int ahead = square == justAdvanced ? square : square + forward; passed && onBoard(ahead); ahead += forward)
      for (int beside = -1; beside <= 1; ++beside)
        if (onBoard(ahead + beside) && board[ahead + beside] == enemyPawn) passed = false;
    if (passed) attr[square].flags |= boardattr::kPassed;
  }
}

void eCalcIsolatedPawns(const Board88Type& board, BoardAttrType& attr) {
  int pawnsOnFile[2][10] = {};  // files shifted by one, so that both neighbours exist
  auto colourIndex = [](std::uint8_t piece) { return colourOf(piece) == kWhite ? 1 : 0; };
  for (int square = 0; square < 120; ++square)
    if (onBoard(square) && board[square] && kindOf(board[square]) == kPawn)
      ++pawnsOnFile[colourIndex(board[square])][fileOf(square) + 1];
  for (int square = 0; square < 120; ++square) {
    if (!onBoard(square) || !board[square] || kindOf(board[square]) != kPawn) continue;
    const int* files = pawnsOnFile[colourIndex(board[square])];
    // Because of the shift, index fileOf is the left neighbour and fileOf + 2 the right one. For
    // file 0 these are the empty border column 0 and file 1 in column 2. Pawns on the same file
    // are not counted as support.
    if (files[fileOf(square)] == 0 && files[fileOf(square) + 2] == 0) attr[square].flags |= boardattr::kIsolated;
  }
}

void eCalcPromoteThreat(const Board88Type& board, BoardAttrType& attr) {
  auto holdsPieceOf = [&](int square, std::uint8_t colour) {
    // The board test has to come first: a white pawn on 16 has its front square at 0, and front -
    // 1 is then -1.
    return onBoard(square) && board[square] && colourOf(board[square]) == colour;
  };
  for (const std::uint8_t colour : {kWhite, kBlack}) {
    const bool white = colour == kWhite;
    const int forward = white ? -16 : 16;
    const std::uint8_t enemy = colour ^ kColourMask;
    for (int file = 0; file < 8; ++file) {
      const int square = squareAt(white ? 1 : 6, file);
      if (!isPawnOf(board, square, colour)) continue;
      const int front = square + forward;
      // Either an empty square ahead or an enemy piece to take diagonally is enough. Whether the
      // move would expose the own king is not tested.
      if (!board[front] || holdsPieceOf(front - 1, enemy) || holdsPieceOf(front + 1, enemy))
        attr[square].flags |= boardattr::kPromotionThreat;
    }
  }
}

void eCalcCastleMoveExists(BoardAttrType& attr, const Board88Type& board) {
  Board88Type work = board;
  calcCastleMoveExists(attr, work);
}

// The colour is judged as if it were to move. Mate and stalemate share the lack of a legal move
// and differ only in whether the king is attacked.
int eColorIsMated(const Board88Type& board, std::uint8_t colour) {
  Board88Type work = board;
  return !hasLegalMove(work, colour) && chessrules::kingAttacked(work, colour) ? 1 : 0;
}

int eColorIsStaleMated(const Board88Type& board, std::uint8_t colour) {
  Board88Type work = board;
  return !hasLegalMove(work, colour) && !chessrules::kingAttacked(work, colour) ? 1 : 0;
}

// Vulnerability comes before the pins, which read it. Saveable and castling entries are not filled
// here; eRefreshAttrForMoves does that.
void boardattrdetail::calcPositionAttr(Board88Type& board, std::uint8_t side, BoardAttrType& attr) {
  const std::uint8_t other = side ^ kColourMask;
  establishVulnerability(board, side, attr);
  establishVulnerability(board, other, attr);
  eEnglishCancelRequested();
  calcPins(board, side, attr);
  calcPins(board, other, attr);
  eCalcPassedPawns(board, attr);
  eCalcIsolatedPawns(board, attr);
  eCalcPromoteThreat(board, attr);
}

void eCalcPositionAttr(const Board88Type& board, std::uint8_t side, BoardAttrType& attr) {
  Board88Type work = board;
  eClearBoardAttr(attr);
  calcPositionAttr(work, side, attr);
}

void eRefreshAttrForMoves(const Board88Type& board, std::uint8_t side, BoardAttrType& attr) {
  Board88Type work = board;
  // Only kSaveable is dropped, so the results of eCalcPositionAttr survive; without this, marks
  // from an earlier position would remain, as calcTraps only adds. The traps are then worked out
  // for the opponent of side.
  eClearPartialBoardAttr(attr, boardattr::kSaveable);
  calcTraps(work, side ^ kColourMask, attr);
  calcCastleMoveExists(attr, work);
}
