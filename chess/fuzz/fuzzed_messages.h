// Shared by the text fuzz targets: a message unit that hands out the
// fuzzer's texts by id and selectors, and a check that a writer keeps its
// text inside its buffer.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "text_source.h"

class FuzzedMessages : public MessageUnitService {
 public:
  explicit FuzzedMessages(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  void selectUnit(const char*) override {}
  void getMessage(unsigned id, int selector1, int selector2, char* out, std::size_t capacity) override {
    out[0] = '\0';
    if (texts_.empty()) return;
    const std::size_t pick = (id * 131u + static_cast<unsigned>(selector1) * 31u + static_cast<unsigned>(selector2)) %
                             texts_.size();
    std::strncpy(out, texts_[pick].c_str(), capacity - 1);
    out[capacity - 1] = '\0';
  }

 private:
  std::vector<std::string> texts_;
};

// Runs one writer into a buffer of exactly capacity bytes and checks that
// the text ends inside it.
template <class Write>
void intoBuffer(std::size_t capacity, Write&& write) {
  std::unique_ptr<char[]> buffer(new char[capacity]);
  write(buffer.get(), capacity);
  if (std::memchr(buffer.get(), '\0', capacity) == nullptr) std::abort();
}
