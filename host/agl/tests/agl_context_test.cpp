/*
 * Checks the AGL calls from the caller's side: contexts draw into offscreen worlds, and the tests
 * read back the worlds' pixels, the textures or the error code. The fixture creates contexts and
 * worlds and releases them after each test. Tests that need a driver begin with REQUIRE_OPENGL;
 * those for PresentFrame and for a machine without OpenGL run anywhere. The error code is shared
 * between calls and cleared by reading it, so the order of the checks matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "AGL.h"
#include "Displays.h"

namespace {

// A macro because FAIL and GTEST_SKIP return from the function they stand in; inside a helper they
// would leave only the helper. A major version of 0 means no OpenGL. With CI set that is a
// failure, so that a missing driver there can't pass as a row of skipped tests.
#define REQUIRE_OPENGL()                                                           \
  do {                                                                             \
    GLint major = 0;                                                               \
    aglGetVersion(&major, nullptr);                                                \
    if (major == 0) {                                                              \
      if (std::getenv("CI") != nullptr) FAIL() << "OpenGL is missing in CI";       \
      GTEST_SKIP() << "this machine has no OpenGL (no driver that EGL can load)";  \
    }                                                                              \
  } while (false)

class AGLTest : public ::testing::Test {
 protected:
  // Reading the error clears it, so one left by an earlier test doesn't show up in this one.
  void SetUp() override { aglGetError(); }
  void TearDown() override {
    // Contexts go before the worlds they may still have as drawables. The simulation flag belongs
    // to the whole process and would otherwise switch off OpenGL for the tests that follow.
    for (AGLContext context : mContexts) aglDestroyContext(context);
    for (GWorldPtr world : mWorlds) DisposeGWorld(world);
    aglhost::SimulateNoOpenGL(false);
  }

  // Takes the attributes without their terminator and adds AGL_NONE itself. The format is
  // destroyed as soon as the context exists, so each test using this also relies on a context
  // outliving its format.
  AGLContext NewContext(std::vector<GLint> attributes = {AGL_RGBA, AGL_DEPTH_SIZE, 16}, AGLContext share = nullptr) {
    attributes.push_back(AGL_NONE);
    AGLPixelFormat format = aglChoosePixelFormat(nullptr, 0, attributes.data());
    EXPECT_NE(format, nullptr);
    AGLContext context = aglCreateContext(format, share);
    aglDestroyPixelFormat(format);
    if (context != nullptr) mContexts.push_back(context);
    return context;
  }
  GWorldPtr NewWorld(short width, short height, short depth = 32) {
    // A Rect is given as top, left, bottom, right, so height comes before width: a world of 5 by 3
    // has the bounds 0, 0, 3, 5.
    const Rect bounds{0, 0, height, width};
    GWorldPtr world = nullptr;
    EXPECT_EQ(NewGWorld(&world, depth, &bounds, nullptr, nullptr, 0), noErr);
    mWorlds.push_back(world);
    return world;
  }
  static std::uint32_t Pixel(GWorldPtr world, int x, int y) {
    PixMapHandle pixMap = GetGWorldPixMap(world);
    // Row bytes count bytes, not pixels, so the row is found through a byte pointer and only then
    // indexed by 32-bit pixels. This fits worlds of depth 32 only.
    const auto* row = static_cast<const std::uint8_t*>(GetPixBaseAddr(pixMap)) + y * GetPixRowBytes(pixMap);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  }

  // What TearDown releases. A test that destroys one of these itself must take it out of the list,
  // or it would be released twice.
  std::vector<AGLContext> mContexts;
  std::vector<GWorldPtr> mWorlds;
};

TEST_F(AGLTest, RequestsThatCannotBeMetAreErrors) {
  REQUIRE_OPENGL();
  const GLint unknown[] = {AGL_RGBA, 9999, AGL_NONE};
  EXPECT_EQ(aglChoosePixelFormat(nullptr, 0, unknown), nullptr);
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_BAD_ATTRIBUTE));
  // The second read shows that the first one cleared the error.
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_NO_ERROR));

  // The address of some other object: not null, but no display device. The attributes are valid
  // here, so the device is what gets refused.
  GDHandle notADisplay = reinterpret_cast<GDHandle>(&mContexts);
  const GLint plain[] = {AGL_RGBA, AGL_NONE};
  EXPECT_EQ(aglChoosePixelFormat(&notADisplay, 1, plain), nullptr);
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_BAD_GDEV));

  // A well-formed list naming a renderer that isn't there. It gives null, and no error code is
  // expected.
  const GLint otherRenderer[] = {AGL_RGBA, AGL_RENDERER_ID, 0x7777, AGL_NONE};
  EXPECT_EQ(aglChoosePixelFormat(nullptr, 0, otherRenderer), nullptr);

  // Points to real memory that was never handed out as a format, so it has to be recognised by its
  // address.
  AGLPixelFormat stale = reinterpret_cast<AGLPixelFormat>(&mWorlds);
  EXPECT_EQ(aglCreateContext(stale, nullptr), nullptr);
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_BAD_PIXELFMT));
}

TEST_F(AGLTest, TheGenericAndTheAcceleratedRendererAreTheDriver) {
  REQUIRE_OPENGL();
  GDHandle main = GetMainDevice();
  // The generic id is accepted without a look at the renderer list. The flags in the second list
  // are accepted too, but don't change the configuration asked for.
  const GLint generic[] = {AGL_RGBA, AGL_RENDERER_ID, AGL_RENDERER_GENERIC_ID, AGL_NONE};
  const GLint accelerated[] = {AGL_RGBA, AGL_ACCELERATED, AGL_NO_RECOVERY, AGL_DOUBLEBUFFER, AGL_NONE};
  for (const GLint* attributes : {generic, accelerated}) {
    AGLPixelFormat format = aglChoosePixelFormat(&main, 1, attributes);
    EXPECT_NE(format, nullptr);
    aglDestroyPixelFormat(format);
  }
}

TEST_F(AGLTest, AContextDrawsIntoItsPortAtThePortsSize) {
  REQUIRE_OPENGL();
  AGLContext context = NewContext();
  GWorldPtr world = NewWorld(5, 3);
  ASSERT_TRUE(aglSetDrawable(context, world));
  ASSERT_TRUE(aglSetCurrentContext(context));
  EXPECT_EQ(aglGetCurrentContext(), context);
  // The test never sets a viewport: the size must come from the drawable when the context becomes
  // current.
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 5);
  EXPECT_EQ(viewport[3], 3);
  glClearColor(1, 0, 0, 0);  // alpha 0: the port still gets opaque pixels
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  // OpenGL counts rows from the bottom, so in a buffer 3 high row 2 is the top one.
  glScissor(0, 2, 1, 1);  // the top-left pixel
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  aglSwapBuffers(context);
  // The port counts rows from the top, so the frame must arrive upright: blue at (0, 0), red at
  // the opposite corner (4, 2). The red was cleared with alpha 0 and reads 0xFF because
  // PresentFrame sets the alpha byte.
  EXPECT_EQ(Pixel(world, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(Pixel(world, 4, 2), 0xFFFF0000u);
}

// Clears the current context's buffer: the top row red, the rest green.
void ClearTopRowRedRestGreen(int width, int height) {
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  // glClear respects the scissor box, so the second clear touches only row height - 1, the top
  // one. The scissor test is switched off afterwards so that later clears cover the whole buffer.
  glScissor(0, height - 1, width, 1);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

// The texels of the texture bound to the target, first row first, as
// 0xAARRGGBB.
std::vector<std::uint32_t> Texels(GLenum target, int width, int height) {
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height);
  // This format and type pack each texel into one 32-bit number with alpha in the highest byte,
  // whatever the byte order of the machine.
  glGetTexImage(target, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
  return texels;
}

// Runs its tests once for each texture target given at the instantiation below.
class SurfaceTextureTest : public AGLTest, public ::testing::WithParamInterface<GLenum> {};

TEST_P(SurfaceTextureTest, ATextureShowsTheDrawableTopRowFirstAndFollowsItsSwaps) {
  REQUIRE_OPENGL();
  const GLenum target = GetParam();
  AGLContext reader = NewContext();
  // Shares with the reader, so that the texture made in one context can be filled from the other.
  AGLContext surface = NewContext({AGL_RGBA, AGL_DEPTH_SIZE, 16}, reader);
  GWorldPtr world = NewWorld(6, 3);
  ASSERT_TRUE(aglSetDrawable(surface, world));
  ASSERT_TRUE(aglSetCurrentContext(surface));
  // Drawn but not swapped: attaching the texture below must by itself pick up what the buffer
  // holds.
  ClearTopRowRedRestGreen(6, 3);

  ASSERT_TRUE(aglSetCurrentContext(reader));
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(target, texture);
  aglSurfaceTexture(reader, target, GL_RGBA, surface);
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_NO_ERROR));
  // Filling the texture involves the other context, yet the caller's context must be current
  // afterwards.
  EXPECT_EQ(aglGetCurrentContext(), reader);
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &height);
  EXPECT_EQ(width, 6);
  EXPECT_EQ(height, 3);
  std::vector<std::uint32_t> texels = Texels(target, 6, 3);
  // The first texel is the drawable's top row, the reverse of OpenGL's usual order. Index 17 is
  // the last of the 6 * 3 texels, in the bottom row.
  EXPECT_EQ(texels[0], 0xFFFF0000u);   // the top row
  EXPECT_EQ(texels[17], 0xFF00FF00u);  // the bottom row

  // The next frame reaches the texture at the swap, and only then.
  ASSERT_TRUE(aglSetCurrentContext(surface));
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(aglSetCurrentContext(reader));
  // The surface is already blue, but the texture still has the red of the frame before.
  EXPECT_EQ(Texels(target, 6, 3)[0], 0xFFFF0000u);
  // Swaps a context that isn't current; the reader must still be current after it.
  aglSwapBuffers(surface);
  EXPECT_EQ(aglGetCurrentContext(), reader);
  texels = Texels(target, 6, 3);
  EXPECT_EQ(texels[0], 0xFF0000FFu);
  EXPECT_EQ(texels[17], 0xFF0000FFu);
  EXPECT_EQ(Pixel(world, 5, 2), 0xFF0000FFu);  // the port still gets its frame

  // Detached, the texture keeps its last image.
  aglSurfaceTexture(reader, target, GL_RGBA, nullptr);
  ASSERT_TRUE(aglSetCurrentContext(surface));
  ClearTopRowRedRestGreen(6, 3);
  aglSwapBuffers(surface);
  ASSERT_TRUE(aglSetCurrentContext(reader));
  // Blue is the last frame from before the detaching. Had the texture still followed the surface,
  // its first texel would now be red.
  EXPECT_EQ(Texels(target, 6, 3)[0], 0xFF0000FFu);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glDeleteTextures(1, &texture);
}

INSTANTIATE_TEST_SUITE_P(Targets, SurfaceTextureTest, ::testing::Values(GL_TEXTURE_2D, GL_TEXTURE_RECTANGLE_EXT),
                         [](const ::testing::TestParamInfo<GLenum>& info) {
                           // Test names must be unique and without punctuation, so each target
                           // gets a word.
                           return info.param == GL_TEXTURE_2D ? "Texture2D" : "Rectangle";
                         });

TEST_F(AGLTest, SurfaceTexturesNeedASharedBoundTextureOfAKnownTarget) {
  REQUIRE_OPENGL();
  AGLContext reader = NewContext();
  // Created without a share context, so the reader's texture names mean nothing in it.
  AGLContext stranger = NewContext();
  GWorldPtr world = NewWorld(4, 4);
  ASSERT_TRUE(aglSetDrawable(stranger, world));
  ASSERT_TRUE(aglSetCurrentContext(reader));
  // Target, format and surface are all acceptable here, which leaves the missing texture as the
  // reason for the error.
  aglSurfaceTexture(reader, GL_TEXTURE_2D, GL_RGBA, reader);
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_BAD_VALUE));  // nothing bound
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // A texture is bound by now, so the call gets as far as the sharing check.
  aglSurfaceTexture(reader, GL_TEXTURE_2D, GL_RGBA, stranger);
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_BAD_MATCH));  // no shared names
  aglSurfaceTexture(reader, GL_TEXTURE_3D, GL_RGBA, reader);
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_BAD_ENUM));
  // A known target with a bound texture: here it is the format that is refused.
  aglSurfaceTexture(reader, GL_TEXTURE_2D, GL_ALPHA, reader);
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_BAD_ENUM));
  // A texture deleted while attached is forgotten at the next swap.
  AGLContext surface = NewContext({AGL_RGBA}, reader);
  // The world is still the stranger's drawable as well; a port may serve two contexts.
  ASSERT_TRUE(aglSetDrawable(surface, world));
  aglSurfaceTexture(reader, GL_TEXTURE_2D, GL_RGBA, surface);
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_NO_ERROR));
  glDeleteTextures(1, &texture);
  // The swap meets a texture name that no longer exists, and must leave neither an AGL nor an
  // OpenGL error behind.
  aglSwapBuffers(surface);
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_NO_ERROR));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(AGLTest, DrawablesThatAreNotPortsAreRefused) {
  REQUIRE_OPENGL();
  AGLContext context = NewContext();
  auto notAPort = reinterpret_cast<CGrafPtr>(&mWorlds);
  EXPECT_FALSE(aglSetDrawable(context, notAPort));
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_BAD_DRAWABLE));
  // A refused drawable isn't kept, so the swap below has no port to write to.
  EXPECT_EQ(aglGetDrawable(context), nullptr);
  aglSwapBuffers(context);  // nothing to show
}

TEST_F(AGLTest, SwappingIntoAPortThatWentAwayIsAnError) {
  REQUIRE_OPENGL();
  AGLContext context = NewContext();
  GWorldPtr world = NewWorld(4, 4);
  ASSERT_TRUE(aglSetDrawable(context, world));
  // A first swap that works shows that the later error comes from the disposed world and not from
  // the setup.
  aglSwapBuffers(context);
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_NO_ERROR));
  // Taken off the list first, because this test disposes of the world itself.
  mWorlds.pop_back();
  DisposeGWorld(world);
  // The context still has the old port as its drawable; the swap must notice that it is gone
  // rather than write into it.
  aglSwapBuffers(context);
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_BAD_DRAWABLE));
  ASSERT_TRUE(aglSetDrawable(context, nullptr));
  aglSwapBuffers(context);  // no drawable: nothing to show, no error
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_NO_ERROR));
}

TEST_F(AGLTest, AFrameIsCutToThePort) {
  GWorldPtr world = NewWorld(2, 2);
  // Nine pixels numbered in rows of 3. In the 2 by 2 world (1, 1) shows index 1 * 3 + 1, which
  // holds 5; with rows taken as 2 wide it would show 4.
  const std::uint32_t frame[3 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  aglhost::PresentFrame(world, frame, 3, 3);
  EXPECT_EQ(Pixel(world, 0, 0), 0xFF000001u);
  EXPECT_EQ(Pixel(world, 1, 1), 0xFF000005u);
  // Wider but lower than the frame: only the first row fits, and column 3 keeps the 0 it started
  // with.
  GWorldPtr wide = NewWorld(4, 1);
  aglhost::PresentFrame(wide, frame, 3, 3);
  EXPECT_EQ(Pixel(wide, 2, 0), 0xFF000003u);
  EXPECT_EQ(Pixel(wide, 3, 0), 0u);  // beyond the frame
  GWorldPtr shallow = NewWorld(2, 2, 16);
  // PresentFrame returns early unless the port is 32 bits deep, so the call just has to come back.
  aglhost::PresentFrame(shallow, frame, 3, 3);  // takes no frames
}

// A buffer rectangle (x, y from the bottom, width, height) shows the
// frame's bottom-left part in it, and nothing of the frame outside it.
TEST_F(AGLTest, ABufferRectangleShowsTheFramesBottomLeftInIt) {
  GWorldPtr world = NewWorld(6, 5);
  std::uint32_t frame[6 * 5];
  for (std::uint32_t i = 0; i < 30; ++i) frame[i] = i + 1;
  // In the port this covers columns 1 to 3 and rows 2 to 3: the bottom is 5 - 1 = 4 and the top 4
  // - 2 = 2. The frame's own top lands at 4 - 5 = -1, above the port.
  const int rectangle[4] = {1, 1, 3, 2};
  aglhost::PresentFrame(world, frame, 6, 5, rectangle);
  // Port row 3 is frame row 3 + 1 = 4, so the pixel is index 4 * 6 = 24, which holds 25. Likewise
  // (3, 2) is row 3, column 2, index 20, holding 21.
  EXPECT_EQ(Pixel(world, 1, 3), 0xFF000000u | 25u) << "the frame's bottom-left corner at the rectangle's";
  EXPECT_EQ(Pixel(world, 3, 2), 0xFF000000u | 21u);
  // One point on each side of the rectangle, left, right, above and below, and one in the far
  // corner.
  for (const auto& [x, y] : {std::pair{0, 3}, {4, 3}, {1, 1}, {1, 4}, {5, 0}}) EXPECT_EQ(Pixel(world, x, y), 0u) << x << "," << y;
}

TEST_F(AGLTest, DestroyingTheCurrentContextLeavesNone) {
  REQUIRE_OPENGL();
  AGLContext context = NewContext();
  ASSERT_TRUE(aglSetCurrentContext(context));
  ASSERT_TRUE(aglDestroyContext(context));
  // The context is already destroyed, so TearDown mustn't do it again.
  mContexts.clear();
  EXPECT_EQ(aglGetCurrentContext(), nullptr);
  // The stale handle must be refused with an error and not used.
  EXPECT_FALSE(aglDestroyContext(context));
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_BAD_CONTEXT));
}

TEST_F(AGLTest, FullScreenNeedsAFullScreenFormat) {
  REQUIRE_OPENGL();
  AGLContext windowed = NewContext();
  EXPECT_FALSE(aglSetFullScreen(windowed, 0, 0, 0, 0));
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_BAD_FULLSCREEN));
  // The same call works once the format was chosen with AGL_FULLSCREEN.
  AGLContext full = NewContext({AGL_RGBA, AGL_FULLSCREEN});
  ASSERT_TRUE(aglSetFullScreen(full, 0, 0, 0, 0));
  ASSERT_TRUE(aglSetCurrentContext(full));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Zeros were passed for the mode, and the viewport is expected to be as large as the main
  // device.
  const Rect screen = (*GetMainDevice())->gdRect;
  EXPECT_EQ(viewport[2], screen.right - screen.left);
  EXPECT_EQ(viewport[3], screen.bottom - screen.top);
}

TEST_F(AGLTest, OptionsAndParameters) {
  REQUIRE_OPENGL();
  AGLContext context = NewContext();
  // This option is on in a new context, unlike the buffer rectangle below.
  EXPECT_TRUE(aglIsEnabled(context, AGL_FS_CAPTURE_SINGLE));
  EXPECT_TRUE(aglDisable(context, AGL_FS_CAPTURE_SINGLE));
  EXPECT_FALSE(aglIsEnabled(context, AGL_FS_CAPTURE_SINGLE));
  EXPECT_FALSE(aglEnable(context, 12345));
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_BAD_ENUM));
  GLint value = 4;
  EXPECT_FALSE(aglSetInteger(context, 510, &value));
  EXPECT_FALSE(aglGetInteger(context, 510, &value));
  // One read serves both refused calls, since the second would set the same code.
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_BAD_ENUM));
  // The buffer rectangle: off at first, four values, no negative size.
  EXPECT_FALSE(aglIsEnabled(context, AGL_BUFFER_RECT));
  const GLint rectangle[4] = {0, 16, 800, 584};
  // Setting the rectangle and switching it on are separate steps; the values are x, y from the
  // bottom, width and height.
  EXPECT_TRUE(aglSetInteger(context, AGL_BUFFER_RECT, rectangle));
  EXPECT_TRUE(aglEnable(context, AGL_BUFFER_RECT));
  EXPECT_TRUE(aglIsEnabled(context, AGL_BUFFER_RECT));
  const GLint negative[4] = {0, 0, -1, 10};
  EXPECT_FALSE(aglSetInteger(context, AGL_BUFFER_RECT, negative));
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_BAD_VALUE));
  EXPECT_TRUE(aglDisable(context, AGL_BUFFER_RECT));
  EXPECT_FALSE(aglIsEnabled(context, AGL_BUFFER_RECT));
}

// One set of arguments for aglUseFont; the name only labels a failed check.
struct FontValueCase {
  const char* name;
  GLint size, first, count, base;
};

TEST_F(AGLTest, FontsWithImpossibleValuesAreRefused) {
  REQUIRE_OPENGL();
  AGLContext context = NewContext();
  // Each case breaks one rule and keeps the others. Characters are bytes, so first + count may
  // reach 256 at most: 1 + 256 = 257 is too many, while 0 + 256 would do.
  const FontValueCase cases[] = {
      {"NoSize", 0, 0, 256, 1},    {"PastTheLastByte", 10, 1, 256, 1}, {"NegativeFirst", 10, -1, 2, 1},
      {"NegativeCount", 10, 0, -1, 1}, {"NoListBase", 10, 0, 256, 0},
  };
  for (const FontValueCase& font : cases) {
    EXPECT_FALSE(aglUseFont(context, kFontIDMonaco, 0, font.size, font.first, font.count, font.base)) << font.name;
    EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_BAD_VALUE)) << font.name;
  }
}

TEST_F(AGLTest, EveryFontNumberHasAFont) {
  REQUIRE_OPENGL();
  AGLContext context = NewContext();
  ASSERT_TRUE(aglSetCurrentContext(context));
  // Two lists, for 'A' and 'B'. All fonts and styles fill the same two, as only the success of
  // each call is checked.
  const GLuint base = glGenLists(2);
  for (GLint fontID : {kFontIDGeneva, kFontIDMonaco, kFontIDTimes, kFontIDHelvetica, kFontIDCourier}) {
    for (Style face : {Style{0}, Style{kStyleBold}, Style{kStyleItalic}}) {
      EXPECT_TRUE(aglUseFont(context, fontID, face, 12, 'A', 2, static_cast<GLint>(base)))
          << fontID << " style " << int{face};
    }
  }
  // A single check at the end is enough, because OpenGL keeps an error until it is read.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(AGLTest, WithoutOpenGLNothingCanBeMade) {
  // Makes every machine behave as one without a driver, so this test needs no REQUIRE_OPENGL.
  // TearDown switches it off again.
  aglhost::SimulateNoOpenGL(true);
  // Starting at -1 shows that the call really writes the zeros.
  GLint major = -1, minor = -1;
  aglGetVersion(&major, &minor);
  EXPECT_EQ(major, 0);
  EXPECT_EQ(minor, 0);
  const GLint plain[] = {AGL_RGBA, AGL_NONE};
  EXPECT_EQ(aglChoosePixelFormat(nullptr, 0, plain), nullptr);
  // A pointer that is no context must be refused by the handle check even when there is no OpenGL.
  EXPECT_FALSE(aglSetCurrentContext(reinterpret_cast<AGLContext>(&mWorlds)));
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_BAD_CONTEXT));
}

}  // namespace
