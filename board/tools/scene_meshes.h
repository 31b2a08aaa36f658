// Small DirectX .x text meshes made on the spot for the scene tool, the
// scene layer's tests and its benchmarks: boxes, single triangles, lathed
// vases and flat plates. Up is -z: things stand on the plane z = 0 and rise
// towards negative z. Faces wind clockwise seen from outside.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace scene {

struct XMaterial {
  std::array<float, 4> diffuse{0.8f, 0.8f, 0.8f, 1.0f};
  float power = 20.0f;
  std::array<float, 3> specular{0.3f, 0.3f, 0.3f};
  std::array<float, 3> emissive{0, 0, 0};
  std::string texture;  // empty for none
};

struct XModel {
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;  // one per position, or none
  std::vector<std::array<float, 2>> uvs;      // one per position, or none
  std::vector<std::array<int, 3>> faces;
  std::vector<int> faceMaterials;  // one per face when there are materials
  std::vector<XMaterial> materials;
};

// The model as .x text (version 3.3, 32-bit floats).
std::string ToXText(const XModel& model);

// Per-vertex normals: the sum of the outward normals of the faces around.
void SmoothNormals(XModel& model);

// An axis-aligned box of 8 corners and 12 faces, one material.
XModel Box(const std::array<float, 3>& minimum, const std::array<float, 3>& maximum, const XMaterial& material);
// The flat rectangle z = 0 from (x0, y0) to (x1, y1), facing up (-z), with
// the texture coordinates 0 to `repeat`.
XModel Plate(float x0, float y0, float x1, float y1, float repeat, const XMaterial& material);
// A vase of `segments` around and `rings` up, height `height`, closed at
// the bottom and the top: 2 x segments x (rings + 1) faces.
XModel Vase(int segments, int rings, float height, const XMaterial& material);

// Writes the text into the folder's "QVSets/Meshes" (made as needed).
bool WriteMesh(const std::string& folder, const std::string& name, const std::string& text);
// Writes the bytes into the folder's "QVSets/Textures" (made as needed).
bool WriteTexture(const std::string& folder, const std::string& name, const std::vector<unsigned char>& bytes);

}  // namespace scene
