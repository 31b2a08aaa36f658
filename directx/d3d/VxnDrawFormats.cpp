#include "VxnDrawFormats.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace Vexilon {

namespace {

constexpr VxnVertexLayout kLayouts[] = {
    {0x002, 12, -1, -1, -1, -1}, {0x012, 24, 12, -1, -1, -1}, {0x042, 16, -1, 12, -1, -1},
    {0x044, 20, -1, 16, -1, -1}, {0x102, 20, -1, -1, -1, 12}, {0x104, 24, -1, -1, -1, 16},
    {0x112, 32, 12, -1, -1, 24}, {0x142, 24, -1, 12, -1, 16}, {0x144, 28, -1, 16, -1, 20},
    {0x152, 36, 12, 24, -1, 28}, {0x1C4, 32, -1, 16, 20, 24}, {0x212, 40, 12, -1, -1, 24},
    {0x242, 32, -1, 12, -1, 16}, {0x244, 36, -1, 16, -1, 20}, {0x252, 44, 12, 24, -1, 28},
    {0x2C4, 40, -1, 16, 20, 24}, {0x312, 48, 12, -1, -1, 24}, {0x342, 40, -1, 12, -1, 16},
    {0x352, 52, 12, 24, -1, 28}, {0x412, 56, 12, -1, -1, 24},
};

using Formats = std::initializer_list<DWORD>;

// The formats of each primitive type (point list … triangle fan) per path.
const Formats kNonIndexed[6] = {
    {0x042},
    {0x042, 0x044, 0x142, 0x1C4},
    {0x142},
    {0x002, 0x042, 0x044, 0x102, 0x104, 0x112, 0x142, 0x144, 0x244},
    {0x012, 0x042, 0x044, 0x104, 0x112, 0x142, 0x144, 0x242, 0x244},
    {0x002, 0x042, 0x044, 0x104, 0x142, 0x144, 0x242, 0x244},
};
const Formats kIndexedFromMemory[6] = {
    {}, {0x1C4}, {}, {0x104, 0x142, 0x144, 0x152, 0x1C4, 0x2C4}, {0x112}, {0x142},
};
const Formats kIndexedFromBuffer[6] = {
    {},
    {0x112, 0x142, 0x144, 0x1C4, 0x212, 0x242},
    {},
    {0x002, 0x042, 0x044, 0x112, 0x142, 0x144, 0x152, 0x1C4, 0x212, 0x242, 0x244, 0x252, 0x2C4, 0x312, 0x342, 0x352,
     0x412},
    {0x112, 0x1C4, 0x252, 0x312, 0x352, 0x412},
    {},
};

bool KnownType(D3DPRIMITIVETYPE type) { return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN; }

const Formats& PathFormats(VxnDrawPath path, D3DPRIMITIVETYPE type) {
  const Formats* table = path == VxnDrawPath::kNonIndexed          ? kNonIndexed
                         : path == VxnDrawPath::kIndexedFromMemory ? kIndexedFromMemory
                                                                   : kIndexedFromBuffer;
  return table[type - 1];
}

constexpr unsigned long kMaxIndexedVertex = std::numeric_limits<uint16_t>::max();

unsigned long AlignedTo16(unsigned long size) { return (size + 15) & ~15ul; }

// Every caller index, rebased, names one of the draw's vertices; answers one
// past the highest vertex named.
bool CheckIndices(const VxnDrawVertices& draw, long long rebase, unsigned long& end) {
  end = 0;
  for (unsigned long i = 0; i < draw.indexCount; ++i) {
    const long long vertex = rebase + draw.indices[i];
    if (vertex < 0 || static_cast<unsigned long long>(vertex) >= draw.vertexCount) return false;
    end = std::max(end, static_cast<unsigned long>(vertex) + 1);
  }
  return true;
}

unsigned long MarkUsedVertices(const VxnDrawVertices& draw, long long rebase, bool* flags) {
  std::fill_n(flags, draw.vertexCount, false);
  unsigned long marked = 0;
  for (unsigned long i = 0; i < draw.indexCount; ++i) {
    bool& flag = flags[rebase + draw.indices[i]];
    if (!flag) ++marked;
    flag = true;
  }
  return marked;
}

void WriteIndices(const VxnDrawVertices& draw, long long rebase, uint16_t* out) {
  for (unsigned long i = 0; i < draw.indexCount; ++i) {
    const long long value = draw.indices != nullptr ? rebase + draw.indices[i] : static_cast<long long>(i);
    out[i] = static_cast<uint16_t>(value);
  }
}

}  // namespace

const VxnVertexLayout* FindVertexLayout(DWORD fvf) {
  for (const VxnVertexLayout& layout : kLayouts)
    if (layout.fvf == fvf) return &layout;
  return nullptr;
}

bool IsPreTransformed(DWORD fvf) { return (fvf & 0xE) == 0x004; }

bool DrawPathAccepts(VxnDrawPath path, D3DPRIMITIVETYPE type, DWORD fvf) {
  if (!KnownType(type)) return false;
  const Formats& formats = PathFormats(path, type);
  return std::find(formats.begin(), formats.end(), fvf) != formats.end();
}

const char* UnimplementedDrawMessage(VxnDrawPath path, D3DPRIMITIVETYPE type) {
  if (!KnownType(type) || PathFormats(path, type).size() != 0) return nullptr;
  if (path == VxnDrawPath::kIndexedFromMemory)
    return type == D3DPT_POINTLIST ? "VxnDirect3DDevice8::DrawIndexedPointList not implemented"
                                   : "VxnDirect3DDevice8::DrawIndexedLineStrip not implemented";
  if (path == VxnDrawPath::kIndexedFromBuffer) {
    if (type == D3DPT_POINTLIST) return "VxnDirect3DDevice8::DrawIndexedVBPointList not implemented";
    if (type == D3DPT_LINESTRIP) return "VxnDirect3DDevice8::DrawIndexedVBLineStrip not implemented";
    return "VxnDirect3DDevice8::DrawIndexedVBTriFan not implemented";
  }
  return nullptr;
}

uint64_t VertexCountForPrimitives(D3DPRIMITIVETYPE type, uint64_t primitiveCount) {
  switch (type) {
    case D3DPT_POINTLIST: return primitiveCount;
    case D3DPT_LINELIST: return 2 * primitiveCount;
    case D3DPT_LINESTRIP: return primitiveCount + 1;
    case D3DPT_TRIANGLELIST: return 3 * primitiveCount;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitiveCount + 2;
    default: return 0;
  }
}

GLenum GLModeOfPrimitive(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_POINTS;
  }
}

unsigned long CalcVertexSize(unsigned long fvf) {
  static constexpr unsigned long kPositionSizes[8] = {0, 12, 16, 16, 20, 24, 28, 32};
  const unsigned long position = kPositionSizes[(fvf & 0xE) >> 1];
  if (position == 0) return 0;
  unsigned long size = position;
  if ((fvf & 0x10) != 0) size += 12;
  for (const unsigned long bit : {0x20ul, 0x40ul, 0x80ul})
    if ((fvf & bit) != 0) size += 4;
  return size + 8 * TextureSetCount(static_cast<DWORD>(fvf));
}

void ConvertWToInverseW(unsigned long count, const bool* used, float* positions, unsigned long stride) {
  auto* vertex = reinterpret_cast<uint8_t*>(positions);
  for (unsigned long i = 0; i < count; ++i, vertex += stride) {
    if (used != nullptr && !used[i]) continue;
    float xyzw[4];
    std::memcpy(xyzw, vertex, sizeof xyzw);
    if (xyzw[3] <= 0) xyzw[3] = 1;
    if (xyzw[3] != 1) {
      const float w = 1 / xyzw[3];
      xyzw[0] *= w;
      xyzw[1] *= w;
      xyzw[2] *= w;
      xyzw[3] = w;
    }
    std::memcpy(vertex, xyzw, sizeof xyzw);
  }
}

bool AnyTranslucentColour(unsigned long count, const bool* used, const void* colours, unsigned long stride) {
  const auto* colour = static_cast<const uint8_t*>(colours);
  for (unsigned long i = 0; i < count; ++i, colour += stride)
    if ((used == nullptr || used[i]) && colour[3] < 255) return true;
  return false;
}

GLint ColourArraySize(VxnColourFormat format) { return format == kVxnColourRGBA ? 4 : GL_BGRA; }

bool PrepareDrawVertices(VxnDrawVertices& draw, DWORD fvf, unsigned long baseVertexIndex, bool preserve,
                         bool monitor, CMemBuffer& scratch, VxnVertexUsage* usage) {
  const unsigned long formatSize = CalcVertexSize(fvf);
  if (draw.stride == 0) draw.stride = formatSize;
  // A stride shorter than the format would read past the last vertex.
  if (draw.stride == 0 || draw.stride < formatSize || draw.vertexCount == 0 || draw.vertices == nullptr) return false;
  const bool callerIndices = draw.indices != nullptr;
  if (callerIndices && draw.indexCount == 0) return false;
  const long long rebase = static_cast<long long>(baseVertexIndex) - static_cast<long long>(draw.startVertex);
  unsigned long end = draw.vertexCount;
  if (callerIndices && !CheckIndices(draw, rebase, end)) return false;
  // Made indices count from the draw's first vertex.
  if (!callerIndices && draw.indexCount > kMaxIndexedVertex + 1) return false;

  const bool keepFlags = monitor && callerIndices;
  const unsigned long flagBytes = keepFlags ? AlignedTo16(draw.vertexCount) : 0;
  const unsigned long copyBytes = preserve ? AlignedTo16(end * draw.stride) : 0;
  const bool copyIndices = draw.indexCount != 0 && (!callerIndices || rebase != 0);
  const unsigned long indexBytes = copyIndices ? draw.indexCount * sizeof(uint16_t) : 0;
  if (!scratch.GrowBufferToSize(flagBytes + copyBytes + indexBytes + 16, false)) return false;
  auto* memory = static_cast<uint8_t*>(scratch.GetBufferData());

  draw.used = nullptr;
  if (keepFlags) {
    auto* flags = reinterpret_cast<bool*>(memory);
    const unsigned long marked = MarkUsedVertices(draw, rebase, flags);
    if (usage != nullptr) *usage = VxnVertexUsage{marked, draw.vertexCount};
    if (marked != draw.vertexCount) draw.used = flags;
  }
  if (copyIndices) {
    auto* indices = reinterpret_cast<uint16_t*>(memory + flagBytes + copyBytes);
    WriteIndices(draw, rebase, indices);
    draw.indices = indices;
  }
  // From here on the vertex data starts at the draw's first vertex.
  uint8_t* first = static_cast<uint8_t*>(draw.vertices) + draw.startVertex * draw.stride;
  draw.startVertex = 0;
  if (preserve) {
    uint8_t* copy = memory + flagBytes;
    std::memcpy(copy, first, end * draw.stride);
    first = copy;
    draw.vertexCount = end;
  }
  draw.vertices = first;
  return true;
}

}  // namespace Vexilon
