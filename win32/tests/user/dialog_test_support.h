// Dialog templates for the dialog tests as a Windows tool writes them: the
// fixture resource script is compiled into a module by windres and ld, and
// each template is taken out of the module by wrestool.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "WinDialogs.h"
#include "pe_test_support.h"

namespace dialogtest {

// A template's bytes, aligned as a resource's data is.
class TemplateData {
 public:
  TemplateData() = default;
  explicit TemplateData(const std::string& bytes) : size_(bytes.size()), words_((bytes.size() + 3) / 4) {
    if (!bytes.empty()) std::memcpy(words_.data(), bytes.data(), bytes.size());
  }
  const BYTE* data() const { return reinterpret_cast<const BYTE*>(words_.data()); }
  std::size_t size() const { return size_; }
  Wyndle::TemplateBytes Bytes() const { return {data(), data() + size_}; }

 private:
  std::size_t size_ = 0;
  std::vector<std::uint32_t> words_;
};

// The module built from dialogs.rc, made once per test program in a folder
// of its own, removed at exit.
class FixtureModule {
 public:
  static FixtureModule& Get() {
    static FixtureModule module;
    return module;
  }
  const std::string& Path() const { return path_; }
  // The RT_DIALOG resource of that number; empty when wrestool found none.
  const TemplateData& Template(int name) {
    auto found = templates_.find(name);
    if (found == templates_.end()) {
      std::string bytes;
      petest::Run({"wrestool", "-x", "--raw", "--type=5", "--name=" + std::to_string(name), path_}, &bytes);
      found = templates_.emplace(name, TemplateData(bytes)).first;
    }
    return found->second;
  }
  ~FixtureModule() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

 private:
  FixtureModule() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dialogs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    path_ = petest::BuildModule("dialogs", folder_);
  }
  std::string folder_;
  std::string path_;
  std::map<int, TemplateData> templates_;
};

inline const TemplateData& Template(int name) { return FixtureModule::Get().Template(name); }

// A UTF-16 string of the template (or a record) as UTF-8; "#n" for an
// ordinal, "" for none.
inline std::string Text(LPCWSTR text) {
  const auto value = reinterpret_cast<std::uintptr_t>(text);
  if (value == 0) return "";
  if (value <= 0xFFFF) return "#" + std::to_string(value);
  std::string narrow;
  for (; *text != 0; ++text) narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
  return narrow;
}

}  // namespace dialogtest
