// Finding a file's spelling on disk.
#include "file_spelling.h"

#include <strings.h>

#include <filesystem>
#include <system_error>

#include "CMacFilePath.h"

namespace {

CFile FileAt(const std::string& path) { return CMacFilePath(CString(path.c_str()), CMacFilePath::kConvertPath).GetFile(); }

}  // namespace

bool FileExistsAt(const std::string& path) { return FileAt(path).FileExists(); }

std::string OnDiskSpelling(const std::string& path) {
  const CFile file = FileAt(path);
  // The folder is searched only when the spelling given is not found.
  if (file.FileExists()) return path;
  const std::filesystem::path posix(file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8());
  // Both path forms are cut here: "Data\FR_QV.INI" has its last name at 5.
  const std::size_t leafStart = path.find_last_of("\\/:") == std::string::npos ? 0 : path.find_last_of("\\/:") + 1;
  const std::string leaf = path.substr(leafStart);
  std::error_code error;
  // A folder that cannot be opened sets the error code and gives an empty iteration, so the path
  // comes back unchanged.
  for (const auto& entry : std::filesystem::directory_iterator(posix.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (strcasecmp(name.c_str(), leaf.c_str()) == 0) return path.substr(0, leafStart) + name;
  }
  return path;
}
