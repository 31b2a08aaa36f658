// The device's render targets, its screen calls (gamma, texture memory,
// validation) and the textures bound to its stages with the references
// they hold on the device.
#include <utility>

#include "VxnDirect3DDevice8.h"
#include "VxnDirect3DSurface8.h"
#include "VxnDirect3DTexture8.h"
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
  ResendStateToNewTarget();
  return D3D_OK;
}

// The target's context may be new to the device: every cached state, the
// stage textures, viewport, material and lights are sent to it, and the
// draw's finalising starts from nothing.
void VxnDirect3DDevice8::ResendStateToNewTarget() {
  if (GetSetRenderTargetResetsState()) {
    for (D3DRENDERSTATETYPE state = 0; state < kRenderStates; ++state) ResendRenderState(state);
    InitTextureState(true);
  }
  RebindStageTextures();
  SetDefaultDeviceViewPort();
  SetViewport(nullptr);
  SetMaterial(nullptr);
  ResendLights();
  mModelViewDirty = mProjectionDirty = true;
  mLightStateDirty = mFogStateDirty = true;
  // The new context has none of the matrices of either drawing mode.
  mScreenMode = mPipelineMode = false;
  MarkTextureStatesDirty();
}

// Render-target textures are left out: one may be the new target itself.
void VxnDirect3DDevice8::RebindStageTextures() {
  for (DWORD stage = 0; stage < kStages; ++stage) {
    VxnDirect3DTexture* texture = mStageTexture[stage];
    if (texture == nullptr || texture->IsRenderTarget()) continue;
    if (auto* bound = dynamic_cast<IDirect3DBaseTexture8*>(texture)) SetTexture(stage, bound);
  }
}

void VxnDirect3DDevice8::ResendLights() {
  for (DWORD index = 0; index < mLights.size(); ++index) {
    const LightSlot slot = mLights[index];
    if (!slot.defined) continue;
    if (slot.enabled) SetLight(index, &slot.light);
    LightEnable(index, slot.enabled);
  }
}

HRESULT VxnDirect3DDevice8::ValidateDevice(DWORD* passes) {
  if (passes == nullptr) return D3DERR_INVALIDCALL;
  *passes = mValidationPasses;
  return mValidationResult;
}

void VxnDirect3DDevice8::SetGammaRamp(DWORD, const D3DGAMMARAMP* ramp) { SetDeviceGammaRamp(nullptr, ramp); }

void VxnDirect3DDevice8::GetGammaRamp(D3DGAMMARAMP* ramp) { GetDeviceGammaRamp(nullptr, ramp); }

}  // namespace Vexilon
