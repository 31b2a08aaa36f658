// GDI surfaces: a texture the game draws into with GDI through a DIB
// section, shown as decals.
#include <new>

#include "D3D8DeviceTypes.h"
#include "Display3DInternal.h"
#include "DirectXResults.h"
#include "WinBitmap.h"
#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "pixel_converters.h"

namespace Display3D {
namespace {

using namespace Vexilon;

constexpr DWORD kTextureCapsSquareOnly = 0x20;
constexpr DWORD kLockNoSysLock = 0x800;
constexpr DWORD kCullNone = 1;
constexpr DWORD kCullCounterClockwise = 3;
constexpr Rect kWholeTexture{0, 0, 1, 1};

}  // namespace

GDITexture_IMP::GDITexture_IMP(int requestedWidth, int requestedHeight)
    : width(requestedWidth), height(requestedHeight) {
  const D3DCAPS8& caps = DeviceCaps();
  // A height of 0 asks for a square texture, and hardware limited to squares gets one whatever
  // height was requested.
  if (height == 0 || (caps.TextureCaps & kTextureCapsSquareOnly) != 0) height = width;
  // The limits are applied after the square rule, so width and height end up as the real size,
  // which Upload and GetDimensions use. A request of 4096 by 0 with both limits at 2048 becomes
  // 2048 by 2048.
  if (height > static_cast<int>(caps.MaxTextureHeight)) height = static_cast<int>(caps.MaxTextureHeight);
  if (width > static_cast<int>(caps.MaxTextureWidth)) width = static_cast<int>(caps.MaxTextureWidth);
  IDirect3DDevice8* device = CurrentDevice();
  if (device == nullptr || width <= 0 || height <= 0) return;
  if (device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, 0, D3DFMT_A8R8G8B8,
                            D3DPOOL_MANAGED, &texture) != D3D_OK) {
    texture = nullptr;
    return;
  }
  header.biSize = sizeof header;
  header.biWidth = width;
  // A negative height makes the section top-down, so its row 0 is the top row like the texture's,
  // and Upload can walk both in the same direction.
  header.biHeight = -height;
  header.biPlanes = 1;
  // With 32 bits per pixel a row is exactly width * 4 bytes without padding, which Upload counts
  // on.
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return;
  void* pixels = nullptr;
  section = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (section == nullptr || pixels == nullptr) {
    // A half-made pair is undone, so later code finds either both the context and the section or
    // neither.
    if (section != nullptr) DeleteObject(section);
    section = nullptr;
    DeleteDC(dc);
    dc = nullptr;
    return;
  }
  // This memory belongs to the section and is valid until the section is deleted.
  bits = static_cast<unsigned char*>(pixels);
  // From here on, GDI drawing into dc lands in bits.
  SelectObject(dc, section);
}

GDITexture_IMP::~GDITexture_IMP() {
  if (texture != nullptr) texture->Release();
  // The section is still selected into the context: the context goes
  // first so that the section can be deleted.
  if (dc != nullptr) DeleteDC(dc);
  if (section != nullptr) DeleteObject(section);
}

// Copies the GDI pixels to the texture through a converter that handles one row at a time. Without
// a texture, context or pixels it does nothing.
void GDITexture_IMP::Upload(RowConverter convert) {
  if (texture == nullptr || dc == nullptr || bits == nullptr) return;
  D3DLOCKED_RECT locked{};
  if (texture->LockRect(0, &locked, nullptr, kLockNoSysLock) != D3D_OK) return;
  // The two row lengths can differ: at width 100 the section's rows are 400 bytes apart, while
  // locked.Pitch is chosen by the driver and may be larger.
  const std::size_t sourcePitch = static_cast<std::size_t>(width) * 4;
  for (int row = 0; row < height; ++row)
    convert(bits + row * sourcePitch, static_cast<unsigned char*>(locked.pBits) + row * locked.Pitch, width);
  texture->UnlockRect(0);
}

GDISurface_IMP::GDISurface_IMP(int width, int height, int maxDecals)
    : gdiTexture_(new (std::nothrow) GDITexture_IMP(width, height)) {
  // The decals draw from the same texture Upload writes to, so they are made only when that
  // texture exists.
  if (gdiTexture_ != nullptr && gdiTexture_->texture != nullptr)
    decals_ = new (std::nothrow) DecalSet_IMP(gdiTexture_->texture, maxDecals);
}

GDISurface_IMP::~GDISurface_IMP() {
  // The decals go first because they use the texture held by gdiTexture_.
  delete decals_;
  delete gdiTexture_;
}

void GDISurface_IMP::Render() {
  IDirect3DDevice8* device = CurrentDevice();
  // Culling is off while the decals are drawn, so a quad shows whichever way its corners wind.
  // Afterwards culling is set to counterclockwise, not to the caller's earlier mode.
  if (device != nullptr) device->SetRenderState(D3DRS_CULLMODE, kCullNone);
  if (decals_ != nullptr) decals_->Render();
  if (device != nullptr) device->SetRenderState(D3DRS_CULLMODE, kCullCounterClockwise);
}

// Gives the size after the constructor's adjustments, which can differ from the requested one.
GDISurface::Dimensions GDISurface_IMP::GetDimensions() {
  if (gdiTexture_ == nullptr) return Dimensions{0, 0};
  return Dimensions{gdiTexture_->width, gdiTexture_->height};
}

bool GDISurface_IMP::Lock() { return decals_ != nullptr && decals_->Lock(); }

void GDISurface_IMP::ShowRect_ConstantZ(const Rect& rect, float z, TwistFlags twist) {
  if (decals_ == nullptr) return;
  // Clearing first makes this rectangle the only one shown. The overload with a texture rectangle
  // adds to those already there, up to maxDecals, until Clear.
  decals_->Clear();
  decals_->AddDecal_ConstantZ(rect, z, kWholeTexture, twist);
}

void GDISurface_IMP::ShowRect_ConstantZ(const Rect& rect, float z, const Rect& textureRect, TwistFlags twist) {
  if (decals_ != nullptr) decals_->AddDecal_ConstantZ(rect, z, textureRect, twist);
}

void GDISurface_IMP::Clear() {
  if (decals_ != nullptr) decals_->Clear();
}

void GDISurface_IMP::Unlock() {
  if (decals_ != nullptr) decals_->Unlock();
}

// Hands out the same context each time, or null if it could not be made. The surface keeps
// ownership, so callers must not delete it.
HDC GDISurface_IMP::GetDC() { return gdiTexture_ != nullptr ? gdiTexture_->dc : nullptr; }

// Frees nothing and ignores the handle: this call is what carries the GDI drawing over to the
// texture, so drawing stays invisible until it is made.
void GDISurface_IMP::ReleaseDC(HDC) {
  if (gdiTexture_ != nullptr) gdiTexture_->Upload(&RGB32_to_X8R8G8B8);
}

void GDISurface_IMP::ReleaseDC(HDC, unsigned long key) {
  if (gdiTexture_ == nullptr || gdiTexture_->dc == nullptr) return;
  // A RowConverter receives only the two rows and the width, so the key travels through a global
  // that must be set before Upload.
  g_ColorKey = static_cast<std::uint32_t>(key);
  gdiTexture_->Upload(&RGB32_to_A8R8G8B8_color_key);
}

void GDISurface_IMP::ReleaseDC(HDC, unsigned long key, unsigned long key2) {
  if (gdiTexture_ == nullptr || gdiTexture_->dc == nullptr) return;
  // Both keys must be in place before Upload starts converting.
  g_ColorKey2 = static_cast<std::uint32_t>(key2);
  g_ColorKey = static_cast<std::uint32_t>(key);
  gdiTexture_->Upload(&RGB32_to_A8R8G8B8_antialias);
}

// Returns null before a successful Init or when memory runs out. A returned surface may still lack
// its context, so check GetDC for null before drawing.
GDISurface* CreateGDISurface(int width, int height, int maxDecals) {
  if (GetCaps()[kCapsReady] == 0) return nullptr;
  return new (std::nothrow) GDISurface_IMP(width, height, maxDecals);
}

}  // namespace Display3D
