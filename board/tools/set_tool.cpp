// set_tool: the chess-set tables.
//   set_tool build TABLE OUT   writes the four archive items of the readable
//                              table TABLE into the folder OUT
//   set_tool list DATA         loads the sets of the data folder DATA (its
//                              "fr_qvsets" archive and the user sets of its
//                              "QVSets" folders) as the program does and
//                              prints one line a set
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "CTextUtilities.h"
#include "set_sources.h"
#include "set_table.h"

namespace {

int Usage() {
  std::cerr << "usage: set_tool build TABLE OUT\n       set_tool list DATA\n";
  return 2;
}

int Build(const std::filesystem::path& tablePath, const std::filesystem::path& out) {
  std::ifstream in(tablePath, std::ios::binary);
  if (!in) {
    std::cerr << "set_tool: cannot read " << tablePath << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  SetTable table;
  std::string error;
  if (!parseSetTable(text.str(), table, error)) {
    std::cerr << "set_tool: " << tablePath.string() << ": " << error << "\n";
    return 1;
  }
  std::error_code made;
  std::filesystem::create_directories(out, made);
  for (const auto& [name, bytes] : setTableItems(table)) {
    std::ofstream file(out / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
      std::cerr << "set_tool: cannot write " << (out / name) << "\n";
      return 1;
    }
  }
  return 0;
}

int List(const std::filesystem::path& data) {
  const SetFolderScope scope(data);
  const std::vector<std::string> lines = listLoadedSets();
  if (lines.empty()) {
    std::cerr << "set_tool: no sets load from " << data << "\n";
    return 1;
  }
  for (const std::string& line : lines) std::cout << line << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The game's 8-bit texts, set names included, are Windows Latin 1.
  CTextUtilities::SetDefaultTextEncoding(kCFStringEncodingWindowsLatin1);
  if (argc == 4 && std::string(argv[1]) == "build") return Build(argv[2], argv[3]);
  if (argc == 3 && std::string(argv[1]) == "list") return List(argv[2]);
  return Usage();
}
