/*
 * Installs this object as the chess library's teaching service, loads the unit, then installs it
 * as the message service. The destructor undoes the three steps in reverse order and installs
 * null, so two such objects should not overlap in time.
 */
#include "english_phrase_unit.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "message_units.h"

EnglishPhraseUnit::EnglishPhraseUnit(std::string folder) : folder_(std::move(folder)) {
  teachingInstallServices(this);
  loaded_ = LoadMessageUnit("ENGMESS") == 1;
  eInstallMessageUnitService(this);
}

EnglishPhraseUnit::~EnglishPhraseUnit() {
  eInstallMessageUnitService(nullptr);
  UnloadMessageUnits();
  teachingInstallServices(nullptr);
}

void EnglishPhraseUnit::selectUnit(const char* name) { SetMessageUnit(name); }

void EnglishPhraseUnit::getMessage(unsigned id, int selector1, int selector2, char* out, std::size_t capacity) {
  get_message(id, selector1, selector2, out, capacity);
}

// An empty file gives an empty vector, an unopened one no value.
std::optional<std::vector<std::uint8_t>> EnglishPhraseUnit::readFile(const char* name) {
  std::ifstream file(std::filesystem::path(folder_) / name, std::ios::binary);
  if (!file) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}
