// The render-state cache and its translation into OpenGL. Most states
// reach GL at once; fog and lighting are marked dirty and rebuilt by their
// finalisers just before a draw.
#include <bit>
#include <utility>
#include <cstring>

#include "VxnDirect3DDevice8.h"
#include "VxnFixedFunction.h"

namespace Vexilon {
namespace {

// The bit pattern of 1.0f. The cache holds DWORDs, so float states are kept as raw bits, and
// RenderStateFloat turns them back.
constexpr DWORD kFloatOne = 0x3F800000;

// The states the layer draws (handled or accepted); every other number
// answers D3DERR_CONFLICTINGRENDERSTATE.
constexpr std::array<bool, VxnDirect3DDevice8::kRenderStates> MakeDrawnStates() {
  // A state that gets a case in the Apply methods below must be listed here too. SetRenderState
  // answers from this table when the value is unchanged or GL is not reached, and otherwise from
  // the case, so a missing entry would make the answer vary from call to call.
  std::array<bool, VxnDirect3DDevice8::kRenderStates> drawn{};
  for (DWORD state :
       {D3DRS_ZENABLE, D3DRS_FILLMODE, D3DRS_SHADEMODE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE, D3DRS_LASTPIXEL,
        D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_CULLMODE, D3DRS_ZFUNC, D3DRS_ALPHAREF, D3DRS_ALPHAFUNC,
        D3DRS_DITHERENABLE, D3DRS_ALPHABLENDENABLE, D3DRS_FOGENABLE, D3DRS_SPECULARENABLE, D3DRS_ZVISIBLE,
        D3DRS_FOGCOLOR, D3DRS_FOGTABLEMODE, D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY, D3DRS_EDGEANTIALIAS,
        D3DRS_ZBIAS, D3DRS_RANGEFOGENABLE, D3DRS_STENCILENABLE, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL,
        D3DRS_STENCILPASS, D3DRS_STENCILFUNC, D3DRS_STENCILREF, D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK,
        D3DRS_TEXTUREFACTOR, D3DRS_WRAP1, D3DRS_CLIPPING, D3DRS_LIGHTING, D3DRS_AMBIENT, D3DRS_FOGVERTEXMODE,
        D3DRS_COLORVERTEX, D3DRS_LOCALVIEWER, D3DRS_NORMALIZENORMALS, D3DRS_DIFFUSEMATERIALSOURCE,
        D3DRS_SPECULARMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE, D3DRS_VERTEXBLEND,
        D3DRS_CLIPPLANEENABLE, D3DRS_SOFTWAREVERTEXPROCESSING, D3DRS_POINTSIZE, D3DRS_POINTSIZE_MIN,
        D3DRS_POINTSPRITEENABLE, D3DRS_POINTSCALEENABLE, D3DRS_POINTSCALE_A, D3DRS_POINTSCALE_B, D3DRS_POINTSCALE_C,
        D3DRS_POINTSIZE_MAX, D3DRS_COLORWRITEENABLE, D3DRS_BLENDOP})
    drawn[state] = true;
  return drawn;
}
constexpr auto kDrawnStates = MakeDrawnStates();

HRESULT AnswerFor(D3DRENDERSTATETYPE state) {
  return kDrawnStates[state] ? D3D_OK : D3DERR_CONFLICTINGRENDERSTATE;
}

void EnableIf(GLenum capability, bool on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
}

// glBlendFunc takes both factors at once, while Direct3D sets them one at a time. The factor that
// is not changing is read back from GL and passed again.
GLint BlendFactorInGL(GLenum which) {
  GLint factor = GL_ZERO;
  glGetIntegerv(which, &factor);
  return factor;
}

}  // namespace

// Brings GL in line with the cache. With keepState the cached values survive and are sent again;
// otherwise the defaults go in first, before the loop that sends them. The light slots are emptied
// in either case.
void VxnDirect3DDevice8::InitDeviceState(bool keepState) {
  ReleaseStageTextures();
  ResetActiveTextureUnit();
  mTextureUnits = std::min<unsigned>(mCaps.MaxSimultaneousTextures, kStages);
  if (!keepState) InitRenderStateDefaults();
  for (D3DRENDERSTATETYPE state = 0; state < kRenderStates; ++state) ResendRenderState(state);
  InitTextureState(keepState);
  mLights.assign(mCaps.MaxActiveLights, LightSlot{});
  mChangedLights = 0;
  mLightStateDirty = false;
  // ResendRenderState passes one value as both old and new, so the fog cases see no change and
  // leave the flag alone. It is raised here so that the next fixed-function draw builds the fog.
  mFogStateDirty = true;
  mLastDrawUnlit = false;
}

void VxnDirect3DDevice8::InitRenderStateDefaults() {
  // States that the table below leaves out, such as D3DRS_FOGENABLE, default to 0, so the clearing
  // has to come before the copy.
  mRenderState.fill(0);
  const std::pair<D3DRENDERSTATETYPE, DWORD> defaults[] = {
      {D3DRS_ZENABLE, 1},
      {D3DRS_FILLMODE, 3},
      {D3DRS_SHADEMODE, 2},
      {D3DRS_ZWRITEENABLE, 1},
      {D3DRS_LASTPIXEL, 1},
      {D3DRS_SRCBLEND, 2},
      {D3DRS_DESTBLEND, 1},
      {D3DRS_CULLMODE, 3},
      {D3DRS_ZFUNC, 4},
      {D3DRS_ALPHAFUNC, 8},
      {D3DRS_FOGEND, kFloatOne},
      {D3DRS_FOGDENSITY, kFloatOne},
      {D3DRS_STENCILFAIL, 1},
      {D3DRS_STENCILZFAIL, 1},
      {D3DRS_STENCILPASS, 1},
      {D3DRS_STENCILFUNC, 8},
      {D3DRS_STENCILMASK, 0xFFFFFFFF},
      {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
      {D3DRS_CLIPPING, 1},
      {D3DRS_LIGHTING, 1},
      {D3DRS_COLORVERTEX, 1},
      {D3DRS_LOCALVIEWER, 1},
      {D3DRS_NORMALIZENORMALS, 1},
      {D3DRS_DIFFUSEMATERIALSOURCE, 1},
      {D3DRS_SPECULARMATERIALSOURCE, 2},
      {D3DRS_AMBIENTMATERIALSOURCE, 2},
      {D3DRS_SOFTWAREVERTEXPROCESSING, 1},
      {D3DRS_COLORWRITEENABLE, 0xF},
      {D3DRS_BLENDOP, 1},
  };
  for (const auto& [state, value] : defaults) mRenderState[state] = value;
}

HRESULT VxnDirect3DDevice8::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state >= kRenderStates) return D3DERR_CONFLICTINGRENDERSTATE;
  // Whatever the caller passes, 1 is cached, and the getter then answers 1.
  if (state == D3DRS_COLORVERTEX) value = 1;
  const DWORD previous = std::exchange(mRenderState[state], value);
  // Cached first, so that the getter answers what was set even where GL
  // is not told.
  if (!RenderStatesReachGL() || value == previous) return AnswerFor(state);
  return ApplyRenderState(state, value, previous);
}

// Sends a cached value without SetRenderState's shortcut for unchanged values, for use when GL may
// no longer match the cache. It does not mark fog or lighting dirty.
void VxnDirect3DDevice8::ResendRenderState(D3DRENDERSTATETYPE state) {
  if (RenderStatesReachGL()) ApplyRenderState(state, mRenderState[state], mRenderState[state]);
}

HRESULT VxnDirect3DDevice8::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (state >= kRenderStates || value == nullptr) return D3DERR_INVALIDCALL;
  *value = mRenderState[state];
  return D3D_OK;
}

float VxnDirect3DDevice8::RenderStateFloat(D3DRENDERSTATETYPE state) const {
  // Reinterprets the bits without converting the number: 0x3F800000 gives 1.0 and not
  // 1065353216.0.
  return std::bit_cast<float>(mRenderState[state]);
}

// States pass along a chain: this switch, ApplyStencilAndAlphaState, ApplyLightingState and, for
// those without a case, AnswerFor. The cache must already hold the new value, since some cases
// read it and its related states from there instead of from the argument.
HRESULT VxnDirect3DDevice8::ApplyRenderState(D3DRENDERSTATETYPE state, DWORD value, DWORD previous) {
  SetActiveTextureUnit(0);
  switch (state) {
    case D3DRS_ZENABLE: EnableIf(GL_DEPTH_TEST, value != 0); break;
    case D3DRS_FILLMODE:
      // Direct3D's modes 1 to 3 run in the same order as GL_POINT, GL_LINE and GL_FILL, so 3 gives
      // GL_POINT + 2, which is GL_FILL. Other values leave GL's mode as it was.
      if (value >= 1 && value <= 3) glPolygonMode(GL_FRONT_AND_BACK, GL_POINT + value - 1);
      break;
    case D3DRS_SHADEMODE:
      if (value == 1) glShadeModel(GL_FLAT);
      if (value == 2 || value == 3) glShadeModel(GL_SMOOTH);
      break;
    case D3DRS_ZWRITEENABLE: glDepthMask(value != 0 ? GL_TRUE : GL_FALSE); break;
    case D3DRS_SRCBLEND: glBlendFunc(GLBlendFactor(value), BlendFactorInGL(GL_BLEND_DST)); break;
    case D3DRS_DESTBLEND: glBlendFunc(BlendFactorInGL(GL_BLEND_SRC), GLBlendFactor(value)); break;
    case D3DRS_CULLMODE:
      if (value == 1) glDisable(GL_CULL_FACE);
      if (value == 2 || value == 3) {
        glEnable(GL_CULL_FACE);
        // Direct3D names the winding to drop, GL the winding that counts as the front. Value 2
        // drops clockwise faces, so counter-clockwise ones become the front and GL culls the rest
        // as back faces.
        glFrontFace(value == 2 ? GL_CCW : GL_CW);
      }
      break;
    case D3DRS_ZFUNC: glDepthFunc(GLCompareFunction(value)); break;
    case D3DRS_DITHERENABLE: EnableIf(GL_DITHER, value != 0); break;
    case D3DRS_ALPHABLENDENABLE: EnableIf(GL_BLEND, value != 0); break;
    case D3DRS_FOGENABLE:
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
    case D3DRS_RANGEFOGENABLE:
    case D3DRS_FOGVERTEXMODE:
      if (value != previous) mFogStateDirty = true;
      break;
    case D3DRS_LIGHTING:
      if (value != previous) mLightStateDirty = true;
      break;
    case D3DRS_EDGEANTIALIAS:
      for (GLenum smooth : {GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH}) EnableIf(smooth, value != 0);
      break;
    case D3DRS_ZBIAS:
      EnableIf(GL_POLYGON_OFFSET_FILL, value != 0);
      if (value != 0) glPolygonOffset(PolygonOffsetOfBias(value), PolygonOffsetOfBias(value));
      break;
    case D3DRS_TEXTUREFACTOR:
      mTextureFactor = ColourOfARGB(value);
      mStageCombineDirty.fill(true);
      mTextureCombineDirty = true;
      break;
    case D3DRS_COLORWRITEENABLE:
      // Bits 0 to 3 stand for red, green, blue and alpha: the value 7 writes the colour and leaves
      // alpha alone.
      glColorMask((value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0);
      break;
    case D3DRS_BLENDOP: glBlendEquation(GLBlendEquation(value)); break;
    default: return ApplyStencilAndAlphaState(state, value);
  }
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::ApplyStencilAndAlphaState(D3DRENDERSTATETYPE state, DWORD value) {
  switch (state) {
    case D3DRS_ALPHATESTENABLE:
      if (value == 0) {
        glDisable(GL_ALPHA_TEST);
        break;
      }
      // GL takes function and reference in one call, so both come from the cache. This also picks
      // up changes made while the test was off, which the cases below do not send. A reference of
      // 0xFFFFFFFF becomes -1 in the cast, and GL clamps the negative result to 0.
      glAlphaFunc(GLCompareFunction(mRenderState[D3DRS_ALPHAFUNC]),
                  static_cast<float>(static_cast<int32_t>(mRenderState[D3DRS_ALPHAREF])) * kOneOver255);
      glEnable(GL_ALPHA_TEST);
      break;
    case D3DRS_ALPHAREF:
    case D3DRS_ALPHAFUNC:
      if (mRenderState[D3DRS_ALPHATESTENABLE] != 0) ApplyStencilAndAlphaState(D3DRS_ALPHATESTENABLE, 1);
      break;
    case D3DRS_STENCILENABLE:
      if (value == 0) {
        glDisable(GL_STENCIL_TEST);
        break;
      }
      glStencilFunc(GLCompareFunction(mRenderState[D3DRS_STENCILFUNC]),
                    static_cast<GLint>(mRenderState[D3DRS_STENCILREF]), mRenderState[D3DRS_STENCILMASK]);
      glEnable(GL_STENCIL_TEST);
      break;
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
      // GL sets the three operations in one call, so whichever of them changed, the other two are
      // sent again from the cache.
      glStencilOp(GLStencilOperation(mRenderState[D3DRS_STENCILFAIL]),
                  GLStencilOperation(mRenderState[D3DRS_STENCILZFAIL]),
                  GLStencilOperation(mRenderState[D3DRS_STENCILPASS]));
      break;
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
      if (mRenderState[D3DRS_STENCILENABLE] != 0) ApplyStencilAndAlphaState(D3DRS_STENCILENABLE, 1);
      break;
    case D3DRS_STENCILWRITEMASK: glStencilMask(value); break;
    default: return ApplyLightingState(state, value);
  }
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::ApplyLightingState(D3DRENDERSTATETYPE state, DWORD value) {
  switch (state) {
    case D3DRS_SPECULARENABLE: SendMaterialColour(kMaterialSpecular, GL_SPECULAR, SpecularForGL()); break;
    case D3DRS_AMBIENT: glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ColourOfARGB(value).data()); break;
    case D3DRS_LOCALVIEWER: glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, static_cast<GLint>(value)); break;
    case D3DRS_NORMALIZENORMALS: EnableIf(GL_NORMALIZE, value != 0); break;
    default: return AnswerFor(state);
  }
  return D3D_OK;
}

void VxnDirect3DDevice8::GLFinaliseLightState(DWORD fvf) {
  // Vertices with their own colours are drawn unlit. Whether a draw is
  // lit also depends on its format, so a change of that rebuilds too.
  const bool unlit = (fvf & (D3DFVF_DIFFUSE | D3DFVF_SPECULAR)) != 0 || mRenderState[D3DRS_LIGHTING] == 0;
  if (!mLightStateDirty && unlit == mLastDrawUnlit) return;
  mLightStateDirty = false;
  mLastDrawUnlit = unlit;
  // An unlit draw leaves mChangedLights as it is, so lights switched off in the meantime are still
  // turned off in GL at the next lit draw.
  if (unlit) {
    glDisable(GL_LIGHTING);
    return;
  }
  glEnable(GL_LIGHTING);
  for (unsigned index = 0; index < mLights.size(); ++index) {
    if (mLights[index].enabled) {
      SendLight(index);
      continue;
    }
    const uint32_t bit = index < 32 ? 1u << index : 0;
    if ((mChangedLights & bit) == 0) continue;
    glDisable(GL_LIGHT0 + index);
    mChangedLights &= ~bit;
  }
}

// GL multiplies a position or spot direction by the model-view matrix that is current at the call,
// so the matrix is loaded first and the previous one restored at the end. The matrix mode stays at
// GL_MODELVIEW.
void VxnDirect3DDevice8::SendLight(unsigned index) {
  const D3DLIGHT8& light = mLights[index].light;
  const GLenum name = GL_LIGHT0 + index;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // Positions and directions are given in world space. With the view in
  // the model-view, GL lights in eye space: the view places the light
  // there. Otherwise the view lives in the projection, GL lights in world
  // space, and the light must not be moved by the view.
  if (GetUseCorrectTransformations()) {
    // Direct3D's rows, meant for row vectors, lie in memory as GL's columns do, so no transpose is
    // needed.
    glLoadMatrixf(&mView.m[0][0]);
  } else {
    glLoadIdentity();
  }
  const bool known = light.Type == D3DLIGHT_POINT || light.Type == D3DLIGHT_SPOT || light.Type == D3DLIGHT_DIRECTIONAL;
  if (light.Type == D3DLIGHT_POINT || light.Type == D3DLIGHT_SPOT) {
    const GLfloat position[] = {light.Position.x, light.Position.y, light.Position.z, 1};
    glLightfv(name, GL_POSITION, position);
    glLightf(name, GL_CONSTANT_ATTENUATION, light.Attenuation0);
    glLightf(name, GL_LINEAR_ATTENUATION, light.Attenuation1);
    glLightf(name, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
  }
  // GL keeps a light's cutoff between calls. A point light in a slot that held a spot needs 180
  // degrees, GL's value for no cone.
  if (light.Type == D3DLIGHT_POINT) glLightf(name, GL_SPOT_CUTOFF, 180.0f);
  if (light.Type == D3DLIGHT_SPOT) {
    glLightfv(name, GL_SPOT_DIRECTION, &light.Direction.x);
    glLightf(name, GL_SPOT_CUTOFF, SpotCutoffOfPhi(light.Phi));
  }
  if (light.Type == D3DLIGHT_DIRECTIONAL) {
    // Direct3D gives the way the light travels, GL wants the way towards it: light falling along
    // (0, -1, 0) is sent as (0, 1, 0, 0). The zero w marks a direction without a position.
    const GLfloat towards[] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0};
    glLightfv(name, GL_POSITION, towards);
  }
  glLightfv(name, GL_DIFFUSE, &light.Diffuse.r);
  glLightfv(name, GL_SPECULAR, &light.Specular.r);
  glLightfv(name, GL_AMBIENT, &light.Ambient.r);
  glPopMatrix();
  if (known) glEnable(name);
}

void VxnDirect3DDevice8::GLFinaliseFogState() {
  if (GetForceNoFog()) {
    glDisable(GL_FOG);
    return;
  }
  // A vertex program computes its own fog; the state waits for the next
  // fixed-function draw.
  if (!mFogStateDirty || ProgrammableShaderCurrent()) return;
  // Cleared even if fog turns out to be off: switching it on later is a change of value and raises
  // the flag again.
  mFogStateDirty = false;
  if (mRenderState[D3DRS_FOGENABLE] == 0) {
    glDisable(GL_FOG);
    return;
  }
  const bool fogCoord = GetExtensions().fogCoord;
  const DWORD table = mRenderState[D3DRS_FOGTABLEMODE], vertex = mRenderState[D3DRS_FOGVERTEXMODE];
  // Without fog coordinates and without a fog mode, fog cannot be drawn;
  // its parameters are still set.
  EnableIf(GL_FOG, fogCoord || table != 0 || vertex != 0);
  std::array<float, 4> colour = ColourOfARGB(mRenderState[D3DRS_FOGCOLOR]);
  const float start = RenderStateFloat(D3DRS_FOGSTART);
  glFogfv(GL_FOG_COLOR, colour.data());
  glFogf(GL_FOG_START, start);
  glFogf(GL_FOG_END, FogEnd(start, RenderStateFloat(D3DRS_FOGEND), table, vertex));
  glFogf(GL_FOG_DENSITY, RenderStateFloat(D3DRS_FOGDENSITY));
  UpdateFogTexture(colour.data());
  const GLenum mode = GLFogMode(table, vertex, fogCoord);
  // GL's linear fog factor is (end - c) / (end - start). With 0 and 1 a vertex coordinate c gives
  // 1 - c, so 0 is clear, 0.25 keeps three quarters of the colour and 1 is fully fogged. These
  // bounds replace the start and end sent above, while the application's own stay in the cache.
  if (mode == kFogFromVertexArray) {
    glFogi(GL_FOG_COORDINATE_SOURCE_EXT, GL_FOG_COORDINATE_EXT);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0);
    glFogf(GL_FOG_END, 1);
    return;
  }
  // Table and vertex fog follow the depth, also after per-vertex fog.
  if (fogCoord) glFogi(GL_FOG_COORDINATE_SOURCE_EXT, GL_FRAGMENT_DEPTH_EXT);
  if (mode != 0) glFogi(GL_FOG_MODE, static_cast<GLint>(mode));
}

}  // namespace Vexilon
