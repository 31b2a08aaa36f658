// The English phrase unit "ENGMESS" read from a folder (where the build
// makes it), serving the chess library's texts while the object lives.
// Tools and tests use it; the application loads its units at start-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "teaching_services.h"
#include "text_source.h"

class EnglishPhraseUnit : public MessageUnitService, public TeachingServices {
 public:
  explicit EnglishPhraseUnit(std::string folder);
  ~EnglishPhraseUnit() override;
  EnglishPhraseUnit(const EnglishPhraseUnit&) = delete;
  EnglishPhraseUnit& operator=(const EnglishPhraseUnit&) = delete;

  // Whether the unit was read.
  bool loaded() const { return loaded_; }

  void selectUnit(const char* name) override;
  void getMessage(unsigned id, int selector1, int selector2, char* out, std::size_t capacity) override;
  // The first of the wordings, always: the texts are the same on every run.
  int random(int) override { return 0; }
  std::optional<std::vector<std::uint8_t>> readFile(const char* name) override;

 private:
  std::string folder_;
  bool loaded_ = false;
};
