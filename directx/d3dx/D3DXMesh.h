// The D3DX mesh interfaces and records, in the published slot order.
#pragma once

#include "D3DXMath.h"
#include "Direct3DTypes.h"
#include "DirectXResults.h"
#include "VxnDirect3DXBuffer.h"
#include "WinCOM.h"

namespace Vexilon {

class IDirect3DDevice8;
class IDirect3DVertexBuffer8;
class IDirect3DIndexBuffer8;
class ID3DXMesh;
struct D3DXATTRIBUTERANGE;

// One material of a mesh: its Direct3D material and texture file name (null
// without one). The name pointer takes 64 bits where the published record
// has 32: the record is 80 bytes, not 72.
struct D3DXMATERIAL {
  D3DMATERIAL8 MatD3D;
  char* pTextureFilename;
};
static_assert(sizeof(D3DXMATERIAL) == 80);

class ID3DXBaseMesh : public Wyndle::IUnknown {
 public:
  virtual HRESULT DrawSubset(DWORD attributeId) = 0;
  virtual DWORD GetNumFaces() = 0;
  virtual DWORD GetNumVertices() = 0;
  virtual DWORD GetFVF() = 0;
  virtual HRESULT GetDeclaration(DWORD* declaration) = 0;
  virtual DWORD GetOptions() = 0;
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice8* device, ID3DXMesh** mesh) = 0;
  virtual HRESULT CloneMesh(DWORD options, const DWORD* declaration, IDirect3DDevice8* device, ID3DXMesh** mesh) = 0;
  virtual HRESULT GetVertexBuffer(IDirect3DVertexBuffer8** buffer) = 0;
  virtual HRESULT GetIndexBuffer(IDirect3DIndexBuffer8** buffer) = 0;
  virtual HRESULT LockVertexBuffer(DWORD flags, BYTE** data) = 0;
  virtual HRESULT UnlockVertexBuffer() = 0;
  virtual HRESULT LockIndexBuffer(DWORD flags, BYTE** data) = 0;
  virtual HRESULT UnlockIndexBuffer() = 0;
  virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* tableSize) = 0;
  virtual HRESULT ConvertPointRepsToAdjacency(const DWORD* pointReps, DWORD* adjacency) = 0;
  virtual HRESULT ConvertAdjacencyToPointReps(const DWORD* adjacency, DWORD* pointReps) = 0;
  virtual HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency) = 0;
};

class ID3DXMesh : public ID3DXBaseMesh {
 public:
  virtual HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
  virtual HRESULT UnlockAttributeBuffer() = 0;
  virtual HRESULT Optimize(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                           ID3DXBuffer** vertexRemap, ID3DXMesh** optimisedMesh) = 0;
  virtual HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                  ID3DXBuffer** vertexRemap) = 0;
};

// Tests the ray against every face of the layer's mesh in order, taking a
// face's corners as first, third, second index, and stops at the first face
// hit (not the nearest). On a hit the face index, the barycentric u and v
// and the distance along the direction are written where asked for; on a
// miss the hit flag is FALSE and they are left alone. A mesh of any other
// kind, or a null mesh, ray or hit flag: D3DERR_INVALIDCALL.
HRESULT D3DXIntersect(ID3DXBaseMesh* mesh, const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection,
                      BOOL* hit, DWORD* faceIndex, float* u, float* v, float* distance);

}  // namespace Vexilon
