/*
 * Turns a set of chess men into the name of its endgame table and the offset of its byte there. A
 * lookup takes the material code, orders the men with EgtbOrderPieces, folds mirrored positions
 * together with EgioMirrorPceSqr and then calls EgtbIndexOf, which refuses a first man outside the
 * folded area. EgtbSwapColours restates a position with the colours exchanged, so that tables that
 * record white's wins can also answer for black. The functions keep no state between calls.
 */
#include "egtb_index.h"

#include <algorithm>
#include <array>
#include <string>
#include <cstring>
#include <utility>

namespace {

constexpr int Rank(int square) { return square >> 3; }
constexpr int File(int square) { return square & 7; }
// Reflects a square in the a1-h8 diagonal by swapping file and rank: b1 (1) becomes a2 (8).
constexpr int Diagonal(int square) { return File(square) * 8 + Rank(square); }
constexpr int BestMirror(int square) { return std::min(square, Diagonal(square)); }

// Pack10: a1 b1 c1 d1 b2 c2 d2 c3 d3 d4 to 0..9; 255 elsewhere.
constexpr std::array<uint8_t, 64> MakePack10() {
  std::array<uint8_t, 64> pack{};
  for (auto& p : pack) p = 255;
  const int squares[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};
  for (int i = 0; i < 10; ++i) pack[squares[i]] = static_cast<uint8_t>(i);
  return pack;
}
constexpr std::array<uint8_t, 64> kPack10 = MakePack10();
constexpr int kTriangle[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};

// c2 (10) packs to 4 * 1 + 2 = 6. Files e to h give 255, which EgtbIndexOf rejects as out of
// range.
int Pack32(int square) { return File(square) < 4 ? 4 * Rank(square) + File(square) : 255; }

struct LetterValue {
  char letter;
  uint32_t value;
};
// Each kind and colour has a three-bit count, white's just below black's, so up to seven equal men
// fit before a count would carry into the next field. Kings are left out and add nothing.
constexpr LetterValue kMaterialValues[] = {
    {'P', 1}, {'p', 8}, {'N', 64}, {'n', 512}, {'B', 1 << 12}, {'b', 1 << 15},
    {'R', 1 << 18}, {'r', 1 << 21}, {'Q', 1 << 24}, {'q', 1 << 27},
};

void MirrorAll(EgtbPlacement& placement, int (*mirror)(int)) {
  for (int i = 0; i < placement.count; ++i) placement.squares[i] = static_cast<uint8_t>(mirror(placement.squares[i]));
}

}  // namespace

uint32_t EgtbMaterialCode(const char* letters, bool whiteToMove) {
  uint32_t code = whiteToMove ? kEgtbWhiteToMove : 0;
  for (const char* c = letters; *c; ++c)
    for (const LetterValue& v : kMaterialValues)
      if (v.letter == *c) code += v.value;
  return code;
}

bool EgtbTableName(uint32_t code, char name[kEgtbNameLength + 1]) {
  std::string text;
  for (int colour = 0; colour < 2; ++colour) {
    text += 'K';
    const char letters[] = "QRBNP";
    const int shifts[] = {24, 18, 12, 6, 0};
    for (int k = 0; k < 5; ++k) {
      const int count = static_cast<int>((code >> (shifts[k] + 3 * colour)) & 7);
      text.append(static_cast<size_t>(count), letters[k]);
    }
  }
  // Must come before the resize, which would cut a longer text to seven characters and hide the
  // excess. On false, name is left untouched.
  if (text.size() > 7) return false;
  text.resize(7, '_');
  text += (code & kEgtbWhiteToMove) ? 'W' : 'B';
  std::memcpy(name, text.c_str(), kEgtbNameLength + 1);
  return true;
}

EgtbPlacement EgtbOrderPieces(const tag_endgame_io& io) {
  EgtbPlacement placement;
  // The side to move's men come first, its king at the front. Equal men keep their record order
  // here; EgioMirrorPceSqr sorts them later.
  const char* order = io.whiteToMove ? "KQRBNPkqrbnp" : "kqrbnpKQRBNP";
  for (const char* kind = order; *kind; ++kind) {
    for (int i = 0; i < kEgtbMaxPieces && io.pieces[i]; ++i) {
      if (io.pieces[i] != *kind) continue;
      placement.letters[placement.count] = io.pieces[i];
      if (*kind == 'P' || *kind == 'p') placement.pawns = true;
      placement.squares[placement.count] = io.squares[i];
      ++placement.count;
    }
  }
  const int ep = io.epSquare;
  if (ep > 0 && ep < 64) {
    // The pawn that has just made its double step goes to the first rank
    // of its file, where no pawn stands otherwise.
    const char pawn = io.whiteToMove ? 'p' : 'P';
    const int from = io.whiteToMove ? ep - 8 : ep + 8;
    // With white to move and target e6 (44), the black pawn on e5 (36) is moved to e1 (4). With
    // black to move and target e3 (20), the white pawn on e4 (28) also goes to e1. A target on
    // another rank gives a mark outside 0 to 7 and changes nothing.
    const int mark = io.whiteToMove ? ep - 40 : ep - 16;
    for (int i = 0; i < placement.count; ++i)
      if (placement.letters[i] == pawn && placement.squares[i] == from && mark >= 0 && mark < 8)
        placement.squares[i] = static_cast<uint8_t>(mark);
  }
  return placement;
}

void EgioMirrorPceSqr(EgtbPlacement& placement) {
  if (placement.count == 0) return;
  // Flips the files so that the first king stands on files a to d. This is allowed with pawns too,
  // since it leaves their direction of travel alone; the flips of ranks and of the diagonal do
  // not.
  if (File(placement.squares[0]) >= 4) MirrorAll(placement, [](int s) { return s ^ 7; });
  bool diagonalOpen = false;
  if (!placement.pawns) {
    if (Rank(placement.squares[0]) >= 4) MirrorAll(placement, [](int s) { return s ^ 56; });
    diagonalOpen = true;
  }
  for (int j = 0; j < placement.count; ++j) {
    uint8_t* squares = placement.squares;
    for (int k = j + 1; k < placement.count && placement.letters[k] == placement.letters[j]; ++k) {
      // Equal men are sorted so that exchanging two of them gives the same index. While the
      // diagonal is undecided they are compared by the smaller of their two mirror squares, as the
      // board may still be reflected.
      const bool smaller =
          diagonalOpen ? BestMirror(squares[k]) < BestMirror(squares[j]) : squares[k] < squares[j];
      if (smaller) std::swap(squares[j], squares[k]);
    }
    if (!diagonalOpen) continue;
    // The first man off the diagonal decides: if it lies above, the whole board is reflected, so a
    // king on a2 (8) goes to b1 (1). Men on the diagonal leave the choice to the next man.
    if (Rank(squares[j]) > File(squares[j])) MirrorAll(placement, Diagonal);
    if (Rank(squares[j]) < File(squares[j])) diagonalOpen = false;
  }
}

double EgtbIndexOf(const EgtbPlacement& placement, const char** error) {
  const int first = placement.squares[0];
  const int s0 = placement.pawns ? Pack32(first) : kPack10[first];
  if (s0 >= EgtbFirstValues(placement.pawns)) {
    *error = placement.pawns ? "EgioSetOffset: s0 >= 32" : "EgioSetOffset: s0 >= 10";
    return -1;
  }
  double index = s0;
  // The squares are digits in base 64 below the packed first man. Without pawns, a king on c2
  // (packed 5), a man on h1 (7) and one on h8 (63) give (5 * 64 + 7) * 64 + 63 = 20991. A double
  // holds these whole numbers exactly, even where they pass 32 bits.
  for (int i = 1; i < placement.count; ++i) index = index * 64 + placement.squares[i];
  return index;
}

int EgtbFirstSquare(int s0, bool pawns) {
  if (s0 < 0 || s0 >= EgtbFirstValues(pawns)) return -1;
  return pawns ? (s0 / 4) * 8 + s0 % 4 : kTriangle[s0];
}

tag_endgame_io EgtbSwapColours(const tag_endgame_io& io) {
  tag_endgame_io swapped = io;
  for (int i = 0; i < kEgtbMaxPieces && io.pieces[i]; ++i) {
    const char c = io.pieces[i];
    swapped.pieces[i] = static_cast<char>(c >= 'a' ? c - 32 : c + 32);
    swapped.squares[i] = static_cast<uint8_t>(io.squares[i] ^ 56);
  }
  swapped.whiteToMove = io.whiteToMove ? 0 : 1;
  // Both "no capture" values, 0 and -1, must stay as they are; turning them over would make a
  // real-looking square of 0.
  if (io.epSquare > 0) swapped.epSquare = io.epSquare ^ 56;
  // Letters and side to move have both changed, so the old code no longer fits. The index is still
  // the source record's.
  swapped.material = EgtbMaterialCode(swapped.pieces, swapped.whiteToMove != 0);
  return swapped;
}
