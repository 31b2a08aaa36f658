#include "XTextMesh.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace Vexilon {

namespace {

// The text breaks one of the reader's limits: the mesh comes out empty.
struct Unreadable {};

// The text as lines (each a NUL-terminated copy for sscanf), read one at a
// time; the last line read can be put back to be read again.
class XTextLines {
 public:
  explicit XTextLines(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = std::min(text.find('\n', start), text.size());
      mLines.emplace_back(text.substr(start, end - start));
      start = end + 1;
    }
  }

  // The next line; the text ending here breaks the limits.
  const char* Next() {
    if (mCursor >= mLines.size()) throw Unreadable{};
    return mLines[mCursor++].c_str();
  }
  // Passes over a closing line; nothing when the text has ended.
  void Skip() { mCursor = std::min(mCursor + 1, mLines.size()); }
  void PutBack() {
    if (mCursor > 0) --mCursor;
  }
  size_t Remaining() const { return mLines.size() - mCursor; }

  // The text between the first double quote from the cursor on and the next
  // one on the same line; the cursor then stands after that line.
  std::string QuotedName() {
    for (; mCursor < mLines.size(); ++mCursor) {
      const std::string& line = mLines[mCursor];
      const size_t open = line.find('"');
      if (open == std::string::npos) continue;
      const size_t close = line.find('"', open + 1);
      if (close == std::string::npos) throw Unreadable{};
      ++mCursor;
      return line.substr(open + 1, std::min(close - open - 1, kXMeshMaxTextureName));
    }
    throw Unreadable{};
  }

 private:
  std::vector<std::string> mLines;
  size_t mCursor = 0;
};

class XTextMeshReader {
 public:
  explicit XTextMeshReader(std::string_view text) : mLines(text) {}

  XMeshContents Read() {
    if (!ReadHeader()) {
      mContents.parsedCleanly = false;
      return std::move(mContents);
    }
    if (!ExpectToken("Frame") || !ExpectToken("Mesh")) return std::move(mContents);
    ReadMesh();
    mLines.Skip();
    return std::move(mContents);
  }

 private:
  bool ReadHeader() {
    unsigned short major = 0, minor = 0;
    char format[4];
    unsigned long floatSize = 0;
    const char* line = mLines.Next();
    return std::sscanf(line, "xof %2hu%2hu%4c%lu\n", &major, &minor, format, &floatSize) == 4 && major == 3 &&
           minor == 3 && std::memcmp(format, "txt ", 4) == 0 && floatSize == 32;
  }

  // The first word of the next line that has one.
  std::string Token() {
    for (;;) {
      char word[64];
      const char* line = mLines.Next();
      if (std::sscanf(line, "%63s", word) == 1) return word;
    }
  }

  // Whether the next token is the word; otherwise its line is put back.
  bool ExpectToken(const char* word) {
    if (Token() == word) return true;
    mLines.PutBack();
    return false;
  }

  // The next line holding one integer; beyond the lines left, or negative,
  // it cannot be a count of lines to come.
  size_t Count() {
    const long value = Integer();
    if (value < 0 || static_cast<unsigned long>(value) > mLines.Remaining()) throw Unreadable{};
    return static_cast<size_t>(value);
  }

  long Integer() {
    for (;;) {
      long value = 0;
      if (std::sscanf(mLines.Next(), "%ld", &value) == 1) return value;
    }
  }

  // The floats of the format from the next line that yields any; false when
  // it yields only some.
  template <size_t N>
  bool Floats(const char* format, float (&values)[N]) {
    for (;;) {
      int read = 0;
      const char* line = mLines.Next();
      if constexpr (N == 1) read = std::sscanf(line, format, &values[0]);
      if constexpr (N == 2) read = std::sscanf(line, format, &values[0], &values[1]);
      if constexpr (N == 3) read = std::sscanf(line, format, &values[0], &values[1], &values[2]);
      if constexpr (N == 4) read = std::sscanf(line, format, &values[0], &values[1], &values[2], &values[3]);
      if (read > 0) return read == static_cast<int>(N);
    }
  }

  // One face line: its three first indices, each below the limit.
  void Face(size_t limit, uint16_t* corners) {
    for (;;) {
      int indexCount = 0;
      long index[3] = {0, 0, 0};
      const int read = std::sscanf(mLines.Next(), "%d;%ld,%ld,%ld;", &indexCount, &index[0], &index[1], &index[2]);
      if (read <= 0) continue;
      if (read < 4) mContents.parsedCleanly = false;
      for (int i = 0; i < 3; ++i) {
        if (index[i] < 0 || static_cast<unsigned long>(index[i]) >= limit) throw Unreadable{};
        if (corners != nullptr) corners[i] = static_cast<uint16_t>(index[i]);
      }
      return;
    }
  }

  void Note(bool clean) {
    if (!clean) mContents.parsedCleanly = false;
  }

  void ReadMesh() {
    mContents.vertices.resize(Count());
    for (XMeshVertex& vertex : mContents.vertices) {
      float position[3] = {0, 0, 0};
      Note(Floats("%f;%f;%f;", position));
      vertex.x = position[0];
      vertex.y = position[1];
      vertex.z = position[2];
    }
    mContents.indices.resize(Count() * 3);
    const size_t vertexCount = mContents.vertices.size();
    for (size_t face = 0; face < mContents.FaceCount(); ++face) Face(vertexCount, &mContents.indices[face * 3]);
    if (ExpectToken("MeshNormals")) ReadNormals();
    if (ExpectToken("MeshTextureCoords")) ReadTextureCoordinates();
    if (ExpectToken("MeshMaterialList")) ReadMaterialList();
    mLines.Skip();
  }

  void ReadNormals() {
    const size_t normalCount = Count();
    for (size_t i = 0; i < normalCount; ++i) {
      float normal[3] = {0, 0, 0};
      Note(Floats("%f;%f;%f;", normal));
      if (i >= mContents.vertices.size()) continue;
      XMeshVertex& vertex = mContents.vertices[i];
      vertex.nx = normal[0];
      vertex.ny = normal[1];
      vertex.nz = normal[2];
    }
    const size_t faceCount = Count();
    for (size_t face = 0; face < faceCount; ++face) Face(normalCount, nullptr);
    mLines.Skip();
  }

  void ReadTextureCoordinates() {
    const size_t count = Count();
    for (size_t i = 0; i < count; ++i) {
      float uv[2] = {0, 0};
      Note(Floats("%f;%f;", uv));
      if (i >= mContents.vertices.size()) continue;
      mContents.vertices[i].u = uv[0];
      mContents.vertices[i].v = uv[1];
    }
    mLines.Skip();
  }

  void ReadMaterialList() {
    const size_t materialCount = Count();
    mContents.materials.resize(materialCount);
    mContents.subsets.resize(materialCount);
    const size_t facesWithMaterial = Count();
    if (facesWithMaterial > mContents.FaceCount()) throw Unreadable{};
    for (size_t face = 0; face < facesWithMaterial; ++face) {
      const long material = Integer();
      if (material < 0 || static_cast<unsigned long>(material) >= materialCount) throw Unreadable{};
      const uint16_t* corners = &mContents.indices[face * 3];
      std::vector<uint16_t>& subset = mContents.subsets[static_cast<size_t>(material)];
      subset.insert(subset.end(), corners, corners + 3);
    }
    // Materials are read while each before has read whole; one that is
    // not a "Material" block stays zero.
    for (XMeshMaterial& material : mContents.materials) {
      if (ExpectToken("Material") && !ReadMaterial(material)) break;
    }
    mLines.Skip();
  }

  // Whether the material read whole.
  bool ReadMaterial(XMeshMaterial& material) {
    D3DMATERIAL8& record = material.material;
    float diffuse[4] = {0, 0, 0, 0}, power[1] = {0}, specular[3] = {0, 0, 0}, emissive[3] = {0, 0, 0};
    bool clean = Floats("%f;%f;%f;%f;", diffuse);
    clean = Floats("%f;", power) && clean;
    clean = Floats("%f;%f;%f;", specular) && clean;
    clean = Floats("%f;%f;%f;", emissive) && clean;
    record.Diffuse = {diffuse[0], diffuse[1], diffuse[2], diffuse[3]};
    record.Power = power[0];
    record.Specular = {specular[0], specular[1], specular[2], 1.0f};
    record.Emissive = {emissive[0], emissive[1], emissive[2], 1.0f};
    if (ExpectToken("TextureFilename")) {
      material.textureName = mLines.QuotedName();
      mLines.Skip();
      clean = true;
    }
    Note(clean);
    mLines.Skip();
    return clean;
  }

  XTextLines mLines;
  XMeshContents mContents;
};

}  // namespace

XMeshContents ParseXTextMesh(const unsigned char* data, size_t size) {
  XMeshContents unreadable;
  unreadable.parsedCleanly = false;
  if (data == nullptr) return unreadable;
  try {
    return XTextMeshReader(std::string_view(reinterpret_cast<const char*>(data), size)).Read();
  } catch (const Unreadable&) {
    return unreadable;
  }
}

}  // namespace Vexilon
