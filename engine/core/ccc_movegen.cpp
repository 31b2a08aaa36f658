// Legal move generation and check tests of the chess core.
#include <cstring>

#include "ccc.h"

namespace {

// Generates the legal moves of the side to move by working out the constraints first instead of
// trying out every move. CccGenLegal finds the checkers, then one Generator marks the squares the
// enemy attacks and the pinned pieces, and the emitting methods consult these tables while they
// append to the caller's list. En passant is the exception and is tried on a copy of the position.
// The tables must be filled before the emitting methods run. Every walk along a line relies on the
// rim cells holding 0, which is not kEmpty and so stops it.
constexpr int kLines[8] = {11, -11, 9, -9, 10, -10, 1, -1};  // 0-3 diagonal, 4-7 orthogonal
// The longest jump is 21, and the rim is wide enough for it: from a1 (cell 21) the lowest cell
// reached is 0, from h8 (cell 98) the highest is 119, so a knight needs no bounds test.
constexpr int kJumps[8] = {21, -21, 19, -19, 12, -12, 8, -8};
constexpr int kPromotionOrder[4] = {4, 3, 2, 1};  // queen, rook, bishop, knight

// Counts the attackers of a cell by one colour's pieces.
int DirAttackers(const uint8_t* cell, bool white) {
  const uint8_t pawn = white ? kWP : kZP, knight = white ? kWN : kZN, bishop = white ? kWB : kZB;
  const uint8_t rook = white ? kWR : kZR, queen = white ? kWQ : kZQ, king = white ? kWK : kZK;
  int count = 0, direction = 0;
  auto found = [&](int offset) {
    ++count;
    direction = offset;
  };
  // A white pawn attacks upwards, so it stands 11 or 9 below the square.
  const int pawn_left = white ? -11 : 11, pawn_right = white ? -9 : 9;
  if (cell[pawn_left] == pawn) found(pawn_left);
  if (cell[pawn_right] == pawn) found(pawn_right);
  for (int jump : kJumps)
    if (cell[jump] == knight) found(jump);
  for (int i = 0; i < 8; ++i) {
    const int step = kLines[i];
    // An adjacent king is tested apart from the walk below. The walk stops on it as on any other
    // piece, so it is counted once.
    if (cell[step] == king) found(step);
    int offset = step;
    while (cell[offset] == kEmpty) offset += step;
    const uint8_t piece = cell[offset];
    if (piece == queen || (i < 4 && piece == bishop) || (i >= 4 && piece == rook)) found(step);
  }
  // The value 2 cannot be mistaken for a direction, because the offsets in use are 1, 8 to 12, 19
  // and 21, with either sign. A lone slider is reported by its unit step, whatever its distance.
  return count == 0 ? 0 : count >= 2 ? 2 : direction;
}

// Working state of a single CccGenLegal call. The 120-entry arrays are indexed by cell (20 +
// square), while king and the squares given to Emit are plain squares.
struct Generator {
  const cccpos* pos;
  bool white;
  int king;                 // own king square, 0 when there is none
  uint8_t board[120];       // the board with the own king lifted off
  bool attacked[120];       // squares the side not to move attacks
  int pin[120];             // the line (positive step) a pinned piece must keep to, else 0
  bool target[120];         // squares that answer a single check
  bool in_check;
  CccMoveCode* out;
  int count = 0;

  bool IsEnemy(uint8_t code) const { return white ? CccIsBlack(code) : CccIsWhite(code); }
  bool IsOwn(uint8_t code) const { return white ? CccIsWhite(code) : CccIsBlack(code); }
  const uint8_t* OwnList() const { return white ? pos->wpieces : pos->zpieces; }
  const uint8_t* EnemyList() const { return white ? pos->zpieces : pos->wpieces; }

  void Emit(int from, int to, CccMoveCode flags = 0) { out[count++] = CccMakeMove(from, to, flags); }

  void MarkAttacks();
  void SetPins();
  void MarkCheckTargets(int check);
  void EnPassant();
  void Castling();
  void Pawns();
  void Pieces();
  void KingSteps();

  bool PinAllows(int from, int step) const {
    const int line = pin[20 + from];
    return line == 0 || step == line || step == -line || step == 2 * line || step == -2 * line;
  }
  // The target table is filled only for a single check and is read only then.
  bool Allowed(int to) const { return !in_check || target[20 + to]; }
};

void Generator::MarkAttacks() {
  std::memcpy(board, pos->board, sizeof board);
  // With the king lifted off, a slider also covers the squares behind him. A rook on e8 (75)
  // checking a king on e2 (15) thus marks e1 (5), and the king cannot retreat along the file.
  if (king) board[20 + king] = kEmpty;
  std::memset(attacked, 0, sizeof attacked);
  const int pawn_left = white ? -11 : 11, pawn_right = white ? -9 : 9;  // enemy pawn captures
  const uint8_t* list = EnemyList();
  // Slot 0 belongs to the king and may be 0, so only a 0 from slot 1 onwards ends the list.
  for (int i = 0; i < 16 && (i == 0 || list[i] != 0); ++i) {
    const int square = list[i];
    if (square == 0) continue;  // a side without a king
    const int cell = 20 + square;
    const uint8_t piece = board[cell];
    const int kind = CccKindOf(piece);
    if (kind == kPawn) {
      attacked[cell + pawn_left] = attacked[cell + pawn_right] = true;
    } else if (kind == kKnight) {
      for (int jump : kJumps) attacked[cell + jump] = true;
    } else if (kind == kKing) {
      for (int step : kLines) attacked[cell + step] = true;
    } else {
      const int first = kind == kRook ? 4 : 0, last = kind == kBishop ? 4 : 8;
      for (int d = first; d < last; ++d) {
        int at = cell + kLines[d];
        for (;; at += kLines[d]) {
          // Marked before the test, so the first occupied square counts as attacked too. This
          // keeps the king from taking a defended piece.
          attacked[at] = true;
          if (board[at] != kEmpty) break;
        }
      }
    }
  }
}

void Generator::SetPins() {
  std::memset(pin, 0, sizeof pin);
  if (!king) return;
  const uint8_t queen = white ? kZQ : kWQ, bishop = white ? kZB : kWB, rook = white ? kZR : kWR;
  for (int d = 0; d < 8; ++d) {
    const int step = kLines[d];
    int at = 20 + king + step;
    while (pos->board[at] == kEmpty) at += step;
    // The nearest piece on the line is the rim or an enemy, so nothing of our own is pinned here.
    if (!IsOwn(pos->board[at])) continue;
    const int pinned = at;
    at += step;
    while (pos->board[at] == kEmpty) at += step;
    const uint8_t pinner = pos->board[at];
    // The second piece on the line pins only if it is a slider that moves this way: d below 4 is a
    // diagonal, the rest are ranks and files.
    if (pinner == queen || (d < 4 && pinner == bishop) || (d >= 4 && pinner == rook))
      pin[pinned] = step > 0 ? step : -step;
  }
}

void Generator::MarkCheckTargets(int check) {
  std::memset(target, 0, sizeof target);
  // For a slider this walks from the king to the checker and marks each square where a piece can
  // interpose. A knight or pawn stands on the very first cell, so the loop does not run and only
  // its capture remains as an answer.
  int at = 20 + king + check;
  while (pos->board[at] == kEmpty) {
    target[at] = true;
    at += check;
  }
  if (!IsEnemy(pos->board[at]))
    OutError(white ? "CccPawnChkW: in check not Ok" : "CccPawnChkZ: in check not Ok");
  target[at] = true;
}

// En-passant captures, the capturer on the lower file first; each is tried
// on the board and kept when the own king is then not attacked.
void Generator::EnPassant() {
  const int eps = pos->eps;
  if (!eps) return;
  const uint8_t pawn = white ? kWP : kZP;
  const int capturers[2] = {white ? eps - 11 : eps + 9, white ? eps - 9 : eps + 11};
  const int captured = white ? eps - 10 : eps + 10;
  for (int from : capturers) {
    if (pos->board[20 + from] != pawn) continue;
    // Two pawns leave their squares at once, which the pin table cannot express: with both gone
    // from a rank, a rook may suddenly see the king. Only the board of the copy is changed, since
    // the attack test does not read the piece lists.
    cccpos trial = *pos;
    CccAt(&trial, eps) = pawn;
    CccAt(&trial, from) = kEmpty;
    CccAt(&trial, captured) = kEmpty;
    const bool safe = king == 0 || (white ? CccDirZatter(&trial.board[20 + king]) : CccDirWatter(&trial.board[20 + king])) == 0;
    if (safe) Emit(from, eps, kMoveEnPassant);
  }
}

// Runs only when the king is not in check, so his own square is not tested. The castling flags
// must already imply that king and rook stand at home.
void Generator::Castling() {
  auto free = [&](int square) { return pos->board[20 + square] == kEmpty; };
  auto safe = [&](int square) { return !attacked[20 + square]; };
  const int base = white ? 0 : 70;
  // The b-file square has to be empty for the rook to pass but may be attacked, as the king does
  // not cross it.
  if (pos->castle[white ? kCastleWhiteLong : kCastleBlackLong] && free(base + 2) && free(base + 3) &&
      free(base + 4) && safe(base + 3) && safe(base + 4))
    Emit(base + 5, base + 3, kMoveCastle);
  if (pos->castle[white ? kCastleWhiteShort : kCastleBlackShort] && free(base + 6) && free(base + 7) &&
      safe(base + 6) && safe(base + 7))
    Emit(base + 5, base + 7, kMoveCastle);
}

void Generator::Pawns() {
  const int forward = white ? 10 : -10;
  const int captures[2] = {white ? 11 : -11, white ? 9 : -9};
  const uint8_t pawn = white ? kWP : kZP;
  auto emit_pawn_move = [&](int from, int to) {
    if (!Allowed(to)) return;
    // White's last rank is 71 to 78, Black's is 1 to 8.
    const bool last_rank = white ? to >= 71 : to <= 8;
    if (!last_rank) {
      Emit(from, to);
      return;
    }
    for (int promo : kPromotionOrder) Emit(from, to, static_cast<CccMoveCode>(promo) << 8);
  };
  const uint8_t* list = OwnList();
  for (int i = 1; i < 16 && list[i] != 0; ++i) {
    const int from = list[i];
    if (pos->board[20 + from] != pawn) continue;
    for (int step : captures)
      if (IsEnemy(pos->board[20 + from + step]) && PinAllows(from, step)) emit_pawn_move(from, from + step);
    // The rim is not kEmpty either, so a push can never leave the board.
    if (pos->board[20 + from + forward] != kEmpty || !PinAllows(from, forward)) continue;
    emit_pawn_move(from, from + forward);
    const bool start_rank = white ? CccRank(from) == 1 : CccRank(from) == 6;
    // Tried even if the single step was refused by Allowed, because in check the double step alone
    // may block the line.
    if (start_rank && pos->board[20 + from + 2 * forward] == kEmpty) emit_pawn_move(from, from + 2 * forward);
  }
}

void Generator::Pieces() {
  const uint8_t* list = OwnList();
  for (int i = 1; i < 16 && list[i] != 0; ++i) {
    const int from = list[i];
    const uint8_t piece = pos->board[20 + from];
    const int kind = CccKindOf(piece);
    if (kind == kPawn) continue;
    if (kind == kKnight) {
      // A knight's jump never stays on the line of a pin, so a pinned knight has no moves.
      if (pin[20 + from]) continue;
      for (int jump : kJumps) {
        const uint8_t at = pos->board[20 + from + jump];
        if ((at == kEmpty || IsEnemy(at)) && Allowed(from + jump)) Emit(from, from + jump);
      }
      continue;
    }
    const int first = kind == kRook ? 4 : 0, last = kind == kBishop ? 4 : 8;
    for (int d = first; d < last; ++d) {
      const int step = kLines[d];
      if (!PinAllows(from, step)) continue;
      for (int to = from + step;; to += step) {
        const uint8_t at = pos->board[20 + to];
        if (at != kEmpty && !IsEnemy(at)) break;
        // A square that does not answer the check is skipped without ending the walk, since one
        // further along may do so.
        if (Allowed(to)) Emit(from, to);
        if (at != kEmpty) break;
      }
    }
  }
}

void Generator::KingSteps() {
  if (!king) return;
  for (int step : kLines) {
    const int to = king + step;
    const uint8_t at = pos->board[20 + to];
    if ((at == kEmpty || IsEnemy(at)) && !attacked[20 + to]) Emit(king, to);
  }
}

}  // namespace

int CccDirWatter(const uint8_t* cell) { return DirAttackers(cell, true); }
int CccDirZatter(const uint8_t* cell) { return DirAttackers(cell, false); }

int CccCheckDir(const cccpos* pos) {
  const int king = pos->side ? pos->wpieces[0] : pos->zpieces[0];
  if (king == 0) return 0;
  const uint8_t* cell = &pos->board[20 + king];
  return pos->side ? CccDirZatter(cell) : CccDirWatter(cell);
}

int CccGenLegal(const cccpos* pos, CccMoveCode* list) {
  Generator gen;
  gen.pos = pos;
  gen.white = pos->side != 0;
  gen.king = gen.white ? pos->wpieces[0] : pos->zpieces[0];
  gen.out = list;
  const int check = CccCheckDir(pos);
  gen.in_check = check != 0;
  gen.MarkAttacks();
  gen.SetPins();

  // Done whatever the check state, since the trial board settles pins and checks alike. Taking a
  // checking pawn en passant would fail the target test, as the capturer lands on another square.
  gen.EnPassant();
  // With two checkers (2) no capture or interposition meets both, so apart from the en-passant
  // trial only the king moves.
  if (check == 0) {
    gen.Castling();
    gen.Pawns();
    gen.Pieces();
  } else if (check != 2) {
    gen.MarkCheckTargets(check);
    gen.Pawns();
    gen.Pieces();
  }
  gen.KingSteps();
  list[gen.count] = 0;
  return gen.count;
}
