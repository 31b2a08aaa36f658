#include "VxnDirect3DMesh8.h"

#include <cstring>

namespace Vexilon {

VxnDirect3DMesh8::VxnDirect3DMesh8(const unsigned char* data, unsigned long size, unsigned long options)
    : mOptions(options), mContents(ParseXTextMesh(data, size)) {
  BuildMaterialBuffer();
}

VxnDirect3DMesh8::~VxnDirect3DMesh8() {
  if (mMaterials != nullptr) mMaterials->Release();
}

// The names go one after another into the name memory, each with its NUL;
// the records point at them once the memory has stopped growing.
void VxnDirect3DMesh8::BuildMaterialBuffer() {
  const size_t count = mContents.materials.size();
  if (count == 0) return;
  mMaterials = new VxnDirect3DXBuffer8(count * sizeof(D3DXMATERIAL));
  mMaterials->AddRef();
  auto* records = static_cast<D3DXMATERIAL*>(mMaterials->GetBufferPointer());
  if (records == nullptr) return;
  std::vector<long> nameOffsets(count, -1);
  unsigned long namesSize = 0;
  for (size_t k = 0; k < count; ++k) {
    const XMeshMaterial& material = mContents.materials[k];
    records[k].MatD3D = material.material;
    if (!material.textureName) continue;
    const std::string& name = *material.textureName;
    if (mNames.AddToBuffer(static_cast<unsigned long>(name.size() + 1), name.c_str()) == nullptr) continue;
    nameOffsets[k] = static_cast<long>(namesSize);
    namesSize = mNames.GetBufferSize();
  }
  for (size_t k = 0; k < count; ++k) {
    if (nameOffsets[k] < 0) continue;
    records[k].pTextureFilename = static_cast<char*>(mNames.GetBufferData(static_cast<unsigned long>(nameOffsets[k])));
  }
}

HRESULT VxnDirect3DMesh8::QueryInterface(const Wyndle::_GUID&, void** object) {
  if (object != nullptr) *object = nullptr;
  return kResultNoInterface;
}

// Without a device there is nothing to draw through.
HRESULT VxnDirect3DMesh8::DrawSubset(DWORD) { return D3DERR_INVALIDCALL; }

HRESULT VxnDirect3DMesh8::GetDevice(IDirect3DDevice8**) { return D3DERR_INVALIDCALL; }
HRESULT VxnDirect3DMesh8::GetVertexBuffer(IDirect3DVertexBuffer8**) { return D3DERR_INVALIDCALL; }
HRESULT VxnDirect3DMesh8::GetIndexBuffer(IDirect3DIndexBuffer8**) { return D3DERR_INVALIDCALL; }

HRESULT VxnDirect3DMesh8::LockVertexBuffer(DWORD, BYTE** data) {
  if (data == nullptr || mContents.vertices.empty()) return D3DERR_INVALIDCALL;
  *data = reinterpret_cast<BYTE*>(mContents.vertices.data());
  return D3D_OK;
}

HRESULT VxnDirect3DMesh8::LockIndexBuffer(DWORD, BYTE** data) {
  if (data == nullptr || mContents.indices.empty()) return D3DERR_INVALIDCALL;
  *data = reinterpret_cast<BYTE*>(mContents.indices.data());
  return D3D_OK;
}

const std::vector<uint16_t>& VxnDirect3DMesh8::GetSubsetIndices(DWORD attributeId) const {
  static const std::vector<uint16_t> kNone;
  return attributeId < mContents.subsets.size() ? mContents.subsets[attributeId] : kNone;
}

HRESULT VxnDirect3DMesh8::GetDeclaration(DWORD*) { return D3DERR_INVALIDCALL; }
HRESULT VxnDirect3DMesh8::CloneMeshFVF(DWORD, DWORD, IDirect3DDevice8*, ID3DXMesh**) { return D3DERR_INVALIDCALL; }
HRESULT VxnDirect3DMesh8::CloneMesh(DWORD, const DWORD*, IDirect3DDevice8*, ID3DXMesh**) {
  return D3DERR_INVALIDCALL;
}
HRESULT VxnDirect3DMesh8::GetAttributeTable(D3DXATTRIBUTERANGE*, DWORD*) { return D3DERR_INVALIDCALL; }
HRESULT VxnDirect3DMesh8::ConvertPointRepsToAdjacency(const DWORD*, DWORD*) { return D3DERR_INVALIDCALL; }
HRESULT VxnDirect3DMesh8::ConvertAdjacencyToPointReps(const DWORD*, DWORD*) { return D3DERR_INVALIDCALL; }
HRESULT VxnDirect3DMesh8::GenerateAdjacency(float, DWORD*) { return D3DERR_INVALIDCALL; }
HRESULT VxnDirect3DMesh8::LockAttributeBuffer(DWORD, DWORD**) { return D3DERR_INVALIDCALL; }
HRESULT VxnDirect3DMesh8::UnlockAttributeBuffer() { return D3DERR_INVALIDCALL; }
HRESULT VxnDirect3DMesh8::Optimize(DWORD, const DWORD*, DWORD*, DWORD*, ID3DXBuffer**, ID3DXMesh**) {
  return D3DERR_INVALIDCALL;
}
HRESULT VxnDirect3DMesh8::OptimizeInplace(DWORD, const DWORD*, DWORD*, DWORD*, ID3DXBuffer**) {
  return D3DERR_INVALIDCALL;
}

}  // namespace Vexilon
