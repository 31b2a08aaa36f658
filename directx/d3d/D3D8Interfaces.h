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
// These enumerations are plain uint32_t aliases, so the compiler does not tell a resource type
// from a pool or a multisample type; argument order alone keeps them apart. The values have gaps,
// so they suit a comparison or a switch, not a loop or a dense table.
inline constexpr D3DRESOURCETYPE D3DRTYPE_SURFACE = 1;
inline constexpr D3DRESOURCETYPE D3DRTYPE_TEXTURE = 3;
inline constexpr D3DRESOURCETYPE D3DRTYPE_CUBETEXTURE = 5;
inline constexpr D3DRESOURCETYPE D3DRTYPE_VERTEXBUFFER = 6;
inline constexpr D3DRESOURCETYPE D3DRTYPE_INDEXBUFFER = 7;

using D3DPOOL = uint32_t;
using D3DMULTISAMPLE_TYPE = uint32_t;

inline constexpr DWORD D3DUSAGE_RENDERTARGET = 1;
inline constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;

// Both are single bits for the flags argument of the lock methods and are tested by mask; together
// they make 0x3000. In Direct3D, no-overwrite is the caller's promise to leave data of pending
// draws alone, while discard gives up the buffer's old contents.
inline constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
inline constexpr DWORD D3DLOCK_DISCARD = 0x2000;

using D3DCUBEMAP_FACES = uint32_t;
// First of the six face numbers, 0 to 5. A loop over a cube runs from here up to and including
// D3DCUBEMAP_FACE_NEGATIVE_Z; stopping before it would drop a face.
inline constexpr D3DCUBEMAP_FACES D3DCUBEMAP_FACE_POSITIVE_X = 0;
inline constexpr D3DCUBEMAP_FACES D3DCUBEMAP_FACE_NEGATIVE_Z = 5;

// The description a surface is made from, in DirectX 8 order.
struct D3DSURFACE_DESC {
  // With eight 4-byte fields there is no padding, so Width starts at byte 24 and Height at byte
  // 28. Callers compiled against the published layout read by those offsets.
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  UINT Width;
  UINT Height;
};
// Stops the build if an alias changes width, for instance a DWORD made from an unsigned long of 8
// bytes.
static_assert(sizeof(D3DSURFACE_DESC) == 32, "eight 32-bit words");

// The descriptions vertex and index buffers are made from.
struct D3DVERTEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  // The one field D3DINDEXBUFFER_DESC lacks. The five before it agree in type and order in both
  // records, so this one sits at byte 20.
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

// The device as its resources hand it out (D3D8DeviceInterface.h).
class IDirect3DDevice8;

// The monitor handle no adapter of this layer has.
using HMONITOR = struct HMONITOR__*;

using D3DDEVTYPE = uint32_t;
inline constexpr D3DDEVTYPE D3DDEVTYPE_HAL = 1;
inline constexpr D3DDEVTYPE D3DDEVTYPE_REF = 2;

// Does not overlap D3DUSAGE_RENDERTARGET (1) or D3DUSAGE_DYNAMIC (0x200), so a Usage value can be
// masked for each of them.
inline constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 2;

// What the root object says of its one adapter. The driver version keeps
// the published 4-byte alignment, so the record is 1,068 bytes.
#pragma pack(push, 4)
struct D3DADAPTER_IDENTIFIER8 {
  char Driver[512];
  char Description[512];
  // The 64-bit driver version is split into halves, low half first as in a little-endian integer.
  // One 8-byte field at natural alignment would round the record up from 1,068 to 1,072 bytes.
  uint32_t DriverVersionLowPart;
  uint32_t DriverVersionHighPart;
  DWORD VendorId;
  DWORD DeviceId;
  DWORD SubSysId;
  DWORD Revision;
  GUID DeviceIdentifier;
  DWORD WHQLLevel;
};
#pragma pack(pop)
static_assert(sizeof(D3DADAPTER_IDENTIFIER8) == 1068, "the published size");

struct D3DDISPLAYMODE {
  UINT Width;
  UINT Height;
  UINT RefreshRate;
  D3DFORMAT Format;
};
static_assert(sizeof(D3DDISPLAYMODE) == 16, "four 32-bit words");

// The capability record, fields in DirectX 8 order.
struct D3DCAPS8 {
  D3DDEVTYPE DeviceType;
  UINT AdapterOrdinal;
  // Integers and floats are mixed below, but each is 4 bytes wide, so no gaps arise. The size
  // check catches a field added to or lost from these comma lists; it does not catch two fields
  // swapped.
  DWORD Caps, Caps2, Caps3, PresentationIntervals, CursorCaps, DevCaps, PrimitiveMiscCaps, RasterCaps, ZCmpCaps,
      SrcBlendCaps, DestBlendCaps, AlphaCmpCaps, ShadeCaps, TextureCaps, TextureFilterCaps, CubeTextureFilterCaps,
      VolumeTextureFilterCaps, TextureAddressCaps, VolumeTextureAddressCaps, LineCaps;
  DWORD MaxTextureWidth, MaxTextureHeight, MaxVolumeExtent, MaxTextureRepeat, MaxTextureAspectRatio, MaxAnisotropy;
  float MaxVertexW, GuardBandLeft, GuardBandTop, GuardBandRight, GuardBandBottom, ExtentsAdjust;
  DWORD StencilCaps, FVFCaps, TextureOpCaps, MaxTextureBlendStages, MaxSimultaneousTextures, VertexProcessingCaps,
      MaxActiveLights, MaxUserClipPlanes, MaxVertexBlendMatrices, MaxVertexBlendMatrixIndex;
  float MaxPointSize;
  DWORD MaxPrimitiveCount, MaxVertexIndex, MaxStreams, MaxStreamStride, VertexShaderVersion, MaxVertexShaderConst,
      PixelShaderVersion;
  float MaxPixelShaderValue;
};
static_assert(sizeof(D3DCAPS8) == 212, "53 32-bit words");

// How a device presents: the window handle is pointer-sized here.
struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth;
  UINT BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD SwapEffect;
  // Six 4-byte fields come first, so the handle starts at byte 24 with either pointer size. The
  // size of the whole record depends on the pointer, so it has no fixed-size check like its
  // neighbours.
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT FullScreen_PresentationInterval;
};

using D3DCOLOR = DWORD;

// A rectangle of Clear: left, top, right, bottom.
struct D3DRECT {
  // Two corners, not a corner and a size: the width is x2 - x1 and the height y2 - y1.
  LONG x1, y1, x2, y2;
};
static_assert(sizeof(D3DRECT) == 16, "four 32-bit words");

// The three clear flags are separate bits, so a request for all of them is 7.
inline constexpr DWORD D3DCLEAR_TARGET = 1;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 2;
inline constexpr DWORD D3DCLEAR_STENCIL = 4;

// The screen's gamma ramp: 256 16-bit values a channel.
struct D3DGAMMARAMP {
  // The channels are whole rows, not interleaved triples: green starts at byte 512 and blue at
  // byte 1,024.
  WORD red[256];
  WORD green[256];
  WORD blue[256];
};
static_assert(sizeof(D3DGAMMARAMP) == 1536, "three rows of 256 words");

using D3DBACKBUFFER_TYPE = uint32_t;
inline constexpr D3DBACKBUFFER_TYPE D3DBACKBUFFER_TYPE_MONO = 0;

// {1DD9E8DA-1C77-4D40-B0CF-98FEFDFF9512}
inline constexpr GUID IID_IDirect3D8 = {0x1DD9E8DA, 0x1C77, 0x4D40, {0xB0, 0xCF, 0x98, 0xFE, 0xFD, 0xFF, 0x95, 0x12}};

// Binary callers reach these methods by slot, so the declaration order is the contract. Adding,
// removing or moving a method, or declaring a virtual destructor here, would send existing calls
// to the wrong function.
class IDirect3D8 : public Wyndle::IUnknown {
 public:
  virtual HRESULT RegisterSoftwareDevice(void* initializeFunction) = 0;
  virtual UINT GetAdapterCount() = 0;
  virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) = 0;
  virtual UINT GetAdapterModeCount(UINT adapter) = 0;
  virtual HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) = 0;
  virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) = 0;
  virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                                  BOOL windowed) = 0;
  virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
  virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                             D3DMULTISAMPLE_TYPE multiSampleType) = 0;
  virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                         D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;
  virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) = 0;
  virtual HMONITOR GetAdapterMonitor(UINT adapter) = 0;
  // presentParameters is not const, so an implementation can write the values it settled on back
  // into the caller's record.
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* presentParameters, IDirect3DDevice8** device) = 0;
};

// Does not derive from IDirect3DResource8, though the first four methods look the same:
// GetContainer stands in the slot where a resource has SetPriority. A surface pointer cast to a
// resource would call the wrong methods from there on.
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

// The common front of textures and buffers. A slot added here would move the methods of each
// interface derived from it.
class IDirect3DResource8 : public Wyndle::IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual HRESULT SetPrivateData(const GUID& tag, const void* data, DWORD size, DWORD flags) = 0;
  virtual HRESULT GetPrivateData(const GUID& tag, void* data, DWORD* size) = 0;
  virtual HRESULT FreePrivateData(const GUID& tag) = 0;
  virtual DWORD SetPriority(DWORD priority) = 0;
  virtual DWORD GetPriority() = 0;
  virtual void PreLoad() = 0;
  // Tells which derived interface stands behind a base pointer; ask it before casting down,
  // because the derived classes put different methods in the same slots.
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

// Parts from IDirect3DTexture8 after GetLevelDesc: the methods that follow take the face before
// the level, so the two are not interchangeable behind a cast.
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
  // In Direct3D, offset 0 with size 0 locks the whole buffer. The pointer stored in data is good
  // until Unlock.
  virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* description) = 0;
};

class IDirect3DIndexBuffer8 : public IDirect3DResource8 {
 public:
  virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  // Same slot as in IDirect3DVertexBuffer8 but a smaller record: a vertex buffer reached through
  // this interface would write 24 bytes into a 20-byte description.
  virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* description) = 0;
};

}  // namespace Vexilon
