// The endgame-table generator's board: positions of up to four men of a
// fixed material, numbered in full (64 squares per man, no symmetry), with
// their legal moves and the moves that lead to them.
//
// A pawn of the side not to move that has just made its double step is
// written on the first rank of its file, as the table index writes it; such
// a position exists only while a pawn of the side to move stands beside it.
#pragma once

#include <cstdint>
#include <string>

constexpr int kGenMaxMen = 4;

enum GenKind : uint8_t { kGenKing, kGenQueen, kGenRook, kGenBishop, kGenKnight, kGenPawn };

struct GenMan {
  GenKind kind;
  bool white;
  char letter;  // as the probe record writes it
};

// A material: white's king, white's men (queens first), black's king, black's
// men; white and black hold the letters besides the kings ("QR", "").
struct GenMaterial {
  std::string white;
  std::string black;
  int count = 0;
  int whiteCount = 0;  // white's men with its king
  GenMan men[kGenMaxMen];
  uint32_t positions = 0;  // 64^count

  static GenMaterial Of(const std::string& white, const std::string& black);
  std::string Name() const { return "K" + white + "K" + black; }
  bool HasPawns() const;
};

struct GenPosition {
  uint8_t square[kGenMaxMen];  // real squares
  int8_t justDoubled = -1;     // the man that has just made its double step
  bool whiteToMove = true;
};

// A position of another material reached by a capture or a promotion.
struct GenExit {
  char letters[kGenMaxMen + 1];
  uint8_t squares[kGenMaxMen];
  bool whiteToMove;
};

// Move tables of the 64 squares.
struct GenTables {
  uint64_t king[64];
  uint64_t knight[64];
  uint64_t pawnAttacks[2][64];  // [white][square]: the squares the pawn attacks
  uint64_t between[64][64];     // squares strictly between two squares on a line
  uint64_t rookLines[64];
  uint64_t bishopLines[64];
  int8_t rays[8][64][8];        // squares along each direction, -1 after the last
};
const GenTables& GenMoveTables();

class GenBoard {
 public:
  explicit GenBoard(const GenMaterial& material) : material_(material), tables_(GenMoveTables()) {}

  // The position of a full index; false for a position that cannot occur
  // (men on one square, pawns on an end rank, the side not to move in check).
  bool Decode(uint32_t index, bool whiteToMove, GenPosition* position) const;
  uint32_t Encode(const GenPosition& position) const {
    uint32_t index = 0;
    for (int man = 0; man < material_.count; ++man) {
      const int square = position.square[man];
      index = index * 64 + static_cast<uint32_t>(man == position.justDoubled ? (square & 7) : square);
    }
    return index;
  }
  bool SideToMoveInCheck(const GenPosition& position) const {
    return KingAttacked(position, position.whiteToMove, -1);
  }

  // Calls inTable(child) for every legal move that keeps the material and
  // exit(child) for every legal capture or promotion; with kExitsOnly the
  // moves that keep the material are skipped.
  template <bool kExitsOnly = false, class InTable, class Exit>
  void ForEachMove(const GenPosition& position, InTable&& inTable, Exit&& exit) const;

  // Calls visit(parent) for every position with a legal move, neither a
  // capture nor a promotion, that leads to this one. It may also call it for
  // parents that cannot occur (the side not to move in check there), which
  // Decode refuses: the caller skips those.
  template <class Visit>
  void ForEachPredecessor(const GenPosition& position, Visit&& visit) const;

 private:
  uint64_t Occupied(const GenPosition& position, int skip = -1) const {
    uint64_t occupied = 0;
    for (int i = 0; i < material_.count; ++i)
      if (i != skip) occupied |= uint64_t{1} << position.square[i];
    return occupied;
  }
  int ManOn(const GenPosition& position, int square, int skip = -1) const {
    for (int i = 0; i < material_.count; ++i)
      if (i != skip && position.square[i] == square) return i;
    return -1;
  }
  bool Attacks(int man, int from, int target, uint64_t occupied) const;
  // The directions a slider moves in: rook 0..3, bishop 4..7, queen all.
  int FirstDirection(int man) const { return material_.men[man].kind == kGenBishop ? 4 : 0; }
  int EndDirection(int man) const { return material_.men[man].kind == kGenRook ? 4 : 8; }
  // Whether the king of a colour is attacked; a captured man does not attack.
  bool KingAttacked(const GenPosition& position, bool whiteKing, int captured) const;
  bool PawnBeside(const GenPosition& position, int square, bool white) const;
  bool DoubledPawnHolds(const GenPosition& position, int man) const;
  GenExit MakeExit(const GenPosition& position, int mover, int to, int captured, char promotion) const;
  template <class Visit>
  void EmitParent(GenPosition parent, Visit& visit) const;

  const GenMaterial& material_;
  const GenTables& tables_;
};

// ---- Inline move generation ---------------------------------------------------

constexpr int kGenDirections[8] = {8, -8, 1, -1, 9, 7, -7, -9};  // rook directions first

inline int GenRank(int square) { return square >> 3; }
inline int GenFile(int square) { return square & 7; }

template <bool kExitsOnly, class InTable, class Exit>
void GenBoard::ForEachMove(const GenPosition& position, InTable&& inTable, Exit&& exit) const {
  const bool white = position.whiteToMove;
  const uint64_t occupied = Occupied(position);
  auto quiet = [&](int man, int to, bool doubled) {
    if (kExitsOnly) return;
    GenPosition child = position;
    child.square[man] = static_cast<uint8_t>(to);
    child.justDoubled = -1;
    child.whiteToMove = !white;
    if (KingAttacked(child, white, -1)) return;
    if (doubled && PawnBeside(child, to, !white)) child.justDoubled = static_cast<int8_t>(man);
    inTable(child);
  };
  auto capture = [&](int man, int to, int victim, char promotion) {
    GenPosition child = position;
    child.square[man] = static_cast<uint8_t>(to);
    if (KingAttacked(child, white, victim)) return;
    exit(MakeExit(position, man, to, victim, promotion));
  };
  auto step = [&](int man, int to) {
    const int victim = ManOn(position, to);
    if (victim < 0) quiet(man, to, false);
    else if (material_.men[victim].white != white) capture(man, to, victim, 0);
  };

  for (int man = 0; man < material_.count; ++man) {
    if (material_.men[man].white != white) continue;
    const int from = position.square[man];
    switch (material_.men[man].kind) {
      case kGenKing:
      case kGenKnight: {
        uint64_t targets = material_.men[man].kind == kGenKing ? tables_.king[from] : tables_.knight[from];
        for (; targets; targets &= targets - 1) step(man, __builtin_ctzll(targets));
        break;
      }
      case kGenPawn: {
        const int forward = white ? 8 : -8;
        const int to = from + forward;
        const bool promotes = GenRank(to) == (white ? 7 : 0);
        const char* promotions = white ? "QRBN" : "qrbn";
        if (!((occupied >> to) & 1)) {
          if (promotes) {
            for (const char* p = promotions; *p; ++p) capture(man, to, -1, *p);
          } else {
            quiet(man, to, false);
            const int two = to + forward;
            if (GenRank(from) == (white ? 1 : 6) && !((occupied >> two) & 1)) quiet(man, two, true);
          }
        }
        for (uint64_t targets = tables_.pawnAttacks[white][from]; targets; targets &= targets - 1) {
          const int target = __builtin_ctzll(targets);
          const int victim = ManOn(position, target);
          if (victim >= 0 && material_.men[victim].white != white) {
            if (promotes) {
              for (const char* p = promotions; *p; ++p) capture(man, target, victim, *p);
            } else {
              capture(man, target, victim, 0);
            }
          } else if (victim < 0 && position.justDoubled >= 0 &&
                     position.square[position.justDoubled] + forward == target) {
            capture(man, target, position.justDoubled, 0);
          }
        }
        break;
      }
      default: {
        for (int d = FirstDirection(man); d < EndDirection(man); ++d) {
          for (const int8_t* ray = tables_.rays[d][from]; *ray >= 0; ++ray) {
            step(man, *ray);
            if ((occupied >> *ray) & 1) break;
          }
        }
      }
    }
  }
}

template <class Visit>
void GenBoard::EmitParent(GenPosition parent, Visit& visit) const {
  parent.justDoubled = -1;
  visit(parent);
  // The parent may also be the position right after the other side's
  // double step.
  for (int man = 0; man < material_.count; ++man) {
    if (material_.men[man].kind != kGenPawn || material_.men[man].white == parent.whiteToMove) continue;
    if (!DoubledPawnHolds(parent, man)) continue;
    GenPosition marked = parent;
    marked.justDoubled = static_cast<int8_t>(man);
    visit(marked);
  }
}

template <class Visit>
void GenBoard::ForEachPredecessor(const GenPosition& position, Visit&& visit) const {
  const bool moved = !position.whiteToMove;  // the side that made the last move
  const uint64_t occupied = Occupied(position);
  const int back = moved ? -8 : 8;
  GenPosition parent = position;
  parent.whiteToMove = moved;
  parent.justDoubled = -1;
  auto place = [&](int man, int from) {
    GenPosition p = parent;
    p.square[man] = static_cast<uint8_t>(from);
    EmitParent(p, visit);
  };

  if (position.justDoubled >= 0) {
    const int man = position.justDoubled;
    const int from = position.square[man] + 2 * back;
    if (!((occupied >> from) & 1) && !((occupied >> (from - back)) & 1)) place(man, from);
    return;
  }
  for (int man = 0; man < material_.count; ++man) {
    if (material_.men[man].white != moved) continue;
    const int to = position.square[man];
    switch (material_.men[man].kind) {
      case kGenKing:
      case kGenKnight: {
        uint64_t froms = material_.men[man].kind == kGenKing ? tables_.king[to] : tables_.knight[to];
        for (froms &= ~occupied; froms; froms &= froms - 1) place(man, __builtin_ctzll(froms));
        break;
      }
      case kGenPawn: {
        const int rank = moved ? GenRank(to) : 7 - GenRank(to);  // from the mover's side
        const int from = to + back;
        if (rank >= 2 && !((occupied >> from) & 1)) {
          place(man, from);
          // A double step that left no pawn beside it gave no e.p. right.
          if (rank == 3 && !((occupied >> (from + back)) & 1) && !PawnBeside(position, to, !moved))
            place(man, from + back);
        }
        break;
      }
      default: {
        for (int d = FirstDirection(man); d < EndDirection(man); ++d) {
          for (const int8_t* ray = tables_.rays[d][to]; *ray >= 0 && !((occupied >> *ray) & 1); ++ray)
            place(man, *ray);
        }
      }
    }
  }
}
