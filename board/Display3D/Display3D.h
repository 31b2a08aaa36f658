// The 3D scene layer of the board display: the one Direct3D device of the
// process set up on the application window, the frame (begin, clear,
// transforms, end, present), the value types every 3D interface passes, and
// the objects made through its factories: GDI surfaces, render targets and
// lights (meshes, composites and backgrounds join them from their own
// files). Main thread only.
#pragma once

#include <cstdint>

#include "WinGDI.h"
#include "WinTypes.h"

namespace Display3D {

// A transform: 16 floats, row-major, the layout of D3DMATRIX; a point is a
// row vector multiplied on the left. Each member overwrites the matrix and
// returns it.
struct Matrix {
  float m[4][4];

  Matrix& Identity();
  Matrix& PerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
  Matrix& RotationX(float angle);
  Matrix& RotationY(float angle);
  Matrix& RotationZ(float angle);
  Matrix& Translation(float x, float y, float z);
  Matrix& Scaling(float x, float y, float z);
  // The determinant goes where a non-null pointer is given. A singular
  // matrix is left as it was (its determinant, 0, is still stored).
  Matrix& Inverse(float* determinant);
};
static_assert(sizeof(Matrix) == 64, "the layout of D3DMATRIX");

struct Vector3 {
  float x, y, z;

  float Length() const;
  // (x, y, z, 1) x matrix divided by its w.
  Vector3& TransformCoord(const Matrix& matrix);
};
static_assert(sizeof(Vector3) == 12);

// Red, green, blue and alpha, each 0.0 to 1.0.
struct Color {
  float red, green, blue, alpha;
};
static_assert(sizeof(Color) == 16);

// A rectangle in plane coordinates, or in texture coordinates (0 to 1).
struct Rect {
  float left, top, right, bottom;
};
static_assert(sizeof(Rect) == 16);

// An axis-aligned box: minimum corner, then maximum corner.
struct AABoundingBox {
  Vector3 minimum, maximum;

  // The empty box: minimum at +FLT_MAX, maximum at -FLT_MAX.
  void Clear();
  // The box of the eight transformed corners; this box is unchanged.
  AABoundingBox Transform(const Matrix& matrix) const;
};
static_assert(sizeof(AABoundingBox) == 24);

// How a texture rectangle is turned on a quad: each value a further
// quarter turn from upright.
enum TwistFlags : std::int32_t { kTwistUpright = 0, kTwistQuarter = 1, kTwistHalf = 2, kTwistThreeQuarters = 3 };

// out = a x b (a applied first), computed on copies so that out may be
// either operand.
Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b);

// The colour as a D3DCOLOR: alpha, red, green, blue, each channel x 255
// truncated, the three colours masked to 8 bits.
std::uint32_t ToD3DColor(const Color& colour);

// ---------------------------------------------------------------------------
// The objects of the layer. Each is made by a factory below and destroyed
// with delete by its owner, before Quit.

class Light {
 public:
  virtual ~Light() {}
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual void Transform(const Matrix& matrix) = 0;
  virtual Vector3 GetPosition() const = 0;
};

// A texture shared by name; it has no operations of its own.
class Texture {
 public:
  virtual ~Texture() {}
};

// A batch of flat textured quads at a constant height, cut from one
// texture and drawn in one call.
class DecalSet {
 public:
  virtual ~DecalSet() {}
  virtual bool Lock() = 0;
  virtual void AddDecal_ConstantZ(const Rect& rect, float z, const Rect& textureRect, TwistFlags twist) = 0;
  virtual void Clear() = 0;
  virtual void Unlock() = 0;
  virtual void Render() = 0;
};

// A texture the game draws with GDI through a device context and then
// shows as textured quads.
class GDISurface {
 public:
  struct Dimensions {
    int width;
    int height;
  };

  virtual ~GDISurface() {}
  virtual void Render() = 0;
  virtual Dimensions GetDimensions() = 0;
  virtual bool Lock() = 0;
  // One quad showing the whole texture, in place of every earlier one.
  virtual void ShowRect_ConstantZ(const Rect& rect, float z, TwistFlags twist) = 0;
  // One more quad showing that part of the texture.
  virtual void ShowRect_ConstantZ(const Rect& rect, float z, const Rect& textureRect, TwistFlags twist) = 0;
  virtual void Clear() = 0;
  virtual void Unlock() = 0;
  virtual HDC GetDC() = 0;
  // Each copies the picture drawn into the device context into the
  // texture: opaque; transparent where it is the key colour (0x00RRGGBB);
  // or antialiased from the transparent key to the opaque key2.
  virtual void ReleaseDC(HDC dc) = 0;
  virtual void ReleaseDC(HDC dc, unsigned long key) = 0;
  virtual void ReleaseDC(HDC dc, unsigned long key, unsigned long key2) = 0;
};

// An off-screen picture a scene is drawn into and read back.
class RenderTarget {
 public:
  virtual ~RenderTarget() {}
  virtual bool BeginScene(const RECT& viewport) = 0;
  virtual void EndScene() = 0;
  // A packed 24-bit DIB the caller frees (GlobalFree of its handle through
  // dibDelete), or null.
  virtual BITMAPINFOHEADER* GetBitmap() = 0;
};

// The look of a mesh given by its caller in place of the file's materials:
// the first five fields have the layout of D3DMATERIAL8.
struct Material {
  Color diffuse;
  Color ambient;
  Color specular;
  Color emissive;
  float power;
  char* textureName;  // null for none
};

// One .x model with its materials and textures: drawn opaque, bump-mapped
// or see-through, used as a stencil mirror, picked by rays, and casting a
// shadow volume.
class Mesh {
 public:
  virtual ~Mesh() {}
  virtual void UseAlphaChannel(bool use) = 0;
  // The box of the vertices, computed at load (empty without a model).
  virtual AABoundingBox* ComputeBoungingBox() = 0;
  // Whether the ray, in the mesh's own coordinates, meets a face.
  virtual bool Pick(const Vector3& origin, const Vector3& direction) = 0;
  // Transparency 0.0 is opaque; t draws with alpha 1 - t.
  virtual void Render(float transparency) = 0;
  // Draws the mesh as a mirror into the stencil buffer; true when a
  // reflection may now be drawn (only inside the mirror).
  virtual bool SetupMirror() = 0;
  // Draws the mirror over the reflection and ends the mirror's stencil use.
  virtual void DrawMirror(float transparency) = 0;
  // Shadow kind 2 builds (or keeps) the volume cast along the light; 0 and
  // 1 remove it.
  virtual void BuildShadow(int kind, const Vector3& light, const Color& colour) = 0;
  virtual void RenderShadow() = 0;
};

// Placements of meshes, each under a caller-chosen id, drawn under one
// common transform: opaque ones first, see-through ones back to front.
class Composite {
 public:
  virtual ~Composite() {}
  // Destroys every placed mesh and frees every entry.
  virtual void Delete() = 0;
  virtual void AddMesh(int id, Mesh* mesh, float transparency, const Matrix& matrix) = 0;
  virtual void Move(int id, const Matrix& matrix) = 0;
  // Frees the entry; the mesh stays with its owner.
  virtual void Remove(int id) = 0;
  // The id of the first placement (in drawing order) the ray meets whose
  // transparency is at most the maximum, or -1.
  virtual int Pick(const Vector3& origin, const Vector3& direction, float maxTransparency) = 0;
  virtual void Render(const Matrix& matrix, bool withShadows) = 0;
  virtual void SetupShadows(int kind, const Vector3& light, const Color& colour) = 0;
  // The shadow volumes of the opaque placements.
  virtual void RenderShadows() = 0;
};

// What the 3D board shows behind itself: a colour, a vertical gradient or
// a tiled picture.
class Background {
 public:
  virtual ~Background() {}
  virtual void Render() = 0;
};

// ---------------------------------------------------------------------------
// The device and the frame.

// The words of the capability block.
enum CapsWord {
  kCapsReady = 0,            // 1 once the device exists and its default states are set
  kCapsStencilShadows = 1,   // 1 when the depth buffer has stencil bits
  kCapsShadowLevels = 2,     // 2 with 8 stencil bits, else 1
  kCapsBumpValidated = 3,    // 1 once a bump-mapped draw validated its stages
  kCapsBumpSupported = 4,    // 0 once that validation failed
  kCapsBumpOn = 5,           // bump mapping on
  kCapsStencilBits = 6,      // 8, 4, 1 or 0
  kCapsFrameTime = 7,        // the clock at BeginScene, the scene's milliseconds after EndScene
  kCapsWordCount = 8
};

// Makes the device on the application window; caps word 0 (1 ready, 0 no
// 3D, everything released).
int Init();
// Releases the texture cache, the device and the Direct3D object and
// zeroes the capability block.
void Quit();
// Checks the device and restores it after a lost-device reset (every
// light then inactive, the default states set again).
bool Reset();
// The eight-word capability block.
std::int32_t* GetCaps();

// Begins a scene; without a device the window's client area is painted
// dark grey and the answer is false. The rectangle, when given, is what
// Clear clears.
bool BeginScene(HWND window, const RECT* rect);
void EndScene();
void Present(HWND window, const RECT* rect);
// D3DCLEAR flags: 1 target, 2 depth, 4 stencil (dropped without stencil).
void Clear(unsigned long flags, const Color& colour, float z, unsigned long stencil);
void SetViewport(const RECT* rect);
// Reaches the device when forced or when the matrix differs bit for bit
// from the last one it got.
void SetWorld(const Matrix& matrix, bool force);
void SetView(const Matrix& matrix);
void SetProjection(const Matrix& matrix);
// The new caps word 5.
int SetBumpMapping(bool on);
void SetBumpLight(const Vector3& direction, float height);
void DeactivateAllLights();

// ---------------------------------------------------------------------------
// Factories: null without a ready device.

DecalSet* CreateDecalSet(char* textureName, int maxDecals);
// A mesh of the file in "QVSets\Meshes"; it holds no model when the file
// cannot be read. Null for a null name.
Mesh* CreateMesh(char* name);
Mesh* CreateMesh(char* name, Material& material);
Composite* CreateComposite(int capacity);
Background* CreateBackground(Color colour);
Background* CreateBackground(Color top, Color bottom);
Background* CreateBackground(char* file);
GDISurface* CreateGDISurface(int width, int height, int maxDecals);
RenderTarget* CreateRenderTarget(int width, int height);
Light* CreateAmbientLight(Color colour);
Light* CreatePointLight(Color diffuse, Color specular, Vector3 position, float range);

}  // namespace Display3D
