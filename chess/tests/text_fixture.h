// Fixture texts for the library's text services: every message reads as the
// id and selectors it was asked for ("[m 105 36 1]"), every string resource
// as its id ("[s 1029]"), unless a test sets a text or marks a message
// missing. A message id marked as a format reads "[m 52 1 116 <%s>]", so that
// the inserted text shows.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "text_source.h"

class FixtureTexts : public MessageUnitService, public StringResourceService {
 public:
  FixtureTexts() {
    eInstallMessageUnitService(this);
    eInstallStringResourceService(this);
  }
  ~FixtureTexts() override {
    eInstallMessageUnitService(nullptr);
    eInstallStringResourceService(nullptr);
  }
  FixtureTexts(const FixtureTexts&) = delete;
  FixtureTexts& operator=(const FixtureTexts&) = delete;

  void set(unsigned id, int selector1, int selector2, const std::string& text) {
    texts_[{id, selector1, selector2}] = text;
  }
  void setMissing(unsigned id) { missing_.insert(id); }
  void setFormat(unsigned id) { formats_.insert(id); }
  const std::string& selectedUnit() const { return selectedUnit_; }

  void selectUnit(const char* name) override { selectedUnit_ = name; }

  void getMessage(unsigned id, int selector1, int selector2, char* out, std::size_t capacity) override {
    std::string text;
    const auto set = texts_.find({id, selector1, selector2});
    if (set != texts_.end()) {
      text = set->second;
    } else if (!missing_.count(id)) {
      text = "[m " + std::to_string(id) + " " + std::to_string(selector1) + " " + std::to_string(selector2);
      text += formats_.count(id) ? " <%s>]" : "]";
    }
    copy(text, out, capacity);
  }

  void getString(const void*, unsigned id, char* out, std::size_t capacity) override {
    copy("[s " + std::to_string(id) + "]", out, capacity);
  }

 private:
  static void copy(const std::string& text, char* out, std::size_t capacity) {
    const std::size_t length = text.size() < capacity ? text.size() : capacity - 1;
    text.copy(out, length);
    out[length] = '\0';
  }

  std::map<std::tuple<unsigned, int, int>, std::string> texts_;
  std::set<unsigned> missing_;
  std::set<unsigned> formats_;
  std::string selectedUnit_;
};
