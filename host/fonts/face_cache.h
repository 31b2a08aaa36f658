// FreeType faces opened once per font file and face index, kept until the
// cache goes.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>
#include <utility>

namespace fonthost {

class FaceCache {
 public:
  FaceCache() = default;
  ~FaceCache() {
    for (auto& [key, face] : faces_) FT_Done_Face(face);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  FaceCache(const FaceCache&) = delete;
  FaceCache& operator=(const FaceCache&) = delete;

  // The face of the file, opened once; null when FreeType cannot read it.
  FT_Face Face(const std::string& file, int index) {
    const auto key = std::make_pair(file, index);
    if (const auto found = faces_.find(key); found != faces_.end()) return found->second;
    if (library_ == nullptr && FT_Init_FreeType(&library_) != 0) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.c_str(), index, &face) != 0 || face->units_per_EM == 0) {
      if (face != nullptr) FT_Done_Face(face);
      return nullptr;
    }
    faces_.emplace(key, face);
    return face;
  }

 private:
  FT_Library library_ = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> faces_;
};

}  // namespace fonthost
