// Fuzz target: a whole jar archive. The input's first byte gives the number
// of index entries; the header and that many entries form the index file and
// the rest is every volume file. The target opens the archive, seeks to a few
// places and reads on from each.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "jar_archive.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/jar_archive_fuzz_XXXXXX";
    return std::string(mkdtemp(pattern) ? pattern : "/tmp");
  }();
  return folder;
}

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  if (std::FILE* file = std::fopen(name.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
}

void ReadSome(jarfile* jar, int count) {
  for (int i = 0; i < count && JarGetc(jar) >= 0; ++i) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t indexSize = std::min(size - 1, size_t{kJarHeaderSize} + 4u * data[0]);
  const std::string base = Folder() + "/A";
  WriteFile(base + ".JIX", data + 1, indexSize);
  for (const char* volume : {".J00", ".J01"})
    WriteFile(base + volume, data + 1 + indexSize, size - 1 - indexSize);

  jarfile* jar = JarRopen(base.c_str());
  if (!jar) return 0;
  const char* text;
  int32_t a, b, c;
  JarGetCreator(jar, &text, &a, &b, &c);
  ReadSome(jar, 2000);
  for (double position : {0.0, 1.0, 32767.0, 32768.0, 70000.0, 131072.0}) {
    if (JarSeek(jar, position) == 0) ReadSome(jar, 100);
  }
  JarClose(jar);
  return 0;
}
