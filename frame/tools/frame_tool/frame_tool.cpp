// frame_tool COMMAND ...: the frame's services from the command line.
//   cpubench [N]   runs the start-up CPU benchmark with N iterations (50)
//                  and prints "score S" and "seconds T".
//   user show FILE reads a user's profile file and prints "name", "rating",
//                  "opponents1", "opponents2" and "size" (exit 1 when the
//                  file cannot be read or is damaged).
//   tournament ... makes, shows, simulates and plays tournament files
//                  (frame_tool_tournament.cpp).
#include <chrono>
#include <fstream>
#include <iterator>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cpu_benchmark.h"
#include "user_profiles.h"
#include "frame_tool_tournament.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: frame_tool cpubench [ITERATIONS]\n       frame_tool user show FILE\n"
               "       frame_tool tournament ...\n");
  return 2;
}

int CpuBench(int argc, char** argv) {
  int iterations = 50;
  if (argc > 2) {
    char* end = nullptr;
    const long asked = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || asked < 1 || asked > 1000000) return Usage();
    iterations = static_cast<int>(asked);
  }
  const auto begin = std::chrono::steady_clock::now();
  const std::uint32_t score = CPUBenchmark(iterations, nullptr);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - begin;
  std::printf("score %u\nseconds %.6f\n", score, seconds.count());
  return 0;
}

int UserShow(const char* file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  _USER_PROFILE profile{};
  if (!userProfileFromBytes(bytes.data(), bytes.size(), profile)) {
    std::fprintf(stderr, "frame_tool: %s is not a whole profile\n", file);
    return 1;
  }
  std::printf("name %s\nrating %d\nopponents1 %zu\nopponents2 %zu\nsize %zu\n", profile.name, profile.rating,
              profile.opponents.size(), profile.set2Opponents.size(), bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "cpubench") return CpuBench(argc, argv);
  if (command == "user" && argc == 4 && std::string(argv[2]) == "show") return UserShow(argv[3]);
  if (command == "tournament") return RunTournament(argc - 2, argv + 2);
  return Usage();
}
