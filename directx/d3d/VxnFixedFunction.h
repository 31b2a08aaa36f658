// Pure translations of Direct3D fixed-function values into OpenGL ones:
// compare functions, blend factors, stencil operations, colours, light and
// fog parameters, texture filters and wrap modes, the texture-combiner
// set-up of one stage and the texture matrix for a coordinate count. No GL
// call is made here, so all of it is testable without a context.
#pragma once

#include <array>
#include <cstdint>

#include "CMathUtilities.h"
#include "D3D8DeviceTypes.h"
#include "OpenGL.h"

namespace Vexilon {

inline constexpr float kOneOver255 = 1.0f / 255.0f;

// D3DCMPFUNC, D3DBLEND, D3DSTENCILOP and D3DBLENDOP values; anything
// unknown gives GL_NEVER, GL_ZERO, GL_KEEP and GL_FUNC_ADD.
GLenum GLCompareFunction(DWORD value);
GLenum GLBlendFactor(DWORD value);
GLenum GLStencilOperation(DWORD value);
GLenum GLBlendEquation(DWORD value);

// An ARGB word as red, green, blue, alpha in 0..1.
std::array<float, 4> ColourOfARGB(DWORD argb);
// A palette entry as an ARGB word, its flags the alpha.
uint32_t PaletteWord(const PALETTEENTRY& entry);
// GL shininess of a material power: ceil(power / 2), not clamped.
GLint ShininessOfPower(float power);
// Half the outer cone of a spot light, in degrees.
float SpotCutoffOfPhi(float phi);
// Polygon offset of a depth bias: 16 / bias, 0 for none.
float PolygonOffsetOfBias(DWORD bias);

// The GL fog mode of the table and vertex fog modes; 0 leaves the mode as
// it was. kFogFromVertexArray: per-vertex fog coordinates (no fog mode in
// either, with fog coordinates available).
inline constexpr GLenum kFogFromVertexArray = 1;
GLenum GLFogMode(DWORD tableMode, DWORD vertexMode, bool haveFogCoord);
// The linear fog end: one float above the start when both are equal and
// a mode is linear, so that linear fog never divides by zero.
float FogEnd(float start, float end, DWORD tableMode, DWORD vertexMode);
// The fog coordinate of a specular alpha: 255 gives no fog, 0 full fog.
float FogCoordinateOfAlpha(uint8_t alpha);

// Texture coordinates handed to GL for TEXTURETRANSFORMFLAGS (projected
// bit dropped): 2 for none, the count for 1 to 4, 0 for anything else.
unsigned TexCoordCountOfFlags(DWORD flags);
// GL wrap mode of a texture address; 0 leaves the mode as it was.
// Rectangle textures cannot repeat and clamp to the edge instead.
GLenum GLWrapMode(DWORD address, bool rectangleTexture);
// GL filters; 0 sets no filter (anisotropic filtering sets the degree
// instead, unknown values nothing).
GLenum GLMagnificationFilter(DWORD magFilter);
GLenum GLMinificationFilter(DWORD minFilter, DWORD mipFilter, bool hasMipmaps);

// A Direct3D texture matrix for 1 to 4 coordinates as the 4x4 GL texture
// matrix (both row-major, null input the identity); any other count leaves
// out untouched.
void ResizeTQ3TextureMatrix(const TQ3Matrix4x4* in, TQ3Matrix4x4* out, unsigned count);

// What one stage's combiner is given: its operation and arguments for the
// colour or alpha pass, and the facts about the stage and the draw.
struct CombinerStage {
  DWORD op = D3DTOP_DISABLE;
  DWORD arg1 = D3DTA_CURRENT, arg2 = D3DTA_CURRENT, arg0 = D3DTA_CURRENT;
  DWORD colourOp = D3DTOP_DISABLE;  // the stage's COLOROP, read by the alpha pass
  unsigned stage = 0;
  bool colour = true;
  bool active = false;
  bool hasTexture = false;
  bool lastActive = false;  // no active stage follows
  DWORD fvf = 0;
};

struct CombinerFeatures {
  bool dot3 = false;
  bool combine3 = false;
  bool secondaryColour = false;
  bool constantOnAlphaBlend = false;  // the texture constant for stage 0's alpha modulate
};

enum class EnvironmentColour { kUnchanged, kTextureFactor, kWhite, kOpaqueTextureFactor };

// The GL set-up of one pass. function 0 keeps the unit's function and
// sources (only the scale is set); a source of 0 is not set.
struct CombinerSetup {
  GLenum function = 0;
  std::array<GLenum, 3> sources{};
  std::array<GLenum, 3> operands{};
  float scale = 1.0f;
  EnvironmentColour environment = EnvironmentColour::kUnchanged;
  bool readsPrimaryColour = false;
  bool specularAsDiffuse = false;
  bool specularAddOnLastStage = false;
};

CombinerSetup TranslateCombiner(CombinerStage stage, const CombinerFeatures& features);

}  // namespace Vexilon
