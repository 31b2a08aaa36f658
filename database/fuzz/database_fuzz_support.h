// A scratch folder for the files a fuzz input becomes.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

inline const std::string& fuzzFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/quorvin_db_fuzz_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  return folder;
}

inline bool writeWhole(const std::string& path, const unsigned char* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}
