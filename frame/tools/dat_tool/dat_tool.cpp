// dat_tool: makes and reads the game's data archives (an index ".idx" with
// its data ".dat").
//
//   dat_tool pack [--implode] [--adpcm] ARCHIVE FOLDER
//       packs every file of FOLDER (names beginning with "." left out) into
//       ARCHIVE.idx and ARCHIVE.dat: imploded with --implode, 16-bit mono
//       ".wav" files and ".raw" sample files as IMA ADPCM with --adpcm, ".mp3" files as they are
//       (tag "MP3 "), everything else raw.
//   dat_tool list ARCHIVE
//       prints name, tag, unpacked and stored size of every item, in index
//       order.
//   dat_tool extract ARCHIVE NAME FILE
//       writes the decoded item NAME to FILE.
//
// ARCHIVE is the archive's path without extension; paths are taken as the
// shell gives them.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "archive_decoders.h"
#include "archive_packer.h"
#include "dat_archive.h"
#include "game_memory.h"

namespace {

using archivepack::Bytes;
namespace fs = std::filesystem;

constexpr std::size_t kLongestName = 63;

int Usage() {
  std::cerr << "usage: dat_tool pack [--implode] [--adpcm] ARCHIVE FOLDER\n"
               "       dat_tool list ARCHIVE\n"
               "       dat_tool extract ARCHIVE NAME FILE\n";
  return 2;
}

bool ReadFile(const fs::path& path, Bytes& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

bool WriteFile(const fs::path& path, const void* bytes, std::size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  return static_cast<bool>(file);
}

void ShowDiagnostic(const char* text, const char* title) { std::cerr << "dat_tool: " << title << ": " << text << "\n"; }

int Pack(const std::vector<std::string>& args) {
  bool implode = false;
  bool adpcm = false;
  std::vector<std::string> paths;
  for (const std::string& arg : args) {
    if (arg == "--implode") {
      implode = true;
    } else if (arg == "--adpcm") {
      adpcm = true;
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.size() != 2) return Usage();
  std::error_code error;
  std::vector<archivepack::PackedItem> items;
  for (const fs::directory_entry& entry : fs::directory_iterator(paths[1], error)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.empty() || name[0] == '.') continue;
    if (name.size() > kLongestName) {
      std::cerr << "dat_tool: the name " << name << " is longer than " << kLongestName << " characters\n";
      return 1;
    }
    Bytes contents;
    if (!ReadFile(entry.path(), contents)) {
      std::cerr << "dat_tool: cannot read " << entry.path() << "\n";
      return 1;
    }
    items.push_back(archivepack::PackFile(name, contents, implode, adpcm));
  }
  if (error) {
    std::cerr << "dat_tool: cannot list " << paths[1] << ": " << error.message() << "\n";
    return 1;
  }
  const archivepack::ArchiveBytes archive = archivepack::WriteArchive(std::move(items));
  if (!WriteFile(paths[0] + ".idx", archive.index.data(), archive.index.size()) ||
      !WriteFile(paths[0] + ".dat", archive.data.data(), archive.data.size())) {
    std::cerr << "dat_tool: cannot write " << paths[0] << ".idx/.dat\n";
    return 1;
  }
  return 0;
}

// The index of the archive; null, after saying why, when it cannot be read.
_DATFILE_HEADER* LoadIndex(const std::string& archive) {
  Bytes bytes;
  if (!ReadFile(archive + ".idx", bytes)) {
    std::cerr << "dat_tool: cannot read " << archive << ".idx\n";
    return nullptr;
  }
  _DATFILE_HEADER* index = datIndexFromBytes(bytes.data(), bytes.size());
  if (index == nullptr) std::cerr << "dat_tool: " << archive << ".idx is not an archive index\n";
  return index;
}

std::string TagText(const _DATFILE_ITEM& item) {
  std::string tag;
  for (char c : item.tag) tag += (c >= 0x20 && c < 0x7F) ? c : '.';
  return tag;
}

int List(const std::string& archive) {
  _DATFILE_HEADER* index = LoadIndex(archive);
  if (index == nullptr) return 1;
  for (std::uint32_t i = 0; i < index->count; ++i) {
    const _DATFILE_ITEM& item = index->items[i];
    std::printf("%s\t%s\t%u\t%u\n", std::string(item.name, strnlen(item.name, kDatItemNameSize)).c_str(),
                TagText(item).c_str(), item.unpackedSize, item.storedSize);
  }
  datUnloadFileIndex(index);
  return 0;
}

// The decoded bytes of the item and their count; null when it is missing
// or damaged.
void* ExtractItem(const std::string& archive, const _DATFILE_ITEM& item, std::size_t& size) {
  std::ifstream data(archive + ".dat", std::ios::binary);
  void* stored = memAlloc_rel(item.storedSize, kGameMemoryFlags);
  if (!data || stored == nullptr) return nullptr;
  data.seekg(item.offset);
  data.read(static_cast<char*>(stored), item.storedSize);
  if (static_cast<std::uint32_t>(data.gcount()) != item.storedSize) {
    ShowDiagnostic("Data read - incorrect size!", "Error");
    memFree_rel(stored);
    return nullptr;
  }
  const bool decoded = std::memcmp(item.tag, "PKZP", 4) == 0 || std::memcmp(item.tag, "ADPC", 4) == 0;
  size = decoded ? item.unpackedSize : item.storedSize;
  return datDecodeItem(stored, item);
}

int Extract(const std::string& archive, const std::string& name, const std::string& out) {
  _DATFILE_HEADER* index = LoadIndex(archive);
  if (index == nullptr) return 1;
  const long position = datFindItem(index, name.c_str());
  int status = 1;
  if (position < 0) {
    std::cerr << "dat_tool: no item " << name << " in " << archive << "\n";
  } else {
    std::size_t size = 0;
    void* contents = ExtractItem(archive, index->items[position], size);
    if (contents == nullptr) {
      std::cerr << "dat_tool: the item " << name << " is damaged\n";
    } else if (!WriteFile(out, contents, size)) {
      std::cerr << "dat_tool: cannot write " << out << "\n";
    } else {
      status = 0;
    }
    datUnloadItem(contents);
  }
  datUnloadFileIndex(index);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  setArchiveMessageHandler(&ShowDiagnostic);
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "pack") return Pack(args);
  if (command == "list" && args.size() == 1) return List(args[0]);
  if (command == "extract" && args.size() == 3) return Extract(args[0], args[1], args[2]);
  return Usage();
}
