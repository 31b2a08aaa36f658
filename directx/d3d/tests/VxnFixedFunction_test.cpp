// The fixed-function translations without a GL context: value tables,
// light and fog parameters, filters and wrap modes, texture matrices for
// each coordinate count and the combiner set-up of a stage.
#include "VxnFixedFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Vexilon {
namespace {

// One row per value, with the translator as a function pointer, since they share one signature.
// Values outside a table fall back to a fixed answer: GL_NEVER for comparisons and GL_FUNC_ADD for
// the blend equation. The wrapping stencil increment becomes the plain GL_INCR.
TEST(FixedFunctionTables, ValueMappings) {
  struct Case {
    const char* name;
    GLenum (*translate)(DWORD);
    DWORD value;
    GLenum expected;
  };
  const Case cases[] = {
      {"compare less", GLCompareFunction, 2, GL_LESS},          {"compare always", GLCompareFunction, 8, GL_ALWAYS},
      {"compare never", GLCompareFunction, 1, GL_NEVER},        {"compare unknown", GLCompareFunction, 9, GL_NEVER},
      {"blend one", GLBlendFactor, 2, GL_ONE},                  {"blend src alpha", GLBlendFactor, 5, GL_SRC_ALPHA},
      {"blend saturate", GLBlendFactor, 11, GL_SRC_ALPHA_SATURATE},
      {"blend both modes", GLBlendFactor, 12, GL_ZERO},         {"blend zero", GLBlendFactor, 1, GL_ZERO},
      {"stencil zero", GLStencilOperation, 2, GL_ZERO},         {"stencil incr wrap", GLStencilOperation, 7, GL_INCR},
      {"stencil invert", GLStencilOperation, 6, GL_INVERT},     {"stencil keep", GLStencilOperation, 1, GL_KEEP},
      {"blend op subtract", GLBlendEquation, 2, GL_FUNC_SUBTRACT}, {"blend op max", GLBlendEquation, 5, GL_MAX},
      {"blend op unknown", GLBlendEquation, 9, GL_FUNC_ADD},
  };
  for (const Case& c : cases) EXPECT_EQ(c.translate(c.value), c.expected) << c.name;
}

TEST(FixedFunctionTables, ColoursPalettesAndLightParameters) {
  // The word is alpha first, the result red first: 0x40 is 64 and lands in the second place, 0x80
  // is 128 and lands in the fourth.
  const std::array<float, 4> colour = ColourOfARGB(0x80FF4000);
  EXPECT_FLOAT_EQ(colour[0], 1.0f);
  EXPECT_FLOAT_EQ(colour[1], 64 / 255.0f);
  EXPECT_FLOAT_EQ(colour[2], 0.0f);
  EXPECT_FLOAT_EQ(colour[3], 128 / 255.0f);
  // The entry's fields are red, green, blue and flags; the flags byte becomes the alpha.
  EXPECT_EQ(PaletteWord(PALETTEENTRY{0x10, 0x20, 0x30, 0xFF}), 0xFF102030u);
  // Half the power, rounded up: 5.5 becomes 6.
  EXPECT_EQ(ShininessOfPower(11), 6);
  EXPECT_EQ(ShininessOfPower(0), 0);
  EXPECT_EQ(ShininessOfPower(300), 150);  // not clamped
  // Phi is the whole cone in radians, while GL wants half of it in degrees: 0.5 * 57.29578.
  EXPECT_NEAR(SpotCutoffOfPhi(1.0f), 28.647888f, 1e-5);
  // These values fit 16 divided by the bias, with 0 answered by 0 and not divided.
  EXPECT_FLOAT_EQ(PolygonOffsetOfBias(4), 4.0f);
  EXPECT_FLOAT_EQ(PolygonOffsetOfBias(1), 16.0f);
  EXPECT_FLOAT_EQ(PolygonOffsetOfBias(0), 0.0f);
  // Direct3D's alpha says how much of the colour is left, the coordinate how much fog there is, so
  // the two run in opposite directions.
  EXPECT_FLOAT_EQ(FogCoordinateOfAlpha(255), 0.0f);
  EXPECT_FLOAT_EQ(FogCoordinateOfAlpha(0), 1.0f);
}

// The vertex mode is asked first and the table mode counts when there is no vertex mode. With
// neither, fog comes from the vertex array if there are fog coordinates, and otherwise the answer
// is 0.
TEST(FixedFunctionTables, FogModes) {
  struct Case {
    const char* name;
    DWORD table, vertex;
    bool fogCoord;
    GLenum expected;
  };
  const Case cases[] = {
      {"none with fog coordinates", 0, 0, true, kFogFromVertexArray},
      {"none without fog coordinates", 0, 0, false, 0},
      {"table exp", 1, 0, true, GL_EXP},
      {"vertex exp", 0, 1, true, GL_EXP},
      {"vertex exp wins over table linear", 3, 1, true, GL_EXP},
      {"table exp2", 2, 0, false, GL_EXP2},
      {"vertex exp2", 0, 2, false, GL_EXP2},
      {"table linear", 3, 0, false, GL_LINEAR},
      {"vertex linear", 0, 3, false, GL_LINEAR},
      {"unknown modes", 7, 0, false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GLFogMode(c.table, c.vertex, c.fogCoord), c.expected) << c.name;
  // Linear fog divides by end minus start. For equal values the end moves up by the smallest step
  // a float has, which keeps the divisor from being 0. It applies whether the linear mode comes
  // from the table or, as next, from the vertex.
  EXPECT_EQ(FogEnd(5.0f, 5.0f, 3, 0), std::nextafter(5.0f, std::numeric_limits<float>::infinity()));
  EXPECT_EQ(FogEnd(5.0f, 5.0f, 0, 3), std::nextafter(5.0f, std::numeric_limits<float>::infinity()));
  EXPECT_EQ(FogEnd(5.0f, 5.0f, 1, 0), 5.0f);  // exponential fog has no range
  // Values that already differ pass through unchanged.
  EXPECT_EQ(FogEnd(2.0f, 9.0f, 3, 0), 9.0f);
}

TEST(FixedFunctionTables, CoordinateCountsFiltersAndWrapModes) {
  // Disabled transformation still leaves the usual pair of coordinates.
  EXPECT_EQ(TexCoordCountOfFlags(D3DTTFF_DISABLE), 2u);
  EXPECT_EQ(TexCoordCountOfFlags(D3DTTFF_COUNT1), 1u);
  // The projection flag is masked off before counting.
  EXPECT_EQ(TexCoordCountOfFlags(D3DTTFF_COUNT3 | D3DTTFF_PROJECTED), 3u);
  // More than four coordinates do not exist, and 0 says so.
  EXPECT_EQ(TexCoordCountOfFlags(5), 0u);
  struct WrapCase {
    DWORD address;
    bool rectangle;
    GLenum expected;
  };
  // GL cannot repeat or mirror a rectangle texture, so wrap and mirror turn into clamping there,
  // while the border mode stays. Mirror once has no counterpart, and the 0 is not a GL wrap mode,
  // so a caller must not pass it on.
  for (const WrapCase& c : {WrapCase{D3DTADDRESS_WRAP, false, GL_REPEAT},
                            WrapCase{D3DTADDRESS_MIRROR, false, GL_MIRRORED_REPEAT_ARB},
                            WrapCase{D3DTADDRESS_CLAMP, false, GL_CLAMP_TO_EDGE},
                            WrapCase{D3DTADDRESS_BORDER, false, GL_CLAMP_TO_BORDER_ARB},
                            WrapCase{5, false, 0},  // mirror once
                            WrapCase{D3DTADDRESS_WRAP, true, GL_CLAMP_TO_EDGE},
                            WrapCase{D3DTADDRESS_MIRROR, true, GL_CLAMP_TO_EDGE},
                            WrapCase{D3DTADDRESS_BORDER, true, GL_CLAMP_TO_BORDER_ARB}})
    EXPECT_EQ(GLWrapMode(c.address, c.rectangle), c.expected) << c.address << " rectangle " << c.rectangle;
  EXPECT_EQ(GLMagnificationFilter(D3DTEXF_POINT), GLenum(GL_NEAREST));
  EXPECT_EQ(GLMagnificationFilter(D3DTEXF_NONE), GLenum(GL_LINEAR));
  // The 0 again means that there is no translation, unlike D3DTEXF_NONE, which falls back to
  // linear.
  EXPECT_EQ(GLMagnificationFilter(D3DTEXF_ANISOTROPIC), 0u);
  EXPECT_EQ(GLMinificationFilter(D3DTEXF_LINEAR, D3DTEXF_LINEAR, true), GLenum(GL_LINEAR_MIPMAP_LINEAR));
  // The last argument tells whether there are lower levels to use; without them the mipmap filter
  // is dropped.
  EXPECT_EQ(GLMinificationFilter(D3DTEXF_LINEAR, D3DTEXF_LINEAR, false), GLenum(GL_LINEAR));
  EXPECT_EQ(GLMinificationFilter(D3DTEXF_POINT, D3DTEXF_POINT, true), GLenum(GL_NEAREST_MIPMAP_NEAREST));
  // The arguments are the filter within a level and then the one between levels, the same order as
  // in GL's names.
  EXPECT_EQ(GLMinificationFilter(D3DTEXF_POINT, D3DTEXF_LINEAR, true), GLenum(GL_NEAREST_MIPMAP_LINEAR));
  // No minification filter means plain linear, even though a mipmap filter was given.
  EXPECT_EQ(GLMinificationFilter(D3DTEXF_NONE, D3DTEXF_POINT, true), GLenum(GL_LINEAR));
  EXPECT_EQ(GLMinificationFilter(D3DTEXF_ANISOTROPIC, D3DTEXF_NONE, true), 0u);
}

// Each value names its place counted from 1: 32 is the third row's second column. A misplaced
// element can be read off directly.
TQ3Matrix4x4 Numbered() {
  TQ3Matrix4x4 matrix;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) matrix.value[row][column] = float(10 * (row + 1) + column + 1);
  return matrix;
}

// A Direct3D matrix for two coordinates keeps its translation in the third row, whereas the 4x4
// form needs it in the fourth. With count 2, therefore, 31 and 32 move down one row and the third
// row becomes that of the identity.
TEST(FixedFunctionTables, TextureMatrixForEachCoordinateCount) {
  const TQ3Matrix4x4 in = Numbered();
  TQ3Matrix4x4 out;
  // Only the scale at the top left is kept for a single coordinate; the rest is identity.
  ResizeTQ3TextureMatrix(&in, &out, 1);
  EXPECT_EQ(out.value[0][0], 11.0f);
  EXPECT_EQ(out.value[1][1], 1.0f);
  EXPECT_EQ(out.value[3][0], 0.0f);
  ResizeTQ3TextureMatrix(&in, &out, 2);
  const float two[4][4] = {{11, 12, 0, 0}, {21, 22, 0, 0}, {0, 0, 1, 0}, {31, 32, 0, 1}};
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) EXPECT_EQ(out.value[row][column], two[row][column]) << row << column;
  // The 3x3 part is kept, and the fourth row and column become those of the identity.
  ResizeTQ3TextureMatrix(&in, &out, 3);
  EXPECT_EQ(out.value[2][2], 33.0f);
  EXPECT_EQ(out.value[0][3], 0.0f);
  EXPECT_EQ(out.value[3][0], 0.0f);
  EXPECT_EQ(out.value[3][3], 1.0f);
  // Four coordinates take the matrix as it is.
  ResizeTQ3TextureMatrix(&in, &out, 4);
  EXPECT_EQ(out.value[3][2], 43.0f);
  TQ3Matrix4x4 untouched = in;
  // A count outside 1 to 4 leaves the output alone, so it must hold something sensible before the
  // call.
  ResizeTQ3TextureMatrix(nullptr, &untouched, 7);
  EXPECT_EQ(untouched.value[3][2], 43.0f);
  // Without a matrix a valid count gives the identity. The output held 11 and 41 in these two
  // places before, so both were really written.
  ResizeTQ3TextureMatrix(nullptr, &out, 2);
  EXPECT_EQ(out.value[0][0], 1.0f);
  EXPECT_EQ(out.value[3][0], 0.0f);
}

// A stage with nothing that would disable it: active, textured and the last one. Cases then change
// the one field they are about. It is stage 1 because stage 0 can be treated specially, as the
// opaque texture factor case shows.
CombinerStage ActiveStage(DWORD op, DWORD arg1, DWORD arg2, bool colour = true) {
  CombinerStage stage;
  stage.op = op;
  stage.arg1 = arg1;
  stage.arg2 = arg2;
  // In an alpha pass op is the alpha operation. The colour operation must then be something other
  // than disabled, since a disabled colour takes the alpha pass with it.
  stage.colourOp = colour ? op : D3DTOP_MODULATE;
  stage.stage = 1;
  stage.colour = colour;
  stage.active = true;
  stage.hasTexture = true;
  stage.lastActive = true;
  return stage;
}

// A function of 0 means that the stage's combine function is left as it was, and sources and
// operands of 0 are places the function does not use. An unsupported operation gives 0, whereas a
// disabled stage gives GL_REPLACE with the previous colour.
TEST(FixedFunctionCombiner, OperationsBecomeCombineFunctions) {
  struct Case {
    const char* name;
    CombinerStage stage;
    CombinerFeatures features;
    GLenum function;
    std::array<GLenum, 3> sources;
    std::array<GLenum, 3> operands;
    float scale;
  };
  // The fourth feature stays off even in the full set, as it changes the environment colour, which
  // has its own case below.
  const CombinerFeatures all{true, true, true, false}, none{};
  // GL_INTERPOLATE_ARB is a * c + b * (1 - c). Add smooth is texture + previous * (1 - texture),
  // so it takes white as a and the texture as c: 0.5 and 0.5 give 0.75. Blend texture alpha uses
  // the texture's alpha as c. The 2x and 4x forms share the plain function and differ only in
  // scale.
  const Case cases[] = {
      {"modulate", ActiveStage(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT), none, GL_MODULATE,
       {GL_TEXTURE, GL_PREVIOUS_ARB, 0}, {GL_SRC_COLOR, GL_SRC_COLOR, 0}, 1.0f},
      {"modulate 2x", ActiveStage(D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE), none, GL_MODULATE,
       {GL_TEXTURE, GL_PRIMARY_COLOR_ARB, 0}, {GL_SRC_COLOR, GL_SRC_COLOR, 0}, 2.0f},
      {"modulate 4x", ActiveStage(D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE), none, GL_MODULATE,
       {GL_TEXTURE, GL_PRIMARY_COLOR_ARB, 0}, {GL_SRC_COLOR, GL_SRC_COLOR, 0}, 4.0f},
      {"add signed 2x", ActiveStage(D3DTOP_ADDSIGNED2X, D3DTA_TEXTURE, D3DTA_CURRENT), none, GL_ADD_SIGNED_ARB,
       {GL_TEXTURE, GL_PREVIOUS_ARB, 0}, {GL_SRC_COLOR, GL_SRC_COLOR, 0}, 2.0f},
      {"select 2 drops argument 1", ActiveStage(D3DTOP_SELECTARG2, D3DTA_TFACTOR, D3DTA_DIFFUSE), none, GL_REPLACE,
       {GL_PRIMARY_COLOR_ARB, 0, 0}, {GL_SRC_COLOR, 0, 0}, 1.0f},
      {"complemented alpha replicate",
       ActiveStage(D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT, D3DTA_CURRENT), none,
       GL_REPLACE, {GL_TEXTURE, 0, 0}, {GL_ONE_MINUS_SRC_ALPHA, 0, 0}, 1.0f},
      {"alpha pass operands are alphas", ActiveStage(D3DTOP_SUBTRACT, D3DTA_TEXTURE | D3DTA_COMPLEMENT,
                                                      D3DTA_CURRENT, false),
       none, GL_SUBTRACT_ARB, {GL_TEXTURE, GL_PREVIOUS_ARB, 0}, {GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, 0}, 1.0f},
      {"blend texture alpha", ActiveStage(D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_CURRENT), none,
       GL_INTERPOLATE_ARB, {GL_TEXTURE, GL_PREVIOUS_ARB, GL_TEXTURE}, {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_ALPHA}, 1.0f},
      {"add smooth", ActiveStage(D3DTOP_ADDSMOOTH, D3DTA_TEXTURE, D3DTA_CURRENT), none, GL_INTERPOLATE_ARB,
       {GL_CONSTANT_ARB, GL_PREVIOUS_ARB, GL_TEXTURE}, {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_COLOR}, 1.0f},
      {"dot3", ActiveStage(D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_DIFFUSE), all, GL_DOT3_RGBA_ARB,
       {GL_TEXTURE, GL_PRIMARY_COLOR_ARB, 0}, {GL_SRC_COLOR, GL_SRC_COLOR, 0}, 1.0f},
      {"dot3 without the extension keeps the function",
       ActiveStage(D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_DIFFUSE), none, 0, {0, 0, 0}, {0, 0, 0}, 1.0f},
      {"multiply add without combine3", ActiveStage(D3DTOP_MULTIPLYADD, D3DTA_TEXTURE, D3DTA_DIFFUSE), none, 0,
       {0, 0, 0}, {0, 0, 0}, 1.0f},
      {"bump mapping is not drawn", ActiveStage(22, D3DTA_TEXTURE, D3DTA_DIFFUSE), all, 0, {0, 0, 0}, {0, 0, 0},
       1.0f},
      {"temporary register disables", ActiveStage(D3DTOP_MODULATE, D3DTA_TEMP, D3DTA_DIFFUSE), all, GL_REPLACE,
       {GL_PREVIOUS_ARB, 0, 0}, {GL_SRC_COLOR, 0, 0}, 1.0f},
  };
  for (const Case& c : cases) {
    const CombinerSetup setup = TranslateCombiner(c.stage, c.features);
    EXPECT_EQ(setup.function, c.function) << c.name;
    EXPECT_EQ(setup.sources, c.sources) << c.name;
    EXPECT_EQ(setup.operands, c.operands) << c.name;
    EXPECT_EQ(setup.scale, c.scale) << c.name;
  }
}

// GL has no way to skip a stage in the middle of the chain, so a stage without effect replaces its
// result with the previous one. Otherwise the colour built up so far would be lost.
TEST(FixedFunctionCombiner, StagesThatDrawNothingPassThePreviousColourOn) {
  CombinerStage inactive = ActiveStage(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  inactive.active = false;
  CombinerSetup setup = TranslateCombiner(inactive, {});
  EXPECT_EQ(setup.function, GLenum(GL_REPLACE));
  EXPECT_EQ(setup.sources[0], GLenum(GL_PREVIOUS_ARB));
  // The alpha pass of a stage whose colour is disabled is disabled too.
  CombinerStage alpha = ActiveStage(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, false);
  alpha.colourOp = D3DTOP_DISABLE;
  setup = TranslateCombiner(alpha, {});
  // Even when it only passes through, an alpha pass must read alphas and not colours.
  EXPECT_EQ(setup.operands[0], GLenum(GL_SRC_ALPHA));
  EXPECT_EQ(setup.sources[0], GLenum(GL_PREVIOUS_ARB));
  // Without a texture the alpha pass reads the diffuse alpha instead.
  alpha.colourOp = D3DTOP_MODULATE;
  alpha.hasTexture = false;
  setup = TranslateCombiner(alpha, {});
  EXPECT_EQ(setup.sources[0], GLenum(GL_PRIMARY_COLOR_ARB));
  // Tells the caller that the stage depends on the vertex colour, although neither argument asked
  // for it.
  EXPECT_TRUE(setup.readsPrimaryColour);
}

TEST(FixedFunctionCombiner, ConstantColourAndSpecularPlacement) {
  CombinerStage factor = ActiveStage(D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_CURRENT);
  // GL has one constant colour per texture unit. The set-up only names the value it needs, and the
  // caller has to load it.
  EXPECT_EQ(TranslateCombiner(factor, {}).environment, EnvironmentColour::kTextureFactor);
  EXPECT_EQ(TranslateCombiner(factor, {}).sources[0], GLenum(GL_CONSTANT_ARB));
  // Here the constant is the white that stands for a in the interpolation.
  EXPECT_EQ(TranslateCombiner(ActiveStage(D3DTOP_ADDSMOOTH, D3DTA_TEXTURE, D3DTA_CURRENT), {}).environment,
            EnvironmentColour::kWhite);
  CombinerStage alphaModulate = ActiveStage(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, false);
  alphaModulate.stage = 0;
  // Modulating alpha in stage 0 with the fourth feature on asks for an opaque texture factor,
  // although no argument reads the constant. Without the feature the constant is left alone.
  EXPECT_EQ(TranslateCombiner(alphaModulate, CombinerFeatures{false, false, false, true}).environment,
            EnvironmentColour::kOpaqueTextureFactor);
  EXPECT_EQ(TranslateCombiner(alphaModulate, {}).environment, EnvironmentColour::kUnchanged);

  // Only the third feature, secondary colour, is on.
  const CombinerFeatures secondary{false, false, true, false};
  CombinerStage specular = ActiveStage(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_SPECULAR);
  // With both colours in the vertex, the specular one can be sent in place of the diffuse one. The
  // stage then reads it as the primary colour, and specularAsDiffuse asks the caller to feed it
  // that way.
  specular.fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;
  CombinerSetup setup = TranslateCombiner(specular, secondary);
  EXPECT_TRUE(setup.specularAsDiffuse);
  EXPECT_EQ(setup.function, GLenum(GL_MODULATE));
  EXPECT_EQ(setup.sources[1], GLenum(GL_PRIMARY_COLOR_ARB));
  EXPECT_EQ(TranslateCombiner(specular, {}).function, GLenum(GL_REPLACE));  // no secondary colour: disabled
  // Without a specular colour in the vertex there is nothing to send in its place. An addition can
  // still be done after the last stage, so the combiner only passes the texture on and the flag
  // leaves the adding to later.
  specular.fvf = D3DFVF_XYZ;
  specular.op = D3DTOP_ADD;
  setup = TranslateCombiner(specular, secondary);
  EXPECT_TRUE(setup.specularAddOnLastStage);
  EXPECT_EQ(setup.function, GLenum(GL_REPLACE));
  EXPECT_EQ(setup.sources[0], GLenum(GL_TEXTURE));
  // Followed by another stage, the late addition would come at the wrong point of the chain, so
  // the stage is disabled instead.
  specular.lastActive = false;
  setup = TranslateCombiner(specular, secondary);
  EXPECT_FALSE(setup.specularAddOnLastStage);
  EXPECT_EQ(setup.sources[0], GLenum(GL_PREVIOUS_ARB));  // disabled
}

}  // namespace
}  // namespace Vexilon
