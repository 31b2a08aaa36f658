// Render targets: an off-screen colour surface with its own depth buffer,
// read back as a 24-bit bitmap.
#include <new>

#include "D3D8DeviceTypes.h"
#include "Display3DInternal.h"
#include "DirectXResults.h"
#include "dib.h"
#include "pixel_converters.h"

namespace Display3D {
namespace {

using namespace Vexilon;

// The rows of a 16-bit surface in the 24-bit bitmap's order red, green,
// blue, as the 32-bit rows are written.
void R5G6B5_to_RGB24_rows(const unsigned char* source, unsigned char* destination, int count) {
  R5G6B5_to_RGB24(source, destination, count);
  for (int i = 0; i < count; ++i, destination += 3) std::swap(destination[0], destination[2]);
}

// A null result means that the format has no converter, and GetBitmap then copies no rows.
GDITexture_IMP::RowConverter ConverterOf(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return &X8R8G8B8_to_RGB24;
    case D3DFMT_R5G6B5: return &R5G6B5_to_RGB24_rows;
    case D3DFMT_X1R5G5B5:
    // The converter masks out the three colours, so the alpha bit needs no variant of its own.
    case D3DFMT_A1R5G5B5: return &X1R5G5B5_to_RGB24;
    default: return nullptr;
  }
}

}  // namespace

// On failure the pointers stay null, and the other methods test for that.
RenderTarget_IMP::RenderTarget_IMP(int width, int height) : width_(width), height_(height) {
  IDirect3DDevice8* device = CurrentDevice();
  if (device == nullptr || width <= 0 || height <= 0) return;
  const D3DFORMAT format = PresentationParameters().BackBufferFormat;
  // The TRUE asks for a lockable surface, without which GetBitmap could not read it back.
  if (device->CreateRenderTarget(static_cast<UINT>(width), static_cast<UINT>(height), format, 0, TRUE, &surface_) !=
      D3D_OK) {
    surface_ = nullptr;
    return;
  }
  if (D3DXCreateRenderToSurface(device, static_cast<UINT>(width), static_cast<UINT>(height), format, TRUE,
                                D3DFMT_D16, &renderer_) != D3D_OK)
    renderer_ = nullptr;
}

RenderTarget_IMP::~RenderTarget_IMP() {
  if (renderer_ != nullptr) renderer_->Release();
  if (surface_ != nullptr) surface_->Release();
}

// EndScene belongs only after a call that returned true.
bool RenderTarget_IMP::BeginScene(const RECT& rect) {
  if (renderer_ == nullptr || surface_ == nullptr) return false;
  const D3DVIEWPORT8 viewport = ViewportOf(rect);
  return renderer_->BeginScene(surface_, &viewport) == D3D_OK;
}

void RenderTarget_IMP::EndScene() {
  if (renderer_ != nullptr) renderer_->EndScene(0);
}

// Gives a new 24-bit bitmap, or null when there is no surface, it cannot be locked or the bitmap
// cannot be made.
BITMAPINFOHEADER* RenderTarget_IMP::GetBitmap() {
  if (surface_ == nullptr) return nullptr;
  D3DLOCKED_RECT locked{};
  if (surface_->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return nullptr;
  BITMAPINFOHEADER* dib = dibCreateWithColors(width_, height_, 24);
  if (dib == nullptr) {
    // The surface must not stay locked on this way out either.
    surface_->UnlockRect();
    return nullptr;
  }
  // Bitmap rows are padded to 4 bytes: a width of 5 needs 15 bytes and takes (120 + 31) / 32 * 4 =
  // 16. The type is signed because the row pointer steps backwards.
  const std::ptrdiff_t stride = ((24 * static_cast<std::ptrdiff_t>(width_) + 31) / 32) * 4;
  unsigned char* row = dibGetPixelAddress(dib, 0, 0);
  const auto* source = static_cast<const unsigned char*>(locked.pBits);
  D3DSURFACE_DESC description{};
  surface_->GetDesc(&description);
  const GDITexture_IMP::RowConverter convert = ConverterOf(description.Format);
  // The bitmap is stored bottom row first, so its pointer moves down in memory while the surface's
  // moves up by the pitch, which may exceed the row's own bytes.
  for (int y = 0; y < height_ && convert != nullptr; ++y, row -= stride, source += locked.Pitch)
    convert(source, row, width_);
  surface_->UnlockRect();
  return dib;
}

RenderTarget* CreateRenderTarget(int width, int height) {
  if (GetCaps()[kCapsReady] == 0) return nullptr;
  // The object is returned even if its surface could not be made; BeginScene then gives false.
  return new (std::nothrow) RenderTarget_IMP(width, height);
}

}  // namespace Display3D
