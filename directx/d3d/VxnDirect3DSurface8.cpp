/*
 * Builds a surface worker from a Direct3D description, hands out that description and its device,
 * and writes a changed back buffer to the frame buffer on unlock.
 */
#include "VxnDirect3DSurface8.h"

namespace Vexilon {

VxnDirect3DSurface8::VxnDirect3DSurface8(VxnDirect3DDevice8* device, const D3DSURFACE_DESC& description)
    : mDevice(device), mDescription(description) {
  if (mDevice != nullptr) mDevice->AddRef();
  mDescription.Size = AdjustSurfaceToDesc();
}

VxnDirect3DSurface8::~VxnDirect3DSurface8() {
  if (mDevice == nullptr) return;
  // The device hears of the context before the base destructor destroys it, while it still exists.
  if (SurfaceIsBackBuffer()) mDevice->ContextDisposeNotify(GetContext());
  mDevice->Release();
}

UINT VxnDirect3DSurface8::AdjustSurfaceToDesc() {
  const VxnSurfaceFormat format = D3DFormatToVxnSurfaceFormat(mDescription.Format);
  if (VxnFormatIsDepthStencilBuffer(format))
    InitBufferSurface(mDescription.Width, mDescription.Height, format);
  else
    InitImageSurface(mDescription.Width, mDescription.Height, 0, format,
                     (mDescription.Usage & D3DUSAGE_RENDERTARGET) != 0);
  return static_cast<UINT>(GetBufferSize());
}

HRESULT VxnDirect3DSurface8::GetDevice(IDirect3DDevice8** device) {
  if (mDevice == nullptr || device == nullptr) return D3DERR_INVALIDCALL;
  // The caller owns the added count and must release it.
  mDevice->AddRef();
  *device = mDevice->GetInterface();
  return D3D_OK;
}

HRESULT VxnDirect3DSurface8::GetDesc(D3DSURFACE_DESC* description) {
  if (description == nullptr) return D3DERR_INVALIDCALL;
  *description = mDescription;
  return D3D_OK;
}

HRESULT VxnDirect3DSurface8::UnlockRect() {
  // A read-only lock marks nothing, so unlocking an otherwise untouched back buffer leaves the
  // frame buffer alone.
  if (Touched() && SurfaceIsBackBuffer()) UpdateBackBufferData();
  return D3D_OK;
}

}  // namespace Vexilon
