/*
 * Fills surfaces and builds textures and meshes on the layer's own Direct3D objects. An image file
 * is decoded to a block of pixels first, then a texture is made and its level 0 filled through
 * D3DXLoadSurfaceFromMemory. DDS data takes another path: its layout is read, the texture made,
 * and each level copied into locked memory. Both texture loaders write the caller's pointer only
 * after every step has succeeded, and release a texture they could not fill.
 */
#include "D3DXLoaders.h"

#include <new>

#include "CGraphicsUtilities.h"
#include "D3DXImageFile.h"
#include "DDSData.h"
#include "VxnDirect3DDevice8.h"
#include "VxnDirect3DMesh8.h"
#include "VxnDirect3DSurface8.h"

namespace Vexilon {
namespace {

// A surface of another implementation gives null just as a null one does, so callers need a single
// test for both.
VxnDirect3DSurface* LayerSurface(IDirect3DSurface8* surface) {
  return surface != nullptr ? dynamic_cast<VxnDirect3DSurface*>(surface) : nullptr;
}

// The rectangle in the surface copy's form; null stays null (the whole
// surface).
const CGRect* CopyRect(const RECT* rect, CGRect& converted) {
  // The pointer returned is null or the address of converted, so the caller's CGRect has to live
  // until the copy is done.
  if (rect == nullptr) return nullptr;
  CGraphicsUtilities::ConvertRect(*rect, converted);
  return &converted;
}

HRESULT CopyResult(bool copied) { return copied ? D3D_OK : D3DXERR_INVALIDDATA; }

// Loads every level of the DDS data into the texture; a level the texture
// does not have room for is refused.
HRESULT LoadDDSLevels(IDirect3DTexture8* texture, const void* data, const DDSLayout& layout) {
  for (UINT level = 0; level < layout.levels.size(); ++level) {
    D3DSURFACE_DESC description{};
    // The level's room is compared before locking, because CopyDDSLevel is handed only the start
    // of the locked memory and no size for it. A refusal at a later level leaves the earlier ones
    // filled; the caller then releases the whole texture.
    if (texture->GetLevelDesc(level, &description) != D3D_OK || description.Size < layout.levels[level].size)
      return D3DXERR_INVALIDDATA;
    D3DLOCKED_RECT locked{};
    if (const HRESULT result = texture->LockRect(level, &locked, nullptr, 0); result != D3D_OK) return result;
    CopyDDSLevel(data, layout, layout.levels[level], locked.pBits);
    texture->UnlockRect(level);
  }
  return D3D_OK;
}

}  // namespace

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* destination, const PALETTEENTRY*, const RECT* destinationRect,
                                   IDirect3DSurface8* source, const PALETTEENTRY*, const RECT* sourceRect,
                                   DWORD filter, D3DCOLOR) {
  VxnDirect3DSurface* to = LayerSurface(destination);
  VxnDirect3DSurface* from = LayerSurface(source);
  if (to == nullptr || from == nullptr) return D3DXERR_INVALIDDATA;
  CGRect sourceBox{}, destinationBox{};
  return CopyResult(to->CopySurfaceFromSurface(from, CopyRect(sourceRect, sourceBox),
                                               CopyRect(destinationRect, destinationBox),
                                               D3DXFilterOperation(filter)));
}

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface8* destination, const PALETTEENTRY*, const RECT* destinationRect,
                                  const void* source, D3DFORMAT sourceFormat, UINT sourcePitch, const PALETTEENTRY*,
                                  const RECT* sourceRect, DWORD filter, D3DCOLOR) {
  if (sourceRect == nullptr) return D3DERR_INVALIDCALL;
  VxnDirect3DSurface* to = LayerSurface(destination);
  if (to == nullptr || source == nullptr) return D3DXERR_INVALIDDATA;
  // Pixels of a format the layer does not know have no size to be read by.
  const VxnSurfaceFormat format = D3DFormatToVxnSurfaceFormat(sourceFormat);
  if (format == kVxnFormatUnknown) return D3DXERR_INVALIDDATA;
  CGRect sourceBox{}, destinationBox{};
  // The source rectangle serves twice: its width and height are passed as the block's size, and
  // the box itself as the area to copy. A rectangle from (0,0) to (64,32) thus describes a block
  // of 64 by 32 pixels.
  CopyRect(sourceRect, sourceBox);
  return CopyResult(to->CopySurfaceFromMemory(
      source, static_cast<uint32_t>(sourceBox.size.width), static_cast<uint32_t>(sourceBox.size.height), sourcePitch,
      format, &sourceBox, CopyRect(destinationRect, destinationBox), D3DXFilterOperation(filter)));
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* device, const char* file, IDirect3DTexture8** texture) {
  return D3DXCreateTextureFromFileExA(device, file, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8,
                                      D3DPOOL_DEFAULT, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr,
                                      texture);
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, const char* file, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD, D3DCOLOR colourKey, void*, PALETTEENTRY* palette,
                                     IDirect3DTexture8** texture) {
  if (device == nullptr || file == nullptr || texture == nullptr) return D3DERR_INVALIDCALL;
  D3DXImagePixels pixels;
  // The file is read before the device is asked for anything, so a bad file leaves no texture to
  // release. The texture's size then comes from the decoded pixels, not from the requested sides,
  // which may be 0 or D3DX_DEFAULT.
  if (const HRESULT result = ReadImageFilePixels(file, width, height, &pixels); result != D3D_OK) return result;
  IDirect3DTexture8* made = nullptr;
  // CreateTexture takes 0 levels as the whole mip chain; D3DX_DEFAULT passed on unchanged would
  // ask for 0xFFFFFFFF levels.
  const UINT levels = mipLevels == D3DX_DEFAULT ? 0 : mipLevels;
  HRESULT result = device->CreateTexture(pixels.width, pixels.height, levels, usage, format, pool, &made);
  if (result != D3D_OK) return result;
  IDirect3DSurface8* top = nullptr;
  result = made->GetSurfaceLevel(0, &top);
  if (result == D3D_OK) {
    // D3DXLoadSurfaceFromMemory refuses a null source rectangle, so the whole image is spelled
    // out; the null destination rectangle stands for all of level 0.
    const RECT whole{0, 0, static_cast<LONG>(pixels.width), static_cast<LONG>(pixels.height)};
    result = D3DXLoadSurfaceFromMemory(top, palette, nullptr, pixels.block.data(), pixels.format, pixels.rowLength,
                                       palette, &whole, filter, colourKey);
    // GetSurfaceLevel gave a reference of its own, which is returned whether or not the copy
    // worked; otherwise the surface would outlive its use here.
    top->Release();
  }
  if (result != D3D_OK) {
    made->Release();
    return result;
  }
  *texture = made;
  return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice8* device, const void* data, UINT size,
                                          IDirect3DTexture8** texture) {
  if (device == nullptr || data == nullptr || texture == nullptr) return D3DERR_INVALIDCALL;
  DDSLayout layout;
  // The data's size is used here and nowhere later: the level copies go by the layout alone, so
  // this has to succeed before any of them runs.
  if (const HRESULT result = ReadDDSLayout(data, size, &layout); result != D3D_OK) return result;
  IDirect3DTexture8* made = nullptr;
  const HRESULT created = device->CreateTexture(layout.width, layout.height, layout.mipLevelCount, 0, layout.format,
                                                D3DPOOL_DEFAULT, &made);
  if (created != D3D_OK) return created;
  // Without level data the texture is still handed out as a success, its contents not written
  // here.
  if (layout.hasLevelData) {
    if (const HRESULT loaded = LoadDDSLevels(made, data, layout); loaded != D3D_OK) {
      // The caller has not seen the texture yet, so its reference is dropped here or never.
      made->Release();
      return loaded;
    }
  }
  *texture = made;
  return D3D_OK;
}

HRESULT D3DXLoadMeshFromXInMemory(BYTE* memory, DWORD size, DWORD options, IDirect3DDevice8* device,
                                  ID3DXBuffer** adjacency, ID3DXBuffer** materials, DWORD* materialCount,
                                  ID3DXMesh** mesh) {
  auto* layerDevice = dynamic_cast<VxnDirect3DDevice8*>(device);
  // The cast gives null both for no device and for one of another kind; looking at device as well
  // tells them apart, since only the second is refused.
  if (mesh == nullptr || (device != nullptr && layerDevice == nullptr)) return D3DERR_INVALIDCALL;
  // With nothrow a failed allocation of the mesh object gives null instead of an exception, which
  // the next test relies on.
  auto* made = new (std::nothrow) VxnDirect3DMesh8(memory, size, options, layerDevice);
  if (made == nullptr) return D3DERR_OUTOFVIDEOMEMORY;
  made->AddRef();
  *mesh = made;
  if (adjacency != nullptr) *adjacency = nullptr;
  if (materials != nullptr) {
    *materials = made->GetMaterialBuffer();
    // The caller gets a reference apart from the mesh's, so the buffer and the mesh can be
    // released in either order.
    if (*materials != nullptr) (*materials)->AddRef();
  }
  if (materialCount != nullptr) *materialCount = made->GetMaterialCount();
  return D3D_OK;
}

}  // namespace Vexilon
