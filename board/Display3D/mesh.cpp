// Meshes: one .x model with its materials, colour textures and normal maps,
// drawn opaque, bump-mapped or see-through, used as a stencil mirror,
// picked by rays, and casting a shadow volume.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "D3D8DeviceTypes.h"
#include "D3DXLoaders.h"
#include "D3DXMath.h"
#include "Display3DInternal.h"
#include "DirectXResults.h"
#include "chess_set_files.h"

namespace Display3D {
namespace {

using namespace Vexilon;

// This holds the managed flags of both the vertex and the index buffer, so Direct3D brings their
// contents back after a device reset. The 32-bit index flag is not among them: the indices stay 16
// bits wide, and the shadow code reads them as such.
constexpr DWORD kManagedMesh = 0x220;
constexpr DWORD kOptimiseFlags = 0x7000000;  // compact, sort by attribute, vertex cache order
// Position, normal and one pair of texture coordinates take 12 + 12 + 8 = 32 bytes a vertex. The
// shadow code steps through vertices by that size, so a change here must be matched there.
constexpr DWORD kMeshFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr DWORD kLockReadOnly = 0x10;
// The longest texture name with its terminator, as "Normal_" + name is built.
constexpr std::size_t kMaxPath = 260;
constexpr const char* kNormalPrefix = "Normal_";

constexpr DWORD kBlendZero = 1;
constexpr DWORD kBlendOne = 2;
constexpr DWORD kBlendSourceAlpha = 5;
constexpr DWORD kBlendInverseSourceAlpha = 6;
constexpr DWORD kOpDisable = 1;
constexpr DWORD kOpModulate = 4;
constexpr DWORD kOpModulate2X = 5;
constexpr DWORD kOpDotProduct3 = 24;
constexpr DWORD kArgDiffuse = 0;
constexpr DWORD kArgCurrent = 1;
constexpr DWORD kArgTexture = 2;
constexpr DWORD kArgFactor = 3;
constexpr DWORD kStencilKeep = 1;
constexpr DWORD kStencilZero = 2;
constexpr DWORD kStencilReplace = 3;
constexpr DWORD kCompareEqual = 3;
constexpr DWORD kCompareAlways = 8;
constexpr DWORD kCullClockwise = 2;
constexpr DWORD kCullCounterClockwise = 3;

// Takes the pointer by reference and clears it, so a second call on the same pointer does nothing.
template <class Buffer>
void ReleaseIfHeld(Buffer*& buffer) {
  if (buffer != nullptr) buffer->Release();
  buffer = nullptr;
}

D3DCOLORVALUE ColourValue(const Color& colour) { return D3DCOLORVALUE{colour.red, colour.green, colour.blue, colour.alpha}; }

// Stage 0 modulating its texture by the lit colour and stage 1 off: what
// every other draw of the layer expects.
void RestoreColourStages(IDirect3DDevice8* device) {
  device->SetTextureStageState(0, D3DTSS_COLORARG1, kArgTexture);
  device->SetTextureStageState(0, D3DTSS_COLOROP, kOpModulate);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, kArgCurrent);
  device->SetTextureStageState(1, D3DTSS_COLOROP, kOpDisable);
}

// The normal map lit by the texture factor's direction, times the colour
// texture, times twice the lit colour.
void SetBumpStages(IDirect3DDevice8* device) {
  // The factor is also the alpha source of a see-through draw. The two uses never meet, because
  // Render bumps only opaque meshes.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, BumpFactor());
  device->SetTextureStageState(0, D3DTSS_COLORARG1, kArgTexture);
  // The dot product puts one brightness in all three colour channels; the next stage tints it with
  // the colour texture.
  device->SetTextureStageState(0, D3DTSS_COLOROP, kOpDotProduct3);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, kArgFactor);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, kArgCurrent);
  device->SetTextureStageState(1, D3DTSS_COLOROP, kOpModulate);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, kArgTexture);
  // The mesh format has a single set of texture coordinates, so the colour texture must read set 0
  // like the normal map.
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(2, D3DTSS_COLORARG1, kArgCurrent);
  // Doubling makes up for the darkening of the dot product: a lit colour of 0.5 leaves the result
  // of stage 1 as it is, and brighter light lifts it.
  device->SetTextureStageState(2, D3DTSS_COLOROP, kOpModulate2X);
  device->SetTextureStageState(2, D3DTSS_COLORARG2, kArgDiffuse);
  device->SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(3, D3DTSS_COLOROP, kOpDisable);
}

// Asks the device once per set-up whether it draws the bump stages in one
// pass; when it does not, bump mapping is off and no longer offered.
void ValidateBumpStages(IDirect3DDevice8* device) {
  // GetCaps hands out the shared table itself, so what is written here is seen by each later
  // BumpMapping call.
  std::int32_t* caps = GetCaps();
  if (caps[kCapsBumpValidated] == 0) {
    DWORD passes = 0;
    // ValidateDevice judges the stage states set at that moment, so SetBumpStages has to run
    // first. A device that needs two or more passes counts as unable.
    if (device->ValidateDevice(&passes) != D3D_OK || passes != 1) {
      caps[kCapsBumpOn] = 0;
      caps[kCapsBumpSupported] = 0;
      // The bump stages are already set by now and the caller goes on to draw unbumped, so the
      // plain stages must be put back here.
      RestoreColourStages(device);
    }
  }
  caps[kCapsBumpValidated] = 1;
}

IDirect3DTexture8* TextureOrNone(const Texture_IMP* texture) {
  return texture != nullptr ? texture->GetTexture() : nullptr;
}

}  // namespace

// Loads the model, measures its box and then builds the materials. If no mesh came out of Load,
// the box stays cleared and no materials are made.
Mesh_IMP::Mesh_IMP(const char* name, const Material* material) {
  box_.Clear();
  Load(name);
  if (mesh_ == nullptr) return;
  BYTE* vertices = nullptr;
  if (mesh_->LockVertexBuffer(kLockReadOnly, &vertices) == D3D_OK && vertices != nullptr) {
    // Relies on the position being first in each vertex, and on the box corners being three floats
    // in a row.
    D3DXComputeBoundingBox(reinterpret_cast<const D3DXVECTOR3*>(vertices), mesh_->GetNumVertices(), mesh_->GetFVF(),
                           reinterpret_cast<D3DXVECTOR3*>(&box_.minimum), reinterpret_cast<D3DXVECTOR3*>(&box_.maximum));
    mesh_->UnlockVertexBuffer();
  }
  TakeMaterials(material);
  // The texture file names point into this buffer, so it can go only after TakeMaterials has read
  // them.
  ReleaseIfHeld(fileMaterials_);
}

// Leaves the finished model in mesh_ and, when the file has materials, their buffer in
// fileMaterials_. On failure mesh_ is null or untouched, which the constructor tests for.
void Mesh_IMP::Load(const char* name) {
  IDirect3DDevice8* device = CurrentDevice();
  std::unique_ptr<tRawData> data(loadMeshData(name));
  // The loader takes the length as a 32-bit number, so larger data is refused instead of being cut
  // short.
  if (data == nullptr || device == nullptr || data->GetSize() > 0xFFFFFFFFu) return;
  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* materials = nullptr;
  DWORD materialCount = 0;
  ID3DXMesh* model = nullptr;
  if (D3DXLoadMeshFromXInMemory(const_cast<BYTE*>(data->GetData()), static_cast<DWORD>(data->GetSize()), kManagedMesh,
                                device, &adjacency, &materials, &materialCount, &model) != D3D_OK)
    model = nullptr;
  // The loader has built its own buffers by now, so the file's bytes can be freed before the
  // optimising and cloning.
  data.reset();
  // Sorting by attribute gathers the faces of each material into one run, which suits the
  // DrawSubset call per material in Render. The result is not checked, as the optimising is only
  // for speed.
  if (model != nullptr && adjacency != nullptr)
    model->OptimizeInplace(kOptimiseFlags, static_cast<const DWORD*>(adjacency->GetBufferPointer()), nullptr, nullptr,
                           nullptr);
  // Drawing, the bounding box and the shadow volumes count on one vertex layout. A model that
  // cannot be converted is dropped, and the mesh then stays null.
  if (model != nullptr && model->GetFVF() != kMeshFormat) {
    ID3DXMesh* clone = nullptr;
    if (model->CloneMeshFVF(model->GetOptions(), kMeshFormat, device, &clone) != D3D_OK) clone = nullptr;
    model->Release();
    model = clone;
  }
  mesh_ = model;
  // Ownership of the buffer passes to fileMaterials_ only together with a mesh; otherwise it is
  // released at once.
  if (mesh_ != nullptr && materials != nullptr && materialCount > 0) {
    materialCount_ = static_cast<unsigned>(materialCount);
    fileMaterials_ = materials;
  } else {
    ReleaseIfHeld(materials);
  }
  ReleaseIfHeld(adjacency);
}

// Fills one material and two texture slots per subset, from the file's records or, when a material
// is given, with the same one for each subset. The number of subsets comes from the file in both
// cases.
void Mesh_IMP::TakeMaterials(const Material* given) {
  const auto* records =
      fileMaterials_ != nullptr ? static_cast<const D3DXMATERIAL*>(fileMaterials_->GetBufferPointer()) : nullptr;
  if (records == nullptr) {
    // Render and the destructor loop up to this count, so 0 keeps them away from arrays that do
    // not exist.
    materialCount_ = 0;
    return;
  }
  // The trailing parentheses zero the arrays. Subsets without a texture thus keep null pointers,
  // which Render and the destructor accept.
  materials_ = new (std::nothrow) D3DMATERIAL8[materialCount_]();
  textures_ = new (std::nothrow) Texture_IMP*[materialCount_]();
  bumpTextures_ = new (std::nothrow) Texture_IMP*[materialCount_]();
  // Arrays that did get allocated stay in their members and are freed by the destructor; only the
  // count is reset.
  if (materials_ == nullptr || textures_ == nullptr || bumpTextures_ == nullptr) {
    materialCount_ = 0;
    return;
  }
  for (unsigned i = 0; i < materialCount_; ++i) {
    if (given == nullptr) {
      materials_[i] = records[i].MatD3D;
      // The .x format has no ambient colour, so the diffuse one stands in for it and ambient light
      // shows the material's own hue.
      materials_[i].Ambient = materials_[i].Diffuse;
      const char* file = records[i].pTextureFilename;
      if (file == nullptr) continue;
      // Drops the folders the model was exported with: "art\wood.bmp" is looked up as "wood.bmp".
      const char* backslash = std::strrchr(file, '\\');
      SetSubsetTextures(i, backslash != nullptr ? backslash + 1 : file);
    } else {
      materials_[i] = D3DMATERIAL8{ColourValue(given->diffuse), ColourValue(given->ambient),
                                   ColourValue(given->specular), ColourValue(given->emissive), given->power};
      if (given->textureName != nullptr) SetSubsetTextures(i, given->textureName);
    }
  }
}

// The colour texture of the name and its normal map "Normal_" + name; a
// name too long for a path gives neither.
void Mesh_IMP::SetSubsetTextures(unsigned subset, const char* name) {
  // With the 7 letters of the prefix, a name of 252 characters makes 259 and fits; one of 253
  // makes 260 and is refused, leaving no room for the terminator.
  if (std::strlen(name) + std::strlen(kNormalPrefix) >= kMaxPath) return;
  textures_[subset] = new (std::nothrow) Texture_IMP(name);
  bumpTextures_[subset] = new (std::nothrow) Texture_IMP((std::string(kNormalPrefix) + name).c_str());
  // One normal map that loads is enough to switch the whole mesh to the bump path; subsets without
  // one then draw with no texture in stage 0.
  if (TextureOrNone(bumpTextures_[subset]) != nullptr) hasBumpMap_ = true;
}

// The file's material buffer needs no release here, as the constructor has already let it go. The
// shadow only compares its mesh pointer and never releases it, so it may be deleted after the
// mesh.
Mesh_IMP::~Mesh_IMP() {
  for (unsigned i = 0; i < materialCount_; ++i) {
    delete textures_[i];
    delete bumpTextures_[i];
  }
  delete[] materials_;
  delete[] textures_;
  delete[] bumpTextures_;
  ReleaseIfHeld(mesh_);
  delete shadow_;
}

bool Mesh_IMP::BumpMapping() const { return hasBumpMap_ && GetCaps()[kCapsBumpOn] != 0; }

void Mesh_IMP::Render(float transparency) {
  if (mesh_ != nullptr) Render(transparency, kBlendSourceAlpha, kBlendInverseSourceAlpha);
}

// Transparency runs from 0, opaque, to 1, invisible. Blending and stage states changed here are
// put back before the return, so the next draw finds the usual ones.
void Mesh_IMP::Render(float transparency, unsigned long sourceBlend, unsigned long destinationBlend) {
  IDirect3DDevice8* device = CurrentDevice();
  if (device == nullptr || mesh_ == nullptr) return;
  const bool opaque = transparency == 0.0f;
  if (opaque && BumpMapping()) {
    SetBumpStages(device);
    ValidateBumpStages(device);
  }
  if (!opaque) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, sourceBlend);
    device->SetRenderState(D3DRS_DESTBLEND, destinationBlend);
    if (!useAlphaChannel_) {
      device->SetTextureStageState(0, D3DTSS_ALPHAARG1, kArgFactor);
      // A transparency of 0.25 gives 0.75 * 255 = 191.25, cut to 191, and the factor becomes
      // 0xBF000000. Its colour part can be 0 because only the alpha argument reads it.
      const auto alpha = static_cast<std::uint32_t>(static_cast<std::int64_t>((1.0f - transparency) * 255));
      device->SetRenderState(D3DRS_TEXTUREFACTOR, alpha << 24);
    }
  }
  // Asked again on purpose: ValidateBumpStages may just have turned bump mapping off, and the loop
  // must then bind the colour texture to stage 0.
  const bool bumped = opaque && BumpMapping();
  for (unsigned i = 0; i < materialCount_; ++i) {
    device->SetMaterial(&materials_[i]);
    if (bumped) {
      device->SetTexture(0, TextureOrNone(bumpTextures_[i]));
      device->SetTexture(1, TextureOrNone(textures_[i]));
    } else {
      device->SetTexture(0, TextureOrNone(textures_[i]));
    }
    // The subset number is the material's index in the file, so material i must be the one set
    // when subset i is drawn.
    mesh_->DrawSubset(i);
  }
  if (bumped) RestoreColourStages(device);
  if (!opaque) {
    if (!useAlphaChannel_) device->SetTextureStageState(0, D3DTSS_ALPHAARG1, kArgTexture);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_SRCBLEND, kBlendOne);
    device->SetRenderState(D3DRS_DESTBLEND, kBlendZero);
  }
}

// Marks the mirror's visible pixels with 1 in the stencil buffer and leaves the device set so that
// later draws land only there. DrawMirror ends this state. False means that the mirror was simply
// drawn opaque and no reflection should follow.
bool Mesh_IMP::SetupMirror() {
  IDirect3DDevice8* device = CurrentDevice();
  if (GetCaps()[kCapsStencilBits] < 1 || device == nullptr) {
    Render(0.0f);
    return false;
  }
  device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device->SetRenderState(D3DRS_STENCILFUNC, kCompareAlways);
  device->SetRenderState(D3DRS_STENCILREF, 1);
  device->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
  device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
  device->SetRenderState(D3DRS_STENCILZFAIL, kStencilKeep);
  device->SetRenderState(D3DRS_STENCILFAIL, kStencilKeep);
  // Replace writes the reference value 1 where the depth test passes, so parts of the mirror
  // hidden by nearer objects stay unmarked.
  device->SetRenderState(D3DRS_STENCILPASS, kStencilReplace);
  // Without this the mirror's own depth would hide the reflection, which lies behind its surface.
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  Render(0.0f);
  // Whatever of the reflection would come out in front of the mirror is cut.
  D3DXPLANE plane{};
  const D3DXVECTOR3 origin{0, 0, 0}, up{0, 0, 1};
  // A point at the origin and a normal along z give the plane (0, 0, 1, 0); Direct3D keeps the
  // side where the equation is not negative.
  D3DXPlaneFromPointNormal(&plane, &origin, &up);
  device->SetClipPlane(0, &plane.a);
  // The value is a bit mask, and bit 0 stands for plane 0.
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  // From here on only pixels marked 1 pass, and keeping the value leaves the marks whole however
  // many objects are drawn.
  device->SetRenderState(D3DRS_STENCILFUNC, kCompareEqual);
  device->SetRenderState(D3DRS_STENCILPASS, kStencilKeep);
  // Reflecting reverses the winding of triangles, so the culled side has to change with it.
  device->SetRenderState(D3DRS_CULLMODE, kCullClockwise);
  return true;
}

// Blends the mirror's surface over the reflection and ends what SetupMirror began. Without a
// stencil buffer it does nothing, since SetupMirror has then drawn the mirror already.
void Mesh_IMP::DrawMirror(float transparency) {
  IDirect3DDevice8* device = CurrentDevice();
  if (GetCaps()[kCapsStencilBits] < 1 || device == nullptr) return;
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  device->SetRenderState(D3DRS_STENCILFUNC, kCompareAlways);
  device->SetRenderState(D3DRS_STENCILREF, 1);
  device->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
  device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
  // All three outcomes write 0, so drawing the mirror also wipes the marks from the pixels it
  // covers, whether or not they pass the depth test.
  device->SetRenderState(D3DRS_STENCILZFAIL, kStencilZero);
  device->SetRenderState(D3DRS_STENCILFAIL, kStencilZero);
  device->SetRenderState(D3DRS_STENCILPASS, kStencilZero);
  device->SetRenderState(D3DRS_CULLMODE, kCullCounterClockwise);
  Render(transparency, kBlendSourceAlpha, kBlendInverseSourceAlpha);
  device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
}

// The ray must be in the mesh's own space, as D3DXIntersect applies no world transform. Only hit
// or miss is wanted, so the outputs for face, position and distance are null.
bool Mesh_IMP::Pick(const Vector3& origin, const Vector3& direction) {
  if (mesh_ == nullptr) return false;
  BOOL hit = FALSE;
  const D3DXVECTOR3 from{origin.x, origin.y, origin.z}, along{direction.x, direction.y, direction.z};
  return D3DXIntersect(mesh_, &from, &along, &hit, nullptr, nullptr, nullptr, nullptr) == D3D_OK && hit != FALSE;
}

void Mesh_IMP::BuildShadow(int kind, const Vector3& light, const Color& colour) {
  // The call may delete the old shadow or return null, so its result must replace the pointer.
  shadow_ = Shadow_IMP::BuildShadow(shadow_, mesh_, kind, light, colour);
}

void Mesh_IMP::RenderShadow() {
  if (shadow_ != nullptr) shadow_->Render();
}

// Gives null before the layer is ready or without a name. A model that fails to load still gives
// an object, one that draws nothing and is never picked.
Mesh* CreateMesh(char* name) {
  if (GetCaps()[kCapsReady] == 0 || name == nullptr) return nullptr;
  return new (std::nothrow) Mesh_IMP(name, nullptr);
}

Mesh* CreateMesh(char* name, Material& material) {
  if (GetCaps()[kCapsReady] == 0 || name == nullptr) return nullptr;
  return new (std::nothrow) Mesh_IMP(name, &material);
}

}  // namespace Display3D
