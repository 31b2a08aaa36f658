#include "chess_set_files.h"

#include <cstring>
#include <new>
#include <string>

#include "WinFiles.h"
#include "WinKernel.h"
#include "environment.h"

namespace {

constexpr std::size_t kMaxPath = 260;
constexpr const char* kTexturesFolder = "\\QVSets\\Textures\\";
constexpr const char* kMeshesFolder = "\\QVSets\\Meshes\\";

// The game's unshared, write-through, sequential-scan open.
constexpr DWORD kGameFileFlags = 0x88000080;

bool ReadWhole(HANDLE file, std::vector<unsigned char>& bytes) {
  DWORD high = 0;
  const DWORD size = Wyndle::GetFileSize(file, &high);
  if (size == 0xFFFFFFFF || high != 0) return false;
  try {
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  DWORD read = 0;
  return size == 0 || (ReadFile(file, bytes.data(), size, &read, nullptr) && read == size);
}

}  // namespace

tRawData* loadRawData(const char* name, const char* folder) {
  if (name == nullptr || folder == nullptr) return nullptr;
  const char* base = envGetDataPath();
  // A relative path has no leading separator.
  std::string path = base != nullptr ? std::string(base) + folder : std::string(folder + 1);
  if (std::strlen(name) >= kMaxPath || path.size() + std::strlen(name) >= kMaxPath) return nullptr;
  path += name;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, kGameFileFlags, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return nullptr;
  std::vector<unsigned char> bytes;
  const bool read = ReadWhole(file, bytes);
  CloseHandle(file);
  return read ? new (std::nothrow) tRawData(std::move(bytes)) : nullptr;
}

tRawData* loadTextureData(const char* name) { return loadRawData(name, kTexturesFolder); }

tRawData* loadMeshData(const char* name) { return loadRawData(name, kMeshesFolder); }
