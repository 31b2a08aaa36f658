// The implode coders over whole files, for the comparison with node-pkware:
//   implode_file implode IN OUT coded|plain DICTIONARY_BYTES
//   implode_file explode IN OUT UNPACKED_SIZE
// Exits non-zero when a file cannot be read or written or the stream does
// not decode whole to that size.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "archive_decoders.h"
#include "archive_packer.h"
#include "game_memory.h"

namespace {

using archivepack::Bytes;

bool Read(const char* path, Bytes& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

bool Write(const char* path, const std::uint8_t* bytes, std::size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  setArchiveMessageHandler([](const char* text, const char* title) { std::cerr << title << ": " << text << "\n"; });
  if (argc != 6 && argc != 5) return 2;
  const std::string command = argv[1];
  Bytes input;
  if (!Read(argv[2], input)) return 1;
  if (command == "implode" && argc == 6) {
    const Bytes stored = archivepack::Implode(input, std::string(argv[4]) == "coded", std::stoi(argv[5]));
    return Write(argv[3], stored.data(), stored.size()) ? 0 : 1;
  }
  if (command == "explode" && argc == 5) {
    const auto size = static_cast<std::uint32_t>(std::stoul(argv[4]));
    std::uint8_t* output = nullptr;
    if (decompressPKZIP(input.data(), &output, static_cast<std::uint32_t>(input.size()), size) != pkzipresult::kDone) {
      return 1;
    }
    const bool written = Write(argv[3], output, size);
    memFree_rel(output);
    return written ? 0 : 1;
  }
  return 2;
}
