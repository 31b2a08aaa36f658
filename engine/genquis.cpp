// The quiescence generator: pseudo-legal captures, queen promotions,
// en-passant captures and direct checks.
//
// It works on a scratch board that keeps only each square's colour and
// empty bits (0x10 white, 0x01 black, 0x20 empty) and re-marks the empty
// squares from which a piece would check the enemy king: 0x02 a knight,
// 0x04 a bishop or queen (diagonals), 0x08 a rook or queen (lines). A move
// is emitted when its square matches the mover's mask of the enemy colour
// and its checking marks.
#include "movegen.h"
#include "movegen_side.h"

namespace {

constexpr uint8_t kCheckKnight = 0x02, kCheckDiagonal = 0x04, kCheckLine = 0x08;

template <int first_dir, int last_dir>
void MarkCheckRays(uint8_t* scratch, int king, uint8_t mark) {
#pragma GCC unroll 8
  for (int d = first_dir; d < last_dir; ++d)
    for (uint8_t* at = scratch + king + kStep[d]; *at & kEmpty; at += kStep[d]) *at |= mark;
}

// The scratch board's cells, from 20 before square 0 to square 99. Only
// the board squares are ever written: the rim rows around them stay 0, as
// the rim's code is.
uint8_t gScratchCells[120];

// The scratch board around the enemy king. Each kind of checking mark is
// made only when the side has a piece that looks for it.
template <bool W>
uint8_t* BuildScratch(const posi* p, int enemy_king) {
  using S = Side<W>;
  uint8_t* scratch = gScratchCells + 20;
  CopyMasked<80>(scratch, p->board(), 0x31);
  const bool queens = *p->list(S::kOwn + kIdxWQ) != 0;
  if (*p->list(S::kOwn + kIdxWN) != 0) {
    uint8_t* king = scratch + enemy_king;
    for (int d = 8; d < 16; ++d)
      if (king[kStep[d]] == kEmpty) king[kStep[d]] |= kCheckKnight;
  }
  if (queens || *p->list(S::kOwn + kIdxWB) != 0) MarkCheckRays<0, 4>(scratch, enemy_king, kCheckDiagonal);
  if (queens || *p->list(S::kOwn + kIdxWR) != 0) MarkCheckRays<4, 8>(scratch, enemy_king, kCheckLine);
  return scratch;
}

// Reads the bytes of a board from a square on as one word.
template <typename Word>
Word WordAt(const uint8_t* scratch, int square) {
  Word word;
  std::memcpy(&word, scratch + square, sizeof word);
  return word;
}

// Some square a king step away has a bit of the mask, read as three words.
bool AnyStepTarget(const uint8_t* scratch, int from, uint8_t mask) {
  const uint32_t ranks = (WordAt<uint32_t>(scratch, from - 11) | WordAt<uint32_t>(scratch, from + 9)) & 0x00FFFFFFu;
  const uint32_t sides = WordAt<uint32_t>(scratch, from - 1) & 0x00FF00FFu;
  return ((ranks | sides) & (0x01010101u * mask)) != 0;
}

uint32_t* Jumps(const uint8_t* scratch, int from, uint8_t mask, uint32_t* out) {
  const uint32_t stay = CccMakeMove(from, from);  // plus the step: the jump's move
  const uint8_t* origin = scratch + from;          // read by constant offsets
  for (int d = 8; d < 16; ++d)
    if (origin[kStep[d]] & mask) *out++ = stay + kStep[d];
  return out;
}

template <int first_dir, int last_dir>
uint32_t* Rays(const uint8_t* scratch, int from, uint8_t mask, uint32_t* out) {
  const uint32_t from_bits = CccMakeMove(from, 0);
#pragma GCC unroll 8
  for (int d = first_dir; d < last_dir; ++d) {
    for (const uint8_t* at = scratch + from + kStep[d];; at += kStep[d]) {
      const uint8_t cell = *at;
      if (cell == kEmpty) continue;  // an empty square without a checking mark: the common case, one test
      if (cell & mask) *out++ = from_bits | static_cast<uint32_t>(at - scratch);
      if (!(cell & kEmpty)) break;
    }
  }
  return out;
}

// Some own pawn stands on its seventh rank: one byte of the rank's word
// equals the pawn's code.
template <bool W>
bool OwnPawnOnSeventh(const uint8_t* board) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  const uint64_t differs = WordAt<uint64_t>(board, W ? 61 : 11) ^ (kOnes * Side<W>::kPawn);
  return ((differs - kOnes) & ~differs & kHighs) != 0;
}

// Each pawn's queen promotion (looked for only where some pawn may promote)
// and captures.
template <bool W, bool promotions>
uint32_t* PawnCaptures(const posi* p, const uint8_t* scratch, uint32_t* out) {
  using S = Side<W>;
  const uint8_t* board = p->board();
  for (const uint8_t* s = p->list(S::kOwn + kIdxWP); *s; ++s) {
    const int from = *s;
    const uint32_t promotion = promotions && S::OnSeventh(from) ? 0x400 : 0;
    if (promotion && board[from + S::kUp] == kEmpty) *out++ = CccMakeMove(from, from + S::kUp, promotion);
    if (!S::EnemyOnCaptureSquares(scratch, from)) continue;
    if (scratch[from + S::kCaptureLeft] & S::kEnemyBit)
      *out++ = CccMakeMove(from, from + S::kCaptureLeft, promotion);
    if (scratch[from + S::kCaptureRight] & S::kEnemyBit)
      *out++ = CccMakeMove(from, from + S::kCaptureRight, promotion);
  }
  return out;
}

template <bool W>
uint32_t* QuisPawns(const posi* p, const uint8_t* scratch, int enemy_king, uint32_t* out) {
  using S = Side<W>;
  const uint8_t* board = p->board();
  if (const int eps = p->eps) {
    if (board[eps - S::kCaptureLeft] == S::kPawn) *out++ = CccMakeMove(eps - S::kCaptureLeft, eps, kMoveEnPassant);
    if (board[eps - S::kCaptureRight] == S::kPawn) *out++ = CccMakeMove(eps - S::kCaptureRight, eps, kMoveEnPassant);
  }
  // Pushes that give check: onto a square diagonally in front of the king.
  for (int to : {enemy_king - S::kCaptureLeft, enemy_king - S::kCaptureRight})
    if (board[to] == kEmpty && board[to - S::kUp] == S::kPawn) *out++ = CccMakeMove(to - S::kUp, to);
  return OwnPawnOnSeventh<W>(board) ? PawnCaptures<W, true>(p, scratch, out) : PawnCaptures<W, false>(p, scratch, out);
}

template <bool W>
int Quis(const posi* p) {
  using S = Side<W>;
  const int enemy_king = S::EnemyKing(p);
  const uint8_t* scratch = BuildScratch<W>(p, enemy_king);
  const uint8_t enemy = S::kEnemyBit;

  uint32_t* out = QuisPawns<W>(p, scratch, enemy_king, GenOutput);
  for (const uint8_t* s = p->list(S::kOwn + kIdxWN); *s; ++s) out = Jumps(scratch, *s, enemy | kCheckKnight, out);
  for (const uint8_t* s = p->list(S::kOwn + kIdxWB); *s; ++s)
    out = Rays<0, 4>(scratch, *s, enemy | kCheckDiagonal, out);
  for (const uint8_t* s = p->list(S::kOwn + kIdxWR); *s; ++s) out = Rays<4, 8>(scratch, *s, enemy | kCheckLine, out);
  for (const uint8_t* s = p->list(S::kOwn + kIdxWQ); *s; ++s)
    out = Rays<0, 8>(scratch, *s, enemy | kCheckDiagonal | kCheckLine, out);
  const int king = S::OwnKing(p);
  if (AnyStepTarget(scratch, king, enemy)) {
    for (int d = 0; d < 8; ++d)
      if (scratch[king + kStep[d]] & enemy) *out++ = CccMakeMove(king, king + kStep[d]);
  }
  *out = 0;
  return static_cast<int>(out - GenOutput);
}

}  // namespace

int GenQuis(const posi* p) { return p->white_to_move() ? Quis<true>(p) : Quis<false>(p); }
