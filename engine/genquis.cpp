// The quiescence generator: pseudo-legal captures, queen promotions,
// en-passant captures and direct checks.
//
// Pawns and the king read the board's colour bits (0x10 white, 0x01 black)
// a word at a time. Knights and sliders work on bit boards: their targets
// are the enemy pieces and the empty squares from which they would check
// the enemy king, a slider's up to its first blocker, emitted nearest first.
#include "movegen.h"

#include <array>
#include <cstring>
#include <utility>

#include "bitboards.h"
#include "movegen_side.h"

namespace {

// The squares a knight jumps to from each bit.
constexpr std::array<uint64_t, 64> kKnightJumps = [] {
  std::array<uint64_t, 64> jumps{};
  for (int bit = 0; bit < 64; ++bit)
    for (int d = 8; d < 16; ++d)
      if (const int to = SquareOfBit(bit) + kStep[d]; CccOnBoard(to)) jumps[bit] |= uint64_t{1} << BitOfSquare(to);
  return jumps;
}();

// The bit of each knight jump's square, in step order, from each bit; a
// jump off the board names the knight's own bit, which no jump reaches.
constexpr std::array<std::array<uint8_t, 8>, 64> kJumpBits = [] {
  std::array<std::array<uint8_t, 8>, 64> bits{};
  for (int bit = 0; bit < 64; ++bit)
    for (int d = 8; d < 16; ++d) {
      const int to = SquareOfBit(bit) + kStep[d];
      bits[bit][d - 8] = static_cast<uint8_t>(CccOnBoard(to) ? BitOfSquare(to) : bit);
    }
  return bits;
}();

// Reads the bytes of a board from a square on as one word.
template <typename Word>
Word WordAt(const uint8_t* board, int square) {
  Word word;
  std::memcpy(&word, board + square, sizeof word);
  return word;
}

// Some square a king step away has a bit of the mask, read as three words.
bool AnyStepTarget(const uint8_t* board, int from, uint8_t mask) {
  const uint32_t ranks = (WordAt<uint32_t>(board, from - 11) | WordAt<uint32_t>(board, from + 9)) & 0x00FFFFFFu;
  const uint32_t sides = WordAt<uint32_t>(board, from - 1) & 0x00FF00FFu;
  return ((ranks | sides) & (0x01010101u * mask)) != 0;
}

// A knight's jumps onto the target squares, in step order. Most knights
// have none, which one test of the bit board of its jumps tells; the others
// write every jump and keep those that hit.
uint32_t* Jumps(int from, uint64_t targets, uint32_t* out) {
  const int bit = BitOfSquare(from);
  const uint64_t hits = kKnightJumps[bit] & targets;
  if (!hits) return out;
  const uint32_t stay = CccMakeMove(from, from);  // plus the step: the jump's move
  for (int d = 8; d < 16; ++d) {
    *out = stay + kStep[d];
    out += (hits >> kJumpBits[bit][d - 8]) & 1;
  }
  return out;
}

// A slider's moves along direction d onto the target squares, nearest first.
template <int d>
uint32_t* RayMoves(uint32_t from_bits, int bit, uint64_t occupied, uint64_t targets, uint32_t* out) {
  uint64_t hits = LineAttacks<d>(bit, occupied) & targets;
  if constexpr (kStep[d] > 0) {
    for (; hits; hits &= hits - 1) *out++ = from_bits | static_cast<uint32_t>(SquareOfBit(__builtin_ctzll(hits)));
  } else {
    while (hits) {
      const int nearest = 63 - __builtin_clzll(hits);
      *out++ = from_bits | static_cast<uint32_t>(SquareOfBit(nearest));
      hits ^= uint64_t{1} << nearest;
    }
  }
  return out;
}

// A slider's moves along directions first_dir to last_dir - 1, in order.
template <int first_dir, int last_dir>
uint32_t* Rays(int from, uint64_t occupied, uint64_t targets, uint32_t* out) {
  const uint32_t from_bits = CccMakeMove(from, 0);
  const int bit = BitOfSquare(from);
  [&]<int... d>(std::integer_sequence<int, d...>) {
    ((out = RayMoves<first_dir + d>(from_bits, bit, occupied, targets, out)), ...);
  }(std::make_integer_sequence<int, last_dir - first_dir>{});
  return out;
}

// The squares a slider on the bit reaches along directions first_dir to
// last_dir - 1.
template <int first_dir, int last_dir>
uint64_t SliderReach(int bit, uint64_t occupied) {
  uint64_t reached = 0;
  [&]<int... d>(std::integer_sequence<int, d...>) {
    ((reached |= LineAttacks<first_dir + d>(bit, occupied)), ...);
  }(std::make_integer_sequence<int, last_dir - first_dir>{});
  return reached;
}

// The sliders' moves: bishops, rooks, then queens, each in list order.
template <bool W>
uint32_t* SliderMoves(const posi* p, const BoardBits& bits, int king_bit, uint32_t* out) {
  using S = Side<W>;
  const uint8_t* bishops = p->list(S::kOwn + kIdxWB);
  const uint8_t* rooks = p->list(S::kOwn + kIdxWR);
  const uint8_t* queens = p->list(S::kOwn + kIdxWQ);
  // The enemy pieces, and the empty squares from which a slider along the
  // lines would check the king (made only where some slider looks for them).
  const uint64_t empty = ~bits.occupied;
  const uint64_t diagonal =
      bits.colour | (*bishops | *queens ? SliderReach<0, 4>(king_bit, bits.occupied) & empty : 0);
  const uint64_t line = bits.colour | (*rooks | *queens ? SliderReach<4, 8>(king_bit, bits.occupied) & empty : 0);
  for (const uint8_t* s = bishops; *s; ++s) out = Rays<0, 4>(*s, bits.occupied, diagonal, out);
  for (const uint8_t* s = rooks; *s; ++s) out = Rays<4, 8>(*s, bits.occupied, line, out);
  const uint64_t any_line = diagonal | line;
  for (const uint8_t* s = queens; *s; ++s) out = Rays<0, 8>(*s, bits.occupied, any_line, out);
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
uint32_t* PawnCaptures(const posi* p, uint32_t* out) {
  using S = Side<W>;
  const uint8_t* board = p->board();
  for (const uint8_t* s = p->list(S::kOwn + kIdxWP); *s; ++s) {
    const int from = *s;
    const uint32_t promotion = promotions && S::OnSeventh(from) ? 0x400 : 0;
    if (promotion && board[from + S::kUp] == kEmpty) *out++ = CccMakeMove(from, from + S::kUp, promotion);
    if (!S::EnemyOnCaptureSquares(board, from)) continue;
    if (board[from + S::kCaptureLeft] & S::kEnemyBit)
      *out++ = CccMakeMove(from, from + S::kCaptureLeft, promotion);
    if (board[from + S::kCaptureRight] & S::kEnemyBit)
      *out++ = CccMakeMove(from, from + S::kCaptureRight, promotion);
  }
  return out;
}

template <bool W>
uint32_t* QuisPawns(const posi* p, int enemy_king, uint32_t* out) {
  using S = Side<W>;
  const uint8_t* board = p->board();
  if (const int eps = p->eps) {
    if (board[eps - S::kCaptureLeft] == S::kPawn) *out++ = CccMakeMove(eps - S::kCaptureLeft, eps, kMoveEnPassant);
    if (board[eps - S::kCaptureRight] == S::kPawn) *out++ = CccMakeMove(eps - S::kCaptureRight, eps, kMoveEnPassant);
  }
  // Pushes that give check: onto a square diagonally in front of the king.
  for (int to : {enemy_king - S::kCaptureLeft, enemy_king - S::kCaptureRight})
    if (board[to] == kEmpty && board[to - S::kUp] == S::kPawn) *out++ = CccMakeMove(to - S::kUp, to);
  return OwnPawnOnSeventh<W>(board) ? PawnCaptures<W, true>(p, out) : PawnCaptures<W, false>(p, out);
}

template <bool W>
int Quis(const posi* p) {
  using S = Side<W>;
  const uint8_t* board = p->board();
  const int enemy_king = S::EnemyKing(p);
  const int king_bit = BitOfSquare(enemy_king);
  const BoardBits bits = ReadBoardBits<S::kEnemyBit>(board);

  uint32_t* out = QuisPawns<W>(p, enemy_king, GenOutput);
  if (const uint8_t* knights = p->list(S::kOwn + kIdxWN); *knights) {
    const uint64_t targets = bits.colour | (kKnightJumps[king_bit] & ~bits.occupied);
    for (const uint8_t* s = knights; *s; ++s) out = Jumps(*s, targets, out);
  }
  out = SliderMoves<W>(p, bits, king_bit, out);
  const int king = S::OwnKing(p);
  if (AnyStepTarget(board, king, S::kEnemyBit)) {
    for (int d = 0; d < 8; ++d)
      if (board[king + kStep[d]] & S::kEnemyBit) *out++ = CccMakeMove(king, king + kStep[d]);
  }
  *out = 0;
  return static_cast<int>(out - GenOutput);
}

}  // namespace

int GenQuis(const posi* p) { return p->white_to_move() ? Quis<true>(p) : Quis<false>(p); }
