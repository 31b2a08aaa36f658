// The search stack and its conversion from and to the chess core, making
// moves and null moves, and the game-stage weights.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "board.h"
#include "eval.h"
#include "postest.h"
#include "trans.h"

SpineRecord Spine;

const uint32_t IdxToWood[12] = {1, 1, 16, 16, 256, 256, 4096, 4096, 65536, 65536, 0, 0};
const int CccOffset[16] = {11, -11, 9, -9, 10, -10, 1, -1, 21, -21, 19, -19, 12, -12, 8, -8};

namespace {

constexpr std::array<uint8_t, 155> BuildDiffTable() {
  constexpr int kSteps[16] = {11, -11, 9, -9, 10, -10, 1, -1, 21, -21, 19, -19, 12, -12, 8, -8};
  std::array<uint8_t, 155> table{};
  for (int index = 0; index < 8; ++index) {
    const int kind = index < 4 ? kDiffDiagonal : kDiffOrthogonal;
    for (int distance = 1; distance <= 7; ++distance)
      table[kSteps[index] * distance + 77] = static_cast<uint8_t>(kind | index);
  }
  for (int index = 8; index < 16; ++index) table[kSteps[index] + 77] = static_cast<uint8_t>(kDiffKnight | index);
  return table;
}

constexpr std::array<uint8_t, 80> BuildCastlingMasks() {
  std::array<uint8_t, 80> masks{};
  for (int square = 0; square < 80; ++square) {
    const int file = square % 10;
    masks[square] = file >= 1 && file <= 8 ? 0xFF : 0;
  }
  masks[1] = 0xFE;   // a1: white long
  masks[5] = 0xFC;   // e1: both white rights
  masks[8] = 0xFD;   // h1: white short
  masks[71] = 0xFB;  // a8: black long
  masks[75] = 0xF3;  // e8: both black rights
  masks[78] = 0xF7;  // h8: black short
  return masks;
}

}  // namespace

const std::array<uint8_t, 155> DiffTable = BuildDiffTable();
const std::array<uint8_t, 80> m_a = BuildCastlingMasks();

namespace {

constexpr size_t kStateBegin = offsetof(posi, nonpx);
constexpr size_t kStateSize = offsetof(posi, watt) - kStateBegin;

// A square of a move code, or 0 (a rim cell) when it lies off the board.
int SafeSquare(int square) { return square <= 79 ? square : 0; }

// Reports the first fault of a move that CheckMove found unsound.
[[gnu::cold, gnu::noinline]] void ReportUnsoundMove(const posi* p, int from, int to, int ply) {
  if (ply > kMaxPly - 2) OutError("CheckMove: dep oor");
  if (!RandTableSet()) OutError("CheckMove: RandTable unset");
  const uint8_t mover = p->board()[SafeSquare(from)];
  const uint8_t victim = p->board()[SafeSquare(to)];
  if (p->white_to_move()) {
    if (!CccIsWhite(mover)) OutError("CheckMove: not white piece");
    if ((victim & 0x21) == 0) OutError("CheckMove: not zwart victim");
    if (victim == kZK) OutError("CheckMove: victim = ZK");
  } else {
    if (!CccIsBlack(mover)) OutError("CheckMove: not zwart piece");
    if ((victim & 0x30) == 0) OutError("CheckMove: not white victim");
    if (victim == kWK) OutError("CheckMove: victim = WK");
  }
}

// Checks a move before it is made: a ply with room for the position it
// makes, the keys made, the mover of the side to move and the target empty
// or an enemy piece other than the king. All tests are made at once and the
// faulty one is named only on the rare path.
inline void CheckMove(const posi* p, int from, int to, int ply) {
  const uint8_t mover = p->board()[SafeSquare(from)];
  const uint8_t victim = p->board()[SafeSquare(to)];
  const bool sound_move = p->white_to_move() ? CccIsWhite(mover) && (victim & 0x21) != 0 && victim != kZK
                                             : CccIsBlack(mover) && (victim & 0x30) != 0 && victim != kWK;
  if (!sound_move || ply > kMaxPly - 2 || !RandTableSet()) ReportUnsoundMove(p, from, to, ply);
}

void XorKeys(posi* p, int index, int square) {
  const uint32_t lo = RandTable.lo[index][square];
  p->hash_lo ^= lo;
  p->hash_hi ^= RandTable.hi[index][square];
  if (index <= kIdxZP) p->pawn_hash ^= lo;
}

// The piece-square value of a piece, signed for the white-minus-black sum.
int32_t SignedPcsq(int index, int square) {
  const int32_t value = PlanPcsq[index][square];
  return (index & 1) ? -value : value;
}

// Moves one piece: board, list, keys and piece-square sum. Inline: every
// move makes it once.
[[gnu::always_inline]] inline void m_o(posi* p, uint8_t piece, int from, int to) {
  uint8_t* board = p->board();
  board[from] = kEmpty;
  board[to] = piece;
  const int index = PieceIndex(piece);
  uint8_t* entry = p->list(index);
  while (*entry != from) {
    if (*entry == 0) OutError("XPieMov: sold not found");
    ++entry;
  }
  *entry = static_cast<uint8_t>(to);
  const uint32_t lo = RandTable.lo[index][from] ^ RandTable.lo[index][to];
  p->hash_lo ^= lo;
  p->hash_hi ^= RandTable.hi[index][from] ^ RandTable.hi[index][to];
  if (index <= kIdxZP) p->pawn_hash ^= lo;
  const int32_t gain = PlanPcsq[index][to] - PlanPcsq[index][from];
  p->pcsq += (index & 1) ? -gain : gain;
}

// Removes the piece standing on a square from its list, the keys, the
// piece-square sum and the material; the board square is left to the caller.
void m_v(posi* p, int square) {
  const int index = PieceIndex(p->board()[square]);
  uint8_t* entry = p->list(index);
  while (*entry != square) {
    if (*entry == 0) OutError("XPieSub: sold not found");
    ++entry;
  }
  do {
    entry[0] = entry[1];
  } while (*entry++ != 0);
  XorKeys(p, index, square);
  p->pcsq -= SignedPcsq(index, square);
  p->wood[index & 1] -= IdxToWood[index];
}

// Puts a new piece on a square: board, end of its list, keys, material and
// piece-square sum.
void AddPiece(posi* p, uint8_t piece, int square) {
  p->board()[square] = piece;
  const int index = PieceIndex(piece);
  uint8_t* entry = p->list(index);
  while (*entry != 0) ++entry;
  entry[0] = static_cast<uint8_t>(square);
  entry[1] = 0;
  XorKeys(p, index, square);
  p->pcsq += SignedPcsq(index, square);
  p->wood[index & 1] += IdxToWood[index];
}

void MoveCastlingRook(posi* p, int king_to) {
  struct RookMove {
    uint8_t rook;
    int from, to;
  };
  RookMove rook_move;
  switch (king_to) {
    case 3: rook_move = {kWR, 1, 4}; break;
    case 7: rook_move = {kWR, 8, 6}; break;
    case 73: rook_move = {kZR, 71, 74}; break;
    case 77: rook_move = {kZR, 78, 76}; break;
    default: return;
  }
  m_o(p, rook_move.rook, rook_move.from, rook_move.to);
}

// The special part of a move (promotion, en passant, castling), after the
// piece has been moved.
void MakeSpecial(posi* p, uint32_t move, uint8_t mover, int to, bool white) {
  if (const int promo = CccMovePromo(move)) {
    m_v(p, to);
    AddPiece(p, static_cast<uint8_t>(mover + 2 * promo), to);
  }
  if (move & kMoveEnPassant) {
    const int captured = white ? to - 10 : to + 10;
    m_v(p, captured);
    p->board()[captured] = kEmpty;
  }
  if (move & kMoveCastle) MoveCastlingRook(p, to);
}

uint64_t gLastSerial = 0;  // never wraps: 2^64 moves are not made

// Links a position made from a parent to it.
void LinkToParent(posi* q, const posi* parent, uint32_t move) {
  q->serial = ++gLastSerial;
  q->parent_serial = parent->serial;
  q->made_by = move & ~kMoveSearchMarks;
}

void RecordHistory(const posi* p, int ply, uint32_t move) {
  Spine.hist_state[100 + ply] = StateWord(p);
  Spine.hist_hash[100 + ply] = p->hash_lo;
  Spine.moves[ply] = move;
}

// Fills the piece lists in ascending square order and counts the material.
// A list never runs out of room in a position of chess: pawns, and pieces
// plus the pawns that may still promote to them, must fit their lists.
void BuildLists(posi* p) {
  uint8_t fill[12] = {};
  const uint8_t* board = p->board();
  for (int square = 0; square < 80; ++square) {
    const uint8_t code = board[square];
    if (code == kEmpty || code == kRim) continue;
    const int index = PieceIndex(code);
    if (fill[index] + 1 >= kListRoom[index]) OutError("CccpToSpine: too many pieces");
    p->list(index)[fill[index]++] = static_cast<uint8_t>(square);
    p->wood[index & 1] += IdxToWood[index];
  }
  for (int side = 0; side < 2; ++side)
    for (int index = kIdxWN + side; index <= kIdxZQ; index += 2)
      if (fill[index] + fill[kIdxWP + side] + 1 > kListRoom[index]) OutError("CccpToSpine: too many pieces");
}

// The stage material of both sides' counters: pawns + 3 x (knights +
// bishops) + 4 x rooks + 8 x queens. The two sides' counts are spread from
// nibbles into bytes and added, then weighted by one multiplication each; no
// byte overflows, since each side has at most 8 pawns, 10 knights, bishops
// or rooks and 9 queens.
int StageMaterial(uint32_t white, uint32_t black) {
  const uint32_t pawns_bishops_queens = (white & 0x0F0F0F) + (black & 0x0F0F0F);
  const uint32_t knights_rooks = ((white >> 4) & 0x0F0F) + ((black >> 4) & 0x0F0F);
  return static_cast<int>(((pawns_bishops_queens * 0x010308u) >> 16 & 0xFF) + ((knights_rooks * 0x0304u) >> 8 & 0xFF));
}

// How many of the eight bytes from a rank's a-file on equal the pattern's,
// among the bytes the mask selects (0x80 in each byte that counts).
int CountEqualBytes(const uint8_t* rank, uint64_t pattern, uint64_t mask) {
  static_assert(std::endian::native == std::endian::little, "the patterns list the a-file first");
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
  uint64_t word;
  std::memcpy(&word, rank, sizeof word);
  const uint64_t diff = word ^ pattern;
  const uint64_t differs = (((diff & kLow7) + kLow7) | diff) & kHigh;  // high bit of each unequal byte
  const uint64_t equal = (~differs & mask) >> 7;                         // 1 in each equal byte
  return static_cast<int>((equal * 0x0101010101010101ull) >> 56);       // the sum of the bytes
}

// Development: 2 for each rook, knight, bishop and queen on its starting
// square, 1 for each pawn still on d2, e2, d7 or e7.
int Development(const uint8_t* board) {
  constexpr uint64_t kWhiteHome = 0x1612140018141216ull;  // R N B Q . B N R, a1 in the lowest byte
  constexpr uint64_t kBlackHome = 0x0703050009050307ull;
  constexpr uint64_t kWhitePawns = 0x0000001010000000ull;  // d2 and e2
  constexpr uint64_t kBlackPawns = 0x0000000101000000ull;  // d7 and e7
  constexpr uint64_t kNotEFile = 0x8080800080808080ull, kCentre = 0x0000008080000000ull;
  const int pieces = CountEqualBytes(board + 1, kWhiteHome, kNotEFile) + CountEqualBytes(board + 71, kBlackHome, kNotEFile);
  const int pawns = CountEqualBytes(board + 11, kWhitePawns, kCentre) + CountEqualBytes(board + 61, kBlackPawns, kCentre);
  return 2 * pieces + pawns;
}

// What a piece standing on a square adds to the development: the home
// squares of the rooks, knights, bishops and queens count 2 for their own
// piece, d2, e2, d7 and e7 count 1 for their own side's pawn.
struct HomeSquare {
  uint8_t piece;  // 0 on a square that does not count
  uint8_t weight;
};
constexpr std::array<HomeSquare, 80> BuildHomeSquares() {
  std::array<HomeSquare, 80> home{};
  constexpr uint8_t kWhiteBack[8] = {kWR, kWN, kWB, kWQ, 0, kWB, kWN, kWR};
  constexpr uint8_t kBlackBack[8] = {kZR, kZN, kZB, kZQ, 0, kZB, kZN, kZR};
  for (int file = 0; file < 8; ++file) {
    if (kWhiteBack[file]) home[1 + file] = {kWhiteBack[file], 2};
    if (kBlackBack[file]) home[71 + file] = {kBlackBack[file], 2};
  }
  for (int square : {14, 15}) home[square] = {kWP, 1};
  for (int square : {64, 65}) home[square] = {kZP, 1};
  return home;
}
constexpr std::array<HomeSquare, 80> kHomeSquare = BuildHomeSquares();

int HomeWeight(int square, uint8_t code) {
  return code == kHomeSquare[square].piece ? kHomeSquare[square].weight : 0;
}

// The stage weights from the material and the development count.
struct StageWeights {
  int32_t opening, middlegame, endgame;
};

constexpr StageWeights StageFrom(int material, int development_count) {
  const int development = material > 32 ? development_count : 0;
  int opening = 16 * development - 64;
  opening = opening < 0 ? 0 : opening > 256 ? 256 : opening;
  const int t = 384 - 8 * material;
  const int endgame = t < 0 ? 0 : t <= 256 ? t * (256 - opening) / 256 : 256 - opening;
  return {opening, 256 - opening - endgame, endgame};
}

// The weights looked up by material and development, each capped where the
// weights stop changing: from a material of 48 the endgame weight is 0, from
// a development count of 20 the opening weight is 256.
constexpr int kStageMaterialCap = 48, kStageDevelopmentCap = 20;
constexpr auto kStageTable = [] {
  std::array<std::array<StageWeights, kStageDevelopmentCap + 1>, kStageMaterialCap + 1> table{};
  for (int material = 0; material <= kStageMaterialCap; ++material)
    for (int development = 0; development <= kStageDevelopmentCap; ++development)
      table[material][development] = StageFrom(material, development);
  return table;
}();

void ComputeStageWeights(posi* p) {
  const int material = std::min(StageMaterial(p->wood[0], p->wood[1]), kStageMaterialCap);
  const int development = std::min<int>(p->development, kStageDevelopmentCap);
  const StageWeights& weights = kStageTable[material][development];
  static_assert(sizeof weights == sizeof p->stage);
  std::memcpy(p->stage, &weights, sizeof p->stage);
}

void SetStageWeights(posi* p) {
  if (p->stage[0] + p->stage[1] + p->stage[2] == 256) OutError("SetStage: already set");
  ComputeStageWeights(p);
}

uint8_t CoreFlags(const cccpos* pos) {
  uint8_t flg = pos->side ? kFlgWhiteToMove : 0;
  if (pos->castle[kCastleWhiteLong]) flg |= kFlgWhiteLong;
  if (pos->castle[kCastleWhiteShort]) flg |= kFlgWhiteShort;
  if (pos->castle[kCastleBlackLong]) flg |= kFlgBlackLong;
  if (pos->castle[kCastleBlackShort]) flg |= kFlgBlackShort;
  return flg;
}

}  // namespace

void CccpToSpine(const cccpos* pos) {
  std::memset(&Spine, 0, sizeof Spine);
  posi* p = &Spine.pos[0];
  std::memcpy(p->cells, pos->board, sizeof p->cells);
  BuildLists(p);
  p->eps = pos->eps;
  p->flg = CoreFlags(pos);
  p->chk = static_cast<int8_t>(CccCheckDir(pos));
  TransSetHash(p);
  p->pcsq = p->vpass = p->vposn = kNoValue;
  p->scanned = 0;
  p->serial = ++gLastSerial;
  SetStage(p);
}

void CccgToSpine(const cccgame* game) {
  CccpToSpine(&game->start);
  for (int i = 0; i < game->cur; ++i) {
    DoMove(game->moves[i] & ~kMoveSearchMarks, 0);
    Spine.pos[0] = Spine.pos[1];
    std::memmove(Spine.hist_state, Spine.hist_state + 1, 100 * sizeof Spine.hist_state[0]);
    std::memmove(Spine.hist_hash, Spine.hist_hash + 1, 100 * sizeof Spine.hist_hash[0]);
  }
}

void PosiToCccp(const posi* p, cccpos* pos) {
  std::memset(pos, 0, sizeof *pos);
  std::memcpy(pos->board, p->cells, sizeof pos->board);
  CccFillSqrx(pos);
  pos->side = p->white_to_move() ? 1 : 0;
  pos->eps = p->eps;
  pos->castle[kCastleWhiteLong] = (p->flg & kFlgWhiteLong) ? 1 : 0;
  pos->castle[kCastleWhiteShort] = (p->flg & kFlgWhiteShort) ? 1 : 0;
  pos->castle[kCastleBlackLong] = (p->flg & kFlgBlackLong) ? 1 : 0;
  pos->castle[kCastleBlackShort] = (p->flg & kFlgBlackShort) ? 1 : 0;
}

namespace {

// DoMove with the check of an ordinary move given by check_of(parent).
template <typename CheckOf>
[[gnu::always_inline]] inline void MakeMove(uint32_t move, int ply, CheckOf check_of) {
  const int from = CccMoveFrom(move), to = CccMoveTo(move);
  posi* p = &Spine.pos[ply];
  CheckMove(p, from, to, ply);
  posi* q = p + 1;
  std::memcpy(q->board(), p->board(), 80);
  std::memcpy(reinterpret_cast<uint8_t*>(q) + kStateBegin, reinterpret_cast<const uint8_t*>(p) + kStateBegin,
              kStateSize);
  RecordHistory(p, ply, move);

  const bool white = p->white_to_move();
  uint8_t* board = q->board();
  const uint8_t mover = board[from];
  // Saturates without a branch: any count above 99 is a fifty-move draw.
  q->nonpx = static_cast<uint8_t>(p->nonpx + (p->nonpx != 255));
  q->eps = 0;
  q->flg = static_cast<uint8_t>((m_a[from] & m_a[to] & p->flg) ^ kFlgWhiteToMove);
  q->scanned = 0;
  LinkToParent(q, p, move);
  // The stage follows the material and the development count; a move that
  // changes neither keeps the weights it copied. An ordinary move changes
  // the development only on its two squares.
  bool stage_kept = false;
  if (!(move & kMoveSpecialMask)) {
    const int development_change = HomeWeight(to, mover) - HomeWeight(from, mover) - HomeWeight(to, board[to]);
    q->development = static_cast<uint8_t>(q->development + development_change);
    stage_kept = board[to] == kEmpty && development_change == 0;
  }

  if (PieceIndex(mover) <= kIdxZP) {
    q->nonpx = 0;
    const uint8_t enemy_pawn = white ? kZP : kWP;
    if ((to - from == 20 || from - to == 20) && (board[to - 1] == enemy_pawn || board[to + 1] == enemy_pawn))
      q->eps = static_cast<uint8_t>((from + to) / 2);
  }
  if (board[to] != kEmpty) {
    q->nonpx = 0;
    m_v(q, to);
  }
  m_o(q, mover, from, to);
  if (move & kMoveSpecialMask) {
    MakeSpecial(q, move, mover, to, white);
    q->chk = static_cast<int8_t>(white ? CccDirWatter(&board[q->zking()]) : CccDirZatter(&board[q->wking()]));
  } else {
    q->chk = static_cast<int8_t>(check_of(p));
  }
  if (move & kMoveSpecialMask) q->development = static_cast<uint8_t>(Development(board));
  if (!stage_kept) ComputeStageWeights(q);
}

}  // namespace

void DoMove(uint32_t move, int ply) {
  MakeMove(move, ply, [move](const posi* p) { return IsCheck(move, p); });
}

void DoMoveKnownCheck(uint32_t move, int ply, int check) {
  MakeMove(move, ply, [check](const posi*) { return check; });
}

void DoNull(int ply) {
  if (ply > kMaxPly - 2) OutError("DoNull: dep oor");
  posi* p = &Spine.pos[ply];
  if (p->chk) OutError("DoNull: in check");
  RecordHistory(p, ply, kNullMove);
  posi* q = p + 1;
  *q = *p;
  LinkToParent(q, p, kNullMove);
  if (q->nonpx != 255) ++q->nonpx;
  q->flg ^= kFlgWhiteToMove;
  q->eps = 0;
}

void SetStage(posi* p) {
  p->development = static_cast<uint8_t>(Development(p->board()));
  SetStageWeights(p);
}
