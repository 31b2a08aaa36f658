// Message units for the tests: sources compiled into in-memory files, served
// with a seeded generator through the teaching services.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "message_compiler.h"
#include "message_source.h"
#include "message_units.h"
#include "teaching_services.h"
#include "text_source.h"

// Provides the setup for tests that load message units without touching the disk. Source text is
// parsed and compiled into a pair of byte vectors, stored under the unit's name plus .CEL and
// .STR, and handed out when LoadMessageUnit reads them through the installed services. Random
// draws go to a standard generator with a given seed.
class MemoryFiles : public TeachingServices {
 public:
  explicit MemoryFiles(std::uint32_t seed) : generator_(seed) {}
  int random(int n) override { return generator_.random(n); }
  std::optional<std::vector<std::uint8_t>> readFile(const char* name) override {
    const auto found = files.find(name);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }

  std::map<std::string, std::vector<std::uint8_t>> files;

 private:
  StandardTeachingServices generator_;
};

// The source's entries; the test fails on a parse error.
inline std::vector<SourceEntry> parsedSource(const std::string& text) {
  MessageSource source;
  parseMessageSource(text, "test.txt", source);
  for (const SourceError& error : source.errors) ADD_FAILURE() << describeError(error);
  return source.entries;
}

// Errors are reported without stopping the test; a failed compile then returns an empty unit.
inline CompiledMessageUnit compiledSource(const std::string& text) {
  std::vector<SourceError> errors;
  const std::optional<CompiledMessageUnit> unit = compileMessageUnit(parsedSource(text), errors);
  for (const SourceError& error : errors) ADD_FAILURE() << describeError(error);
  return unit.value_or(CompiledMessageUnit{});
}

class UnitTest : public ::testing::Test {
 protected:
  void SetUp() override { teachingInstallServices(&files_); }
  // Units are dropped while the services are still installed, and the next test starts with none
  // loaded.
  void TearDown() override {
    UnloadMessageUnits();
    teachingInstallServices(nullptr);
  }

  void addFiles(const std::string& name, const CompiledMessageUnit& unit) {
    files_.files[name + ".CEL"] = unit.cellFile;
    files_.files[name + ".STR"] = unit.stringPool;
  }
  // Compiles the source into the files of unit `name` and loads it.
  void load(const std::string& name, const std::string& source) {
    addFiles(name, compiledSource(source));
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(LoadMessageUnit(name.c_str()), 1) << name;
  }
  // Static, so that a test can pass it as a plain function pointer.
  static std::string message(unsigned id, int selector1, int selector2) {
    char text[kMessageTextSize];
    return get_message(id, selector1, selector2, text);
  }

  MemoryFiles files_{20240601};
};
