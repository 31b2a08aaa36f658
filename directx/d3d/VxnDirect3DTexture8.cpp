#include "VxnDirect3DTexture8.h"

namespace Vexilon {
namespace {

// Hands a texture whose levels could be made to the caller with its
// reference; deletes one whose levels could not.
template <class Texture>
HRESULT Deliver(Texture* texture, bool made, Texture** out) {
  if (!made) {
    delete texture;
    return D3DERR_INVALIDCALL;
  }
  texture->AddRef();
  *out = texture;
  return D3D_OK;
}

}  // namespace

HRESULT VxnDirect3DTexture8::Create(VxnDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
                                    D3DFORMAT format, D3DPOOL pool, VxnDirect3DTexture8** texture) {
  if (texture == nullptr) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  auto* made = new VxnDirect3DTexture8(device, usage, format, pool);
  const VxnTextureType type = (usage & D3DUSAGE_RENDERTARGET) != 0 ? kVxnTextureRenderTarget : kVxnTexturePlain;
  return Deliver(made, made->InitializeTexture(width, height, levels, type, D3DFormatToVxnSurfaceFormat(format)),
                 texture);
}

HRESULT VxnDirect3DTexture8::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
  if (SurfaceObject(0, level) == nullptr) return D3DERR_INVALIDCALL;
  if ((flags & D3DLOCK_READONLY) == 0) AboutToTouchTextureData();
  return LockLevel(0, level, lockedRect, rect, flags);
}

HRESULT VxnDirect3DCubeTexture8::Create(VxnDirect3DDevice8* device, UINT edgeLength, UINT levels, DWORD usage,
                                        D3DFORMAT format, D3DPOOL pool, VxnDirect3DCubeTexture8** texture) {
  if (texture == nullptr) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  auto* made = new VxnDirect3DCubeTexture8(device, usage, format, pool);
  return Deliver(made,
                 made->InitializeTexture(edgeLength, edgeLength, levels, kVxnTextureCube,
                                         D3DFormatToVxnSurfaceFormat(format)),
                 texture);
}

}  // namespace Vexilon
