// The endgame-table generator: retrograde analysis of every position of a
// material balance, both sides to move, written as the prober's tables into
// jar archives. Tables of the materials a capture or a promotion leads to
// are generated first and kept in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct EgtbGeneratorOptions {
  std::string folder;           // where the archives go; empty: keep the tables in memory only
  int32_t blocksPerVolume = 128;
  int32_t codecFlags = 0x80;    // JacEncode flags of the archives' blocks
  std::function<void(const std::string&)> log;  // one line per table, when set
};

// The materials of all tables of up to men men (3 or 4), as pairs of white
// and black letters besides the kings, in an order that lists every material
// after those its captures and promotions lead to.
std::vector<std::pair<std::string, std::string>> EgtbMaterialsUpTo(int men);

class EgtbGenerator {
 public:
  explicit EgtbGenerator(EgtbGeneratorOptions options) : options_(std::move(options)) {}

  // Generates the two tables of a material (white's and black's letters
  // besides the kings, such as "R" and "" for KRK), after those it depends
  // on. False with the reason in error() on failure.
  bool Generate(const std::string& white, const std::string& black);

  // A generated table by its material code (with the side-to-move bit), or
  // null.
  const std::vector<uint8_t>* Table(uint32_t code) const;

  const std::string& error() const { return error_; }

 private:
  bool GenerateOne(const std::string& white, const std::string& black);
  bool Write(uint32_t code, const std::vector<uint8_t>& table);

  EgtbGeneratorOptions options_;
  std::map<uint32_t, std::vector<uint8_t>> tables_;
  std::string error_;
};
