// What the draw calls know of vertex data before any GL call: the record of
// one draw, the vertex formats each draw path takes with their attribute
// offsets, vertex sizes, vertex counts of primitive counts, and the
// processor-side preparation of vertices and 16-bit indices (a private copy,
// rebased indices, used-vertex flags, checked index ranges).
#pragma once

#include <cstdint>

#include "CMemBuffer.h"
#include "OpenGL.h"
#include "WinTypes.h"

namespace Vexilon {

using D3DPRIMITIVETYPE = uint32_t;
enum : D3DPRIMITIVETYPE {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

// The client arrays (and program outputs) a draw enabled.
enum : uint32_t {
  kVSPosition = 0x1,
  kVSNormal = 0x2,
  kVSColour = 0x4,
  kVSTextureCoord = 0x8,
  kVSFogCoordinate = 0x10,
  kVSSecondaryColour = 0x20,
};

// How the game stores vertex colours: 0 red, green, blue, alpha bytes; 1 a
// native ARGB word; 2 a little-endian ARGB word (blue, green, red, alpha).
enum VxnColourFormat : uint32_t {
  kVxnColourRGBA = 0,
  kVxnColourNativeARGB = 1,
  kVxnColourLittleEndianARGB = 2,
};

// One draw. The pointers are the draw's own (the game's memory or the
// device's private copy); start vertex counts whole vertices from the data.
struct D3DPrimitive {
  uint32_t primitiveType = 0;
  uint32_t glMode = 0;
  uint32_t vertexCount = 0;
  const void* vertexData = nullptr;
  uint32_t fvf = 0;
  uint32_t stride = 0;
  const bool* used = nullptr;
  uint32_t indexCount = 0;
  const uint16_t* indices = nullptr;
  uint32_t startVertex = 0;
};

// A vertex format the draw paths know: its size and the byte offsets of its
// attributes (-1 for none).
struct VxnVertexLayout {
  uint32_t fvf;
  uint32_t size;
  int normal;
  int diffuse;
  int specular;
  int texture;
};

enum class VxnDrawPath { kNonIndexed, kIndexedFromMemory, kIndexedFromBuffer };

// Null for a format no draw path takes.
const VxnVertexLayout* FindVertexLayout(DWORD fvf);
// Screen-space positions (x, y, z, 1/w).
bool IsPreTransformed(DWORD fvf);
// Whether the path draws the primitive type in that format.
bool DrawPathAccepts(VxnDrawPath path, D3DPRIMITIVETYPE type, DWORD fvf);
// The report of a path that draws no format of the type; null for the
// others.
const char* UnimplementedDrawMessage(VxnDrawPath path, D3DPRIMITIVETYPE type);
inline constexpr const char* kUnsupportedVertexTypeMessage = "Unsupported vertex type";

// Vertices (or indices) that n primitives of the type take; 0 for unknown
// types. 64 bits, so no count wraps.
uint64_t VertexCountForPrimitives(D3DPRIMITIVETYPE type, uint64_t primitiveCount);
// GL_POINTS … GL_TRIANGLE_FAN; 0 for unknown types.
GLenum GLModeOfPrimitive(D3DPRIMITIVETYPE type);
// Bytes of one vertex: position, normal, point size, colours and two
// floats per texture set.
unsigned long CalcVertexSize(unsigned long fvf);
inline unsigned TextureSetCount(DWORD fvf) { return (fvf >> 8) & 0xF; }

// Four-float positions become (x·w, y·w, z·w, w) with w = 1/rhw, so GL
// interpolates perspective-correctly; rhw ≤ 0 reads as 1. Every vertex, or
// those whose flag is set.
void ConvertWToInverseW(unsigned long count, const bool* used, float* positions, unsigned long stride);
// Whether any colour's alpha (the fourth byte in every stored order) is
// below 255.
bool AnyTranslucentColour(unsigned long count, const bool* used, const void* colours, unsigned long stride);
// The size argument of glColorPointer for colours stored in the format:
// ARGB words lie in memory as blue, green, red, alpha on this host.
GLint ColourArraySize(VxnColourFormat format);

// Vertices and indices of one draw, as the device prepares them.
struct VxnDrawVertices {
  unsigned long stride = 0;
  const bool* used = nullptr;
  unsigned long vertexCount = 0;
  unsigned long startVertex = 0;
  void* vertices = nullptr;
  unsigned long indexCount = 0;
  const uint16_t* indices = nullptr;
};

struct VxnVertexUsage {
  unsigned long used = 0;
  unsigned long total = 0;
};

// Brings the draw's vertices and indices into the form the GL draw reads,
// in the scratch memory (flags, then the vertex copy, then the indices).
// Afterwards the vertices start at the draw's first vertex (start vertex
// 0): a zero stride becomes the format's size; without caller indices the
// indices 0 … count − 1 are made; caller indices are rebased by base −
// start vertex and each must name one of the draw's vertices; with
// `preserve` the vertices (up to the last one used) are copied, so
// conversions never touch the game's memory. Used flags are kept only with
// `monitor`.
// False when the draw must be skipped: no vertex size, an index outside the
// draw's vertices, indices that 16 bits cannot hold, no memory.
bool PrepareDrawVertices(VxnDrawVertices& draw, DWORD fvf, unsigned long baseVertexIndex, bool preserve,
                         bool monitor, CMemBuffer& scratch, VxnVertexUsage* usage);

}  // namespace Vexilon
