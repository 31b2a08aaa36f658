// Legal moves and check evasions from the flag board.
//
// The flag board marks, for the side to move, the empty squares (0x20), the
// targets of a check evasion (0x40) and, on the own pieces that are pinned,
// the direction pairs they must not move along (0x01 the +-11 diagonal, 0x02
// the +-9 diagonal, 0x04 the file, 0x08 the rank). Whether the enemy attacks
// a square matters only where the king steps or castles through, so it is
// asked there, with enemy rays running through the own king. Legality then
// needs no move to be made, except for en passant, which is tried on a copy
// of the board.
#include "movegen.h"

#include <array>
#include <cstring>

#include "movegen_side.h"

uint32_t GenOutput[kGenOutputSize];

namespace {

// Indexed by square, with 20 cells of margin on each side. The margins stay
// zero from the start: only squares 0 to 79 are ever written.
uint8_t gFlagCells[120];
uint8_t* const gFlags = gFlagCells + 20;

constexpr uint8_t kFlagEmpty = 0x20, kFlagTarget = 0x40, kFlagPins = 0x0F;
// The pin bits an own piece gets when pinned along a line, by direction
// index: every pair but the line's own.
constexpr uint8_t kPinMask[8] = {14, 14, 13, 13, 11, 11, 7, 7};

// Diff(square, to) for the pieces of the lists: the row's start is kept as a
// pointer-wide offset, so that each look-up is one load.
struct DiffRow {
  explicit DiffRow(int square) : offset(77 - square) {}
  uint8_t operator[](int to) const { return DiffTable.data()[offset + to]; }
  intptr_t offset;
};

// The first cell past the given one along the step that is not empty.
const uint8_t* FirstOccupied(const uint8_t* cell, int step) {
  do {
    cell += step;
  } while (*cell == kEmpty);
  return cell;
}

// Pins the one piece standing between the king and an enemy slider on the
// line of the given direction index with the pin bits of that line.
void PinOnLine(const uint8_t* board, int slider, int line, int king) {
  const int step = CccOffset[line];
  const uint8_t* blocker = FirstOccupied(board + king, step);
  if (blocker != board + slider && FirstOccupied(board + slider, -step) == blocker)
    gFlags[blocker - board] |= kPinMask[line];
}

// The same for an enemy slider whose lines are the kinds in the mask, when
// it stands on such a line through the king (diff_row that of the king's
// square). The test is made in line: most sliders stand on no line through
// the king.
template <int kinds>
void PinAlongLine(const uint8_t* board, const DiffRow& diff_row, int slider, int king) {
  const int diff = diff_row[slider];
  if (diff & kinds) PinOnLine(board, slider, diff & kDiffIndex, king);
}

// The flag board: the empty squares and the pin bits of the own pieces.
// In line in both generators, which make it once per call.
template <bool W>
[[gnu::always_inline]] inline void BuildFlags(const posi* p) {
  using S = Side<W>;
  const uint8_t* board = p->board();
  CopyMasked<80>(gFlags, board, kFlagEmpty);  // every square rewritten: the margins need no clearing
  const int king = S::OwnKing(p);
  const DiffRow from_king(king);
  for (const uint8_t* s = p->list(S::kEnemy + kIdxWB); *s; ++s)
    PinAlongLine<kDiffDiagonal>(board, from_king, *s, king);
  for (const uint8_t* s = p->list(S::kEnemy + kIdxWR); *s; ++s)
    PinAlongLine<kDiffOrthogonal>(board, from_king, *s, king);
  for (const uint8_t* s = p->list(S::kEnemy + kIdxWQ); *s; ++s) PinAlongLine<kDiffLine>(board, from_king, *s, king);
}

// kKingStepApart[to - from + 77]: the squares are a king step apart.
constexpr std::array<bool, 155> kKingStepApart = [] {
  std::array<bool, 155> apart{};
  for (int step : {11, -11, 9, -9, 10, -10, 1, -1}) apart[step + 77] = true;
  return apart;
}();

// An enemy slider of the lines in the mask among list reaches the square,
// the own king taken off the board. The ray is walked by pointer.
bool SliderReaches(const uint8_t* board, const uint8_t* list, int lines, int square, int king) {
  const DiffRow diff_row(square);
  for (; *list; ++list) {
    const int diff = diff_row[*list];
    if (!(diff & lines)) continue;
    const int step = CccOffset[diff & kDiffIndex];
    const uint8_t* slider = board + *list;
    const uint8_t* own_king = board + king;
    const uint8_t* at = board + square + step;
    while (at != slider && (*at == kEmpty || at == own_king)) at += step;
    if (at == slider) return true;
  }
  return false;
}

// The enemy attacks the square, its rays running through the own king.
template <bool W>
bool Attacked(const posi* p, int square) {
  using S = Side<W>;
  const uint8_t* board = p->board();
  constexpr uint8_t kEnemyPawn = W ? kZP : kWP;
  if (board[square + S::kCaptureLeft] == kEnemyPawn || board[square + S::kCaptureRight] == kEnemyPawn) return true;
  const DiffRow diff_row(square);
  for (const uint8_t* s = p->list(S::kEnemy + kIdxWN); *s; ++s)
    if (diff_row[*s] & kDiffKnight) return true;
  if (kKingStepApart[S::EnemyKing(p) - square + 77]) return true;
  const int king = S::OwnKing(p);
  return SliderReaches(board, p->list(S::kEnemy + kIdxWB), kDiffDiagonal, square, king) ||
         SliderReaches(board, p->list(S::kEnemy + kIdxWR), kDiffOrthogonal, square, king) ||
         SliderReaches(board, p->list(S::kEnemy + kIdxWQ), kDiffLine, square, king);
}

// En-passant captures, each tried on a copy of the board; kept out of line,
// the rare case.
template <bool W>
[[gnu::noinline]] uint32_t* EnPassantCaptures(const posi* p, uint32_t* out) {
  using S = Side<W>;
  const int eps = p->eps;
  const int capturers[2] = {eps - S::kCaptureLeft, eps - S::kCaptureRight};
  for (int from : capturers) {
    if (p->board()[from] != S::kPawn) continue;
    uint8_t cells[120];
    std::memcpy(cells, p->cells, sizeof cells);
    uint8_t* trial = cells + 20;
    trial[eps] = S::kPawn;
    trial[from] = kEmpty;
    trial[eps - S::kUp] = kEmpty;
    const int king = S::OwnKing(p);
    const int attacked = W ? CccDirZatter(&trial[king]) : CccDirWatter(&trial[king]);
    if (!attacked) *out++ = CccMakeMove(from, eps, kMoveEnPassant);
  }
  return out;
}

template <bool W>
uint32_t* EnPassant(const posi* p, uint32_t* out) {
  return p->eps ? EnPassantCaptures<W>(p, out) : out;
}

// An empty square the enemy does not attack.
template <bool W>
bool SafeEmpty(const posi* p, int square) {
  return p->board()[square] == kEmpty && !Attacked<W>(p, square);
}

template <bool W>
uint32_t* Castling(const posi* p, uint32_t* out) {
  const int base = W ? 0 : 70;
  const uint8_t long_right = W ? kFlgWhiteLong : kFlgBlackLong;
  const uint8_t short_right = W ? kFlgWhiteShort : kFlgBlackShort;
  if ((p->flg & long_right) && p->board()[base + 2] == kEmpty && SafeEmpty<W>(p, base + 3) && SafeEmpty<W>(p, base + 4))
    *out++ = CccMakeMove(base + 5, base + 3, kMoveCastle);
  if ((p->flg & short_right) && SafeEmpty<W>(p, base + 6) && SafeEmpty<W>(p, base + 7))
    *out++ = CccMakeMove(base + 5, base + 7, kMoveCastle);
  return out;
}

template <bool W>
uint32_t* PawnMoves(const posi* p, uint32_t* out) {
  using S = Side<W>;
  const uint8_t* board = p->board();
  for (const uint8_t* s = p->list(S::kOwn + kIdxWP); *s; ++s) {
    const int from = *s;
    const uint8_t pins = gFlags[from];
    const bool promotes = S::OnSeventh(from);
    if (S::EnemyOnCaptureSquares(board, from)) {
      if ((board[from + S::kCaptureLeft] & S::kEnemyBit) && !(pins & 0x01))
        out = EmitPawn(out, from, from + S::kCaptureLeft, promotes);
      if ((board[from + S::kCaptureRight] & S::kEnemyBit) && !(pins & 0x02))
        out = EmitPawn(out, from, from + S::kCaptureRight, promotes);
    }
    if (board[from + S::kUp] != kEmpty || (pins & 0x04)) continue;
    out = EmitPawn(out, from, from + S::kUp, promotes);
    if (S::OnSecond(from) && board[from + 2 * S::kUp] == kEmpty) *out++ = CccMakeMove(from, from + 2 * S::kUp);
  }
  return out;
}

template <bool W>
uint32_t* KnightMoves(const posi* p, uint32_t* out) {
  using S = Side<W>;
  const uint8_t* board = p->board();
  for (const uint8_t* s = p->list(S::kOwn + kIdxWN); *s; ++s) {
    if (gFlags[*s] & kFlagPins) continue;
    const int from = *s;
    // The jump's move is the null move on the square plus the step (the
    // to-field of an emitted jump stays within its byte).
    const uint32_t stay = CccMakeMove(from, from);
    // Every jump is written and kept where its square is empty or enemy.
    const uint8_t* origin = board + from;  // read by constant offsets
    for (int d = 8; d < 16; ++d) {
      *out = stay + kStep[d];
      out += (origin[kStep[d]] & S::kTargetMask) != 0;
    }
  }
  return out;
}

// Slider moves along the directions first_dir to last_dir, but for the
// direction pairs whose bit is set in pins (looked at only for a pinned
// slider): the empty squares of each ray, then the enemy piece that ends it.
template <bool W, int first_dir, int last_dir, bool pinned>
uint32_t* SliderRays(const uint8_t* board, int from, int pins, uint32_t* out) {
  using S = Side<W>;
#pragma GCC unroll 8
  for (int d = first_dir; d < last_dir; ++d) {
    if (pinned && (pins & (1 << (d >> 1)))) continue;
    // The move to the square at: its to-field moves with the square (it is
    // wrong only on rim squares, which are never emitted).
    const uint8_t* at = board + from + kStep[d];
    uint32_t move = CccMakeMove(from, from + kStep[d]);
    for (; *at == kEmpty; at += kStep[d], move += kStep[d]) *out++ = move;
    if (*at & S::kEnemyBit) *out++ = move;
  }
  return out;
}

// The moves of the slider on from, by its pins: most sliders have none.
template <bool W, int first_dir, int last_dir>
uint32_t* SliderMoves(const uint8_t* board, int from, uint32_t* out) {
  const int pins = gFlags[from] & kFlagPins;
  if (pins) return SliderRays<W, first_dir, last_dir, true>(board, from, pins, out);
  return SliderRays<W, first_dir, last_dir, false>(board, from, 0, out);
}

template <bool W>
uint32_t* PieceMoves(const posi* p, uint32_t* out) {
  using S = Side<W>;
  const uint8_t* board = p->board();
  out = KnightMoves<W>(p, out);
  for (const uint8_t* s = p->list(S::kOwn + kIdxWB); *s; ++s) out = SliderMoves<W, 0, 4>(board, *s, out);
  for (const uint8_t* s = p->list(S::kOwn + kIdxWR); *s; ++s) out = SliderMoves<W, 4, 8>(board, *s, out);
  for (const uint8_t* s = p->list(S::kOwn + kIdxWQ); *s; ++s) out = SliderMoves<W, 0, 8>(board, *s, out);
  return out;
}

// The enemy's attack table answers Attacked: it is built, and its bytes are
// exact sums, so that a byte of 0 means that nothing of the enemy reaches
// the square. Its slider rays run through the own king as Attacked's do, and
// the squares its rays reach beyond an own piece of the enemy (a battery, a
// pawn backed up) are reached by that piece itself.
template <bool W>
bool AttackTableAnswers(const posi* p) {
  return p->scanned && AttackBytesExact(p->wood[Side<W>::kEnemy]);
}

// The king's steps by the enemy's attack table: each step's move is written
// and kept when its square is empty or enemy and unattacked, without a
// branch per step. A step onto the rim reads the table at square 0 instead.
template <bool W>
uint32_t* KingMovesByTable(const posi* p, uint32_t* out) {
  using S = Side<W>;
  const int king = S::OwnKing(p);
  const uint8_t* origin = p->board() + king;
  const uint8_t* enemy_att = W ? p->zatt : p->watt;
  for (int d = 0; d < 8; ++d) {
    const int to = king + kStep[d];
    const int target = (origin[kStep[d]] & S::kTargetMask) != 0;
    *out = CccMakeMove(king, to);
    out += target & (enemy_att[to & -target] == 0);
  }
  return out;
}

// The king's steps; with up_to_two, only until the list holds two moves.
template <bool W, bool up_to_two = false>
uint32_t* KingMoves(const posi* p, uint32_t* out) {
  using S = Side<W>;
  if (!up_to_two && AttackTableAnswers<W>(p)) return KingMovesByTable<W>(p, out);
  const int king = S::OwnKing(p);
  const uint8_t* origin = p->board() + king;  // the steps' squares read by constant offsets
  for (int d = 0; d < 8; ++d) {
    if (up_to_two && out - GenOutput >= 2) break;
    if ((origin[kStep[d]] & S::kTargetMask) && !Attacked<W>(p, king + kStep[d]))
      *out++ = CccMakeMove(king, king + kStep[d]);
  }
  return out;
}

bool Unpinned(const uint8_t* board, int square, uint8_t pawn) {
  return board[square] == pawn && !(gFlags[square] & kFlagPins);
}

// Pawn evasions of a single check: walks from the king towards the checker,
// marking the squares between as targets and blocking them with pushes,
// then marks the checker and captures it.
template <bool W>
uint32_t* PawnEvasions(const posi* p, uint32_t* out) {
  using S = Side<W>;
  const uint8_t* board = p->board();
  const int step = p->chk;
  int at = S::OwnKing(p) + step;
  for (; board[at] == kEmpty; at += step) {
    gFlags[at] = static_cast<uint8_t>((gFlags[at] & ~kFlagEmpty) | kFlagTarget);
    const int below = at - S::kUp;
    if (Unpinned(board, below, S::kPawn)) {
      out = EmitPawn(out, below, at, S::OnSeventh(below));
    } else if (S::OnFourth(at) && board[below] == kEmpty && Unpinned(board, below - S::kUp, S::kPawn)) {
      *out++ = CccMakeMove(below - S::kUp, at);
    }
  }
  if (!(board[at] & S::kEnemyBit)) OutError(W ? "ChkPawnW: in check not Ok" : "ChkPawnZ: in check not Ok");
  gFlags[at] |= kFlagTarget;
  const int capturers[2] = {at - S::kCaptureLeft, at - S::kCaptureRight};
  for (int from : capturers)
    if (Unpinned(board, from, S::kPawn)) out = EmitPawn(out, from, at, S::OnSeventh(from));
  return out;
}

// Slider evasions along the directions (bits by step index) that meet an
// answering square: each such ray runs over the flag board's empty squares
// and ends on a target or on anything else.
template <int first_dir, int last_dir>
uint32_t* SliderEvasions(int from, uint32_t directions, uint32_t* out) {
#pragma GCC unroll 8
  for (int d = first_dir; d < last_dir; ++d) {
    if (!(directions & (1u << d))) continue;
    const uint8_t* at = gFlags + from + kStep[d];
    while (*at & kFlagEmpty) at += kStep[d];
    if (*at & kFlagTarget) *out++ = CccMakeMove(from, static_cast<int>(at - gFlags));
  }
  return out;
}

// The squares that answer a single check: those between the king and the
// checker, then the checker's.
struct CheckLine {
  uint8_t squares[8];
  int count = 0;

  CheckLine(const uint8_t* board, int king, int step) {
    int at = king + step;
    for (; board[at] == kEmpty; at += step) squares[count++] = static_cast<uint8_t>(at);
    squares[count++] = static_cast<uint8_t>(at);
  }

  // The directions (bits by step index) in which a piece on from that moves
  // along the kinds of line (or jump) in the mask meets one of the squares:
  // only these rays may hold an evasion, and a piece with none has none.
  uint32_t Directions(int from, int kinds) const {
    uint32_t directions = 0;
    const DiffRow from_piece(from);
    for (int i = 0; i < count; ++i) {
      const int diff = from_piece[squares[i]];
      if (diff & kinds) directions |= 1u << (diff & kDiffIndex);
    }
    return directions;
  }
};

template <bool W>
uint32_t* PieceEvasions(const posi* p, uint32_t* out) {
  using S = Side<W>;
  const CheckLine line(p->board(), S::OwnKing(p), p->chk);
  for (const uint8_t* s = p->list(S::kOwn + kIdxWN); *s; ++s) {
    if (gFlags[*s] & kFlagPins) continue;
    const int from = *s;
    const uint32_t directions = line.Directions(from, kDiffKnight);
    if (!directions) continue;
    for (int d = 8; d < 16; ++d)
      if ((directions & (1u << d)) && (gFlags[from + kStep[d]] & kFlagTarget))
        *out++ = CccMakeMove(from, from + kStep[d]);
  }
  for (const uint8_t* s = p->list(S::kOwn + kIdxWB); *s; ++s)
    if (!(gFlags[*s] & kFlagPins)) out = SliderEvasions<0, 4>(*s, line.Directions(*s, kDiffDiagonal), out);
  for (const uint8_t* s = p->list(S::kOwn + kIdxWR); *s; ++s)
    if (!(gFlags[*s] & kFlagPins)) out = SliderEvasions<4, 8>(*s, line.Directions(*s, kDiffOrthogonal), out);
  for (const uint8_t* s = p->list(S::kOwn + kIdxWQ); *s; ++s)
    if (!(gFlags[*s] & kFlagPins)) out = SliderEvasions<0, 8>(*s, line.Directions(*s, kDiffLine), out);
  return out;
}

template <bool W>
int Legal(const posi* p) {
  BuildFlags<W>(p);
  uint32_t* out = EnPassant<W>(p, GenOutput);
  if (p->chk == 0) {
    out = Castling<W>(p, out);
    out = PawnMoves<W>(p, out);
    out = PieceMoves<W>(p, out);
  } else if (p->chk != 2) {
    out = PawnEvasions<W>(p, out);
    out = PieceEvasions<W>(p, out);
  }
  out = KingMoves<W>(p, out);
  *out = 0;
  return static_cast<int>(out - GenOutput);
}

template <bool W>
int Max1(const posi* p) {
  BuildFlags<W>(p);
  uint32_t* out = EnPassant<W>(p, GenOutput);
  out = KingMoves<W, true>(p, out);
  if (out - GenOutput < 2 && p->chk != 2) {
    out = PawnEvasions<W>(p, out);
    if (out - GenOutput < 2) out = PieceEvasions<W>(p, out);
  }
  *out = 0;
  return static_cast<int>(out - GenOutput);
}

}  // namespace

int GenLegal(const posi* p) { return p->white_to_move() ? Legal<true>(p) : Legal<false>(p); }

int GenMax1(const posi* p) {
  if (p->chk == 0) OutError("GenMax1: not in check");
  return p->white_to_move() ? Max1<true>(p) : Max1<false>(p);
}
