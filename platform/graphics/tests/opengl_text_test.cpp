/*
 * Tests text drawing and the statistics profiler on real contexts, through state queries, the
 * raster position and counts of coloured pixels. Text is given its dimensions and then drawn,
 * either by DrawString alone or between BeginText and EndText. The profiler tallies draw calls and
 * frames while it is shown, and turns the tallies into per-frame figures once more than a second
 * has passed on its clock. That clock is a global the tests move by hand, so the timings are
 * exact.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "COpenGLProfiler.h"
#include "COpenGLText.h"
#include "StOpenGLUtilStateSaver.h"
#include "gl_test_support.h"

namespace gltest {
namespace {

constexpr std::uint32_t kOpaqueRed = 0xFF0000FF;  // 0xRRGGBBAA

// Pixels of the port in the rectangle [left, right) x [top, bottom) that
// are pure red.
int RedPixels(const Canvas& canvas, int left, int top, int right, int bottom) {
  // Canvas pixels hold alpha in the top byte, then red, green and blue, so kOpaqueRed appears here
  // as 0xFFFF0000. Only exact matches count; a blended edge pixel does not.
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) count += canvas.Pixel(x, y) == 0xFFFF0000u ? 1 : 0;
  }
  return count;
}

class OpenGLTextTest : public OpenGLTest {
 protected:
  // A cleared canvas with the context current.
  void Open(short width, short height) {
    // Called by the tests and not from SetUp, so each picks its size or goes without a canvas.
    // Clearing to opaque black makes untouched pixels read 0xFF000000.
    mCanvas = std::make_unique<Canvas>(width, height);
    mContext = mCanvas->NewContext();
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Swapping brings the drawing into the window, where RedPixels looks. The back buffer is
  // undefined afterwards, so draw again before reading from it.
  void Show() { aglSwapBuffers(mContext->GetAGLContext()); }
  void TearDown() override {
    mContext.reset();
    mCanvas.reset();
    OpenGLTest::TearDown();
  }

  std::unique_ptr<Canvas> mCanvas;
  ContextPointer mContext;
};

TEST_F(OpenGLTextTest, TheFontIsTwoHundredFiftySixDisplayLists) {
  QUORVIN_REQUIRE_OPENGL();
  Open(8, 8);
  COpenGLText text;
  text.CreateFont();
  const GLuint base = text.GetListBase();
  // No display list can have the name 0, so with that base the loop would be asking about
  // unrelated lists.
  ASSERT_NE(base, 0u);
  for (GLuint character = 0; character < 256; ++character) {
    EXPECT_EQ(glIsList(base + character), GL_TRUE) << character;
  }
}

TEST_F(OpenGLTextTest, WithoutACurrentContextTheListsStayEmpty) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLUtilities::SetCurrentContext(nullptr);  // the shared context underneath
  COpenGLText text;
  text.CreateFont();
  ASSERT_NE(text.GetListBase(), 0u);
  // The list of "A" draws nothing and moves nothing.
  glRasterPos2f(0, 0);
  GLfloat before[4] = {}, after[4] = {};
  glGetFloatv(GL_CURRENT_RASTER_POSITION, before);
  // A character's list is the base plus its code. A real glyph moves the raster position on when
  // called, so an unchanged x shows that the list is empty.
  glCallList(text.GetListBase() + 'A');
  glGetFloatv(GL_CURRENT_RASTER_POSITION, after);
  EXPECT_EQ(after[0], before[0]);
}

TEST_F(OpenGLTextTest, EachByteCallsItsOwnList) {
  QUORVIN_REQUIRE_OPENGL();
  Open(200, 40);
  COpenGLText text;
  text.SetDimensions(200, 40);
  text.CreateFont();
  // List 0xE9 of the font moves the raster position 100 pixels on.
  glNewList(text.GetListBase() + 0xE9, GL_COMPILE);
  // Redefining the list replaces its glyph. A one-pixel row is padded to four bytes under the
  // default unpack alignment, and zero bits draw nothing, so only the advance of 100 is left.
  const GLubyte dot[4] = {};
  glBitmap(1, 1, 0, 0, 100, 0, dot);
  glEndList();
  // 0xE9 is 233, but a signed char holds it as -23. The expected move happens only if the byte is
  // used unsigned as the offset from the base.
  text.DrawString(10, 20, kOpaqueRed, "%c", 0xE9);
  GLfloat position[4] = {};
  glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
  // 10 + 0.375 + 100: the text is placed 0.375 of a pixel right and down, and the replaced list
  // then adds its 100.
  EXPECT_FLOAT_EQ(position[0], 110.375f);
  EXPECT_FLOAT_EQ(position[1], 40 - 20 - 0.375f);  // window y grows upwards

  // A space draws nothing but moves on as far as a letter of the
  // fixed-width font does.
  text.DrawString(10, 20, kOpaqueRed, "A");
  glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
  const GLfloat advance = position[0] - 10.375f;
  EXPECT_GT(advance, 3.0f);
  text.DrawString(10, 20, kOpaqueRed, "A B");
  glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
  // Three equal advances for three characters, so the space counts like a letter.
  EXPECT_FLOAT_EQ(position[0], 10.375f + 3 * advance);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLTextTest, AStringIsDrawnInItsColourAndTheStatesAreKept) {
  QUORVIN_REQUIRE_OPENGL();
  Open(64, 20);
  glEnable(GL_BLEND);
  glColor4f(0, 1, 0, 1);
  COpenGLText text;
  text.SetDimensions(64, 20);
  // No CreateFont beforehand: DrawString has to get its font ready itself.
  text.DrawString(2, 14, kOpaqueRed, "%s%d", "Q", 7);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLfloat colour[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  // Green is enough to tell: it is 1 in the colour set above and 0 in the red of the text.
  EXPECT_EQ(colour[1], 1.0f);
  Show();
  // Starts at the text's x of 2 and reaches below the baseline at 14 to take in the tail of the Q.
  // The two checks after it make sure nothing spilled to the right or underneath.
  EXPECT_GT(RedPixels(*mCanvas, 2, 2, 22, 17), 10);  // two glyphs, baseline at 14
  EXPECT_EQ(RedPixels(*mCanvas, 24, 0, 64, 20), 0);
  EXPECT_EQ(RedPixels(*mCanvas, 0, 17, 64, 20), 0);
}

TEST_F(OpenGLTextTest, BeginAndEndTextGiveTheStateBack) {
  QUORVIN_REQUIRE_OPENGL();
  Open(32, 32);
  glViewport(1, 2, 3, 4);
  glMatrixMode(GL_TEXTURE);
  GLint depths[2] = {};
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depths[0]);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depths[1]);
  COpenGLText text;
  text.SetDimensions(32, 32);
  text.BeginText(true);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 32);
  GLfloat modelView[16] = {};
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  // Entries 0 and 5 are the x and y scales. Across 32 pixels, 32 * 2/32 gives 2, the full width
  // from -1 to 1; the minus sign turns y over.
  EXPECT_FLOAT_EQ(modelView[0], 2.0f / 32);  // pixels to the unit square, y downwards
  EXPECT_FLOAT_EQ(modelView[5], -2.0f / 32);
  text.EndText();
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 1);
  EXPECT_EQ(viewport[3], 4);
  GLint mode = 0, after[2] = {};
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &after[0]);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after[1]);
  EXPECT_EQ(mode, GL_TEXTURE);
  EXPECT_EQ(after[0], depths[0]);
  EXPECT_EQ(after[1], depths[1]);
}

// The screen: a triangle and a line of text drawn into a window, read back
// and compared with what the window shows.
TEST_F(OpenGLTextTest, ATriangleAndTextAreReadBackAsTheWindowShowsThem) {
  QUORVIN_REQUIRE_OPENGL();
  Open(64, 48);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel, so the vertices can be given in window pixels.
  glOrtho(0, 64, 0, 48, -1, 1);  // y upwards, as OpenGL has it
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3ub(0, 255, 0);
  glBegin(GL_TRIANGLES);
  glVertex2i(0, 0);
  glVertex2i(64, 0);
  glVertex2i(0, 32);
  glEnd();
  COpenGLText text;
  text.SetDimensions(64, 48);
  text.DrawString(40, 10, kOpaqueRed, "Hi");

  CMemBuffer pixels;
  ASSERT_TRUE(COpenGLUtilities::ReadContextFrame(mContext.get(), CRect(0, 0, 64, 48), pixels));
  const auto* read = static_cast<const std::uint32_t*>(pixels.GetBufferData(0));
  // Rows are 64 pixels, tightly packed, with the top row first, so y counts down here while the
  // triangle's counts up.
  auto at = [read](int x, int y) { return read[y * 64 + x]; };
  EXPECT_EQ(at(2, 45), 0xFF00FF00u);  // near the bottom-left corner: the triangle
  // Row 45 is about 2.5 units above the bottom, and at x 50.5 the slope is at 32 * (1 - 50.5/64) =
  // 6.75, so the pixel is inside. At (60, 20) the height is 27.5 against a slope of 1.75.
  EXPECT_EQ(at(50, 45), 0xFF00FF00u);
  EXPECT_EQ(at(60, 20), 0xFF000000u);  // above its slope
  EXPECT_EQ(at(2, 2), 0xFF000000u);
  int red = 0;
  for (int y = 0; y < 12; ++y) {
    for (int x = 40; x < 60; ++x) red += at(x, y) == 0xFFFF0000u ? 1 : 0;
  }
  EXPECT_GT(red, 8);
  for (int y = 0; y < 48; ++y) {
    // ASSERT stops at the first mismatch; EXPECT could report up to 3072 pixels.
    for (int x = 0; x < 64; ++x) ASSERT_EQ(mCanvas->Pixel(x, y), at(x, y)) << x << ", " << y;
  }
}

// The profiler, on a clock of the test's.
double gNow = 0;
// The profiler takes a plain function pointer, which can't reach the fixture, hence the global.
// Its unit is seconds: steps of 0.25 come out as a frame time of 250.
double TestClock() { return gNow; }

class OpenGLProfilerTest : public OpenGLTextTest {
 protected:
  void SetUp() override {
    OpenGLTextTest::SetUp();
    // The global keeps its value from test to test, so it is set again for each. The profiler
    // member already exists by now, as members are built before SetUp runs.
    gNow = 100;
    profiler.SetDimensions(640, 480);
  }
  COpenGLProfiler profiler{&TestClock};
};

struct PrimitiveCase {
  GLenum type;
  std::uint32_t count;
  std::uint32_t points, lines, triangles;
};

TEST_F(OpenGLProfilerTest, DrawCallsCountTheirPrimitives) {
  // Incomplete primitives are dropped: 5 vertices make 5 / 2 = 2 lines, 7 make 7 / 3 = 2
  // triangles. A line strip gives count - 1, triangle strips and fans count - 2, and too short a
  // strip gives 0 instead of wrapping round below zero. Loops, quads and polygons add only to the
  // draw calls and vertices.
  const PrimitiveCase cases[] = {
      {GL_POINTS, 7, 7, 0, 0},         {GL_LINES, 5, 0, 2, 0},          {GL_LINE_STRIP, 4, 0, 3, 0},
      {GL_LINE_STRIP, 0, 0, 0, 0},     {GL_LINE_LOOP, 10, 0, 0, 0},     {GL_TRIANGLES, 7, 0, 0, 2},
      {GL_TRIANGLE_STRIP, 2, 0, 0, 0}, {GL_TRIANGLE_STRIP, 6, 0, 0, 4}, {GL_TRIANGLE_FAN, 5, 0, 0, 3},
      {GL_QUADS, 8, 0, 0, 0},          {GL_POLYGON, 5, 0, 0, 0},
  };
  profiler.SetShowStats(true);
  for (const PrimitiveCase& primitive : cases) {
    // A fresh profiler for each row, so the tallies start at zero.
    COpenGLProfiler one{&TestClock};
    one.SetShowStats(true);
    one.LogDrawPrimitive(primitive.type, primitive.count);
    EXPECT_EQ(one.GetDrawCalls(), 1u);
    EXPECT_EQ(one.GetVertices(), primitive.count);
    EXPECT_EQ(one.GetPoints(), primitive.points) << primitive.type;
    EXPECT_EQ(one.GetLines(), primitive.lines) << primitive.type << " of " << primitive.count;
    EXPECT_EQ(one.GetTriangles(), primitive.triangles) << primitive.type << " of " << primitive.count;
  }
}

TEST_F(OpenGLProfilerTest, NothingIsCountedWhileHidden) {
  profiler.LogDrawPrimitive(GL_TRIANGLES, 3);
  profiler.LogFrameEnd();
  EXPECT_EQ(profiler.GetDrawCalls(), 0u);
  EXPECT_EQ(profiler.GetFrames(), 0u);
}

TEST_F(OpenGLProfilerTest, FiguresPerFrameOnceASecond) {
  QUORVIN_REQUIRE_OPENGL();
  // A shown profiler draws its figures in LogFrameEnd, so it needs a context.
  Open(640, 480);
  profiler.SetShowStats(true);
  profiler.LogFrameEnd();  // the first update only starts the clock
  EXPECT_EQ(profiler.GetFramesPerSecond(), 0.0f);
  EXPECT_EQ(profiler.GetFrames(), 0u);
  for (int frame = 0; frame < 4; ++frame) {
    profiler.LogDrawPrimitive(GL_TRIANGLES, 30);
    profiler.LogDrawPrimitive(GL_LINES, 4);
    gNow += 0.25;
    profiler.LogFrameEnd();
  }
  // The clock has gone from 100 to exactly 101. Quarters are exact in binary, so this really tests
  // that more than one second is required.
  EXPECT_EQ(profiler.GetFrames(), 4u);  // exactly one second: not yet
  gNow += 0.25;
  profiler.LogFrameEnd();
  EXPECT_EQ(profiler.GetFrames(), 0u);
  // 5 frames in 1.25 seconds.
  EXPECT_FLOAT_EQ(profiler.GetFramesPerSecond(), 4.0f);
  EXPECT_EQ(profiler.GetFrameTime(), 250u);
  EXPECT_EQ(profiler.GetDrawCallsPerFrame(), 1u);  // 8 calls over 5 frames
  // Each of the four drawing frames logged 30 + 4 vertices, 136 in all; the division drops the
  // fraction. Likewise 40 triangles over 5 frames give 8, and 8 lines give 1.
  EXPECT_EQ(profiler.GetVerticesPerFrame(), 27u);  // 136 / 5
  EXPECT_EQ(profiler.GetTrianglesPerFrame(), 8u);
  EXPECT_EQ(profiler.GetLinesPerFrame(), 1u);
  EXPECT_EQ(profiler.GetPointsPerFrame(), 0u);
}

TEST_F(OpenGLProfilerTest, AnUpdateWithoutFramesKeepsTheFigures) {
  profiler.SetShowStats(true);
  profiler.UpdateStats();
  // Past the one-second limit with no frame logged: dividing by the frame count would be a
  // division by zero, so the figures must stay as they were.
  gNow += 2;
  profiler.UpdateStats();
  EXPECT_EQ(profiler.GetFramesPerSecond(), 0.0f);
  EXPECT_EQ(profiler.GetFrameTime(), 0u);
}

struct CornerCase {
  StatsCorner corner;
  bool debugLine;
  std::uint32_t x, y;
};

TEST_F(OpenGLProfilerTest, TheCornersPlaceTheText) {
  // On the right x is the width less 113, at the bottom y is the height less 95: 640 - 113 = 527
  // and 480 - 95 = 385. A debug string lifts the bottom corners by another 10 and leaves the top
  // ones alone. An unknown corner value falls back to the top left.
  const CornerCase cases[] = {
      {kStatsCornerTopLeft, false, 5, 15},       {kStatsCornerTopRight, false, 527, 15},
      {kStatsCornerBottomLeft, false, 5, 385},   {kStatsCornerBottomRight, false, 527, 385},
      {kStatsCornerBottomRight, true, 527, 375}, {kStatsCornerTopLeft, true, 5, 15},
      {static_cast<StatsCorner>(7), false, 5, 15},
  };
  for (const CornerCase& corner : cases) {
    COpenGLProfiler placed{&TestClock};
    placed.SetDimensions(640, 480);
    placed.SetStatsCorner(corner.corner);
    if (corner.debugLine) placed.SetDebugString("%s %d", "moves", 12);
    std::uint32_t x = 0, y = 0;
    placed.GetTextOrigin(x, y);
    EXPECT_EQ(x, corner.x) << corner.corner;
    EXPECT_EQ(y, corner.y) << corner.corner;
  }
}

TEST_F(OpenGLProfilerTest, TheFiguresAreDrawnInTheirCorner) {
  QUORVIN_REQUIRE_OPENGL();
  Open(320, 240);
  profiler.SetDimensions(320, 240);
  profiler.SetStatsCorner(kStatsCornerBottomRight);
  profiler.SetDebugString("debug %d", 1);
  profiler.SetShowStats(true);
  // The text is drawn on the first frame already, while the figures are still zero.
  profiler.LogFrameEnd();
  Show();
  // Nine lines, baselines from y 135 to the debug line at 235, from x 207.
  EXPECT_GT(RedPixels(*mCanvas, 207, 110, 320, 240), 100);
  EXPECT_EQ(RedPixels(*mCanvas, 0, 0, 200, 240), 0);
  EXPECT_EQ(RedPixels(*mCanvas, 0, 0, 320, 100), 0);
}

}  // namespace
}  // namespace gltest
