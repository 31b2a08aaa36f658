/*
 * Checks how contexts are created, shared, attached to drawables and asked about extensions.
 * Creation is observed from two sides: the pixel-format requests recorded by the AGL host, and the
 * flags the context keeps afterwards. Sharing is observed by making a texture or buffer in one
 * context and looking its name up in another. The current context is global state, so tests that
 * make a local context current clear it again before that context goes out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl_test_support.h"

namespace gltest {
namespace {

using Attributes = std::vector<GLint>;

// LastAttributes and LastDevices read the last recorded request, so at least one must have been
// made since the list was cleared. The two sharing helpers leave the maker current when they
// return, whichever context was current before.
class OpenGLContextTest : public OpenGLTest {
 protected:
  // The attribute list of the last pixel-format request, and its devices.
  static Attributes LastAttributes() { return aglhost::PixelFormatRequests().back().attributes; }
  static std::vector<AGLDevice> LastDevices() { return aglhost::PixelFormatRequests().back().devices; }

  // Whether a texture made in one context is one in the other.
  static bool SeesTexturesOf(COpenGLContext& maker, COpenGLContext& viewer) {
    maker.SetCurrent();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A generated name only becomes a texture once it is bound; without this glIsTexture would
    // answer false even in a sharing context.
    glBindTexture(GL_TEXTURE_2D, texture);
    viewer.SetCurrent();
    const bool seen = glIsTexture(texture) == GL_TRUE;
    // Deletion happens in the maker, because the name means nothing in a viewer that does not
    // share with it.
    maker.SetCurrent();
    glDeleteTextures(1, &texture);
    return seen;
  }
  // The same for a buffer object.
  static bool SeesBuffersOf(COpenGLContext& maker, COpenGLContext& viewer) {
    maker.SetCurrent();
    GLuint buffer = 0;
    COpenGLUtilities::glGenBuffersARB(1, &buffer);
    // As with textures, the first bind creates the object. The next line unbinds it so that the
    // maker keeps no binding to a buffer about to be deleted.
    COpenGLUtilities::glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    COpenGLUtilities::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    viewer.SetCurrent();
    const bool seen = glIsBufferARB(buffer) == GL_TRUE;
    maker.SetCurrent();
    glDeleteBuffersARB(1, &buffer);
    return seen;
  }
};

// One row for CreateAGLContext: the numbers and flags passed in, then the request and the flags
// expected out of it. Colour sizes are the same 8 bits throughout, so they are not part of the
// row.
struct FormatCase {
  const char* name;
  std::uint32_t flags;
  // A zero leaves the matching attribute out of the request altogether.
  std::uint32_t depth, stencil, samples;
  Attributes attributes;  // without AGL_NONE
  bool onTheDisplay;      // the display's device is passed
  // Flags that could not be honoured are removed from the context, so this may be smaller than the
  // flags passed in.
  std::uint32_t flagsKept;
};

// The lists are compared element by element, so order counts: double buffering, colour sizes,
// multisampling, acceleration or renderer, then depth and stencil. Without the accelerated flag a
// renderer ID is requested and no device is passed. The full-screen flag has no effect here
// because the display is not running full screen.
const FormatCase kFormatCases[] = {
    {"DoubleBufferedAccelerated", kOpenGLContextDoubleBuffered | kOpenGLContextAccelerated, 24, 8, 0,
     {AGL_DOUBLEBUFFER, AGL_RGBA, AGL_RED_SIZE, 8, AGL_GREEN_SIZE, 8, AGL_BLUE_SIZE, 8, AGL_ALPHA_SIZE, 8,
      AGL_ACCELERATED, AGL_NO_RECOVERY, AGL_DEPTH_SIZE, 24, AGL_STENCIL_SIZE, 8},
     true, kOpenGLContextDoubleBuffered | kOpenGLContextAccelerated},
    {"SoftwareWithoutDepthOrStencil", 0, 0, 0, 0,
     {AGL_RGBA, AGL_RED_SIZE, 8, AGL_GREEN_SIZE, 8, AGL_BLUE_SIZE, 8, AGL_ALPHA_SIZE, 8, AGL_RENDERER_ID, 0x20200},
     false, 0},
    {"FullScreenOutsideFullScreenIsWindowed", kOpenGLContextFullScreen | kOpenGLContextAccelerated, 16, 0, 0,
     {AGL_RGBA, AGL_RED_SIZE, 8, AGL_GREEN_SIZE, 8, AGL_BLUE_SIZE, 8, AGL_ALPHA_SIZE, 8, AGL_ACCELERATED,
      AGL_NO_RECOVERY, AGL_DEPTH_SIZE, 16},
     true, kOpenGLContextAccelerated},
    {"MultisampleWithoutSamplesIsDropped", kOpenGLContextMultisample | kOpenGLContextAccelerated, 0, 0, 0,
     {AGL_RGBA, AGL_RED_SIZE, 8, AGL_GREEN_SIZE, 8, AGL_BLUE_SIZE, 8, AGL_ALPHA_SIZE, 8, AGL_ACCELERATED,
      AGL_NO_RECOVERY},
     true, kOpenGLContextAccelerated},
    {"MultisampleOfFourSamples", kOpenGLContextMultisample | kOpenGLContextAccelerated, 0, 0, 4,
     {AGL_RGBA, AGL_RED_SIZE, 8, AGL_GREEN_SIZE, 8, AGL_BLUE_SIZE, 8, AGL_ALPHA_SIZE, 8, AGL_SAMPLE_BUFFERS_ARB, 1,
      AGL_SAMPLES_ARB, 4, AGL_ACCELERATED, AGL_NO_RECOVERY},
     true, kOpenGLContextMultisample | kOpenGLContextAccelerated},
};

// Adds the table row as a parameter to the shared fixture, so each row runs as a separate test
// with its own SetUp and TearDown.
class PixelFormatTest : public OpenGLContextTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PixelFormatTest, AttributesFollowTheNumbersAndFlags) {
  QUORVIN_REQUIRE_OPENGL();
  const FormatCase& format = GetParam();
  COpenGLContext context;
  // Emptied first, so the last request read below can only come from this creation.
  aglhost::ClearPixelFormatRequests();
  ASSERT_NE(context.CreateAGLContext(8, 8, 8, 8, format.depth, format.stencil, format.samples, format.flags, nullptr,
                                     false),
            nullptr);
  EXPECT_EQ(LastAttributes(), format.attributes);
  EXPECT_EQ(LastDevices(), format.onTheDisplay ? std::vector<AGLDevice>{GetMainDevice()} : std::vector<AGLDevice>{});
  EXPECT_EQ(context.GetFlags(), format.flagsKept);
}

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Formats, PixelFormatTest, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 64 samples are more than the renderer offers, so the first format fails and a second request
// goes out with the two multisample pairs removed. Creation still succeeds, and the multisample
// flag is gone from the context.
TEST_F(OpenGLContextTest, MultisamplingThatCannotBeHadIsRetriedWithout) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLContext context;
  aglhost::ClearPixelFormatRequests();
  const std::uint32_t flags = kOpenGLContextMultisample | kOpenGLContextAccelerated;
  ASSERT_NE(context.CreateAGLContext(8, 8, 8, 8, 0, 0, 64, flags, nullptr, true), nullptr);
  const auto& requests = aglhost::PixelFormatRequests();
  // Guards the index below: with fewer than two requests, size() - 2 would wrap round. More than
  // two are allowed, since only the last pair matters.
  ASSERT_GE(requests.size(), 2u);
  const Attributes withSamples{AGL_RGBA,        AGL_RED_SIZE,   8,  AGL_GREEN_SIZE,  8,
                               AGL_BLUE_SIZE,   8,              AGL_ALPHA_SIZE, 8, AGL_SAMPLE_BUFFERS_ARB,
                               1,               AGL_SAMPLES_ARB, 64, AGL_ACCELERATED, AGL_NO_RECOVERY};
  const Attributes without{AGL_RGBA,       AGL_RED_SIZE,  8, AGL_GREEN_SIZE,  8, AGL_BLUE_SIZE,
                           8,              AGL_ALPHA_SIZE, 8, AGL_ACCELERATED, AGL_NO_RECOVERY};
  EXPECT_EQ(requests[requests.size() - 2].attributes, withSamples);
  EXPECT_EQ(requests.back().attributes, without);
  EXPECT_EQ(context.GetFlags(), kOpenGLContextAccelerated);
  // Passing true as the last argument makes the new context current.
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), &context);
  // The context is a local, so it stops being current before it is destroyed.
  COpenGLUtilities::SetCurrentContext(nullptr);
}

TEST_F(OpenGLContextTest, AKeptMultisampleFormatSwitchesMultisamplingOn) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLContext context;
  ASSERT_NE(context.CreateAGLContext(8, 8, 8, 8, 0, 0, 4, kOpenGLContextMultisample | kOpenGLContextAccelerated,
                                     nullptr, true),
            nullptr);
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), &context);
  EXPECT_EQ(glIsEnabled(GL_MULTISAMPLE_ARB), GL_TRUE);
  GLint sampleBuffers = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS_ARB, &sampleBuffers);
  EXPECT_EQ(sampleBuffers, 0);  // no drawable yet
  COpenGLUtilities::SetCurrentContext(nullptr);
}

// The second context is created without acceleration, yet still shares with the accelerated first
// one. Textures are checked in both directions.
TEST_F(OpenGLContextTest, ContextsOfADisplayShareTheirObjects) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLContext first, second;
  ASSERT_NE(first.CreateAGLContext(8, 8, 8, 8, 0, 0, 0, kOpenGLContextAccelerated, nullptr, false), nullptr);
  ASSERT_NE(second.CreateAGLContext(8, 8, 8, 8, 0, 0, 0, 0, nullptr, false), nullptr);
  EXPECT_TRUE(SeesTexturesOf(first, second));
  EXPECT_TRUE(SeesTexturesOf(second, first));
  EXPECT_TRUE(SeesBuffersOf(first, second));
  COpenGLContext* shared = COpenGLContext::GetSharedContext(Display(0));
  ASSERT_NE(shared, nullptr);
  // A repeated call returns the same context and does not create another.
  EXPECT_EQ(COpenGLContext::GetSharedContext(Display(0)), shared);
  // The shared context carries the not-shared flag itself, but other contexts of the display still
  // share with it, as the next check shows.
  EXPECT_EQ(shared->GetFlags(), kOpenGLContextAccelerated | kOpenGLContextNotShared);
  EXPECT_TRUE(SeesTexturesOf(first, *shared));
  COpenGLUtilities::SetCurrentContext(nullptr);
}

// Sharing stops at the display: contexts on two displays see neither textures nor buffers of each
// other, while each sees those of its own display's shared context. The not-shared flag cuts a
// context off even from others on the same display.
TEST_F(OpenGLContextTest, EachDisplayHasItsOwnSharedContext) {
  QUORVIN_REQUIRE_OPENGL();
  // The display module is removed before two displays are set up, and the second display is looked
  // up only after that.
  CDisplayManager::RemoveDMModule(kCDMModuleTypeCoreGraphics);
  UseDisplays(2);
  CDisplayRef second = Display(1);
  COpenGLContext onFirst, onSecond(second), notShared;
  ASSERT_NE(onFirst.CreateAGLContext(8, 8, 8, 8, 0, 0, 0, kOpenGLContextAccelerated, nullptr, false), nullptr);
  ASSERT_NE(onSecond.CreateAGLContext(8, 8, 8, 8, 0, 0, 0, kOpenGLContextAccelerated, nullptr, false), nullptr);
  ASSERT_NE(notShared.CreateAGLContext(8, 8, 8, 8, 0, 0, 0, kOpenGLContextNotShared, nullptr, false), nullptr);
  COpenGLContext* sharedOfSecond = COpenGLContext::GetSharedContext(second);
  ASSERT_NE(sharedOfSecond, nullptr);
  EXPECT_NE(sharedOfSecond, COpenGLContext::GetSharedContext(Display(0)));
  EXPECT_TRUE(sharedOfSecond->GetDisplay() == second);
  EXPECT_TRUE(SeesTexturesOf(onSecond, *sharedOfSecond));
  EXPECT_FALSE(SeesTexturesOf(onFirst, onSecond));
  EXPECT_FALSE(SeesBuffersOf(onFirst, onSecond));
  EXPECT_FALSE(SeesTexturesOf(onFirst, notShared));
  COpenGLUtilities::SetCurrentContext(nullptr);
}

// A default-made display reference stands for no display. Creating a context on it still succeeds,
// but the context finds nothing to share with.
TEST_F(OpenGLContextTest, AContextOfNoValidDisplayIsNotShared) {
  QUORVIN_REQUIRE_OPENGL();
  // Braces matter here: with parentheses the second name would declare a function and not a
  // context.
  COpenGLContext onScreen, nowhere{CDisplayRef()};
  ASSERT_NE(onScreen.CreateAGLContext(8, 8, 8, 8, 0, 0, 0, kOpenGLContextAccelerated, nullptr, false), nullptr);
  ASSERT_NE(nowhere.CreateAGLContext(8, 8, 8, 8, 0, 0, 0, 0, nullptr, false), nullptr);
  EXPECT_FALSE(SeesTexturesOf(onScreen, nowhere));
  COpenGLUtilities::SetCurrentContext(nullptr);
}

TEST_F(OpenGLContextTest, AWindowedContextDrawsIntoItsWindowAndIsClearedFirst) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(6, 4);
  // What the port held before: the first clear replaces it.
  PixMapHandle pixMap = GetGWorldPixMap(canvas.Port());
  // Fills all 24 pixels with a colour that neither clear produces, so a black pixel proves that
  // creating the context cleared the drawable.
  std::fill_n(static_cast<std::uint32_t*>(GetPixBaseAddr(pixMap)), 6 * 4, 0xFF123456u);
  ContextPointer context = canvas.NewContext();
  EXPECT_EQ(aglGetDrawable(context->GetAGLContext()), canvas.Port());
  // Drawing reaches the port only on a swap, so each check swaps first.
  aglSwapBuffers(context->GetAGLContext());
  EXPECT_EQ(canvas.Pixel(0, 0), 0xFF000000u);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  aglSwapBuffers(context->GetAGLContext());
  // The far corner of the 6 x 4 canvas. Pixels read as ARGB, so opaque blue is 0xFF0000FF.
  EXPECT_EQ(canvas.Pixel(5, 3), 0xFF0000FFu);
}

// Attaching or detaching a drawable on one context must not disturb which context is current. The
// check asks AGL itself, because a change there would redirect the GL calls that follow.
TEST_F(OpenGLContextTest, SetDrawableKeepsTheLibrarysCurrentContext) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 4);
  ContextPointer current = canvas.NewContext();
  COpenGLContext other;
  ASSERT_NE(other.CreateAGLContext(8, 8, 8, 8, 0, 0, 0, kOpenGLContextAccelerated, nullptr, false), nullptr);
  EXPECT_TRUE(other.SetDrawable(canvas.Port(), false));
  EXPECT_EQ(aglGetDrawable(other.GetAGLContext()), canvas.Port());
  EXPECT_EQ(aglGetCurrentContext(), current->GetAGLContext());
  // A null port detaches the drawable.
  EXPECT_TRUE(other.SetDrawable(nullptr, false));
  EXPECT_EQ(aglGetDrawable(other.GetAGLContext()), nullptr);
  COpenGLContext empty;
  EXPECT_TRUE(empty.SetDrawable(canvas.Port(), false));  // no AGL context: nothing to do
}

// The display has to be switched first: the same full-screen flag that is dropped for a windowed
// display is now kept and requested. The request then names no colour sizes, and the viewport
// takes the 1024 x 768 of the display.
TEST_F(OpenGLContextTest, FullScreenContextsWhileTheDisplayRunsFullScreen) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(CDisplayManager::BeginFullScreen(Display(0), 1024, 768, 32, 0, false, false, nullptr), noErr);
  ASSERT_TRUE(CDisplayManager::GLContextIsAGLFullscreen());
  COpenGLContext context;
  aglhost::ClearPixelFormatRequests();
  ASSERT_NE(context.CreateAGLContext(8, 8, 8, 8, 16, 0, 0,
                                     kOpenGLContextFullScreen | kOpenGLContextDoubleBuffered | kOpenGLContextAccelerated,
                                     nullptr, true),
            nullptr);
  EXPECT_EQ(LastAttributes(), (Attributes{AGL_DOUBLEBUFFER, AGL_RGBA, AGL_FULLSCREEN, AGL_ACCELERATED,
                                          AGL_NO_RECOVERY, AGL_DEPTH_SIZE, 16}));
  EXPECT_TRUE(context.GetFlags() & kOpenGLContextFullScreen);
  EXPECT_FALSE(aglIsEnabled(context.GetAGLContext(), AGL_FS_CAPTURE_SINGLE));
  EXPECT_EQ(aglGetDrawable(context.GetAGLContext()), nullptr);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 1024);
  EXPECT_EQ(viewport[3], 768);
  Canvas canvas(4, 4);
  // Returns true although nothing is attached: a full-screen context has no window to draw into.
  EXPECT_TRUE(context.SetDrawable(canvas.Port(), false));  // left alone
  EXPECT_EQ(aglGetDrawable(context.GetAGLContext()), nullptr);
  // The context stops being current before full screen ends.
  COpenGLUtilities::SetCurrentContext(nullptr);
  CDisplayManager::EndFullScreen(false);
}

TEST_F(OpenGLContextTest, ExtensionsAreFoundInTheStringIgnoringCase) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 4);
  ContextPointer context = canvas.NewContext();
  // Needs a current context, since glGetString returns null without one and a string cannot be
  // built from null.
  const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // Names are separated by spaces. If there is just one, find gives npos and substr takes the
  // whole string.
  const std::string first = extensions.substr(0, extensions.find(' '));
  EXPECT_TRUE(context->HaveExtension(CString(first.c_str())));
  EXPECT_TRUE(context->HaveExtension(CString("gl_arb_multitexture")));
  EXPECT_TRUE(context->HaveExtension(CString("ARB_multitexture")));  // without the prefix
  EXPECT_FALSE(context->HaveExtension(CString("GL_QUORVIN_made_up")));
  // The driver-bug exception only concerns some NVIDIA cards, not this one.
  EXPECT_EQ(context->HaveExtension(CString("ATI_texture_env_combine3")),
            extensions.find("ATI_texture_env_combine3") != std::string::npos);
}

// The order of steps decides the result. With no context current the extension string is empty, so
// an answer can come only from the version: multitexture is implied by it, non-power-of-two
// textures are not. That negative answer is cached under the exact spelling asked for.
TEST_F(OpenGLContextTest, AnswersAreCachedAndAnEmptyStringIsReadAgain) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLContext context;
  ASSERT_NE(context.CreateAGLContext(8, 8, 8, 8, 0, 0, 0, kOpenGLContextAccelerated, nullptr, false), nullptr);
  // The version is read on the first extension question of the run (which
  // makes a context current), before no context is current here.
  COpenGLUtilities::HaveExtension(CString("GL_ARB_multitexture"));
  aglSetCurrentContext(nullptr);
  // No current context: no extension string; the version still implies some.
  EXPECT_TRUE(context.HaveExtension(CString("GL_ARB_multitexture")));
  EXPECT_FALSE(context.HaveExtension(CString("GL_ARB_texture_non_power_of_two")));
  context.SetCurrent();
  EXPECT_FALSE(context.HaveExtension(CString("GL_ARB_texture_non_power_of_two")));  // cached
  // The lower-case spelling is a different cache key, so this question is worked out afresh and
  // finds the extension string that is now readable.
  EXPECT_TRUE(context.HaveExtension(CString("GL_ARB_texture_non_power_of_two").GetLower()));  // read now
  COpenGLUtilities::SetCurrentContext(nullptr);
}

struct ImpliedCase {
  const char* name;
  std::uint32_t version;
  bool implied;
};

// Rows come in pairs around a threshold: 0x12F is the largest value below 0x130, where
// multitexture becomes implied. Unlike HaveExtension, this lookup is case-sensitive. The vertex
// buffer row shows an extension that is not implied even at 0x200. No context is needed, as the
// version is passed in.
TEST(ExtensionsImpliedByVersion, ThresholdsOfTheTable) {
  const ImpliedCase cases[] = {
      {"GL_EXT_bgra", 0x120, false},          {"GL_EXT_bgra", 0x121, true},
      {"GL_ARB_multitexture", 0x12F, false},  {"GL_ARB_multitexture", 0x130, true},
      {"GL_ARB_vertex_program", 0x13F, false}, {"GL_ARB_vertex_program", 0x140, true},
      {"GL_NV_blend_square", 0x150, true},    {"gl_arb_multitexture", 0x200, false},  // exact names only
      {"GL_ARB_vertex_buffer_object", 0x200, false},
  };
  for (const ImpliedCase& implied : cases) {
    EXPECT_EQ(COpenGLContext::VersionImpliesExtension(CString(implied.name), implied.version), implied.implied)
        << implied.name << " at " << std::hex << implied.version;
  }
}

// Constructing a context adds it to the end of the list, even before any AGL context is created
// for it.
TEST_F(OpenGLContextTest, TheContextListHoldsTheLiveContexts) {
  auto* context = new COpenGLContext;
  EXPECT_TRUE(COpenGLContext::ContextIsRegistered(context));
  EXPECT_EQ(COpenGLContext::GetContextList().back(), context);
  COpenGLUtilities::DestroyContext(context);
  // After DestroyContext the pointer is only a value to look up; it must not be dereferenced.
  EXPECT_FALSE(COpenGLContext::ContextIsRegistered(context));
  EXPECT_FALSE(COpenGLContext::ContextIsRegistered(nullptr));
}

}  // namespace
}  // namespace gltest
