// Voice portions appended to a growing wave file: 10 MB in 4 KB portions
// through the sound module's writer, beside the same bytes written with
// fwrite (aim: within twice its time).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CMacFilePath.h"
#include "CString.h"
#include "wave_files.h"

namespace {

constexpr std::size_t kPortion = 4096;
// The total is a whole number of portions: 10 MB in 4096-byte portions makes 2560 writes.
constexpr std::size_t kTotal = 10 * 1024 * 1024;

std::filesystem::path ScratchFile(const char* name) {
  // The process id keeps two benchmark runs at the same time from sharing a file.
  return std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()) + ".wav");
}

void AppendPortions(benchmark::State& state) {
  const std::filesystem::path file = ScratchFile("wave-bench");
  // The writer is given a bare file name below, so the current folder is set to the scratch folder
  // first, its POSIX path turned into an HFS one.
  CMacFilePath::SetCurrentDir(CFile(CString(file.parent_path().c_str()), kCFURLPOSIXPathStyle)
                                  .GetFullPath(kCFURLHFSPathStyle),
                              false);
  const std::string name = file.filename().string();
  const std::vector<std::uint8_t> portion(kPortion, 0x21);
  for (auto _ : state) {
    soundAppendRawToWaveFile(portion.data(), kPortion, name.c_str(), 1);
    // Starts at one portion because the call above has passed the first, which leaves 2559 more.
    for (std::size_t written = kPortion; written < kTotal; written += kPortion) {
      soundAppendRawToWaveFile(portion.data(), kPortion, name.c_str(), 0);
    }
  }
  std::filesystem::remove(file);
}
BENCHMARK(AppendPortions)->Unit(benchmark::kMillisecond);

void FwritePortions(benchmark::State& state) {
  const std::filesystem::path file = ScratchFile("fwrite-bench");
  const std::vector<std::uint8_t> portion(kPortion, 0x21);
  for (auto _ : state) {
    // Mode wb empties the file on each pass, and closing inside the loop counts the flush of
    // buffered bytes in the time.
    std::FILE* out = std::fopen(file.c_str(), "wb");
    for (std::size_t written = 0; written < kTotal; written += kPortion) std::fwrite(portion.data(), 1, kPortion, out);
    std::fclose(out);
  }
  std::filesystem::remove(file);
}
BENCHMARK(FwritePortions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
