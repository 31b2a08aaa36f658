// The published Direct3D 8 device interface: every slot in DirectX 8
// header order after the five leading ones of Wyndle::IUnknown (the
// destructor pair, AddRef, Release, QueryInterface). The records that only
// refused methods take are declared, not defined.
#pragma once

#include <cstdint>

#include "D3D8DeviceTypes.h"
#include "D3D8Interfaces.h"

namespace Vexilon {

using D3DPRIMITIVETYPE = uint32_t;
using D3DSTATEBLOCKTYPE = uint32_t;

// These types are incomplete, so a method can pass their pointers on but not read a field; an
// implementation that does needs the definition first.
struct D3DDEVICE_CREATION_PARAMETERS;
struct D3DRASTER_STATUS;
struct D3DCLIPSTATUS8;
struct D3DRECTPATCH_INFO;
struct D3DTRIPATCH_INFO;
class IDirect3DSwapChain8;
class IDirect3DVolumeTexture8;

// Callers reach a method by its slot number, which follows declaration order: inserting, removing
// or moving one shifts every later slot. The destructor pair takes two slots, so
// TestCooperativeLevel is slot 5 here against slot 3 in the Windows layout.
class IDirect3DDevice8 : public Wyndle::IUnknown {
 public:
  // Slots 5-21: the device, the screen and the frame.
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual UINT GetAvailableTextureMem() = 0;
  virtual HRESULT ResourceManagerDiscardBytes(DWORD bytes) = 0;
  // By COM convention an interface returned through a pointer argument carries a reference that
  // the caller must release. The same goes for GetBackBuffer, GetRenderTarget, GetTexture,
  // GetStreamSource and GetIndices.
  virtual HRESULT GetDirect3D(IDirect3D8 **root) = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS8 *caps) = 0;
  virtual HRESULT GetDisplayMode(D3DDISPLAYMODE *mode) = 0;
  virtual HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS *parameters) = 0;
  virtual HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface8 *cursor) = 0;
  virtual void SetCursorPosition(int x, int y, DWORD flags) = 0;
  // Answers whether the cursor was visible before the call, not a result code.
  virtual BOOL ShowCursor(BOOL show) = 0;
  virtual HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS *parameters, IDirect3DSwapChain8 **swapChain) = 0;
  // Follows a lost device: TestCooperativeLevel answers D3DERR_DEVICELOST until a reset is
  // possible, then D3DERR_DEVICENOTRESET. Resources in the default pool must be released before
  // the call and made again after it.
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS *parameters) = 0;
  // Null rectangles stand for the whole source and the whole destination; a null window means the
  // one chosen in the presentation parameters.
  virtual HRESULT Present(const RECT *sourceRect, const RECT *destRect, HWND window, const void *dirtyRegion) = 0;
  virtual HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8 **surface) = 0;
  virtual HRESULT GetRasterStatus(D3DRASTER_STATUS *status) = 0;
  virtual void SetGammaRamp(DWORD flags, const D3DGAMMARAMP *ramp) = 0;
  virtual void GetGammaRamp(D3DGAMMARAMP *ramp) = 0;

  // Slots 22-35: resources, copies and targets.
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture8 **texture) = 0;
  // As for the other textures, levels 0 asks for the full chain down to one texel: 64 x 32 x 16
  // gives 7 levels, halving from 64 to 1.
  virtual HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                      D3DPOOL pool, IDirect3DVolumeTexture8 **texture) = 0;
  virtual HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DCubeTexture8 **texture) = 0;
  // length is in bytes, not vertices. With fvf D3DFVF_XYZ, D3DFVF_NORMAL and D3DFVF_TEX1 (0x112) a
  // vertex takes 12 + 12 + 8 = 32 bytes, so 100 vertices need 3200.
  virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer8 **buffer) = 0;
  // length is in bytes here too: 300 indices of 16 bits need 600.
  virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer8 **buffer) = 0;
  virtual HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                     BOOL lockable, IDirect3DSurface8 **surface) = 0;
  virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                            IDirect3DSurface8 **surface) = 0;
  virtual HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8 **surface) = 0;
  // points[i] is the top left corner in the destination for rects[i]. Null rects copy the whole
  // surface; the copy neither stretches nor converts formats.
  virtual HRESULT CopyRects(IDirect3DSurface8 *source, const RECT *rects, UINT count, IDirect3DSurface8 *destination,
                            const POINT *points) = 0;
  // Copies from a system-memory texture to one in the default pool, limited to the regions marked
  // dirty in the source.
  virtual HRESULT UpdateTexture(IDirect3DBaseTexture8 *source, IDirect3DBaseTexture8 *destination) = 0;
  virtual HRESULT GetFrontBuffer(IDirect3DSurface8 *destination) = 0;
  // The two nulls differ: a null renderTarget keeps the current colour target, while a null
  // depthStencil leaves the device without a depth buffer.
  virtual HRESULT SetRenderTarget(IDirect3DSurface8 *renderTarget, IDirect3DSurface8 *depthStencil) = 0;
  virtual HRESULT GetRenderTarget(IDirect3DSurface8 **surface) = 0;
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface8 **surface) = 0;

  // Slots 36-38: scenes and clearing.
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // A count of 0 with null rects clears the whole viewport. flags selects the buffers, and the
  // values for unselected ones are ignored.
  virtual HRESULT Clear(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) = 0;

  // Slots 39-51: transforms, viewport, material, lights and clip planes.
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX *matrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX *matrix) = 0;
  // The given matrix goes on the left of the current one. As vectors are rows (v' = v x M), it
  // acts on a vertex before the current transform does.
  virtual HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX *matrix) = 0;
  virtual HRESULT SetViewport(const D3DVIEWPORT8 *viewPort) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT8 *viewPort) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL8 *material) = 0;
  virtual HRESULT GetMaterial(D3DMATERIAL8 *material) = 0;
  virtual HRESULT SetLight(DWORD index, const D3DLIGHT8 *light) = 0;
  virtual HRESULT GetLight(DWORD index, D3DLIGHT8 *light) = 0;
  virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
  virtual HRESULT GetLightEnable(DWORD index, BOOL *enabled) = 0;
  // plane points to four floats a, b, c, d, and points with ax + by + cz + dw >= 0 are kept: 0, 1,
  // 0, -2 keeps y >= 2 where w is 1.
  virtual HRESULT SetClipPlane(DWORD index, const float *plane) = 0;
  virtual HRESULT GetClipPlane(DWORD index, float *plane) = 0;

  // Slots 52-61: render state, state blocks and clip status.
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD *value) = 0;
  // Until EndStateBlock returns the token, state-setting calls are recorded in the block instead
  // of being applied.
  virtual HRESULT BeginStateBlock() = 0;
  virtual HRESULT EndStateBlock(DWORD *token) = 0;
  virtual HRESULT ApplyStateBlock(DWORD token) = 0;
  // The reverse of ApplyStateBlock: the block's states take the device's current values, and the
  // set of states it covers stays the same.
  virtual HRESULT CaptureStateBlock(DWORD token) = 0;
  virtual HRESULT DeleteStateBlock(DWORD token) = 0;
  virtual HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD *token) = 0;
  virtual HRESULT SetClipStatus(const D3DCLIPSTATUS8 *status) = 0;
  virtual HRESULT GetClipStatus(D3DCLIPSTATUS8 *status) = 0;

  // Slots 62-71: texture stages and palettes.
  virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8 **texture) = 0;
  // A null texture unbinds the stage. The device holds a reference to a bound texture, so one left
  // bound outlives the caller's release.
  virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8 *texture) = 0;
  virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD *value) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
  virtual HRESULT ValidateDevice(DWORD *passes) = 0;
  virtual HRESULT GetInfo(DWORD infoId, void *info, DWORD infoSize) = 0;
  // No count is passed because a palette has 256 entries; the array must be that long, here and in
  // GetPaletteEntries.
  virtual HRESULT SetPaletteEntries(UINT number, const PALETTEENTRY *entries) = 0;
  virtual HRESULT GetPaletteEntries(UINT number, PALETTEENTRY *entries) = 0;
  virtual HRESULT SetCurrentTexturePalette(UINT number) = 0;
  virtual HRESULT GetCurrentTexturePalette(UINT *number) = 0;

  // Slots 72-76: drawing.
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
  // Each index has the baseVertexIndex from SetIndices added: with base 100, index 5 reads vertex
  // 105. minIndex and vertexCount bound the vertices used, before the base is added.
  // primitiveCount counts primitives, so 4 triangles of a list read 12 indices.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                       UINT primitiveCount) = 0;
  // Reads vertices from the caller's memory through stream 0 and leaves that stream unset, so a
  // later DrawPrimitive needs SetStreamSource again.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void *vertices, UINT stride) = 0;
  // Leaves the index buffer unset as well as stream 0, so both must be set again before an indexed
  // draw from buffers.
  virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                         const void *indices, D3DFORMAT indexFormat, const void *vertices,
                                         UINT stride) = 0;
  virtual HRESULT ProcessVertices(UINT sourceStart, UINT destinationIndex, UINT vertexCount,
                                  IDirect3DVertexBuffer8 *destination, DWORD flags) = 0;

  // Slots 77-88: vertex shaders and the vertex streams.
  virtual HRESULT CreateVertexShader(const DWORD *declaration, const DWORD *function, DWORD *handle, DWORD usage) = 0;
  // Takes either a handle from CreateVertexShader or a flexible vertex format code such as 0x112,
  // which selects the fixed-function pipeline.
  virtual HRESULT SetVertexShader(DWORD handle) = 0;
  virtual HRESULT GetVertexShader(DWORD *handle) = 0;
  virtual HRESULT DeleteVertexShader(DWORD handle) = 0;
  // count is in registers of four floats, so a 4 x 4 matrix takes 4 registers, or 64 bytes of
  // data.
  virtual HRESULT SetVertexShaderConstant(DWORD registerIndex, const void *data, DWORD count) = 0;
  virtual HRESULT GetVertexShaderConstant(DWORD registerIndex, void *data, DWORD count) = 0;
  // size goes both ways: the buffer's bytes in, the bytes needed out. Null data asks for the size
  // alone, as in the two function getters.
  virtual HRESULT GetVertexShaderDeclaration(DWORD handle, void *data, DWORD *size) = 0;
  virtual HRESULT GetVertexShaderFunction(DWORD handle, void *data, DWORD *size) = 0;
  virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8 *buffer, UINT stride) = 0;
  virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8 **buffer, UINT *stride) = 0;
  // The base vertex belongs to the index binding rather than to the draw call, so drawing from
  // another part of the vertex buffer means calling this again.
  virtual HRESULT SetIndices(IDirect3DIndexBuffer8 *buffer, UINT baseVertexIndex) = 0;
  virtual HRESULT GetIndices(IDirect3DIndexBuffer8 **buffer, UINT *baseVertexIndex) = 0;

  // Slots 89-98: pixel shaders and patches.
  virtual HRESULT CreatePixelShader(const DWORD *function, DWORD *handle) = 0;
  // Handle 0 returns to the fixed-function texture stages.
  virtual HRESULT SetPixelShader(DWORD handle) = 0;
  virtual HRESULT GetPixelShader(DWORD *handle) = 0;
  virtual HRESULT DeletePixelShader(DWORD handle) = 0;
  virtual HRESULT SetPixelShaderConstant(DWORD registerIndex, const void *data, DWORD count) = 0;
  virtual HRESULT GetPixelShaderConstant(DWORD registerIndex, void *data, DWORD count) = 0;
  virtual HRESULT GetPixelShaderFunction(DWORD handle, void *data, DWORD *size) = 0;
  // segmentCounts holds four floats, one for each edge; DrawTriPatch takes three. A nonzero handle
  // caches the patch for later draws, until DeletePatch frees it.
  virtual HRESULT DrawRectPatch(UINT handle, const float *segmentCounts, const D3DRECTPATCH_INFO *info) = 0;
  virtual HRESULT DrawTriPatch(UINT handle, const float *segmentCounts, const D3DTRIPATCH_INFO *info) = 0;
  virtual HRESULT DeletePatch(UINT handle) = 0;
};

}  // namespace Vexilon
