// Scratch folders for the chess-set tests: a fresh folder that stands in as
// the data folder and the user base, with the built chess-set archive
// linked into it (or an archive of the test's own items).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "archive_packer.h"
#include "set_sources.h"

namespace settest {

inline std::filesystem::path BuiltData() { return QUORVIN_DATA_FOLDER; }

class SetFolder {
 public:
  SetFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sets-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    root_ = std::filesystem::canonical(pattern);
  }
  ~SetFolder() {
    scope_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  SetFolder(const SetFolder&) = delete;
  SetFolder& operator=(const SetFolder&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // The built archive, linked in.
  void LinkBuiltArchive() const {
    for (const char* file : {"fr_qvsets.idx", "fr_qvsets.dat"})
      std::filesystem::create_symlink(BuiltData() / file, root_ / file);
  }
  // An archive of the given items as "fr_qvsets".
  void WriteArchive(const std::vector<std::pair<std::string, archivepack::Bytes>>& items) const {
    std::vector<archivepack::PackedItem> packed;
    for (const auto& [name, bytes] : items) packed.push_back(archivepack::PackFile(name, bytes, false, false));
    const archivepack::ArchiveBytes archive = archivepack::WriteArchive(packed);
    Write("fr_qvsets.idx", std::string(archive.index.begin(), archive.index.end()));
    Write("fr_qvsets.dat", std::string(archive.data.begin(), archive.data.end()));
  }
  void Write(const std::filesystem::path& relative, const std::string& bytes) const {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  // Opens the folder as data folder and user base (after the files are there).
  void Open() { scope_ = std::make_unique<SetFolderScope>(root_); }

 private:
  std::filesystem::path root_;
  std::unique_ptr<SetFolderScope> scope_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The output of a shell command.
inline std::string CommandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

}  // namespace settest
