/*
 * Redirects a device's drawing to a given surface between BeginScene and EndScene. BeginScene
 * keeps the former render target, with a reference, and the former viewport in members; EndScene
 * puts them back and drops the reference. There is one saved set, so the calls must come in pairs
 * and do not nest. The description is only stored for GetDesc and is not compared with the
 * surface.
 */
#include "VxnDirect3DRenderToSurface8.h"

#include <new>
#include <utility>

namespace Vexilon {
namespace {

// Releases the surface when the scope ends.
class HeldSurface {
 public:
  HeldSurface() = default;
  ~HeldSurface() {
    if (surface != nullptr) surface->Release();
  }
  // A copy would release the same reference twice.
  HeldSurface(const HeldSurface&) = delete;
  HeldSurface& operator=(const HeldSurface&) = delete;

  IDirect3DSurface8* surface = nullptr;
};

}  // namespace

// The device must not be null; D3DXCreateRenderToSurface checks that first.
VxnDirect3DRenderToSurface8::VxnDirect3DRenderToSurface8(IDirect3DDevice8* device, const D3DXRTS_DESC& description)
    : mDevice(device), mDescription(description) {
  mDevice->AddRef();
}

VxnDirect3DRenderToSurface8::~VxnDirect3DRenderToSurface8() {
  // Still held only if a BeginScene had no EndScene; the target is released here, not restored.
  if (mSavedTarget != nullptr) mSavedTarget->Release();
  mDevice->Release();
}

HRESULT VxnDirect3DRenderToSurface8::QueryInterface(const GUID&, void** object) {
  if (object != nullptr) *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT VxnDirect3DRenderToSurface8::GetDevice(IDirect3DDevice8** device) {
  if (device == nullptr) return D3DERR_INVALIDCALL;
  mDevice->AddRef();
  *device = mDevice;
  return D3D_OK;
}

HRESULT VxnDirect3DRenderToSurface8::GetDesc(D3DXRTS_DESC* description) {
  if (description == nullptr) return D3DERR_INVALIDCALL;
  *description = mDescription;
  return D3D_OK;
}

HRESULT VxnDirect3DRenderToSurface8::BeginScene(IDirect3DSurface8* surface, const D3DVIEWPORT8* viewport) {
  // Both references are dropped on every return path, unless ownership is taken over below.
  HeldSurface depth, target;
  if (mDevice->GetDepthStencilSurface(&depth.surface) != D3D_OK) return D3DERR_INVALIDCALL;
  D3DVIEWPORT8 savedViewport{};
  if (mDevice->GetViewport(&savedViewport) != D3D_OK) return D3DERR_INVALIDCALL;
  if (mDevice->GetRenderTarget(&target.surface) != D3D_OK) return D3DERR_INVALIDCALL;
  if (mDevice->SetRenderTarget(surface, depth.surface) != D3D_OK) return D3DERR_INVALIDCALL;
  if (mDevice->BeginScene() != D3D_OK) {
    mDevice->SetRenderTarget(target.surface, depth.surface);
    return D3DERR_INVALIDCALL;
  }
  // Saved only once the scene has begun, so a failed call leaves the earlier saved state as it
  // was.
  mSavedViewport = savedViewport;
  if (mSavedTarget != nullptr) mSavedTarget->Release();
  // Moves the reference into the member; the emptied holder then releases nothing.
  mSavedTarget = std::exchange(target.surface, nullptr);
  // Set after the target because Direct3D resets the viewport when the render target changes.
  // EndScene keeps the same order.
  mDevice->SetViewport(viewport);
  return D3D_OK;
}

HRESULT VxnDirect3DRenderToSurface8::EndScene(DWORD) {
  mDevice->EndScene();
  HeldSurface depth;
  // Passing the current depth surface back keeps it in place while the target changes.
  mDevice->GetDepthStencilSurface(&depth.surface);
  if (mSavedTarget != nullptr) {
    mDevice->SetRenderTarget(mSavedTarget, depth.surface);
    // Clearing the member keeps a repeated EndScene from restoring or releasing the target again.
    std::exchange(mSavedTarget, nullptr)->Release();
  }
  mDevice->SetViewport(&mSavedViewport);
  return D3D_OK;
}

HRESULT D3DXCreateRenderToSurface(IDirect3DDevice8* device, UINT width, UINT height, D3DFORMAT format,
                                  BOOL depthStencil, D3DFORMAT depthStencilFormat, ID3DXRenderToSurface** out) {
  if (device == nullptr || out == nullptr) return D3DERR_INVALIDCALL;
  const D3DXRTS_DESC description{width, height, format, depthStencil, depthStencilFormat};
  // Without nothrow a failed allocation would throw instead of reaching the error return.
  auto* made = new (std::nothrow) VxnDirect3DRenderToSurface8(device, description);
  if (made == nullptr) return D3DERR_OUTOFVIDEOMEMORY;
  made->AddRef();
  *out = made;
  return D3D_OK;
}

}  // namespace Vexilon
