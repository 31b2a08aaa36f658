// A scratch folder for the files a fuzz input becomes, and an input split
// into the files of a base.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "db_engine.h"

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

// The input split into the twenty files of a base (its journals included): each a 16-bit
// little-endian length, then that many bytes; the last takes the rest.
inline void splitIntoBase(const std::string& base, const std::uint8_t* data, std::size_t size) {
  static constexpr const char* kExtensions[] = {".dbg", ".dbh", ".dbm", ".dbp", ".dbj", ".dbt", ".dbe",
                                                ".dbd", ".dbc", ".dbl", ".dbr", ".dbf", ".dbn", ".dbo",
                                                ".dba", ".dki", ".dkm", ".dkp", ".djn", ".djs"};
  char path[kMaxPathLength];
  for (std::size_t i = 0; i < std::size(kExtensions); ++i) {
    std::size_t length = size;
    if (i + 1 < std::size(kExtensions)) {
      length = size >= 2 ? std::min<std::size_t>(data[0] | data[1] << 8, size - 2) : 0;
      const std::size_t skip = std::min<std::size_t>(size, 2);
      data += skip, size -= skip;
    }
    dbFilePath(base.c_str(), kExtensions[i], path);
    writeWhole(path, data, length);
    data += length, size -= length;
  }
}
