// Diagnostic dumps of a search position through a printf-style printer.
#include "board.h"

namespace {

// Codes outside the listed ones give "?_?", so a corrupt cell still prints, and no name is longer
// than the three columns DumpBrd allows.
const char* CodeName(uint8_t code) {
  switch (code) {
    case kRim: return "RIM";
    case kWP: return "WP";
    case kWN: return "WN";
    case kWB: return "WB";
    case kWR: return "WR";
    case kWQ: return "WQ";
    case kWK: return "WK";
    case kZP: return "ZP";
    case kZN: return "ZN";
    case kZB: return "ZB";
    case kZR: return "ZR";
    case kZQ: return "ZQ";
    case kZK: return "ZK";
    case kEmpty: return "EMP";
    default: return "?_?";
  }
}

// Prints files 1 to 8 of a table indexed by square, leaving out columns 0 and 9; rank 7, file 8
// reads index 78.
void DumpRank(const uint8_t* bytes, int rank, DumpPrinter print) {
  for (int file = 1; file <= 8; ++file) print(" %02X", bytes[10 * rank + file]);
}

}  // namespace

void DumpBrd(const posi* p, DumpPrinter print) {
  // Twelve rows of ten cells, from the upper rim (squares 90-99) down to the
  // cells 20 below square 0.
  for (int row = 11; row >= 0; --row) {
    // Row 2 starts at cells + 20, which is square 0.
    const uint8_t* cells = p->cells + 10 * row;
    print("\n");
    for (int i = 0; i < 10; ++i) print(" %02X", cells[i]);
    for (int i = 0; i < 10; ++i) print(" %3s", CodeName(cells[i]));
  }
}

void DumpAtt(const posi* p, DumpPrinter print) {
  // Rank 7 comes first, so the board and both attack tables stand side by side with White's first
  // rank at the bottom.
  for (int rank = 7; rank >= 0; --rank) {
    print("\n");
    DumpRank(p->board(), rank, print);
    print("  ");
    DumpRank(p->watt, rank, print);
    print("  ");
    DumpRank(p->zatt, rank, print);
  }
}

void DumpSqr(const posi* p, DumpPrinter print) {
  constexpr int kPlaces = 10;
  for (int index = 0; index < kPieceIdxCount; ++index) {
    // Lists 0 and 1 share a line, then 2 and 3, and so on.
    print(index % 2 == 0 ? "\n" : "  ");
    int place = 0;
    // A zero square ends a list.
    for (const uint8_t* s = p->list(index); *s && place < kPlaces; ++s, ++place) print(" %s", CccSSquare(*s));
    // Goes on from the place reached: three squares leave seven fillers, which keeps the second
    // column aligned.
    for (; place < kPlaces; ++place) print(" ..");
  }
}

void DumpFlg(const posi* p, DumpPrinter print) {
  print("\nnonpx = %3d", p->nonpx);
  print("\neps   =  %s", CccSSquare(p->eps));
  print("\nflg   =  %02X =", p->flg);
  // Each castling right shows as the king's target square.
  print(p->flg & kFlgWhiteLong ? " c1" : " ..");
  print(p->flg & kFlgWhiteShort ? " g1" : " ..");
  print(p->flg & kFlgBlackLong ? " c8" : " ..");
  print(p->flg & kFlgBlackShort ? " g8" : " ..");
  print(p->white_to_move() ? " wtm" : " ztm");
  print("\nchk   = %+3d", p->chk);
  print("\nscanned = %d", p->scanned);
}

// The mask's bits add up: 5 prints the board and the piece lists, 15 all four parts, 0 nothing.
void DumpPos(const posi* p, DumpPrinter print, int mask) {
  if (mask & 1) DumpBrd(p, print);
  if (mask & 2) DumpAtt(p, print);
  if (mask & 4) DumpSqr(p, print);
  if (mask & 8) DumpFlg(p, print);
}

void TypePos(const posi* p, DumpPrinter print) {
  cccpos pos;
  PosiToCccp(p, &pos);
  CccPrintPos(&pos, print);
}
