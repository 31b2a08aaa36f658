// The device's transforms, viewport, lights, material and texture
// palettes. Matrices, lights and palettes are stored with the marks that
// the draw's GL finalising reads; the viewport and the material go to GL
// at once.
#include <algorithm>
#include <cstring>

#include "VxnDirect3DDevice8.h"
#include "VxnFixedFunction.h"

namespace Vexilon {
namespace {

bool SameColour(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool SameViewPort(const D3DVIEWPORT8& a, const D3DVIEWPORT8& b) {
  return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.MinZ == b.MinZ &&
         a.MaxZ == b.MaxZ;
}

// The light that LightEnable stores for an index that was never set: directional, white diffuse,
// shining along positive z, with the remaining fields zero.
D3DLIGHT8 DefaultLight() {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 0};
  light.Direction = {0, 0, 1};
  return light;
}

}  // namespace

// Stores the matrix and marks it for the next draw; a null matrix stands for identity. World and
// view share one mark because GL combines them in a single model-view matrix. Other transform
// types are ignored with success.
HRESULT VxnDirect3DDevice8::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  const D3DMATRIX& value = matrix != nullptr ? *matrix : kIdentityMatrix;
  if (type == D3DTS_WORLD || type == D3DTS_VIEW) {
    (type == D3DTS_WORLD ? mWorld : mView) = value;
    mModelViewDirty = true;
  } else if (type == D3DTS_PROJECTION) {
    mProjection = value;
    mProjectionDirty = true;
  } else if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7) {
    const unsigned stage = type - D3DTS_TEXTURE0;
    mTextureMatrix[stage] = value;
    mTextureMatrixDirty = mStageMatrixDirty[stage] = true;
  }
  return D3D_OK;
}

// A null viewport sends the current one to GL again. Otherwise the device is touched only when a
// field differs from the viewport in force.
HRESULT VxnDirect3DDevice8::SetViewport(const D3DVIEWPORT8* viewPort) {
  if (viewPort == nullptr) {
    UpdateGLViewPort();
    return D3D_OK;
  }
  D3DVIEWPORT8 current;
  GetDeviceViewPort(current);
  if (!SameViewPort(current, *viewPort)) SetDeviceViewPort(*viewPort);
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::GetViewport(D3DVIEWPORT8* viewPort) {
  if (viewPort != nullptr) GetDeviceViewPort(*viewPort);
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::SetLight(DWORD index, const D3DLIGHT8* light) {
  if (light == nullptr) return D3DERR_INVALIDCALL;
  if (index >= mLights.size()) return kResultInvalidArgument;
  mLights[index].light = *light;
  mLights[index].defined = true;
  // The mask has one bit per light, and shifting a 32-bit value by 32 or more is undefined. Light
  // 3 sets bit value 8.
  if (index < 32) mChangedLights |= 1u << index;
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::LightEnable(DWORD index, BOOL enable) {
  if (index >= mLights.size()) return kResultInvalidArgument;
  // Enabling or disabling an index that was never set first defines it through SetLight, which
  // also marks it as changed.
  if (!mLights[index].defined) {
    const D3DLIGHT8 light = DefaultLight();
    if (const HRESULT result = SetLight(index, &light); result != D3D_OK) return result;
  }
  const bool enabled = enable != 0;
  if (enabled != mLights[index].enabled && index < 32) mChangedLights |= 1u << index;
  mLights[index].enabled = enabled;
  mLightStateDirty = true;
  return D3D_OK;
}

// With specular off, GL is given black in place of the material's colour, while mMaterial keeps
// the real one for when the state is switched on again.
D3DCOLORVALUE VxnDirect3DDevice8::SpecularForGL() const {
  static constexpr D3DCOLORVALUE kNoSpecular{0, 0, 0, 1};
  return mRenderState[D3DRS_SPECULARENABLE] != 0 ? mMaterial.Specular : kNoSpecular;
}

// Records the colour and sends it in one place, so that mGLMaterialColours matches what GL holds.
// SetMaterial depends on that record to skip colours. GL reads four floats starting at r, so r, g,
// b and a must stay adjacent and in that order.
void VxnDirect3DDevice8::SendMaterialColour(int which, GLenum name, const D3DCOLORVALUE& colour) {
  mGLMaterialColours[which] = colour;
  glMaterialfv(GL_FRONT_AND_BACK, name, &colour.r);
}

// The index in kNames, wanted and mGLMaterialColours means the same colour, so the three orders
// must agree. A null material changes nothing stored and sends the recorded colours and shininess
// again.
HRESULT VxnDirect3DDevice8::SetMaterial(const D3DMATERIAL8* material) {
  static constexpr GLenum kNames[] = {GL_DIFFUSE, GL_AMBIENT, GL_SPECULAR, GL_EMISSION};
  if (material == nullptr) {
    for (int which = 0; which < 4; ++which) SendMaterialColour(which, kNames[which], mGLMaterialColours[which]);
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, mGLShininess);
    return D3D_OK;
  }
  mMaterial.Diffuse = material->Diffuse;
  mMaterial.Ambient = material->Ambient;
  mMaterial.Specular = material->Specular;
  mMaterial.Emissive = material->Emissive;
  // A colour goes to GL when GL holds another one (the specular switch may
  // have changed it behind the stored material).
  const D3DCOLORVALUE wanted[] = {mMaterial.Diffuse, mMaterial.Ambient, SpecularForGL(), mMaterial.Emissive};
  for (int which = 0; which < 4; ++which) {
    if (!SameColour(mGLMaterialColours[which], wanted[which])) SendMaterialColour(which, kNames[which], wanted[which]);
  }
  if (material->Power == mMaterial.Power) return D3D_OK;
  mMaterial.Power = material->Power;
  mGLShininess = ShininessOfPower(material->Power);
  glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, mGLShininess);
  return D3D_OK;
}

// Reads exactly 256 entries, so the caller must supply that many. The palette's storage is created
// at its first use and overwritten after that.
HRESULT VxnDirect3DDevice8::SetPaletteEntries(UINT number, const PALETTEENTRY* entries) {
  if (entries == nullptr || number > kMaxPaletteNumber) return D3DERR_INVALIDCALL;
  // Both vectors grow together so that a palette number is valid in either. Setting number 5 first
  // gives six slots, of which 0 to 4 have no palette and serial 0.
  if (mPalettes.size() <= number) {
    mPalettes.resize(number + 1);
    mPaletteSerials.resize(number + 1, 0);
  }
  if (!mPalettes[number]) mPalettes[number] = std::make_unique<Palette256>();
  std::transform(entries, entries + 256, mPalettes[number]->begin(), PaletteWord);
  mPaletteSerials[number] = mNextPaletteSerial++;
  return D3D_OK;
}

// The number is not checked here. SubmitPalettedTextures looks the palette up at draw time and
// does nothing when there is none.
HRESULT VxnDirect3DDevice8::SetCurrentTexturePalette(UINT number) {
  mCurrentPalette = number;
  return D3D_OK;
}

void VxnDirect3DDevice8::FreeTexturePalettes() {
  // The serial counter is not reset, so a palette set later gets a serial different from those
  // handed out before.
  mPalettes.clear();
  mPaletteSerials.clear();
}

}  // namespace Vexilon
