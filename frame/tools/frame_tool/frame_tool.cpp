// frame_tool COMMAND ...: the frame's services from the command line.
//   cpubench [N]   runs the start-up CPU benchmark with N iterations (50)
//                  and prints "score S" and "seconds T".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cpu_benchmark.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: frame_tool cpubench [ITERATIONS]\n");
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "cpubench") return CpuBench(argc, argv);
  return Usage();
}
