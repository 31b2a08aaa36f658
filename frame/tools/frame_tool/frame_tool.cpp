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
//   user new NAME --base DIR [--rating R] [--text T] [--template T]
//                  creates a user in the users folder of the user base DIR
//                  as the program does (profile, settings from the data
//                  set's "FR_QVDEFAULT.INI" or the template T of DIR's
//                  layouts folder) and prints "created NAME"; a refused
//                  name prints the program's message and exits 1.
//   puzzle --seed N [--count C]
//                  builds the login puzzle of seed N (and of the C - 1
//                  seeds after it), printing "seed", "kind", "fen" and
//                  "answer" (the solving move from-to) with a blank line
//                  after each.
//   tournament ... makes, shows, simulates and plays tournament files
//                  (frame_tool_tournament.cpp).
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <fstream>
#include <iterator>
#include <vector>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CFile.h"
#include "wave_files.h"
#include "CMacFilePath.h"
#include "CString.h"
#include "CTextUtilities.h"
#include "WinModules.h"
#include "cpu_benchmark.h"
#include "drill_builder.h"
#include "forsythe_writer.h"
#include "lobby.h"
#include "user_profiles.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "frame_tool_tournament.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: frame_tool cpubench [ITERATIONS]\n       frame_tool user show FILE\n"
               "       frame_tool wave append OUT IN [--skip-front N] [--skip-end N] [--create]\n"
               "       frame_tool user new NAME --base DIR [--rating R] [--text T] [--template T]\n"
               "       frame_tool puzzle --seed N [--count C]\n"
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

// The options after the fixed arguments: "--name value" pairs; false for
// an unknown option or one without its value.
bool ReadOptions(int argc, char** argv, int first, const std::vector<std::string>& known,
                 std::map<std::string, std::string>& options) {
  for (int k = first; k < argc; k += 2) {
    const std::string name = argv[k];
    if (std::find(known.begin(), known.end(), name) == known.end() || k + 1 >= argc) return false;
    options[name] = argv[k + 1];
  }
  return true;
}

bool ReadNumber(const std::string& text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && value >= low && value <= high;
}

// The program's main resource module, for its texts (Windows Latin 1) and
// folder names; paths the game writes are then read from the data folder.
void LoadMainModule() {
  CTextUtilities::SetDefaultTextEncoding(kCFStringEncodingWindowsLatin1);
  CMacFilePath::SetLibraryConvertsPaths(true);
  const CString data(QUORVIN_DATA_FOLDER, -1, kCFStringEncodingUTF8);
  CMacFilePath::SetCurrentDir(CFile(data, kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle), false);
  if (HMODULE loaded = LoadLibraryA("QuorvinFR.dll")) hInstApp = loaded;
}

// A host path as the game's file calls take it.
std::string GamePath(const std::filesystem::path& path) {
  const CString posix(std::filesystem::absolute(path).lexically_normal().c_str(), -1, kCFStringEncodingUTF8);
  return CFile(posix, kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle).GetNarrow();
}

std::string Utf8(const std::string& latin1) { return CString(latin1.c_str()).GetUTF8(); }

int UserNew(int argc, char** argv) {
  std::map<std::string, std::string> options;
  if (argc < 4 || !ReadOptions(argc, argv, 4, {"--base", "--rating", "--text", "--template"}, options) ||
      options.count("--base") == 0)
    return Usage();
  long rating = kFreshProfileRating;
  if (options.count("--rating") != 0 &&
      !ReadNumber(options["--rating"], kLowestNewUserRating, kHighestNewUserRating, rating)) {
    std::fprintf(stderr, "frame_tool: the rating lies from %d to %d\n", kLowestNewUserRating, kHighestNewUserRating);
    return 1;
  }
  LoadMainModule();
  const std::filesystem::path base = options["--base"];
  const std::string name = CString(argv[3], -1, kCFStringEncodingUTF8).GetNarrow();
  const std::string text = CString(options["--text"].c_str(), -1, kCFStringEncodingUTF8).GetNarrow();
  const NewUserFolders folders{GamePath(base / Utf8(getStringResource(450))), getStringResource(459),
                               GamePath(std::filesystem::path(QUORVIN_DATA_FOLDER) / "FR_QVDEFAULT.INI"),
                               GamePath(base / Utf8(getStringResource(453)))};
  std::string created;
  const UINT refusal = createUserIn(folders, name.c_str(), text.c_str(), options["--template"].c_str(),
                                    static_cast<int>(rating), created);
  if (refusal == kUserNotWritten) {
    std::fprintf(stderr, "frame_tool: the user's files could not be written in %s\n", base.c_str());
    return 1;
  }
  if (refusal != 0) {
    std::printf("%s\n", Utf8(newUserRefusalText(refusal, name.c_str())).c_str());
    return 1;
  }
  std::printf("created %s\n", Utf8(created).c_str());
  return 0;
}

std::string SquareName(int square) {
  return {static_cast<char>('a' + (square & 7)), static_cast<char>('8' - (square >> 4))};
}

int Puzzle(int argc, char** argv) {
  std::map<std::string, std::string> options;
  long seed = 0;
  long count = 1;
  if (!ReadOptions(argc, argv, 2, {"--seed", "--count"}, options) || options.count("--seed") == 0 ||
      !ReadNumber(options["--seed"], 0, 0x7FFFFFFF, seed) ||
      (options.count("--count") != 0 && !ReadNumber(options["--count"], 1, 100000, count)))
    return Usage();
  for (long k = 0; k < count; ++k) {
    std::mt19937 generator(static_cast<std::uint32_t>(seed + k));
    Board88Type board{};
    buildLoginPuzzle(board, drillRandomFrom(generator), [] { return true; });
    std::printf("seed %ld\nkind %d\nfen %s\nanswer %s%s\n\n", seed + k, board[drill::kKindCell],
                eBoardToForsythe(board, board88::kWhite, 1).c_str(), SquareName(board[drill::kSolutionFromCell]).c_str(),
                SquareName(board[drill::kSolutionToCell]).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "cpubench") return CpuBench(argc, argv);
  if (command == "user" && argc == 4 && std::string(argv[2]) == "show") return UserShow(argv[3]);
  if (command == "wave" && argc >= 3 && std::string(argv[2]) == "append") return WaveAppend(argc, argv);
  if (command == "user" && argc >= 4 && std::string(argv[2]) == "new") return UserNew(argc, argv);
  if (command == "puzzle") return Puzzle(argc, argv);
  if (command == "tournament") return RunTournament(argc - 2, argv + 2);
  return Usage();
}
