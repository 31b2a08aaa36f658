// Speed of message lookups and of loading a unit.
//
// Lookups: the lookups of a real auto-annotator run (annotator_lookups.txt)
// replayed through the chess library's text source against a unit that has
// a cell for each of them, one to three wordings each, and for each message
// every selector-1 value up to the highest asked, so that the chains are as
// long as a full unit's.
//
// Loading: a unit of 3,000 cells read from disk through the default
// services (the platform's files and path mapping) and freed again.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "CMacFilePath.h"
#include "message_compiler.h"
#include "message_source.h"
#include "message_units.h"
#include "teaching_services.h"
#include "text_source.h"

namespace fs = std::filesystem;

namespace {

struct Lookup {
  unsigned id;
  int selector1;
  int selector2;
};

std::vector<Lookup> recordedLookups() {
  std::ifstream file(ANNOTATOR_LOOKUPS);
  std::vector<Lookup> lookups;
  std::string line;
  while (std::getline(file, line)) {
    Lookup lookup{};
    if (line.empty() || line[0] == '#') continue;
    std::istringstream(line) >> lookup.id >> lookup.selector1 >> lookup.selector2;
    lookups.push_back(lookup);
  }
  return lookups;
}

std::string phrase(unsigned id, int selector1, int selector2, int wording) {
  return "phrase " + std::to_string(id) + "/" + std::to_string(selector1) + "/" + std::to_string(selector2) +
         " in wording " + std::to_string(wording) + " of a sentence";
}

// A source with a cell for every lookup and the chains filled out.
std::string sourceFor(const std::vector<Lookup>& lookups) {
  std::map<unsigned, std::pair<int, std::set<int>>> shapes;  // highest selector 1, selector-2 values
  for (const Lookup& lookup : lookups) {
    if (lookup.selector1 < 0 || lookup.selector1 > 255 || lookup.selector2 < 0 || lookup.selector2 > 255) continue;
    auto& [highest, selectors2] = shapes[lookup.id];
    highest = std::max(highest, lookup.selector1);
    selectors2.insert(lookup.selector2);
  }
  std::string source;
  for (const auto& [id, shape] : shapes)
    for (int selector1 = 0; selector1 <= shape.first; ++selector1)
      for (const int selector2 : shape.second)
        for (int wording = 0; wording <= static_cast<int>((id + selector1 + selector2) % 3); ++wording)
          source += std::to_string(id) + " " + std::to_string(selector1) + " " + std::to_string(selector2) + " = " +
                    phrase(id, selector1, selector2, wording) + "\n";
  return source;
}

CompiledMessageUnit compiled(const std::string& text) {
  MessageSource source;
  parseMessageSource(text, "bench.txt", source);
  std::vector<SourceError> errors;
  return compileMessageUnit(source.entries, errors).value_or(CompiledMessageUnit{});
}

class MemoryFiles : public StandardTeachingServices {
 public:
  MemoryFiles(CompiledMessageUnit unit) : StandardTeachingServices(1), unit_(std::move(unit)) {}
  std::optional<std::vector<std::uint8_t>> readFile(const char* name) override {
    return std::string_view(name).ends_with(".CEL") ? unit_.cellFile : unit_.stringPool;
  }

 private:
  CompiledMessageUnit unit_;
};

void RecordedAnnotatorLookups(benchmark::State& state) {
  const std::vector<Lookup> lookups = recordedLookups();
  MemoryFiles files(compiled(sourceFor(lookups)));
  teachingInstallServices(&files);
  if (lookups.empty() || !LoadMessageUnit("ENGMESS")) {
    state.SkipWithError("no lookups or no unit");
    return;
  }
  state.counters["cells"] = static_cast<double>(CurrentMessageUnit()->cellCount());
  char text[kMessageTextSize];
  for (auto _ : state)
    for (const Lookup& lookup : lookups) {
      eGetMessage(lookup.id, lookup.selector1, lookup.selector2, text, sizeof text);
      benchmark::DoNotOptimize(text);
    }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lookups.size()));
  UnloadMessageUnits();
  teachingInstallServices(nullptr);
}
BENCHMARK(RecordedAnnotatorLookups);

// 3,000 cells: 150 messages of 4 selector-1 values x 5 selector-2 values.
void Load3000CellUnit(benchmark::State& state) {
  std::string source;
  for (int id = 0; id < 150; ++id)
    for (int selector1 = 0; selector1 < 4; ++selector1)
      for (int selector2 = 0; selector2 < 5; ++selector2)
        source += std::to_string(id) + " " + std::to_string(selector1) + " " + std::to_string(selector2) + " = " +
                  phrase(id, selector1, selector2, 0) + "\n";
  const CompiledMessageUnit unit = compiled(source);
  std::string pattern = (fs::temp_directory_path() / "message-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path folder = pattern;
  std::ofstream(folder / "BENCH.CEL", std::ios::binary)
      .write(reinterpret_cast<const char*>(unit.cellFile.data()), static_cast<std::streamsize>(unit.cellFile.size()));
  std::ofstream(folder / "BENCH.STR", std::ios::binary)
      .write(reinterpret_cast<const char*>(unit.stringPool.data()), static_cast<std::streamsize>(unit.stringPool.size()));
  const CFile hfsFolder(CString(folder.c_str()), kCFURLPOSIXPathStyle);
  CMacFilePath::SetCurrentDir(hfsFolder.GetFullPath(kCFURLHFSPathStyle), true);
  for (auto _ : state) {
    if (!LoadMessageUnit("BENCH")) {
      state.SkipWithError("the unit did not load");
      break;
    }
    benchmark::DoNotOptimize(CurrentMessageUnit());
    UnloadMessageUnits();
  }
  state.counters["cells"] = 3000;
  CMacFilePath::ResetTables();
  fs::remove_all(folder);
}
BENCHMARK(Load3000CellUnit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
