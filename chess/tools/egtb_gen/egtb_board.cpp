/*
 * Decides which placements of a few men are real chess positions and which men attack which
 * squares, using move tables built once and shared by the boards. A material is first sorted into
 * a fixed list of men, and a man's place in that list is also his digit in the base-64 index.
 * Decode turns an index into squares and refuses impossible ones with KingAttacked, the test that
 * also filters moves in ForEachMove. A capture or promotion leaves the material, so MakeExit
 * describes its result by letters and squares instead of an index.
 */
#include "egtb_board.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// Takes either case; a letter outside QRBNP gives a king.
GenKind KindOf(char letter) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'Q': return kGenQueen;
    case 'R': return kGenRook;
    case 'B': return kGenBishop;
    case 'N': return kGenKnight;
    case 'P': return kGenPawn;
    default: return kGenKing;
  }
}

bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

GenTables MakeTables() {
  GenTables t{};
  // Directions 0 to 3 are the rook's and 4 to 7 the bishop's. FirstDirection, EndDirection and the
  // choice of line table below depend on that split.
  const int fileSteps[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  const int rankSteps[8] = {1, -1, 0, 0, 1, 1, -1, -1};
  const int knightFiles[8] = {1, 2, 2, 1, -1, -2, -2, -1};
  const int knightRanks[8] = {2, 1, -1, -2, -2, -1, 1, 2};
  for (int square = 0; square < 64; ++square) {
    const int file = square & 7, rank = square >> 3;
    for (int d = 0; d < 8; ++d) {
      if (OnBoard(file + fileSteps[d], rank + rankSteps[d]))
        t.king[square] |= uint64_t{1} << ((rank + rankSteps[d]) * 8 + file + fileSteps[d]);
      if (OnBoard(file + knightFiles[d], rank + knightRanks[d]))
        t.knight[square] |= uint64_t{1} << ((rank + knightRanks[d]) * 8 + file + knightFiles[d]);
      int length = 0;
      uint64_t passed = 0;
      for (int f = file + fileSteps[d], r = rank + rankSteps[d]; OnBoard(f, r); f += fileSteps[d], r += rankSteps[d]) {
        const int target = r * 8 + f;
        t.rays[d][square][length++] = static_cast<int8_t>(target);
        // Stored before target joins passed, so both ends are left out: from 0 to 3 the set is
        // squares 1 and 2. Pairs on no common line keep 0, which is why Attacks also tests the
        // line masks.
        t.between[square][target] = passed;
        passed |= uint64_t{1} << target;
        (d < 4 ? t.rookLines : t.bishopLines)[square] |= uint64_t{1} << target;
      }
      // A ray has at most seven squares, so at least one -1 ends it.
      for (; length < 8; ++length) t.rays[d][square][length] = -1;
    }
    for (int side = 0; side < 2; ++side) {
      const int r = rank + (side ? 1 : -1);
      for (int df : {-1, 1})
        if (OnBoard(file + df, r)) t.pawnAttacks[side][square] |= uint64_t{1} << (r * 8 + file + df);
    }
  }
  return t;
}

}  // namespace

const GenTables& GenMoveTables() {
  static const GenTables tables = MakeTables();
  return tables;
}

GenMaterial GenMaterial::Of(const std::string& white, const std::string& black) {
  GenMaterial m;
  const std::string order = "QRBNP";
  auto sorted = [&](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Gives a material one spelling: "PQ" and "QP" both become "QP".
    std::sort(s.begin(), s.end(), [&](char a, char b) { return order.find(a) < order.find(b); });
    return s;
  };
  m.white = sorted(white);
  m.black = sorted(black);
  m.men[m.count++] = {kGenKing, true, 'K'};
  for (char c : m.white) m.men[m.count++] = {KindOf(c), true, c};
  m.whiteCount = m.count;
  m.men[m.count++] = {kGenKing, false, 'k'};
  for (char c : m.black) m.men[m.count++] = {KindOf(c), false, static_cast<char>(std::tolower(c))};
  m.positions = uint32_t{1} << (6 * m.count);
  return m;
}

bool GenMaterial::HasPawns() const { return white.find('P') != std::string::npos || black.find('P') != std::string::npos; }

bool GenBoard::Attacks(int man, int from, int target, uint64_t occupied) const {
  const uint64_t bit = uint64_t{1} << target;
  switch (material_.men[man].kind) {
    case kGenKing: return tables_.king[from] & bit;
    case kGenKnight: return tables_.knight[from] & bit;
    case kGenPawn: return tables_.pawnAttacks[material_.men[man].white][from] & bit;
    case kGenRook: return (tables_.rookLines[from] & bit) && !(tables_.between[from][target] & occupied);
    case kGenBishop: return (tables_.bishopLines[from] & bit) && !(tables_.between[from][target] & occupied);
    case kGenQueen:
      return ((tables_.rookLines[from] | tables_.bishopLines[from]) & bit) && !(tables_.between[from][target] & occupied);
  }
  return false;
}

bool GenBoard::KingAttacked(const GenPosition& position, bool whiteKing, int captured) const {
  const int king = whiteKing ? 0 : material_.whiteCount;
  const int target = position.square[king];
  // The captured man is still in position.square, so he is dropped from the blockers here and from
  // the attackers below. In an en passant capture this opens the lines through his square.
  const uint64_t occupied = Occupied(position, captured);
  for (int man = 0; man < material_.count; ++man) {
    if (man == captured || material_.men[man].white == whiteKing) continue;
    if (Attacks(man, position.square[man], target, occupied)) return true;
  }
  return false;
}

bool GenBoard::PawnBeside(const GenPosition& position, int square, bool white) const {
  for (int man = 0; man < material_.count; ++man) {
    if (material_.men[man].kind != kGenPawn || material_.men[man].white != white) continue;
    const int s = position.square[man];
    if (GenRank(s) == GenRank(square) && std::abs(GenFile(s) - GenFile(square)) == 1) return true;
  }
  return false;
}

// A white pawn on 28 needs 20 empty behind it and a black pawn on 27 or 29; for black the ranks
// and the step are mirrored.
bool GenBoard::DoubledPawnHolds(const GenPosition& position, int man) const {
  const bool white = material_.men[man].white;
  const int square = position.square[man];
  if (GenRank(square) != (white ? 3 : 4)) return false;
  const int passed = square + (white ? -8 : 8);
  return ManOn(position, passed) < 0 && PawnBeside(position, square, !white);
}

GenExit GenBoard::MakeExit(const GenPosition& position, int mover, int to, int captured, char promotion) const {
  GenExit exit{};
  int n = 0;
  for (int man = 0; man < material_.count; ++man) {
    // A promotion without a capture passes -1, so nobody is left out.
    if (man == captured) continue;
    exit.letters[n] = man == mover && promotion ? promotion : material_.men[man].letter;
    exit.squares[n] = static_cast<uint8_t>(man == mover ? to : position.square[man]);
    ++n;
  }
  exit.letters[n] = '\0';
  exit.whiteToMove = !position.whiteToMove;
  return exit;
}

bool GenBoard::Decode(uint32_t index, bool whiteToMove, GenPosition* position) const {
  position->whiteToMove = whiteToMove;
  position->justDoubled = -1;
  uint64_t occupied = 0;
  // Encode makes the last man the lowest digit, so the men are read backwards.
  for (int man = material_.count - 1; man >= 0; --man) {
    int square = static_cast<int>(index & 63);
    index >>= 6;
    if (material_.men[man].kind == kGenPawn) {
      const bool white = material_.men[man].white;
      const int rank = GenRank(square);
      if (rank == 7) return false;
      if (rank == 0) {
        // Only a pawn of the side not to move, just after its double step.
        if (white == whiteToMove || position->justDoubled >= 0) return false;
        // Digit 4 becomes 28 for a white pawn and 36 for a black one. The overlap test below needs
        // this real square.
        square += white ? 24 : 32;
        position->justDoubled = static_cast<int8_t>(man);
      }
    }
    const uint64_t bit = uint64_t{1} << square;
    if (occupied & bit) return false;
    occupied |= bit;
    position->square[man] = static_cast<uint8_t>(square);
  }
  // Waits for the end of the loop because it looks at the squares of the other men.
  if (position->justDoubled >= 0 && !DoubledPawnHolds(*position, position->justDoubled)) return false;
  // This also refuses touching kings, since a king attacks like any other man.
  return !KingAttacked(*position, !whiteToMove, -1);
}
