// The published Direct3D 8 interface classes of surfaces and textures,
// with the records and constants their methods take. Each is a
// Wyndle::IUnknown whose slots follow the DirectX 8 header order.
#pragma once

#include <cstdint>

#include "VxnDirect3DSurface.h"
#include "VxnSurfaceFormat.h"
#include "WinCOM.h"
#include "WinTypes.h"

namespace Vexilon {

using D3DRESOURCETYPE = uint32_t;
inline constexpr D3DRESOURCETYPE D3DRTYPE_SURFACE = 1;
inline constexpr D3DRESOURCETYPE D3DRTYPE_TEXTURE = 3;
inline constexpr D3DRESOURCETYPE D3DRTYPE_CUBETEXTURE = 5;
inline constexpr D3DRESOURCETYPE D3DRTYPE_VERTEXBUFFER = 6;
inline constexpr D3DRESOURCETYPE D3DRTYPE_INDEXBUFFER = 7;

using D3DPOOL = uint32_t;
using D3DMULTISAMPLE_TYPE = uint32_t;

inline constexpr DWORD D3DUSAGE_RENDERTARGET = 1;
inline constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;

inline constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
inline constexpr DWORD D3DLOCK_DISCARD = 0x2000;

using D3DCUBEMAP_FACES = uint32_t;
inline constexpr D3DCUBEMAP_FACES D3DCUBEMAP_FACE_POSITIVE_X = 0;
inline constexpr D3DCUBEMAP_FACES D3DCUBEMAP_FACE_NEGATIVE_Z = 5;

// The description a surface is made from, in DirectX 8 order.
struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  UINT Width;
  UINT Height;
};
static_assert(sizeof(D3DSURFACE_DESC) == 32, "eight 32-bit words");

// The descriptions vertex and index buffers are made from.
struct D3DVERTEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  DWORD FVF;
};
static_assert(sizeof(D3DVERTEXBUFFER_DESC) == 24, "six 32-bit words");

struct D3DINDEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
};
static_assert(sizeof(D3DINDEXBUFFER_DESC) == 20, "five 32-bit words");

// The device as its resources hand it out: a counted object.
class IDirect3DDevice8 : public Wyndle::IUnknown {};

class IDirect3DSurface8 : public Wyndle::IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual HRESULT SetPrivateData(const GUID& tag, const void* data, DWORD size, DWORD flags) = 0;
  virtual HRESULT GetPrivateData(const GUID& tag, void* data, DWORD* size) = 0;
  virtual HRESULT FreePrivateData(const GUID& tag) = 0;
  virtual HRESULT GetContainer(const GUID& interfaceId, void** container) = 0;
  virtual HRESULT GetDesc(D3DSURFACE_DESC* description) = 0;
  virtual HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

class IDirect3DResource8 : public Wyndle::IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual HRESULT SetPrivateData(const GUID& tag, const void* data, DWORD size, DWORD flags) = 0;
  virtual HRESULT GetPrivateData(const GUID& tag, void* data, DWORD* size) = 0;
  virtual HRESULT FreePrivateData(const GUID& tag) = 0;
  virtual DWORD SetPriority(DWORD priority) = 0;
  virtual DWORD GetPriority() = 0;
  virtual void PreLoad() = 0;
  virtual D3DRESOURCETYPE GetType() = 0;
};

class IDirect3DBaseTexture8 : public IDirect3DResource8 {
 public:
  virtual DWORD SetLOD(DWORD level) = 0;
  virtual DWORD GetLOD() = 0;
  virtual DWORD GetLevelCount() = 0;
};

class IDirect3DTexture8 : public IDirect3DBaseTexture8 {
 public:
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* description) = 0;
  virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) = 0;
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect(UINT level) = 0;
  virtual HRESULT AddDirtyRect(const RECT* rect) = 0;
};

class IDirect3DCubeTexture8 : public IDirect3DBaseTexture8 {
 public:
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* description) = 0;
  virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface8** surface) = 0;
  virtual HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect,
                           DWORD flags) = 0;
  virtual HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) = 0;
  virtual HRESULT AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* rect) = 0;
};

class IDirect3DVertexBuffer8 : public IDirect3DResource8 {
 public:
  virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* description) = 0;
};

class IDirect3DIndexBuffer8 : public IDirect3DResource8 {
 public:
  virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* description) = 0;
};

}  // namespace Vexilon
