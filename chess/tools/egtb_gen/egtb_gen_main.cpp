// egtb_gen: writes the endgame tables of up to four men into jar archives.
//
//   egtb_gen [-o FOLDER] [-m MEN] [-f CODEC_FLAGS] [-p BLOCKS_PER_VOLUME] [MATERIAL ...]
//
// A material is written as the table names write it without the side to
// move, such as KRK or KQKR; without materials every table of up to MEN
// (default 4) men is written. Each table's time goes to standard output.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "egtb_generator.h"

namespace {

bool SplitMaterial(const std::string& name, std::string* white, std::string* black) {
  const size_t second = name.find('K', 1);
  if (name.empty() || name[0] != 'K' || second == std::string::npos) return false;
  *white = name.substr(1, second - 1);
  *black = name.substr(second + 1);
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: egtb_gen [-o FOLDER] [-m MEN] [-f CODEC_FLAGS] [-p BLOCKS_PER_VOLUME] [MATERIAL ...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  EgtbGeneratorOptions options;
  options.folder = ".";
  options.log = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  int men = 4;
  std::vector<std::pair<std::string, std::string>> materials;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "-o") && hasValue) options.folder = argv[++i];
    else if (!std::strcmp(argv[i], "-m") && hasValue) men = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "-f") && hasValue) options.codecFlags = static_cast<int32_t>(std::strtol(argv[++i], nullptr, 0));
    else if (!std::strcmp(argv[i], "-p") && hasValue) options.blocksPerVolume = std::atoi(argv[++i]);
    else if (argv[i][0] == '-') return Usage();
    else {
      std::string white, black;
      if (!SplitMaterial(argv[i], &white, &black)) return Usage();
      materials.emplace_back(white, black);
    }
  }
  if (materials.empty()) materials = EgtbMaterialsUpTo(men);

  const auto started = std::chrono::steady_clock::now();
  EgtbGenerator generator(options);
  for (const auto& [white, black] : materials) {
    if (!generator.Generate(white, black)) {
      std::fprintf(stderr, "egtb_gen: %s\n", generator.error().c_str());
      return 1;
    }
  }
  std::printf("all %.1f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  return 0;
}
