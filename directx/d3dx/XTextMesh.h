// The reader of DirectX .x meshes in text form: one frame holding one mesh
// with positions, and optionally normals (one per vertex, in vertex order),
// texture coordinates and a material list with texture file names.
//
// The reader works line by line: each vertex, face and material number
// stands on a line of its own. A line that yields some but not all of the
// numbers of a vertex, face or material field marks the result as failed
// and reading goes on; a line that yields none is skipped.
//
// The mesh comes out empty when the header is not that of a version 3.3
// text file with 32-bit floats, when the frame's first content is not the
// mesh, and when the text breaks the reader's limits: it ends while a
// count, number or token is awaited, a count is negative or larger than the
// lines left, a face's vertex, a normal face's normal or a face's material
// is out of range, or more faces are given materials than there are.
// Normals or texture coordinates beyond the vertex count are read and
// dropped; a texture name keeps its first 127 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Direct3DTypes.h"

namespace Vexilon {

// The mesh's fixed vertex layout: D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1.
struct XMeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(XMeshVertex) == 32);
inline constexpr uint32_t kXMeshFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

struct XMeshMaterial {
  D3DMATERIAL8 material{};
  std::optional<std::string> textureName;
};

struct XMeshContents {
  std::vector<XMeshVertex> vertices;  // what a vertex leaves unread is 0
  std::vector<uint16_t> indices;      // three per face
  std::vector<XMeshMaterial> materials;
  // Per material: the three indices of each of its faces, in face order.
  std::vector<std::vector<uint16_t>> subsets;
  // False when a line yielded only part of its numbers, or when the header
  // was refused.
  bool parsedCleanly = true;

  size_t FaceCount() const { return indices.size() / 3; }
};

inline constexpr size_t kXMeshMaxTextureName = 127;

XMeshContents ParseXTextMesh(const unsigned char* data, size_t size);

}  // namespace Vexilon
