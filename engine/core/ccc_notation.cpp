// Move notations of the chess core: coordinate, short and long algebraic,
// the bare debugging form and annotation characters.
#include <cstdio>
#include <cstring>

#include "ccc.h"

namespace {

// Turns move codes into text, apart from the annotation characters, which come from flag bits
// alone. The coordinate forms need just the move code, while the short and long forms also need
// the position before the move, from which they read the moving piece, captures and, by making the
// move on a copy, check. The short form runs the legal move generator as well, to see whether
// another piece could reach the same square. Results live in one static buffer per function, so a
// caller must use or copy a text before calling that function again.
constexpr char kLetterByKind[] = "PNBRQKXX";
// Kinds and promotion codes are three bits wide, so the eight letters cover every possible index.
constexpr char kLetterOrBlank[] = " NBRQKXX";  // pawns written as a blank; promotions by their kind
constexpr char kPromotionLower[] = " nbrqkxx";

// Copies the two characters at once, because the next CccSSquare call reuses its buffer.
void AppendSquare(char*& out, int square) {
  const char* text = CccSSquare(square);
  *out++ = text[0];
  *out++ = text[1];
}

bool GivesCheck(CccMoveCode move, const cccpos* before) {
  cccpos after = *before;
  CccMove(&after, move, nullptr);
  // CccMove has passed the turn, so this tests the opponent's king.
  return CccCheckDir(&after) != 0;
}

bool IsCapture(CccMoveCode move, const cccpos* before) {
  // The en-passant target square is empty, so that capture shows only in the flag.
  return (move & kMoveEnPassant) || CccAt(before, CccMoveTo(move)) != kEmpty;
}

// Clears bits 13 to 23, so that an annotated null move still compares equal to kMoveNull.
CccMoveCode Plain(CccMoveCode move) { return move & ~0xFFE000u; }

// The file and rank a piece move needs to tell it from the moves of other
// pieces of the same kind and colour to the same square.
void Disambiguate(char*& out, CccMoveCode move, const cccpos* before) {
  const int from = CccMoveFrom(move), to = CccMoveTo(move);
  const uint8_t piece = CccAt(before, from);
  CccMoveCode list[kCccMoveListSize];
  // Only legal moves count, so a pinned twin that cannot reach the square adds nothing to the
  // text.
  CccGenLegal(before, list);
  bool others = false, same_file = false, same_rank = false;
  for (const CccMoveCode* m = list; *m; ++m) {
    const int other = CccMoveFrom(*m);
    if (CccMoveTo(*m) != to || other == from || CccAt(before, other) != piece) continue;
    others = true;
    same_file |= CccFile(other) == CccFile(from);
    same_rank |= CccRank(other) == CccRank(from);
  }
  if (!others) return;
  // The file is preferred and the rank used when the file does not help. Knights on b1 and f3 give
  // Nbd2, rooks on a1 and a5 give R1a3; if one rival shares the file and another the rank, both
  // are written.
  if (!same_file || same_rank) *out++ = CccSSquare(from)[0];
  if (same_file) *out++ = CccSSquare(from)[1];
}

}  // namespace

const char* CccSSquare(int square) {
  static char text[3];
  if (square == 0) return "..";
  if (!CccOnBoard(square)) return "xy";
  // Square 15 has file 5 and rank 1, which gives e2.
  text[0] = static_cast<char>('a' + CccFile(square) - 1);
  text[1] = static_cast<char>('1' + CccRank(square));
  text[2] = '\0';
  return text;
}

// Castling comes out as the king's move, 5 to 7 being e1g1. Annotation bits need no clearing, as
// the accessors do not read them.
const char* CccSMoveXboard(CccMoveCode move) {
  static char text[8];
  char* out = text;
  AppendSquare(out, CccMoveFrom(move));
  AppendSquare(out, CccMoveTo(move));
  if (const int promo = CccMovePromo(move)) *out++ = kPromotionLower[promo];
  *out = '\0';
  return text;
}

const char* CccSMoveBare(CccMoveCode move) {
  // Seven characters and the terminator fill this exactly: blank, square, separator, square,
  // promotion letter or blank.
  static char text[8];
  move = Plain(move);
  if (move == kMoveNull) return "X00X00X";
  char* out = text;
  *out++ = ' ';
  AppendSquare(out, CccMoveFrom(move));
  *out++ = (move & kMoveEnPassant) ? '%' : (move & kMoveCastle) ? ':' : '.';
  AppendSquare(out, CccMoveTo(move));
  *out++ = kLetterOrBlank[CccMovePromo(move)];
  *out = '\0';
  return text;
}

const char* CccSMoveShort(CccMoveCode move, const cccpos* before) {
  static char text[16];
  move = Plain(move);
  if (move == kMoveNull) return "...";
  char* out = text;
  const int from = CccMoveFrom(move), to = CccMoveTo(move);
  if (move & kMoveCastle) {
    // The king goes to a higher file only when castling short: 5 to 7, against 5 to 3.
    const char* castle = to > from ? "0-0" : "0-0-0";
    std::memcpy(out, castle, std::strlen(castle));
    out += std::strlen(castle);
  } else if (CccKindOf(CccAt(before, from)) == kPawn) {
    if (IsCapture(move, before)) {
      *out++ = CccSSquare(from)[0];
      *out++ = 'x';
    }
    AppendSquare(out, to);
    if (const int promo = CccMovePromo(move)) *out++ = kLetterOrBlank[promo];
  } else {
    *out++ = kLetterByKind[CccKindOf(CccAt(before, from))];
    Disambiguate(out, move, before);
    if (IsCapture(move, before)) *out++ = 'x';
    AppendSquare(out, to);
  }
  if (GivesCheck(move, before)) *out++ = '+';
  *out = '\0';
  return text;
}

// Each text is eight characters wide, so that moves line up in columns. Castling takes six
// characters, then the check sign or a blank, then padding.
const char* CccSMoveLong(CccMoveCode move, const cccpos* before) {
  static char text[16];
  move = Plain(move);
  if (move == kMoveNull) return "X00X00XX";
  char* out = text;
  const int from = CccMoveFrom(move), to = CccMoveTo(move);
  if (move & kMoveCastle) {
    const char* castle = to > from ? "  0-0 " : " 0-0-0";
    std::memcpy(out, castle, 6);
    out += 6;
  } else {
    *out++ = kLetterOrBlank[CccKindOf(CccAt(before, from))];
    AppendSquare(out, from);
    *out++ = IsCapture(move, before) ? 'x' : '-';
    AppendSquare(out, to);
    if (const int promo = CccMovePromo(move)) *out++ = kLetterOrBlank[promo];
  }
  *out++ = GivesCheck(move, before) ? '+' : ' ';
  while (out < text + 8) *out++ = ' ';
  *out = '\0';
  return text;
}

int CccFlagChar(CccMoveCode move) {
  const bool ansi = CccAnsiOn != 0;
  // The single bits are tested first and win over the grade in bits 16 to 18, which is read only
  // when none of them is set. A result of 0 means no character.
  if (move & 0x400000) return ansi ? 247 : '"';
  if (move & 0x100000) return ansi ? 174 : ':';
  if (move & 0x080000) return ansi ? 126 : '~';
  const int grade = static_cast<int>((move >> 16) & 7);
  if (ansi) {
    switch (grade) {
      case 0: return 0;
      case 1: return 248;
      case 2: return 167;
      case 3: return 166;
      default: return 252;
    }
  }
  switch (grade) {
    case 0: return 0;
    case 1: return '-';
    case 2: return '=';
    default: return '+';
  }
}
