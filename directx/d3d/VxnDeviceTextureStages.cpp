// Texture stages: the stage cache and bindings, and the per-draw
// finalising that maps stage n onto GL texture unit n with its filters,
// wrap modes, texture-environment combiner and texture matrix.
#include <bit>
#include <cstring>
#include <utility>

#include "VxnDirect3DDevice8.h"
#include "VxnFixedFunction.h"

namespace Vexilon {
namespace {

// The stage states the layer keeps (handled or only cached); every other
// type answers invalid argument.
constexpr std::array<bool, VxnDirect3DDevice8::kStageStates> MakeKnownStageStates() {
  // Types left out of the loop, type 0 among them, keep the false that the braces give. The table
  // is built at compile time, so a kStageStates too small to hold D3DTSS_RESULTARG stops the build
  // instead of writing past the array.
  std::array<bool, VxnDirect3DDevice8::kStageStates> known{};
  for (DWORD type = D3DTSS_COLOROP; type <= D3DTSS_RESULTARG; ++type) known[type] = true;
  known[12] = false;  // no published state
  return known;
}
constexpr auto kKnownStageStates = MakeKnownStageStates();

// Indexes the table without a check, so the type must already be below kStageStates.
// SetTextureStageState tests that before it calls, and InitTextureState keeps its loop inside the
// range.
HRESULT AnswerForStageState(D3DTEXTURESTAGESTATETYPE type) {
  return kKnownStageStates[type] ? D3D_OK : kResultInvalidArgument;
}

// Copies the sixteen floats in their stored order. Direct3D's row-vector matrices laid out by rows
// have the same memory order as GL's column-vector matrices laid out by columns, so no transpose
// is needed before glLoadMatrixf.
TQ3Matrix4x4 AsTQ3(const D3DMATRIX& matrix) {
  TQ3Matrix4x4 result;
  std::memcpy(result.value, matrix.m, sizeof result.value);
  return result;
}

}  // namespace

// Brings the stage cache and GL back into step. With keepState false the cache first returns to
// its defaults; with true the cached values stay and are replayed, which works out derived values
// such as the coordinate counts again.
void VxnDirect3DDevice8::InitTextureState(bool keepState) {
  if (!keepState) {
    for (auto& stage : mTextureStageState) {
      stage.fill(0);
      stage[D3DTSS_COLOROP] = D3DTOP_DISABLE;
      stage[D3DTSS_COLORARG1] = stage[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
      stage[D3DTSS_COLORARG2] = stage[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
      stage[D3DTSS_ALPHAOP] = D3DTOP_DISABLE;
      stage[D3DTSS_ADDRESSU] = stage[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
      stage[D3DTSS_MAGFILTER] = stage[D3DTSS_MINFILTER] = D3DTEXF_POINT;
      // 1 is the smallest anisotropy GL accepts, so the zero left by fill would be an invalid
      // value once it reached glTexParameterf.
      stage[D3DTSS_MAXANISOTROPY] = 1;
    }
    // Stage 0 is the one stage that starts enabled: colour is texture times current, and alpha
    // comes from the texture through argument 1.
    mTextureStageState[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
    mTextureStageState[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    mStageHasMipmaps.fill(false);
    mStageActive.fill(false);
    mStageTexCoordCount.fill(0);
    mStageLODBias.fill(0);
    mTextureMatrix.fill(D3DMATRIX{});
  }
  // The value is passed as its own predecessor, so the filter and LOD bias cases see no change and
  // mark nothing. MarkTextureStatesDirty below covers them, and must therefore stay after this
  // loop.
  for (unsigned stage = 0; stage < mTextureUnits; ++stage)
    for (D3DTEXTURESTAGESTATETYPE type = 0; type < kStageStates; ++type)
      ApplyTextureStageState(stage, type, mTextureStageState[stage][type], mTextureStageState[stage][type]);
  MarkTextureStatesDirty();
}

void VxnDirect3DDevice8::MarkTextureStatesDirty() {
  // Everything reaches GL at the next draw.
  mTextureStagesDirty = mTextureFilterDirty = mTextureAddressDirty = mTextureCombineDirty = mTextureMatrixDirty = true;
  // The LOD bias mark is raised solely where the extension exists, here and in the other places
  // that set it. FinaliseLODBias relies on this, as it does not test for the extension itself.
  mLODBiasDirty = GetExtensions().lodBias;
  for (auto* flags : {&mStageFilterDirty, &mStageAddressDirty, &mStageCombineDirty, &mStageMatrixDirty})
    flags->fill(true);
}

// Stores the value first and then raises the marks for the work it causes. A stage that is not
// ready is ignored with success, even when the type is out of range. A type inside the range but
// not in the table is still stored, although the answer is invalid argument.
HRESULT VxnDirect3DDevice8::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (!StageReady(stage)) return D3D_OK;
  if (type >= kStageStates) return kResultInvalidArgument;
  const DWORD previous = std::exchange(mTextureStageState[stage][type], value);
  // An unchanged value raises no marks, which spares the next draw from sending the same GL state
  // again.
  if (value == previous) return AnswerForStageState(type);
  return ApplyTextureStageState(stage, type, value, previous);
}

HRESULT VxnDirect3DDevice8::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (stage >= kStages || type >= kStageStates || value == nullptr) return D3DERR_INVALIDCALL;
  *value = mTextureStageState[stage][type];
  return D3D_OK;
}

// Turns one state into marks for the next draw instead of GL state calls. Each group raises two
// marks: the stage's own, and a summary one that lets GLFinaliseTextureState skip the group at
// once when nothing is waiting.
HRESULT VxnDirect3DDevice8::ApplyTextureStageState(unsigned stage, D3DTEXTURESTAGESTATETYPE type, DWORD value,
                                                   DWORD previous) {
  SetActiveTextureUnit(stage);
  switch (type) {
    case D3DTSS_COLOROP:
      // The colour operation also decides whether this stage and those after it run, so the
      // cascade has to be worked out again before the combiners are set.
      mTextureStagesDirty = true;
      [[fallthrough]];
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAOP:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
    case D3DTSS_COLORARG0:
    case D3DTSS_ALPHAARG0:
      mTextureCombineDirty = mStageCombineDirty[stage] = true;
      break;
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV:
      mTextureAddressDirty = mStageAddressDirty[stage] = true;
      break;
    case D3DTSS_MAGFILTER:
    case D3DTSS_MINFILTER:
    case D3DTSS_MIPFILTER:
    case D3DTSS_MAXANISOTROPY:
      if (value != previous) mTextureFilterDirty = mStageFilterDirty[stage] = true;
      break;
    case D3DTSS_MIPMAPLODBIAS:
      if (GetExtensions().lodBias && value != previous) {
        // The application passes the bits of a float in a DWORD, so they are reinterpreted and not
        // converted: 0xBF800000 becomes -1.0, where a numeric cast would give about 3.2 billion.
        mStageLODBias[stage] = std::bit_cast<float>(value);
        mLODBiasDirty = true;
      }
      break;
    case D3DTSS_TEXTURETRANSFORMFLAGS:
      mStageTexCoordCount[stage] = TexCoordCountOfFlags(value);
      mTextureMatrixDirty = mStageMatrixDirty[stage] = true;
      break;
    default:
      // These states have no GL work here; the value stays in the cache for GetTextureStageState
      // and for code that reads it at draw time, such as D3DTSS_TEXCOORDINDEX in
      // GLFinaliseTextureMatrix.
      return AnswerForStageState(type);
  }
  return D3D_OK;
}

// Binds at once, but leaves filters, wrap modes and matrix to the next draw. A null texture
// unbinds the stage. An object that is not a VxnDirect3DTexture is refused before any state
// changes, and a stage that is not ready answers success without keeping the texture.
HRESULT VxnDirect3DDevice8::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  VxnDirect3DTexture* worker = nullptr;
  if (texture != nullptr) {
    worker = dynamic_cast<VxnDirect3DTexture*>(texture);
    if (worker == nullptr) return D3DERR_INVALIDCALL;
  }
  if (!StageReady(stage)) return D3D_OK;
  SetActiveTextureUnit(stage);
  mTextureStagesDirty = true;
  // The stage owns one reference to its texture. The new one is taken before the old one is given
  // up, and setting the same texture again leaves the count alone.
  if (worker != mStageTexture[stage]) {
    if (worker != nullptr) worker->AddRef();
    if (mStageTexture[stage] != nullptr) mStageTexture[stage]->Release();
    mStageTexture[stage] = worker;
  }
  mStageHasMipmaps[stage] = worker != nullptr && worker->GetLevelCount() != 1;
  const bool cubeMap = GetExtensions().cubeMap;
  // Fixed-function GL lets an enabled cube map win over a rectangle, and a rectangle over a 2D
  // texture. A target left on from the previous texture could hide the new one, so the targets are
  // switched off before the right one is enabled.
  auto disableTargets = [cubeMap] {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE_EXT);
    if (cubeMap) glDisable(GL_TEXTURE_CUBE_MAP);
  };
  disableTargets();
  if (worker != nullptr) {
    if (VxnDirect3DTexture::UsesCOpenGLTexture())
      worker->SetWrapModes(static_cast<GLint>(GLWrapMode(StageState(stage, D3DTSS_ADDRESSU), false)),
                           static_cast<GLint>(GLWrapMode(StageState(stage, D3DTSS_ADDRESSV), false)));
    const GLuint name = worker->GetGLTexture();
    glEnable(worker->GetGLType());
    glBindTexture(worker->GetGLType(), name);
    // GL keeps filters and wrap modes in the texture object, not in the unit. A newly bound
    // texture may carry settings from another stage, so both are sent again even though the stage
    // states have not changed.
    mTextureFilterDirty = mStageFilterDirty[stage] = true;
    mTextureAddressDirty = mStageAddressDirty[stage] = true;
  }
  if (GetForceNoTextures()) disableTargets();
  // The matrix depends on the texture as well as on the stage states: a texture with pixel-space
  // coordinates needs an extra scale by its size.
  mTextureMatrixDirty = mStageMatrixDirty[stage] = true;
  return D3D_OK;
}

void VxnDirect3DDevice8::ReleaseStageTextures() {
  // The slot is emptied before Release runs, so nothing reached from Release can find the old
  // pointer in it.
  for (VxnDirect3DTexture*& texture : mStageTexture)
    if (texture != nullptr) std::exchange(texture, nullptr)->Release();
}

// Adds the references that bound textures account for to the base class's count. A texture with 6
// faces of 4 levels adds 1 + 6 * 4 = 25.
unsigned long VxnDirect3DDevice8::GetNumberOfObjectsThatRetainedDevice() {
  unsigned long count = VxnDirect3DDevice::GetNumberOfObjectsThatRetainedDevice();
  // A bound texture and each of its surfaces hold the device.
  for (VxnDirect3DTexture* texture : mStageTexture)
    if (texture != nullptr) count += 1 + texture->GetFaceCount() * texture->GetLevelCount();
  return count;
}

// Returns the same sum for the bound textures as GetNumberOfObjectsThatRetainedDevice adds. It has
// to be taken before the release, which empties the slots and may destroy the textures.
unsigned long VxnDirect3DDevice8::ReleaseRetainedObjects() {
  unsigned long released = 0;
  for (VxnDirect3DTexture* texture : mStageTexture)
    if (texture != nullptr) released += 1 + texture->GetFaceCount() * texture->GetLevelCount();
  ReleaseStageTextures();
  return released;
}

// Runs before a draw and sends what the marks ask for. The cascade comes first because the later
// steps read mStageActive, and because it can itself raise the combiner and LOD bias marks tested
// further down. The primitive serves the combiners, which need its vertex format; it may be null.
void VxnDirect3DDevice8::GLFinaliseTextureState(const D3DPrimitive* primitive) {
  if (mTextureStagesDirty) UpdateStageCascade();
  if (mTextureFilterDirty)
    FinaliseStageFlags(mStageFilterDirty, mTextureFilterDirty, &VxnDirect3DDevice8::GLFinaliseTextureFilter);
  if (mTextureAddressDirty)
    FinaliseStageFlags(mStageAddressDirty, mTextureAddressDirty, &VxnDirect3DDevice8::GLFinaliseTextureAddress);
  // Cleared ahead of FinaliseCombiners, which sets it again when it binds the white texture for an
  // active stage that has none.
  mWhiteTextureBound = false;
  if (mTextureCombineDirty && GetExtensions().textureEnvCombine) FinaliseCombiners(primitive);
  if (mTextureMatrixDirty)
    FinaliseStageFlags(mStageMatrixDirty, mTextureMatrixDirty, &VxnDirect3DDevice8::GLFinaliseTextureMatrix);
  if (mLODBiasDirty) FinaliseLODBias();
  UploadChangedTextures();
  SubmitPalettedTextures();
}

void VxnDirect3DDevice8::UploadChangedTextures() {
  // Active stages form an unbroken run from stage 0, so the loop can stop at the first inactive
  // one. Paletted images are skipped because SubmitPalettedTextures sends them together with their
  // palette.
  for (unsigned stage = 0; stage < mTextureUnits && mStageActive[stage]; ++stage) {
    VxnDirect3DTexture* texture = mStageTexture[stage];
    if (texture == nullptr || texture->DirtyMask() == 0 || texture->IsRenderTarget() ||
        VxnFormatIsPalettedImage(texture->GetVxnSurfaceFormat()))
      continue;
    SetActiveTextureUnit(stage);
    glBindTexture(texture->GetGLType(), texture->GetGLTexture());
    if (GetForceNoTextures()) glDisable(texture->GetGLType());
  }
}

// Works out which stages run. A stage is active when its own colour operation is not
// D3DTOP_DISABLE and every stage before it is active: with modulate, disable, modulate the result
// is true, false, false, so stage 2 stays off in spite of its operation.
void VxnDirect3DDevice8::UpdateStageCascade() {
  const std::array<bool, kStages> before = mStageActive;
  bool active = true;
  for (unsigned stage = 0; stage < kStages; ++stage) {
    active = active && stage < mTextureUnits && StageState(stage, D3DTSS_COLOROP) != D3DTOP_DISABLE;
    mStageActive[stage] = active;
  }
  // The loop looks for the first stage whose activity changed and then stops. The LOD bias is
  // marked too, because FinaliseLODBias skips inactive stages and a stage that has just become
  // active may not have received its value.
  for (unsigned stage = 0; stage < kStages; ++stage) {
    if (mStageActive[stage] == before[stage]) continue;
    // From the first stage that changed on, every combiner is set again.
    for (unsigned later = stage; later < kStages; ++later) mStageCombineDirty[later] = true;
    mTextureCombineDirty = true;
    if (GetExtensions().lodBias) mLODBiasDirty = true;
    break;
  }
  mTextureStagesDirty = false;
}

// Runs one finaliser over the marked stages and recomputes the summary mark from what is left. A
// state set on stage 1 while it has no texture thus waits, with dirty still true, until a draw
// finds the stage active and textured.
void VxnDirect3DDevice8::FinaliseStageFlags(std::array<bool, kStages>& flags, bool& dirty,
                                            void (VxnDirect3DDevice8::*finalise)(unsigned)) {
  // Stages that are inactive or have no texture keep their work pending.
  bool pending = false;
  for (unsigned stage = 0; stage < kStages; ++stage) {
    if (!flags[stage]) continue;
    if (mStageActive[stage] && mStageTexture[stage] != nullptr && StageReady(stage)) {
      // The finalisers call GL functions that act on the active unit, so the unit has to be
      // selected before each of them.
      SetActiveTextureUnit(stage);
      (this->*finalise)(stage);
      flags[stage] = false;
    } else {
      pending = true;
    }
  }
  dirty = pending;
}

void VxnDirect3DDevice8::FinaliseCombiners(const D3DPrimitive* primitive) {
  // A combiner set up earlier depended on the specular colour, possibly at the last stage, so the
  // whole set is done again. Both flags are cleared first because GLFinaliseTextureCombine can
  // raise them but does not lower them.
  if (mSpecularAsDiffuse || mSpecularAddOnLastStage) {
    mSpecularAsDiffuse = mSpecularAddOnLastStage = false;
    mStageCombineDirty.fill(true);
  }
  for (unsigned stage = 0; stage < mTextureUnits; ++stage) {
    if (!mStageCombineDirty[stage] || !GetExtensions().multitexture) continue;
    SetActiveTextureUnit(stage);
    // Fixed-function GL applies a unit's combiner only while a texture target is enabled on it. An
    // active stage without a texture therefore gets the white one, or its operation would be
    // skipped. UndoWhiteTextureBinding takes it off again.
    if (mStageActive[stage] && mStageTexture[stage] == nullptr) {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, GetWhiteTexture());
      mWhiteTextureBound = true;
    }
    // The stage's bit is dropped once, before both calls, so that either the colour or the alpha
    // half can set it. For stage 2 this is bit value 4.
    mPrimaryColourStages &= ~(1u << stage);
    GLFinaliseTextureCombine(stage, primitive, true);
    GLFinaliseTextureCombine(stage, primitive, false);
    mStageCombineDirty[stage] = false;
  }
  // With stage 0 inactive no stage is active, and the mask is set as if stage 0 read the primary
  // colour.
  if (!mStageActive[0]) mPrimaryColourStages = 1;
  mTextureCombineDirty = false;
}

// Sets the colour or the alpha half of one unit's combiner. It gathers the stage states, lets
// TranslateCombiner choose the GL settings, and sends them. The caller must have selected the unit
// and have an up-to-date mStageActive.
void VxnDirect3DDevice8::GLFinaliseTextureCombine(unsigned stage, const D3DPrimitive* primitive, bool colour) {
  CombinerStage input;
  input.op = StageState(stage, colour ? D3DTSS_COLOROP : D3DTSS_ALPHAOP);
  input.arg1 = StageState(stage, colour ? D3DTSS_COLORARG1 : D3DTSS_ALPHAARG1);
  input.arg2 = StageState(stage, colour ? D3DTSS_COLORARG2 : D3DTSS_ALPHAARG2);
  input.arg0 = StageState(stage, colour ? D3DTSS_COLORARG0 : D3DTSS_ALPHAARG0);
  input.colourOp = StageState(stage, D3DTSS_COLOROP);
  input.stage = stage;
  input.colour = colour;
  input.active = mStageActive[stage];
  input.hasTexture = mStageTexture[stage] != nullptr;
  // The bound is tested first so that the final stage does not read past the array. With activity
  // true, true, false, stage 1 is the last active one.
  input.lastActive = stage + 1 >= kStages || !mStageActive[stage + 1];
  input.fvf = primitive != nullptr ? primitive->fvf : 0;
  const Extensions& extensions = GetExtensions();
  const CombinerFeatures features{extensions.textureEnvDot3, extensions.textureEnvCombine3, extensions.secondaryColor,
                                  GetForceTextureConstantOnAlphaBlendCombine()};
  const CombinerSetup setup = TranslateCombiner(input, features);
  // A unit has one environment colour for both halves. The alpha call runs second, so its choice
  // replaces that of the colour call unless it is kUnchanged.
  switch (setup.environment) {
    case EnvironmentColour::kTextureFactor:
      glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, mTextureFactor.data());
      break;
    case EnvironmentColour::kWhite: {
      const GLfloat white[] = {1, 1, 1, 1};
      glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
      break;
    }
    case EnvironmentColour::kOpaqueTextureFactor: {
      // Keeps the factor's colour but forces alpha to 1: a factor of 0.5, 0.25, 0, 0.3 is sent as
      // 0.5, 0.25, 0, 1.
      const GLfloat opaque[] = {mTextureFactor[0], mTextureFactor[1], mTextureFactor[2], 1};
      glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, opaque);
      break;
    }
    case EnvironmentColour::kUnchanged:
      break;
  }
  if (setup.readsPrimaryColour) mPrimaryColourStages |= 1u << stage;
  // The flags gather over both halves and the stages of this pass, so a later call that has no use
  // for specular must not erase an earlier one's mark.
  mSpecularAsDiffuse = mSpecularAsDiffuse || setup.specularAsDiffuse;
  mSpecularAddOnLastStage = mSpecularAddOnLastStage || setup.specularAddOnLastStage;
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
  glTexEnvf(GL_TEXTURE_ENV, colour ? GL_RGB_SCALE_ARB : GL_ALPHA_SCALE, setup.scale);
  // Without a function the mode and scale above have been sent, while the unit keeps its previous
  // function, sources and operands.
  if (setup.function == 0) return;
  // Sources stand at 0 to 2 and operands three places further on: slot 1 of the alpha half uses
  // entry 1, GL_SOURCE1_ALPHA_ARB, and entry 4, GL_OPERAND1_ALPHA_ARB. The order must be kept for
  // the 3 + slot lookup below.
  static constexpr GLenum kColourNames[] = {GL_SOURCE0_RGB_ARB, GL_SOURCE1_RGB_ARB, GL_SOURCE2_RGB_ARB,
                                            GL_OPERAND0_RGB_ARB, GL_OPERAND1_RGB_ARB, GL_OPERAND2_RGB_ARB};
  static constexpr GLenum kAlphaNames[] = {GL_SOURCE0_ALPHA_ARB, GL_SOURCE1_ALPHA_ARB, GL_SOURCE2_ALPHA_ARB,
                                           GL_OPERAND0_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB, GL_OPERAND2_ALPHA_ARB};
  const GLenum* names = colour ? kColourNames : kAlphaNames;
  glTexEnvi(GL_TEXTURE_ENV, colour ? GL_COMBINE_RGB_ARB : GL_COMBINE_ALPHA_ARB, static_cast<GLint>(setup.function));
  for (int slot = 0; slot < 3; ++slot) {
    if (setup.sources[slot] == 0) continue;
    glTexEnvi(GL_TEXTURE_ENV, names[slot], static_cast<GLint>(setup.sources[slot]));
    glTexEnvi(GL_TEXTURE_ENV, names[3 + slot], static_cast<GLint>(setup.operands[slot]));
  }
}

void VxnDirect3DDevice8::GLFinaliseTextureFilter(unsigned stage) {
  const VxnDirect3DTexture* texture = mStageTexture[stage];
  if (texture == nullptr) return;
  const GLenum target = texture->GetGLType();
  const auto anisotropy = static_cast<float>(StageState(stage, D3DTSS_MAXANISOTROPY));
  const DWORD magFilter = StageState(stage, D3DTSS_MAGFILTER), minFilter = StageState(stage, D3DTSS_MINFILTER);
  if (const GLenum mag = GLMagnificationFilter(magFilter); mag != 0)
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(mag));
  // GL has one setting for minification and mipmap choice, so both states are translated together.
  // Whether the texture has mipmaps matters because GL treats a texture as incomplete, and does
  // not sample it, when a mipmapping filter finds levels missing.
  const GLenum min = GLMinificationFilter(minFilter, StageState(stage, D3DTSS_MIPFILTER), mStageHasMipmaps[stage]);
  if (min != 0) glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
  if ((magFilter == D3DTEXF_ANISOTROPIC || minFilter == D3DTEXF_ANISOTROPIC) && GetExtensions().anisotropic)
    glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
}

void VxnDirect3DDevice8::GLFinaliseTextureAddress(unsigned stage) {
  const VxnDirect3DTexture* texture = mStageTexture[stage];
  if (texture == nullptr) return;
  const GLenum target = texture->GetGLType();
  // Rectangle textures do not accept GL's repeating wrap modes, so the translation has to know the
  // target.
  const bool rectangle = target == GL_TEXTURE_RECTANGLE_EXT;
  if (const GLenum wrapS = GLWrapMode(StageState(stage, D3DTSS_ADDRESSU), rectangle); wrapS != 0)
    glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
  if (const GLenum wrapT = GLWrapMode(StageState(stage, D3DTSS_ADDRESSV), rectangle); wrapT != 0)
    glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
}

// Loads the stage's texture matrix into the active unit. It is identity when transforms are
// disabled or projected; otherwise it is the application's matrix cut to the number of coordinates
// in the flags.
void VxnDirect3DDevice8::GLFinaliseTextureMatrix(unsigned stage) {
  glMatrixMode(GL_TEXTURE);
  const DWORD flags = StageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS);
  if (flags == D3DTTFF_DISABLE || (flags & D3DTTFF_PROJECTED) != 0) {
    // Projected coordinates are divided by the draw path itself.
    glLoadIdentity();
  } else {
    TQ3Matrix4x4 matrix = AsTQ3(mTextureMatrix[stage]);
    // The low byte holds the coordinate count and the projected flag lies above it, so flags of 2
    // give a count of 2.
    unsigned count = flags & 0xFF;
    // The upper half of the state selects generated coordinates and the lower half a coordinate
    // set, which is masked off so that the comparison works for any set number.
    if ((StageState(stage, D3DTSS_TEXCOORDINDEX) & 0xFFFF0000) == D3DTSS_TCI_CAMERASPACEPOSITION) {
      // Generated object coordinates end in camera space.
      const TQ3Matrix4x4 view = AsTQ3(mView);
      CMathUtilities::Q3Matrix4x4_Multiply(&view, &matrix, &matrix);
      count = 4;
    }
    TQ3Matrix4x4 resized;
    CMathUtilities::Q3Matrix4x4_SetIdentity(&resized);
    ResizeTQ3TextureMatrix(&matrix, &resized, count);
    glLoadMatrixf(&resized.value[0][0]);
  }
  // Pixel-space textures are addressed in texels. With an identity matrix and a texture of 256 by
  // 128, the coordinate 0.5, 0.5 becomes 128, 64.
  const VxnDirect3DTexture* texture = mStageTexture[stage];
  // A vertex program addresses rectangle texels itself.
  if (texture != nullptr && texture->CoordsArePixelSpace() && !ProgrammableShaderCurrent())
    glScalef(static_cast<float>(texture->Width()), static_cast<float>(texture->Height()), 1);
  // Leaves model-view as the current matrix mode, so that later matrix calls do not land on the
  // texture stack.
  glMatrixMode(GL_MODELVIEW);
}

// The bias belongs to the texture unit and not to the texture object, so a stage without a texture
// receives it too. Clearing the mark is fine for skipped stages, as UpdateStageCascade raises it
// again when activity changes.
void VxnDirect3DDevice8::FinaliseLODBias() {
  for (unsigned stage = 0; stage < mTextureUnits && mStageActive[stage]; ++stage) {
    SetActiveTextureUnit(stage);
    glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, mStageLODBias[stage]);
  }
  mLODBiasDirty = false;
}

// Runs at every finalise without a mark of its own. The serial goes along with the palette because
// SetPaletteEntries gives a palette a new one whenever its entries are set.
void VxnDirect3DDevice8::SubmitPalettedTextures() {
  const uint32_t* palette = Palette(mCurrentPalette);
  // Must come before the loop, which indexes mPaletteSerials with the current number;
  // SetCurrentTexturePalette accepts numbers that have no palette.
  if (palette == nullptr) return;
  for (unsigned stage = 0; stage < mTextureUnits && mStageActive[stage]; ++stage) {
    VxnDirect3DTexture* texture = mStageTexture[stage];
    if (texture == nullptr || !VxnFormatIsPalettedImage(texture->GetVxnSurfaceFormat())) continue;
    SetActiveTextureUnit(stage);
    texture->SubmitWithPalette(mPaletteSerials[mCurrentPalette], palette);
  }
}

// Takes the white texture off the active stages that have no texture of their own. Their combiners
// are marked because FinaliseCombiners is what binds it; without the mark the next draw would go
// without it.
void VxnDirect3DDevice8::UndoWhiteTextureBinding() {
  if (!mWhiteTextureBound) return;
  for (unsigned stage = 0; stage < mTextureUnits && mStageActive[stage]; ++stage) {
    if (mStageTexture[stage] != nullptr) continue;
    SetActiveTextureUnit(stage);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    mTextureCombineDirty = mStageCombineDirty[stage] = true;
  }
  mWhiteTextureBound = false;
}

}  // namespace Vexilon
