// The files of the chess sets: a whole file read into memory by name from
// one of the sets' folders under the user base folder, or from the
// chess-set archive; and tConfigData, the ini-style reader of set, 3D and
// light descriptions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The bytes of one file, owned, followed by a NUL that GetSize does not count.
class tRawData {
 public:
  explicit tRawData(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) { bytes_.push_back(0); }

  const unsigned char* GetData() const { return bytes_.data(); }
  std::size_t GetSize() const { return bytes_.size() - 1; }
  // The bytes as text, writable in place.
  char* GetText() { return reinterpret_cast<char*>(bytes_.data()); }

 private:
  std::vector<unsigned char> bytes_;
};

// Files larger than this are refused.
inline constexpr std::size_t kMostSetFileSize = 64u << 20;

// The whole file formed by the user base folder, the folder ("\QVSets\...\")
// and the name, or, when the folder is null or the file cannot be opened,
// the set archive's item of that name; null for a null name, a name holding
// "..", "/", "\" or ":", a path longer than MAX_PATH, a file over 64 MiB or
// nothing found. Without an application environment the path is relative
// to the current folder. The caller deletes the result.
tRawData* loadRawData(const char* name, const char* folder);
// A texture file from "\QVSets\Textures\".
tRawData* loadTextureData(const char* name);
// A DirectX .x mesh file from "\QVSets\Meshes\".
tRawData* loadMeshData(const char* name);

// An ini-style reader over one file, which it owns. Values are found in the
// text and ended with a NUL in place; the scan keeps to the file's size, so
// the NULs of earlier answers do not hide what follows them.
class tConfigData {
 public:
  explicit tConfigData(tRawData* raw) : raw_(raw) {}
  ~tConfigData() { delete raw_; }
  tConfigData(const tConfigData&) = delete;
  tConfigData& operator=(const tConfigData&) = delete;

  // The value of the key in the first section of that name, or the default.
  const char* GetString(const char* section, const char* key, const char* fallback);
  // The value of the key in the section whose lines begin at the position
  // (an offset into the text), or null. The first line beginning with the
  // key decides.
  char* FindKey(std::size_t position, const char* key);

 private:
  tRawData* raw_;
};

// Descriptions from "\QVSets\Lights\", "\QVSets\Pieces\", "\QVSets\Boards\"
// (null when missing); the caller deletes them.
tConfigData* loadLightsData(const char* name);
tConfigData* loadPiecesData(const char* name);
tConfigData* loadBoardData(const char* name);

// Folders of the sets, below the user base.
namespace setfolder {
inline constexpr const char* kSets = "\\QVSets\\";
inline constexpr const char* kBoards = "\\QVSets\\Boards\\";
inline constexpr const char* kPieces = "\\QVSets\\Pieces\\";
inline constexpr const char* kSounds = "\\QVSets\\Sounds\\";
inline constexpr const char* kBoardBitmaps = "\\QVSets\\Boards_bitmaps\\";
inline constexpr const char* kBoardPreviews = "\\QVSets\\Boards_preview\\";
inline constexpr const char* kBoardCoordinates = "\\QVSets\\Boards_coords\\";
inline constexpr const char* kBoardTurnLights = "\\QVSets\\Boards_turnlights\\";
inline constexpr const char* kPieceBitmaps = "\\QVSets\\Pieces_bitmaps\\";
inline constexpr const char* kPiecePreviews = "\\QVSets\\Pieces_preview\\";
inline constexpr const char* kTextures = "\\QVSets\\Textures\\";
inline constexpr const char* kMeshes = "\\QVSets\\Meshes\\";
inline constexpr const char* kLights = "\\QVSets\\Lights\\";
}  // namespace setfolder

// The path of a file in a sets folder of the user base (relative to the
// current folder without an environment); empty when the name is unsafe
// (holds "..", "/", "\" or ":") or the path is longer than MAX_PATH.
std::string setFilePath(const char* folder, const char* name);
// Whether a file or item name is a plain name.
bool isPlainSetName(const char* name);
