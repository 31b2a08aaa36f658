// The support report's checksum walk over a generated 200 MB tree of
// files, beside zlib's adler32 over the same bytes read the same way, in
// the same run: the report's sums should keep at least half of zlib's
// throughput.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "DataChecksums.h"

namespace {

namespace fs = std::filesystem;

// 200 shifted left by 20 is 209,715,200 bytes.
constexpr std::size_t kTreeBytes = 200u << 20;
constexpr std::size_t kFolders = 10;
constexpr std::size_t kFilesPerFolder = 20;
// 209,715,200 bytes over 10 times 20 files gives 1,048,576 bytes for each.
constexpr std::size_t kFileBytes = kTreeBytes / (kFolders * kFilesPerFolder);

// The generated tree, made once and removed at exit.
class Tree {
 public:
  Tree() {
    std::string pattern = (fs::temp_directory_path() / "checksum-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters, so it needs the string's own
    // writable buffer.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    // The fixed seed gives the same file contents in each run, which keeps runs comparable.
    std::mt19937_64 random(122);
    // 131,072 words of 8 bytes fill a file exactly. A file size that is not a multiple of 8 would
    // be rounded down and make the byte counts reported below too high.
    std::vector<std::uint64_t> words(kFileBytes / sizeof(std::uint64_t));
    for (std::size_t folder = 0; folder < kFolders; ++folder) {
      const fs::path dir = root_ / ("folder" + std::to_string(folder));
      fs::create_directories(dir);
      for (std::size_t file = 0; file < kFilesPerFolder; ++file) {
        for (auto& word : words) word = random();
        const fs::path path = dir / ("file" + std::to_string(file));
        // The temporary stream is closed, and so flushed, at the end of this statement.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(words.data()),
                                                     static_cast<std::streamsize>(words.size() * sizeof words[0]));
        files_.push_back(path);
      }
    }
  }
  ~Tree() {
    // With an error code remove_all reports a failure there instead of throwing out of a
    // destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const std::vector<fs::path>& Files() const { return files_; }

 private:
  fs::path root_;
  std::vector<fs::path> files_;
};

const Tree& GeneratedTree() {
  // Built on the first call and shared by both benchmarks; each calls this before its timed loop,
  // so writing the files is not measured.
  static const Tree tree;
  return tree;
}

void BM_ReportChecksumsOfTree(benchmark::State& state) {
  const Tree& tree = GeneratedTree();
  StartChecksumReporting();
  for (auto _ : state) {
    for (const fs::path& file : tree.Files()) {
      std::uint32_t sum = 0;
      ChecksumAdler32ForPath(file, &sum);
      // Keeps the compiler from dropping a sum that nothing else uses.
      benchmark::DoNotOptimize(sum);
    }
  }
  FinishChecksumReporting();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTreeBytes));
}

void BM_ZlibAdler32OfTree(benchmark::State& state) {
  const Tree& tree = GeneratedTree();
  // The same buffer size as the report's walk, so that the two differ in the summing and not in
  // the size of the reads.
  std::vector<unsigned char> buffer(kChecksumBufferSize);
  for (auto _ : state) {
    for (const fs::path& file : tree.Files()) {
      const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
      // With a null buffer adler32 returns its starting value, 1.
      uLong sum = adler32(0, nullptr, 0);
      // Ends at 0, the end of the file, and also at -1, a failed read.
      for (ssize_t count; (count = read(descriptor, buffer.data(), buffer.size())) > 0;) {
        sum = adler32(sum, buffer.data(), static_cast<uInt>(count));
      }
      close(descriptor);
      benchmark::DoNotOptimize(sum);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTreeBytes));
}

BENCHMARK(BM_ReportChecksumsOfTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibAdler32OfTree)->Unit(benchmark::kMillisecond);

}  // namespace
