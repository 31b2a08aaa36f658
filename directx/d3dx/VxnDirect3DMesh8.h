// The mesh of a DirectX .x text file held in memory: its vertices in the
// fixed layout of XMeshVertex (FVF 0x112), all faces as 16-bit index
// triples, and per material the faces of that material, with a D3DX buffer
// of the materials whose texture names point into the mesh's own name
// memory (valid while the mesh lives).
//
// The geometry lives in the mesh's own memory: the mesh is made without a
// Direct3D device, so it has no device, vertex buffer or index buffer to
// hand out and draws nothing; locking gives its memory. The services a
// D3DX mesh has beyond these are refused with D3DERR_INVALIDCALL.
#pragma once

#include <vector>

#include "CMemBuffer.h"
#include "D3DXMesh.h"
#include "XTextMesh.h"

namespace Vexilon {

class VxnDirect3DMesh8 final : public ID3DXMesh {
 public:
  // Reads the text (an empty or partial mesh when it does not match).
  VxnDirect3DMesh8(const unsigned char* data, unsigned long size, unsigned long options);
  ~VxnDirect3DMesh8() override;

  HRESULT QueryInterface(const Wyndle::_GUID& interfaceId, void** object) override;

  HRESULT DrawSubset(DWORD attributeId) override;
  DWORD GetNumFaces() override { return static_cast<DWORD>(mContents.FaceCount()); }
  DWORD GetNumVertices() override { return static_cast<DWORD>(mContents.vertices.size()); }
  DWORD GetFVF() override { return kXMeshFVF; }
  HRESULT GetDeclaration(DWORD* declaration) override;
  DWORD GetOptions() override { return mOptions; }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice8* device, ID3DXMesh** mesh) override;
  HRESULT CloneMesh(DWORD options, const DWORD* declaration, IDirect3DDevice8* device, ID3DXMesh** mesh) override;
  HRESULT GetVertexBuffer(IDirect3DVertexBuffer8** buffer) override;
  HRESULT GetIndexBuffer(IDirect3DIndexBuffer8** buffer) override;
  // Null data, or a mesh without vertices (faces): D3DERR_INVALIDCALL.
  HRESULT LockVertexBuffer(DWORD flags, BYTE** data) override;
  HRESULT UnlockVertexBuffer() override { return D3D_OK; }
  HRESULT LockIndexBuffer(DWORD flags, BYTE** data) override;
  HRESULT UnlockIndexBuffer() override { return D3D_OK; }
  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* tableSize) override;
  HRESULT ConvertPointRepsToAdjacency(const DWORD* pointReps, DWORD* adjacency) override;
  HRESULT ConvertAdjacencyToPointReps(const DWORD* adjacency, DWORD* pointReps) override;
  HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency) override;
  HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) override;
  HRESULT UnlockAttributeBuffer() override;
  HRESULT Optimize(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                   ID3DXBuffer** vertexRemap, ID3DXMesh** optimisedMesh) override;
  HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                          ID3DXBuffer** vertexRemap) override;

  // The materials as D3DXMATERIAL records, or null without materials.
  ID3DXBuffer* GetMaterialBuffer() const { return mMaterials; }
  DWORD GetMaterialCount() const { return static_cast<DWORD>(mContents.materials.size()); }
  // Floats per vertex.
  static constexpr DWORD GetVertexSize() { return sizeof(XMeshVertex) / sizeof(float); }
  // The three indices of each face of the material, in face order; empty
  // beyond the material count.
  const std::vector<uint16_t>& GetSubsetIndices(DWORD attributeId) const;
  // Whether every line read yielded all its numbers.
  bool ParsedCleanly() const { return mContents.parsedCleanly; }

 private:
  void BuildMaterialBuffer();

  unsigned long mOptions;
  XMeshContents mContents;
  VxnDirect3DXBuffer8* mMaterials = nullptr;
  CMemBuffer mNames;
};

}  // namespace Vexilon
