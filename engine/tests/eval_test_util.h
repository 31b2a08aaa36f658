// Helpers shared by the evaluation tests: roots set from FEN text with a
// personality, the planner run as the search runs it, fatal texts caught.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "board.h"
#include "core/gamefile.h"
#include "core/out_error.h"
#include "core/tests/fatal_text.h"
#include "eval.h"
#include "pawns.h"
#include "personality.h"
#include "trans.h"

namespace eval_test {

inline void EnsureTables() {
  if (!RandTableSet()) TransInit(1 << 20);
  ScanInit();
}

// A personality with some slots changed from the defaults.
struct Slot {
  int slot;
  int32_t value;
};
inline person Personality(std::initializer_list<Slot> changes = {}) {
  person who = PersonDefaults();
  for (const Slot& change : changes) who.slot[change.slot] = change.value;
  return who;
}

// Sets the search root from FEN text, translates the personality and runs
// the planner with cleared caches, as the search does before it starts.
inline posi* Root(const char* fen, const person& who = PersonDefaults()) {
  EnsureTables();
  cccpos pos;
  CccFenToPos(fen, &pos);
  CccpToSpine(&pos);
  OptsXlat(&who);
  WoodXClear();
  PawnCacheClear();
  Planner();
  return &Spine.pos[0];
}

// The same with the root's stage weights replaced (opening, middlegame,
// endgame; they must sum to 256).
inline posi* RootWithStage(const char* fen, int o, int m, int e, const person& who = PersonDefaults()) {
  EnsureTables();
  cccpos pos;
  CccFenToPos(fen, &pos);
  CccpToSpine(&pos);
  Spine.pos[0].stage[0] = o;
  Spine.pos[0].stage[1] = m;
  Spine.pos[0].stage[2] = e;
  OptsXlat(&who);
  WoodXClear();
  PawnCacheClear();
  Planner();
  return &Spine.pos[0];
}

inline int32_t Eval(posi* p, EvalBounds* bounds = nullptr) {
  EvalBounds unused;
  return EvalFull(p, bounds ? bounds : &unused);
}

// The position mirrored by rank with the colours swapped: pieces, side to
// move, castling rights and en-passant square.
inline std::string MirrorFen(const std::string& fen) {
  std::string fields[4];
  size_t at = 0;
  for (std::string& field : fields) {
    const size_t end = fen.find(' ', at);
    field = fen.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? fen.size() : end + 1;
  }
  std::string ranks[8];
  size_t start = 0;
  for (std::string& rank : ranks) {
    const size_t slash = fields[0].find('/', start);
    rank = fields[0].substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    start = slash + 1;
  }
  auto swap_case = [](std::string text) {
    for (char& c : text) c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                          : static_cast<char>(std::toupper(c));
    return text;
  };
  std::string board;
  for (int i = 7; i >= 0; --i) board += swap_case(ranks[i]) + (i ? "/" : "");
  const std::string side = fields[1] == "w" ? "b" : "w";
  std::string castle = fields[2] == "-" ? "-" : "";
  if (fields[2] != "-") {
    const std::string swapped = swap_case(fields[2]);
    for (char c : std::string("KQkq"))
      if (swapped.find(c) != std::string::npos) castle += c;
  }
  std::string ep = fields[3];
  if (ep != "-") ep[1] = static_cast<char>('1' + '8' - ep[1]);
  return board + " " + side + " " + castle + " " + ep;
}

}  // namespace eval_test
