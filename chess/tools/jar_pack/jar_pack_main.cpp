// jar_pack: the producer of jar archives.
//
//   jar_pack [-p BLOCKS_PER_VOLUME] [-f CODEC_FLAGS] [-t CREATOR_TEXT] [-a N] [-b N] [-c N] BASE FILE...
//       writes the files one after another as the archive BASE (BASE.JIX,
//       BASE.J00, ...); codec flags as JacEncode takes them (default 0x80,
//       every method tried).
//   jar_pack -x BASE OUTPUT   writes the archive's bytes to OUTPUT.
//   jar_pack -l BASE          shows the header and creator record.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "jar_archive.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: jar_pack [-p BLOCKS_PER_VOLUME] [-f CODEC_FLAGS] [-t CREATOR_TEXT] [-a N] [-b N] [-c N] BASE FILE...\n"
               "       jar_pack -x BASE OUTPUT\n"
               "       jar_pack -l BASE\n");
  return 2;
}

int Fail(const char* what) {
  std::fprintf(stderr, "jar_pack: %s: %s\n", what, JarErrorText());
  return 1;
}

int Pack(const std::string& base, const std::vector<std::string>& files, const JarCreator& creator, int perVolume,
         int flags) {
  jarfile* jar = JarWopen(base.c_str(), creator, perVolume, flags);
  if (!jar) return Fail(base.c_str());
  std::vector<uint8_t> buffer(1 << 16);
  for (const std::string& name : files) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) {
      std::fprintf(stderr, "jar_pack: cannot read %s\n", name.c_str());
      JarClose(jar);
      return 1;
    }
    size_t got;
    bool ok = true;
    while (ok && (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) ok = JarWrite(jar, buffer.data(), got) == 0;
    std::fclose(file);
    if (!ok) return Fail(name.c_str());
  }
  return JarClose(jar) == 0 ? 0 : Fail(base.c_str());
}

int Extract(const std::string& base, const std::string& output) {
  jarfile* jar = JarRopen(base.c_str());
  if (!jar) return Fail(base.c_str());
  std::FILE* out = std::fopen(output.c_str(), "wb");
  if (!out) {
    JarClose(jar);
    std::fprintf(stderr, "jar_pack: cannot write %s\n", output.c_str());
    return 1;
  }
  for (int c; (c = JarGetc(jar)) >= 0;) std::fputc(c, out);
  const bool ended = std::strlen(JarErrorText()) == 0;
  std::fclose(out);
  JarClose(jar);
  return ended ? 0 : Fail(base.c_str());
}

int List(const std::string& base) {
  jarfile* jar = JarRopen(base.c_str());
  if (!jar) return Fail(base.c_str());
  const char* text = nullptr;
  int32_t a = 0, b = 0, c = 0;
  JarGetCreator(jar, &text, &a, &b, &c);
  std::printf("blocks %u, last block %u bytes, %u blocks per volume\ncreator \"%s\" %d %d %d\n",
              JarLoad32(jar->header + kJarFieldBlockCount), JarLoad32(jar->header + kJarFieldLastBlockBytes),
              JarLoad32(jar->header + kJarFieldBlocksPerVolume), text, a, b, c);
  JarClose(jar);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && !std::strcmp(argv[1], "-x")) return Extract(argv[2], argv[3]);
  if (argc == 3 && !std::strcmp(argv[1], "-l")) return List(argv[2]);
  int perVolume = 128, flags = kJacTryAll;
  std::string text = "jar_pack";
  JarCreator creator{nullptr, 0, 0, 0};
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    const char* value = argv[i + 1];
    switch (argv[i][1]) {
      case 'p': perVolume = std::atoi(value); break;
      case 'f': flags = static_cast<int>(std::strtol(value, nullptr, 0)); break;
      case 't': text = value; break;
      case 'a': creator.a = static_cast<int32_t>(std::strtol(value, nullptr, 0)); break;
      case 'b': creator.b = static_cast<int32_t>(std::strtol(value, nullptr, 0)); break;
      case 'c': creator.c = static_cast<int32_t>(std::strtol(value, nullptr, 0)); break;
      default: return Usage();
    }
  }
  if (argc - i < 2) return Usage();
  creator.text = text.c_str();
  return Pack(argv[i], std::vector<std::string>(argv + i + 1, argv + argc), creator, perVolume, flags);
}
