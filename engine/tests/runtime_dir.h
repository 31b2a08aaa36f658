// A port folder of its own for one test: XDG_RUNTIME_DIR points to a new
// temporary folder while the object lives (engine processes started
// meanwhile inherit it); the folder is removed afterwards.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class RuntimeDir {
 public:
  RuntimeDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvin-ports-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) previous_ = previous;
    setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~RuntimeDir() {
    if (previous_.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  RuntimeDir(const RuntimeDir&) = delete;
  RuntimeDir& operator=(const RuntimeDir&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};
