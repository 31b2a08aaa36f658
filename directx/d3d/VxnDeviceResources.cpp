// The device's resources: textures, buffers and surfaces made from their
// descriptions, copies between surfaces and between textures, the stream
// and index bindings and the vertex-shader handle.
#include <algorithm>

#include "CGGeometry.h"
#include "COpenGLUtilities.h"
#include "VxnDirect3DBuffer8.h"
#include "VxnDirect3DDevice8.h"
#include "VxnDirect3DSurface8.h"
#include "VxnDirect3DTexture8.h"

namespace Vexilon {
namespace {

// A surface whose pixels could not be set up (an unknown format, sides
// out of range) is no surface: the caller gets null and the error.
HRESULT DeliverSurface(VxnDirect3DSurface8* surface, IDirect3DSurface8** out) {
  // The reference taken here becomes the caller's on success and is given back on failure. In that
  // case *out is not written, so callers must have set it to null beforehand.
  surface->AddRef();
  if (surface->GetSurfaceType() == kVxnSurfaceNone) {
    surface->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = surface->GetInterface();
  return D3D_OK;
}

// Null stands both for no surface and for one of a foreign class, since dynamic_cast answers null
// for the latter. A caller that must tell them apart has to test the argument itself.
VxnDirect3DSurface8* LayerSurface(IDirect3DSurface8* surface) {
  return surface != nullptr ? dynamic_cast<VxnDirect3DSurface8*>(surface) : nullptr;
}

VxnDirect3DTexture* LayerTexture(IDirect3DBaseTexture8* texture) {
  return texture != nullptr ? dynamic_cast<VxnDirect3DTexture*>(texture) : nullptr;
}

}  // namespace

HRESULT VxnDirect3DDevice8::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                          D3DPOOL pool, IDirect3DTexture8** texture) {
  if (texture == nullptr) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  VxnDirect3DTexture8* made = nullptr;
  // Whatever error Create reports, the caller gets this one code, and *texture is still null.
  if (VxnDirect3DTexture8::Create(this, width, height, levels, usage, format, pool, &made) != D3D_OK)
    return kResultOutOfMemory;
  *texture = made->GetInterface();
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                                              D3DPOOL pool, IDirect3DCubeTexture8** texture) {
  if (texture == nullptr) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // The renderer itself is asked: the setting that overrides the device's
  // flag cannot make cube maps appear.
  if (!COpenGLUtilities::HaveExtension(CString("GL_ARB_texture_cube_map"))) return D3DERR_NOTAVAILABLE;
  VxnDirect3DCubeTexture8* made = nullptr;
  if (VxnDirect3DCubeTexture8::Create(this, edgeLength, levels, usage, format, pool, &made) != D3D_OK)
    return kResultOutOfMemory;
  *texture = made->GetInterface();
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                               IDirect3DVertexBuffer8** buffer) {
  if (buffer == nullptr) return D3DERR_INVALIDCALL;
  const D3DVERTEXBUFFER_DESC description{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf};
  auto* made = new VxnDirect3DVertexBuffer8(this, length, description);
  // This reference belongs to the caller, who gives it back with Release.
  made->AddRef();
  *buffer = made->GetInterface();
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DIndexBuffer8** buffer) {
  if (buffer == nullptr) return D3DERR_INVALIDCALL;
  const D3DINDEXBUFFER_DESC description{format, D3DRTYPE_INDEXBUFFER, usage, pool, length};
  auto* made = new VxnDirect3DIndexBuffer8(this, length, description);
  made->AddRef();
  *buffer = made->GetInterface();
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                               D3DMULTISAMPLE_TYPE multiSample, BOOL, IDirect3DSurface8** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  const D3DSURFACE_DESC description{format,      D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, 0,
                                    multiSample, width,            height};
  auto* made = new VxnDirect3DSurface8(this, description);
  // Has to come before DeliverSurface, which gives up the reference to a surface that could not be
  // set up. The unnamed BOOL parameter, Direct3D's lockable flag, has no effect.
  made->SetWindow(GetWindow());
  return DeliverSurface(made, surface);
}

HRESULT VxnDirect3DDevice8::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                      D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // Refused before anything is created, so a format of the wrong kind answers D3DERR_INVALIDCALL,
  // while a surface that cannot be set up answers D3DERR_OUTOFVIDEOMEMORY through DeliverSurface.
  if (!VxnFormatIsDepthStencilBuffer(D3DFormatToVxnSurfaceFormat(format))) return D3DERR_INVALIDCALL;
  const D3DSURFACE_DESC description{format,      D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, 0,
                                    multiSample, width,            height};
  return DeliverSurface(new VxnDirect3DSurface8(this, description), surface);
}

HRESULT VxnDirect3DDevice8::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                               IDirect3DSurface8** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // The zeros are usage, byte size and multisampling; the size is not worked out here.
  const D3DSURFACE_DESC description{format, D3DRTYPE_SURFACE, 0, D3DPOOL_SYSTEMMEM, 0, 0, width, height};
  return DeliverSurface(new VxnDirect3DSurface8(this, description), surface);
}

HRESULT VxnDirect3DDevice8::CopyRects(IDirect3DSurface8* source, const RECT* rects, UINT count,
                                      IDirect3DSurface8* destination, const POINT* points) {
  // All the early returns of the inner method come back to this point, so the texture unit is also
  // reset after a copy that failed half way.
  const HRESULT result = CopySurfaceRects(source, rects, count, destination, points);
  // A copy drawn through GL switches texture units behind the device.
  ResetActiveTextureUnit();
  return result;
}

HRESULT VxnDirect3DDevice8::CopySurfaceRects(IDirect3DSurface8* source, const RECT* rects, UINT count,
                                             IDirect3DSurface8* destination, const POINT* points) {
  VxnDirect3DSurface8* from = LayerSurface(source);
  VxnDirect3DSurface8* to = LayerSurface(destination);
  if (from == nullptr || to == nullptr || from->SurfaceIsDepthStencil() || to->SurfaceIsDepthStencil())
    return D3DERR_INVALIDCALL;
  if (count == 0 || rects == nullptr || points == nullptr) {
    // The whole source to the top left, without scaling: as much as the
    // destination holds.
    const CGRect whole = CGRectMake(0, 0, std::min(from->GetWidth(), to->GetWidth()),
                                    std::min(from->GetHeight(), to->GetHeight()));
    // One rectangle serves as source and destination, so nothing is scaled: from 256 by 128 to 128
    // by 256, the top left 128 by 128 are copied.
    return to->CopySurfaceFromSurface(from, &whole, &whole, kIFCopy) ? D3D_OK : D3DERR_INVALIDCALL;
  }
  // The first rectangle that fails ends the copy, and those before it stay copied, so an error
  // does not mean an untouched destination.
  for (UINT index = 0; index < count; ++index) {
    const RECT& rect = rects[index];
    // A RECT excludes its right and bottom edges, so left 10 and right 50 make a width of 40. The
    // destination is given only as a point and takes its size from here.
    const CGRect sourceRect = CGRectMake(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    const CGRect destRect = CGRectMake(points[index].x, points[index].y, sourceRect.size.width, sourceRect.size.height);
    if (!to->CopySurfaceFromSurface(from, &sourceRect, &destRect, kIFCopy)) return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::UpdateTexture(IDirect3DBaseTexture8* source, IDirect3DBaseTexture8* destination) {
  VxnDirect3DTexture* from = LayerTexture(source);
  VxnDirect3DTexture* to = LayerTexture(destination);
  if (from == nullptr || to == nullptr || from->IsRenderTarget() || to->IsRenderTarget()) return D3DERR_INVALIDCALL;
  HRESULT result = D3D_OK;
  for (uint32_t face = 0; face < from->GetFaceCount(); ++face) {
    for (uint32_t level = 0; level < from->GetLevelCount(); ++level) {
      VxnDirect3DSurface* sourceSurface = from->GetFaceLevelSurface(face, level);
      // A level that was not touched is passed over, and the destination keeps what it had there.
      if (sourceSurface == nullptr || !sourceSurface->Touched()) continue;
      VxnDirect3DSurface* destSurface = to->GetFaceLevelSurface(face, level);
      // A touched level must have a counterpart, so a missing one is an error here, unlike a
      // missing source level above. The break leaves only this face: the remaining faces are still
      // tried, and the error is kept for the answer.
      if (destSurface == nullptr || !destSurface->CopySurfaceFromSurface(sourceSurface, nullptr, nullptr, kIFCopy)) {
        result = D3DERR_INVALIDCALL;
        break;
      }
    }
  }
  ResetActiveTextureUnit();
  return result;
}

HRESULT VxnDirect3DDevice8::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  // A null argument and a foreign buffer both come out as null. The test below separates them:
  // null is passed on as the new binding, a foreign object is refused.
  auto* layerBuffer = dynamic_cast<VxnDirect3DVertexBuffer8*>(buffer);
  if (buffer != nullptr && layerBuffer == nullptr) return D3DERR_INVALIDCALL;
  SetVertexBufferForStream(stream, layerBuffer, stride);
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
  if (buffer == nullptr || stride == nullptr) return D3DERR_INVALIDCALL;
  // A stream out of range answers like an empty one, with null, stride 0 and D3D_OK. The downcast
  // below is unchecked and relies on the bound buffer being a VxnDirect3DVertexBuffer8, which
  // SetStreamSource tests.
  VxnDirect3DVertexBuffer* bound = stream < kMaxStreams ? GetVertexBufferFromStream(stream) : nullptr;
  *buffer = bound != nullptr ? static_cast<VxnDirect3DVertexBuffer8*>(bound)->GetInterface() : nullptr;
  *stride = bound != nullptr ? static_cast<UINT>(bound->GetStride()) : 0;
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
  auto* layerBuffer = dynamic_cast<VxnDirect3DIndexBuffer8*>(buffer);
  if (buffer != nullptr && layerBuffer == nullptr) return D3DERR_INVALIDCALL;
  SetDeviceIndexBuffer(layerBuffer, baseVertexIndex);
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) {
  if (buffer == nullptr || baseVertexIndex == nullptr) return D3DERR_INVALIDCALL;
  // The base index is read from the bound buffer, so without a buffer it answers 0, whatever
  // SetIndices was last given.
  VxnDirect3DIndexBuffer* bound = GetDeviceIndexBuffer();
  *buffer = bound != nullptr ? static_cast<VxnDirect3DIndexBuffer8*>(bound)->GetInterface() : nullptr;
  *baseVertexIndex = bound != nullptr ? static_cast<UINT>(bound->GetBaseVertexIndex()) : 0;
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::SetVertexShader(DWORD handle) {
  // Stored without a check. Handles from CreateVertexShader have bit 0 set; Direct3D also passes
  // plain vertex format codes through here. A handle that matches no shader goes unnoticed until
  // DrawFromShaderStreams, which then draws nothing and still answers D3D_OK.
  mVertexShader = handle;
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::GetVertexShader(DWORD* handle) {
  if (handle == nullptr) return D3DERR_INVALIDCALL;
  *handle = mVertexShader;
  return D3D_OK;
}

}  // namespace Vexilon
