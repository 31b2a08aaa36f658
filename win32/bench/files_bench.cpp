// Reading a 16 MB file in 16-byte ReadFile calls, through the buffer and
// direct, beside the same reads with fread.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CFile.h"
#include "WinFiles.h"

namespace {

// Each timed iteration opens the same temporary file, reads it to the end and closes it, so the
// open and close are part of every figure. 16 << 20 is 16,777,216 bytes, which takes 1,048,576
// full reads of 16 bytes and one more that finds the end. The two ReadFile variants share one loop
// and differ only in a global flag.
constexpr size_t kFileSize = 16 << 20;
constexpr DWORD kChunk = 16;

// The file, made once and removed at exit.
const std::string& BenchFile() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "files-bench-XXXXXX").string();
    // mkstemp writes the real name over the X's in place, so pattern is the file's path from here
    // on.
    const int descriptor = mkstemp(pattern.data());
    std::vector<char> bytes(kFileSize, 'q');
    if (descriptor >= 0) {
      if (write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) pattern.clear();
      close(descriptor);
    }
    std::atexit([] { std::filesystem::remove(BenchFile()); });
    return pattern;
  }();
  return path;
}

void ReadThroughHandles(benchmark::State& state, bool buffered) {
  Wyndle::gInitialisedSettings = true;
  // The flag is global and outlives the run, so each variant sets its own value before opening the
  // file.
  Wyndle::gCanUseFileBuffering = buffered;
  // CreateFileA is given an HFS-style path here; converting it before the loop keeps that cost out
  // of the timing.
  const std::string hfsPath =
      CFile(CString(BenchFile().c_str()), kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle).GetUTF8();
  char buffer[kChunk];
  for (auto _ : state) {
    HANDLE file = CreateFileA(hfsPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // At the end of the file ReadFile succeeds with a count of 0, so the loop tests the count as
    // well as the return value.
    DWORD read = 0;
    size_t total = 0;
    while (ReadFile(file, buffer, kChunk, &read, nullptr) && read > 0) total += read;
    CloseHandle(file);
    if (total != kFileSize) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_ReadFileBuffered(benchmark::State& state) { ReadThroughHandles(state, true); }
BENCHMARK(BM_ReadFileBuffered)->Unit(benchmark::kMillisecond);

void BM_ReadFileDirect(benchmark::State& state) { ReadThroughHandles(state, false); }
BENCHMARK(BM_ReadFileDirect)->Unit(benchmark::kMillisecond);

void BM_Fread(benchmark::State& state) {
  char buffer[kChunk];
  for (auto _ : state) {
    FILE* file = std::fopen(BenchFile().c_str(), "rb");
    size_t total = 0;
    size_t read = 0;
    while ((read = std::fread(buffer, 1, kChunk, file)) > 0) total += read;
    std::fclose(file);
    if (total != kFileSize) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_Fread)->Unit(benchmark::kMillisecond);

}  // namespace
