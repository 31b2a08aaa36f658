/*
 * Maps Direct3D state values to OpenGL ones, first by range-checked tables and small formulas,
 * then by a translation of one texture stage into a combiner set-up. TranslateCombiner drives that
 * second part: it settles which operation applies, has Normalise blank the arguments the operation
 * ignores, picks the environment colour, resolves sources and operands, and lets SetFunction place
 * them in GL's slots. The order matters, because the later steps inspect all three arguments and
 * would react to stale ones. No state outlives a call; the helpers pass along one CombinerStage
 * copy and one CombinerSetup.
 */
#include "VxnFixedFunction.h"

#include <cmath>
#include <limits>

namespace Vexilon {

GLenum GLCompareFunction(DWORD value) {
  static constexpr GLenum kFunctions[] = {GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  // The table starts at value 2, so 4 reads index 2, GL_LEQUAL. Value 1 is Direct3D's "never" and
  // shares the fallback with unknown values.
  return value >= 2 && value <= 8 ? kFunctions[value - 2] : GL_NEVER;
}

GLenum GLBlendFactor(DWORD value) {
  static constexpr GLenum kFactors[] = {GL_ONE,       GL_SRC_COLOR,           GL_ONE_MINUS_SRC_COLOR,
                                        GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                                        GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                                        GL_SRC_ALPHA_SATURATE};
  // Value 1 means zero in Direct3D, so it needs no table entry; 5 reads index 3, GL_SRC_ALPHA.
  return value >= 2 && value <= 11 ? kFactors[value - 2] : GL_ZERO;
}

GLenum GLStencilOperation(DWORD value) {
  // The saturating and the wrapping increments both become GL's
  // saturating ones.
  static constexpr GLenum kOperations[] = {GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR, GL_DECR};
  return value >= 2 && value <= 8 ? kOperations[value - 2] : GL_KEEP;
}

GLenum GLBlendEquation(DWORD value) {
  switch (value) {
    case 2: return GL_FUNC_SUBTRACT;
    case 3: return GL_FUNC_REVERSE_SUBTRACT;
    case 4: return GL_MIN;
    case 5: return GL_MAX;
    // Value 1, the plain add, arrives here together with unknown values.
    default: return GL_FUNC_ADD;
  }
}

std::array<float, 4> ColourOfARGB(DWORD argb) {
  return {static_cast<float>((argb >> 16) & 0xFF) * kOneOver255, static_cast<float>((argb >> 8) & 0xFF) * kOneOver255,
          static_cast<float>(argb & 0xFF) * kOneOver255, static_cast<float>(argb >> 24) * kOneOver255};
}

uint32_t PaletteWord(const PALETTEENTRY& entry) {
  return uint32_t(entry.peFlags) << 24 | uint32_t(entry.peRed) << 16 | uint32_t(entry.peGreen) << 8 | entry.peBlue;
}

// Rounds up after halving: a power of 25 gives 12.5 and so 13.
GLint ShininessOfPower(float power) { return static_cast<GLint>(std::ceil(power * 0.5f)); }

// The factor is 90/π, which halves the angle and turns radians into degrees in one step: a phi of
// π gives 90.
float SpotCutoffOfPhi(float phi) { return phi * 28.647888f; }

float PolygonOffsetOfBias(DWORD bias) { return bias == 0 ? 0.0f : 16.0f / static_cast<float>(bias); }

GLenum GLFogMode(DWORD tableMode, DWORD vertexMode, bool haveFogCoord) {
  constexpr DWORD kExp = 1, kExp2 = 2, kLinear = 3;
  if (tableMode == 0 && vertexMode == 0) return haveFogCoord ? kFogFromVertexArray : 0;
  // The exponential modes are tested before the linear one, whichever of the two settings holds
  // them: table mode 3 with vertex mode 1 gives GL_EXP.
  if (tableMode == kExp || vertexMode == kExp) return GL_EXP;
  if (tableMode == kExp2 || vertexMode == kExp2) return GL_EXP2;
  if (tableMode == kLinear || vertexMode == kLinear) return GL_LINEAR;
  return 0;
}

float FogEnd(float start, float end, DWORD tableMode, DWORD vertexMode) {
  constexpr DWORD kLinear = 3;
  if (start == end && (tableMode == kLinear || vertexMode == kLinear))
    return std::nextafter(start, std::numeric_limits<float>::infinity());
  return end;
}

float FogCoordinateOfAlpha(uint8_t alpha) { return static_cast<float>(255 - alpha) * kOneOver255; }

unsigned TexCoordCountOfFlags(DWORD flags) {
  // The mask applies only with the projected bit set: 0x103 becomes 3, while 0x203 keeps its high
  // bit and ends as 0 below.
  if ((flags & D3DTTFF_PROJECTED) != 0) flags &= 0xFF;
  if (flags == D3DTTFF_DISABLE) return 2;
  return flags <= D3DTTFF_COUNT4 ? flags : 0;
}

GLenum GLWrapMode(DWORD address, bool rectangleTexture) {
  switch (address) {
    case D3DTADDRESS_WRAP: return rectangleTexture ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    case D3DTADDRESS_MIRROR: return rectangleTexture ? GL_CLAMP_TO_EDGE : GL_MIRRORED_REPEAT_ARB;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER_ARB;
    default: return 0;
  }
}

GLenum GLMagnificationFilter(DWORD magFilter) {
  if (magFilter == D3DTEXF_POINT) return GL_NEAREST;
  if (magFilter == D3DTEXF_NONE || magFilter == D3DTEXF_LINEAR) return GL_LINEAR;
  return 0;
}

GLenum GLMinificationFilter(DWORD minFilter, DWORD mipFilter, bool hasMipmaps) {
  // Done first, so a texture without mipmaps never gets a mipmap filter, with which GL would treat
  // it as incomplete, and an unknown mip filter does no harm there.
  if (!hasMipmaps) mipFilter = D3DTEXF_NONE;
  if (minFilter == D3DTEXF_NONE) return GL_LINEAR;
  static constexpr GLenum kPoint[] = {GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR};
  static constexpr GLenum kLinear[] = {GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
  // Guards the table reads below, which use the mip filter (none 0, point 1, linear 2) as their
  // index.
  if (mipFilter > D3DTEXF_LINEAR) return 0;
  if (minFilter == D3DTEXF_POINT) return kPoint[mipFilter];
  if (minFilter == D3DTEXF_LINEAR) return kLinear[mipFilter];
  return 0;
}

// For counts 1 to 3, out is set to the identity before the source is read, so in and out must not
// be the same matrix.
void ResizeTQ3TextureMatrix(const TQ3Matrix4x4* in, TQ3Matrix4x4* out, unsigned count) {
  TQ3Matrix4x4 identity;
  CMathUtilities::Q3Matrix4x4_SetIdentity(&identity);
  const TQ3Matrix4x4& source = in != nullptr ? *in : identity;
  switch (count) {
    case 1:
      *out = identity;
      out->value[0][0] = source.value[0][0];
      break;
    case 2:
      *out = identity;
      for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) out->value[row][column] = source.value[row][column];
      // Two coordinates carry their translation in row 2 in Direct3D; GL
      // reads it from the last row.
      out->value[3][0] = source.value[2][0];
      // Row 2 of out keeps its identity values, so a translation of (0.25, 0.5) lands in row 3
      // alone and is not applied a second time through the third coordinate.
      out->value[3][1] = source.value[2][1];
      break;
    case 3:
      *out = identity;
      // Only the upper 3x3 part is taken; the last row and column stay those of the identity.
      for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) out->value[row][column] = source.value[row][column];
      break;
    case 4:
      *out = source;
      break;
    default:
      break;
  }
}

namespace {

// Marks an argument with no direct GL source, such as specular. It must differ from 0, which means
// "not set" in the finished set-up.
constexpr GLenum kUnsupportedSource = 0xFFFFFFFF;

// Strips the complement and alpha-replicate bits, so comparisons see only what the argument reads.
DWORD Selector(DWORD argument) { return argument & D3DTA_SELECTMASK; }

GLenum SourceOf(DWORD argument, unsigned stage) {
  switch (Selector(argument)) {
    case D3DTA_DIFFUSE: return GL_PRIMARY_COLOR_ARB;
    // Stage 0 has no stage before it, so its current colour is the primary colour.
    case D3DTA_CURRENT: return stage == 0 ? GL_PRIMARY_COLOR_ARB : GL_PREVIOUS_ARB;
    case D3DTA_TEXTURE: return GL_TEXTURE;
    case D3DTA_TFACTOR: return GL_CONSTANT_ARB;
    default: return kUnsupportedSource;
  }
}

GLenum OperandOf(DWORD argument, bool colour) {
  const bool complement = (argument & D3DTA_COMPLEMENT) != 0;
  // The alpha pass takes alpha operands whatever the argument says; the colour pass does so only
  // for alpha replicate.
  if ((argument & D3DTA_ALPHAREPLICATE) != 0 || !colour)
    return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// Sets arguments the operation does not read to the current colour. Otherwise a leftover texture
// factor or specular in an ignored argument would change the environment colour or make the stage
// count as unsupported. Operations not named here, such as MULTIPLYADD and LERP, keep all three.
void Normalise(CombinerStage& stage) {
  switch (stage.op) {
    case D3DTOP_DISABLE:
      stage.arg1 = stage.arg2 = stage.arg0 = D3DTA_CURRENT;
      break;
    case D3DTOP_SELECTARG1:
      stage.arg2 = stage.arg0 = D3DTA_CURRENT;
      break;
    case D3DTOP_SELECTARG2:
      stage.arg1 = stage.arg0 = D3DTA_CURRENT;
      break;
    default:
      if ((stage.op >= D3DTOP_MODULATE && stage.op <= D3DTOP_BLENDFACTORALPHA) || stage.op == D3DTOP_BLENDCURRENTALPHA ||
          stage.op == D3DTOP_DOTPRODUCT3)
        stage.arg0 = D3DTA_CURRENT;
      break;
  }
}

bool AnySelector(const CombinerStage& stage, DWORD selector) {
  return Selector(stage.arg1) == selector || Selector(stage.arg2) == selector || Selector(stage.arg0) == selector;
}

// A texture unit has a single constant colour, so the texture factor and the white that ADDSMOOTH
// needs exclude each other; when both are wanted the constant stays unchanged. Expects normalised
// arguments.
EnvironmentColour EnvironmentOf(const CombinerStage& stage, const CombinerFeatures& features) {
  const bool usesFactor = AnySelector(stage, D3DTA_TFACTOR) || stage.op == D3DTOP_BLENDFACTORALPHA;
  if (usesFactor) return stage.op != D3DTOP_ADDSMOOTH ? EnvironmentColour::kTextureFactor : EnvironmentColour::kUnchanged;
  if (stage.op == D3DTOP_ADDSMOOTH) return EnvironmentColour::kWhite;
  if (features.constantOnAlphaBlend && !stage.colour && stage.stage == 0 && stage.op == D3DTOP_MODULATE)
    return EnvironmentColour::kOpaqueTextureFactor;
  return EnvironmentColour::kUnchanged;
}

// Specular arguments can be drawn only through the vertex colours: as the
// primary colour when no argument reads the diffuse colour, or added as
// the secondary colour by the last stage. Answers the operation to draw,
// disable when neither is possible.
DWORD PlaceSpecular(CombinerStage& stage, const CombinerFeatures& features, CombinerSetup& setup) {
  if (!AnySelector(stage, D3DTA_SPECULAR) || !features.secondaryColour) return D3DTOP_DISABLE;
  const bool diffuse = (stage.fvf & D3DFVF_DIFFUSE) != 0, specular = (stage.fvf & D3DFVF_SPECULAR) != 0;
  if (diffuse && specular) {
    if (AnySelector(stage, D3DTA_DIFFUSE)) return D3DTOP_DISABLE;
    setup.specularAsDiffuse = true;
    return stage.op;
  }
  if (specular) return D3DTOP_DISABLE;
  // The vertex format stores no specular here. The secondary colour is added after texturing, so
  // it can replace only an addition in the last active stage.
  if (stage.op != D3DTOP_ADD || !stage.lastActive) return D3DTOP_DISABLE;
  setup.specularAddOnLastStage = true;
  // Keeps the other argument of the addition: texture plus specular becomes SELECTARG1, which
  // passes the texture on.
  return Selector(stage.arg1) == D3DTA_SPECULAR ? D3DTOP_SELECTARG2 : D3DTOP_SELECTARG1;
}

void SetFunction(CombinerSetup& setup, const CombinerStage& stage, const CombinerFeatures& features,
                 const std::array<GLenum, 3>& argumentSources, const std::array<GLenum, 3>& argumentOperands) {
  // Indices into the argument arrays: a1, a2, a0.
  auto use = [&](std::initializer_list<int> order) {
    int slot = 0;
    for (int argument : order) {
      setup.sources[slot] = argumentSources[argument];
      setup.operands[slot] = argumentOperands[argument];
      ++slot;
    }
  };
  const GLenum alphaOrColour = stage.colour ? GL_SRC_COLOR : GL_SRC_ALPHA;
  // GL's interpolation is s0·s2 + s1·(1 − s2), so an alpha of 0.25 gives a quarter of the first
  // argument and three quarters of the second.
  auto interpolateBy = [&](GLenum third) {
    setup.function = GL_INTERPOLATE_ARB;
    use({0, 1});
    setup.sources[2] = third;
    setup.operands[2] = GL_SRC_ALPHA;
  };
  switch (stage.op) {
    case D3DTOP_DISABLE:
      // Passes the previous result through unchanged, without using the argument arrays.
      setup.function = GL_REPLACE;
      setup.sources[0] = GL_PREVIOUS_ARB;
      setup.operands[0] = alphaOrColour;
      break;
    case D3DTOP_SELECTARG1: setup.function = GL_REPLACE; use({0}); break;
    case D3DTOP_SELECTARG2: setup.function = GL_REPLACE; use({1}); break;
    case D3DTOP_MODULATE4X: setup.scale = 4.0f; [[fallthrough]];
    // The test keeps the 4 set by the case above, which falls through here.
    case D3DTOP_MODULATE2X: if (setup.scale == 1.0f) setup.scale = 2.0f; [[fallthrough]];
    case D3DTOP_MODULATE: setup.function = GL_MODULATE; use({0, 1}); break;
    case D3DTOP_ADD: setup.function = GL_ADD; use({0, 1}); break;
    case D3DTOP_ADDSIGNED2X: setup.scale = 2.0f; [[fallthrough]];
    case D3DTOP_ADDSIGNED: setup.function = GL_ADD_SIGNED_ARB; use({0, 1}); break;
    case D3DTOP_SUBTRACT: setup.function = GL_SUBTRACT_ARB; use({0, 1}); break;
    case D3DTOP_ADDSMOOTH:
      setup.function = GL_INTERPOLATE_ARB;
      // With white in slot 0 the interpolation yields a1 + a2·(1 − a1): two inputs of 0.5 give
      // 0.75. The a0 placed in slot 0 is overwritten by the constant just below.
      use({2, 1, 0});
      setup.sources[0] = GL_CONSTANT_ARB;
      setup.operands[0] = alphaOrColour;
      break;
    case D3DTOP_BLENDDIFFUSEALPHA: interpolateBy(GL_PRIMARY_COLOR_ARB); break;
    case D3DTOP_BLENDTEXTUREALPHA: interpolateBy(GL_TEXTURE); break;
    case D3DTOP_BLENDFACTORALPHA: interpolateBy(GL_CONSTANT_ARB); break;
    case D3DTOP_BLENDCURRENTALPHA: interpolateBy(GL_PREVIOUS_ARB); break;
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
      // Without the extension the function stays 0, so the unit keeps the one it had.
      if (!features.combine3) break;
      setup.function = GL_MODULATE_ADD_ATI;
      // The ATI function computes s0·s2 + s1, here (1 − alpha of a1)·a2 + a1. Slot 0 repeats a1
      // only to have its operand replaced by the inverted alpha.
      use({0, 0, 1});
      setup.operands[0] = GL_ONE_MINUS_SRC_ALPHA;
      break;
    case D3DTOP_DOTPRODUCT3:
      if (!features.dot3) break;
      setup.function = GL_DOT3_RGBA_ARB;
      use({0, 1});
      break;
    case D3DTOP_MULTIPLYADD:
      if (!features.combine3) break;
      setup.function = GL_MODULATE_ADD_ATI;
      // Gives a2·a1 + a0 in the same s0·s2 + s1 form.
      use({1, 2, 0});
      break;
    case D3DTOP_LERP:
      setup.function = GL_INTERPOLATE_ARB;
      // Here a0 is the weight: a1·a0 + a2·(1 − a0).
      use({0, 1, 2});
      break;
    default:
      break;
  }
}

}  // namespace

// Takes the stage by value, because the steps below rewrite its operation and arguments while the
// caller's copy must stay as it was.
CombinerSetup TranslateCombiner(CombinerStage stage, const CombinerFeatures& features) {
  CombinerSetup setup;
  if (!stage.active) {
    stage.op = D3DTOP_DISABLE;
    stage.arg1 = stage.arg2 = stage.arg0 = D3DTA_CURRENT;
  }
  if (!stage.colour) {
    // A disabled colour operation switches off the whole stage, its alpha pass included.
    if (stage.colourOp == D3DTOP_DISABLE) stage.op = D3DTOP_DISABLE;
    if (!stage.hasTexture && stage.arg1 == D3DTA_TEXTURE) stage.arg1 = D3DTA_DIFFUSE;
  }
  Normalise(stage);
  // Must follow Normalise and precede PlaceSpecular, so it judges the operation asked for, not its
  // replacement.
  setup.environment = EnvironmentOf(stage, features);
  std::array<GLenum, 3> sources{}, operands{};
  if (stage.op != D3DTOP_DISABLE) {
    const DWORD arguments[] = {stage.arg1, stage.arg2, stage.arg0};
    bool unsupported = false;
    for (int index = 0; index < 3; ++index) {
      sources[index] = SourceOf(arguments[index], stage.stage);
      operands[index] = OperandOf(arguments[index], stage.colour);
      unsupported = unsupported || sources[index] == kUnsupportedSource;
      setup.readsPrimaryColour = setup.readsPrimaryColour || sources[index] == GL_PRIMARY_COLOR_ARB;
    }
    if (unsupported) {
      // The replacement may be DISABLE, which SetFunction turns into a pass-through.
      stage.op = PlaceSpecular(stage, features, setup);
      // The draw path feeds the specular colours as the primary colour.
      for (GLenum& source : sources)
        if (source == kUnsupportedSource && setup.specularAsDiffuse) source = GL_PRIMARY_COLOR_ARB;
      if (setup.specularAsDiffuse) setup.readsPrimaryColour = true;
    }
  }
  // Needs the final operation and the patched sources; markers still left in the result are then
  // cleared to 0, so none reaches GL as a source.
  SetFunction(setup, stage, features, sources, operands);
  for (GLenum& source : setup.sources)
    if (source == kUnsupportedSource) source = 0;
  return setup;
}

}  // namespace Vexilon
