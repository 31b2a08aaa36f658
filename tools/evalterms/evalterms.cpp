// Prints the evaluation of a position term by term.
//
//   quorvin-evalterms [-p name=value]... FEN fields...
//
// The position's side to move plays as the engine ("my" side). Each -p item
// sets a personality parameter by its "qv_parm" name, held to its range.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board.h"
#include "core/gamefile.h"
#include "eval.h"
#include "pawns.h"
#include "personality.h"
#include "trans.h"

namespace {

// The index is the term's number in Edat, so the order here must follow it: E0 is the material and
// E25 the sum. A name missing at the end would leave a null pointer for main to print.
constexpr const char* kTerms[kEdatTerms] = {
    "material",           "piece-square",        "white pawn structure", "black pawn structure",
    "white strong sq",    "black strong sq",     "white passed pawns",   "black passed pawns",
    "passed-pawn race",   "weighted structure",  "weighted passers",     "white mobility",
    "black mobility",     "white king danger",   "black king danger",    "weighted mobility",
    "white space",        "black space",         "weighted space",       "white king safety",
    "black king safety",  "weighted king safety", "bishops",             "opening rules",
    "tempo",              "sum",                 "after offset, noise",  "after endgame",
    "final (white view)",
};

[[noreturn]] void PrintFatal(const char* text) {
  std::fprintf(stderr, "fatal: %s\n", text);
  std::exit(1);
}

void Usage() {
  std::fprintf(stderr, "usage: quorvin-evalterms [-p name=value]... FEN\n");
  std::exit(2);
}

// Splits the item at its first '=', so "name=-5" gives the name and -5. A missing '=' or an
// unknown name ends the program with status 2.
void SetParameter(const char* item) {
  const char* equals = std::strchr(item, '=');
  if (!equals) Usage();
  const std::string name(item, equals);
  const PersonName* entry = PersonFind(name.c_str());
  if (!entry) {
    std::fprintf(stderr, "unknown parameter %s\n", name.c_str());
    std::exit(2);
  }
  const long value = std::strtol(equals + 1, nullptr, 10);
  Person.slot[entry->primary] = PersonClamp(entry->primary, static_cast<int32_t>(value));
  // A negative secondary index means there is no second slot. Each slot is clamped by its own
  // index, so the two may end up with different values.
  if (entry->secondary >= 0) Person.slot[entry->secondary] = PersonClamp(entry->secondary, static_cast<int32_t>(value));
}

}  // namespace

int main(int argc, char** argv) {
  SetOutErrorHandler(PrintFatal);
  PersonDefault();
  std::string fen;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-p") == 0) {
      if (++i >= argc) Usage();
      SetParameter(argv[i]);
    } else {
      // A FEN given without quotes arrives as several arguments; they are joined again with single
      // spaces.
      if (!fen.empty()) fen += ' ';
      fen += argv[i];
    }
  }
  if (fen.empty()) Usage();
  TransInit(1 << 16);
  ScanInit();
  // Comes after the argument loop, so that the values set with -p are already in Person.
  OptsXlat(&Person);
  cccpos pos;
  CccFenToPos(fen.c_str(), &pos);
  CccpToSpine(&pos);
  WoodXClear();
  PawnCacheClear();
  Planner();
  posi* root = &Spine.pos[0];
  EvalBounds bounds;
  // Has to run before the table is printed: the loop below takes the terms from Edat, not from the
  // returned score.
  const int32_t score = EvalFull(root, &bounds);
  std::printf("stage   opening %d, middlegame %d, endgame %d\n", root->stage[0], root->stage[1], root->stage[2]);
  for (int i = 0; i < kEdatTerms; ++i) std::printf("E%-2d %-22s %+6d\n", i, kTerms[i], Edat[i]);
  std::printf("score for the side to move %+d, bounds [%d, %d]\n", score, bounds.lower, bounds.upper);
  std::printf("%s", EvalReport(1));
  return 0;
}
