/*
 * Parses a .x text into memory, builds a material list from it and, with a device, copies the
 * geometry into device buffers that are then locked, handed out and drawn. The parsed contents
 * stay for the life of the mesh, since the counts, the subset indices and the locks without a
 * device read them. Subsets are numbered like the materials, so an attribute id picks both. A
 * device buffer that could not be made or filled is null, and the methods that hand out or lock it
 * refuse the call.
 */
#include "VxnDirect3DMesh8.h"

#include <cstring>

#include "VxnDirect3DDevice8.h"

namespace Vexilon {
namespace {

constexpr D3DPRIMITIVETYPE kTriangleList = 4;
constexpr UINT kIndicesPerFace = 3;

// Nulls the caller's pointer as well, so a second call does nothing and a failed buffer reads as
// absent.
template <class Buffer>
void ReleaseIfHeld(Buffer*& buffer) {
  if (buffer != nullptr) buffer->Release();
  buffer = nullptr;
}

// Fills the locked buffer with the bytes; false when it does not lock.
template <class Buffer>
bool FillBuffer(Buffer* buffer, const void* bytes, size_t size) {
  BYTE* data = nullptr;
  // Offset 0 with size 0 locks the whole buffer in Direct3D 8.
  if (buffer->Lock(0, 0, &data, 0) != D3D_OK || data == nullptr) return false;
  // A material without faces comes here with size 0, and the data pointer of an empty vector may
  // be null, which memcpy must not be given.
  if (size != 0) std::memcpy(data, bytes, size);
  return buffer->Unlock() == D3D_OK;
}

}  // namespace

VxnDirect3DMesh8::VxnDirect3DMesh8(const unsigned char* data, unsigned long size, unsigned long options,
                                   VxnDirect3DDevice8* device)
    : mDevice(device), mOptions(options), mContents(ParseXTextMesh(data, size)) {
  // Comes before the device test because the material list is also offered by a mesh without a
  // device.
  BuildMaterialBuffer();
  if (mDevice == nullptr) return;
  mDevice->AddRef();
  BuildDeviceBuffers();
}

// The buffers go before the device that made them. The texture names are freed with mNames, even
// if a caller still holds a reference to the material buffer.
VxnDirect3DMesh8::~VxnDirect3DMesh8() {
  ReleaseIfHeld(mVertexBuffer);
  ReleaseIfHeld(mIndexBuffer);
  for (Subset& subset : mSubsets) ReleaseIfHeld(subset.indices);
  if (mMaterials != nullptr) mMaterials->Release();
  if (mDevice != nullptr) mDevice->Release();
}

// An empty mesh gets no buffers. Each material's buffer has room for every
// face of the mesh.
void VxnDirect3DMesh8::BuildDeviceBuffers() {
  const auto& vertices = mContents.vertices;
  if (vertices.empty()) return;
  const auto vertexBytes = static_cast<UINT>(vertices.size() * sizeof(XMeshVertex));
  IDirect3DVertexBuffer8* vertexBuffer = nullptr;
  if (mDevice->CreateVertexBuffer(vertexBytes, 0, 0, D3DPOOL_DEFAULT, &vertexBuffer) == D3D_OK) {
    mVertexBuffer = vertexBuffer;
    if (!FillBuffer(mVertexBuffer, vertices.data(), vertexBytes)) ReleaseIfHeld(mVertexBuffer);
  }
  const size_t faces = mContents.FaceCount();
  if (faces == 0) return;
  // Index buffers are made even when the vertex buffer failed; DrawSubset tests for the vertex
  // buffer itself.
  mIndexBuffer = NewIndexBuffer(mContents.indices, faces);
  // An entry is added even when its buffer is null, which keeps a subset's position equal to its
  // material number. Twelve indices give a face count of 4.
  for (const std::vector<uint16_t>& subsetIndices : mContents.subsets)
    mSubsets.push_back({static_cast<DWORD>(subsetIndices.size() / kIndicesPerFace), NewIndexBuffer(subsetIndices, faces)});
}

IDirect3DIndexBuffer8* VxnDirect3DMesh8::NewIndexBuffer(const std::vector<uint16_t>& indices, size_t faceCapacity) {
  IDirect3DIndexBuffer8* buffer = nullptr;
  // The length follows the capacity, not the indices given: in a mesh of 10 faces each index
  // buffer takes 10 x 3 x 2 = 60 bytes, however few faces the material has.
  const auto length = static_cast<UINT>(faceCapacity * kIndicesPerFace * sizeof(uint16_t));
  if (mDevice->CreateIndexBuffer(length, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &buffer) != D3D_OK) return nullptr;
  // On a failed fill the buffer is released and nulled, so the return below gives null.
  if (!FillBuffer(buffer, indices.data(), indices.size() * sizeof(uint16_t))) ReleaseIfHeld(buffer);
  return buffer;
}

// The names go one after another into the name memory, each with its NUL;
// the records point at them once the memory has stopped growing.
void VxnDirect3DMesh8::BuildMaterialBuffer() {
  const size_t count = mContents.materials.size();
  if (count == 0) return;
  mMaterials = new VxnDirect3DXBuffer8(count * sizeof(D3DXMATERIAL));
  // This is the mesh's own reference, given back in the destructor.
  mMaterials->AddRef();
  // The block arrives zero-filled, so a material without a texture name keeps a null
  // pTextureFilename.
  auto* records = static_cast<D3DXMATERIAL*>(mMaterials->GetBufferPointer());
  if (records == nullptr) return;
  // Offsets are kept instead of pointers because growing the name memory may move it; -1 marks no
  // name. With "a.bmp" and "wood.bmp" the offsets are 0 and 6, as the first name takes five
  // characters and its NUL.
  std::vector<long> nameOffsets(count, -1);
  unsigned long namesSize = 0;
  for (size_t k = 0; k < count; ++k) {
    const XMeshMaterial& material = mContents.materials[k];
    records[k].MatD3D = material.material;
    if (!material.textureName) continue;
    const std::string& name = *material.textureName;
    // A name that cannot be stored is skipped, and its material is left without one.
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

// Draws the material's faces through the device; the draw's own answer is
// not passed on. Without a device, or for a material the mesh does not
// have, there is nothing to draw.
HRESULT VxnDirect3DMesh8::DrawSubset(DWORD attributeId) {
  if (mDevice == nullptr || attributeId >= mSubsets.size() || mVertexBuffer == nullptr) return D3DERR_INVALIDCALL;
  const Subset& subset = mSubsets[attributeId];
  IDirect3DDevice8* device = mDevice->GetInterface();
  // The stride and the vertex format set below must both describe XMeshVertex. These settings stay
  // on the device after the draw.
  device->SetStreamSource(0, mVertexBuffer, sizeof(XMeshVertex));
  device->SetIndices(subset.indices, 0);
  // In Direct3D 8 this call also takes a flexible vertex format code in place of a shader handle.
  device->SetVertexShader(kXMeshFVF);
  // The range covers all vertices because each subset's indices refer to the one shared vertex
  // buffer.
  device->DrawIndexedPrimitive(kTriangleList, 0, GetNumVertices(), 0, subset.faceCount);
  return D3D_OK;
}

HRESULT VxnDirect3DMesh8::GetDevice(IDirect3DDevice8** device) {
  if (mDevice == nullptr || device == nullptr) return D3DERR_INVALIDCALL;
  // The caller receives a reference and must release it.
  mDevice->AddRef();
  *device = mDevice->GetInterface();
  return D3D_OK;
}

namespace {

// The caller gets its own reference. A mesh without a device has no buffers, so it always ends in
// the refusal.
template <class Buffer>
HRESULT HandOut(Buffer* buffer, Buffer** out) {
  if (buffer == nullptr || out == nullptr) return D3DERR_INVALIDCALL;
  buffer->AddRef();
  *out = buffer;
  return D3D_OK;
}

}  // namespace

HRESULT VxnDirect3DMesh8::GetVertexBuffer(IDirect3DVertexBuffer8** buffer) { return HandOut(mVertexBuffer, buffer); }
HRESULT VxnDirect3DMesh8::GetIndexBuffer(IDirect3DIndexBuffer8** buffer) { return HandOut(mIndexBuffer, buffer); }

// With a device, writes through the lock change what is drawn but not the parsed vertices; without
// one, they change the parsed vertices themselves.
HRESULT VxnDirect3DMesh8::LockVertexBuffer(DWORD flags, BYTE** data) {
  if (data == nullptr || mContents.vertices.empty()) return D3DERR_INVALIDCALL;
  if (mDevice != nullptr)
    return mVertexBuffer != nullptr ? mVertexBuffer->Lock(0, 0, data, flags) : D3DERR_INVALIDCALL;
  *data = reinterpret_cast<BYTE*>(mContents.vertices.data());
  return D3D_OK;
}

HRESULT VxnDirect3DMesh8::UnlockVertexBuffer() { return mVertexBuffer != nullptr ? mVertexBuffer->Unlock() : D3D_OK; }

// Locks the indices of all faces. DrawSubset reads the separate buffers per material, so changes
// made here do not alter what it draws.
HRESULT VxnDirect3DMesh8::LockIndexBuffer(DWORD flags, BYTE** data) {
  if (data == nullptr || mContents.indices.empty()) return D3DERR_INVALIDCALL;
  if (mDevice != nullptr)
    return mIndexBuffer != nullptr ? mIndexBuffer->Lock(0, 0, data, flags) : D3DERR_INVALIDCALL;
  *data = reinterpret_cast<BYTE*>(mContents.indices.data());
  return D3D_OK;
}

// Without a device buffer there is nothing to unlock, and the call succeeds.
HRESULT VxnDirect3DMesh8::UnlockIndexBuffer() { return mIndexBuffer != nullptr ? mIndexBuffer->Unlock() : D3D_OK; }

// Returns a reference into the mesh, valid while it lives; the shared empty list serves ids out of
// range.
const std::vector<uint16_t>& VxnDirect3DMesh8::GetSubsetIndices(DWORD attributeId) const {
  static const std::vector<uint16_t> kNone;
  return attributeId < mContents.subsets.size() ? mContents.subsets[attributeId] : kNone;
}

// This and the refusals below leave their output arguments unwritten, so a caller must look at the
// result before using them.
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
