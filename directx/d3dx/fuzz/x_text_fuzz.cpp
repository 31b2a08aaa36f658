// Reads fuzzed .x text into a mesh, walks its materials and names and casts
// a ray through it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "D3DXMesh.h"
#include "VxnDirect3DMesh8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Vexilon;
  auto* mesh = new VxnDirect3DMesh8(data, static_cast<unsigned long>(size), 0);
  mesh->AddRef();
  if (ID3DXBuffer* buffer = mesh->GetMaterialBuffer()) {
    const auto* materials = static_cast<const D3DXMATERIAL*>(buffer->GetBufferPointer());
    for (DWORD k = 0; materials != nullptr && k < mesh->GetMaterialCount(); ++k) {
      if (materials[k].pTextureFilename != nullptr) (void)std::strlen(materials[k].pTextureFilename);
    }
  }
  const D3DXVECTOR3 origin{0.1f, 0.2f, -100.0f}, direction{0.0f, 0.0f, 1.0f};
  BOOL hit = FALSE;
  DWORD face = 0;
  float distance = 0;
  D3DXIntersect(mesh, &origin, &direction, &hit, &face, nullptr, nullptr, &distance);
  mesh->Release();
  return 0;
}
