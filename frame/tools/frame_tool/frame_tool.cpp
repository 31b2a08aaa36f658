// frame_tool COMMAND ...: the frame's services from the command line.
//   cpubench [N]   runs the start-up CPU benchmark with N iterations (50)
//                  and prints "score S" and "seconds T".
//   user show FILE reads a user's profile file and prints "name", "rating",
//                  "opponents1", "opponents2" and "size" (exit 1 when the
//                  file cannot be read or is damaged).
//   wave append OUT IN [--skip-front N] [--skip-end N] [--create]
//                  appends the samples of IN (a wave file, or raw 16-bit
//                  mono samples) to the wave file OUT and prints "size S",
//                  the file's size (exit 1 when the writer refuses).
//   tournament ... makes, shows, simulates and plays tournament files
//                  (frame_tool_tournament.cpp).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CFile.h"
#include "cpu_benchmark.h"
#include "wave_files.h"
#include "user_profiles.h"
#include "frame_tool_tournament.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: frame_tool cpubench [ITERATIONS]\n       frame_tool user show FILE\n"
               "       frame_tool wave append OUT IN [--skip-front N] [--skip-end N] [--create]\n"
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

bool ReadCount(const char* text, std::uint32_t& count) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || text[0] == '-' || value > 0xFFFFFFFFull) return false;
  count = static_cast<std::uint32_t>(value);
  return true;
}

// The file a shell path names, as the Win32 file calls take it.
std::string WindowsFileCallPath(const char* shellPath) {
  const std::string absolute = std::filesystem::absolute(shellPath).lexically_normal().string();
  return CFile(CString(absolute.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle).GetUTF8();
}

int WaveAppend(int argc, char** argv) {
  if (argc < 5) return Usage();
  std::uint32_t skipFront = 0;
  std::uint32_t skipEnd = 0;
  int create = 0;
  for (int i = 5; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--create") {
      create = 1;
    } else if ((option == "--skip-front" || option == "--skip-end") && i + 1 < argc) {
      if (!ReadCount(argv[++i], option == "--skip-front" ? skipFront : skipEnd)) return Usage();
    } else {
      return Usage();
    }
  }
  std::ifstream in(argv[4], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "frame_tool: %s cannot be read\n", argv[4]);
    return 1;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() > 0xFFFFFFFFu) return 1;
  const std::uint32_t size = soundAppendWavePortionToWaveFile(bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                                              WindowsFileCallPath(argv[3]).c_str(), skipFront, skipEnd, create);
  if (size == 0) {
    std::fprintf(stderr, "frame_tool: %s was not written (refused input or file)\n", argv[3]);
    return 1;
  }
  std::printf("size %u\n", size);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "cpubench") return CpuBench(argc, argv);
  if (command == "user" && argc == 4 && std::string(argv[2]) == "show") return UserShow(argv[3]);
  if (command == "wave" && argc >= 3 && std::string(argv[2]) == "append") return WaveAppend(argc, argv);
  if (command == "tournament") return RunTournament(argc - 2, argv + 2);
  return Usage();
}
