// The Direct3D 8 texture and cube texture objects: the texture worker
// behind IDirect3DTexture8 or IDirect3DCubeTexture8, made for a device
// (kept counted) with its usage, format and pool; the level surfaces are
// Direct3D surface objects of the texture's format.
#pragma once

#include "CDisplayManager.h"
#include "D3D8Interfaces.h"
#include "VxnDirect3DDevice8.h"
#include "VxnDirect3DResource8.h"
#include "VxnDirect3DSurface8.h"
#include "VxnDirect3DTexture.h"

namespace Vexilon {

// What the two texture objects share: the count, the device, the level
// surfaces and the resource methods that the layer does not keep.
template <class Interface>
class VxnDirect3DTextureObject : public VxnDirect3DResource8<VxnDirect3DTexture, Interface> {
 public:
  DWORD SetLOD(DWORD) override { return DWORD(D3DERR_INVALIDCALL); }
  DWORD GetLOD() override { return DWORD(D3DERR_INVALIDCALL); }
  DWORD GetLevelCount() override { return VxnDirect3DTexture::GetLevelCount(); }

  COpenGLContext* GetSharedTextureContext() override {
    return this->GetDeviceObject() != nullptr ? COpenGLContext::GetSharedContext(CDisplayManager::GetScreenDevice()) : nullptr;
  }

 protected:
  VxnDirect3DTextureObject(VxnDirect3DDevice8* device, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : VxnDirect3DResource8<VxnDirect3DTexture, Interface>(device), mUsage(usage), mFormat(format), mPool(pool) {}

  VxnDirect3DSurface* CreateTextureSurface(uint32_t width, uint32_t height) override {
    const D3DSURFACE_DESC description{mFormat, D3DRTYPE_SURFACE, mUsage, mPool, 0, 0, width, height};
    return new VxnDirect3DSurface8(this->GetDeviceObject(), description);
  }

  // Level surfaces are always surface objects (made above).
  VxnDirect3DSurface8* SurfaceObject(uint32_t face, uint32_t level) const {
    return static_cast<VxnDirect3DSurface8*>(this->GetFaceLevelSurface(face, level));
  }
  HRESULT LevelDesc(uint32_t level, D3DSURFACE_DESC* description) const {
    VxnDirect3DSurface8* surface = SurfaceObject(0, level);
    return surface != nullptr ? surface->GetDesc(description) : D3DERR_INVALIDCALL;
  }
  // D3D_OK also without the surface, which is then null.
  HRESULT SurfaceInterface(uint32_t face, uint32_t level, IDirect3DSurface8** out) const {
    if (out == nullptr) return D3DERR_INVALIDCALL;
    VxnDirect3DSurface8* surface = SurfaceObject(face, level);
    *out = surface != nullptr ? surface->GetInterface() : nullptr;
    if (surface != nullptr) surface->AddRef();
    return D3D_OK;
  }
  HRESULT LockLevel(uint32_t face, uint32_t level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    VxnDirect3DSurface8* surface = SurfaceObject(face, level);
    return surface != nullptr ? surface->LockRect(lockedRect, rect, flags) : D3DERR_INVALIDCALL;
  }
  HRESULT UnlockLevel(uint32_t face, uint32_t level) {
    VxnDirect3DSurface8* surface = SurfaceObject(face, level);
    return surface != nullptr ? surface->UnlockRect() : D3DERR_INVALIDCALL;
  }

 private:
  DWORD mUsage;
  D3DFORMAT mFormat;
  D3DPOOL mPool;
};

class VxnDirect3DTexture8 : public VxnDirect3DTextureObject<IDirect3DTexture8> {
 public:
  // A new texture with the caller's reference; D3DERR_INVALIDCALL for empty
  // sides, sides beyond the largest GL texture and render targets.
  static HRESULT Create(VxnDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
                        D3DFORMAT format, D3DPOOL pool, VxnDirect3DTexture8** texture);

  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* description) override { return LevelDesc(level, description); }
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override {
    return SurfaceInterface(0, level, surface);
  }
  // A writing lock first waits for GL to finish with the level's memory.
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override { return UnlockLevel(0, level); }
  HRESULT AddDirtyRect(const RECT*) override { return D3DERR_INVALIDCALL; }

 private:
  VxnDirect3DTexture8(VxnDirect3DDevice8* device, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : VxnDirect3DTextureObject(device, usage, format, pool) {}
};

class VxnDirect3DCubeTexture8 : public VxnDirect3DTextureObject<IDirect3DCubeTexture8> {
 public:
  // Six square faces of the edge length; D3DERR_INVALIDCALL as for textures.
  static HRESULT Create(VxnDirect3DDevice8* device, UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, VxnDirect3DCubeTexture8** texture);

  D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
  // Of face +X.
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* description) override { return LevelDesc(level, description); }
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface8** surface) override {
    return SurfaceInterface(face, level, surface);
  }
  HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect,
                   DWORD flags) override {
    return LockLevel(face, level, lockedRect, rect, flags);
  }
  HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override { return UnlockLevel(face, level); }
  HRESULT AddDirtyRect(D3DCUBEMAP_FACES, const RECT*) override { return D3DERR_INVALIDCALL; }

 private:
  VxnDirect3DCubeTexture8(VxnDirect3DDevice8* device, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : VxnDirect3DTextureObject(device, usage, format, pool) {}
};

}  // namespace Vexilon
