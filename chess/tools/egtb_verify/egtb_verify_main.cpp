// egtb_verify: checks generated endgame tables against a plain mate search
// (mates of up to three plies) and the mate scores of Debian's stockfish.
//
//   egtb_verify FOLDER [-n POSITIONS_PER_TABLE] [-s SEED] [-t MILLISECONDS] [-m MEN]
//
// Samples positions of every material of up to MEN (default 4) men whose
// tables are in FOLDER and prints the agreements and every disagreement.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "egtb_generator.h"
#include "egtb_probe.h"
#include "egtb_verify.h"

namespace {

std::string SwapCase(std::string letters) {
  for (char& c : letters) c = static_cast<char>(c ^ 0x20);
  return letters;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: egtb_verify FOLDER [-n POSITIONS_PER_TABLE] [-s SEED] [-t MILLISECONDS] [-m MEN]\n");
    return 2;
  }
  int perMaterial = 8, milliseconds = 3000, men = 4;
  unsigned seed = 1;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "-n")) perMaterial = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "-s")) seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "-t")) milliseconds = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "-m")) men = std::atoi(argv[i + 1]);
  }
  const std::string folder = std::string(argv[1]) + "/";
  EgioSetPath(folder.c_str());
  UciEngine engine;
  const std::string stockfish = FindStockfish();
  if (stockfish.empty() || !engine.Start(stockfish)) {
    std::fprintf(stderr, "egtb_verify: no stockfish\n");
    return 1;
  }
  std::mt19937 random(seed);
  VerifyTally tally;
  int plain = 0, plainAgreed = 0, sampled = 0;
  for (const auto& [white, black] : EgtbMaterialsUpTo(men)) {
    std::string lower = black;
    for (char& c : lower) c = static_cast<char>(c + 32);
    const std::string material = "K" + white + "k" + lower;
    // Each colour holds the extra men half of the time: both orientations
    // of the tables answer.
    for (const std::string& letters : {material, SwapCase(material)}) {
      std::vector<VerifyCase> cases = SampleCases(letters, perMaterial, random, false);
      std::vector<VerifyCase> mates = SampleCases(letters, perMaterial, random, true);
      cases.insert(cases.end(), mates.begin(), mates.end());
      sampled += static_cast<int>(cases.size());
      for (const VerifyCase& c : cases) {
        const int plies = c.value > 0 ? 10000 - c.value : c.value < 0 ? 10000 + c.value : 0;
        if (plies > 3) continue;
        ++plain;
        if (AgreesWithPlainSearch(c)) ++plainAgreed;
        else std::printf("plain search disagrees: %s value %d\n", c.fen.c_str(), c.value);
      }
      VerifyWithEngine(engine, cases, "movetime " + std::to_string(milliseconds), &tally);
      std::printf("%-8s %s agreed %d unknown %d disagreed %zu\n", ("K" + white + "K" + black).c_str(),
                  letters.c_str(), tally.agreed, tally.unknown, tally.disagreements.size());
      std::fflush(stdout);
    }
  }
  std::printf("positions %d; plain search %d of %d agree; stockfish agreed %d, no mate found in time %d, disagreed %zu\n",
              sampled, plainAgreed, plain, tally.agreed, tally.unknown, tally.disagreements.size());
  for (const std::string& d : tally.disagreements) std::printf("  %s\n", d.c_str());
  return tally.disagreements.empty() && plainAgreed == plain ? 0 : 1;
}
