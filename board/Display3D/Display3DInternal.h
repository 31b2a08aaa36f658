// The layer's own classes and the device state its files share.
#pragma once

#include <cstdint>

#include "D3D8DeviceInterface.h"
#include "D3D8DeviceTypes.h"
#include "D3D8Interfaces.h"
#include "Display3D.h"
#include "VxnDirect3DRenderToSurface8.h"

namespace Display3D {

// The device; null when 3D is not available.
Vexilon::IDirect3DDevice8* CurrentDevice();
// The presentation parameters the device was made with.
const Vexilon::D3DPRESENT_PARAMETERS& PresentationParameters();
// The capabilities of adapter 0 read at Init.
const Vexilon::D3DCAPS8& DeviceCaps();
// The viewport of a rectangle: its corner and size, depths 0 to 1.
Vexilon::D3DVIEWPORT8 ViewportOf(const RECT& rect);
// The texture factor of bump-mapped meshes (from SetBumpLight).
std::uint32_t BumpFactor();

// How the layer makes its Direct3D object; tests put a recording one in
// place (null restores Direct3DCreate8).
using Direct3DCreator = Vexilon::IDirect3D8* (*)(unsigned sdkVersion);
void SetDirect3DCreator(Direct3DCreator creator);

// ---------------------------------------------------------------------------
// Textures: loaded once per name and shared through a cache.

class Texture_IMP : public Texture {
 public:
  // The cached texture of that name (case-insensitive), loaded when new.
  explicit Texture_IMP(const char* name);
  // Wraps a texture of the caller's with one more reference, no cache entry.
  explicit Texture_IMP(Vexilon::IDirect3DTexture8* texture);
  ~Texture_IMP() override;
  Texture_IMP(const Texture_IMP&) = delete;
  Texture_IMP& operator=(const Texture_IMP&) = delete;

  Vexilon::IDirect3DTexture8* GetTexture() const { return texture_; }

  // Releases every cached texture once and empties the cache.
  static void EmptyCache();
  // The references of the cache entry of that name (exact), 0 without one.
  static int CachedReferences(const char* name);

 private:
  static Vexilon::IDirect3DTexture8* LoadTexture(const char* name);

  Vexilon::IDirect3DTexture8* texture_ = nullptr;
};

// ---------------------------------------------------------------------------
// Decal sets.

class DecalSet_IMP : public DecalSet {
 public:
  DecalSet_IMP(const char* textureName, int maxDecals);
  DecalSet_IMP(Vexilon::IDirect3DTexture8* texture, int maxDecals);
  ~DecalSet_IMP() override;
  DecalSet_IMP(const DecalSet_IMP&) = delete;
  DecalSet_IMP& operator=(const DecalSet_IMP&) = delete;

  bool Lock() override;
  void AddDecal_ConstantZ(const Rect& rect, float z, const Rect& textureRect, TwistFlags twist) override;
  void Clear() override;
  void Unlock() override;
  void Render() override;

  int TriangleCount() const { return triangleCount_; }

 private:
  void CreateBuffer();

  Texture_IMP* texture_;
  int maxDecals_;
  Vexilon::IDirect3DVertexBuffer8* buffer_ = nullptr;
  unsigned char* lockedVertices_ = nullptr;
  int triangleCount_ = 0;
};

// ---------------------------------------------------------------------------
// GDI surfaces.

// A texture with a top-down 32-bit DIB section of the same size selected
// into a memory device context.
class GDITexture_IMP {
 public:
  GDITexture_IMP(int width, int height);
  virtual ~GDITexture_IMP();
  GDITexture_IMP(const GDITexture_IMP&) = delete;
  GDITexture_IMP& operator=(const GDITexture_IMP&) = delete;

  using RowConverter = void (*)(const unsigned char* source, unsigned char* destination, int count);
  // Copies the DIB section into level 0 of the texture, row by row.
  void Upload(RowConverter convert);

  int width = 0;
  int height = 0;
  Vexilon::IDirect3DTexture8* texture = nullptr;
  HDC dc = nullptr;
  BITMAPINFOHEADER header{};
  unsigned char* bits = nullptr;
  HBITMAP section = nullptr;
};

class GDISurface_IMP : public GDISurface {
 public:
  GDISurface_IMP(int width, int height, int maxDecals);
  ~GDISurface_IMP() override;
  GDISurface_IMP(const GDISurface_IMP&) = delete;
  GDISurface_IMP& operator=(const GDISurface_IMP&) = delete;

  void Render() override;
  Dimensions GetDimensions() override;
  bool Lock() override;
  void ShowRect_ConstantZ(const Rect& rect, float z, TwistFlags twist) override;
  void ShowRect_ConstantZ(const Rect& rect, float z, const Rect& textureRect, TwistFlags twist) override;
  void Clear() override;
  void Unlock() override;
  HDC GetDC() override;
  void ReleaseDC(HDC dc) override;
  void ReleaseDC(HDC dc, unsigned long key) override;
  void ReleaseDC(HDC dc, unsigned long key, unsigned long key2) override;

  GDITexture_IMP* GetGDITexture() const { return gdiTexture_; }
  DecalSet_IMP* GetDecalSet() const { return decals_; }

 private:
  GDITexture_IMP* gdiTexture_;
  DecalSet_IMP* decals_ = nullptr;
};

// ---------------------------------------------------------------------------
// Render targets.

class RenderTarget_IMP : public RenderTarget {
 public:
  RenderTarget_IMP(int width, int height);
  ~RenderTarget_IMP() override;
  RenderTarget_IMP(const RenderTarget_IMP&) = delete;
  RenderTarget_IMP& operator=(const RenderTarget_IMP&) = delete;

  bool BeginScene(const RECT& viewport) override;
  void EndScene() override;
  BITMAPINFOHEADER* GetBitmap() override;

  Vexilon::IDirect3DSurface8* GetSurface() const { return surface_; }

 private:
  int width_;
  int height_;
  Vexilon::IDirect3DSurface8* surface_ = nullptr;
  Vexilon::ID3DXRenderToSurface* renderer_ = nullptr;
};

// ---------------------------------------------------------------------------
// Lights.

class Light_IMP : public Light {
 public:
  ~Light_IMP() override;
  void Activate() override;
  void Deactivate() override;
  void Transform(const Matrix&) override {}
  Vector3 GetPosition() const override { return Vector3{0, 0, 0}; }

  // Switches every listed light off, newest first.
  static void DeactivateAll();
  static bool IsActive(const Light_IMP* light);
  static int ActiveCount();
};

class Ambient_Light_IMP : public Light_IMP {
 public:
  explicit Ambient_Light_IMP(const Color& colour);
  ~Ambient_Light_IMP() override;
  void Activate() override;
  void Deactivate() override;

 private:
  std::uint32_t colour_;
};

class Point_Light_IMP : public Light_IMP {
 public:
  Point_Light_IMP(const Color& diffuse, const Color& specular, const Vector3& position, float range);
  ~Point_Light_IMP() override;
  void Activate() override;
  void Deactivate() override;
  void Transform(const Matrix& matrix) override;
  Vector3 GetPosition() const override;

  int Slot() const { return slot_; }
  // The device light slots in use, one bit a slot.
  static std::uint32_t SlotsUsed();

 private:
  Vexilon::D3DLIGHT8 light_{};
  Vector3 modelPosition_;
  int slot_ = -1;
};

}  // namespace Display3D
