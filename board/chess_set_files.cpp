/*
 * Reads whole files into memory by plain name, from a folder under the data path or from the set
 * archive, and looks up values in their ini-style text. loadRawData is the common entry: it tries
 * the loose file when a folder is given and falls back to the archive whatever the reason for the
 * failure. LoadConfig hands the bytes to a tConfigData, whose GetString finds the section header
 * and passes the offset behind it to FindKey.
 */
#include "chess_set_files.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "WinFiles.h"
#include "WinKernel.h"
#include "data_slots.h"
#include "dat_archive.h"
#include "environment.h"

namespace {

constexpr std::size_t kMaxPath = 260;

// The game's unshared, write-through, sequential-scan open.
constexpr DWORD kGameFileFlags = 0x88000080;

bool ReadWhole(HANDLE file, std::vector<unsigned char>& bytes) {
  DWORD high = 0;
  const DWORD size = Wyndle::GetFileSize(file, &high);
  // 0xFFFFFFFF is the failure value of the Win32 size query, and a nonzero high half means 4 GiB
  // or more. The limit is tested before the resize, so an oversized file costs no allocation.
  if (size == 0xFFFFFFFF || high != 0 || size > kMostSetFileSize) return false;
  try {
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  DWORD read = 0;
  // An empty file succeeds without a read, and a short read counts as a failure.
  return size == 0 || (ReadFile(file, bytes.data(), size, &read, nullptr) && read == size);
}

tRawData* ReadLooseFile(const char* name, const char* folder) {
  const std::string path = setFilePath(folder, name);
  if (path.empty()) return nullptr;
  // Share mode 0 makes the open fail while another handle holds the file; loadRawData then goes on
  // to the archive.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, kGameFileFlags, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return nullptr;
  std::vector<unsigned char> bytes;
  const bool read = ReadWhole(file, bytes);
  CloseHandle(file);
  return read ? new (std::nothrow) tRawData(std::move(bytes)) : nullptr;
}

tRawData* ReadArchiveItem(const char* name) {
  void* data = nullptr;
  std::uint32_t size = 0;
  if (!loadDataFileItem(name, dataslot::kSets, &data, nullptr, nullptr, &size, 0) || data == nullptr) return nullptr;
  tRawData* raw = nullptr;
  // The bytes are copied into the result's own vector, so the item can be unloaded below whether
  // the copy worked, ran out of memory or was refused for its size.
  if (size <= kMostSetFileSize) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    try {
      raw = new tRawData(std::vector<unsigned char>(bytes, bytes + size));
    } catch (const std::bad_alloc&) {
      raw = nullptr;
    }
  }
  datUnloadItem(data);
  return raw;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n' || c == '\0'; }

// The text is bounded by end, not by a NUL: text that runs out inside the prefix is no match.
bool StartsWithNoCase(const char* text, const char* end, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    if (text == end || std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*prefix)))
      return false;
  }
  return true;
}

}  // namespace

bool isPlainSetName(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  return std::strstr(name, "..") == nullptr && std::strpbrk(name, "/\\:") == nullptr;
}

std::string setFilePath(const char* folder, const char* name) {
  if (folder == nullptr || !isPlainSetName(name)) return {};
  const char* base = envGetDataPath();
  // A relative path has no leading separator.
  std::string path = base != nullptr ? std::string(base) + folder : std::string(folder + 1);
  // The comparison leaves room for the NUL: 259 characters pass, 260 are refused.
  if (path.size() + std::strlen(name) >= kMaxPath) return {};
  return path + name;
}

tRawData* loadRawData(const char* name, const char* folder) {
  // Checked here as well as in setFilePath because the archive lookup does not go through that
  // function.
  if (!isPlainSetName(name)) return nullptr;
  if (folder != nullptr) {
    if (tRawData* raw = ReadLooseFile(name, folder)) return raw;
  }
  return ReadArchiveItem(name);
}

tRawData* loadTextureData(const char* name) { return loadRawData(name, setfolder::kTextures); }

tRawData* loadMeshData(const char* name) { return loadRawData(name, setfolder::kMeshes); }

namespace {

tConfigData* LoadConfig(const char* name, const char* folder) {
  tRawData* raw = loadRawData(name, folder);
  if (raw == nullptr) return nullptr;
  auto* config = new (std::nothrow) tConfigData(raw);
  // The config's destructor frees raw, so raw is deleted here just when no config came to own it.
  if (config == nullptr) delete raw;
  return config;
}

}  // namespace

tConfigData* loadLightsData(const char* name) { return LoadConfig(name, setfolder::kLights); }
tConfigData* loadPiecesData(const char* name) { return LoadConfig(name, setfolder::kPieces); }
tConfigData* loadBoardData(const char* name) { return LoadConfig(name, setfolder::kBoards); }

const char* tConfigData::GetString(const char* section, const char* key, const char* fallback) {
  if (raw_ == nullptr || section == nullptr || key == nullptr) return fallback;
  const char* text = raw_->GetText();
  const char* end = text + raw_->GetSize();
  const std::size_t length = std::strlen(section);
  // Headers are looked for at each '[', not just at line starts, while text from a ';' to the line
  // end is skipped.
  for (const char* c = text; c < end; ++c) {
    if (*c == ';') {
      while (c + 1 < end && !IsLineEnd(c[1])) ++c;
    } else if (*c == '[' && StartsWithNoCase(c + 1, end, section) && c + 1 + length < end && c[1 + length] == ']') {
      // The offset steps over both brackets and the name: for "[Board]" at offset 0 the length is
      // 5, the ']' is at 6 and the lines begin at 7. The first matching section decides, so a key
      // missing there gives the fallback.
      char* value = FindKey(static_cast<std::size_t>(c + 2 + length - text), key);
      return value != nullptr ? value : fallback;
    }
  }
  return fallback;
}

char* tConfigData::FindKey(std::size_t position, const char* key) {
  if (raw_ == nullptr || key == nullptr || position > raw_->GetSize()) return nullptr;
  char* text = raw_->GetText();
  char* end = text + raw_->GetSize();
  char* c = text + position;
  while (c < end) {
    while (c < end && (IsBlank(*c) || IsLineEnd(*c))) ++c;
    // A line starting with '[' opens the next section, so the key is not in this one.
    if (c == end || *c == '[') return nullptr;
    if (StartsWithNoCase(c, end, key)) {
      c += std::strlen(key);
      while (c < end && IsBlank(*c)) ++c;
      if (c == end || *c != '=') return nullptr;
      ++c;
      while (c < end && IsBlank(*c)) ++c;
      // The value ends at a ';' or the line end, then loses its trailing blanks: "name = Oak  ;
      // dark" gives "Oak".
      char* value = c;
      while (c < end && *c != ';' && !IsLineEnd(*c)) ++c;
      char* valueEnd = c;
      while (valueEnd > value && IsBlank(valueEnd[-1])) --valueEnd;
      // An empty value counts as missing, so GetString answers with the fallback.
      if (valueEnd == value) return nullptr;
      *valueEnd = '\0';  // within the text: the buffer's own NUL follows it
      return value;
    }
    while (c < end && !IsLineEnd(*c)) ++c;
  }
  return nullptr;
}
