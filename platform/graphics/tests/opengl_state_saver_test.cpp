/*
 * Checks StOpenGLUtilStateSaver against a live context by comparing glGet* snapshots taken before,
 * during and after a saver's lifetime. The fixture makes a small canvas, a context and a texture
 * name for a test. SetEverything then moves the states off their defaults, ChangeEverything
 * disturbs them while the saver is alive, and GLState::Read takes the snapshots. The saver works
 * from its constructor and destructor, so the braces around it decide when restoring happens, and
 * the last snapshot has to come after the closing brace. The helpers expect texture unit 0 to be
 * selected on entry and leave it selected.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "StOpenGLUtilStateSaver.h"
#include "gl_test_support.h"

namespace gltest {
namespace {

using Matrix = std::array<GLfloat, 16>;
// Compared with == and no tolerance, because glLoadIdentity stores exact zeros and ones.
constexpr Matrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

bool IsOn(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

GLint Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// Takes a query name such as GL_PROJECTION_MATRIX, so the result doesn't depend on the current
// matrix mode. OpenGL writes 16 floats, column by column.
Matrix MatrixOf(GLenum name) {
  Matrix matrix{};
  glGetFloatv(name, matrix.data());
  return matrix;
}

// OpenGL keeps two selections: the server one governs glEnable and the texture matrix, the client
// one governs GL_TEXTURE_COORD_ARRAY. They have to move together, or a snapshot would mix the
// states of two units.
void SelectUnit(GLint unit) {
  glActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + unit));
  glClientActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + unit));
}

// Everything the saver looks after, read back with glGet*.
struct GLState {
  std::array<GLfloat, 4> colour{};
  GLint boundTexture = 0;
  bool texture2D = false, blend = false, fog = false, lighting = false, depthTest = false, alphaTest = false;
  GLfloat textureEnvMode = 0;
  bool culling = false;
  GLint cullFaceMode = 0, frontFace = 0, unpackRowLength = 0, matrixMode = 0;
  std::array<GLint, 4> viewport{};
  bool colourSum = false;
  Matrix projection{}, modelView{};
  GLint projectionDepth = 0, modelViewDepth = 0;
  bool colourArray = false, edgeFlagArray = false, indexArray = false, normalArray = false, vertexArray = false;
  // Of texture unit 1.
  bool unitTexture2D = false, unitRectangle = false, unitCoordinateArray = false;
  Matrix unitMatrix{};
  GLint unitMatrixDepth = 0;

  // The texture binding, GL_TEXTURE_2D and the environment mode belong to the active unit, so the
  // first part describes unit 0 only if that unit is selected on entry. Apart from the unit
  // selection, nothing is changed, which lets this run while a saver is alive.
  static GLState Read() {
    GLState state;
    glGetFloatv(GL_CURRENT_COLOR, state.colour.data());
    state.boundTexture = Integer(GL_TEXTURE_BINDING_2D);
    state.texture2D = IsOn(GL_TEXTURE_2D);
    state.blend = IsOn(GL_BLEND);
    state.fog = IsOn(GL_FOG);
    state.lighting = IsOn(GL_LIGHTING);
    state.depthTest = IsOn(GL_DEPTH_TEST);
    state.alphaTest = IsOn(GL_ALPHA_TEST);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &state.textureEnvMode);
    state.culling = IsOn(GL_CULL_FACE);
    state.cullFaceMode = Integer(GL_CULL_FACE_MODE);
    state.frontFace = Integer(GL_FRONT_FACE);
    state.unpackRowLength = Integer(GL_UNPACK_ROW_LENGTH);
    state.matrixMode = Integer(GL_MATRIX_MODE);
    glGetIntegerv(GL_VIEWPORT, state.viewport.data());
    state.colourSum = IsOn(GL_COLOR_SUM_EXT);
    state.projection = MatrixOf(GL_PROJECTION_MATRIX);
    state.modelView = MatrixOf(GL_MODELVIEW_MATRIX);
    state.projectionDepth = Integer(GL_PROJECTION_STACK_DEPTH);
    state.modelViewDepth = Integer(GL_MODELVIEW_STACK_DEPTH);
    state.colourArray = IsOn(GL_COLOR_ARRAY);
    state.edgeFlagArray = IsOn(GL_EDGE_FLAG_ARRAY);
    state.indexArray = IsOn(GL_INDEX_ARRAY);
    state.normalArray = IsOn(GL_NORMAL_ARRAY);
    state.vertexArray = IsOn(GL_VERTEX_ARRAY);
    // From here the same queries answer for unit 1: texturing, the coordinate array, the texture
    // matrix and its stack are all kept per unit.
    SelectUnit(1);
    state.unitTexture2D = IsOn(GL_TEXTURE_2D);
    state.unitRectangle = IsOn(GL_TEXTURE_RECTANGLE_EXT);
    state.unitCoordinateArray = IsOn(GL_TEXTURE_COORD_ARRAY);
    state.unitMatrix = MatrixOf(GL_TEXTURE_MATRIX);
    state.unitMatrixDepth = Integer(GL_TEXTURE_STACK_DEPTH);
    SelectUnit(0);
    return state;
  }
};

class StateSaverTest : public OpenGLTest {
 protected:
  // Without OpenGL this returns early with mContext null and mTexture 0, which TearDown has to
  // cope with.
  void SetUp() override {
    OpenGLTest::SetUp();
    if (!COpenGLUtilities::IsOpenGLAvailable(1, 0)) return;
    mCanvas = std::make_unique<Canvas>(8, 8);
    mContext = mCanvas->NewContext();
    glGenTextures(1, &mTexture);
  }
  void TearDown() override {
    // A texture name can only be deleted while a context holding it is current, so this precedes
    // the resets. The context then goes before the canvas it draws into.
    if (mContext) glDeleteTextures(1, &mTexture);
    mContext.reset();
    mCanvas.reset();
    OpenGLTest::TearDown();
  }

  // Every state away from its default (and every on/off state on, but the
  // edge flag and index arrays).
  void SetEverything() {
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    // A real texture, not 0: with kGLSaveTexture2D alone, texturing only comes back over a bound
    // texture, as a later test shows.
    glBindTexture(GL_TEXTURE_2D, mTexture);
    for (GLenum capability : {GL_TEXTURE_2D, GL_BLEND, GL_FOG, GL_LIGHTING, GL_DEPTH_TEST, GL_ALPHA_TEST,
                              GL_CULL_FACE, GL_COLOR_SUM_EXT}) {
      glEnable(capability);
    }
    // Three values tell the stages apart: GL_REPLACE here, GL_MODULATE once the saver has reset,
    // GL_DECAL from ChangeEverything. The row length does the same with 7, 0 and 3.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    // Four different numbers, so a swapped or dropped component would show in the comparison.
    glViewport(1, 2, 3, 4);
    for (GLenum array : {GL_COLOR_ARRAY, GL_NORMAL_ARRAY, GL_VERTEX_ARRAY}) glEnableClientState(array);
    SelectUnit(1);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_RECTANGLE_EXT);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // GL_TEXTURE mode addresses the matrix stack of the active unit, so unit 1 must still be
    // selected for the translation to land there. Without it that matrix would already be the
    // identity and the reset could not be seen.
    glMatrixMode(GL_TEXTURE);
    glTranslatef(0.5f, 0, 0);
    SelectUnit(0);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, 8, 0, 8, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    // Neither the default mode nor the GL_MODELVIEW that ChangeEverything ends with, so finding
    // GL_TEXTURE afterwards proves the mode was put back.
    glMatrixMode(GL_TEXTURE);  // the mode in use
  }

  // What drawing inside the saver does to the states.
  static void ChangeEverything() {
    glColor4f(1, 0, 0, 0);
    glViewport(0, 0, 8, 8);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 3);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    // The scales multiply the matrices on top of the stacks, which are the saver's pushed copies.
    // Popping must throw them away; a missed pop would leave both the matrix and the stack depth
    // wrong.
    glMatrixMode(GL_PROJECTION);
    glScalef(2, 2, 2);
    glMatrixMode(GL_MODELVIEW);
    glScalef(3, 3, 3);
    // This array was off before, so restoring has to switch something off here, not just on.
    glEnableClientState(GL_EDGE_FLAG_ARRAY);
  }

  // Declared before the context, so that member destruction, which runs in reverse, also drops the
  // context first.
  std::unique_ptr<Canvas> mCanvas;
  ContextPointer mContext;
  GLuint mTexture = 0;
};

TEST_F(StateSaverTest, ResetGivesPlainTwoDimensionalDrawingAndAllIsRestored) {
  QUORVIN_REQUIRE_OPENGL();
  // SetEverything uses unit 1 and enums from two extensions. Where those are missing the calls
  // would raise OpenGL errors and the later comparisons would mean nothing, so the test stops
  // here.
  ASSERT_GE(COpenGLUtilities::GetGLMaxTextureUnits(), 2u);
  ASSERT_TRUE(COpenGLUtilities::HaveExtension(CString("GL_EXT_texture_rectangle")));
  ASSERT_TRUE(COpenGLUtilities::HaveExtension(CString("GL_EXT_secondary_color")));
  SetEverything();
  const GLState before = GLState::Read();
  {
    // The 1 asks for a reset on top of saving; WithoutReset... passes 0 for the contrast.
    StOpenGLUtilStateSaver saver(1, kGLSaveEverything);
    const GLState inside = GLState::Read();
    EXPECT_FALSE(inside.texture2D || inside.blend || inside.fog || inside.lighting || inside.depthTest ||
                 inside.alphaTest || inside.culling || inside.colourSum);
    EXPECT_EQ(inside.textureEnvMode, static_cast<GLfloat>(GL_MODULATE));
    EXPECT_EQ(inside.unpackRowLength, 0);
    EXPECT_EQ(inside.projection, kIdentity);
    EXPECT_EQ(inside.modelView, kIdentity);
    // One more than before means the matrix was pushed, not overwritten, so the old one is still
    // underneath.
    EXPECT_EQ(inside.projectionDepth, before.projectionDepth + 1);
    EXPECT_EQ(inside.modelViewDepth, before.modelViewDepth + 1);
    EXPECT_FALSE(inside.colourArray || inside.edgeFlagArray || inside.indexArray || inside.normalArray ||
                 inside.vertexArray);
    EXPECT_FALSE(inside.unitTexture2D || inside.unitRectangle || inside.unitCoordinateArray);
    EXPECT_EQ(inside.unitMatrix, kIdentity);
    EXPECT_EQ(inside.unitMatrixDepth, before.unitMatrixDepth + 1);
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_EQ(Integer(GL_CLIENT_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    // Left as they were: the colour and the viewport.
    EXPECT_EQ(inside.colour, before.colour);
    EXPECT_EQ(inside.viewport, before.viewport);
    ChangeEverything();
  }
  const GLState after = GLState::Read();
  EXPECT_EQ(after.colour, before.colour);
  EXPECT_EQ(after.boundTexture, before.boundTexture);
  EXPECT_TRUE(after.texture2D && after.blend && after.fog && after.lighting && after.depthTest && after.alphaTest &&
              after.culling && after.colourSum);
  EXPECT_EQ(after.textureEnvMode, static_cast<GLfloat>(GL_REPLACE));
  EXPECT_EQ(after.cullFaceMode, GL_FRONT);
  EXPECT_EQ(after.frontFace, GL_CW);
  EXPECT_EQ(after.unpackRowLength, 7);
  EXPECT_EQ(after.viewport, before.viewport);
  EXPECT_EQ(after.projection, before.projection);
  EXPECT_EQ(after.modelView, before.modelView);
  EXPECT_EQ(after.projectionDepth, before.projectionDepth);
  EXPECT_EQ(after.modelViewDepth, before.modelViewDepth);
  EXPECT_EQ(after.matrixMode, GL_TEXTURE);
  EXPECT_TRUE(after.colourArray && after.normalArray && after.vertexArray);
  EXPECT_FALSE(after.edgeFlagArray || after.indexArray);  // back off as they were
  EXPECT_TRUE(after.unitTexture2D && after.unitRectangle && after.unitCoordinateArray);
  EXPECT_EQ(after.unitMatrix, before.unitMatrix);
  EXPECT_EQ(after.unitMatrixDepth, before.unitMatrixDepth);
  // OpenGL holds an error until it is asked for, so this also covers the earlier calls, for
  // instance a pop too many, which would give GL_STACK_UNDERFLOW.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Starts from a context where these states are off. The saver switches back on what was on, but
// leaves on what was enabled inside; colour sum and the client arrays are put back in both
// directions. Code that draws under a saver must therefore disable the other capabilities itself.
TEST_F(StateSaverTest, StatesSwitchedOnInsideStayOnButColourSumAndArraysGoBack) {
  QUORVIN_REQUIRE_OPENGL();
  {
    StOpenGLUtilStateSaver saver(1, kGLSaveEverything);
    for (GLenum capability : {GL_BLEND, GL_FOG, GL_LIGHTING, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_TEXTURE_2D,
                              GL_CULL_FACE, GL_COLOR_SUM_EXT}) {
      glEnable(capability);
    }
    for (GLenum array : {GL_COLOR_ARRAY, GL_EDGE_FLAG_ARRAY, GL_NORMAL_ARRAY, GL_VERTEX_ARRAY}) {
      glEnableClientState(array);
    }
  }
  const GLState after = GLState::Read();
  EXPECT_TRUE(after.blend && after.fog && after.lighting && after.depthTest && after.alphaTest && after.texture2D &&
              after.culling);
  EXPECT_FALSE(after.colourSum);
  EXPECT_FALSE(after.colourArray || after.edgeFlagArray || after.normalArray || after.vertexArray);
}

// One row: the only flag given to the saver, and the capability expected to survive it. The NoFlag
// row has capability 0, which equals none of those tested, so everything must stay off.
struct SingleFlagCase {
  const char* name;
  std::uint32_t flag;
  GLenum capability;
};

// WithParamInterface adds just GetParam; the canvas and context come from StateSaverTest, which
// already supplies the test base class.
class StateSaverFlagTest : public StateSaverTest, public ::testing::WithParamInterface<SingleFlagCase> {};

// With reset, every capability is switched off; only the flag's own comes
// back on.
TEST_P(StateSaverFlagTest, OnlyTheFlagsStateComesBack) {
  QUORVIN_REQUIRE_OPENGL();
  const GLenum capabilities[] = {GL_BLEND, GL_FOG, GL_LIGHTING, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_CULL_FACE};
  // Needed for the Texture2D row: with texture 0 bound, its texturing would stay off.
  glBindTexture(GL_TEXTURE_2D, mTexture);
  glEnable(GL_TEXTURE_2D);
  for (GLenum capability : capabilities) glEnable(capability);
  { StOpenGLUtilStateSaver saver(1, GetParam().flag); }
  EXPECT_EQ(IsOn(GL_TEXTURE_2D), GetParam().capability == GL_TEXTURE_2D);
  for (GLenum capability : capabilities) {
    // In the Fog row, for example, fog must be on and the other five off. A failure prints the
    // capability in hex, as the OpenGL headers list it.
    EXPECT_EQ(IsOn(capability), capability == GetParam().capability) << std::hex << capability;
  }
}

const SingleFlagCase kSingleFlagCases[] = {
    {"Texture2D", kGLSaveTexture2D, GL_TEXTURE_2D}, {"Blend", kGLSaveBlend, GL_BLEND},
    {"Fog", kGLSaveFog, GL_FOG},                     {"Lighting", kGLSaveLighting, GL_LIGHTING},
    {"DepthTest", kGLSaveDepthTest, GL_DEPTH_TEST},  {"AlphaTest", kGLSaveAlphaTest, GL_ALPHA_TEST},
    {"Culling", kGLSaveCulling, GL_CULL_FACE},       {"NoFlag", 0, 0},
};

// The names end up in the test names, so they must be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Flags, StateSaverFlagTest, ::testing::ValuesIn(kSingleFlagCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StateSaverTest, WithoutResetOnlyTheTextureMatrixFlagDisablesUnitTexturing) {
  QUORVIN_REQUIRE_OPENGL();
  SetEverything();
  const GLState before = GLState::Read();
  {
    // With 0 the current values stay in force: blending stays on and the matrices are pushed with
    // their contents. GL_TEXTURE_2D is the exception, off on both units until the saver ends.
    StOpenGLUtilStateSaver saver(0, kGLSaveEverything);
    const GLState inside = GLState::Read();
    EXPECT_TRUE(inside.blend && inside.unitRectangle && inside.unitCoordinateArray);
    EXPECT_FALSE(inside.unitTexture2D || inside.texture2D);  // on every unit, the first too
    EXPECT_EQ(inside.projection, before.projection);  // pushed, not reset
    EXPECT_EQ(inside.projectionDepth, before.projectionDepth + 1);
  }
  const GLState after = GLState::Read();
  EXPECT_TRUE(after.unitTexture2D && after.texture2D);
  EXPECT_EQ(after.projectionDepth, before.projectionDepth);
  EXPECT_EQ(after.unitMatrixDepth, before.unitMatrixDepth);
}

TEST_F(StateSaverTest, TexturingWithNoTextureBoundIsNotSwitchedOnAgain) {
  QUORVIN_REQUIRE_OPENGL();
  // Texture 0 is OpenGL's default texture, which the saver treats as none bound.
  glBindTexture(GL_TEXTURE_2D, 0);
  glEnable(GL_TEXTURE_2D);
  { StOpenGLUtilStateSaver saver(1, kGLSaveTexture2D); }
  EXPECT_FALSE(IsOn(GL_TEXTURE_2D));
  // The per-unit flag brings each unit's texturing back, bound or not.
  glEnable(GL_TEXTURE_2D);
  { StOpenGLUtilStateSaver saver(1, kGLSaveTexture2D | kGLSaveUnitTexturing); }
  EXPECT_TRUE(IsOn(GL_TEXTURE_2D));
}

TEST_F(StateSaverTest, TextureMatricesOnlyWithTheUnitFlag) {
  QUORVIN_REQUIRE_OPENGL();
  SelectUnit(1);
  const GLint depth = Integer(GL_TEXTURE_STACK_DEPTH);
  SelectUnit(0);
  // Not in a block of its own, so it stays alive for the query below and is destroyed only at the
  // end of the test, after unit 0 is selected again. With kGLSaveEverything the same stack grows
  // by one.
  StOpenGLUtilStateSaver saver(1, kGLSaveTextureMatrices);
  SelectUnit(1);
  EXPECT_EQ(Integer(GL_TEXTURE_STACK_DEPTH), depth);
  SelectUnit(0);
}

TEST_F(StateSaverTest, NothingIsRestoredOnceAnotherContextIsCurrent) {
  QUORVIN_REQUIRE_OPENGL();
  glEnable(GL_BLEND);
  const GLint depth = Integer(GL_PROJECTION_STACK_DEPTH);
  COpenGLContext other;
  ASSERT_NE(other.CreateAGLContext(8, 8, 8, 8, 0, 0, 0, kOpenGLContextAccelerated, nullptr, false), nullptr);
  {
    StOpenGLUtilStateSaver saver(1, kGLSaveEverything);
    // The destructor now finds a different context from the one it saved. Restoring there would
    // pop stacks that were never pushed, so it must leave both contexts alone.
    COpenGLUtilities::SetCurrentContext(&other);
  }
  COpenGLUtilities::SetCurrentContext(mContext.get());
  // Off because the constructor's reset was never undone.
  EXPECT_FALSE(IsOn(GL_BLEND));
  EXPECT_EQ(Integer(GL_PROJECTION_STACK_DEPTH), depth + 1);  // left pushed
  // The pushed projection matrix is still on the stack, so the test pops it by hand.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
}

TEST_F(StateSaverTest, WithoutACurrentContextNothingHappens) {
  QUORVIN_REQUIRE_OPENGL();
  glEnable(GL_BLEND);
  AGLContext agl = mContext->GetAGLContext();
  COpenGLUtilities::SetCurrentContext(nullptr);
  // Blending was enabled in this context, so it has to be current again for the final query to
  // read it. A saver that acted would have reset blending to off.
  aglSetCurrentContext(agl);  // current for OpenGL, not for the library
  { StOpenGLUtilStateSaver saver(1, kGLSaveEverything); }
  EXPECT_TRUE(IsOn(GL_BLEND));
}

}  // namespace
}  // namespace gltest
