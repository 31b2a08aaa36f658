#include "VxnDirect3DDevice8.h"

#include "VxnDirect3D8.h"

namespace Vexilon {

VxnDirect3DDevice8::VxnDirect3DDevice8(VxnDirect3D8* root) : mRoot(root) {
  if (mRoot != nullptr) mRoot->AddRef();
}

VxnDirect3DDevice8::~VxnDirect3DDevice8() {
  if (mRoot != nullptr) mRoot->Release();
}

HRESULT VxnDirect3DDevice8::GetDirect3D(IDirect3D8** root) {
  if (root == nullptr) return D3DERR_INVALIDCALL;
  *root = nullptr;
  if (mRoot == nullptr) return D3D_OK;
  mRoot->AddRef();
  *root = mRoot->GetInterface();
  return D3D_OK;
}

}  // namespace Vexilon
