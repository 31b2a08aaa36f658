/*
 * Builds small triangle meshes and writes them as DirectX .x text. Box, Plate and Vase add
 * vertices and faces to an XModel, then set normals and, last, a material index for each face.
 * ToXText turns the model into text, which WriteMesh stores; WriteTexture stores the images that
 * materials name. The clockwise winding of the faces is what makes computed normals point outward,
 * so it must be kept in any new shape.
 */
#include "scene_meshes.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace scene {
namespace {

using Vec = std::array<float, 3>;

Vec Minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
// For two edges taken in order from a clockwise face's first corner this points outward: edges (0,
// 1, 0) and (1, 1, 0) on a box's low z side give (0, 0, -1).
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
  return text;
}

// The list of items, each ended by ";" and separated by ",", the last by ";".
template <class Item, class Write>
void List(std::string& out, const std::vector<Item>& items, Write write) {
  // The count comes first: two items A and B give "2;", "A," and "B;" on lines of their own. An
  // empty list is just "0;".
  out += std::to_string(items.size()) + ";\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    write(out, items[i]);
    out += i + 1 < items.size() ? ",\n" : ";\n";
  }
}

// The leading 3 is the face's corner count: {0, 2, 3} becomes "3;0,2,3;".
void Faces(std::string& out, const std::vector<std::array<int, 3>>& faces) {
  List(out, faces, [](std::string& o, const std::array<int, 3>& f) {
    o += "3;" + std::to_string(f[0]) + "," + std::to_string(f[1]) + "," + std::to_string(f[2]) + ";";
  });
}

// The values have no names in the text, so a reader tells them apart by order alone: diffuse with
// alpha, power, specular, emissive.
void Material(std::string& out, const XMaterial& m) {
  out += "Material {\n";
  out += Number(m.diffuse[0]) + ";" + Number(m.diffuse[1]) + ";" + Number(m.diffuse[2]) + ";" + Number(m.diffuse[3]) + ";;\n";
  out += Number(m.power) + ";\n";
  out += Number(m.specular[0]) + ";" + Number(m.specular[1]) + ";" + Number(m.specular[2]) + ";;\n";
  out += Number(m.emissive[0]) + ";" + Number(m.emissive[1]) + ";" + Number(m.emissive[2]) + ";;\n";
  // The texture block nests inside the material, so it must precede the closing brace.
  if (!m.texture.empty()) out += "TextureFilename {\n\"" + m.texture + "\";\n}\n";
  out += "}\n";
}

// Position and texture coordinates are added together, which keeps both lists the same length. The
// answer is the new vertex's index, for use in faces.
int AddVertex(XModel& model, const Vec& position, float u, float v) {
  model.positions.push_back(position);
  model.uvs.push_back({u, v});
  return static_cast<int>(model.positions.size()) - 1;
}

// Two faces of the quad a, b, c, d (clockwise seen from outside).
void AddQuad(XModel& model, int a, int b, int c, int d) {
  // Both triangles start at a and share the diagonal a to c, so each keeps the quad's winding.
  model.faces.push_back({a, b, c});
  model.faces.push_back({a, c, d});
}

// Must run after the last face is added, as it makes one index for each face present.
void OneMaterial(XModel& model, const XMaterial& material) {
  model.materials = {material};
  model.faceMaterials.assign(model.faces.size(), 0);
}

}  // namespace

std::string ToXText(const XModel& model) {
  std::string out = "xof 0303txt 0032\nFrame Model {\nMesh {\n";
  List(out, model.positions, [](std::string& o, const Vec& p) {
    o += Number(p[0]) + ";" + Number(p[1]) + ";" + Number(p[2]) + ";";
  });
  Faces(out, model.faces);
  if (!model.normals.empty()) {
    out += "MeshNormals {\n";
    List(out, model.normals, [](std::string& o, const Vec& n) {
      o += Number(n[0]) + ";" + Number(n[1]) + ";" + Number(n[2]) + ";";
    });
    // There is one normal per position, so the normals' faces use the same indices as the mesh's.
    Faces(out, model.faces);
    out += "}\n";
  }
  if (!model.uvs.empty()) {
    out += "MeshTextureCoords {\n";
    List(out, model.uvs, [](std::string& o, const std::array<float, 2>& t) { o += Number(t[0]) + ";" + Number(t[1]) + ";"; });
    out += "}\n";
  }
  if (!model.materials.empty()) {
    out += "MeshMaterialList {\n" + std::to_string(model.materials.size()) + ";\n";
    // One index per face, after the material count: a box writes "1;", then "12;" and twelve
    // zeros.
    List(out, model.faceMaterials, [](std::string& o, int material) { o += std::to_string(material); });
    for (const XMaterial& material : model.materials) Material(out, material);
    out += "}\n";
  }
  out += "}\n}\n";
  return out;
}

void SmoothNormals(XModel& model) {
  // Starting from zero discards earlier normals, so a repeated call gives the same result.
  model.normals.assign(model.positions.size(), Vec{0, 0, 0});
  for (const auto& f : model.faces) {
    const Vec& a = model.positions[static_cast<std::size_t>(f[0])];
    // The product is left unscaled. Its length is twice the triangle's area, so larger faces weigh
    // more in a shared vertex's normal.
    const Vec outward = Cross(Minus(model.positions[static_cast<std::size_t>(f[1])], a),
                              Minus(model.positions[static_cast<std::size_t>(f[2])], a));
    for (int corner : f)
      for (int k = 0; k < 3; ++k) model.normals[static_cast<std::size_t>(corner)][static_cast<std::size_t>(k)] += outward[static_cast<std::size_t>(k)];
  }
  for (Vec& n : model.normals) {
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A vertex without faces, or whose normals cancel out, keeps a zero normal instead of being
    // divided by zero.
    if (length > 0) n = {n[0] / length, n[1] / length, n[2] / length};
  }
}

XModel Box(const std::array<float, 3>& lo, const std::array<float, 3>& hi, const XMaterial& material) {
  XModel model;
  // Corner 5, binary 101, has high x, low y and high z. The low bounds must be below the high
  // ones: swapping them on one axis would turn the faces inside out. Texture coordinates follow x
  // and y only.
  for (int i = 0; i < 8; ++i)
    AddVertex(model, {(i & 1) != 0 ? hi[0] : lo[0], (i & 2) != 0 ? hi[1] : lo[1], (i & 4) != 0 ? hi[2] : lo[2]},
              static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1));
  // Corners: bit 0 x, bit 1 y, bit 2 z; each side clockwise from outside.
  AddQuad(model, 0, 2, 3, 1);  // z low
  AddQuad(model, 4, 5, 7, 6);  // z high
  AddQuad(model, 0, 1, 5, 4);  // y low
  AddQuad(model, 2, 6, 7, 3);  // y high
  AddQuad(model, 0, 4, 6, 2);  // x low
  AddQuad(model, 1, 3, 7, 5);  // x high
  SmoothNormals(model);
  OneMaterial(model, material);
  return model;
}

XModel Plate(float x0, float y0, float x1, float y1, float repeat, const XMaterial& material) {
  XModel model;
  // The v coordinate runs against y: the y0 edge gets `repeat` and the y1 edge 0, so the picture's
  // top lies at y1.
  const int a = AddVertex(model, {x0, y0, 0}, 0, repeat);
  const int b = AddVertex(model, {x0, y1, 0}, 0, 0);
  const int c = AddVertex(model, {x1, y1, 0}, repeat, 0);
  const int d = AddVertex(model, {x1, y0, 0}, repeat, repeat);
  AddQuad(model, a, b, c, d);
  // A flat plate needs no summing: its four normals are all straight up. This matches the winding
  // as long as x0 < x1 and y0 < y1.
  model.normals.assign(4, Vec{0, 0, -1});
  OneMaterial(model, material);
  return model;
}

// Both counts are divisors and must be at least 1; a solid shape needs 3 or more segments.
XModel Vase(int segments, int rings, float height, const XMaterial& material) {
  XModel model;
  // The profile from foot (t = 0) to rim (t = 1): radius 0.12 at the foot, about 0.28 halfway and
  // 0.17 at the rim.
  auto radius = [](float t) {
    return 0.12f + 0.2f * std::sin(std::numbers::pi_v<float> * t) * (1.0f - 0.45f * t) + 0.05f * t * t * t;
  };
  const int columns = segments + 1;  // the seam's vertices twice, for the texture
  // Runs to `rings` inclusive, giving rings + 1 rows. Vertex s of a ring has index ring * columns
  // + s: with 8 segments, ring 2 and s 3 give 21.
  for (int ring = 0; ring <= rings; ++ring) {
    const float t = static_cast<float>(ring) / static_cast<float>(rings);
    for (int s = 0; s < columns; ++s) {
      const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(s) / static_cast<float>(segments);
      AddVertex(model, {radius(t) * std::cos(angle), radius(t) * std::sin(angle), -height * t},
                static_cast<float>(s) / static_cast<float>(segments), 1.0f - t);
    }
  }
  for (int ring = 0; ring < rings; ++ring)
    for (int s = 0; s < segments; ++s) {
      const int a = ring * columns + s;
      // Goes up the wall first, then around, which is clockwise from outside: with 9 columns the
      // first quad is 0, 9, 10, 1.
      AddQuad(model, a, a + columns, a + 1 + columns, a + 1);
    }
  // Neither end has radius zero, so each is closed by a fan of triangles around a centre vertex.
  const int bottom = AddVertex(model, {0, 0, 0}, 0.5f, 1.0f);
  const int top = AddVertex(model, {0, 0, -height}, 0.5f, 0.0f);
  for (int s = 0; s < segments; ++s) {
    model.faces.push_back({bottom, s, s + 1});
    // Around the top the two rim vertices are swapped compared with the bottom, because this fan
    // faces the other way.
    model.faces.push_back({top, rings * columns + s + 1, rings * columns + s});
  }
  SmoothNormals(model);
  OneMaterial(model, material);
  return model;
}

namespace {

// Folders that already exist are no error, and an existing file is replaced. Binary mode keeps
// line ends and image bytes unchanged. A file that cannot be opened leaves the stream failed, so
// the answer is false.
bool WriteInto(const std::filesystem::path& folder, const std::string& name, const void* bytes, std::size_t size) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  std::ofstream out(folder / name, std::ios::binary);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

}  // namespace

// The size is the text's length, so no terminating zero reaches the file.
bool WriteMesh(const std::string& folder, const std::string& name, const std::string& text) {
  return WriteInto(std::filesystem::path(folder) / "QVSets" / "Meshes", name, text.data(), text.size());
}

bool WriteTexture(const std::string& folder, const std::string& name, const std::vector<unsigned char>& bytes) {
  return WriteInto(std::filesystem::path(folder) / "QVSets" / "Textures", name, bytes.data(), bytes.size());
}

}  // namespace scene
