#include "VxnDirect3DBuffer8.h"

#include "Direct3DTypes.h"

namespace Vexilon {
namespace {

// The flexible vertex format's reserved bit and texture-set size codes.
constexpr DWORD kFVFReserved0 = 0x001;
constexpr int kFVFTexSizeShift = 16;

// Coordinates of a texture set by its 2-bit size code.
constexpr unsigned long kTextureCoordsBySizeCode[4] = {2, 3, 4, 1};

}  // namespace

VxnDirect3DVertexBuffer8::VxnDirect3DVertexBuffer8(VxnDirect3DDevice8* device, UINT length,
                                                   const D3DVERTEXBUFFER_DESC& description)
    : VxnDirect3DBuffer8(device, length, description) {
  AdjustBufferToDesc();
}

// Offsets count bytes from the start of a vertex; the point size takes no
// room in this layout. The stride is set when the buffer becomes a stream.
void VxnDirect3DVertexBuffer8::AdjustBufferToDesc() {
  COpenGLBufferObject* buffer = GetBufferObject();
  const DWORD fvf = GetDescription().FVF;
  if (buffer == nullptr || fvf == 0 || (fvf & kFVFReserved0) != 0) return;
  unsigned long offset = 0;
  const unsigned long positionCoords = (fvf & D3DFVF_XYZRHW) != 0 ? 4 : (fvf & D3DFVF_XYZ) != 0 ? 3 : 0;
  buffer->SetNumberOfVertexCoords(positionCoords);
  buffer->SetVertexCoordOffset(0);
  offset += positionCoords * 4;
  buffer->SetHasNormals((fvf & D3DFVF_NORMAL) != 0);
  if (buffer->HasNormals()) {
    buffer->SetNormalsOffset(offset);
    offset += 12;
  }
  buffer->SetHasPrimaryColor((fvf & D3DFVF_DIFFUSE) != 0);
  if (buffer->HasPrimaryColor()) {
    buffer->SetPrimaryColorOffset(offset);
    offset += 4;
  }
  buffer->SetHasSecondaryColor((fvf & D3DFVF_SPECULAR) != 0);
  if (buffer->HasSecondaryColor()) {
    buffer->SetSecondaryColorOffset(offset);
    offset += 4;
  }
  const unsigned long sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  for (unsigned long set = 0; set < sets; ++set) {
    const unsigned long coords = kTextureCoordsBySizeCode[(fvf >> (kFVFTexSizeShift + 2 * set)) & 3];
    buffer->SetTextureCoordNumber(set, coords);
    buffer->SetTextureCoordOffset(set, offset);
    offset += coords * 4;
  }
  buffer->SetNumberOfTextureCoordSets(sets);
}

}  // namespace Vexilon
