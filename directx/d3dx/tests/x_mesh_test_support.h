// .x mesh fixtures read from the fixture folder, made into meshes, and what
// assimp's command-line tool says of a file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "VxnDirect3DMesh8.h"

namespace xmeshtest {

inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(QUORVIN_D3DX_FIXTURES) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A mesh of the text with one reference, released at the end.
class MeshOf {
 public:
  explicit MeshOf(const std::string& text, unsigned long options = 0)
      : mesh_(new Vexilon::VxnDirect3DMesh8(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                            options)) {
    mesh_->AddRef();
  }
  ~MeshOf() { mesh_->Release(); }
  MeshOf(const MeshOf&) = delete;
  MeshOf& operator=(const MeshOf&) = delete;
  Vexilon::VxnDirect3DMesh8* operator->() const { return mesh_; }
  Vexilon::VxnDirect3DMesh8* get() const { return mesh_; }

 private:
  Vexilon::VxnDirect3DMesh8* mesh_;
};

// The text with the first occurrence of `from` replaced by `to`.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// What `assimp info -r` (a raw import) reports of the file: the "Name:"
// lines as fields, the faces of each of its meshes in order, and its
// texture references.
struct AssimpInfo {
  std::map<std::string, std::string> fields;
  std::vector<int> meshFaces;
  std::vector<std::string> textures;
};

inline AssimpInfo AssimpInfoOf(const std::string& path) {
  AssimpInfo info;
  FILE* pipe = ::popen(("assimp info '" + path + "' -r 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return info;
  std::string section;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.rfind("Meshes:  (name)", 0) == 0 || line.rfind("Texture Refs:", 0) == 0 || line.rfind("Named Materials:", 0) == 0) {
      section = line.substr(0, line.find(':'));
      continue;
    }
    if (line.empty() || line.rfind("Node hierarchy", 0) == 0) section.clear();
    if (section == "Meshes" && line.find('[') != std::string::npos) {
      int vertices = 0, bones = 0, faces = 0;
      if (std::sscanf(line.c_str() + line.find('['), "[%d / %d / %d", &vertices, &bones, &faces) == 3) {
        info.meshFaces.push_back(faces);
      }
    } else if (section == "Texture Refs" && line.find('\'') != std::string::npos) {
      const size_t open = line.find('\'');
      info.textures.push_back(line.substr(open + 1, line.rfind('\'') - open - 1));
    } else if (section.empty()) {
      // "Faces:              12", "Minimum point      (-1.0 ...)"
      const size_t end = std::min(line.find(':'), line.find("  "));
      if (end == std::string::npos || end == 0) continue;
      const size_t value = line.find_first_not_of(": ", end);
      if (value != std::string::npos) info.fields[line.substr(0, end)] = line.substr(value);
    }
  }
  ::pclose(pipe);
  return info;
}

}  // namespace xmeshtest
