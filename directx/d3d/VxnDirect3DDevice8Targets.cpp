// The device's render targets, its screen calls (gamma, texture memory,
// validation) and the textures bound to its stages with the references
// they hold on the device.
#include <utility>

#include "VxnDirect3DDevice8.h"
#include "VxnDirect3DSurface8.h"
#include "WinGDIObjects.h"

namespace Vexilon {
namespace {

// The layer's surface behind the interface when its usage has the bit;
// null for a surface of another kind or of another implementation.
// GetDesc failures come back in result.
VxnDirect3DSurface8* SurfaceOfUsage(IDirect3DSurface8* surface, DWORD usage, HRESULT& result) {
  D3DSURFACE_DESC description{};
  result = surface->GetDesc(&description);
  if (result != D3D_OK) return nullptr;
  auto* ours = dynamic_cast<VxnDirect3DSurface8*>(surface);
  if (ours == nullptr || (description.Usage & usage) == 0) result = D3DERR_INVALIDCALL;
  return result == D3D_OK ? ours : nullptr;
}

}  // namespace

HRESULT VxnDirect3DDevice8::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) {
  glFlush();
  if (renderTarget == nullptr && depthStencil == nullptr) return D3DERR_INVALIDCALL;
  HRESULT result = D3D_OK;
  VxnDirect3DSurface8* target = nullptr;
  VxnDirect3DSurface8* depth = nullptr;
  if (renderTarget != nullptr && (target = SurfaceOfUsage(renderTarget, D3DUSAGE_RENDERTARGET, result)) == nullptr)
    return result;
  if (depthStencil != nullptr && (depth = SurfaceOfUsage(depthStencil, D3DUSAGE_DEPTHSTENCIL, result)) == nullptr)
    return result;
  VxnDirect3DSurface8* source = target != nullptr ? target : depth;
  COpenGLContext* context = source->GetContext();
  WindowRef window = source->GetWindow();
  if (window == nullptr) return D3DERR_INVALIDCALL;
  if (depth != nullptr) depth->SetWindow(window);
  if (target != nullptr) SetDeviceBackBufferSurface(target);
  SetDeviceDepthStencilSurface(depth);
  SetWindow(window);
  if (context == nullptr)
    CreateContext(true, false, false);
  else
    SetContext(context);
  SetPortWindowPort(window);
  SetDefaultDeviceViewPort();
  UpdateGLViewPort();
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::ValidateDevice(DWORD* passes) {
  if (passes == nullptr) return D3DERR_INVALIDCALL;
  *passes = 1;
  return D3D_OK;
}

void VxnDirect3DDevice8::SetGammaRamp(DWORD, const D3DGAMMARAMP* ramp) { SetDeviceGammaRamp(nullptr, ramp); }

void VxnDirect3DDevice8::GetGammaRamp(D3DGAMMARAMP* ramp) { GetDeviceGammaRamp(nullptr, ramp); }

}  // namespace Vexilon
