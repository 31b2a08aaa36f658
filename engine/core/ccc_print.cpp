// Diagnostic console output of the chess core: ANSI text pieces and the
// board print. With CccAnsiOn clear every colour string is empty.
#include <cstdio>
#include <cstring>

#include "ccc.h"

int CccAnsiOn = 0;

namespace {

const char* Colour(const char* sequence) { return CccAnsiOn ? sequence : ""; }

}  // namespace

const char* AnsiDark(int dark) { return Colour(dark ? "\033[46m" : "\033[47m"); }
const char* Ansi0() { return Colour("\033[0m"); }

// Builds a three-character cell. Mark 1 puts a dot in front, 2 and 3 a percent sign in the middle
// of the plain form, 4 parentheses around it. The white king under mark 4 reads "(W)" plain and
// "(K)" in colour. The text lives in one static buffer, so use it before the next call.
const char* AnsiPiece(uint8_t code, int mark) {
  static char text[32];
  const bool white = CccIsWhite(code), black = CccIsBlack(code);
  // The kind is looked up only for a real piece; an empty square takes a blank.
  const char letter = (white || black) ? "PNBRQKXX"[CccKindOf(code)] : ' ';
  char cell[4] = {' ', white ? 'W' : black ? 'Z' : '-', letter, '\0'};
  if (mark == 1) cell[0] = '.';
  if (mark == 2 || mark == 3) cell[1] = '%';
  if (mark == 4) cell[0] = '(', cell[2] = ')';
  if (!CccAnsiOn) {
    std::memcpy(text, cell, sizeof cell);
    return text;
  }
  const char* colour = (white || mark == 3) ? "\033[37;1m" : "\033[30m";
  std::snprintf(text, sizeof text, "%s%c%c%c", colour, cell[0], (white || black) ? letter : ' ', cell[2] == ')' ? ')' : ' ');
  return text;
}

// Squares 1, 8, 71 and 78 are the rook corners, dotted while their castling right stands. The
// tests run in rising priority: a later match replaces an earlier mark.
const char* AnsiXPiece(const cccpos* pos, int square) {
  int mark = 0;
  if ((square == 1 && pos->castle[kCastleWhiteLong]) || (square == 8 && pos->castle[kCastleWhiteShort]) ||
      (square == 71 && pos->castle[kCastleBlackLong]) || (square == 78 && pos->castle[kCastleBlackShort]))
    mark = 1;
  // An eps of 0 means no en-passant square, hence the second test.
  if (square == pos->eps && pos->eps) mark = 2;
  if (square == (pos->side ? pos->wpieces[0] : pos->zpieces[0])) mark = 4;
  return AnsiPiece(CccAt(pos, square), mark);
}

// Numbers without a case, such as 4, print uncoloured. The colour stays on until the caller sends
// Ansi0.
const char* AnsiLinecolor(int color) {
  switch (color) {
    case 1: return Colour("\033[37;1m");
    case 2: return Colour("\033[33m");
    case 3: return Colour("\033[35m");
    case 5: return Colour("\033[31m");
    case 6: return Colour("\033[32m");
    case 7: return Colour("\033[41;37;1m");
    default: return "";
  }
}

const char* AnsiClrHome() { return Colour("\033[2J"); }
const char* AnsiHome() { return Colour("\033[H"); }

const char* AnsiMovePos(int row, int column) {
  static char text[24];
  if (!CccAnsiOn) return "";
  std::snprintf(text, sizeof text, "\033[%d;%dH", row, column);
  return text;
}

// An octal escape takes at most three digits, so these are ESC followed by the character 8
// (restore) or 7 (save).
const char* AnsiSavePos(int restore) { return Colour(restore ? "\0338" : "\0337"); }

const char* AnsiClr50Eol() {
  // Each of the 50 steps writes 4 bytes (line feed, ESC, "[", "K"); the spare 16 hold the save and
  // restore pairs and the final zero.
  static char text[8 + 50 * 4 + 8];
  if (!CccAnsiOn) return "";
  char* out = text;
  out += std::sprintf(out, "\0337");
  // The line feed comes before the erase, so the cursor's own line is left as it is.
  for (int i = 0; i < 50; ++i) out += std::sprintf(out, "\n\033[K");
  std::sprintf(out, "\0338");
  return text;
}

const char* AnsiMove(CccMoveCode move, const cccpos* before, int highlight) {
  static char text[32];
  // Eight characters wide, like the highlighted form, so that columns of moves stay aligned.
  if (move == 0) return " .....  ";
  const char* plain = CccSMoveLong(move, before);
  if (!highlight) return plain;
  if (CccAnsiOn) {
    std::snprintf(text, sizeof text, "\033[34m%s\033[0m", plain);
    return text;
  }
  // "(e2.e4) ": the piece letter and the separator give way to the marks.
  std::snprintf(text, sizeof text, "(%.2s.%.2s) ", plain + 1, plain + 4);
  return text;
}

void CccPrintPos(const cccpos* pos, CccPrinter print) {
  const int king = pos->side ? pos->wpieces[0] : pos->zpieces[0];
  // The check direction is asked for only when the side to move has a king in entry 0 of its list.
  const int check = king ? CccCheckDir(pos) : 0;
  // Prints one half of a 16-entry piece list and stops early at a zero entry.
  auto list = [&](const uint8_t* pieces, int first, int last) {
    print("  [");
    for (int i = first; i < last && pieces[i]; ++i) print(" %s", CccSSquare(pieces[i]));
    print(" ]");
  };
  for (int rank = 7; rank >= 0; --rank) {
    print("\n");
    for (int file = 1; file <= 8; ++file) {
      const int square = CccSquare(file, rank);
      print("%s%s%s", AnsiDark((file + rank) % 2 == 0), AnsiXPiece(pos, square), Ansi0());
    }
    // Each rank carries one piece of state at its right; "*" stands beside the side to move, Black
    // at the top and White at the bottom.
    switch (rank) {
      case 7: print(pos->side ? "  . " : "  * "); list(pos->zpieces, 0, 8); break;
      case 6: list(pos->zpieces, 8, 16); break;
      case 5: print(pos->castle[kCastleBlackShort] ? "  g8" : "  .."); break;
      case 4: print(pos->castle[kCastleBlackLong] ? "  c8" : "  ..");
              print("  eps  %s", CccSSquare(pos->eps)); break;
      case 3: print(pos->castle[kCastleWhiteLong] ? "  c1" : "  ..");
              print("  chk %+3d", check); break;
      case 2: print(pos->castle[kCastleWhiteShort] ? "  g1" : "  .."); break;
      case 1: list(pos->wpieces, 8, 16); break;
      case 0: print(pos->side ? "  * " : "  . "); list(pos->wpieces, 0, 8); break;
    }
  }
  print("\n");
}
