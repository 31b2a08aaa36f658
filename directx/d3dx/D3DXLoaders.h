// The D3DX loaders over the layer's Direct3D objects: surfaces from other
// surfaces and from memory, textures from image files and from DDS data in
// memory, and meshes from .x text in memory. Palettes and colour keys are
// accepted and not used.
#pragma once

#include "D3D8DeviceInterface.h"
#include "D3DXFilter.h"
#include "D3DXMesh.h"

namespace Vexilon {

// Copies the source rectangle into the destination rectangle (null: the
// whole surface) with the filter's copy operation. Surfaces that are null
// or not the layer's, and copies that fail: D3DXERR_INVALIDDATA.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* destination, const PALETTEENTRY* destinationPalette,
                                   const RECT* destinationRect, IDirect3DSurface8* source,
                                   const PALETTEENTRY* sourcePalette, const RECT* sourceRect, DWORD filter,
                                   D3DCOLOR colourKey);

// Copies pixels of the format from memory: the source rectangle's width and
// height give the block's size, rows sourcePitch bytes apart. No source
// rectangle: D3DERR_INVALIDCALL; a destination that is null or not the
// layer's, or a copy that fails (an unknown format among them):
// D3DXERR_INVALIDDATA.
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface8* destination, const PALETTEENTRY* destinationPalette,
                                  const RECT* destinationRect, const void* source, D3DFORMAT sourceFormat,
                                  UINT sourcePitch, const PALETTEENTRY* sourcePalette, const RECT* sourceRect,
                                  DWORD filter, D3DCOLOR colourKey);

// A texture of the image file at its own size, A8R8G8B8, the whole mip
// chain made and level 0 filled.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* device, const char* file, IDirect3DTexture8** texture);

// A texture of the image file decoded at the width and height (D3DX_DEFAULT:
// the file's own), made by the device with the levels (D3DX_DEFAULT: the
// whole chain), usage, format and pool; level 0 is filled from the image
// with the filter. A missing or undecodable file: D3DXERR_INVALIDDATA; the
// device's own error when it makes no texture. The mip filter and the
// information record are not used. A null device, file or out pointer:
// D3DERR_INVALIDCALL.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, const char* file, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colourKey, void* sourceInfo, PALETTEENTRY* palette,
                                     IDirect3DTexture8** texture);

// A texture of the DDS data: DXT1 to DXT5 blocks or A8R8G8B8 pixels, every
// level of the file loaded; any other format gives the texture with no data
// loaded. Data that is not DDS: D3DERR_INVALIDCALL; a header the size does
// not hold with all its levels, or sides and counts beyond the limits:
// D3DXERR_INVALIDDATA; the device's own error when it makes no texture.
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice8* device, const void* data, UINT size,
                                          IDirect3DTexture8** texture);

// The mesh of the .x text for the device, with the caller's reference; the
// adjacency asked for is null; the materials come as the mesh's material
// buffer with a reference for the caller (null without materials).
// D3DERR_OUTOFVIDEOMEMORY when no mesh was made; a device that is not the
// layer's or a null mesh pointer: D3DERR_INVALIDCALL. Without a device the
// mesh keeps its geometry in its own memory and draws nothing.
HRESULT D3DXLoadMeshFromXInMemory(BYTE* memory, DWORD size, DWORD options, IDirect3DDevice8* device,
                                  ID3DXBuffer** adjacency, ID3DXBuffer** materials, DWORD* materialCount,
                                  ID3DXMesh** mesh);

}  // namespace Vexilon
