// Independent checks of generated endgame tables: a plain mate search of
// the chess core for short mates, and the mate scores of a UCI chess engine
// (Debian's stockfish) on sampled positions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <sys/types.h>
#include <vector>

#include "ccc.h"

struct VerifyCase {
  std::string fen;
  int32_t value;  // the prober's exact value
};

// Random legal positions of the men ("KQkr": white upper case), with the
// prober's values; positions the prober cannot answer are skipped. With
// matesOnly, only positions won or lost within maxPlies plies are kept.
std::vector<VerifyCase> SampleCases(const std::string& men, int count, std::mt19937& random, bool matesOnly,
                                    int maxPlies = 10000);

// Whether the side to move mates within plies, or is mated within plies,
// found by a plain search of every move.
bool SearchMates(const cccpos& pos, int plies);
bool SearchLost(const cccpos& pos, int plies);

// Checks a short mate or loss by plain search: true when the prober's value
// is exact (shortest distance; or no mate within three plies for a draw).
bool AgreesWithPlainSearch(const VerifyCase& c);

// A UCI engine run as a child process.
class UciEngine {
 public:
  ~UciEngine();
  bool Start(const std::string& program);
  // The engine's last mate score for the side to move after a search with
  // the given limit ("depth 14", "movetime 1000"): M > 0 mates in M moves,
  // M < 0 is mated in -M moves, 0 when it reports no mate.
  int MateScore(const std::string& fen, const std::string& limit);
  // Searches a position given as the engine's "position" arguments
  // ("startpos moves e2e4", "fen ...") with the limit, after "ucinewgame";
  // returns the lines the engine wrote up to and including "bestmove".
  std::vector<std::string> Search(const std::string& position, const std::string& limit);
  // Sets one of the engine's options ("Hash", "1"); a smaller hash table
  // makes the fresh start of each search cheaper.
  void SetOption(const std::string& name, const std::string& value);

 private:
  void Send(const std::string& line);
  bool ReadLine(std::string* line);

  pid_t child_ = -1;
  std::FILE* to_ = nullptr;
  std::FILE* from_ = nullptr;
};

struct VerifyTally {
  int agreed = 0;
  int unknown = 0;  // the engine found no mate in the time given
  std::vector<std::string> disagreements;
};

// Compares the prober's mate distances with the engine's. A draw agrees when
// the engine finds no mate.
void VerifyWithEngine(UciEngine& engine, const std::vector<VerifyCase>& cases, const std::string& limit,
                      VerifyTally* tally);

// The engine program of the system, or "" when none is installed.
std::string FindStockfish();
