// The 3-man endgame tables for the tests, generated once per test program
// into a scratch folder, and small helpers around positions.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "egtb_generator.h"

class ScratchTables {
 public:
  // The folder (with its trailing "/") holding every 3-man table.
  static const std::string& Folder() {
    static ScratchTables tables;
    return tables.folder_;
  }
  static const EgtbGenerator& Generator() {
    Folder();
    return *generator_;
  }

 private:
  ScratchTables() {
    char pattern[] = "/tmp/egtb_tables_XXXXXX";
    folder_ = std::string(mkdtemp(pattern)) + "/";
    EgtbGeneratorOptions options;
    options.folder = folder_;
    options.codecFlags = 0;  // the fast coder: the tests read, they do not measure size
    options.blocksPerVolume = 2;
    generator_ = new EgtbGenerator(options);
    for (const auto& [white, black] : EgtbMaterialsUpTo(3)) generator_->Generate(white, black);
  }
  ~ScratchTables() {
    std::filesystem::remove_all(folder_);
    delete generator_;
  }

  std::string folder_;
  static inline EgtbGenerator* generator_ = nullptr;
};
