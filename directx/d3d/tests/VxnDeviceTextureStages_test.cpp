// Texture stages on Mesa: bindings, the stage cascade, combiners, filters,
// wrap modes, LOD bias and texture matrices read back from the driver.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "VxnDirect3DTexture8.h"
#include "device_state_support.h"

namespace Vexilon {
namespace {

// The texture finaliser as a draw of vertices of the format runs it.
void FinaliseTextures(VxnDirect3DDevice8& device, DWORD fvf) {
  // The vertex format is the one field filled in, so the finaliser sees which vertex components
  // the draw would carry without anything being drawn.
  D3DPrimitive primitive;
  primitive.fvf = fvf;
  device.GLFinaliseTextureState(&primitive);
}

// XYZ (0x002), normal (0x010) and one texture set (0x100) make 0x112. There is no diffuse colour
// in it, which is why the white-texture test builds a format of its own.
constexpr DWORD kPlainVertices = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// Textures made through NewTexture belong to the fixture, so a test binds them and leaves the
// releasing to TearDown.
class TextureStageTest : public d3dtest::DeviceStateTest {
 protected:
  void TearDown() override {
    // The test's references go before the base class tears its own state down, because a bound
    // texture in turn holds the device.
    for (IDirect3DTexture8* texture : mTextures) texture->Release();
    DeviceStateTest::TearDown();
  }
  // A level count of 0 asks Direct3D for the full mip chain: 8×8 then gives 8, 4, 2 and 1, four
  // levels. The check is an EXPECT because an ASSERT cannot return from a function with a result.
  // The caller must not release the texture itself, as mTextures keeps its reference.
  IDirect3DTexture8* NewTexture(UINT width, UINT height, UINT levels = 1) {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(mDevice->CreateTexture(width, height, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    mTextures.push_back(texture);
    return texture;
  }
  // The states are set in the order listed and each must be accepted, so refusals are tested with
  // direct calls to SetTextureStageState instead. Nothing is read back here: a test runs
  // FinaliseTextures before it asks the driver.
  void SetStage(DWORD stage, std::initializer_list<std::pair<D3DTEXTURESTAGESTATETYPE, DWORD>> states) {
    for (const auto& [type, value] : states) EXPECT_EQ(mDevice->SetTextureStageState(stage, type, value), D3D_OK);
  }
  // Reads from the texture bound to target on the active unit, so it must follow the
  // FinaliseTextures call whose result it checks. A failed query leaves value alone, and -1 then
  // matches none of the expected enumerants.
  GLint TextureParameter(GLenum target, GLenum name) {
    GLint value = -1;
    glGetTexParameteriv(target, name, &value);
    return value;
  }

  // One reference for each texture made, given back in TearDown.
  std::vector<IDirect3DTexture8*> mTextures;
};

// Runs one Direct3D operation after another through stage 1 and compares the combiner that the
// driver then holds for unit 1. Stage 1 is used so that the current colour is the result of an
// earlier stage, GL_PREVIOUS_ARB.
TEST_F(TextureStageTest, OperationsBecomeCombiners) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  device.SetTexture(0, NewTexture(4, 4));
  device.SetTexture(1, NewTexture(4, 4));
  // The left half is what the stage is given, the right half what the driver must report. Only the
  // first argument's operand is compared, since the modifiers in the table sit on arg1.
  struct Case {
    const char* name;
    DWORD op, arg1, arg2;
    GLint function, source0, operand0, source1;
    float scale;
  };
  // The order of the rows counts, because unit 1 keeps its state between them. The plain modulate
  // follows the 2x row, so a scale left at 2 would show up there as 2 instead of 1. Complement
  // must turn into GL_ONE_MINUS_SRC_COLOR and alpha replicate into GL_SRC_ALPHA, with the source
  // still the texture.
  const Case cases[] = {
      {"modulate 2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_CURRENT, GL_MODULATE, GL_TEXTURE, GL_SRC_COLOR,
       GL_PREVIOUS_ARB, 2.0f},
      {"modulate resets the scale", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, GL_MODULATE, GL_TEXTURE,
       GL_SRC_COLOR, GL_PRIMARY_COLOR_ARB, 1.0f},
      {"add", D3DTOP_ADD, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_CURRENT, GL_ADD, GL_TEXTURE,
       GL_ONE_MINUS_SRC_COLOR, GL_PREVIOUS_ARB, 1.0f},
      {"subtract", D3DTOP_SUBTRACT, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_CURRENT, GL_SUBTRACT_ARB, GL_TEXTURE,
       GL_SRC_ALPHA, GL_PREVIOUS_ARB, 1.0f},
      {"select texture factor", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, GL_REPLACE, GL_CONSTANT_ARB,
       GL_SRC_COLOR, GL_PREVIOUS_ARB, 1.0f},
      {"add signed 2x", D3DTOP_ADDSIGNED2X, D3DTA_TEXTURE, D3DTA_CURRENT, GL_ADD_SIGNED_ARB, GL_TEXTURE, GL_SRC_COLOR,
       GL_PREVIOUS_ARB, 2.0f},
      {"blend current alpha", D3DTOP_BLENDCURRENTALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, GL_INTERPOLATE_ARB, GL_TEXTURE,
       GL_SRC_COLOR, GL_PRIMARY_COLOR_ARB, 1.0f},
  };
  // The factor is packed as ARGB: alpha 0x80, red 0xFF, green and blue 0. It must arrive as the
  // constant colour (1, 0, 0, 128/255), of which red and alpha are checked after the loop.
  device.SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FF0000);
  for (const Case& c : cases) {
    SetStage(1, {{D3DTSS_COLOROP, c.op}, {D3DTSS_COLORARG1, c.arg1}, {D3DTSS_COLORARG2, c.arg2}});
    FinaliseTextures(device, kPlainVertices);
    EXPECT_EQ(UnitEnvironment(1, GL_TEXTURE_ENV_MODE), GL_COMBINE_ARB) << c.name;
    EXPECT_EQ(UnitEnvironment(1, GL_COMBINE_RGB_ARB), c.function) << c.name;
    EXPECT_EQ(UnitEnvironment(1, GL_SOURCE0_RGB_ARB), c.source0) << c.name;
    EXPECT_EQ(UnitEnvironment(1, GL_OPERAND0_RGB_ARB), c.operand0) << c.name;
    EXPECT_EQ(UnitEnvironment(1, GL_SOURCE1_RGB_ARB), c.source1) << c.name;
    EXPECT_EQ(UnitEnvironment<GLfloat>(1, GL_RGB_SCALE_ARB), c.scale) << c.name;
  }
  // The environment colour belongs to a texture unit, so unit 1 has to be active for the query.
  // Afterwards the unit the device reports as active is selected again; otherwise its record and
  // the driver would disagree in later calls.
  glActiveTextureARB(GL_TEXTURE1_ARB);
  std::array<float, 4> constant{};
  glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant.data());
  glActiveTextureARB(GL_TEXTURE0_ARB + device.GetActiveTextureUnit());
  EXPECT_NEAR(constant[0], 1.0f, 1e-6);
  EXPECT_NEAR(constant[3], 128 / 255.0f, 1e-6);
  // Alpha: stage 0 selects the texture's alpha.
  EXPECT_EQ(UnitEnvironment(0, GL_COMBINE_ALPHA_ARB), GL_REPLACE);
  EXPECT_EQ(UnitEnvironment(0, GL_SOURCE0_ALPHA_ARB), GL_TEXTURE);
  EXPECT_EQ(UnitEnvironment(0, GL_OPERAND0_ALPHA_ARB), GL_SRC_ALPHA);
  // GL keeps an error until it is read, so one check at the end covers the calls made since the
  // last read.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Stages 1 to 3 are switched on and then stage 1 alone is disabled. Stages 2 and 3 still have
// modulate as their operation but must go inactive with it, since the cascade stops at the first
// disabled stage.
TEST_F(TextureStageTest, ADisabledStageEndsTheCascade) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  for (DWORD stage = 1; stage < 4; ++stage) SetStage(stage, {{D3DTSS_COLOROP, D3DTOP_MODULATE}});
  FinaliseTextures(device, kPlainVertices);
  EXPECT_TRUE(device.StageActive(3));
  SetStage(1, {{D3DTSS_COLOROP, D3DTOP_DISABLE}});
  FinaliseTextures(device, kPlainVertices);
  EXPECT_TRUE(device.StageActive(0));
  for (unsigned stage = 1; stage < 8; ++stage) EXPECT_FALSE(device.StageActive(stage)) << stage;
  // Unit 2 now passes the previous colour on.
  EXPECT_EQ(UnitEnvironment(2, GL_COMBINE_RGB_ARB), GL_REPLACE);
  // Replace with the previous colour as source makes the unit a pass-through, so the result of
  // stage 0 reaches the end of the chain unchanged.
  EXPECT_EQ(UnitEnvironment(2, GL_SOURCE0_RGB_ARB), GL_PREVIOUS_ARB);
}

// With no texture bound, stage 0 must behave as if it sampled white: white times the diffuse
// colour leaves the diffuse colour. The test checks the binding first and then draws a quad to see
// the colour itself.
TEST_F(TextureStageTest, AnEmptyStageSamplesWhite) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice(16, 16);
  // With depth testing off, nothing in the depth buffer can reject the quad drawn below.
  device.SetRenderState(D3DRS_ZENABLE, 0);
  device.SetRenderState(D3DRS_CULLMODE, 1);
  SetStage(0, {{D3DTSS_COLORARG2, D3DTA_DIFFUSE}});
  FinaliseTextures(device, D3DFVF_XYZ | D3DFVF_DIFFUSE);
  EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), GLint(device.GetWhiteTexture()));
  EXPECT_TRUE(Enabled(GL_TEXTURE_2D));
  // Bit 0 must be set because stage 0 takes the diffuse colour as its second argument.
  EXPECT_EQ(device.PrimaryColourStages() & 1u, 1u);
  // With both matrices at identity, the corners from -1 to 1 are clip coordinates and the quad
  // fills the viewport.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4f(0.5f, 0.25f, 1.0f, 1.0f);
  glBegin(GL_QUADS);
  // One coordinate serves the four corners, as it stays current until changed and a white texture
  // looks the same everywhere.
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
  uint32_t pixel = 0;
  // This format and type pack the pixel as 0xAARRGGBB on any byte order. The point (8, 8) lies
  // inside the 16×16 surface, away from the quad's edges.
  glReadPixels(8, 8, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
  // Red is 0.5 × 255 = 127.5 and green 0.25 × 255 = 63.75, so rounding either way must be allowed.
  // Blue at 1.0 is exact.
  EXPECT_NEAR(double((pixel >> 16) & 0xFF), 128, 1);
  EXPECT_NEAR(double((pixel >> 8) & 0xFF), 64, 1);
  EXPECT_EQ(pixel & 0xFF, 0xFFu);
  device.UndoWhiteTextureBinding();
  EXPECT_FALSE(Enabled(GL_TEXTURE_2D));
}

class TextureStageWithoutDot3 : public TextureStageTest {};

TEST_F(TextureStageWithoutDot3, DotProductKeepsThePreviousFunction) {
  QUORVIN_REQUIRE_OPENGL();
  // The flag has to be written before MakeDevice, so that the device is made with the extension
  // already switched off.
  d3dtest::TestRegistry::SetConfigFlag("GL_ARB_texture_env_dot3", false);
  VxnDirect3DDevice8& device = MakeDevice();
  device.SetTexture(0, NewTexture(4, 4));
  FinaliseTextures(device, kPlainVertices);
  EXPECT_EQ(UnitEnvironment(0, GL_COMBINE_RGB_ARB), GL_MODULATE);
  // Without the extension the operation has no combiner function to map to. The finaliser must
  // then leave the modulate set by the previous run and not write an enumerant the driver would
  // reject.
  SetStage(0, {{D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3}});
  FinaliseTextures(device, kPlainVertices);
  EXPECT_EQ(UnitEnvironment(0, GL_COMBINE_RGB_ARB), GL_MODULATE);
}

// Wrap modes are stored in the GL texture object, so each row starts from what the last row with
// the same texture left. The row with address 5 depends on this: it follows the clamp row and must
// find GL_CLAMP_TO_EDGE still in place.
TEST_F(TextureStageTest, WrapModes) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  IDirect3DTexture8* square = NewTexture(4, 4);
  IDirect3DTexture8* rectangle = NewTexture(5, 3);
  // Sides of 5 and 3 are not powers of two, which puts this texture on the rectangle target. The
  // last rows would test nothing new otherwise, hence the ASSERT.
  ASSERT_EQ(dynamic_cast<VxnDirect3DTexture*>(rectangle)->GetGLType(), GLenum(GL_TEXTURE_RECTANGLE_EXT));
  struct Case {
    const char* name;
    IDirect3DTexture8* texture;
    GLenum target;
    DWORD address;
    GLint expected;
  };
  // Rectangle textures cannot repeat in GL, so wrap has to fall back to clamping. The border row
  // before it leaves another mode behind, which shows that the clamp is really written.
  const Case cases[] = {
      {"wrap", square, GL_TEXTURE_2D, D3DTADDRESS_WRAP, GL_REPEAT},
      {"mirror", square, GL_TEXTURE_2D, D3DTADDRESS_MIRROR, GL_MIRRORED_REPEAT},
      {"border", square, GL_TEXTURE_2D, D3DTADDRESS_BORDER, GL_CLAMP_TO_BORDER},
      {"clamp", square, GL_TEXTURE_2D, D3DTADDRESS_CLAMP, GL_CLAMP_TO_EDGE},
      {"mirror once keeps clamp", square, GL_TEXTURE_2D, 5, GL_CLAMP_TO_EDGE},
      {"rectangle border", rectangle, GL_TEXTURE_RECTANGLE_EXT, D3DTADDRESS_BORDER, GL_CLAMP_TO_BORDER},
      {"rectangle wrap is clamped", rectangle, GL_TEXTURE_RECTANGLE_EXT, D3DTADDRESS_WRAP, GL_CLAMP_TO_EDGE},
  };
  for (const Case& c : cases) {
    device.SetTexture(0, c.texture);
    SetStage(0, {{D3DTSS_ADDRESSU, c.address}, {D3DTSS_ADDRESSV, c.address}});
    FinaliseTextures(device, kPlainVertices);
    EXPECT_EQ(TextureParameter(c.target, GL_TEXTURE_WRAP_S), c.expected) << c.name;
    EXPECT_EQ(TextureParameter(c.target, GL_TEXTURE_WRAP_T), c.expected) << c.name;
  }
}

TEST_F(TextureStageTest, FiltersAnisotropyAndLODBias) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  // Level count 0 gives a full chain, so the mip filter has something to choose between.
  device.SetTexture(0, NewTexture(8, 8, 0));
  SetStage(0, {{D3DTSS_MAGFILTER, D3DTEXF_LINEAR}, {D3DTSS_MINFILTER, D3DTEXF_LINEAR},
               {D3DTSS_MIPFILTER, D3DTEXF_LINEAR}});
  FinaliseTextures(device, kPlainVertices);
  EXPECT_EQ(TextureParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(TextureParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  // One level: the mip filter does not count.
  device.SetTexture(0, NewTexture(8, 8, 1));
  // The minification filter stays linear from the first step. With a single level the point mip
  // filter is dropped and the result is plain GL_LINEAR; a mipmap mode here would mean the level
  // count was not consulted.
  SetStage(0, {{D3DTSS_MAGFILTER, D3DTEXF_POINT}, {D3DTSS_MIPFILTER, D3DTEXF_POINT}});
  FinaliseTextures(device, kPlainVertices);
  EXPECT_EQ(TextureParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(TextureParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  // Anisotropy is optional in the driver, so this part runs only where it exists, whereas the LOD
  // bias below is required.
  if (device.GetExtensions().anisotropic) {
    SetStage(0, {{D3DTSS_MAXANISOTROPY, 4}, {D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC}});
    FinaliseTextures(device, kPlainVertices);
    GLfloat anisotropy = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    EXPECT_EQ(anisotropy, 4.0f);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);  // kept
  }
  ASSERT_TRUE(device.GetExtensions().lodBias);
  // The state is a DWORD that carries the bits of a float, so 1.5f travels as 0x3FC00000. A
  // numeric cast would pass 1 instead. The bias is kept by the texture unit and not by the
  // texture, so it is read from the unit's environment.
  SetStage(0, {{D3DTSS_MIPMAPLODBIAS, std::bit_cast<DWORD>(1.5f)}});
  FinaliseTextures(device, kPlainVertices);
  EXPECT_EQ(UnitEnvironment<GLfloat>(0, GL_TEXTURE_LOD_BIAS_EXT, GL_TEXTURE_FILTER_CONTROL_EXT), 1.5f);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Direct3D extends two coordinates to (u, v, 1), so row 2 of its matrix does the translating. GL
// extends them to (s, t, 0, 1) and translates by elements 12 to 14. The finaliser therefore has to
// move 0.5 and 0.25 from row 2 to elements 12 and 13.
TEST_F(TextureStageTest, TwoCoordinatesTranslateFromRowTwo) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  device.SetTexture(0, NewTexture(4, 4));
  D3DMATRIX matrix = kIdentityMatrix;
  matrix.m[2][0] = 0.5f;
  matrix.m[2][1] = 0.25f;
  device.SetTransform(D3DTS_TEXTURE0, &matrix);
  SetStage(0, {{D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2}});
  EXPECT_EQ(device.StageTexCoordCount(0), 2u);
  FinaliseTextures(device, kPlainVertices);
  const auto gl = Floats<16>(GL_TEXTURE_MATRIX);
  EXPECT_EQ(gl[12], 0.5f);  // GL's translation column
  EXPECT_EQ(gl[13], 0.25f);
  // Element 8 is where m[2][0] would land if the matrix were copied as it stands, so 0 shows a
  // move and not a copy.
  EXPECT_EQ(gl[8], 0.0f);
  SetStage(0, {{D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2 | D3DTTFF_PROJECTED}});
  FinaliseTextures(device, kPlainVertices);
  // With the projected flag the row is no longer moved, and element 12 keeps the 0 of the identity
  // matrix.
  EXPECT_EQ(Floats<16>(GL_TEXTURE_MATRIX)[12], 0.0f);
}

// A texture of another implementation.
class ForeignTexture : public IDirect3DBaseTexture8 {
 public:
  HRESULT GetDevice(IDirect3DDevice8**) override { return D3DERR_INVALIDCALL; }
  HRESULT SetPrivateData(const GUID&, const void*, DWORD, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT GetPrivateData(const GUID&, void*, DWORD*) override { return D3DERR_INVALIDCALL; }
  HRESULT FreePrivateData(const GUID&) override { return D3DERR_INVALIDCALL; }
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  // It reports the ordinary texture type, so the device cannot tell it from its own textures by
  // asking for the type.
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD SetLOD(DWORD) override { return 0; }
  DWORD GetLOD() override { return 0; }
  DWORD GetLevelCount() override { return 1; }
};

TEST_F(TextureStageTest, BindingsAndRefusals) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DDevice8& device = MakeDevice();
  IDirect3DTexture8* texture = NewTexture(4, 4);
  ASSERT_EQ(device.SetTexture(0, texture), D3D_OK);
  // Binding the same texture again must not add a second reference. AddRef and Release below serve
  // to read the count: 2 goes to 3 and back to 2.
  ASSERT_EQ(device.SetTexture(0, texture), D3D_OK);
  texture->AddRef();
  EXPECT_EQ(texture->Release(), 2u);  // the test's and the stage's
  // This object lives on the stack, so the device must refuse it without keeping the pointer.
  ForeignTexture foreign;
  EXPECT_EQ(device.SetTexture(1, &foreign), D3DERR_INVALIDCALL);
  EXPECT_EQ(device.SetTexture(8, texture), D3D_OK);  // no such unit: ignored
  EXPECT_EQ(device.SetTextureStageState(0, 300, 1), kResultInvalidArgument);
  // Type 29 is refused like 300, yet its value is stored, as the read below shows. The 99 put into
  // value beforehand proves that the 1 comes from the cache.
  EXPECT_EQ(device.SetTextureStageState(0, 29, 1), kResultInvalidArgument);
  DWORD value = 99;
  EXPECT_EQ(device.GetTextureStageState(0, 29, &value), D3D_OK);
  EXPECT_EQ(value, 1u);  // cached all the same
  // Setting a state on a stage beyond the last is ignored with success, while reading one is an
  // error. Stage 8 and type 256 are the first numbers past the valid ranges.
  EXPECT_EQ(device.SetTextureStageState(9, D3DTSS_COLOROP, 4), D3D_OK);
  EXPECT_EQ(device.GetTextureStageState(8, D3DTSS_COLOROP, &value), D3DERR_INVALIDCALL);
  EXPECT_EQ(device.GetTextureStageState(0, 256, &value), D3DERR_INVALIDCALL);
  EXPECT_EQ(device.GetTextureStageState(1, D3DTSS_COLOROP, &value), D3D_OK);
  // Stage 1 still has its default, so the write to stage 9 did not spill over into it.
  EXPECT_EQ(value, DWORD(D3DTOP_DISABLE));
  // The bound texture holds the device; the last release breaks the cycle.
  EXPECT_EQ(device.GetNumberOfObjectsThatRetainedDevice(), 4u);  // two surfaces, the texture and its level
}

}  // namespace
}  // namespace Vexilon
