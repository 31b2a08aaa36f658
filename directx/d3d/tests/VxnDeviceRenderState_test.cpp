// Render states, lighting, fog and the material on Mesa: each state is set
// through the device and read back from the driver.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "device_state_support.h"
#include "gl_call_log.h"

namespace Vexilon {
namespace {

using d3dtest::DeviceStateTest;

class RenderStateTest : public DeviceStateTest {};

// One device runs the whole table, so GL state carries over from row to row. A new row belongs
// where the rows after it still find the state they count on.
TEST_F(RenderStateTest, StatesReachGL) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  // Selects how a row is read back: glIsEnabled style through Enabled, as integers, or as floats
  // compared with a small tolerance.
  enum Kind { kEnabled, kInteger, kFloats };
  struct Case {
    const char* name;
    D3DRENDERSTATETYPE state;
    DWORD value;
    Kind kind;
    GLenum query;
    // Holds GL enums as floats as well as real floats. Enum values are far below 2^24, so they
    // survive the conversion exactly and can be cast back to GLint. Elements a row leaves out are
    // zero.
    std::array<float, 4> expected;
  };
  // Order matters. The out-of-range rows for cull, fill and shade expect the value left by the row
  // before them, while an unknown depth function is sent as GL_NEVER. "Source blend kept" needs
  // the earlier source blend row to show that a new destination factor leaves the source alone.
  // Worked values: colour write 5 is bits 1 and 4, so red and blue; ambient 0xFF336699 gives
  // 51/255 = 0.2, 102/255 = 0.4, 153/255 = 0.6 and alpha 1.
  const Case cases[] = {
      {"z enable off", D3DRS_ZENABLE, 0, kEnabled, GL_DEPTH_TEST, {0}},
      {"z enable w-buffer", D3DRS_ZENABLE, 2, kEnabled, GL_DEPTH_TEST, {1}},
      {"z function less", D3DRS_ZFUNC, 2, kInteger, GL_DEPTH_FUNC, {GL_LESS}},
      {"z function unknown", D3DRS_ZFUNC, 42, kInteger, GL_DEPTH_FUNC, {GL_NEVER}},
      {"z write off", D3DRS_ZWRITEENABLE, 0, kInteger, GL_DEPTH_WRITEMASK, {0}},
      {"source blend", D3DRS_SRCBLEND, 5, kInteger, GL_BLEND_SRC, {GL_SRC_ALPHA}},
      {"destination blend", D3DRS_DESTBLEND, 6, kInteger, GL_BLEND_DST, {GL_ONE_MINUS_SRC_ALPHA}},
      {"source blend kept", D3DRS_DESTBLEND, 2, kInteger, GL_BLEND_SRC, {GL_SRC_ALPHA}},
      {"blending", D3DRS_ALPHABLENDENABLE, 1, kEnabled, GL_BLEND, {1}},
      {"blend op", D3DRS_BLENDOP, 3, kInteger, GL_BLEND_EQUATION, {GL_FUNC_REVERSE_SUBTRACT}},
      {"cull none", D3DRS_CULLMODE, 1, kEnabled, GL_CULL_FACE, {0}},
      {"cull clockwise", D3DRS_CULLMODE, 2, kInteger, GL_FRONT_FACE, {GL_CCW}},
      {"cull counter-clockwise", D3DRS_CULLMODE, 3, kInteger, GL_FRONT_FACE, {GL_CW}},
      {"cull on", D3DRS_CULLMODE, 3, kEnabled, GL_CULL_FACE, {1}},
      {"cull out of range", D3DRS_CULLMODE, 9, kInteger, GL_FRONT_FACE, {GL_CW}},
      {"fill wireframe", D3DRS_FILLMODE, 2, kInteger, GL_POLYGON_MODE, {GL_LINE, GL_LINE}},
      {"fill out of range", D3DRS_FILLMODE, 7, kInteger, GL_POLYGON_MODE, {GL_LINE, GL_LINE}},
      {"shade flat", D3DRS_SHADEMODE, 1, kInteger, GL_SHADE_MODEL, {GL_FLAT}},
      {"shade out of range", D3DRS_SHADEMODE, 0, kInteger, GL_SHADE_MODEL, {GL_FLAT}},
      {"colour write red and blue", D3DRS_COLORWRITEENABLE, 5, kInteger, GL_COLOR_WRITEMASK, {1, 0, 1, 0}},
      {"dither off", D3DRS_DITHERENABLE, 0, kEnabled, GL_DITHER, {0}},
      {"edge antialias", D3DRS_EDGEANTIALIAS, 1, kEnabled, GL_LINE_SMOOTH, {1}},
      {"z bias 4 factor", D3DRS_ZBIAS, 4, kFloats, GL_POLYGON_OFFSET_FACTOR, {4}},
      {"z bias 4 units", D3DRS_ZBIAS, 4, kFloats, GL_POLYGON_OFFSET_UNITS, {4}},
      {"z bias 4 on", D3DRS_ZBIAS, 4, kEnabled, GL_POLYGON_OFFSET_FILL, {1}},
      {"z bias 0 off", D3DRS_ZBIAS, 0, kEnabled, GL_POLYGON_OFFSET_FILL, {0}},
      {"stencil write mask", D3DRS_STENCILWRITEMASK, 0x0F, kInteger, GL_STENCIL_WRITEMASK, {0x0F}},
      {"stencil fail replace", D3DRS_STENCILFAIL, 3, kInteger, GL_STENCIL_FAIL, {GL_REPLACE}},
      {"stencil pass invert", D3DRS_STENCILPASS, 6, kInteger, GL_STENCIL_PASS_DEPTH_PASS, {GL_INVERT}},
      {"ambient", D3DRS_AMBIENT, 0xFF336699, kFloats, GL_LIGHT_MODEL_AMBIENT, {0.2f, 0.4f, 0.6f, 1}},
      {"local viewer off", D3DRS_LOCALVIEWER, 0, kInteger, GL_LIGHT_MODEL_LOCAL_VIEWER, {0}},
      {"normalize off", D3DRS_NORMALIZENORMALS, 0, kEnabled, GL_NORMALIZE, {0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(device.SetRenderState(c.state, c.value), D3D_OK) << c.name;
    switch (c.kind) {
      case kEnabled: EXPECT_EQ(Enabled(c.query), c.expected[0] != 0) << c.name; break;
      case kInteger: {
        // Four elements, because GL writes as many values as the state has, up to four for the
        // colour mask. A query that GL rejects leaves the -1 in place, which no row expects.
        GLint values[4] = {-1, -1, -1, -1};
        glGetIntegerv(c.query, values);
        // The colour mask has four values and the polygon mode one each for front and back.
        // Everything else queried as an integer has a single value.
        const int count = c.query == GL_COLOR_WRITEMASK ? 4 : c.query == GL_POLYGON_MODE ? 2 : 1;
        for (int index = 0; index < count; ++index)
          EXPECT_EQ(values[index], GLint(c.expected[index])) << c.name << " [" << index << "]";
        break;
      }
      case kFloats: {
        const auto values = Floats(c.query);
        const int count = c.query == GL_LIGHT_MODEL_AMBIENT ? 4 : 1;
        for (int index = 0; index < count; ++index)
          EXPECT_NEAR(values[index], c.expected[index], 1e-6) << c.name << " [" << index << "]";
        break;
      }
    }
  }
  // Errors stick in GL until they are read, so one check after the loop covers every row, though
  // it cannot tell which row raised the error.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// No state is set here before reading, so these values show that creating the device pushes its
// defaults to GL and does not merely cache them.
TEST_F(RenderStateTest, DefaultsAreInGLAfterCreation) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  EXPECT_TRUE(Enabled(GL_DEPTH_TEST));
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LEQUAL);
  EXPECT_TRUE(Enabled(GL_CULL_FACE));
  EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CW);
  EXPECT_EQ(Integer(GL_BLEND_SRC), GL_ONE);
  EXPECT_EQ(Integer(GL_BLEND_DST), GL_ZERO);
  EXPECT_TRUE(Enabled(GL_NORMALIZE));
  EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_ALWAYS);
  DWORD value = 0;
  EXPECT_EQ(device.GetRenderState(D3DRS_FOGEND, &value), D3D_OK);
  // Float states travel as the raw bits of the float in a DWORD, so 1.0f is stored as 0x3F800000
  // and has to be cast back bit by bit, not converted.
  EXPECT_EQ(std::bit_cast<float>(value), 1.0f);
  EXPECT_EQ(device.GetRenderState(D3DRS_TEXTUREFACTOR, &value), D3D_OK);
  EXPECT_EQ(value, 0u);
}

// Alpha and stencil settings reach GL only while their test is enabled. Enabling the test must
// therefore send everything that was cached before it.
TEST_F(RenderStateTest, DependentStatesUseTheCachedValues) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  // Alpha reference and function wait in the cache while alpha testing is off.
  device.SetRenderState(D3DRS_ALPHAREF, 0x80);
  device.SetRenderState(D3DRS_ALPHAFUNC, 7);
  EXPECT_FALSE(Enabled(GL_ALPHA_TEST));
  // The cached function 7 would be GL_GEQUAL. GL still has GL_ALWAYS because the alpha test is
  // off.
  EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
  device.SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  EXPECT_TRUE(Enabled(GL_ALPHA_TEST));
  EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), GL_GEQUAL);
  EXPECT_NEAR(Floats<1>(GL_ALPHA_TEST_REF)[0], 128 / 255.0f, 1e-6);
  // With the test already on, a new reference goes straight to GL without another enable. The
  // function 7 has to be taken from the cache, as GL sets function and reference in one call.
  device.SetRenderState(D3DRS_ALPHAREF, 0x40);
  EXPECT_NEAR(Floats<1>(GL_ALPHA_TEST_REF)[0], 64 / 255.0f, 1e-6);
  // Stencil function, reference and mask likewise.
  device.SetRenderState(D3DRS_STENCILFUNC, 3);
  device.SetRenderState(D3DRS_STENCILREF, 5);
  device.SetRenderState(D3DRS_STENCILMASK, 0x7);
  // GL takes stencil function, reference and mask in a single call, so none of the three may show
  // before the enable below sends them together.
  EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_ALWAYS);
  device.SetRenderState(D3DRS_STENCILENABLE, 1);
  EXPECT_TRUE(Enabled(GL_STENCIL_TEST));
  EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_EQUAL);
  EXPECT_EQ(Integer(GL_STENCIL_REF), 5);
  EXPECT_EQ(Integer(GL_STENCIL_VALUE_MASK), 7);
}

TEST_F(RenderStateTest, AnswersAndTheCache) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  DWORD value = 0;
  // Accepted with D3D_OK but not stored: reading it back still gives 1.
  EXPECT_EQ(device.SetRenderState(D3DRS_COLORVERTEX, 0), D3D_OK);
  device.GetRenderState(D3DRS_COLORVERTEX, &value);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(device.SetRenderState(D3DRS_WRAP1, 3), D3D_OK);
  // The refusal concerns only the return value. The 5 is stored all the same, as the read further
  // down shows, and WRAP1 keeps its 3.
  EXPECT_EQ(device.SetRenderState(D3DRS_WRAP0, 5), D3DERR_CONFLICTINGRENDERSTATE);
  // By now the cache already holds 5, so the check for repeated values must not turn the answer
  // into D3D_OK.
  EXPECT_EQ(device.SetRenderState(D3DRS_WRAP0, 5), D3DERR_CONFLICTINGRENDERSTATE);  // also when repeated
  device.GetRenderState(D3DRS_WRAP1, &value);
  EXPECT_EQ(value, 3u);
  device.GetRenderState(D3DRS_WRAP0, &value);
  EXPECT_EQ(value, 5u);
  // A state number outside the known range must be turned away before any GL call is made.
  gllog::Start();
  EXPECT_EQ(device.SetRenderState(300, 1), D3DERR_CONFLICTINGRENDERSTATE);
  EXPECT_TRUE(gllog::Stop().empty());
  // 77 is a marker: both refused reads below must leave the caller's variable untouched.
  value = 77;
  EXPECT_EQ(device.GetRenderState(300, &value), D3DERR_INVALIDCALL);
  EXPECT_EQ(device.GetRenderState(256, &value), D3DERR_INVALIDCALL);
  EXPECT_EQ(value, 77u);
  EXPECT_EQ(device.GetRenderState(D3DRS_ZENABLE, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(RenderStateTest, ARepeatedStateSendsNothing) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  device.SetRenderState(D3DRS_ZFUNC, 2);
  // Logging starts after the first call, so only the repetition is recorded.
  gllog::Start();
  device.SetRenderState(D3DRS_ZFUNC, 2);
  // This state was never set in this test. It counts as a repetition because the cache starts out
  // holding the defaults.
  device.SetRenderState(D3DRS_CULLMODE, 3);  // the default
  EXPECT_TRUE(gllog::Stop().empty());
  gllog::Start();
  device.SetRenderState(D3DRS_ZFUNC, 3);
  // The exact list also shows that changing one state sends no unrelated ones along.
  EXPECT_EQ(gllog::Stop(), std::vector<std::string>{"glDepthFunc"});
}

class RenderStateWithoutMultitexture : public DeviceStateTest {};

TEST_F(RenderStateWithoutMultitexture, TheCacheStillAnswersWhatWasSet) {
  QUORVIN_REQUIRE_OPENGL();
  // Has to come before MakeDevice, so that the device is created with the extension switched off.
  d3dtest::TestRegistry::SetConfigFlag("GL_ARB_multitexture", false);
  VxnDirect3DDevice8& device = MakeDevice();
  // Set behind the device's back to a value that is neither the default GL_LEQUAL nor the GL_LESS
  // that state value 2 stands for. Any depth function sent by the device would overwrite it and
  // show up at the end.
  glDepthFunc(GL_GREATER);
  EXPECT_EQ(device.SetRenderState(D3DRS_ZFUNC, 2), D3D_OK);
  DWORD value = 0;
  device.GetRenderState(D3DRS_ZFUNC, &value);
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_GREATER);  // nothing was sent
}

class FogTest : public DeviceStateTest {
 protected:
  // Passes the bits of the float unchanged, as fog start, end and density expect. It works on
  // mDevice, so the test must have made its device first.
  void SetFloat(D3DRENDERSTATETYPE state, float value) {
    mDevice->SetRenderState(state, std::bit_cast<DWORD>(value));
  }
};

TEST_F(FogTest, ModesReachGL) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  // The per-vertex row needs GL_FOG_COORDINATE as the source, which exists only with this
  // extension.
  ASSERT_TRUE(device.GetExtensions().fogCoord);
  struct Case {
    const char* name;
    DWORD table, vertex;
    GLint mode, source;
  };
  // A non-zero vertex mode wins over the table mode, as table 2 with vertex 1 gives GL_EXP. With
  // both zero, fog comes from the fog coordinates with a linear mode. The last row follows that
  // one to prove that the source goes back to depth.
  const Case cases[] = {
      {"table linear", 3, 0, GL_LINEAR, GL_FRAGMENT_DEPTH},
      {"table exp", 1, 0, GL_EXP, GL_FRAGMENT_DEPTH},
      {"table exp2", 2, 0, GL_EXP2, GL_FRAGMENT_DEPTH},
      {"vertex linear", 0, 3, GL_LINEAR, GL_FRAGMENT_DEPTH},
      {"vertex exp over table exp2", 2, 1, GL_EXP, GL_FRAGMENT_DEPTH},
      {"per-vertex fog", 0, 0, GL_LINEAR, GL_FOG_COORDINATE},
      {"depth again after per-vertex fog", 0, 2, GL_EXP2, GL_FRAGMENT_DEPTH},
  };
  device.SetRenderState(D3DRS_FOGENABLE, 1);
  device.SetRenderState(D3DRS_FOGCOLOR, 0x00FF8000);
  for (const Case& c : cases) {
    device.SetRenderState(D3DRS_FOGTABLEMODE, c.table);
    device.SetRenderState(D3DRS_FOGVERTEXMODE, c.vertex);
    // Fog states are collected and sent together here, so GL can only be compared after this call.
    device.GLFinaliseFogState();
    EXPECT_TRUE(Enabled(GL_FOG)) << c.name;
    EXPECT_EQ(Integer(GL_FOG_MODE), c.mode) << c.name;
    EXPECT_EQ(Integer(GL_FOG_COORD_SRC), c.source) << c.name;
  }
  // Element 1 is green: 0x80 in 0x00FF8000, so 128/255.
  EXPECT_NEAR(Floats(GL_FOG_COLOR)[1], 128 / 255.0f, 1e-6);
  device.SetRenderState(D3DRS_FOGENABLE, 0);
  device.GLFinaliseFogState();
  EXPECT_FALSE(Enabled(GL_FOG));
}

// Linear fog divides by end minus start, so equal limits would divide by zero. The end sent to GL
// is raised to the next float above 5, about 5.0000005, while the start stays exact.
TEST_F(FogTest, EqualLinearLimitsEndOneFloatAboveTheStart) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  device.SetRenderState(D3DRS_FOGENABLE, 1);
  device.SetRenderState(D3DRS_FOGTABLEMODE, 3);
  SetFloat(D3DRS_FOGSTART, 5.0f);
  SetFloat(D3DRS_FOGEND, 5.0f);
  SetFloat(D3DRS_FOGDENSITY, 0.25f);
  device.GLFinaliseFogState();
  EXPECT_EQ(Floats<1>(GL_FOG_START)[0], 5.0f);
  EXPECT_EQ(Floats<1>(GL_FOG_END)[0], std::nextafter(5.0f, std::numeric_limits<float>::infinity()));
  EXPECT_EQ(Floats<1>(GL_FOG_DENSITY)[0], 0.25f);
  // The same start again leaves fog clean: the next draw sends nothing.
  SetFloat(D3DRS_FOGSTART, 5.0f);
  gllog::Start();
  device.GLFinaliseFogState();
  EXPECT_TRUE(gllog::Stop().empty());
  // Once the limits differ, the end in GL is exactly 5 again. The raised value must therefore go
  // only to GL and never replace the end in the cache.
  SetFloat(D3DRS_FOGSTART, 2.0f);
  device.GLFinaliseFogState();
  EXPECT_EQ(Floats<1>(GL_FOG_START)[0], 2.0f);
  EXPECT_EQ(Floats<1>(GL_FOG_END)[0], 5.0f);
}

// The conversion happens in place: the four specular bytes of a vertex are overwritten by one
// float. Alpha 255 becomes 0.0, no fog, and alpha 0 becomes 1.0, so the scale runs the opposite
// way to the alpha.
TEST_F(FogTest, SpecularAlphaBecomesFogCoordinates) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  struct Vertex {
    float x, y, z;
    uint8_t specular[4];
  };
  Vertex vertices[3] = {{0, 0, 0, {1, 2, 3, 255}}, {0, 0, 0, {1, 2, 3, 0}}, {0, 0, 0, {1, 2, 3, 51}}};
  const bool convert[3] = {true, true, false};
  // One flag per vertex says whether to convert it. The pointer addresses the first specular
  // colour and the stride of a whole vertex leads to the next, which leaves the positions between
  // them alone.
  device.EnableFogVA(3, convert, &vertices[0].specular, sizeof(Vertex));
  float fog[3];
  // Copied out with memcpy because the bytes are declared as uint8_t, and reading them through a
  // float pointer would break the aliasing rules.
  for (int index = 0; index < 3; ++index) std::memcpy(&fog[index], vertices[index].specular, 4);
  EXPECT_EQ(fog[0], 0.0f);
  EXPECT_EQ(fog[1], 1.0f);
  EXPECT_EQ(vertices[2].specular[3], 51);  // not asked for
  EXPECT_TRUE(Enabled(GL_FOG_COORD_ARRAY));
  device.DisableFogVA();
  EXPECT_FALSE(Enabled(GL_FOG_COORD_ARRAY));
}

class LightTest : public DeviceStateTest {
 protected:
  // GL fills in as many floats as the name has: one for an attenuation or cutoff, three for a spot
  // direction, four for a colour or position. The rest stay zero. Positions come back in eye
  // space.
  std::array<float, 4> LightValue(unsigned index, GLenum name) {
    std::array<float, 4> values{};
    glGetLightfv(GL_LIGHT0 + index, name, values.data());
    return values;
  }
};

TEST_F(LightTest, LightTypesBecomeGLLights) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  D3DLIGHT8 point{};
  point.Type = D3DLIGHT_POINT;
  point.Diffuse = {1, 0.5f, 0.25f, 1};
  point.Position = {1, 2, 3};
  point.Attenuation0 = 0.5f;
  point.Attenuation1 = 0.25f;
  point.Attenuation2 = 0.125f;
  // Copied after the point light is filled in, so the spot shares its colours, position and
  // attenuation.
  D3DLIGHT8 spot = point;
  spot.Type = D3DLIGHT_SPOT;
  spot.Direction = {0, -1, 0};
  spot.Phi = 1.0f;
  D3DLIGHT8 directional{};
  directional.Type = D3DLIGHT_DIRECTIONAL;
  directional.Direction = {0, 0, 1};
  directional.Specular = {0.5f, 0.5f, 0.5f, 1};
  ASSERT_EQ(device.SetLight(0, &point), D3D_OK);
  ASSERT_EQ(device.SetLight(1, &spot), D3D_OK);
  ASSERT_EQ(device.SetLight(2, &directional), D3D_OK);
  for (DWORD index = 0; index < 3; ++index) device.LightEnable(index, TRUE);
  // Lights are sent here, not in SetLight or LightEnable. The format has normals and no vertex
  // colours, which keeps lighting on.
  device.GLFinaliseLightState(D3DFVF_XYZ | D3DFVF_NORMAL);
  EXPECT_TRUE(Enabled(GL_LIGHTING));
  EXPECT_EQ(LightValue(0, GL_POSITION), (std::array<float, 4>{1, 2, 3, 1}));
  EXPECT_EQ(LightValue(0, GL_DIFFUSE), (std::array<float, 4>{1, 0.5f, 0.25f, 1}));
  EXPECT_EQ(LightValue(0, GL_CONSTANT_ATTENUATION)[0], 0.5f);
  EXPECT_EQ(LightValue(0, GL_LINEAR_ATTENUATION)[0], 0.25f);
  EXPECT_EQ(LightValue(0, GL_QUADRATIC_ATTENUATION)[0], 0.125f);
  // 180 is GL's special value for a light without a cone.
  EXPECT_EQ(LightValue(0, GL_SPOT_CUTOFF)[0], 180.0f);
  // Phi is the full cone angle in radians, GL's cutoff half of it in degrees: 1.0 / 2 * 180 / pi =
  // 28.6479.
  EXPECT_NEAR(LightValue(1, GL_SPOT_CUTOFF)[0], 28.647888f, 1e-4);
  EXPECT_EQ(LightValue(1, GL_SPOT_DIRECTION)[1], -1.0f);
  // GL wants the vector towards the light, so the direction {0, 0, 1} is negated. The w of 0 marks
  // it as directional, where the point light above has 1.
  EXPECT_EQ(LightValue(2, GL_POSITION), (std::array<float, 4>{0, 0, -1, 0}));
  EXPECT_EQ(LightValue(2, GL_SPECULAR)[0], 0.5f);
  for (unsigned index = 0; index < 3; ++index) EXPECT_TRUE(Enabled(GL_LIGHT0 + index)) << index;
}

TEST_F(LightTest, PositionsAreInWorldSpaceAndANullViewIsTheIdentity) {
  QUORVIN_REQUIRE_OPENGL();
  // A static switch shared by all devices, so it is set before this device is made and put back at
  // the end for the tests that follow.
  VxnDirect3DDevice::SetUseCorrectTransformationsForTesting(true);
  VxnDirect3DDevice8& device = MakeDevice();
  EXPECT_FALSE(device.ModelViewDirty());
  D3DMATRIX moved = kIdentityMatrix;
  moved.m[3][0] = 10;  // translation in row 3
  EXPECT_EQ(device.SetTransform(D3DTS_WORLD1, &moved), D3D_OK);
  EXPECT_FALSE(device.ModelViewDirty());  // the extra world matrices are ignored
  device.SetTransform(D3DTS_VIEW, &moved);
  EXPECT_TRUE(device.ModelViewDirty());
  D3DLIGHT8 point{};
  point.Type = D3DLIGHT_POINT;
  point.Position = {1, 2, 3};
  device.SetLight(0, &point);
  device.LightEnable(0, TRUE);
  device.GLFinaliseLightState(D3DFVF_XYZ);
  // GL multiplies a position by the model view matrix at the moment it is sent. The view moves x
  // by 10, so 1 becomes 11.
  EXPECT_EQ(LightValue(0, GL_POSITION), (std::array<float, 4>{11, 2, 3, 1}));
  // GL keeps the transformed 11 until the position is sent again. The light and the lighting
  // switch are therefore set once more before the second finalise, which then runs under the
  // identity view.
  device.SetTransform(D3DTS_VIEW, nullptr);
  device.LightEnable(0, TRUE);
  device.SetLight(0, &point);
  device.SetRenderState(D3DRS_LIGHTING, 0);
  device.SetRenderState(D3DRS_LIGHTING, 1);
  device.GLFinaliseLightState(D3DFVF_XYZ);
  EXPECT_EQ(LightValue(0, GL_POSITION), (std::array<float, 4>{1, 2, 3, 1}));
  VxnDirect3DDevice::SetUseCorrectTransformationsForTesting(false);
}

// With the view in the projection, GL lights the vertices in world space:
// the light stays where it is in the world whatever the view.
TEST_F(LightTest, WithTheViewInTheProjectionLightsStayInWorldSpace) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice::SetUseCorrectTransformationsForTesting(false);
  VxnDirect3DDevice8& device = MakeDevice();
  // The same shift by 10 as in the test above, where x became 11. Here it must stay 1, because the
  // view is not in the model view matrix when the light is sent.
  D3DMATRIX moved = kIdentityMatrix;
  moved.m[3][0] = 10;
  device.SetTransform(D3DTS_VIEW, &moved);
  D3DLIGHT8 point{};
  point.Type = D3DLIGHT_POINT;
  point.Position = {1, 2, 3};
  device.SetLight(0, &point);
  device.LightEnable(0, TRUE);
  device.GLFinaliseLightState(D3DFVF_XYZ);
  EXPECT_EQ(LightValue(0, GL_POSITION), (std::array<float, 4>{1, 2, 3, 1}));
}

TEST_F(LightTest, EnablingAFreshLightMakesAWhiteDirectionalLight) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  EXPECT_EQ(device.ChangedLightsMask(), 0u);
  // No SetLight came before, so enabling the light has to create it. The defaults seen below are
  // direction {0, 0, 1}, sent negated, and a white diffuse colour with alpha 0.
  ASSERT_EQ(device.LightEnable(0, TRUE), D3D_OK);
  // The mask has one bit per light, and light 0 is bit 0.
  EXPECT_EQ(device.ChangedLightsMask(), 1u);
  device.GLFinaliseLightState(D3DFVF_XYZ);
  EXPECT_EQ(LightValue(0, GL_POSITION), (std::array<float, 4>{0, 0, -1, 0}));
  EXPECT_EQ(LightValue(0, GL_DIFFUSE), (std::array<float, 4>{1, 1, 1, 0}));
  EXPECT_TRUE(Enabled(GL_LIGHT0));
  // Switching it off reaches GL and clears its bit; a second switch-off
  // is no change.
  device.LightEnable(0, FALSE);
  device.GLFinaliseLightState(D3DFVF_XYZ);
  EXPECT_FALSE(Enabled(GL_LIGHT0));
  EXPECT_EQ(device.ChangedLightsMask(), 0u);
  // The light is already off and GL knows it, so the bit must not be raised again.
  device.LightEnable(0, FALSE);
  EXPECT_EQ(device.ChangedLightsMask(), 0u);
}

TEST_F(LightTest, EightLightsAndTheIndexPastThem) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  // The loops below rely on exactly eight lights, which makes index 8 the first invalid one.
  ASSERT_EQ(Integer(GL_MAX_LIGHTS), 8);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {0, 1, 0};
  for (DWORD index = 0; index < 8; ++index) {
    ASSERT_EQ(device.SetLight(index, &light), D3D_OK);
    ASSERT_EQ(device.LightEnable(index, TRUE), D3D_OK);
  }
  EXPECT_EQ(device.SetLight(8, &light), kResultInvalidArgument);
  EXPECT_EQ(device.LightEnable(8, TRUE), kResultInvalidArgument);
  // A null light on a valid index gets a different error from an index that is too high.
  EXPECT_EQ(device.SetLight(0, nullptr), D3DERR_INVALIDCALL);
  device.GLFinaliseLightState(D3DFVF_XYZ | D3DFVF_NORMAL);
  for (unsigned index = 0; index < 8; ++index) EXPECT_TRUE(Enabled(GL_LIGHT0 + index)) << index;
}

TEST_F(LightTest, VertexColoursDrawUnlitAndTheNextPlainDrawIsLitAgain) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  device.LightEnable(0, TRUE);
  // Vertex colours without normals turn lighting off in GL, although the render state still has it
  // on.
  device.GLFinaliseLightState(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  EXPECT_FALSE(Enabled(GL_LIGHTING));
  // Only the vertex format differs from the call before; no state was set in between. The format
  // has to be looked at on every call, even when no light has changed.
  device.GLFinaliseLightState(D3DFVF_XYZ | D3DFVF_NORMAL);
  EXPECT_TRUE(Enabled(GL_LIGHTING));
  device.SetRenderState(D3DRS_LIGHTING, 0);
  device.GLFinaliseLightState(D3DFVF_XYZ | D3DFVF_NORMAL);
  EXPECT_FALSE(Enabled(GL_LIGHTING));
}

class MaterialTest : public DeviceStateTest {};

TEST_F(MaterialTest, ColoursAndShininessAreSentOnlyWhenTheyChange) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  // Starting from GL's own default material leaves just the two fields changed below to be sent,
  // hence exactly two calls in the log.
  D3DMATERIAL8 material = kGLDefaultMaterial;
  material.Diffuse = {0.5f, 0.25f, 1, 1};
  material.Power = 11;
  gllog::Start();
  ASSERT_EQ(device.SetMaterial(&material), D3D_OK);
  EXPECT_EQ(gllog::Stop(), (std::vector<std::string>{"glMaterialfv", "glMateriali"}));
  std::array<float, 4> diffuse{};
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse.data());
  EXPECT_EQ(diffuse, (std::array<float, 4>{0.5f, 0.25f, 1, 1}));
  GLint shininess = 0;
  glGetMaterialiv(GL_BACK, GL_SHININESS, &shininess);
  // A Power of 11 arrives as the integer shininess 6, so it is scaled on the way. Reading the back
  // face here and the front face above shows that both are set.
  EXPECT_EQ(shininess, 6);
  gllog::Start();
  device.SetMaterial(&material);
  EXPECT_TRUE(gllog::Stop().empty());
  // Null sends the whole material again.
  gllog::Start();
  device.SetMaterial(nullptr);
  // Four colours and the shininess, one call each, sent even though nothing has changed.
  EXPECT_EQ(gllog::Stop().size(), 5u);
}

// Specular highlights switched off and on around a pass show the
// material's own specular again, and setting the same material again
// finds GL as the cache says.
TEST_F(MaterialTest, TheSpecularSwitchShowsTheMaterialsOwnSpecular) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  const auto specularInGL = [] {
    std::array<float, 4> colour{};
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, colour.data());
    return colour;
  };
  const std::array<float, 4> none{0, 0, 0, 1}, dim{0.25f, 0.25f, 0.25f, 1}, bright{0.75f, 0.5f, 0.25f, 1};
  D3DMATERIAL8 material = kGLDefaultMaterial;
  material.Specular = {0.25f, 0.25f, 0.25f, 1};
  struct Step {
    const char* name;
    std::function<void()> action;
    std::array<float, 4> specular;
  };
  // The steps form one sequence, and each expects the state the previous ones left behind. The
  // first shows that the switch starts off. While it is off GL holds black, yet the material's own
  // specular must be remembered so that switching on can restore it. The null material at the end
  // has to send the remembered specular, not black.
  const Step steps[] = {
      {"material while off", [&] { device.SetMaterial(&material); }, none},
      {"switched on", [&] { device.SetRenderState(D3DRS_SPECULARENABLE, TRUE); }, dim},
      {"switched off", [&] { device.SetRenderState(D3DRS_SPECULARENABLE, FALSE); }, none},
      {"on again", [&] { device.SetRenderState(D3DRS_SPECULARENABLE, TRUE); }, dim},
      {"same material", [&] { device.SetMaterial(&material); }, dim},
      {"on once more", [&] { device.SetRenderState(D3DRS_SPECULARENABLE, TRUE); }, dim},
      {"off", [&] { device.SetRenderState(D3DRS_SPECULARENABLE, FALSE); }, none},
      {"new material while off",
       [&] {
         // Changes the same object that was passed before, so the device has to compare the
         // contents with its own copy. Comparing addresses would miss this change.
         material.Specular = {0.75f, 0.5f, 0.25f, 1};
         device.SetMaterial(&material);
       },
       none},
      {"on with the new one", [&] { device.SetRenderState(D3DRS_SPECULARENABLE, TRUE); }, bright},
      {"resent after a context change", [&] { device.SetMaterial(nullptr); }, bright},
  };
  for (const Step& step : steps) {
    step.action();
    EXPECT_EQ(specularInGL(), step.specular) << step.name;
  }
}

class ViewportTest : public DeviceStateTest {};

TEST_F(ViewportTest, TheSameViewportIsNotSentTwice) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice(64, 64);
  D3DVIEWPORT8 viewPort{8, 4, 32, 16, 0, 1};
  gllog::Start();
  device.SetViewport(&viewPort);
  EXPECT_FALSE(gllog::Stop().empty());
  EXPECT_EQ(Integer(GL_VIEWPORT), 8);
  gllog::Start();
  device.SetViewport(&viewPort);
  EXPECT_TRUE(gllog::Stop().empty());
  // Only the depth range differs, and that alone must count as a new viewport.
  viewPort.MaxZ = 0.5f;
  device.SetViewport(&viewPort);
  EXPECT_EQ(Floats<2>(GL_DEPTH_RANGE)[1], 0.5f);
  D3DVIEWPORT8 read{};
  EXPECT_EQ(device.GetViewport(&read), D3D_OK);
  EXPECT_EQ(read.Height, 16u);
  // Unlike GetRenderState, a null pointer is answered with D3D_OK here.
  EXPECT_EQ(device.GetViewport(nullptr), D3D_OK);
}

class PaletteTest : public DeviceStateTest {};

TEST_F(PaletteTest, SlotsSerialsAndEntries) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  std::array<PALETTEENTRY, 256> entries{};
  entries[7] = PALETTEENTRY{0x10, 0x20, 0x30, 0xFF};
  // Filling slot 3 first grows the list to four. Slots 0 to 2 exist but stay empty, with serial 0
  // and no palette.
  ASSERT_EQ(device.SetPaletteEntries(3, entries.data()), D3D_OK);
  EXPECT_EQ(device.PaletteCount(), 4u);
  for (UINT empty = 0; empty < 3; ++empty) {
    EXPECT_EQ(device.PaletteSerial(empty), 0u);
    EXPECT_EQ(device.Palette(empty), nullptr);
  }
  EXPECT_EQ(device.PaletteSerial(3), 1u);
  // Packed with red 0x10 above green 0x20 above blue 0x30, and 0xFF in the top byte.
  EXPECT_EQ(device.Palette(3)[7], 0xFF102030u);
  // The same entries still get a new serial, as contents are not compared. The counter is shared
  // by all slots, so slot 1 gets 3 below rather than 1, and a serial never stands for two
  // different uploads.
  device.SetPaletteEntries(3, entries.data());
  EXPECT_EQ(device.PaletteSerial(3), 2u);
  device.SetPaletteEntries(1, entries.data());
  EXPECT_EQ(device.PaletteSerial(1), 3u);
  // Refused before the list grows: the count below is still four.
  EXPECT_EQ(device.SetPaletteEntries(0x10000, entries.data()), D3DERR_INVALIDCALL);
  EXPECT_EQ(device.SetPaletteEntries(0, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device.PaletteCount(), 4u);
  // A slot that was never filled can still be selected.
  EXPECT_EQ(device.SetCurrentTexturePalette(900), D3D_OK);
}

}  // namespace
}  // namespace Vexilon

namespace Vexilon {
namespace {

class FogWithoutFogCoordinates : public FogTest {};

// Replaces fog coordinates by a 256-texel 1D texture. Each texel has the fog colour, and its alpha
// rises with its position, so a lookup yields both the colour and how much of it to mix in.
TEST_F(FogWithoutFogCoordinates, PerVertexFogGoesThroughAFogTextureOnUnitOne) {
  QUORVIN_REQUIRE_OPENGL();
  d3dtest::TestRegistry::SetConfigFlag("GL_EXT_fog_coord", false);
  VxnDirect3DDevice8& device = MakeDevice();
  ASSERT_FALSE(device.GetExtensions().fogCoord);
  device.SetRenderState(D3DRS_FOGENABLE, 1);
  device.SetRenderState(D3DRS_FOGCOLOR, 0x00FF8040);
  device.GLFinaliseFogState();
  EXPECT_FALSE(Enabled(GL_FOG));  // no fog mode and no fog coordinates
  const GLuint texture = device.GetFogTexture();
  ASSERT_NE(texture, 0u);
  glBindTexture(GL_TEXTURE_1D, texture);
  std::array<uint8_t, 256 * 4> texels{};
  glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  // Texel 10 starts at byte 40. Its colour is the 0xFF, 0x80, 0x40 of the fog colour, and its
  // alpha is its own index, 10.
  EXPECT_EQ(texels[10 * 4 + 0], 0xFF);
  EXPECT_EQ(texels[10 * 4 + 1], 0x80);
  EXPECT_EQ(texels[10 * 4 + 2], 0x40);
  EXPECT_EQ(texels[10 * 4 + 3], 10);
  // The same colour keeps the texture.
  device.SetRenderState(D3DRS_FOGDENSITY, std::bit_cast<DWORD>(0.5f));
  // The density makes the fog state dirty, so this call does work, but the texture depends only on
  // the colour and must not be made again.
  device.GLFinaliseFogState();
  EXPECT_EQ(device.GetFogTexture(), texture);
  float fog[2] = {0, 0};
  device.EnableFogVA(2, nullptr, fog, sizeof(float));
  // Interpolation mixes its first two sources by the third. Here the third is the alpha of the fog
  // texture, so the ramp decides the share of fog.
  EXPECT_EQ(UnitEnvironment(1, GL_COMBINE_RGB_ARB), GL_INTERPOLATE_ARB);
  EXPECT_EQ(UnitEnvironment(1, GL_SOURCE2_RGB_ARB), GL_TEXTURE);
  EXPECT_EQ(UnitEnvironment(1, GL_OPERAND2_RGB_ARB), GL_SRC_ALPHA);
  // Unit 1 was set up in between. Unit 0 must be active again, or later texture calls would land
  // on the fog unit.
  EXPECT_EQ(device.GetActiveTextureUnit(), 0u);
  device.DisableFogVA();
  // Switched directly in GL, without telling the device, so unit 0 has to be restored by hand
  // before the device is used again.
  glActiveTextureARB(GL_TEXTURE1_ARB);
  EXPECT_FALSE(Enabled(GL_TEXTURE_1D));
  glActiveTextureARB(GL_TEXTURE0_ARB);
  // A null colour deletes the texture in GL and also resets the stored name to 0, so no stale name
  // is left to bind.
  device.UpdateFogTexture(nullptr);
  EXPECT_EQ(device.GetFogTexture(), 0u);
  EXPECT_FALSE(glIsTexture(texture));
}

}  // namespace
}  // namespace Vexilon
