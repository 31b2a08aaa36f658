// Equivalence check for speed work on the search: records what the search
// and the evaluation compute on a fixed set of positions, and compares a
// later build against that record. Any difference means a change altered a
// result, not only the speed. Run by hand:
//   engine_equivalence_check record FILE    (before the change)
//   engine_equivalence_check compare FILE   (after it; exit 1 on a difference)
//
// Recorded: for each search position at a fixed depth the best move, every
// thinking line (score, node count, principal variation; the time column
// left out) and the total node count; two mate searches; and for a few
// thousand positions from random games (the children of sampled roots) the
// fast and full evaluation with their bounds, all evaluation terms, the
// positional and passed-pawn sums, the mate and material threats, the
// generators' move lists and the main search's move order.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/gamefile.h"
#include "eval.h"
#include "movegen.h"
#include "moveorder.h"
#include "node.h"
#include "output.h"
#include "pawns.h"
#include "personality.h"
#include "postest.h"
#include "search.h"
#include "xgam.h"

namespace {

constexpr uint32_t kSeed = 20240611;
constexpr int kSearchDepth = 7;
constexpr int kRandomSearchDepth = 6;
constexpr int kRandomSearches = 20;
constexpr int kEvalGames = 40;
constexpr int kEvalRootsPerGame = 4;

const char* const kSearchFens[] = {
    // The speed benchmark's middlegames.
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq -",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ -",
    "r2q1rk1/1b2bppp/p2ppn2/1p6/3NP3/1BN1B3/PPP1QPPP/R4RK1 w - -",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PNP1/PB1NQPBP/R4RK1 w - -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    // Endgames and sharp positions.
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - -",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - -",
    "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq -",
};
const char* const kMateFens[] = {
    "6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - -",
    "r5rk/5p1p/5R2/4B3/8/8/7P/7K w - -",
};

std::string gHostOutput;

int RecordHostOutput(void*, uint8_t* bytes, int count) {
  gHostOutput.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
  return 0;
}

// The thinking lines with their third column (the time) taken out.
std::string WithoutTimes(const std::string& output) {
  std::string result;
  size_t at = 0;
  while (at < output.size()) {
    size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(at, end - at);
    char depth[16], score[16], time[16];
    int used = 0;
    if (std::sscanf(line.c_str(), "%15s %15s %15s %n", depth, score, time, &used) == 3) {
      result += std::string(depth) + " " + score + " " + line.substr(static_cast<size_t>(used)) + "; ";
    } else {
      result += line + "; ";
    }
    at = end + 1;
  }
  return result;
}

std::string Search(const cccgame& game, int depth, int mate) {
  Xgam.game = game;
  if (const char* refusal = EngineSetGame(&game)) return std::string("refused: ") + refusal;
  gHostOutput.clear();
  const uint32_t move = EngineThink(0, 0, depth, mate, nullptr, 0, 0);
  char head[96];
  std::snprintf(head, sizeof head, "move=%s nodes=%llu | ", move ? CccSMoveXboard(move) : "none",
                static_cast<unsigned long long>(Nodes));
  return head + WithoutTimes(gHostOutput);
}

cccgame GameFromFen(const char* fen) {
  cccgame game;
  CccNewGame(&game);
  CccFenToPos(fen, &game.start);
  game.pos = game.start;
  return game;
}

// A game of random legal moves from the initial position, stopped at its
// end or after max_plies.
cccgame RandomGame(std::mt19937* rng, int max_plies) {
  cccgame game;
  CccNewGame(&game);
  cccpos pos = game.start;
  for (int ply = 0; ply < max_plies; ++ply) {
    CccMoveCode list[kCccMoveListSize];
    const int n = CccGenLegal(&pos, list);
    if (n == 0) break;
    const CccMoveCode move = list[(*rng)() % static_cast<uint32_t>(n)];
    game.moves[game.cur++] = move;
    game.total = game.cur;
    CccMove(&pos, move, nullptr);
  }
  game.pos = pos;
  return game;
}

// The game cut back to its first plies moves.
cccgame Prefix(const cccgame& game, int plies) {
  cccgame prefix = game;
  prefix.cur = prefix.total = plies;
  prefix.pos = prefix.start;
  for (int i = 0; i < plies; ++i) CccMove(&prefix.pos, game.moves[i], nullptr);
  return prefix;
}

uint32_t ListDigest(const uint32_t* list, int n) {
  uint32_t h = 2166136261u;
  for (int i = 0; i < n; ++i) h = (h ^ list[i]) * 16777619u;
  return h;
}

void AppendF(std::string* text, const char* format, long long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  *text += buffer;
}

// Everything the evaluation and its helpers compute for the position of
// ply 1, reached by a move from the root.
std::string ChildRecord() {
  posi* p = &Spine.pos[1];
  std::string text;
  EvalBounds fast_bounds, full_bounds;
  const int32_t fast = EvalFast(p, &fast_bounds);
  const int32_t full = EvalFull(p, &full_bounds);
  AppendF(&text, "fast %lld", fast);
  AppendF(&text, " [%lld", fast_bounds.lower);
  AppendF(&text, ",%lld]", fast_bounds.upper);
  AppendF(&text, " full %lld", full);
  AppendF(&text, " [%lld", full_bounds.lower);
  AppendF(&text, ",%lld] edat", full_bounds.upper);
  for (int32_t term : Edat) AppendF(&text, " %lld", term);
  AppendF(&text, " vposn %lld", p->vposn);
  AppendF(&text, " vpass %lld", p->vpass);
  const int32_t refast = EvalFast(p, &fast_bounds);
  AppendF(&text, " refast %lld", refast);
  if (p->chk == 0) {
    AppendF(&text, " mate %lld", MateThreat(p));
    AppendF(&text, " wood %lld", WoodThreat(p));
  }
  const int quis = GenQuis(p);
  AppendF(&text, " quis %lld", quis);
  AppendF(&text, ":%llx", ListDigest(GenOutput, quis));
  const int legal = GenLegal(p);
  AppendF(&text, " legal %lld", legal);
  AppendF(&text, ":%llx", ListDigest(GenOutput, legal));
  if (legal > 0) {
    const uint32_t* order = SortFull(1, legal, 0);
    if (order) AppendF(&text, " order %llx", ListDigest(order, legal));
  }
  return text;
}

// Sets the root as the search does before it starts, then records every
// child of the root.
void RecordRoot(const cccgame& game, const std::string& id, std::vector<std::string>* lines) {
  if (EngineRefusal(&game) != nullptr) return;
  EngineSetGame(&game);
  WoodXClear();
  PawnCacheClear();
  Planner();
  EvalBounds bounds;
  lines->push_back(id + " root " + std::to_string(EvalFull(&Spine.pos[0], &bounds)));
  const int n = GenLegal(&Spine.pos[0]);
  std::vector<uint32_t> moves(GenOutput, GenOutput + n);
  for (uint32_t move : moves) {
    DoMove(move, 0);
    lines->push_back(id + " " + CccSMoveXboard(move) + " " + ChildRecord());
  }
}

std::vector<std::string> Record() {
  std::vector<std::string> lines;
  std::mt19937 rng(kSeed);
  int index = 0;
  for (const char* fen : kSearchFens)
    lines.push_back("search " + std::to_string(index++) + " " + Search(GameFromFen(fen), kSearchDepth, 0));
  for (const char* fen : kMateFens)
    lines.push_back("mate " + std::to_string(index++) + " " + Search(GameFromFen(fen), 99, 1));
  for (int i = 0; i < kRandomSearches; ++i) {
    const cccgame game = RandomGame(&rng, 8 + static_cast<int>(rng() % 40));
    lines.push_back("random " + std::to_string(i) + " " + Search(game, kRandomSearchDepth, 0));
  }
  for (int g = 0; g < kEvalGames; ++g) {
    const cccgame game = RandomGame(&rng, 160);
    for (int r = 0; r < kEvalRootsPerGame; ++r) {
      if (game.cur == 0) break;
      const int plies = static_cast<int>(rng() % static_cast<uint32_t>(game.cur + 1));
      RecordRoot(Prefix(game, plies), "eval " + std::to_string(g) + "/" + std::to_string(plies), &lines);
    }
  }
  return lines;
}

int Usage() {
  std::fprintf(stderr, "usage: engine_equivalence_check record|compare FILE\n");
  return 2;
}

int Compare(const std::vector<std::string>& lines, const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return 2;
  }
  std::vector<std::string> reference;
  for (std::string line; std::getline(in, line);) reference.push_back(line);
  size_t differences = 0;
  for (size_t i = 0; i < std::max(lines.size(), reference.size()); ++i) {
    const std::string& now = i < lines.size() ? lines[i] : std::string("(missing)");
    const std::string& then = i < reference.size() ? reference[i] : std::string("(missing)");
    if (now == then) continue;
    if (++differences <= 5) std::printf("line %zu differs\n  was: %s\n  now: %s\n", i + 1, then.c_str(), now.c_str());
  }
  std::printf("%zu lines compared, %zu differ\n", lines.size(), differences);
  return differences ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const bool record = std::strcmp(argv[1], "record") == 0;
  if (!record && std::strcmp(argv[1], "compare") != 0) return Usage();
  EngineInit();
  EngineAlloc(1 << 24);
  PersonDefault();
  EngineSetPerson(&Person);
  InstallStdioLink();  // fatal errors reach standard error
  PipeRead = nullptr;  // no host input: the search is never interrupted
  PipeWrite = RecordHostOutput;
  Xboard = 1;
  Xpost = 1;
  const std::vector<std::string> lines = Record();
  if (!record) return Compare(lines, argv[2]);
  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 2;
  }
  for (const std::string& line : lines) std::fprintf(out, "%s\n", line.c_str());
  std::fclose(out);
  std::printf("%zu lines recorded\n", lines.size());
  return 0;
}
