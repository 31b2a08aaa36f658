// Positions from the core's position text, piece lists and making moves.
#include <cstddef>
#include <cstring>

#include "ccc.h"

// Builds positions from text and makes moves on them, keeping the mailbox board and the two piece
// lists in step. CccJtextPos fills the board, derives the lists from it with CccFillSqrx and then
// drops en-passant and castling claims the board does not support. CccMove checks the move against
// the board, updates rights, board and lists, and leaves the other side to move. The move
// generator walks the lists and trusts the castling flags, so any new code that changes the board
// must maintain both.
const char kCccStartText[] = "rnbqkbnrpppppppp................................PPPPPPPPRNBQKBNRwLSls";

namespace {

uint8_t PieceOfChar(char c) {
  switch (c) {
    case 'P': return kWP;
    case 'N': return kWN;
    case 'B': return kWB;
    case 'R': return kWR;
    case 'Q': return kWQ;
    case 'K': return kWK;
    case 'p': return kZP;
    case 'n': return kZN;
    case 'b': return kZB;
    case 'r': return kZR;
    case 'q': return kZQ;
    case 'k': return kZK;
    // Any other character is an empty square, including the en-passant markers, which CccJtextPos
    // handles separately.
    default: return kEmpty;
  }
}

bool IsEnPassantMarker(char c) { return c == 'E' || c == 'e' || c == '%'; }

// The en-passant square stands only where the side to move can take on it:
// on the sixth rank (third for Black) with the enemy pawn that made the
// double step beyond it and a pawn of the side to move diagonally behind it.
bool EnPassantHolds(const cccpos* pos) {
  const int eps = pos->eps;
  if (pos->side) {
    // The rank is tested first, which keeps the neighbouring lookups on the mailbox.
    return CccRank(eps) == 5 && CccAt(pos, eps - 10) == kZP &&
           (CccAt(pos, eps - 11) == kWP || CccAt(pos, eps - 9) == kWP);
  }
  return CccRank(eps) == 2 && CccAt(pos, eps + 10) == kWP &&
         (CccAt(pos, eps + 9) == kZP || CccAt(pos, eps + 11) == kZP);
}

// Keeps a right only while king and rook stand on their home squares. Castling generation does not
// look at those squares itself.
void ValidateCastling(cccpos* pos) {
  const bool white_king = CccAt(pos, 5) == kWK;
  const bool black_king = CccAt(pos, 75) == kZK;
  if (!(white_king && CccAt(pos, 1) == kWR)) pos->castle[kCastleWhiteLong] = 0;
  if (!(white_king && CccAt(pos, 8) == kWR)) pos->castle[kCastleWhiteShort] = 0;
  if (!(black_king && CccAt(pos, 71) == kZR)) pos->castle[kCastleBlackLong] = 0;
  if (!(black_king && CccAt(pos, 78) == kZR)) pos->castle[kCastleBlackShort] = 0;
}

uint8_t* ListOf(cccpos* pos, bool white) { return white ? pos->wpieces : pos->zpieces; }

// Replaces a square in a piece list.
void SqrMov(uint8_t* list, int from, int to) {
  // The square is replaced in its slot, so the king stays at index 0. The list therefore need not
  // remain in board order after moves.
  for (int i = 0; i < 16; ++i) {
    if (list[i] == from) {
      list[i] = static_cast<uint8_t>(to);
      return;
    }
  }
  OutError("CccSqrMov: sold not found");
}

// Removes a square from a piece list, closing the gap.
void SqrSub(uint8_t* list, int square) {
  for (int i = 0; i < 16; ++i) {
    if (list[i] == square) {
      // The tail moved includes the seventeenth entry, so the list stays terminated. A gap would
      // end the generator's loops early and hide the pieces after it.
      std::memmove(list + i, list + i + 1, 16 - i);
      list[15] = 0;
      return;
    }
  }
  OutError("CccSqrSub: sold not found");
}

// A square of a move code, or 0 (a rim cell) when it is off the board.
int SafeSquare(int square) { return square >= 0 && square <= 79 ? square : 0; }

// Tests only that the mover has the right colour and the target is empty or hostile, not that the
// move is legal. It runs before anything is changed.
void CheckMove(const cccpos* pos, CccMoveCode move) {
  if (move == kMoveNull) {
    if (CccCheckDir(pos)) OutError("CccCheckMove: nullmove while in check");
    return;
  }
  const uint8_t mover = CccAt(pos, SafeSquare(CccMoveFrom(move)));
  const uint8_t victim = CccAt(pos, SafeSquare(CccMoveTo(move)));
  if (pos->side) {
    if (!CccIsWhite(mover)) OutError("CccCheckMove: not white piece");
    // The mask 0x21 accepts an empty square (0x20) or a black piece (0x01). A white knight, 0x12,
    // gives 0 and is reported, as is a rim cell.
    if ((victim & 0x21) == 0) OutError("CccCheckMove: not zwart victim");
    if (victim == kZK) OutError("CccCheckMove: victim is ZK");
  } else {
    if (!CccIsBlack(mover)) OutError("CccCheckMove: not zwart piece");
    if ((victim & 0x30) == 0) OutError("CccCheckMove: not white victim");
    if (victim == kWK) OutError("CccCheckMove: victim is WK");
  }
}

void UpdateCastlingRights(cccpos* pos, int from, int to) {
  // The destination counts too: a rook captured on its home square ends that right as surely as
  // one that moves away.
  auto touches = [&](int square) { return from == square || to == square; };
  if (from == 5 || touches(1)) pos->castle[kCastleWhiteLong] = 0;
  if (from == 5 || touches(8)) pos->castle[kCastleWhiteShort] = 0;
  if (from == 75 || touches(71)) pos->castle[kCastleBlackLong] = 0;
  if (from == 75 || touches(78)) pos->castle[kCastleBlackShort] = 0;
}

void MoveCastlingRook(cccpos* pos, int king_to, bool white) {
  int rook_from = 0, rook_to = 0;
  // The king's destination alone identifies the castling, as the four values differ.
  switch (king_to) {
    case 3: rook_from = 1, rook_to = 4; break;
    case 7: rook_from = 8, rook_to = 6; break;
    case 73: rook_from = 71, rook_to = 74; break;
    case 77: rook_from = 78, rook_to = 76; break;
    default: return;
  }
  CccAt(pos, rook_to) = CccAt(pos, rook_from);
  CccAt(pos, rook_from) = kEmpty;
  SqrMov(ListOf(pos, white), rook_from, rook_to);
}

}  // namespace

void CccFillSqrx(cccpos* pos) {
  std::memset(pos->wpieces, 0, sizeof pos->wpieces);
  std::memset(pos->zpieces, 0, sizeof pos->zpieces);
  // Slot 0 is reserved for the king and stays 0 without one. The others fill slots 1 to 15, so a
  // sixteenth is reported.
  int white_count = 1, black_count = 1;
  for (int square = 0; square < 80; ++square) {
    const uint8_t code = CccAt(pos, square);
    if (code == kWK) {
      pos->wpieces[0] = static_cast<uint8_t>(square);
    } else if (code == kZK) {
      pos->zpieces[0] = static_cast<uint8_t>(square);
    } else if (CccIsWhite(code)) {
      if (white_count == 16) OutError("CccFillSqrx: too many wpieces");
      pos->wpieces[white_count++] = static_cast<uint8_t>(square);
    } else if (CccIsBlack(code)) {
      if (black_count == 16) OutError("CccFillSqrx: too many zpieces");
      pos->zpieces[black_count++] = static_cast<uint8_t>(square);
    }
  }
}

void CccJtextPos(const char* text, cccpos* pos) {
  // Zeroing makes the rim cells 0 and leaves Black to move with no rights, so the text has to name
  // only White's turn and the rights that exist.
  std::memset(pos, 0, sizeof *pos);
  for (int rank = 0; rank < 8; ++rank)
    for (int file = 1; file <= 8; ++file) CccAt(pos, CccSquare(file, rank)) = kEmpty;

  int i = 0;
  for (; i < 64 && text[i] != '\0'; ++i) {
    // The text starts at a8 and runs rank by rank: index 0 gives 71, index 60 gives 5 (e1) and
    // index 63 gives 8 (h1).
    const int square = CccSquare(1 + i % 8, 7 - i / 8);
    CccAt(pos, square) = PieceOfChar(text[i]);
    if (IsEnPassantMarker(text[i])) pos->eps = static_cast<uint8_t>(square);
  }
  CccFillSqrx(pos);

  // Continues where the board part stopped, so a text shorter than 64 characters ends here at
  // once, with the remaining squares empty.
  for (const char* c = text + i; *c != '\0'; ++c) {
    switch (*c) {
      case 'W': case 'w': pos->side = 1; break;
      case 'L': pos->castle[kCastleWhiteLong] = 1; break;
      case 'S': pos->castle[kCastleWhiteShort] = 1; break;
      case 'l': pos->castle[kCastleBlackLong] = 1; break;
      case 's': pos->castle[kCastleBlackShort] = 1; break;
      default: break;
    }
  }
  // Has to wait until the side letter is read, because the test depends on who is to move.
  if (pos->eps && !EnPassantHolds(pos)) pos->eps = 0;
  ValidateCastling(pos);
}

void CccStartPos(cccpos* pos) { CccJtextPos(kCccStartText, pos); }

void CccNewGame(cccgame* game) {
  // Clears everything before the pos member, including both move counters; pos itself is left as
  // it was.
  std::memset(game, 0, offsetof(cccgame, pos));
  std::strcpy(game->name, "UNTITLED");
  CccStartPos(&game->start);
}

void CccMove(cccpos* pos, CccMoveCode move, cccpos* result) {
  move &= ~0xFFE000u;  // annotation and search marks carry no move information
  CheckMove(pos, move);
  cccpos* p = pos;
  // With a separate result the source stays unchanged, and all further work goes through p.
  if (result != nullptr && result != pos) {
    *result = *pos;
    p = result;
  }
  const bool white = p->side != 0;
  p->eps = 0;
  p->side = white ? 0 : 1;
  // A null move passes the turn and loses the en-passant chance but keeps castling rights. Its
  // code, 79, must not reach the square handling below.
  if (move == kMoveNull) return;

  const int from = CccMoveFrom(move), to = CccMoveTo(move);
  UpdateCastlingRights(p, from, to);

  const uint8_t mover = CccAt(p, from);
  // Read before the mover overwrites the square, or the captured piece would be lost.
  const uint8_t victim = CccAt(p, to);
  CccAt(p, to) = mover;
  CccAt(p, from) = kEmpty;
  SqrMov(ListOf(p, white), from, to);
  if (victim != kEmpty) SqrSub(ListOf(p, !white), to);

  const uint8_t enemy_pawn = white ? kZP : kWP;
  const bool pawn = mover == kWP || mover == kZP;
  // The square is recorded only if an enemy pawn stands beside the arrival square. After 15 to 35
  // with a black pawn on 34 or 36 it is 25; otherwise it stays 0, so the repetition test does not
  // see a difference that gives no capture.
  if (pawn && (to - from == 20 || from - to == 20) &&
      (CccAt(p, to - 1) == enemy_pawn || CccAt(p, to + 1) == enemy_pawn)) {
    p->eps = static_cast<uint8_t>((from + to) / 2);
  }
  // Piece codes of a colour lie 2 apart in order of kind, so a white pawn, 0x10, promoted to kind
  // 4 becomes 0x18, the white queen. The list holds squares and needs no change.
  if (const int promo = CccMovePromo(move)) CccAt(p, to) = static_cast<uint8_t>(mover + 2 * promo);
  if (move & kMoveCastle) MoveCastlingRook(p, to, white);
  // The arrival square was empty, so the capture step above removed nothing. The pawn taken stands
  // one rank behind it and has to leave both the board and the list.
  if (move & kMoveEnPassant) {
    const int captured = white ? to - 10 : to + 10;
    CccAt(p, captured) = kEmpty;
    SqrSub(ListOf(p, !white), captured);
  }
}
