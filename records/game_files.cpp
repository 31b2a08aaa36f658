#include "game_files.h"

#include <filesystem>
#include <system_error>

#include "CFile.h"
#include "CMacFilePath.h"

namespace {

constexpr OSType kUnknownCode = 0x3F3F3F3F;  // '????': personality and book files carry no Mac type
// Where a whole file is written before it replaces the old one.
constexpr char kSavingSuffix[] = ".saving";

CFile fileOf(const std::string& windowsPath) {
  if (windowsPath.empty()) return CFile();
  return CMacFilePath(CString(windowsPath.c_str()), CMacFilePath::kConvertPath).GetFile();
}

GameFileWrite writeNewFile(CFile& file, const std::uint8_t* bytes, std::size_t size) {
  if (file.CreateNewFile(kUnknownCode, kUnknownCode, kDataFork, 0) != noErr) return GameFileWrite::kNotCreated;
  if (file.OpenFork(kDataFork, fsWrPerm, false) == -1) return GameFileWrite::kNotCreated;
  long long count = static_cast<long long>(size);
  const bool written = file.WriteData(bytes, &count, 0, fsFromStart, true) == noErr &&
                       count == static_cast<long long>(size);
  // Closing flushes: a failure there means the bytes may not be on the disk.
  const bool closed = file.CloseFork(kDataFork) == noErr;
  return written && closed ? GameFileWrite::kWritten : GameFileWrite::kWriteFailed;
}

}  // namespace

std::string gameHostPath(const std::string& windowsPath) {
  const CFile file = fileOf(windowsPath);
  if (!file.IsSpecified()) return {};
  return file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8();
}

namespace {
// The path made absolute from the working folder (a relative path would be
// taken from the application's folder by the path translation).
std::filesystem::path absoluteHostPath(const std::string& hostPath) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(hostPath, error);
  return error ? std::filesystem::path(hostPath) : absolute;
}
}  // namespace

std::string gameFolderForHostFolder(const std::string& hostFolder) {
  const std::string absolute = hostFolder.empty() ? hostFolder : absoluteHostPath(hostFolder).string();
  const CFile folder(CString(absolute.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
  CString hfsPath = folder.GetFullPath(kCFURLHFSPathStyle);
  hfsPath.TrimRight(':');
  CMacFilePath::AddAbsolutePath(hfsPath);
  return hfsPath.GetNarrow();
}

std::string gameNameOfHostPath(const std::string& hostPath) {
  const std::filesystem::path absolute = absoluteHostPath(hostPath);
  const std::string leaf = CString(absolute.filename().c_str(), -1, kCFStringEncodingUTF8).GetNarrow();
  return gameFolderForHostFolder(absolute.parent_path().string()) + "\\" + leaf;
}

bool gameReadFileStart(const std::string& windowsPath, std::uint8_t* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  CFile file = fileOf(windowsPath);
  if (!file.FileExists() || file.OpenFork(kDataFork, fsRdPerm, false) == -1) return false;
  long long count = static_cast<long long>(size);
  const OSStatus read = file.ReadData(buffer, &count, 0, fsFromStart);
  file.CloseFork(kDataFork);
  got = static_cast<std::size_t>(count);
  return read == noErr || read == eofErr;
}

long long gameFileSize(const std::string& windowsPath) {
  CFile file = fileOf(windowsPath);
  if (!file.FileExists() || file.OpenFork(kDataFork, fsRdPerm, false) == -1) return -1;
  const long long size = file.GetForkSize(kDataFork);
  file.CloseFork(kDataFork);
  return size;
}

bool gameWriteFileWhole(const std::string& windowsPath, const std::uint8_t* bytes, std::size_t size) {
  return gameWriteFileWholeChecked(windowsPath, bytes, size) == GameFileWrite::kWritten;
}

GameFileWrite gameWriteFileWholeChecked(const std::string& windowsPath, const std::uint8_t* bytes, std::size_t size) {
  const CFile target = fileOf(windowsPath);
  const CString name = target.GetFileName();
  if (name.IsEmpty()) return GameFileWrite::kNotCreated;
  CFile saving = target.GetParent().GetChild(name + CString(kSavingSuffix));
  if (saving.Exists()) saving.Delete(false);
  GameFileWrite result = writeNewFile(saving, bytes, size);
  if (result == GameFileWrite::kWritten && saving.Rename(name, true) != noErr) result = GameFileWrite::kWriteFailed;
  if (result != GameFileWrite::kWritten) saving.Delete(false);
  return result;
}

GameFileFacts gameFileFacts(const std::string& windowsPath) {
  GameFileFacts facts;
  const CFile file = fileOf(windowsPath);
  if (!file.IsSpecified() || !file.Exists()) return facts;
  facts.exists = true;
  facts.folder = file.DirectoryExists();
  const std::string host = file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8();
  const std::size_t slash = host.find_last_of('/');
  const bool dotName = host.size() > slash + 1 && host[slash + 1] == '.';
  facts.hidden = dotName || !file.IsVisible();
  const OSType type = facts.folder ? 0 : file.GetFileType();
  facts.macType = type == kUnknownCode ? 0 : type;
  return facts;
}
