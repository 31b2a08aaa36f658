/*
 * Maps the game's own path strings to host paths and back, and reads and writes files through
 * them. Both file functions first send their path through gameHostPath, where an empty result
 * means the path could not be resolved and makes them return false. Writing goes to a temporary
 * file beside the target, which is renamed into place only when complete.
 */
#include "game_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "CFile.h"
#include "CMacFilePath.h"

namespace {

bool writeAll(int descriptor, const std::uint8_t* bytes, std::size_t size) {
  // write may take only part of the bytes, so the pointer and the count advance by what was taken.
  // With 10 bytes and a first write of 4, the next asks for 6.
  while (size > 0) {
    const ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

std::string gameHostPath(const std::string& windowsPath) {
  if (windowsPath.empty()) return {};
  const CMacFilePath path(CString(windowsPath.c_str()), CMacFilePath::kConvertPath);
  const CFile file = path.GetFile();
  if (!file.IsSpecified()) return {};
  return file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8();
}

std::string gameFolderForHostFolder(const std::string& hostFolder) {
  const CFile folder(CString(hostFolder.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
  CString hfsPath = folder.GetFullPath(kCFURLHFSPathStyle);
  hfsPath.TrimRight(':');
  CMacFilePath::AddAbsolutePath(hfsPath);
  return hfsPath.GetNarrow();
}

bool gameReadFileStart(const std::string& windowsPath, std::uint8_t* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  const std::string hostPath = gameHostPath(windowsPath);
  if (hostPath.empty()) return false;
  std::FILE* file = std::fopen(hostPath.c_str(), "rb");
  if (file == nullptr) return false;
  got = std::fread(buffer, 1, size, file);
  std::fclose(file);
  return true;
}

bool gameWriteFileWhole(const std::string& windowsPath, const std::uint8_t* bytes, std::size_t size) {
  const std::string hostPath = gameHostPath(windowsPath);
  if (hostPath.empty()) return false;
  std::string temporary = hostPath + ".XXXXXX";
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) return false;
  // mkstemp creates the file for its owner only, hence the fchmod. The bytes are synced before the
  // rename, so a failure up to then leaves the old file untouched.
  const bool written = ::fchmod(descriptor, 0644) == 0 && writeAll(descriptor, bytes, size) && ::fsync(descriptor) == 0;
  const bool closed = ::close(descriptor) == 0;
  if (written && closed && std::rename(temporary.c_str(), hostPath.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}
