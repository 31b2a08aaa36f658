// Opening and saving a registry file that holds many values in one key,
// against the time xmllint takes only to parse the same file in the same
// run ("xmllint_ratio": our time over its time).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CRegistry.h"

extern char** environ;

namespace {

// A registry file of `count` values, every fourth one a string, the rest
// integers, in one key; names in the file's order.
std::string RegistryText(long count) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<registry>\n    <key name=\"HKEY_CURRENT_USER\">\n";
  text += "        <key name=\"Bench\">\n";
  for (long i = 0; i < count; ++i) {
    char line[128];
    if (i % 4 == 0) {
      std::snprintf(line, sizeof line, "            <value name=\"Value%07ld\" type=\"string\">Text %ld</value>\n", i, i);
    } else {
      std::snprintf(line, sizeof line, "            <value name=\"Value%07ld\" type=\"integer\">%ld</value>\n", i, i);
    }
    text += line;
  }
  return text + "        </key>\n    </key>\n</registry>\n";
}

class RegistryFileFixture {
 public:
  explicit RegistryFileFixture(long count) {
    std::string pattern = (std::filesystem::temp_directory_path() / "registry-bench-XXXXXX").string();
    folder_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    path_ = folder_ + "/Registry.xml";
    std::ofstream(path_, std::ios::binary) << RegistryText(count);
  }
  ~RegistryFileFixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  RegistryFileFixture(const RegistryFileFixture&) = delete;
  RegistryFileFixture& operator=(const RegistryFileFixture&) = delete;

  const std::string& path() const { return path_; }
  CFile File() const { return CFile(CString(path_.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle); }

 private:
  std::string folder_;
  std::string path_;
};

// Seconds that "xmllint --noout" takes on the file; negative when it
// cannot run.
double XmllintSeconds(const std::string& path) {
  const char* arguments[] = {"xmllint", "--noout", path.c_str(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, "xmllint", nullptr, nullptr, const_cast<char**>(arguments), environ) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RegistryOpenAndSave(benchmark::State& state) {
  const RegistryFileFixture fixture(state.range(0));
  double xmllint = 1e300;
  for (int i = 0; i < 3; ++i) xmllint = std::min(xmllint, XmllintSeconds(fixture.path()));
  if (xmllint < 0) {
    state.SkipWithError("xmllint cannot run");
    return;
  }
  double ours = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CRegistry registry;
    if (registry.Open(fixture.File()) != noErr || registry.Close() != noErr) {
      state.SkipWithError("the registry could not be opened and saved");
      return;
    }
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["xmllint_ratio"] = ours / static_cast<double>(state.iterations()) / xmllint;
}
BENCHMARK(BM_RegistryOpenAndSave)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XmllintParse(benchmark::State& state) {
  const RegistryFileFixture fixture(state.range(0));
  for (auto _ : state) {
    if (XmllintSeconds(fixture.path()) < 0) {
      state.SkipWithError("xmllint cannot run");
      return;
    }
  }
}
BENCHMARK(BM_XmllintParse)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
