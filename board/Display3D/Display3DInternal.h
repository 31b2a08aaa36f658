// The layer's own classes and the device state its files share.
#pragma once

#include <cstdint>

#include "D3D8DeviceInterface.h"
#include "D3D8DeviceTypes.h"
#include "D3D8Interfaces.h"
#include "D3DXMesh.h"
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
// The viewport rectangle last set, in pixels of the target.
const RECT& ViewportRect();
// The rectangle BeginScene was given, or null for the whole target.
const RECT* DrawRect();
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

  // The cached texture of the picture file (case-insensitive), loaded from
  // the file when new, with one reference for the caller; null when the
  // file gives no texture.
  static Vexilon::IDirect3DTexture8* SharedFromFile(const char* file);
  // Gives back the caller's reference of a shared texture: its cache
  // entry is dropped with the last user.
  static void ReleaseShared(Vexilon::IDirect3DTexture8* texture);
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
  // The vertices while the set is locked (x, y, z, u, v floats), else null.
  const unsigned char* LockedVertices() const { return lockedVertices_; }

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

// ---------------------------------------------------------------------------
// Shadows: the stencil technique of a composite and the volume of a mesh.

class Shadow_IMP {
 public:
  virtual ~Shadow_IMP() {}
  virtual int GetType() = 0;
  virtual void SetupShadows(Vexilon::D3DXVECTOR3 light, unsigned long colour);
  virtual void BuildShadow(Vexilon::ID3DXMesh* mesh, Vexilon::D3DXVECTOR3 light, unsigned long colour);
  virtual void PreRender(Composite* composite);
  virtual void Render();
  virtual void PostRender(Composite* composite);

  // The composite's technique for the kind: the current one kept when of
  // that kind, a new one made for kind 2, none (the current one deleted)
  // for kinds below 2.
  static Shadow_IMP* SetupShadows(Shadow_IMP* current, int kind, const Vector3& light, const Color& colour);
  // The mesh's volume, kept, made or removed the same way.
  static Shadow_IMP* BuildShadow(Shadow_IMP* current, Vexilon::ID3DXMesh* mesh, int kind, const Vector3& light,
                                 const Color& colour);
};

class StencilShadows : public Shadow_IMP {
 public:
  StencilShadows();
  ~StencilShadows() override;
  StencilShadows(const StencilShadows&) = delete;
  StencilShadows& operator=(const StencilShadows&) = delete;

  int GetType() override { return 2; }
  // Covers the viewport of this moment with the shadow colour.
  void SetupShadows(Vexilon::D3DXVECTOR3 light, unsigned long colour) override;
  // Counts the composite's volumes into the stencil buffer and darkens
  // what lies inside them.
  void PostRender(Composite* composite) override;

 private:
  Vexilon::IDirect3DVertexBuffer8* quad_ = nullptr;
};

class ShadowVolume : public Shadow_IMP {
 public:
  static constexpr int kCapacity = 32000;

  ShadowVolume();
  ~ShadowVolume() override;
  ShadowVolume(const ShadowVolume&) = delete;
  ShadowVolume& operator=(const ShadowVolume&) = delete;

  int GetType() override { return 2; }
  // The silhouette of the mesh seen along the light, extruded along it
  // down to the plane z = 0; kept while mesh and light stay the same.
  void BuildShadow(Vexilon::ID3DXMesh* mesh, Vexilon::D3DXVECTOR3 light, unsigned long colour) override;
  void Render() override;

  int VertexCount() const { return vertexCount_; }
  // How many times the volume was built.
  int Builds() const { return builds_; }

 private:
  Vexilon::ID3DXMesh* mesh_ = nullptr;
  Vexilon::D3DXVECTOR3 light_{0, 0, 0};
  int vertexCount_ = 0;
  int builds_ = 0;
  Vexilon::IDirect3DVertexBuffer8* buffer_ = nullptr;
};

// ---------------------------------------------------------------------------
// Meshes.

class Mesh_IMP : public Mesh {
 public:
  // The model of the file with its own materials, or with the given one on
  // every subset.
  Mesh_IMP(const char* name, const Material* material);
  ~Mesh_IMP() override;
  Mesh_IMP(const Mesh_IMP&) = delete;
  Mesh_IMP& operator=(const Mesh_IMP&) = delete;

  void UseAlphaChannel(bool use) override { useAlphaChannel_ = use; }
  AABoundingBox* ComputeBoungingBox() override { return &box_; }
  bool Pick(const Vector3& origin, const Vector3& direction) override;
  void Render(float transparency) override;
  bool SetupMirror() override;
  void DrawMirror(float transparency) override;
  void BuildShadow(int kind, const Vector3& light, const Color& colour) override;
  void RenderShadow() override;

  void Render(float transparency, unsigned long sourceBlend, unsigned long destinationBlend);

  Vexilon::ID3DXMesh* Model() const { return mesh_; }
  unsigned MaterialCount() const { return materialCount_; }
  const Vexilon::D3DMATERIAL8& MaterialOf(unsigned subset) const { return materials_[subset]; }
  Texture_IMP* TextureOf(unsigned subset) const { return textures_[subset]; }
  Texture_IMP* BumpTextureOf(unsigned subset) const { return bumpTextures_[subset]; }
  bool HasBumpMap() const { return hasBumpMap_; }
  Shadow_IMP* Shadow() const { return shadow_; }

 private:
  void Load(const char* name);
  void TakeMaterials(const Material* given);
  void SetSubsetTextures(unsigned subset, const char* name);
  bool BumpMapping() const;

  Vexilon::ID3DXMesh* mesh_ = nullptr;
  Vexilon::ID3DXBuffer* fileMaterials_ = nullptr;  // while loading
  unsigned materialCount_ = 0;
  Vexilon::D3DMATERIAL8* materials_ = nullptr;
  Texture_IMP** textures_ = nullptr;
  Texture_IMP** bumpTextures_ = nullptr;
  bool useAlphaChannel_ = false;
  bool hasBumpMap_ = false;
  AABoundingBox box_;
  Shadow_IMP* shadow_ = nullptr;
};

// ---------------------------------------------------------------------------
// Composites.

class Composite_IMP : public Composite {
 public:
  struct Entry {
    int id;
    Mesh* mesh;
    float transparency;
    Matrix matrix;
    Matrix inverse;
    Vector3 position;
    int key;
  };

  explicit Composite_IMP(int capacity);
  ~Composite_IMP() override;
  Composite_IMP(const Composite_IMP&) = delete;
  Composite_IMP& operator=(const Composite_IMP&) = delete;

  void Delete() override;
  void AddMesh(int id, Mesh* mesh, float transparency, const Matrix& matrix) override;
  void Move(int id, const Matrix& matrix) override;
  void Remove(int id) override;
  int Pick(const Vector3& origin, const Vector3& direction, float maxTransparency) override;
  void Render(const Matrix& matrix, bool withShadows) override;
  void SetupShadows(int kind, const Vector3& light, const Color& colour) override;
  void RenderShadows() override;

  // The drawing order: opaque entries by rising depth key, then
  // see-through ones by falling key.
  static int Compare(const Entry& a, const Entry& b);

  int Capacity() const { return capacity_; }
  const Entry& EntryAt(int index) const { return entries_[index]; }
  Shadow_IMP* Technique() const { return technique_; }
  // How many times the entries were sorted.
  int Sorts() const { return sorts_; }

 private:
  Entry* Find(int id);
  void Sort();
  void SetEntryWorld(const Entry& entry);

  int capacity_;
  Entry* entries_;
  Matrix matrix_;
  Shadow_IMP* technique_ = nullptr;
  bool changed_ = false;
  int sorts_ = 0;
};

// ---------------------------------------------------------------------------
// Backgrounds.

class SolidBackground_IMP : public Background {
 public:
  explicit SolidBackground_IMP(const Color& colour) : colour_(colour) {}
  void Render() override;

 private:
  Color colour_;
};

class GradientBackground_IMP : public Background {
 public:
  GradientBackground_IMP(const Color& top, const Color& bottom);
  ~GradientBackground_IMP() override;
  GradientBackground_IMP(const GradientBackground_IMP&) = delete;
  GradientBackground_IMP& operator=(const GradientBackground_IMP&) = delete;
  void Render() override;

 private:
  Vexilon::IDirect3DVertexBuffer8* buffer_ = nullptr;
};

class BitmapBackground_IMP : public Background {
 public:
  explicit BitmapBackground_IMP(const char* file);
  ~BitmapBackground_IMP() override;
  BitmapBackground_IMP(const BitmapBackground_IMP&) = delete;
  BitmapBackground_IMP& operator=(const BitmapBackground_IMP&) = delete;
  void Render() override;

  Vexilon::IDirect3DTexture8* GetTexture() const { return texture_; }
  Vexilon::IDirect3DVertexBuffer8* GetBuffer() const { return buffer_; }

 private:
  Vexilon::IDirect3DTexture8* texture_ = nullptr;
  Vexilon::IDirect3DVertexBuffer8* buffer_ = nullptr;
};

}  // namespace Display3D
