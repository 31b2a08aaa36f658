/*
 * Runs the static helpers of COpenGLUtilities against real contexts on small canvases, and its
 * version, card and driver bug lookups against plain strings and numbers. Two records of the
 * current context are compared: the one COpenGLUtilities keeps and the one AGL reports, which need
 * not agree. Tests that need a renderer start with QUORVIN_REQUIRE_OPENGL, then usually make a
 * Canvas whose NewContext leaves the new context current. Current context, suspended context and
 * rectangle texture switch are static state, so the order of calls within a test matters. The last
 * test simulates a system without OpenGL and checks the failure values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CImage.h"
#include "CImageBuffer.h"
#include "CSystemUtilities.h"
#include "gl_test_support.h"

namespace gltest {
namespace {

using OpenGLCurrentContextTest = OpenGLTest;

TEST_F(OpenGLCurrentContextTest, NoneLeavesTheSharedContextCurrentUnderneath) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 4);
  ContextPointer context = canvas.NewContext();
  ASSERT_EQ(COpenGLUtilities::GetCurrentContext(), context.get());
  EXPECT_TRUE(COpenGLUtilities::SetCurrentContext(nullptr));
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), nullptr);
  COpenGLContext* shared = COpenGLContext::GetSharedContext(Display(0));
  ASSERT_NE(shared, nullptr);
  // "None" exists only in the record of COpenGLUtilities. AGL still has the shared context
  // current, so a GL call made now reaches that context.
  EXPECT_EQ(aglGetCurrentContext(), shared->GetAGLContext());
}

TEST_F(OpenGLCurrentContextTest, AContextThatCannotBeMadeCurrentIsNotRecorded) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 4);
  ContextPointer context = canvas.NewContext();
  COpenGLContext empty;  // no AGL context
  // A failed switch must leave the old record in place. Otherwise the record would name this local
  // object, which is gone when the test ends.
  EXPECT_FALSE(COpenGLUtilities::SetCurrentContext(&empty));
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), context.get());
}

TEST_F(OpenGLCurrentContextTest, DestroyingTheCurrentContextLeavesNone) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 4);
  ContextPointer kept = canvas.NewContext();
  // A bare pointer, because DestroyContext takes the object over. For the same reason kept is
  // released from its smart pointer before it is handed in below, so that it is not destroyed
  // twice.
  auto* other = new COpenGLContext;
  ASSERT_NE(other->CreateAGLContext(8, 8, 8, 8, 0, 0, 0, kOpenGLContextAccelerated, nullptr, false), nullptr);
  EXPECT_TRUE(COpenGLUtilities::DestroyContext(other));
  // Destroying the other context must not disturb the record of kept. Only when kept itself goes
  // does the record become null.
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), kept.get());
  EXPECT_TRUE(COpenGLUtilities::DestroyContext(kept.release()));
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), nullptr);
  // Destroying null counts as success, so callers need no check of their own.
  EXPECT_TRUE(COpenGLUtilities::DestroyContext(nullptr));
}

TEST_F(OpenGLCurrentContextTest, ScratchContextsAreOnePerDisplayAndNotMadeCurrent) {
  QUORVIN_REQUIRE_OPENGL();
  CDisplayManager::RemoveDMModule(kCDMModuleTypeCoreGraphics);
  UseDisplays(2);
  COpenGLContext* first = COpenGLUtilities::GetScratchContext(Display(0));
  COpenGLContext* second = COpenGLUtilities::GetScratchContext(Display(1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Each display has its own scratch context, and asking again gives the same object, so the
  // pointers can be compared directly. An empty display reference stands for the screen display,
  // here display 0.
  EXPECT_NE(first, second);
  EXPECT_EQ(COpenGLUtilities::GetScratchContext(Display(0)), first);
  EXPECT_EQ(COpenGLUtilities::GetScratchContext(CDisplayRef()), first);  // the screen display's
  EXPECT_EQ(first->GetFlags(), kOpenGLContextAccelerated);
  // Both records are checked: fetching a scratch context makes it current neither for AGL nor for
  // COpenGLUtilities. UseScratchContext is the call that switches to it.
  EXPECT_NE(aglGetCurrentContext(), first->GetAGLContext());
  EXPECT_NE(COpenGLUtilities::GetCurrentContext(), first);
}

TEST_F(OpenGLCurrentContextTest, AQueryGivesTheCurrentContextBack) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 4);
  ContextPointer context = canvas.NewContext();
  // The renderer is asked for by display, not by context, so the query may switch contexts on the
  // way. The caller's context has to be back in both records afterwards, or its next GL calls
  // would go elsewhere.
  EXPECT_FALSE(COpenGLUtilities::GetGraphicsCardRenderer(Display(0)).IsEmpty());
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), context.get());
  EXPECT_EQ(aglGetCurrentContext(), context->GetAGLContext());
  EXPECT_NE(COpenGLUtilities::GetGLVersion(), 0u);
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), context.get());
}

TEST_F(OpenGLCurrentContextTest, AQueryFromTheScratchContextItselfLeavesNone) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_TRUE(COpenGLUtilities::UseScratchContext(Display(0)));
  COpenGLContext* scratch = COpenGLUtilities::GetScratchContext(Display(0));
  ASSERT_EQ(COpenGLUtilities::GetCurrentContext(), scratch);
  EXPECT_TRUE(COpenGLUtilities::UseScratchContext(Display(0)));  // already: nothing changes
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), scratch);
  COpenGLUtilities::SetCurrentContext(nullptr);

  // The scratch context current with no saved context: the query's restore
  // finds none.
  COpenGLUtilities::SetCurrentContext(scratch);
  // The query still answers, but it ends with none current instead of the scratch context that was
  // current before the call. Code that works in the scratch context has to make it current again
  // after such a query.
  EXPECT_FALSE(COpenGLUtilities::GetGraphicsCardRenderer(Display(0)).IsEmpty());
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), nullptr);
}

TEST_F(OpenGLCurrentContextTest, AnInnerQueryUsesUpTheSavedContext) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 4);
  ContextPointer context = canvas.NewContext();
  // CanDoFSAA asks GetGLVersion inside when the extension string does not
  // decide; either way the current context is not the scratch one after.
  COpenGLUtilities::CanDoFSAA(Display(0), kFSAAModeMultisample);
  // An inequality, because the outcome depends on the path taken: the canvas's context may be
  // back, or none may be current. Only being left on the scratch context is ruled out.
  EXPECT_NE(COpenGLUtilities::GetCurrentContext(), COpenGLUtilities::GetScratchContext(Display(0)));
}

TEST_F(OpenGLCurrentContextTest, SuspendDetachesOnlyTheContextOfThePort) {
  QUORVIN_REQUIRE_OPENGL();
  // Two canvases give two different ports, so that a suspend for the wrong port can be told from
  // one for the port the context draws to.
  Canvas canvas(4, 4), elsewhere(4, 4);
  ContextPointer context = canvas.NewContext();
  AGLContext agl = context->GetAGLContext();

  // Suspend compares the given port with the drawable of the current context. On a mismatch it
  // answers false and records nothing, which is why the Resume that follows leaves the drawable
  // alone.
  EXPECT_FALSE(COpenGLUtilities::SuspendOpenGL(elsewhere.Port()));
  EXPECT_EQ(aglGetDrawable(agl), canvas.Port());
  COpenGLUtilities::ResumeOpenGL();  // nothing recorded: nothing done
  EXPECT_EQ(aglGetDrawable(agl), canvas.Port());

  EXPECT_TRUE(COpenGLUtilities::SuspendOpenGL(canvas.Port()));
  EXPECT_EQ(aglGetDrawable(agl), nullptr);
  // Colour writes are switched off while the context is detached, so that the check after Resume
  // can tell a mask set by Resume from one it left alone. All four channels must be on again.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  COpenGLUtilities::ResumeOpenGL();
  EXPECT_EQ(aglGetDrawable(agl), canvas.Port());
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);

  // A null port skips the comparison and detaches the current context from its drawable. Resume
  // still knows which port to put back.
  EXPECT_TRUE(COpenGLUtilities::SuspendOpenGL(nullptr));  // whatever the drawable is
  EXPECT_EQ(aglGetDrawable(agl), nullptr);
  COpenGLUtilities::ResumeOpenGL();
  EXPECT_EQ(aglGetDrawable(agl), canvas.Port());
}

TEST_F(OpenGLCurrentContextTest, SuspendWithoutACurrentContextFails) {
  // No renderer is needed here, since there is no context to detach. A Resume after the failed
  // Suspend has to be harmless, so that callers may pair the two calls without looking at the
  // result.
  COpenGLUtilities::SetCurrentContext(nullptr);
  EXPECT_FALSE(COpenGLUtilities::SuspendOpenGL(nullptr));
  COpenGLUtilities::ResumeOpenGL();
}

TEST_F(OpenGLCurrentContextTest, InFullScreenSuspendOnlyRecords) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 4);
  ContextPointer context = canvas.NewContext();
  ASSERT_EQ(CDisplayManager::BeginFullScreen(Display(0), 1024, 768, 32, 0, false, false, nullptr), noErr);
  ASSERT_TRUE(CDisplayManager::GLContextIsAGLFullscreen());
  // In full screen Suspend answers true as it does in a window, but the drawable stays attached.
  // Callers therefore cannot take true to mean that the context was detached.
  EXPECT_TRUE(COpenGLUtilities::SuspendOpenGL(canvas.Port()));
  EXPECT_EQ(aglGetDrawable(context->GetAGLContext()), canvas.Port());
  COpenGLUtilities::ResumeOpenGL();
  EXPECT_EQ(aglGetDrawable(context->GetAGLContext()), canvas.Port());
  // Full screen is static state of CDisplayManager and does not end with the canvas or the
  // context, so it is left explicitly.
  CDisplayManager::EndFullScreen(false);
}

// Four columns of three rows, each pixel its own colour: red rising to the
// right, green rising downwards in the picture (so rows are told apart).
std::uint32_t PatternPixel(int x, int rowFromTop) {
  // Pixel (0, 0) is 0xFF405020 and pixel (2, 2) is 0xFFC0F020. In column 3 the red product is
  // 0x100, whose single bit lands in the alpha byte, which is already full, so red there is 0x00.
  // The four columns still differ from each other.
  return 0xFF000000u | static_cast<std::uint32_t>(0x40 * (x + 1)) << 16 |
         static_cast<std::uint32_t>(0x50 * (rowFromTop + 1)) << 8 | 0x20;
}

// Draws the pattern into the current context, so a context must be current before the call.
// glDrawPixels takes the bottom row first, hence the loop from the last row up to row 0; with
// three rows the order is 2, 1, 0.
void DrawPattern(int width, int height) {
  std::vector<std::uint32_t> bottomFirst;
  for (int row = height - 1; row >= 0; --row) {
    // The pixels go in with alpha 0 while the tests expect PatternPixel with alpha 0xFF. A read
    // that merely copied the frame's alpha would therefore fail the comparison.
    for (int x = 0; x < width; ++x) bottomFirst.push_back(PatternPixel(x, row) & 0x00FFFFFFu);  // alpha 0
  }
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel under this projection, so raster position (0, 0) is the lower left
  // corner of the viewport and the picture fills it exactly.
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRasterPos2i(0, 0);
  // GL_BGRA with the reversed 8888 type reads each 32-bit word as alpha, red, green, blue from the
  // top byte down. That is the layout PatternPixel builds, whatever the byte order of the machine.
  glDrawPixels(width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomFirst.data());
}

TEST_F(OpenGLCurrentContextTest, AFrameIsReadBackTopRowFirstAndOpaque) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 3);
  ContextPointer drawn = canvas.NewContext();
  DrawPattern(4, 3);
  COpenGLContext other;
  ASSERT_NE(other.CreateAGLContext(8, 8, 8, 8, 0, 0, 0, kOpenGLContextAccelerated, nullptr, false), nullptr);
  // With another context current, the read has to switch to the drawn context and then back again,
  // which the check after the loop confirms.
  ASSERT_TRUE(COpenGLUtilities::SetCurrentContext(&other));

  CMemBuffer pixels;
  ASSERT_TRUE(COpenGLUtilities::ReadContextFrame(drawn.get(), CRect(0, 0, 4, 3), pixels));
  // Four bytes a pixel and no padding between rows: 4 x 3 x 4 = 48 bytes. The index row * 4 + x
  // below relies on this, so pixel (1, 2) is word 9, with the value 0xFF80F020.
  ASSERT_EQ(pixels.GetBufferSize(), 4u * 3u * 4u);
  const auto* read = static_cast<const std::uint32_t*>(pixels.GetBufferData(0));
  for (int row = 0; row < 3; ++row) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(read[row * 4 + x], PatternPixel(x, row)) << "at " << x << ", " << row;
      // The canvas must show the pattern as well, since reading the frame also swaps it to the
      // drawable. DrawPattern itself does not swap.
      EXPECT_EQ(canvas.Pixel(x, row), PatternPixel(x, row)) << "the swap showed the frame";
    }
  }
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), &other);
  // GL keeps its error flag per context, so the drawn context is made current before asking. The
  // flag of the other context would say nothing about the read.
  drawn->SetCurrent();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The context called other is a local object, so it is taken out of the record before it goes
  // out of scope.
  COpenGLUtilities::SetCurrentContext(nullptr);
}

TEST_F(OpenGLCurrentContextTest, TheImageOfAContextHoldsItsFrameTopRowFirst) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 3);
  ContextPointer drawn = canvas.NewContext();
  DrawPattern(4, 3);
  COpenGLUtilities::SetCurrentContext(nullptr);
  // This is null, since none was just set. The comparison after the loop shows that taking the
  // image does not leave the drawn context current.
  COpenGLContext* before = COpenGLUtilities::GetCurrentContext();

  // The image starts without any size. GetImageOfContext has to give it pixels of the size of the
  // rectangle, here 4 by 3.
  CImage image(0, 0, 32, 1);
  COpenGLUtilities::GetImageOfContext(drawn.get(), CRect(0, 0, 4, 3), image);
  CImageBuffer* pixels = image.GetImageBuffer();
  ASSERT_NE(pixels, nullptr);
  ASSERT_EQ(pixels->GetWidth(), 4u);
  ASSERT_EQ(pixels->GetHeight(), 3u);
  for (uint32_t row = 0; row < 3; ++row) {
    for (uint32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(pixels->GetPixel(x, row), PatternPixel(static_cast<int>(x), static_cast<int>(row)))
          << "at " << x << ", " << row;
    }
  }
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), before);

  CImage untouched(0, 0, 32, 1);
  // A rectangle of no width leaves the image as it was, without a pixel map, instead of giving it
  // an empty one.
  COpenGLUtilities::GetImageOfContext(drawn.get(), CRect(0, 0, 0, 3), untouched);
  EXPECT_EQ(untouched.GetPixMap(), nullptr);
}

TEST_F(OpenGLCurrentContextTest, ReadingNeedsAContextWithADrawable) {
  QUORVIN_REQUIRE_OPENGL();
  // The buffer starts with 8 bytes, a size that no read of a 4 by 3 frame would leave. Finding 8
  // at the end shows that none of the three failed reads touched it.
  CMemBuffer pixels(8);
  COpenGLContext noDrawable;
  ASSERT_NE(noDrawable.CreateAGLContext(8, 8, 8, 8, 0, 0, 0, kOpenGLContextAccelerated, nullptr, false), nullptr);
  EXPECT_FALSE(COpenGLUtilities::ReadContextFrame(&noDrawable, CRect(0, 0, 4, 3), pixels));
  EXPECT_FALSE(COpenGLUtilities::ReadContextFrame(nullptr, CRect(0, 0, 4, 3), pixels));  // nothing suspended
  Canvas canvas(4, 3);
  ContextPointer drawn = canvas.NewContext();
  // This context does have a drawable, so the empty rectangle alone makes the read fail.
  EXPECT_FALSE(COpenGLUtilities::ReadContextFrame(drawn.get(), CRect(0, 0, 0, 3), pixels));
  EXPECT_EQ(pixels.GetBufferSize(), 8u);
}

TEST_F(OpenGLCurrentContextTest, TheSuspendedContextIsReadWhenNoneIsNamed) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 3);
  ContextPointer drawn = canvas.NewContext();
  DrawPattern(4, 3);
  ASSERT_TRUE(COpenGLUtilities::SuspendOpenGL(nullptr));
  CMemBuffer pixels;
  // Detached, it has no drawable to read.
  EXPECT_FALSE(COpenGLUtilities::ReadContextFrame(nullptr, CRect(0, 0, 4, 3), pixels));
  COpenGLUtilities::ResumeOpenGL();
}

// These calls give no result to look at. The test only shows that they return when no context is
// current and when the context passed is null.
TEST_F(OpenGLCurrentContextTest, TheDockIconIsLeftAlone) {
  COpenGLUtilities::SetCurrentContext(nullptr);
  COpenGLUtilities::SetDockIconToCurrentContext(64, 64);
  COpenGLUtilities::SetDockIconToContext(64, 64, nullptr);
  COpenGLUtilities::ResetDockIconToAppIcon();
}

// Renderer queries.

struct VersionCase {
  const char* text;
  std::uint32_t version;
};

TEST(GLVersionParsing, DigitsFillNibblesFromTheTop) {
  const VersionCase cases[] = {
      {"1.4.2 ATI-1.3.36", 0x142},
      {"1.5 APPLE", 0x150},
      {"1.2", 0x120},
      {"2.0.1", 0x201},
      {"2.1 Mesa 22.3.6", 0x210},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", 0x450},
      {"1.2.3.4", 0x123},
      {".1", 0x100},
      {"OpenGL ES 3.2", 0},
      {"", 0},
  };
  for (const VersionCase& version : cases) {
    EXPECT_EQ(COpenGLUtilities::ParseGLVersion(version.text), version.version) << version.text;
  }
  // A null text reads as no version, the same answer as for an empty one.
  EXPECT_EQ(COpenGLUtilities::ParseGLVersion(nullptr), 0u);
}

struct CardCase {
  const char* renderer;
  std::uint32_t card;
};

TEST(GraphicsCardType, RendererNamesGiveTheirCards) {
  // Many rows share parts of their names, so they guard the order in which names are tried.
  // "GeForce FX 5200 Ultra" has a card of its own while "FX Go5200" falls to the general FX card,
  // and a GTX 1060 gets only the maker's card. A Radeon HD 2600 gives the same card whether the
  // text starts with ATI or AMD.
  const CardCase cases[] = {
      {"NVIDIA GeForce2 MX OpenGL Engine", kGraphicsCardGeForce2},
      {"NVIDIA GeForce3 OpenGL Engine", kGraphicsCardGeForce3},
      {"NVIDIA GeForce4 MX OpenGL Engine", kGraphicsCardGeForce4MX},
      {"NVIDIA GeForce4 Ti OpenGL Engine", kGraphicsCardGeForce4},
      {"NVIDIA GeForce FX 5200 Ultra OpenGL Engine", kGraphicsCardGeForceFX5200Ultra},
      {"NVIDIA GeForce FX Go5200 OpenGL Engine", kGraphicsCardGeForceFX},
      {"NVIDIA NV34MAP OpenGL Engine", kGraphicsCardGeForceFX},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", kGraphicsCardNVIDIA},
      {"ATI Radeon 7000 OpenGL Engine", kGraphicsCardRadeon7000},
      {"ATI Radeon 8500 OpenGL Engine", kGraphicsCardRadeon8500},
      {"ATI Radeon 9000 OpenGL Engine", kGraphicsCardRadeon9000},
      {"ATI Radeon 9200 OpenGL Engine", kGraphicsCardRadeon9200},
      {"ATI Radeon 9600 OpenGL Engine", kGraphicsCardRadeon9600},  // the display's card is no mobile part
      {"ATI Radeon 9700 OpenGL Engine", kGraphicsCardRadeon9700},
      {"ATI Radeon 9800 XT OpenGL Engine", kGraphicsCardRadeon9800},
      {"ATI Radeon X800 XT OpenGL Engine", kGraphicsCardRadeonX800XT},
      {"ATI Radeon HD 2600 OpenGL Engine", kGraphicsCardRadeon2600},
      {"ATI Radeon OpenGL Engine", kGraphicsCardRadeonGeneric},
      {"ATI Rage 128 OpenGL Engine", kGraphicsCardOther},
      {"Generic", kGraphicsCardOther},
      // Mesa's renderers.
      {"llvmpipe (LLVM 15.0.6, 256 bits)", kGraphicsCardOther},
      {"softpipe", kGraphicsCardOther},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", kGraphicsCardOther},
      {"NV134", kGraphicsCardOther},  // nouveau names no maker
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", kGraphicsCardRadeon},
      {"AMD Radeon HD 2600 XT (rv630, LLVM 15.0.6, DRM 2.50, 6.1.0-13-amd64)", kGraphicsCardRadeon2600},
      {"", kGraphicsCardOther},
  };
  for (const CardCase& card : cases) {
    EXPECT_EQ(COpenGLUtilities::GetGraphicsCardType(CString(card.renderer)), card.card) << card.renderer;
  }
}

// One question to HasDriverBug and its answer. The system version is compared as a hex number, so
// 0x102F is the last value below 0x1030.
struct DriverBugCase {
  GLDriverBugs bug;
  std::uint32_t card;
  unsigned long system;
  bool has;
};

TEST(DriverBugs, ByCardAndSystemVersion) {
  // Where a bug depends on the version, rows sit on both sides of the limit: for kGLDriverBug5,
  // 0x1034 has it and 0x1035 does not. Limits can differ by card: kGLDriverBug6 begins at 0x1030
  // on the GeForce4 and is gone at 0x1036 on the GeForce FX. The last two rows cast plain numbers
  // and must answer false.
  const DriverBugCase cases[] = {
      {kGLDriverBugTextureEnvCombine3, kGraphicsCardGeForce3, 0x1033, true},
      {kGLDriverBugTextureEnvCombine3, kGraphicsCardGeForce3, 0x1034, false},
      {kGLDriverBugTextureEnvCombine3, kGraphicsCardGeForceFX5200Ultra, 0x1028, true},
      {kGLDriverBugTextureEnvCombine3, kGraphicsCardGeForce4MX, 0x1033, false},
      {kGLDriverBugTextureEnvCombine3, kGraphicsCardOther, 0x1020, false},
      {kGLDriverBug1, kGraphicsCardGeForce4, 0x1033, true},
      {kGLDriverBug1, kGraphicsCardGeForceFX, 0x1033, false},
      {kGLDriverBug2, kGraphicsCardGeForce4, 0x1030, true},
      {kGLDriverBug2, kGraphicsCardGeForce4, 0x102F, false},
      {kGLDriverBug3, kGraphicsCardGeForce2, 0x102F, true},
      {kGLDriverBug3, kGraphicsCardGeForce2, 0x1030, false},
      {kGLDriverBug4, kGraphicsCardRadeon9600, 0x1049, true},
      {kGLDriverBug4, kGraphicsCardRadeon9600Mobile, 0x1033, false},
      {kGLDriverBug5, kGraphicsCardGeForceFX5200Ultra, 0x1034, true},
      {kGLDriverBug5, kGraphicsCardGeForceFX5200Ultra, 0x1035, false},
      {kGLDriverBug6, kGraphicsCardGeForce4, 0x1030, true},
      {kGLDriverBug6, kGraphicsCardGeForce4, 0x102F, false},
      {kGLDriverBug6, kGraphicsCardGeForceFX, 0x1035, true},
      {kGLDriverBug6, kGraphicsCardGeForceFX, 0x1036, false},
      {kGLDriverBug7, kGraphicsCardGeForce4, 0x1049, true},
      {kGLDriverBug7, kGraphicsCardGeForceFX5200Ultra, 0x1036, false},
      {static_cast<GLDriverBugs>(8), kGraphicsCardGeForce3, 0x1020, false},
      {static_cast<GLDriverBugs>(9), kGraphicsCardGeForce4, 0x1030, false},
  };
  for (const DriverBugCase& bug : cases) {
    // Card and system version are passed in, so the answers do not depend on the machine that runs
    // the test.
    EXPECT_EQ(COpenGLUtilities::HasDriverBug(bug.bug, bug.card, bug.system), bug.has)
        << "bug " << bug.bug << " card " << std::hex << bug.card << " system " << bug.system;
  }
}

TEST(RectangleTextures, TheSwitchAnswersItsPreviousValue) {
  EXPECT_TRUE(COpenGLUtilities::AllowRectangleTextures());
  // The setter returns the value it replaces, so a caller can put it back later. From true,
  // setting false answers true, and setting true then answers false. The test ends on true, as it
  // began, because the switch is static.
  EXPECT_TRUE(COpenGLUtilities::SetAllowRectangleTextures(false));
  EXPECT_FALSE(COpenGLUtilities::AllowRectangleTextures());
  EXPECT_FALSE(COpenGLUtilities::SetAllowRectangleTextures(true));
}

using OpenGLRendererTest = OpenGLTest;

TEST_F(OpenGLRendererTest, TheVersionAndRendererAreThoseOfTheDriver) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 4);
  ContextPointer context = canvas.NewContext();
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(COpenGLUtilities::GetGLVersion(), COpenGLUtilities::ParseGLVersion(version));
  // Versions packed into nibbles compare as plain numbers: 2.1 is 0x210, and 4.5 as 0x450 is
  // greater.
  EXPECT_GE(COpenGLUtilities::GetGLVersion(), 0x210u);  // the compatibility profile of 2.1 at least
  EXPECT_STREQ(COpenGLUtilities::GetGraphicsCardRenderer(Display(0)).GetNarrow(kCFStringEncodingUTF8), renderer);
  EXPECT_EQ(COpenGLUtilities::GetGraphicsCardType(Display(0)),
            COpenGLUtilities::GetGraphicsCardType(CString(renderer)));
  // The low byte of a card value tells the maker, and 2 there is what IsATICard has to agree with.
  // A new card value must keep that byte right.
  EXPECT_EQ(COpenGLUtilities::IsATICard(Display(0)),
            (COpenGLUtilities::GetGraphicsCardType(CString(renderer)) & 0xFF) == 2);
}

TEST_F(OpenGLRendererTest, ExtensionsOfTheCurrentContextOrOfTheScratchContext) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLUtilities::SetCurrentContext(nullptr);
  EXPECT_TRUE(COpenGLUtilities::HaveExtension(CString("GL_ARB_vertex_buffer_object")));
  // A made-up name must be refused, which shows that the extension string is really searched. With
  // none current the scratch context is asked, and none is current again afterwards.
  EXPECT_FALSE(COpenGLUtilities::HaveExtension(CString("GL_QUORVIN_made_up")));
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), nullptr);
  Canvas canvas(4, 4);
  ContextPointer context = canvas.NewContext();
  EXPECT_TRUE(COpenGLUtilities::HaveExtension(CString("GL_ARB_multitexture")));
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), context.get());
}

TEST_F(OpenGLRendererTest, TextureUnitsFromTheCurrentOrTheScratchContext) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLUtilities::SetCurrentContext(nullptr);
  const std::uint32_t units = COpenGLUtilities::GetGLMaxTextureUnits();
  EXPECT_GE(units, 2u);
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), nullptr);
  Canvas canvas(4, 4);
  ContextPointer context = canvas.NewContext();
  // The scratch context and the canvas's context must report the same number, so a caller may ask
  // before it has a context of its own.
  EXPECT_EQ(COpenGLUtilities::GetGLMaxTextureUnits(), units);
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), context.get());
}

TEST_F(OpenGLRendererTest, AntialiasingOfTheTwoKinds) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 4);
  ContextPointer context = canvas.NewContext();
  EXPECT_TRUE(COpenGLUtilities::CanDoFSAA(Display(0), kFSAAModeMultisample));
  EXPECT_TRUE(COpenGLUtilities::CanDoFSAA(Display(0), kFSAAModeAny));
  // Mesa's renderers offer no ATI anti-aliasing parameter.
  EXPECT_FALSE(COpenGLUtilities::CanDoFSAA(Display(0), kFSAAModeATI));
  // A mode that is not among those asked above gets false rather than being treated as
  // kFSAAModeAny.
  EXPECT_FALSE(COpenGLUtilities::CanDoFSAA(Display(0), static_cast<FSAAMode>(3)));
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), context.get());
  // Switching it on is asked of the driver, which turns the parameter down.
  EXPECT_EQ(COpenGLUtilities::EnableRadeonFSAA(4), CSystemUtilities::GetSystemVersion() >= 0x1020);
  COpenGLUtilities::SetCurrentContext(nullptr);
  EXPECT_FALSE(COpenGLUtilities::EnableRadeonFSAA(4));
}

TEST_F(OpenGLRendererTest, BufferObjectEntryPointsAreLookedUpByName) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 4);
  ContextPointer context = canvas.NewContext();
  EXPECT_NE(COpenGLUtilities::GetExtensionProc(CString("glBindBufferARB")), nullptr);
  // An unknown name has to give null, so that callers can test the pointer before they call
  // through it.
  EXPECT_EQ(COpenGLUtilities::GetExtensionProc(CString("glNoSuchFunctionARB")), nullptr);
  GLuint buffer = 0;
  COpenGLUtilities::glGenBuffersARB(1, &buffer);
  ASSERT_NE(buffer, 0u);
  COpenGLUtilities::glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
  // The 16 bytes go into a buffer object and come back through a mapping, which shows that the
  // looked-up entry points work together on the bound buffer and not just that they are found.
  const std::uint32_t words[4] = {1, 2, 3, 0xDEADBEEF};
  COpenGLUtilities::glBufferDataARB(GL_ARRAY_BUFFER_ARB, sizeof words, words, GL_STATIC_DRAW_ARB);
  void* mapped = COpenGLUtilities::glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_READ_ONLY_ARB);
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(std::memcmp(mapped, words, sizeof words), 0);
  // GL_TRUE means that the buffer's contents stayed valid while it was mapped. The mapped pointer
  // must not be used after this call.
  EXPECT_EQ(COpenGLUtilities::glUnmapBufferARB(GL_ARRAY_BUFFER_ARB), GL_TRUE);
  COpenGLUtilities::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  glDeleteBuffersARB(1, &buffer);
}

TEST_F(OpenGLRendererTest, CheckForErrorClearsThePendingError) {
  QUORVIN_REQUIRE_OPENGL();
  Canvas canvas(4, 4);
  ContextPointer context = canvas.NewContext();
  aglGetError();  // what earlier calls left (AGL checks the GL error only without one)
  glEnable(0xFFFF);  // not a capability
  // CheckForError returns nothing, so the cleared flag is the only trace it leaves. glGetError
  // clears the flag as well, so asking it before this call would spoil the test.
  COpenGLUtilities::CheckForError();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Without OpenGL every question gets its failure value. A display that
// had no context before, so that nothing made earlier answers for it.
TEST_F(OpenGLRendererTest, WithoutOpenGLEveryCallFails) {
  displayhost::SetDisplays({displayhost::Display{77, CGRect{{0, 0}, {640, 480}}}});
  CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
  aglhost::SimulateNoOpenGL(true);
  // Starting from -1 shows that aglGetVersion really writes 0 and does not just leave the variable
  // alone.
  GLint major = -1, minor = -1;
  aglGetVersion(&major, &minor);
  EXPECT_EQ(major, 0);
  EXPECT_FALSE(COpenGLUtilities::IsOpenGLAvailable(1, 0));
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), nullptr);
  EXPECT_EQ(COpenGLUtilities::GetGLVersion(), 0u);
  EXPECT_TRUE(COpenGLUtilities::GetGraphicsCardRenderer(Display(0)).IsEmpty());
  EXPECT_EQ(COpenGLUtilities::GetGraphicsCardType(Display(0)), kGraphicsCardOther);
  EXPECT_EQ(COpenGLUtilities::GetScratchContext(Display(0)), nullptr);
  EXPECT_FALSE(COpenGLUtilities::UseScratchContext(Display(0)));
  EXPECT_EQ(COpenGLContext::GetSharedContext(Display(0)), nullptr);
  EXPECT_FALSE(COpenGLUtilities::HaveExtension(CString("GL_ARB_multitexture")));
  EXPECT_EQ(COpenGLUtilities::GetGLMaxTextureUnits(), 0u);
  EXPECT_FALSE(COpenGLUtilities::CanDoFSAA(Display(0), kFSAAModeAny));
  EXPECT_FALSE(COpenGLUtilities::EnableRadeonFSAA(4));
  // Setting none succeeds even without OpenGL, since no context has to be made current. Suspending
  // fails, as there is nothing to detach.
  EXPECT_TRUE(COpenGLUtilities::SetCurrentContext(nullptr));
  EXPECT_FALSE(COpenGLUtilities::SuspendOpenGL(nullptr));
  COpenGLUtilities::CheckForError();

  Canvas canvas(4, 4);
  COpenGLContext context;
  context.SetContextWindow(canvas.Window());
  // Multisampling is asked for, yet the flags must stay 0 when creation fails, so they never
  // describe a context that does not exist.
  EXPECT_EQ(context.CreateAGLContext(8, 8, 8, 8, 16, 0, 4, kOpenGLContextMultisample, nullptr, true), nullptr);
  EXPECT_EQ(context.GetFlags(), 0u);
  EXPECT_FALSE(context.SetCurrent());
  // SetDrawable answers true although there is no AGL context, unlike SetCurrent just above. Its
  // result cannot be used to tell whether creation worked.
  EXPECT_TRUE(context.SetDrawable(canvas.Port(), true));
  const GLint attributes[] = {AGL_RGBA, AGL_NONE};
  EXPECT_EQ(aglChoosePixelFormat(nullptr, 0, attributes), nullptr);
  CMemBuffer pixels;
  EXPECT_FALSE(COpenGLUtilities::ReadContextFrame(&context, CRect(0, 0, 4, 4), pixels));
}

}  // namespace
}  // namespace gltest
