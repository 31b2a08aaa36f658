// The mesh of a DirectX .x text file held in memory: its vertices in the
// fixed layout of XMeshVertex (FVF 0x112), all faces as 16-bit index
// triples, and per material the faces of that material, with a D3DX buffer
// of the materials whose texture names point into the mesh's own name
// memory (valid while the mesh lives).
//
// Made for a Direct3D device, the mesh holds the device and keeps its
// geometry in the device's buffers: one vertex buffer, one index buffer of
// all faces and one per material, which the locks hand out and DrawSubset
// draws from. Made without a device, it keeps the parsed geometry in its own
// memory, which the locks hand out, and draws nothing. The services a D3DX
// mesh has beyond these are refused with D3DERR_INVALIDCALL.
#pragma once

#include <vector>

#include "CMemBuffer.h"
#include "D3D8DeviceInterface.h"
#include "D3DXMesh.h"
#include "XTextMesh.h"

namespace Vexilon {

class VxnDirect3DDevice8;

class VxnDirect3DMesh8 final : public ID3DXMesh {
 public:
  // Reads the text (an empty or partial mesh when it does not match); the
  // device, when given, is held and given the geometry.
  VxnDirect3DMesh8(const unsigned char* data, unsigned long size, unsigned long options,
                   VxnDirect3DDevice8* device = nullptr);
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
  // Null data, or a mesh without vertices (faces): D3DERR_INVALIDCALL. On
  // the device's buffers the lock is the buffer's, of the whole buffer.
  HRESULT LockVertexBuffer(DWORD flags, BYTE** data) override;
  HRESULT UnlockVertexBuffer() override;
  HRESULT LockIndexBuffer(DWORD flags, BYTE** data) override;
  HRESULT UnlockIndexBuffer() override;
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
  // The faces of one material in an index buffer of the device.
  struct Subset {
    DWORD faceCount = 0;
    IDirect3DIndexBuffer8* indices = nullptr;
  };

  void BuildMaterialBuffer();
  // Copies the parsed geometry into new buffers of the device; a buffer the
  // device does not make stays null.
  void BuildDeviceBuffers();
  IDirect3DIndexBuffer8* NewIndexBuffer(const std::vector<uint16_t>& indices, size_t faceCapacity);

  VxnDirect3DDevice8* mDevice = nullptr;
  IDirect3DVertexBuffer8* mVertexBuffer = nullptr;
  IDirect3DIndexBuffer8* mIndexBuffer = nullptr;
  std::vector<Subset> mSubsets;
  unsigned long mOptions;
  XMeshContents mContents;
  VxnDirect3DXBuffer8* mMaterials = nullptr;
  CMemBuffer mNames;
};

}  // namespace Vexilon
