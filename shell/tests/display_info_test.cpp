// The support report's display descriptions: the identity lines, the
// validity of a display as a table over made-up renderer lists, the
// renderer attribute lines, and the strings of a real OpenGL context under
// the X server.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AGLRenderer.h"
#include "COpenGLUtilities.h"
#include "Displays.h"
#include "DisplayInfo.h"

namespace {

// The displays stay those of the X server (the tests that follow see them
// unchanged); the renderers are made up and the X server's come back after.
class DisplayInfoTest : public testing::Test {
 protected:
  // gtest runs TearDown even after an ASSERT has ended a test early, so a made-up renderer list
  // cannot reach the next test.
  void TearDown() override { aglhost::SetRenderers(aglhost::DescribeXServerRenderers()); }
  // Copies the text within the full expression, so no pointer from GetUTF8 is kept after the
  // returned object is gone.
  static std::string Basic(GDHandle device) { return BasicInfoForDevice(device).GetUTF8(); }
};

// The masks are sums of bits: 0x400 stands for 16 bit, 0x800 for 24 bit and 0x1000 for 32 bit
// depth, so 0x1400 is a card with both 16 and 32. Video memory keeps its default unless a test
// sets it.
aglhost::Renderer Card(bool accelerated, GLint depthModes) {
  aglhost::Renderer renderer;
  renderer.rendererID = 0x00021000;
  renderer.accelerated = accelerated;
  renderer.colorModes = depthModes;  // the model's depth-buffer bits
  return renderer;
}

TEST_F(DisplayInfoTest, TheIdentityLinesOfTheMainDisplay) {
  aglhost::SetRenderers({Card(true, 0x1000)});
  // The main device's handle is dereferenced below, which needs at least one display.
  ASSERT_GE(CountDisplays(), 1);
  GDHandle main = GetMainDevice();
  DisplayIDType id = 0;
  ASSERT_EQ(DMGetDisplayIDByGDevice(main, &id, false), noErr);
  const Rect bounds = (*main)->gdRect;
  char expected[512];
  // The corner lines put the vertical value first, the size line the width: a 1280 x 800 display
  // at the origin gives [0, 0], [800, 1280] and [1280, 800]. The ID is padded to eight hex digits,
  // so ID 1 is written 00000001.
  std::snprintf(expected, sizeof expected,
                "Display GUID:        646d6964%08x0000000000000000\n"
                "Bounds:     t/l:    [%d, %d]\n"
                "            b/r:    [%d, %d]\n"
                "            w/h:    [%d, %d]\n"
                "Valid:              Yes\n"
                "Main:               Yes\n\n",
                static_cast<unsigned>(id), bounds.top, bounds.left, bounds.bottom, bounds.right,
                bounds.right - bounds.left, bounds.bottom - bounds.top);
  EXPECT_EQ(Basic(main), expected);
}

struct ValidCase {
  const char* name;
  std::vector<aglhost::Renderer> renderers;
  const char* valid;
};

// Takes WithParamInterface instead of TestWithParam, which would bring in a second testing::Test
// base beside the fixture's.
class ValidLineTest : public DisplayInfoTest, public testing::WithParamInterface<ValidCase> {};

TEST_P(ValidLineTest, AnAcceleratedRendererWithA16Or32BitDepthBufferMakesTheDisplayValid) {
  aglhost::SetRenderers(GetParam().renderers);
  EXPECT_NE(Basic(GetMainDevice()).find(std::string("Valid:              ") + GetParam().valid + "\n"), std::string::npos);
}

// NotAccelerated carries both accepted depths (0x1400), so only the missing acceleration can
// refuse it. SecondRendererQualifies puts the 24 bit card first, so a check that stopped at the
// first renderer would answer "No".
INSTANTIATE_TEST_SUITE_P(
    Renderers, ValidLineTest,
    testing::Values(ValidCase{"Depth32", {Card(true, 0x1000)}, "Yes"}, ValidCase{"Depth16", {Card(true, 0x400)}, "Yes"},
                    ValidCase{"Depth24Alone", {Card(true, 0x800)}, "No"},
                    ValidCase{"NotAccelerated", {Card(false, 0x1400)}, "No"},
                    ValidCase{"SecondRendererQualifies", {Card(true, 0x800), Card(true, 0x1000)}, "Yes"},
                    ValidCase{"NoRenderer", {}, "No"}),
    [](const testing::TestParamInfo<ValidCase>& info) { return std::string(info.param.name); });

TEST_F(DisplayInfoTest, ModeBitsAreNamedInIncreasingOrderAndUnknownBitsAreSkipped) {
  const std::string indent(28, ' ');
  // Four bits go in and three names come out: a bit without a name leaves neither a line nor a
  // gap.
  EXPECT_STREQ(ColorModes(0x1 | 0x8000 | 0x40000000 | 0x1000000).GetUTF8(),
               (indent + "AGL_RGB8_BIT\n" + indent + "AGL_ARGB8888_BIT\n" + indent + "AGL_INDEX16_BIT\n").c_str());
  EXPECT_STREQ(BitModes(0x800 | 0x10000 | 0x20000).GetUTF8(), (indent + "AGL_24_BIT\n" + indent + "AGL_128_BIT\n").c_str());
  EXPECT_TRUE(BitModes(0).IsEmpty());
}

TEST_F(DisplayInfoTest, EachRendererListsItsTwentyAttributes) {
  aglhost::Renderer card = Card(true, 0x1400);
  // 64 << 20 is 67108864, the decimal byte count expected in the AGL_VIDEO_MEMORY line.
  card.videoMemory = 64 << 20;
  aglhost::SetRenderers({card});
  const std::string text = RendererInfoForDevice(GetMainDevice()).GetUTF8();
  // rfind from position 0 can match only at the start of the text. The ID 0x00021000 is printed
  // without its leading zeros.
  EXPECT_EQ(text.rfind("Renderers:\n\nRenderer #1:\n\n    AGL_RENDERER_ID         0x21000\n", 0), 0u) << text;
  EXPECT_NE(text.find("    AGL_ACCELERATED         GL_TRUE\n"), std::string::npos);
  EXPECT_NE(text.find("    AGL_DEPTH_MODES         0x1400\n                            AGL_16_BIT\n"
                      "                            AGL_32_BIT\n"),
            std::string::npos);
  EXPECT_NE(text.find("    AGL_VIDEO_MEMORY        67108864\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
  // With no renderers the heading stays and one message takes the place of the attribute blocks.
  aglhost::SetRenderers({});
  EXPECT_STREQ(RendererInfoForDevice(GetMainDevice()).GetUTF8(), "Renderers:\n\nCould not query renderer info.\n\n");
}

TEST_F(DisplayInfoTest, TheOpenGLBlockNamesTheDriverAndLeavesThePreviousContextCurrent) {
  aglhost::SetRenderers(aglhost::DescribeXServerRenderers());
  // The report needs a context of its own to read the driver's strings, so the one current before
  // the call is compared with the one current after it.
  COpenGLContext* before = COpenGLUtilities::GetCurrentContext();
  const std::string text = OpenGLInfoForDevice(GetMainDevice()).GetUTF8();
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), before);
  EXPECT_EQ(text.rfind("OpenGL:\n\n", 0), 0u) << text;
  EXPECT_NE(text.find("GL_VENDOR:\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Mesa"), std::string::npos) << text;
  EXPECT_NE(text.find("GL_EXTENSIONS:\nGL_"), std::string::npos) << text;
  // Only the label and its padding are matched, because the limit that follows depends on the
  // driver.
  EXPECT_NE(text.find("Vertex programs supported.\n\n    GL_MAX_VERTEX_ATTRIBS_ARB                   "), std::string::npos)
      << text;
  EXPECT_NE(text.find("    GL_MAX_PROGRAM_ENV_PARAMETERS_ARB           "), std::string::npos) << text;
}

}  // namespace
