// The files of the chess sets: a whole file read into memory by name from
// one of the sets' folders under the user base folder.
#pragma once

#include <cstddef>
#include <vector>

// The bytes of one file, owned.
class tRawData {
 public:
  explicit tRawData(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

  const unsigned char* GetData() const { return bytes_.data(); }
  std::size_t GetSize() const { return bytes_.size(); }

 private:
  std::vector<unsigned char> bytes_;
};

// The whole file formed by the user base folder, the folder ("\QVSets\...\")
// and the name; null for a null name, a missing file or a path longer than
// MAX_PATH. Without an application environment the path is relative to
// the current folder. The caller deletes the result.
tRawData* loadRawData(const char* name, const char* folder);
// A texture file from "\QVSets\Textures\".
tRawData* loadTextureData(const char* name);
// A DirectX .x mesh file from "\QVSets\Meshes\".
tRawData* loadMeshData(const char* name);
